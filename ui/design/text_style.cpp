/*
 * Turns text styles into font descriptions, font features and numeric weights. TextStyle::font
 * fills a FontSpec, which then writes its own Pango text.
 */
#include "ui/design/text_style.hpp"

#include <charconv>

namespace velmo {

std::string_view fontFamily(Typeface typeface) noexcept {
    switch (typeface) {
        case Typeface::serif: return "serif";
        case Typeface::mono: return "monospace";
        case Typeface::sans: break;
    }
    return "sans-serif";
}

std::string FontSpec::pangoDescription() const {
    std::string text = family;
    switch (weight) {
        case FontWeight::medium: text += " Medium"; break;
        case FontWeight::semibold: text += " Semi-Bold"; break;
        case FontWeight::bold: text += " Bold"; break;
        case FontWeight::regular: break;
    }
    char number[32];
    // to_chars ignores the locale, so 12.5 never gets a decimal comma; it writes the shortest
    // exact form, 13 as "13".
    const auto [end, error] = std::to_chars(number, number + sizeof number, size);
    text += ' ';
    text.append(number, error == std::errc() ? end : number);
    // With px Pango takes the size as device units; a bare number would mean points, scaled by the
    // resolution.
    text += "px";
    return text;
}

std::string_view FontSpec::fontFeatures() const noexcept { return tabularDigits ? "tnum" : ""; }

int TextStyle::cssWeight() const noexcept {
    switch (weight_) {
        case FontWeight::bold: return 700;
        case FontWeight::semibold: return 600;
        case FontWeight::medium: return 500;
        case FontWeight::regular: break;
    }
    return 400;
}

FontSpec TextStyle::font(bool monospacedDigits) const {
    return FontSpec{std::string(fontFamily(typeface_)), weight_, size_, monospacedDigits};
}

double CapHeightAlignment::guide(double viewHeight, double firstBaseline) const noexcept {
    // firstBaseline plays no part here: a view 20 high with a cap height of 10 reports 15, half a
    // cap height below its centre.
    if (!otherCapHeight) return viewHeight / 2 + capHeight / 2;
    return firstBaseline + (capHeight - *otherCapHeight) / 2;
}

}  // namespace velmo
