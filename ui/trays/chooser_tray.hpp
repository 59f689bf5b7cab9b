#pragma once
#include <span>
#include <string>

#include "ui/design/icon.hpp"
#include "ui/inbox/inbox_tray_option.hpp"

namespace velmo {

class NumberFormatter;

// The measures and words of the chooser trays (a space's icon, a sender, an account) that do not
// depend on the toolkit. Pure.
struct ChooserTray {
    static constexpr double rowHeight = 36;
    static constexpr double rowSpacing = 4;
    // What the accounts tray spends around its list: the field, the footer, the gaps and the panel's
    // insets.
    static constexpr double accountListReserve = 92;
    // The list never shrinks below three rows.
    static constexpr double leastAccountListHeight = 120;

    // The height of the accounts tray's list of `rows` rows when `roomBelow` is what the tray may
    // grow into: the whole list when it fits, else what the room allows, never under three rows.
    [[nodiscard]] static double accountListHeight(int rows, double roomBelow) noexcept;
    // What assistive technologies read for an option row: its title, detail, unread count and
    // whether it is the current one, joined with ", " ("Ann, ann@example.com, 3 unread, current").
    [[nodiscard]] static std::string spokenLabel(const InboxTrayOption& option, const NumberFormatter& numbers);
    // What Return does in the icon grid: "Use " and the highlighted icon's name, or "Choose" while
    // the highlight is on no icon.
    [[nodiscard]] static std::string iconFooterText(std::span<const Icon> icons, int highlight);
};

}  // namespace velmo
