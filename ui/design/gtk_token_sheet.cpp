/*
 * Writes the text of a GTK style sheet for one appearance: named colours first, then the classes
 * that refer to them, then the type classes. Only the colour definitions and the heading comment
 * depend on the appearance. The name helpers are shared by definitions and rules, so a change to
 * one of them alters both ends of a reference together, but also the class names that widgets have
 * to carry.
 */
#include "ui/design/gtk_token_sheet.hpp"

#include <algorithm>

namespace velmo {

std::string GtkTokenSheet::colorName(ColorToken token) {
    std::string name = "velmo_" + styleSheetName(token);
    // Only colour names take underscores; the class names keep their hyphens.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

std::string GtkTokenSheet::foregroundClass(ColorToken token) { return "velmo-fg-" + styleSheetName(token); }

std::string GtkTokenSheet::backgroundClass(ColorToken token) { return "velmo-bg-" + styleSheetName(token); }

std::string GtkTokenSheet::typeClass(const TextStyle& style) {
    return "velmo-type-" + styleSheetWords(style.caseName());
}

std::string GtkTokenSheet::color(const TokenCSS::RGBA& colour) {
    if (colour.alpha >= 1) return TokenCSS::color(colour);
    // GTK 4.8 reads only the comma-separated rgba() form.
    return "rgba(" + std::to_string(TokenCSS::colorByte(colour.red)) + ", " +
           std::to_string(TokenCSS::colorByte(colour.green)) + ", " + std::to_string(TokenCSS::colorByte(colour.blue)) +
           ", " + TokenCSS::number(std::max(0.0, colour.alpha)) + ")";
}

std::string GtkTokenSheet::styleSheet(const std::vector<TokenCSS::ColorSet>& sets, Appearance appearance) {
    std::string sheet = "/* Written at build time from ui/design and ui/resources/Colors by tools/tokens/gtk_sheets: ";
    sheet += appearance.isDark ? "dark" : "light";
    if (appearance.increasedContrast) sheet += ", increased contrast";
    sheet += ". */\n";
    const auto tokens = allCases<ColorToken>();
    // Sets and tokens are paired by position, so the sets must come in token order. If the counts
    // differ, the surplus on either side is left out, and a token without a set gets neither a
    // colour nor classes.
    const std::size_t count = std::min(sets.size(), tokens.size());
    for (std::size_t i = 0; i < count; ++i) {
        sheet += "@define-color " + colorName(tokens[i]) + " " + color(Palette::resolve(sets[i], appearance)) + ";\n";
    }
    sheet += '\n';
    for (std::size_t i = 0; i < count; ++i) {
        sheet += "." + foregroundClass(tokens[i]) + " { color: @" + colorName(tokens[i]) + "; }\n";
        sheet += "." + backgroundClass(tokens[i]) + " { background-color: @" + colorName(tokens[i]) + "; }\n";
    }
    sheet += '\n';
    for (const TextStyle& style : TextStyle::allCases) {
        sheet += "." + typeClass(style) + " { font-family: " + std::string(fontFamily(style.typeface())) +
                 "; font-size: " + TokenCSS::number(style.size()) +
                 "px; font-weight: " + std::to_string(style.cssWeight()) + "; }\n";
    }
    return sheet;
}

}  // namespace velmo
