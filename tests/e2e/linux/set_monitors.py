"""Lays monitors out on the X display, as `xrandr --setmonitor` does (RandR 1.5 monitors).

    set_monitors.py NAME=WxH+X+Y ...   a leading "*" on NAME marks the primary monitor

The first monitor takes the screen's one output, which stands its own automatic monitor down;
the others have none. Prints the monitors the server then reports: primary x y width height.
Only libX11 and libXrandr, which the Qt program's X platform has loaded anyway.
"""
import ctypes
import re
import sys


class MonitorInfo(ctypes.Structure):  # XRRMonitorInfo
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int),
                ("automatic", ctypes.c_int), ("noutput", ctypes.c_int),
                ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("mwidth", ctypes.c_int), ("mheight", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong))]


class ScreenResources(ctypes.Structure):  # the head of XRRScreenResources
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.c_void_p),
                ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


def main(specs):
    x11 = ctypes.CDLL("libX11.so.6")
    xrr = ctypes.CDLL("libXrandr.so.2")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xrr.XRRGetScreenResources.restype = ctypes.POINTER(ScreenResources)
    xrr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xrr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(MonitorInfo)]
    xrr.XRRGetMonitors.restype = ctypes.POINTER(MonitorInfo)
    xrr.XRRGetMonitors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                   ctypes.POINTER(ctypes.c_int)]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    root = x11.XDefaultRootWindow(display)
    resources = xrr.XRRGetScreenResources(display, root).contents
    if resources.noutput < 1:
        sys.exit("the screen has no output")
    output = (ctypes.c_ulong * 1)(resources.outputs[0])
    for i, spec in enumerate(specs):
        m = re.fullmatch(r"(\*?)(\w+)=(\d+)x(\d+)\+(\d+)\+(\d+)", spec)
        if not m:
            sys.exit("not NAME=WxH+X+Y: " + spec)
        primary, name, w, h, x, y = m.groups()
        info = MonitorInfo(name=x11.XInternAtom(display, name.encode(), 0),
                           primary=int(primary == "*"), x=int(x), y=int(y),
                           width=int(w), height=int(h),
                           mwidth=int(w) * 254 // 960, mheight=int(h) * 254 // 960)
        if i == 0:
            info.noutput, info.outputs = 1, output
        xrr.XRRSetMonitor(display, root, ctypes.byref(info))
    x11.XSync(display, 0)
    count = ctypes.c_int()
    monitors = xrr.XRRGetMonitors(display, root, 1, ctypes.byref(count))
    for i in range(count.value):
        m = monitors[i]
        print(m.primary, m.x, m.y, m.width, m.height)


if __name__ == "__main__":
    main(sys.argv[1:])
