#pragma once
#include <gdkmm/rgba.h>

#include <optional>

#include "ui/design/palette.hpp"
#include "ui/design/space_tint.hpp"

namespace velmo {

// The desktop's appearance as libadwaita's style manager reports it (dark style, high contrast);
// starts libadwaita when nothing has yet.
[[nodiscard]] Appearance currentAppearance();

// The token's colour in an appearance, or in the current one.
[[nodiscard]] Gdk::RGBA tokenColor(ColorToken token, Appearance appearance);
[[nodiscard]] Gdk::RGBA tokenColor(ColorToken token);

// The colour a space's tint draws with; `none` draws no tint mark.
[[nodiscard]] std::optional<Gdk::RGBA> tintColor(SpaceTint tint, Appearance appearance);

}  // namespace velmo
