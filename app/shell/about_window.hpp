#pragma once
// The About window: the application's name, icon and version. Main thread only.
#include <gtk/gtk.h>

#include <functional>

namespace velmo {

// A new About window over `parent` (may be null), destroyed when it closes. The table's key for
// Settings (Ctrl+,) works in it as in the main window: it closes the About window and runs
// `openSettings`.
[[nodiscard]] GtkWindow* makeAboutWindow(GtkWindow* parent, std::function<void()> openSettings);

}  // namespace velmo
