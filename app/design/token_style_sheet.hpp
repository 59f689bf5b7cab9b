#pragma once
#include <glibmm/refptr.h>

#include <string_view>

#include "ui/design/palette.hpp"

namespace Gdk {
class Display;
}

namespace velmo {

// The tokens' GTK style sheet, written at build time with one set of named colours per
// appearance (GTK 4.8 has no custom properties). Main thread only.
class TokenStyleSheet {
public:
    // Puts the sheet of the current appearance on the display above the theme, and swaps it
    // whenever the desktop's dark style or high contrast changes. Once per display; a second call
    // for the same display does nothing.
    static void install(const Glib::RefPtr<Gdk::Display>& display);

    // The sheet of an appearance.
    [[nodiscard]] static std::string_view text(Appearance appearance) noexcept;
};

}  // namespace velmo
