// A session manager for tests (X Session Management Protocol, through libSM): the clients on the
// test's display register with it, and it asks them what a desktop's logout asks. Commands, one a
// line on standard input:
//   save     a logout's question: SaveYourself, global, shutdown, any interaction
//   cancel   the logout is cancelled (ShutdownCancelled)
//   die      the session ends (Die)
// What it sees, one a line on standard output: "listening NETWORK-IDS" first (for
// SESSION_MANAGER), then "registered", "interact", "done 1"/"done 0" (SaveYourselfDone's success)
// and "closed".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One poll loop in main serves standard input, the listening sockets and the accepted ICE
// connections. Accepting a connection leads through the ICE handshake to NewClient, which installs
// the callbacks that answer the client and print what it did. Command sends the test's orders the
// other way, to g_client. Watch keeps this list in step with ICE's opening and closing of
// connections, and the loop builds its poll set from it.
std::vector<IceConn> g_connections;
// The client that registered last, and the one that commands go to; null before any registration
// and after that client's connection is closed.
SmsConn g_client = nullptr;

// Flushes each line, since standard output to a pipe is block-buffered and a waiting test would
// not see it.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A previous id is freed and not looked up, so a client that asks to resume a session still gets a
// new id.
Status RegisterClient(SmsConn conn, SmPointer, char* previousId) {
  std::free(previousId);
  char* id = SmsGenerateClientID(conn);
  const Status ok = SmsRegisterClientReply(conn, id);
  std::free(id);
  g_client = conn;
  Say("registered");
  return ok;
}

void InteractRequest(SmsConn conn, SmPointer, int) {
  Say("interact");
  SmsInteract(conn);
}

// Only reports the client's wish: ShutdownCancelled goes out when the test sends "cancel".
void InteractDone(SmsConn, SmPointer, Bool cancelShutdown) {
  Say(cancelShutdown ? "interact-done cancel" : "interact-done");
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase two is granted at once, without waiting for other clients to finish phase one.
void SaveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

void SaveYourselfDone(SmsConn, SmPointer, Bool success) { Say(success ? "done 1" : "done 0"); }

void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  // Taken before SmsCleanUp, which frees conn.
  IceConn ice = SmsGetIceConnection(conn);
  if (conn == g_client) g_client = nullptr;
  SmsCleanUp(conn);
  // Without negotiation the close takes effect at once and does not first ask the other side.
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  Say("closed");
}

// Compares pointers without following them, so it may be asked about a connection that has already
// been freed.
bool Open(IceConn conn) {
  for (IceConn c : g_connections) {
    if (c == conn) return true;
  }
  return false;
}

// A client that ends without saying goodbye is no reason to end (ICE's default handler exits).
void IgnoreIoError(IceConn) {}

// The callback owns the properties and their array. Nothing is kept, which is why GetProperties
// returns none.
void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
  for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
  std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  // Also leaves each callback's client data null.
  std::memset(callbacks, 0, sizeof(*callbacks));
  callbacks->register_client.callback = RegisterClient;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_done.callback = InteractDone;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->set_properties.callback = SetProperties;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->get_properties.callback = GetProperties;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

// Only this user's own processes reach the listening socket of a test.
Bool AnyHost(char*) { return True; }

void Watch(IceConn conn, IcePointer, Bool opening, IcePointer*) {
  if (opening) {
    g_connections.push_back(conn);
    return;
  }
  for (auto it = g_connections.begin(); it != g_connections.end(); ++it) {
    if (*it == conn) {
      // The erase invalidates the iterator, so the loop must stop here.
      g_connections.erase(it);
      break;
    }
  }
}

// Returns false only for "quit". Unknown lines, and orders given while no client is registered, do
// nothing.
bool Command(const std::string& line) {
  if (line == "save") {
    if (g_client) SmsSaveYourself(g_client, SmSaveGlobal, True, SmInteractStyleAny, False);
  } else if (line == "cancel") {
    if (g_client) SmsShutdownCancelled(g_client);
  } else if (line == "die") {
    if (g_client) SmsDie(g_client);
  } else if (line == "quit") {
    return false;
  }
  return true;
}

}  // namespace

int main() {
  char error[256] = "";
  if (!SmsInitialize("vaskor-tests", "1", NewClient, nullptr, AnyHost, sizeof(error), error)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  int count = 0;
  IceListenObj* listens = nullptr;
  if (!IceListenForConnections(&count, &listens, sizeof(error), error)) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  // This covers the ICE connection itself; the AnyHost given to SmsInitialize covers the session
  // protocol set up on it.
  for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listens[i], AnyHost);
  IceAddConnectionWatch(Watch, nullptr);
  IceSetIOErrorHandler(IgnoreIoError);
  char* ids = IceComposeNetworkIdList(count, listens);
  Say(std::string("listening ") + ids);
  std::free(ids);

  std::string input;
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({STDIN_FILENO, POLLIN, 0});
    for (int i = 0; i < count; ++i)
      fds.push_back({IceGetListenConnectionNumber(listens[i]), POLLIN, 0});
    // A copy, because accepting and message handling change g_connections while the indexes into
    // fds must stay valid.
    const std::vector<IceConn> connections = g_connections;
    for (IceConn c : connections) fds.push_back({IceConnectionNumber(c), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) return 1;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
      // End of input ends the manager, so it does not outlive the test that holds the pipe.
      if (n <= 0) return 0;
      input.append(buffer, static_cast<std::size_t>(n));
      // Runs complete lines only: after "save\ncan" it runs "save" and keeps "can" for the next
      // read.
      for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
        const std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        if (!Command(line)) return 0;
      }
    }
    for (int i = 0; i < count; ++i) {
      if (!(fds[1 + i].revents & POLLIN)) continue;
      IceAcceptStatus status;
      IceConn conn = IceAcceptConnection(listens[i], &status);
      if (conn == nullptr || status != IceAcceptSuccess) continue;
      IceConnectStatus state;
      while ((state = IceConnectionStatus(conn)) == IceConnectPending) {
        // On an I/O error state is still pending, so the check below closes the connection.
        if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError) break;
      }
      if (state != IceConnectAccepted) IceCloseConnection(conn);
    }
    for (std::size_t i = 0; i < connections.size(); ++i) {
      // Connections follow standard input and the listeners: with count 2, connections[1] is at
      // fds[4]. Open skips those closed earlier in this round.
      if (!(fds[1 + count + i].revents & (POLLIN | POLLHUP)) || !Open(connections[i])) continue;
      if (IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesIOError) {
        // A client that vanished sent no close message, so CloseConnection did not run and its
        // cleanup is done here.
        if (g_client && SmsGetIceConnection(g_client) == connections[i]) {
          SmsCleanUp(g_client);
          g_client = nullptr;
          Say("closed");
        }
        IceSetShutdownNegotiation(connections[i], False);
        IceCloseConnection(connections[i]);
      }
    }
  }
}
