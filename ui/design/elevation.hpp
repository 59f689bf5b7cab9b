#pragma once

namespace velmo {

// How far a floating panel stands above what it covers: the shadow of its raised surface. The
// shadow is always black; in a dark appearance a card's shadow is darker than a tray's.
enum class Elevation { card, tray };

struct ElevationShadow {
    [[nodiscard]] static double opacity(Elevation elevation, bool isDark) noexcept;
    [[nodiscard]] static double radius(Elevation elevation) noexcept;   // the blur, in points
    [[nodiscard]] static double offsetY(Elevation elevation) noexcept;  // points, downwards
    [[nodiscard]] static constexpr double offsetX(Elevation) noexcept { return 0; }
    // How far a translucent surface's shadow layer reaches past its shape: 2 × radius + y.
    [[nodiscard]] static double maskMargin(Elevation elevation) noexcept;
    // Only a tray asks for a see-through ground; the application draws every surface solid, since
    // the toolkit has no backdrop blur.
    [[nodiscard]] static bool asksForTranslucency(Elevation elevation) noexcept;
};

}  // namespace velmo
