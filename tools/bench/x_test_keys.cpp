#include "tools/bench/x_test_keys.hpp"

#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

namespace velmo {

bool pressXKey(GdkDisplay* display, const char* keyName) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor)) return false;
    const KeySym symbol = XStringToKeysym(keyName);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(x, symbol);
    if (code == 0) return false;
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XFlush(x);
    return true;
}

}  // namespace velmo
