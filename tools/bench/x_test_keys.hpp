#pragma once
#include <gdk/gdk.h>

namespace velmo {

// Presses and lets go of one key through the X server's test extension, as a keyboard would, from
// this process: the key reaches the window with the X focus. Xlib's macros stay inside
// x_test_keys.cpp, which is compiled alone. False off X, without the extension, or for a key name
// X does not know ("a", "space", "BackSpace", "Down").
bool pressXKey(GdkDisplay* display, const char* keyName);

}  // namespace velmo
