/*
 * Adds the inset on both sides of the content to size a panel, and takes it off again for the
 * content's width.
 */
#include "ui/trays/tray_panel_size.hpp"

#include <algorithm>

namespace velmo {

Size TrayPanelSize::of(Size idealContent, std::optional<double> width) noexcept {
    // A given width is used as it is, even below the minimum.
    const double panelWidth = width ? *width : std::max(minimumWidth, idealContent.width + 2 * inset);
    return {panelWidth, idealContent.height + 2 * inset};
}

double TrayPanelSize::contentWidth(double panelWidth) noexcept { return std::max(0.0, panelWidth - 2 * inset); }

}  // namespace velmo
