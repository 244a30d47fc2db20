// A session witness for the benchmark: a top-level window in the Wine session that writes the
// time (Unix milliseconds) at which it starts and at which the session asks it whether it may
// end (WM_QUERYENDSESSION), one line each, to the file named on its command line.
//   bench_witness.exe LOGFILE
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

const char* g_log = nullptr;

void Stamp(const char* what) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100 ns ticks since 1601 to milliseconds since 1970.
  const unsigned long long ms = (ticks - 116444736000000000ULL) / 10000ULL;
  if (FILE* f = std::fopen(g_log, "a")) {
    std::fprintf(f, "%s %llu\n", what, ms);
    std::fclose(f);
  }
}

LRESULT CALLBACK WitnessProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION) {
    Stamp("query");
    return TRUE;
  }
  if (msg == WM_ENDSESSION) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  g_log = argv[1];
  WNDCLASSW cls{};
  cls.lpfnWndProc = WitnessProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"BenchWitness";
  RegisterClassW(&cls);
  CreateWindowW(L"BenchWitness", L"witness", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                cls.hInstance, nullptr);
  Stamp("start");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
