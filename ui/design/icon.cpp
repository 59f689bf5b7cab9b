/*
 * Derives an icon's title, asset name and place in the space picker from its raw text and case
 * order.
 */
#include "ui/design/icon.hpp"

#include <algorithm>
#include <vector>

namespace velmo {

std::string title(Icon icon) {
    std::string text(rawValue(icon));
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

std::string assetName(Icon icon, bool filled) {
    std::string name = "icon.";
    name += rawValue(icon);
    name += filled && !isOutlineOnly(icon) ? ".filled" : ".outlined";
    return name;
}

std::span<const Icon> spaceChoices() {
    // The span points into this static list, so it stays valid after the call.
    static const std::vector<Icon> choices = [] {
        std::vector<Icon> icons;
        for (const Icon icon : allCases<Icon>()) {
            // Moving a case across copy in the enum changes what the picker offers.
            if (icon == Icon::copy) break;  // copy and everything after it are no space icons
            if (icon == Icon::all || icon == Icon::reply || icon == Icon::forward || icon == Icon::search ||
                icon == Icon::undo) {
                continue;
            }
            icons.push_back(icon);
        }
        return icons;
    }();
    return choices;
}

}  // namespace velmo
