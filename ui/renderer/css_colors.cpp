/*
 * Turns colour text from style sheets and HTML attributes into colours with channels and alpha
 * from 0 to 1. Both parsers first trim and lower-case the text, then try the named colours through
 * a binary search in one sorted table. The style parser also reads hash notation and the rgb and
 * hsl functions, whose arguments it splits into pieces and hands to a converter for each model;
 * the attribute parser takes bare hex digits instead. Text that does not fit gives no colour,
 * while numbers out of range are mostly clamped.
 */
#include "ui/renderer/css_colors.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Must stay sorted by name in byte order and in lower case, because the look-up is a binary
// search: a misplaced entry could no longer be found. The hex values carry no "#".
constexpr NamedCSSColor kNamedCSSColors[] = {
    {"aliceblue", "f0f8ff"}, {"antiquewhite", "faebd7"}, {"aqua", "00ffff"}, {"aquamarine", "7fffd4"},
    {"azure", "f0ffff"}, {"beige", "f5f5dc"}, {"bisque", "ffe4c4"}, {"black", "000000"},
    {"blanchedalmond", "ffebcd"}, {"blue", "0000ff"}, {"blueviolet", "8a2be2"}, {"brown", "a52a2a"},
    {"burlywood", "deb887"}, {"cadetblue", "5f9ea0"}, {"chartreuse", "7fff00"}, {"chocolate", "d2691e"},
    {"coral", "ff7f50"}, {"cornflowerblue", "6495ed"}, {"cornsilk", "fff8dc"}, {"crimson", "dc143c"},
    {"cyan", "00ffff"}, {"darkblue", "00008b"}, {"darkcyan", "008b8b"}, {"darkgoldenrod", "b8860b"},
    {"darkgray", "a9a9a9"}, {"darkgreen", "006400"}, {"darkgrey", "a9a9a9"}, {"darkkhaki", "bdb76b"},
    {"darkmagenta", "8b008b"}, {"darkolivegreen", "556b2f"}, {"darkorange", "ff8c00"}, {"darkorchid", "9932cc"},
    {"darkred", "8b0000"}, {"darksalmon", "e9967a"}, {"darkseagreen", "8fbc8f"}, {"darkslateblue", "483d8b"},
    {"darkslategray", "2f4f4f"}, {"darkslategrey", "2f4f4f"}, {"darkturquoise", "00ced1"}, {"darkviolet", "9400d3"},
    {"deeppink", "ff1493"}, {"deepskyblue", "00bfff"}, {"dimgray", "696969"}, {"dimgrey", "696969"},
    {"dodgerblue", "1e90ff"}, {"firebrick", "b22222"}, {"floralwhite", "fffaf0"}, {"forestgreen", "228b22"},
    {"fuchsia", "ff00ff"}, {"gainsboro", "dcdcdc"}, {"ghostwhite", "f8f8ff"}, {"gold", "ffd700"},
    {"goldenrod", "daa520"}, {"gray", "808080"}, {"green", "008000"}, {"greenyellow", "adff2f"}, {"grey", "808080"},
    {"honeydew", "f0fff0"}, {"hotpink", "ff69b4"}, {"indianred", "cd5c5c"}, {"indigo", "4b0082"},
    {"ivory", "fffff0"}, {"khaki", "f0e68c"}, {"lavender", "e6e6fa"}, {"lavenderblush", "fff0f5"},
    {"lawngreen", "7cfc00"}, {"lemonchiffon", "fffacd"}, {"lightblue", "add8e6"}, {"lightcoral", "f08080"},
    {"lightcyan", "e0ffff"}, {"lightgoldenrodyellow", "fafad2"}, {"lightgray", "d3d3d3"}, {"lightgreen", "90ee90"},
    {"lightgrey", "d3d3d3"}, {"lightpink", "ffb6c1"}, {"lightsalmon", "ffa07a"}, {"lightseagreen", "20b2aa"},
    {"lightskyblue", "87cefa"}, {"lightslategray", "778899"}, {"lightslategrey", "778899"},
    {"lightsteelblue", "b0c4de"}, {"lightyellow", "ffffe0"}, {"lime", "00ff00"}, {"limegreen", "32cd32"},
    {"linen", "faf0e6"}, {"magenta", "ff00ff"}, {"maroon", "800000"}, {"mediumaquamarine", "66cdaa"},
    {"mediumblue", "0000cd"}, {"mediumorchid", "ba55d3"}, {"mediumpurple", "9370db"}, {"mediumseagreen", "3cb371"},
    {"mediumslateblue", "7b68ee"}, {"mediumspringgreen", "00fa9a"}, {"mediumturquoise", "48d1cc"},
    {"mediumvioletred", "c71585"}, {"midnightblue", "191970"}, {"mintcream", "f5fffa"}, {"mistyrose", "ffe4e1"},
    {"moccasin", "ffe4b5"}, {"navajowhite", "ffdead"}, {"navy", "000080"}, {"oldlace", "fdf5e6"},
    {"olive", "808000"}, {"olivedrab", "6b8e23"}, {"orange", "ffa500"}, {"orangered", "ff4500"},
    {"orchid", "da70d6"}, {"palegoldenrod", "eee8aa"}, {"palegreen", "98fb98"}, {"paleturquoise", "afeeee"},
    {"palevioletred", "db7093"}, {"papayawhip", "ffefd5"}, {"peachpuff", "ffdab9"}, {"peru", "cd853f"},
    {"pink", "ffc0cb"}, {"plum", "dda0dd"}, {"powderblue", "b0e0e6"}, {"purple", "800080"},
    {"rebeccapurple", "663399"}, {"red", "ff0000"}, {"rosybrown", "bc8f8f"}, {"royalblue", "4169e1"},
    {"saddlebrown", "8b4513"}, {"salmon", "fa8072"}, {"sandybrown", "f4a460"}, {"seagreen", "2e8b57"},
    {"seashell", "fff5ee"}, {"sienna", "a0522d"}, {"silver", "c0c0c0"}, {"skyblue", "87ceeb"},
    {"slateblue", "6a5acd"}, {"slategray", "708090"}, {"slategrey", "708090"}, {"snow", "fffafa"},
    {"springgreen", "00ff7f"}, {"steelblue", "4682b4"}, {"tan", "d2b48c"}, {"teal", "008080"}, {"thistle", "d8bfd8"},
    {"tomato", "ff6347"}, {"turquoise", "40e0d0"}, {"violet", "ee82ee"}, {"wheat", "f5deb3"}, {"white", "ffffff"},
    {"whitesmoke", "f5f5f5"}, {"yellow", "ffff00"}, {"yellowgreen", "9acd32"},
};

// A whole piece of text as a decimal number: an optional sign, digits with an optional fraction
// and exponent. Infinities and NaN are refused, since no channel can be made of them.
std::optional<double> cssColorNumber(std::string_view text) {
    // from_chars reads a leading minus but not a plus, so the plus is taken off here.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole piece: "12px" stops at the "p" and is refused. A value too
    // large for a double comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A number followed by "%", as a fraction.
std::optional<double> cssColorPercentage(std::string_view text) {
    if (!text.ends_with('%')) return std::nullopt;
    const auto number = cssColorNumber(text.substr(0, text.size() - 1));
    if (!number) return std::nullopt;
    // Not clamped here: "150%" gives 1.5, and the callers limit it as they need.
    return *number / 100;
}

double clampedUnit(double value) { return std::clamp(value, 0.0, 1.0); }

// One channel of an HSL colour: p is the lowest value a channel takes, q the highest, and t the
// channel's place on the colour circle in turns. The value climbs from p to q in the first sixth,
// stays at q up to one half, falls back by two thirds and then rests at p. The caller's t is at
// most a third outside 0 to 1, so a single wrap is enough.
double hueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Needs at least three pieces, which parseCSSColor has checked. Each channel is read by itself, so
// plain numbers and percentages may be mixed: "128" gives 128 / 255, about 0.502, "50%" gives 0.5,
// and "300" is clamped to 1.
std::optional<RendererColor> rgbColor(const std::vector<std::string_view>& pieces, double alpha) {
    RendererColor color{.alpha = alpha};
    double* channels[] = {&color.red, &color.green, &color.blue};
    for (std::size_t i = 0; i < 3; ++i) {
        std::optional<double> value = cssColorNumber(pieces[i]);
        if (!value) {
            const auto fraction = cssColorPercentage(pieces[i]);
            if (!fraction) return std::nullopt;
            value = *fraction * 255;
        }
        *channels[i] = clampedUnit(*value / 255);
    }
    return color;
}

std::optional<RendererColor> hslColor(const std::vector<std::string_view>& pieces, double alpha) {
    std::string_view huePiece = pieces[0];
    // Degrees are the one unit taken: "0.5turn" keeps its letters and fails as a number.
    if (huePiece.ends_with("deg")) huePiece.remove_suffix(3);
    const auto hue = cssColorNumber(huePiece);
    const auto saturationPiece = cssColorPercentage(pieces[1]);
    const auto lightnessPiece = cssColorPercentage(pieces[2]);
    if (!hue || !saturationPiece || !lightnessPiece) return std::nullopt;
    const double lightness = clampedUnit(*lightnessPiece);
    // Limited only from above, since zero and negative values leave as a grey on the next line.
    const double saturation = std::min(*saturationPiece, 1.0);
    if (saturation <= 0) return RendererColor{lightness, lightness, lightness, alpha};
    // Brings any hue into one turn. The inner fmod keeps the sign, so 360 is added before the
    // second: -120 becomes 240, and h is 2/3.
    const double h = std::fmod(std::fmod(*hue, 360) + 360, 360) / 360;
    // For hsl(120, 100%, 50%) q is 0.5 + 1 - 0.5 = 1 and p is 0. With h at 1/3, red is read at 2/3
    // and gives 0, green at 1/3 gives 1, and blue at 0 gives 0: pure green.
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    return RendererColor{hueToChannel(p, q, h + 1.0 / 3), hueToChannel(p, q, h), hueToChannel(p, q, h - 1.0 / 3),
                         alpha};
}

// Expects a name already trimmed and lower-cased, as both parsers pass it.
std::optional<RendererColor> namedColor(std::string_view lowercasedName) {
    const auto hex = namedCSSColorHex(lowercasedName);
    if (!hex) return std::nullopt;
    return RendererColor::fromHex(*hex);
}

// Counts the characters of UTF-8 text by skipping continuation bytes, those of the form 10xxxxxx:
// "é" takes two bytes and counts once.
std::size_t scalarCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// The view is onto a constant table and stays valid for the whole run of the program.
std::span<const NamedCSSColor> namedCSSColors() noexcept { return kNamedCSSColors; }

std::optional<std::string_view> namedCSSColorHex(std::string_view lowercasedName) noexcept {
    const auto* found = std::lower_bound(std::begin(kNamedCSSColors), std::end(kNamedCSSColors), lowercasedName,
                                         [](const NamedCSSColor& color, std::string_view name) { return color.name < name; });
    // The search gives the first name not below the one sought, so equality must still be checked:
    // "blu" lands on "blue". The end test comes first because there is no entry to read there.
    if (found == std::end(kNamedCSSColors) || found->name != lowercasedName) return std::nullopt;
    return found->hex;
}

std::optional<RendererColor> parseCSSColor(std::string_view text) {
    // The pieces below are views into this string, so it has to outlive them.
    const std::string value = asciiLowercased(trimWhitespaceAndNewlines(text));
    if (value.starts_with('#')) return RendererColor::fromHex(value);
    if (auto named = namedColor(value)) return named;

    const std::size_t open = value.find('(');
    // With "(" found and ")" last, the text has at least open + 2 characters, so the length
    // computed for the arguments cannot wrap below zero.
    if (open == std::string::npos || !value.ends_with(')')) return std::nullopt;
    const std::string_view function = std::string_view(value).substr(0, open);
    const std::string_view arguments = std::string_view(value).substr(open + 1, value.size() - open - 2);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Goes one step past the end so that the last piece is closed too. Commas, spaces and slashes
    // part alike, and a run of them makes no empty piece: "255, 0 0/50%" gives "255", "0", "0" and
    // "50%".
    for (std::size_t i = 0; i <= arguments.size(); ++i) {
        if (i < arguments.size() && arguments[i] != ',' && arguments[i] != ' ' && arguments[i] != '/') continue;
        if (i > start) pieces.push_back(arguments.substr(start, i - start));
        // Stops at the fifth piece, so a long argument list is not collected to its end.
        if (pieces.size() > 4) return std::nullopt;
        start = i + 1;
    }
    if (pieces.size() != 3 && pieces.size() != 4) return std::nullopt;

    // Opaque unless a fourth piece is given, which "rgb" and "hsl" accept as well as "rgba" and
    // "hsla". "0.5" and "50%" mean the same, and a bare "50" is clamped to 1.
    double alpha = 1;
    if (pieces.size() == 4) {
        std::optional<double> given = cssColorNumber(pieces[3]);
        if (!given) given = cssColorPercentage(pieces[3]);
        if (!given) return std::nullopt;
        alpha = clampedUnit(*given);
    }
    if (function == "rgb" || function == "rgba") return rgbColor(pieces, alpha);
    if (function == "hsl" || function == "hsla") return hslColor(pieces, alpha);
    return std::nullopt;
}

// Knows no functions. The names come first, and what is left must have three or six characters
// after one optional "#", so the four- and eight-digit forms are refused here.
std::optional<RendererColor> parseColorAttribute(std::string_view text) {
    const std::string value = asciiLowercased(trimWhitespaceAndNewlines(text));
    if (auto named = namedColor(value)) return named;
    std::string_view digits = value;
    if (digits.starts_with('#')) digits.remove_prefix(1);
    const std::size_t length = scalarCount(digits);
    if (length != 3 && length != 6) return std::nullopt;
    return RendererColor::fromHex(digits);
}

}  // namespace velmo
