/*
 * Builds style sheet names from dotted asset names: `styleSheetName` cuts at the dots and
 * `styleSheetWords` breaks up the camel case of each piece.
 */
#include "ui/design/color_token.hpp"

namespace velmo {

std::string styleSheetWords(std::string_view camelCase) {
    std::string words;
    words.reserve(camelCase.size() + 4);
    for (const char c : camelCase) {
        const bool upper = c >= 'A' && c <= 'Z';
        // Capitals in a row are split one by one: "ABc" gives "a-bc".
        if (upper && !words.empty()) words += '-';
        words += upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return words;
}

std::string styleSheetName(ColorToken token) {
    std::string name;
    std::string_view rest = rawValue(token);
    while (!rest.empty()) {
        const std::size_t dot = rest.find('.');
        // Without a dot, `substr` takes all that is left.
        const std::string_view piece = rest.substr(0, dot);
        if (!piece.empty()) {
            if (!name.empty()) name += '-';
            name += styleSheetWords(piece);
        }
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return name;
}

}  // namespace velmo
