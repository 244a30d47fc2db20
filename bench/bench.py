#!/usr/bin/python3
"""Vaskor's benchmark: each program against its floor (a bare tray program of the same
toolkit), run alternately under a private Xvfb display with openbox and trayer as the tray
host; the Linux pair talks to a logind stand-in (python3-dbusmock) on a private system bus,
the Windows pair runs under Wine in a warm prefix of its own. The display, the tray host and
the bus are the session of scripts/session.sh, which scripts/bench.sh starts around this
(DISPLAY, DBUS_SYSTEM_BUS_ADDRESS). Prints one markdown table of
medians, ranges (min-max) and the ratio program / floor. A benchmark, not a test: nothing
here passes or fails on a figure.

  bench.py LINUX_VASKOR FLOOR_QT XWATCH VASKOR_EXE FLOOR_EXE E2E_TOOL_EXE WORKDIR

The session witness of the Windows runs is the end-to-end tool's (e2e_tool witness).

Environment: BENCH_RUNS (5), BENCH_IDLE_S (60), BENCH_COUNTDOWN_S (180; 60 or 120 take
one or two minutes off the three-minute countdown with its "down" arrow),
BENCH_PLATFORMS ("linux win32"), BENCH_MENUS (5 openings of each menu a run), BENCH_TICK_S
(30 s for each per-tick window).

Before the measured runs each program and floor runs once to its docked icon, not counted: the
first (cold) start, reported on its own row.
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
IDLE_S = float(os.environ.get("BENCH_IDLE_S", "60"))
COUNTDOWN_S = int(os.environ.get("BENCH_COUNTDOWN_S", "180"))
PLATFORMS = os.environ.get("BENCH_PLATFORMS", "linux win32").split()
MENUS_N = int(os.environ.get("BENCH_MENUS", "5"))  # openings of each menu in a run
TICK_S = float(os.environ.get("BENCH_TICK_S", "30"))  # each window of the per-tick figures
MEMORY_AT_S = 10.0
SAMPLE_S = 0.05
TICK = os.sysconf("SC_CLK_TCK")
CAPTION = re.compile(r"^(\d\d):(\d\d):(\d\d) - 残り時間 - $")

(LINUX_VASKOR, FLOOR_QT, XWATCH, VASKOR_EXE, FLOOR_EXE, E2E_TOOL,
 WORK) = map(os.path.abspath, sys.argv[1:8])
os.makedirs(WORK, exist_ok=True)
started = []  # (pid, how to end it) of what this script started, ended last first


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def start(args, **kw):
    p = subprocess.Popen(args, stdout=kw.pop("stdout", subprocess.DEVNULL),
                         stderr=kw.pop("stderr", subprocess.DEVNULL), **kw)
    started.append(p)
    return p


def cleanup():
    for p in reversed(started):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def wait_for(pred, limit, step=0.05):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        v = pred()
        if v:
            return v
        time.sleep(step)
    return None


def out(args, timeout=60):
    """A command's output. Through a file, not a pipe: Wine's processes that a command starts
    and that outlive it would hold a pipe open."""
    with tempfile.TemporaryFile("w+") as f:
        try:
            r = subprocess.run(args, stdout=f, stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            return ""
        f.seek(0)
        return f.read().strip() if r.returncode == 0 else ""


def quiet(args):
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# --- the process as the kernel sees it --------------------------------------------------
def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def cpu_s(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime + stime, all threads


def switches(pid):
    """Voluntary context switches summed over the process's threads, and the main thread's."""
    total = main = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                n = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", f.read(), re.M)[1])
        except (OSError, TypeError):
            continue
        total += n
        if tid == str(pid):
            main = n
    return total, main


def memory_mib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        text = f.read()
    kb = lambda key: int(re.search(rf"^{key}:\s*(\d+) kB", text, re.M)[1])
    return kb("Pss") / 1024, kb("Private_Dirty") / 1024


def boot_to_epoch():
    return time.time() - time.clock_gettime(time.CLOCK_BOOTTIME)


def started_at(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[19]) / TICK + boot_to_epoch()


# --- X ------------------------------------------------------------------------------------
def xwindows(*query):
    return out(["xdotool", "search", *query]).split()


def window_name(w):
    r = subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True)
    return r.stdout.rstrip("\n")


def seconds_left(caption):
    mt = CAPTION.match(caption)
    return int(mt[1]) * 3600 + int(mt[2]) * 60 + int(mt[3]) if mt else 1 << 30


def launch(args, cwd, corner, env=None):
    """Starts a program through the stopwatch; returns the stopwatch, the pid and the times."""
    tray = xwindows("--onlyvisible", "--class", "^trayer$")[0]
    w = start([XWATCH, tray, "1" if corner else "0", "30000", "--", *args], cwd=cwd,
              stdout=subprocess.PIPE, text=True, env=env)
    got = {}
    for line in w.stdout:
        key, *rest = line.split()
        got[key] = rest
        if key == "timeout" or ("dock_ms" in got and (not corner or "corner_ms" in got)):
            break
    pid = int(got["pid"][0])
    return w, pid, got


def settle(t0, at):
    delay = t0 + at - time.monotonic()
    if delay > 0:
        time.sleep(delay)


# --- real input, timed to the map notification (bench_xwatch click) --------------------------
def xclick(x, y, button, want, timeout_ms=5000):
    """Moves the pointer to x, y and clicks button (0: only moves); the milliseconds from the
    press to the first new top-level window of the kind wanted ("menu", "window",
    "unmap:WINDOW"), with that window and its geometry; None when none came."""
    parts = out([XWATCH, "click", str(int(x)), str(int(y)), str(button), want, str(timeout_ms)],
                timeout=timeout_ms / 1000 + 10).split()
    if parts and parts[0] == "map_ms":
        return float(parts[1]), parts[2], tuple(int(v) for v in parts[3:7])
    if parts and parts[0] == "unmap_ms":
        return float(parts[1]), None, None
    return None


def geometry(w):
    g = dict(l.split("=", 1) for l in out(["xdotool", "getwindowgeometry", "--shell", w]).split())
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])


def screen_size():
    w, h = out(["xdotool", "getdisplaygeometry"]).split()
    return int(w), int(h)


def mapped(w):
    return "IsViewable" in out(["xwininfo", "-id", w])


def dismiss(menu, wine):
    """Closes an open menu: a click on the empty desktop for Qt, whose pop-up holds the pointer;
    Wine's does not, and takes keys only posted to it."""
    if wine:
        tool("menu", "2000", "escape")
        if not wait_for(lambda: not mapped(menu), 5):
            log("  a menu stayed open")
        return
    w, h = screen_size()
    if not xclick(w // 2, h // 3, 1, f"unmap:{menu}"):
        subprocess.run(["xdotool", "key", "Escape"])
        if not wait_for(lambda: not mapped(menu), 5):
            log("  a menu stayed open")


def icon_centre(icon):
    x, y, w, h = geometry(icon)
    return x + w // 2, y + h // 2


def open_menus(icon, m, key, wine, n=MENUS_N):
    """n openings of each menu by real presses on the docked icon, right then left, each closed
    before the next: key + "_right" and key + "_left" in ms."""
    at = icon_centre(icon)
    for _ in range(n):
        for button, which in ((3, "_right"), (1, "_left")):
            r = xclick(*at, button, "menu")
            if not r:
                log(f"  no menu after a press of button {button}")
                continue
            m.setdefault(key + which, []).append(r[0])
            dismiss(r[1], wine)
            time.sleep(0.3)


# The pop-up menus as the benchmark finds their items: a frame of kMenuFrame pixels, separators
# of kSeparator, the other items alike in height.
MENU_FRAME, MENU_SEPARATOR = 3, 8


def menu_item(geom, items, index):
    """The centre of item index (0: top, -1: bottom) of a menu of items entries and one
    separator."""
    x, y, w, h = geom
    item = (h - 2 * MENU_FRAME - MENU_SEPARATOR) / items
    if index < 0:
        return x + w // 2, int(y + h - MENU_FRAME - (-index - 0.5) * item)
    return x + w // 2, int(y + MENU_FRAME + (index + 0.5) * item)


def wine_submenu(main, geom):
    """The mapped menu window of vaskor.exe beside the main menu, as xclick reports one."""
    for w in xwindows("--onlyvisible", "--classname", "vaskor.exe"):
        if int(w, 0) == int(main, 0):
            continue
        x, y, width, height = geometry(w)
        if height > 60 and width > 40 and (abs(x - (geom[0] + geom[2])) < 12 or
                                           abs(x + width - geom[0]) < 12):
            return 0.0, w, (x, y, width, height)
    return None


def open_dialog(icon, which, close, wine):
    """設定 ("settings") or 指定時間後 ("timer") chosen by real clicks from the tray menu: ms from
    the click on the item to the window's frame mapped; the window is then closed."""
    r = xclick(*icon_centre(icon), 3, "menu")
    if not r:
        return None
    if which == "settings":
        target = menu_item(r[2], 6, -2)  # above 常駐終了
    else:
        if wine:
            # Wine's menu opens no submenu on a click from outside its keyboard focus: the keys
            # posted to it do, and the submenu is then the other menu window of the program.
            tool("menu", "3000", "down", "down", "down", "right")
            sub = wait_for(lambda: wine_submenu(r[1], r[2]), 3)
        else:
            sub = xclick(*menu_item(r[2], 6, 2), 1, "menu")  # 時間後の終了 opens its submenu
        if not sub:
            log("  the submenu did not open")
            dismiss(r[1], wine)
            return None
        target = menu_item(sub[2], 8, -1)
    d = xclick(*target, 1, "window")
    if not d:
        log(f"  no window after {which}")
        if mapped(r[1]):
            dismiss(r[1], wine)
        return None
    time.sleep(0.5)
    close(d[1])
    return d[0]


def tick_figures(pid, seconds):
    """Wake-ups (voluntary context switches, all threads) per second and CPU ms per minute."""
    c0, (s0, _), w0 = cpu_s(pid), switches(pid), time.monotonic()
    time.sleep(seconds)
    c1, (s1, _), w1 = cpu_s(pid), switches(pid), time.monotonic()
    return (s1 - s0) / (w1 - w0), (c1 - c0) * 1000 * 60 / (w1 - w0)


def loadavg():
    return " ".join(f"{v:.2f}" for v in os.getloadavg())


# --- one run -------------------------------------------------------------------------------
def measure(pid, t0, m, keep):
    """Memory at 10 s (its mappings kept in the run's folder), then the idle window."""
    settle(t0, MEMORY_AT_S)
    m["pss"], m["dirty"] = memory_mib(pid)
    shutil.copy(f"/proc/{pid}/smaps", os.path.join(keep, "smaps"))
    c0, (s0, s0_main), w0 = cpu_s(pid), switches(pid), time.monotonic()
    time.sleep(IDLE_S)
    c1, (s1, s1_main), w1 = cpu_s(pid), switches(pid), time.monotonic()
    per_min = 60 / (w1 - w0)
    m["idle_cs"] = (s1 - s0) * per_min
    m["idle_cs_main"] = (s1_main - s0_main) * per_min
    m["idle_cpu"] = (c1 - c0) * 1000 * per_min


def countdown(pid, m, find_window, request_seen, shorten):
    """Samples the countdown's caption every 50 ms until the request; fills the countdown rows."""
    cd = wait_for(find_window, 10)
    if not cd:
        log("  no countdown window")
        return None
    shorten(cd)
    samples, cpu_at = [], {}
    limit = time.monotonic() + COUNTDOWN_S + 20
    request = None
    while time.monotonic() < limit:
        tick = time.monotonic()
        name = window_name(cd)
        now = time.time()
        left = seconds_left(name)
        if left != 1 << 30:
            if not samples:
                limit = time.monotonic() + left + 20
            samples.append((now, left))
            for mark in (29, 1):
                if left <= mark and mark not in cpu_at:
                    cpu_at[mark] = (cpu_s(pid), time.monotonic(), switches(pid)[0])
        request = request_seen()
        if request:
            break
        time.sleep(max(0, SAMPLE_S - (time.monotonic() - tick)))
    if not samples:
        log("  no caption seen")
        return None
    log(f"  caption from {samples[0][1]} s left, {len(samples)} samples")
    # Runs of one shown value: skipped values, values shown twice or for two seconds; up to
    # the first 00:00:00 (what the caption reads after the target is not the countdown).
    stretches = []
    for now, left in samples:
        if stretches and stretches[-1][0] == 0 and left != 0:
            break
        if stretches and stretches[-1][0] == left:
            stretches[-1][2] = now
        else:
            stretches.append([left, now, now])
    values = [s[0] for s in stretches]
    for a, b in zip(stretches, stretches[1:]):
        if b[0] != a[0] - 1:
            log(f"  caption went from {a[0]} to {b[0]}")
    for s in stretches[1:-1]:
        if s[2] - s[1] > 1.5:
            log(f"  caption {s[0]} stayed {s[2] - s[1]:.2f} s")
    skipped = sum(max(0, a - b - 1) for a, b in zip(values, values[1:]))
    repeated = len(values) - len(set(values))
    repeated += sum(1 for s in stretches[1:-1] if s[2] - s[1] > 1.5)
    m["cd_shown"] = len(set(values))
    m["cd_skipped"] = skipped
    m["cd_repeated"] = repeated
    # The target: the second at which the caption would read 00:00:00. A sample taken in
    # the moment between a whole second and the caption's update counts one more; the mode
    # is the target.
    votes = {}
    for now, left in samples:
        votes[int(now) + left] = votes.get(int(now) + left, 0) + 1
    target = max(votes, key=votes.get)
    if request:
        for key, when in request.items():
            m[key] = when - target
    if 29 in cpu_at and 1 in cpu_at:
        (ca, wa, sa), (cb, wb, sb) = cpu_at[29], cpu_at[1]
        m["confirm_cpu"] = (cb - ca) / (wb - wa) * 100
        m["confirm_ws"] = (sb - sa) / (wb - wa)
        m["confirm_cpu_min"] = (cb - ca) * 1000 * 60 / (wb - wa)
    return True


def slow_menus(icon, m, bus, wine):
    """The menus again with logind's CanSuspend answering after a second: the first opening
    after it turned slow, then the later ones (both presses)."""
    bus["slow"](True)
    r = xclick(*icon_centre(icon), 3, "menu")
    if r:
        m.setdefault("slow_first", []).append(r[0])
        dismiss(r[1], wine)
    time.sleep(0.3)
    later = {}
    open_menus(icon, later, "slow", wine)
    m["slow_later"] = later.get("slow_right", []) + later.get("slow_left", [])
    bus["slow"](False)
    time.sleep(1.5)  # the questions still queued at the stand-in are answered


def close_qt(frame):
    subprocess.run(["xdotool", "key", "Escape"])
    if not wait_for(lambda: not mapped(frame), 5):
        log("  a window stayed open after Esc")


def linux_floor_ticks(m, env):
    """The floors of the per-tick rows: a window whose title is set once a second, restored and
    minimized, and one redrawn ten times a second."""
    for mode in ("--caption", "--redraw"):
        p = start([FLOOR_QT, mode], env=env)
        win = wait_for(lambda: (xwindows("--onlyvisible", "--pid", str(p.pid)) or [None])[0], 10)
        time.sleep(2)
        if mode == "--caption":
            m["tick_rest_ws"], m["tick_rest_cpu"] = tick_figures(p.pid, TICK_S)
            if win:
                subprocess.run(["xdotool", "windowminimize", win])
            time.sleep(1)
            m["tick_min_ws"], m["tick_min_cpu"] = tick_figures(p.pid, TICK_S)
        else:
            m["confirm_ws"], m["confirm_cpu_min"] = tick_figures(p.pid, TICK_S)
        p.terminate()
        p.wait(10)


def linux_run(kind, n, bus, warm=False):
    program = LINUX_VASKOR if kind == "program" else FLOOR_QT
    app = os.path.join(WORK, f"linux-{kind}-{n}")
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)
    # Named as installed: Qt takes the window class from it.
    exe = os.path.join(app, "vaskor" if kind == "program" else "floor_qt")
    shutil.copy(program, exe)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=bus["runtime"])
    t0 = time.monotonic()
    w, pid, got = launch([exe], app, kind == "program", env)
    m = {}
    if "dock_ms" in got:
        m["dock"] = float(got["dock_ms"][0])
    if "corner_ms" in got:
        m["corner"] = float(got["corner_ms"][0])
    if warm:
        time.sleep(2)
    else:
        measure(pid, t0, m, app)
    if not warm and "dock_ms" in got:
        icon = got["dock_ms"][1]
        open_menus(icon, m, "menu", False)
        slow_menus(icon, m, bus, False)
        if kind == "floor":
            linux_floor_ticks(m, env)
    if not warm and kind == "program" and "dock_ms" in got:
        for which in ("settings", "timer"):
            d = open_dialog(icon, which, close_qt, False)
            if d is not None:
                m[which] = d
            time.sleep(0.5)
        ours = lambda: set(xwindows("--onlyvisible", "--classname", "^vaskor$"))

        def from_menu(*keys):
            before = ours()
            subprocess.run(["xdotool", "mousemove", "--window", icon, "8", "8", "click", "3"])
            if wait_for(lambda: ours() - before, 10):
                subprocess.run(["xdotool", "key", "Down", "Down", "Down", "Right", *keys])

        # Three hours: it opens minimized; then restored.
        from_menu("Return")
        cd = wait_for(lambda: (xwindows("--name", " - 残り時間 - $") or [None])[0], 10)
        if cd:
            time.sleep(2)
            m["tick_min_ws"], m["tick_min_cpu"] = tick_figures(pid, TICK_S)
            subprocess.run(["xdotool", "windowactivate", "--sync", cd])
            time.sleep(2)
            m["tick_rest_ws"], m["tick_rest_cpu"] = tick_figures(pid, TICK_S)
            subprocess.run(["xdotool", "windowminimize", cd])
            time.sleep(1)
        from_menu(*["Down"] * 6, "Return")
        if cd:
            wait_for(lambda: seconds_left(window_name(cd)) <= 180, 10)
        with open(bus["log"]) as f:
            seen = len(f.read().splitlines())

        def request_seen():
            with open(bus["log"]) as f:
                for line in f.read().splitlines()[seen:]:
                    if "PowerOffWithFlags" in line:
                        return {"cd_request": float(line.split()[0])}
            return None

        def shorten(cd):
            clicks = max(0, (180 - COUNTDOWN_S) // 60)
            if not clicks:
                return
            subprocess.run(["xdotool", "windowactivate", "--sync", cd])
            wait_for(lambda: "IsViewable" in out(["xwininfo", "-id", cd]), 5)
            for _ in range(clicks):
                before = seconds_left(window_name(cd))
                for _ in range(3):
                    subprocess.run(["xdotool", "mousemove", "--window", cd, "8", "24", "click",
                                    "1"])
                    if wait_for(lambda: seconds_left(window_name(cd)) < before - 30, 2):
                        break
                    log(f"  the down arrow did nothing at {before} s left; again")
                time.sleep(0.8)  # apart, so that two clicks are not one double click
            subprocess.run(["xdotool", "windowminimize", cd])

        countdown(pid, m, lambda: (xwindows("--name", " - 残り時間 - $") or [None])[0],
                  request_seen, shorten)
    os.kill(pid, signal.SIGTERM)
    try:
        w.wait(10)
    except subprocess.TimeoutExpired:
        os.kill(pid, signal.SIGKILL)
        w.wait(10)
    return m


def winpath(p):
    return "Z:" + p.replace("/", "\\")


def wine_env():
    return dict(os.environ)


def tool(*args, timeout=30):
    return out(["wine", E2E_TOOL, *args], timeout=timeout).replace("\r", "")


def wineserver_up():
    # Persistent, so that the prefix stays warm between runs; again after a session ended.
    subprocess.run(["wineserver", "-p"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def unix_pid_of(wine_pid, exe_name):
    """The Unix process that runs the exe: the one the stopwatch started, as wine and its
    preloader exec in place; checked by its name."""
    def find():
        try:
            with open(f"/proc/{wine_pid}/comm") as f:
                if f.read().strip() == exe_name[:15]:
                    return wine_pid
        except OSError:
            pass
        for p in os.listdir("/proc"):
            if p.isdigit():
                try:
                    with open(f"/proc/{p}/comm") as f:
                        if f.read().strip() == exe_name[:15]:
                            return int(p)
                except OSError:
                    pass
        return None
    return wait_for(find, 10, 0.01)


def own_prefix(pid):
    """Whether the process runs in the benchmark's own Wine prefix: another Wine session on the
    machine that ends is not the program's request."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            env = dict(e.split(b"=", 1) for e in f.read().split(b"\0") if b"=" in e)
    except OSError:
        return False
    return os.path.realpath(env.get(b"WINEPREFIX", b"").decode()) == \
        os.path.realpath(os.environ["WINEPREFIX"])


def new_wineboot(seen):
    """A wineboot started since the last look: ExitWindowsEx's --end-session."""
    for p in os.listdir("/proc"):
        if not p.isdigit() or p in seen:
            continue
        seen.add(p)
        try:
            with open(f"/proc/{p}/cmdline", "rb") as f:
                cmd = f.read()
            if b"wineboot" in cmd and b"end-session" in cmd and own_prefix(p):
                return int(p)
        except OSError:
            pass
    return None


def close_wine(caption):
    def close(frame):
        subprocess.run(["xdotool", "key", "Escape"])
        if wait_for(lambda: not mapped(frame), 3):
            return
        hwnd = tool("find", "VaskorForm", caption, "2000")
        if hwnd:
            tool("post", hwnd, "0x10", "0", "0")  # WM_CLOSE
        if not wait_for(lambda: not mapped(frame), 5):
            log(f"  {caption} stayed open")
    return close


SC_MINIMIZE, SC_RESTORE = "0xF020", "0xF120"


def wine_floor_ticks(m, app):
    exe = os.path.join(app, "floor_tick.exe")  # a name of its own beside the tray floor's
    shutil.copy(FLOOR_EXE, exe)
    for mode in ("--caption", "--redraw"):
        p = start(["wine", exe, mode], cwd=app)
        pid = unix_pid_of(p.pid, "floor_tick.exe")
        hwnd = tool("find", "FloorTick", "floor", "10000")
        time.sleep(2)
        if pid and mode == "--caption":
            m["tick_rest_ws"], m["tick_rest_cpu"] = tick_figures(pid, TICK_S)
            tool("post", hwnd, "0x112", SC_MINIMIZE, "0")
            time.sleep(1)
            m["tick_min_ws"], m["tick_min_cpu"] = tick_figures(pid, TICK_S)
        elif pid:
            m["confirm_ws"], m["confirm_cpu_min"] = tick_figures(pid, TICK_S)
        if hwnd:
            tool("post", hwnd, "0x10", "0", "0")
        wait_for(lambda: p.poll() is not None, 10)


def wine_run(kind, n, warm=False):
    src = VASKOR_EXE if kind == "program" else FLOOR_EXE
    app = os.path.join(WORK, f"wine-{kind}-{n}")
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)
    name = "vaskor.exe" if kind == "program" else "floor_win32.exe"
    shutil.copy(src, os.path.join(app, name))
    wineserver_up()
    witness_log = os.path.join(app, "witness.log")
    # The witness first, in every run alike: the session's desktop is up before the start.
    witness = start(["wine", E2E_TOOL, "witness", winpath(witness_log)])
    wait_for(lambda: os.path.exists(witness_log), 20)
    time.sleep(0.5)
    t0 = time.monotonic()
    w, wine_pid, got = launch(["wine", name], app, kind == "program")
    pid = unix_pid_of(wine_pid, name)
    m = {}
    if "dock_ms" in got:
        m["dock"] = float(got["dock_ms"][0])
    if "corner_ms" in got:
        m["corner"] = float(got["corner_ms"][0])
    if warm:
        time.sleep(2)
    else:
        measure(pid, t0, m, app)
    if not warm and "dock_ms" in got:
        icon = got["dock_ms"][1]
        open_menus(icon, m, "menu", True)
        if kind == "program":
            for which, caption in (("settings", "Vaskor  -Propaty-"), ("timer", "タイマーの時間設定")):
                d = open_dialog(icon, which, close_wine(caption), True)
                if d is not None:
                    m[which] = d
                time.sleep(0.5)
        else:
            wine_floor_ticks(m, app)
    if warm:
        pass
    elif kind == "program":
        menu = tool("find", "VaskorForm", "Menu", "15000")
        # Three hours: it opens minimized; then restored.
        tool("post", menu, "519", "1", "516")
        tool("menu", "5000", "down", "down", "down", "right")
        tool("menu", "3000", "return")
        cd = tool("find", "VaskorForm", "02:5", "5000")  # its caption begins with the time left
        if cd:
            time.sleep(2)
            m["tick_min_ws"], m["tick_min_cpu"] = tick_figures(pid, TICK_S)
            tool("post", cd, "0x112", SC_RESTORE, "0")
            time.sleep(2)
            m["tick_rest_ws"], m["tick_rest_cpu"] = tick_figures(pid, TICK_S)
            tool("post", cd, "0x112", SC_MINIMIZE, "0")
            time.sleep(1)
        tool("post", menu, "519", "1", "516")
        tool("menu", "5000", "down", "down", "down", "right")
        tool("menu", "3000", *["down"] * 6, "return")
        tool("find", "VaskorForm", "00:0", "5000")
        seen = set(p for p in os.listdir("/proc") if p.isdigit())
        offset = boot_to_epoch()

        def request_seen():
            found = new_wineboot(seen)
            if not found:
                return None
            r = {"cd_request": started_at(found)}
            # The witness hears of it about a tenth of a second later.
            def query():
                with open(witness_log) as f:
                    q = [l for l in f.read().split("\n") if l.startswith("query")]
                return q[0] if q else None
            q = wait_for(query, 5)
            if q:
                r["cd_witness"] = int(q.split()[1]) / 1000
            return r

        def shorten(cd):
            clicks = max(0, (180 - COUNTDOWN_S) // 60)
            if clicks:
                timer = tool("find", "VaskorForm", "00:0", "5000")
                for _ in range(clicks):
                    tool("click", timer, "▼")
                    time.sleep(0.3)

        countdown(pid, m, lambda: (xwindows("--name", " - 残り時間 - $") or [None])[0],
                  request_seen, shorten)
        wait_for(lambda: not alive(pid), 20)
    if warm and kind == "program":
        os.kill(pid, signal.SIGKILL)
    elif kind == "floor":
        hwnd = tool("find", "FloorTray", "floor", "5000")
        if hwnd:
            tool("post", hwnd, "0x10", "0", "0")  # WM_CLOSE: the icon goes with the window
        wait_for(lambda: not alive(pid), 10)
    if alive(pid):
        os.kill(pid, signal.SIGKILL)
    try:
        w.wait(20)
    except subprocess.TimeoutExpired:
        pass
    if witness.poll() is None:
        witness.terminate()
        witness.wait(10)
    return m


# --- the environment -----------------------------------------------------------------------
def logind():
    d = os.path.join(WORK, "bus")
    os.makedirs(d, exist_ok=True)
    os.chmod(d, 0o700)
    # The session's private bus (scripts/bench.sh), never the machine's.
    address = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
    # No session bus: the tray is the X11 one, not a desktop's status notifier.
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={d}/no-session-bus"
    logfile = os.path.join(d, "logind.log")
    open(logfile, "w").close()
    start(["/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind", "-l",
           logfile])

    def mock(*a):
        return subprocess.run(["dbus-send", f"--bus={address}", "--print-reply",
                               "--dest=org.freedesktop.login1", "/org/freedesktop/login1",
                               f"org.freedesktop.DBus.Mock.{a[0]}", *a[1:]],
                              capture_output=True).returncode == 0
    if not wait_for(lambda: mock("ClearCalls"), 20, 0.2):
        sys.exit("bench: the logind stand-in did not start")
    for method in ("PowerOffWithFlags", "RebootWithFlags"):
        mock("AddMethod", "string:org.freedesktop.login1.Manager", f"string:{method}",
             "string:t", "string:", "string:")
    runtime = os.path.join(d, "runtime")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o700)

    def slow(on):
        # polkit deciding on "challenge" can take a second; dbusmock answers nothing meanwhile.
        code = "import time\ntime.sleep(1)\nret = 'challenge'" if on else "ret = 'yes'"
        mock("AddMethod", "string:org.freedesktop.login1.Manager", "string:CanSuspend",
             "string:", "string:s", f"string:{code}")
    return {"log": logfile, "runtime": runtime, "slow": slow}


def wine_prefix():
    """The prefix as every script makes one (scripts/session.sh's wine_prefix), its settings
    taken over into this process."""
    prefix = os.path.join(WORK, "prefix")
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        log("bench: making the Wine prefix (once)")
    session = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts",
                           "session.sh")
    made = subprocess.run(["bash", "-c", 'source "$1"; wine_prefix "$2" >&2; env -0', "bash",
                           session, prefix], stdout=subprocess.PIPE, check=True)
    for entry in made.stdout.split(b"\0"):
        name, _, value = entry.decode(errors="replace").partition("=")
        if name in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "LC_ALL", "LANG"):
            os.environ[name] = value
    wineserver_up()
    quiet(["wineboot"])


# --- the table -----------------------------------------------------------------------------
ROWS = [
    ("dock", "start to tray icon docked (ms)", "{:.1f}"),
    ("corner", "start to corner button shown (ms)", "{:.1f}"),
    ("pss", "Pss 10 s after start (MiB)", "{:.2f}"),
    ("dirty", "private dirty 10 s after start (MiB)", "{:.2f}"),
    ("idle_cs", "idle: voluntary context switches / min, all threads", "{:.1f}"),
    ("idle_cs_main", "idle: voluntary context switches / min, main thread", "{:.1f}"),
    ("idle_cpu", "idle: CPU time (ms / min)", "{:.1f}"),
    ("cd_shown", "countdown: distinct seconds shown in the caption", "{:.0f}"),
    ("cd_skipped", "countdown: seconds skipped", "{:.0f}"),
    ("cd_repeated", "countdown: seconds repeated", "{:.0f}"),
    ("cd_request", "countdown: target to shutdown request (s)", "{:.3f}"),
    ("cd_witness", "countdown: target to WM_QUERYENDSESSION at the witness (s)", "{:.3f}"),
    ("confirm_cpu", "confirmation redrawing: CPU (% of one core)", "{:.2f}"),
    ("cold", "start to tray icon docked, first (cold) run, not counted (ms)", "{:.1f}"),
    ("menu_right", "tray right press → menu mapped (ms)", "{:.1f}"),
    ("menu_left", "tray left press → short menu mapped (ms)", "{:.1f}"),
    ("slow_first", "CanSuspend answering after 1 s: first opening (ms)", "{:.1f}"),
    ("slow_later", "CanSuspend answering after 1 s: later openings (ms)", "{:.1f}"),
    ("settings", "設定 clicked → its window mapped (ms)", "{:.1f}"),
    ("timer", "指定時間後 clicked → its window mapped (ms)", "{:.1f}"),
    ("tick_min_ws", "3-hour countdown minimized: wake-ups / s (floor: caption set each second)",
     "{:.2f}"),
    ("tick_min_cpu", "3-hour countdown minimized: CPU (ms / min)", "{:.1f}"),
    ("tick_rest_ws", "3-hour countdown restored: wake-ups / s (floor: caption set each second)",
     "{:.2f}"),
    ("tick_rest_cpu", "3-hour countdown restored: CPU (ms / min)", "{:.1f}"),
    ("confirm_ws", "確認 up: wake-ups / s (floor: redrawn ten times a second)", "{:.2f}"),
    ("confirm_cpu_min", "確認 up: CPU (ms / min)", "{:.1f}"),
]
RATIOS = {"dock", "pss", "dirty", "idle_cpu", "cold", "menu_right", "menu_left", "slow_first",
          "slow_later", "tick_min_ws", "tick_min_cpu", "tick_rest_ws", "tick_rest_cpu",
          "confirm_ws", "confirm_cpu_min"}


def values_of(runs, key):
    """A row's values over the runs; a run that measured it several times gives each."""
    got = []
    for m in runs:
        v = m.get(key)
        if isinstance(v, list):
            got += v
        elif v is not None:
            got.append(v)
    return got


def cell(values, fmt):
    if not values:
        return "—"
    med = statistics.median(values)
    if len(values) == 1 or min(values) == max(values):
        return fmt.format(med) + (f" (n={len(values)})" if len(values) != RUNS else "")
    return f"{fmt.format(med)} ({fmt.format(min(values))}–{fmt.format(max(values))})"


def ratio(a, b):
    if not a or not b:
        return "—"
    mb = statistics.median(b)
    return f"{statistics.median(a) / mb:.2f}" if mb else "—"


def stripped_size(path, strip):
    tmp = os.path.join(WORK, "stripped-" + os.path.basename(path))
    shutil.copy(path, tmp)
    subprocess.run([strip, tmp], capture_output=True)
    return os.path.getsize(tmp)


def main():
    # Ended from outside, the displays, the bus and the prefix's server still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    results = {p: {"program": [], "floor": []} for p in PLATFORMS}
    load_start, began = loadavg(), time.strftime("%Y-%m-%d %H:%M")
    if "DISPLAY" not in os.environ or "DBUS_SYSTEM_BUS_ADDRESS" not in os.environ:
        sys.exit("bench: run through scripts/bench.sh, which starts the private session")
    try:
        bus = logind() if "linux" in PLATFORMS else None
        if "win32" in PLATFORMS:
            wine_prefix()
        for platform in PLATFORMS:
            for kind in ("program", "floor"):
                log(f"bench: {platform} {kind} warm-up run, not counted")
                m = linux_run(kind, "warm", bus, True) if platform == "linux" else \
                    wine_run(kind, "warm", True)
                if "dock" in m:
                    results[platform]["cold_" + kind] = m["dock"]
            for n in range(RUNS):
                order = ("program", "floor") if n % 2 == 0 else ("floor", "program")
                for kind in order:
                    log(f"bench: {platform} {kind} run {n + 1}/{RUNS}")
                    m = linux_run(kind, n, bus) if platform == "linux" else wine_run(kind, n)
                    log("  " + " ".join(
                        f"{k}=" + (",".join(f"{x:.1f}" for x in v) if isinstance(v, list)
                                   else f"{v:.3f}") for k, v in m.items()))
                    results[platform][kind].append(m)
        if "win32" in PLATFORMS:
            quiet(["wineserver", "-k"])
    finally:
        if "win32" in PLATFORMS and "WINEPREFIX" in os.environ:
            quiet(["wineserver", "-k"])
        cleanup()

    head = ["measure"]
    names = {"linux": ("vaskor (Qt)", "Qt floor"), "win32": ("vaskor.exe (Wine)", "Win32 floor")}
    for p in PLATFORMS:
        head += [names[p][0], names[p][1], "ratio"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for key, label, fmt in ROWS:
        row = [label]
        for p in PLATFORMS:
            if key == "cold":
                a = [results[p]["cold_program"]] if "cold_program" in results[p] else []
                b = [results[p]["cold_floor"]] if "cold_floor" in results[p] else []
            else:
                a = values_of(results[p]["program"], key)
                b = values_of(results[p]["floor"], key)
            row += [cell(a, fmt), cell(b, fmt), ratio(a, b) if key in RATIOS else "—"]
        lines.append("| " + " | ".join(row) + " |")
    sizes = {"linux": (stripped_size(LINUX_VASKOR, "strip"), stripped_size(FLOOR_QT, "strip")),
             "win32": (stripped_size(VASKOR_EXE, "i686-w64-mingw32-strip"),
                       stripped_size(FLOOR_EXE, "i686-w64-mingw32-strip"))}
    row = ["stripped size (bytes)"]
    for p in PLATFORMS:
        a, b = sizes[p]
        row += [f"{a:,}", f"{b:,}", f"{a / b:.2f}"]
    lines.append("| " + " | ".join(row) + " |")
    print(f"Run of {began}; load average (1, 5, 15 min) {load_start} at the start, "
          f"{loadavg()} at the end, {os.cpu_count()} CPUs.\n")
    print(f"Runs: {RUNS} of each, alternately, after a warm-up run of each; idle window "
          f"{IDLE_S:g} s; countdown {COUNTDOWN_S} s; {MENUS_N} openings of each menu a run; "
          f"per-tick windows {TICK_S:g} s; median (min–max).\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
