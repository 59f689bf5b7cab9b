#include "app/gtk/system_clipboard.hpp"

#include <gdk/gdk.h>

#include <string>

namespace velmo {

void SystemClipboard::setText(std::string_view text) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    // GDK takes the text as a C string; setting it replaces every format the clipboard offered.
    gdk_clipboard_set_text(gdk_display_get_clipboard(display), std::string(text).c_str());
}

}  // namespace velmo
