#include "ui/design/subtle_scroller.hpp"

#include <algorithm>
#include <cstdio>

#include "ui/design/color_token.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

std::string px(double points) {
    char text[32];
    std::snprintf(text, sizeof text, "%gpx", points);
    return text;
}

std::string knobColor(double alpha) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", alpha);
    return "alpha(@" + GtkTokenSheet::colorName(ColorToken::textPrimary) + ", " + text + ")";
}

}  // namespace

std::optional<Rect> ScrollerKnob::frame(Rect part, double trailingX) noexcept {
    if (!(part.size.height > 0)) return std::nullopt;
    return Rect{{trailingX - width - inset, part.origin.y + inset},
                {width, std::max(minimumHeight, part.size.height - 2 * inset)}};
}

std::string ScrollerKnob::styleSheet(std::string_view styleClass) {
    // GTK sizes the slider's margin box: the margins are the insets, so a slot of the minimum
    // height still draws the minimum knob. The overlay indicator's thin resting form is replaced
    // too, so the knob keeps one width whether the pointer is near or not.
    const std::string bar = "scrolledwindow." + std::string(styleClass) + " > scrollbar.vertical";
    const std::string slider = bar + " > range > trough > slider";
    const std::string insetText = px(inset);
    std::string sheet;
    sheet += bar + ", " + bar + ".overlay-indicator, " + bar + ".overlay-indicator:not(.dragging):not(.hovering) {"
             " background: none; border: none; box-shadow: none; padding: 0; min-width: " +
             px(width + 2 * inset) + "; }\n";
    sheet += bar + " > range > trough { background: none; border: none; box-shadow: none; padding: 0; margin: 0; }\n";
    sheet += slider + ", " + bar + ".overlay-indicator:not(.dragging):not(.hovering) > range > trough > slider {"
             " min-width: " + px(width) + "; min-height: " + px(minimumHeight) + "; margin: " + insetText +
             "; border: none; border-radius: " + px(cornerRadius) + "; box-shadow: none; outline: none;"
             " background-color: " + knobColor(restAlpha) + "; transition: none; }\n";
    // Hovering the scrollbar, or dragging the slider (which keeps :active while the button is
    // held, wherever the pointer goes).
    sheet += bar + ":hover > range > trough > slider, " + bar + ".hovering > range > trough > slider, " + bar +
             ".dragging > range > trough > slider, " + slider + ":active { background-color: " + knobColor(activeAlpha) +
             "; }\n";
    return sheet;
}

}  // namespace velmo
