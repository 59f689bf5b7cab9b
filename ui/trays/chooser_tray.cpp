/*
 * Holds the sizing rule of the accounts tray's list and builds the spoken and footer texts, each
 * from its arguments and the fixed measures alone.
 */
#include "ui/trays/chooser_tray.hpp"

#include <algorithm>

#include "platform/format/number_formatter.hpp"

namespace velmo {

double ChooserTray::accountListHeight(int rows, double roomBelow) noexcept {
    // There is one gap fewer than there are rows: 5 rows take 5 · 40 − 4 = 196. No rows give −4,
    // which the outer max below turns into 0.
    const double whole = std::max(0, rows) * (rowHeight + rowSpacing) - rowSpacing;
    return std::max(0.0, std::min(whole, std::max(roomBelow - accountListReserve, leastAccountListHeight)));
}

std::string ChooserTray::spokenLabel(const InboxTrayOption& option, const NumberFormatter& numbers) {
    std::string spoken = option.title;
    const auto add = [&spoken](const std::string& part) { spoken += ", " + part; };
    if (option.detail) add(*option.detail);
    if (option.count > 0) add(numbers.string(option.count) + " unread");
    if (option.isCurrent) add("current");
    return spoken;
}

std::string ChooserTray::iconFooterText(std::span<const Icon> icons, int highlight) {
    // Both ends are checked while the index is still signed, because −1 cast to `size_t` would
    // become a huge index.
    if (highlight < 0 || highlight >= static_cast<int>(icons.size())) return "Choose";
    return "Use " + title(icons[static_cast<std::size_t>(highlight)]);
}

}  // namespace velmo
