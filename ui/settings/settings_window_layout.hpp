#pragma once
// The settings window's geometry that depends on its size alone: when it counts as narrow, how
// wide its section list is, how its content is inset, and where an anchored tray goes. Pure.
#include "ui/design/geometry.hpp"

namespace velmo {

struct SettingsWindowLayout {
    // Narrower than this (800 itself is wide), option rows may stack and the list shrinks.
    static constexpr double narrowBelow = 800;
    static constexpr double headerHeight = 52;
    static constexpr double headerLeading = 88;
    static constexpr double contentMaxWidth = 640;
    // The clearance between a tray and the window's edges and between a tray and its anchor.
    static constexpr double trayMargin = 8;

    struct Insets {
        double leading = 0;
        double trailing = 0;
        double top = 0;
        double bottom = 0;
        bool operator==(const Insets&) const = default;
    };

    struct TrayPlace {
        Point origin{};                // the tray's top-leading corner
        UnitPoint transitionAnchor{};  // top trailing in the upper half, bottom trailing below
        bool operator==(const TrayPlace&) const = default;
    };

    [[nodiscard]] static constexpr bool isNarrow(double width) noexcept { return width < narrowBelow; }
    [[nodiscard]] static constexpr double listWidth(bool narrow) noexcept { return narrow ? 148 : 216; }
    // Around the section's content in its scrolled pane.
    [[nodiscard]] static constexpr Insets contentInsets(bool narrow) noexcept {
        return narrow ? Insets{8, 12, 2, 32} : Insets{24, 24, 2, 32};
    }
    // A tray of size `tray` at the control bounded by `anchor`, in a window of size `host`: its
    // trailing edge on the anchor's, kept `trayMargin` inside both window edges (the leading one
    // wins in a window too narrow for both); below the anchor when it fits there with the margin
    // to spare, else above it.
    [[nodiscard]] static TrayPlace trayPlacement(const Rect& anchor, Size tray, Size host) noexcept;
};

}  // namespace velmo
