/*
 * Keeps the shadow numbers of each elevation in one table, from which the opacity, radius, offset
 * and mask margin are read, so a changed radius or offset moves the margin with it.
 */
#include "ui/design/elevation.hpp"

namespace velmo {
namespace {

struct ElevationValues {
    double radius;
    double offsetY;
    double lightOpacity;
    double darkOpacity;
};

constexpr ElevationValues values(Elevation elevation) noexcept {
    switch (elevation) {
        case Elevation::card: return {3, 1, 0.06, 0.3};
        case Elevation::tray: return {24, 8, 0.1, 0.26};
    }
    // Reached only by a value outside the enumerators; it repeats the card's numbers.
    return {3, 1, 0.06, 0.3};
}

}  // namespace

double ElevationShadow::opacity(Elevation elevation, bool isDark) noexcept {
    return isDark ? values(elevation).darkOpacity : values(elevation).lightOpacity;
}

double ElevationShadow::radius(Elevation elevation) noexcept { return values(elevation).radius; }

double ElevationShadow::offsetY(Elevation elevation) noexcept { return values(elevation).offsetY; }

double ElevationShadow::maskMargin(Elevation elevation) noexcept {
    // For a tray, 2 × 24 + 8 = 56 points.
    return 2 * values(elevation).radius + values(elevation).offsetY;
}

bool ElevationShadow::asksForTranslucency(Elevation elevation) noexcept { return elevation == Elevation::tray; }

}  // namespace velmo
