#pragma once
#include <optional>

#include "ui/design/geometry.hpp"

namespace velmo {

// The frame every tray is drawn in: its content inset on all edges, at least `minimumWidth` wide
// unless a width is given, always as tall as the content wants, on the raised tray surface of
// corner radius `radius`. Pure.
struct TrayPanelSize {
    static constexpr double inset = 8;
    static constexpr double minimumWidth = 240;
    static constexpr double radius = 28;

    // The panel's size for a content of `idealContent` size (what it takes when offered no
    // bounds): the given width, else the larger of the minimum and the content's width plus the
    // insets; the content's height plus the insets.
    [[nodiscard]] static Size of(Size idealContent, std::optional<double> width) noexcept;
    // The width the content is laid out in within a panel `panelWidth` wide.
    [[nodiscard]] static double contentWidth(double panelWidth) noexcept;
};

}  // namespace velmo
