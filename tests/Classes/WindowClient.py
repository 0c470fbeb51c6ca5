"""What a window manager and a person do to the player's X11 window, through Xlib itself.

Usage: WindowClient.py close | kill | tap X Y
  close     closes the window as a window manager's close button does: asks it to close when it
            offers WM_DELETE_WINDOW, else kills its connection
  kill      kills the window's connection to the server, as `xkill -id` does
  tap X Y   presses and releases the left button at pixel (X, Y) of the window
The window is the top-level window named "vantu-player" on $DISPLAY.
"""
import ctypes
import sys

xlib = ctypes.CDLL("libX11.so.6")
Window = Atom = Time = ctypes.c_ulong
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
xlib.XKillClient.argtypes = [ctypes.c_void_p, Window]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xlib.XGetWMProtocols.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.POINTER(Atom)),
                                 ctypes.POINTER(ctypes.c_int)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class ButtonEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("root", Window), ("subwindow", Window),
                ("time", Time), ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("button", ctypes.c_uint),
                ("same_screen", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("button", ButtonEvent), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE, BUTTON_PRESS, BUTTON_RELEASE = 33, 4, 5
BUTTON_PRESS_MASK, BUTTON_RELEASE_MASK = 1 << 2, 1 << 3


def player_window(display):
    root = xlib.XDefaultRootWindow(display)
    parent, children, count = Window(), ctypes.POINTER(Window)(), ctypes.c_uint()
    xlib.XQueryTree(display, root, ctypes.byref(Window()), ctypes.byref(parent), ctypes.byref(children),
                    ctypes.byref(count))
    for i in range(count.value):
        name = ctypes.c_char_p()
        if xlib.XFetchName(display, children[i], ctypes.byref(name)) and name.value == b"vantu-player":
            return children[i]
    sys.exit("no window named vantu-player")


def main():
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    window = player_window(display)
    event = Event()
    delete = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    protocols, count = ctypes.POINTER(Atom)(), ctypes.c_int()
    offered = xlib.XGetWMProtocols(display, window, ctypes.byref(protocols), ctypes.byref(count)) and \
        delete in [protocols[i] for i in range(count.value)]
    if sys.argv[1] == "close" and not offered:
        xlib.XKillClient(display, window)
    elif sys.argv[1] == "close":
        event.client.type = CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = delete
        xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    elif sys.argv[1] == "kill":
        xlib.XKillClient(display, window)
    elif sys.argv[1] == "tap":
        for kind, mask in ((BUTTON_PRESS, BUTTON_PRESS_MASK), (BUTTON_RELEASE, BUTTON_RELEASE_MASK)):
            event.button.type = kind
            event.button.window = window
            event.button.x, event.button.y = int(sys.argv[2]), int(sys.argv[3])
            event.button.button = 1
            event.button.same_screen = 1
            xlib.XSendEvent(display, window, 1, mask, ctypes.byref(event))
    else:
        sys.exit(__doc__)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)


main()
