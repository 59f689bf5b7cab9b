#include "ui/renderer/renderer_theme.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace velmo {
namespace {

// Held within a range a 64-bit integer and a double's whole numbers both carry exactly.
constexpr double kThemeLargest = 1e9;

double themeFinite(double value) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, -kThemeLargest, kThemeLargest);
}

double themeRound(double value, double scale) { return std::round(themeFinite(value) * scale) / scale; }

int themeChannel(double component) {
    if (!(component > 0)) return 0;
    return static_cast<int>(std::round(std::min(component, 1.0) * 255));
}

// The value of a hexadecimal digit, ASCII or full width (U+FF10–U+FF19, U+FF21–U+FF26, U+FF41–U+FF46).
std::optional<int> themeHexDigit(std::string_view text, std::size_t& at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
        ++at;
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return std::nullopt;
    }
    // Full-width forms are EF BC 90–99 (digits), EF BC A1–A6 (A–F) and EF BD 81–86 (a–f).
    if (at + 3 > text.size() || c != 0xEF) return std::nullopt;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    at += 3;
    if (second == 0xBC && third >= 0x90 && third <= 0x99) return third - 0x90;
    if (second == 0xBC && third >= 0xA1 && third <= 0xA6) return third - 0xA1 + 10;
    if (second == 0xBD && third >= 0x81 && third <= 0x86) return third - 0x81 + 10;
    return std::nullopt;
}

constexpr bool isDroppedFromCSSString(unsigned char byte) { return (byte < 0x20 && byte != '\n') || byte == 0x7F; }

}  // namespace

std::string cssNumber(double value) {
    const double finite = themeFinite(value) + 0.0;  // -0 reads as 0
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, finite);
    std::string written(text, error == std::errc() ? end : text);
    if (written.find_first_of(".e") == std::string::npos) written += ".0";
    return written;
}

std::string cssPixels(double length) {
    const double rounded = themeRound(length, 100) + 0.0;
    if (rounded == std::trunc(rounded)) return std::to_string(static_cast<std::int64_t>(rounded)) + "px";
    return cssNumber(rounded) + "px";
}

std::string cssStringText(std::string_view text) {
    std::string kept(text);
    std::erase_if(kept, [](char c) { return isDroppedFromCSSString(static_cast<unsigned char>(c)); });
    return kept;
}

std::string escapeCSSString(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            escaped += "\\a ";
        } else if (c == '"' || c == '&' || c == '<' || c == '>' || c == '\\') {
            static constexpr char kDigits[] = "0123456789abcdef";
            escaped += '\\';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0xF];
            escaped += ' ';
        } else if (isDroppedFromCSSString(byte)) {
            continue;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<RendererColor> RendererColor::fromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    std::vector<int> digits;
    for (std::size_t at = 0; at < hex.size();) {
        const auto digit = themeHexDigit(hex, at);
        if (!digit) return std::nullopt;
        digits.push_back(*digit);
    }
    if (digits.size() == 3 || digits.size() == 4) {
        std::vector<int> doubled;
        for (const int digit : digits) doubled.insert(doubled.end(), {digit, digit});
        digits = doubled;
    } else if (digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    const auto pair = [&](std::size_t index) { return (digits[2 * index] * 16 + digits[2 * index + 1]) / 255.0; };
    return RendererColor{pair(0), pair(1), pair(2), digits.size() == 8 ? pair(3) : 1.0};
}

std::string RendererColor::css() const {
    const int r = themeChannel(red);
    const int g = themeChannel(green);
    const int b = themeChannel(blue);
    // The alpha as written, three decimals: 0.9985 reads as 0.999 and so counts as opaque.
    const double a = alpha > 0 ? themeRound(std::min(alpha, 1.0), 1000) : 0.0;
    if (a >= 0.999) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
        return text;
    }
    return "rgba(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + cssNumber(a) + ")";
}

void to_json(nlohmann::json& json, const RendererColor& color) {
    json = nlohmann::json{{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

void from_json(const nlohmann::json& json, RendererColor& color) {
    color = RendererColor{json.at("red").get<double>(), json.at("green").get<double>(), json.at("blue").get<double>(),
                          json.at("alpha").get<double>()};
}

std::string RendererTheme::Palette::separatorMix() const {
    const double percent = themeRound(separator.alpha * 100, 1);
    return "color-mix(in srgb,currentColor " + std::to_string(static_cast<std::int64_t>(percent)) + "%,transparent)";
}

std::string RendererTheme::lightDark(RendererColor Palette::*colour) const {
    return "light-dark(" + (light.*colour).css() + "," + (dark.*colour).css() + ")";
}

std::string RendererTheme::styleSheet(std::string_view showQuotedText, std::string_view hideQuotedText) const {
    const std::string font(typography.fontFamily);
    const std::string lineHeight = cssNumber(typography.lineHeight);
    const std::string spacing = cssPixels(layout.blockSpacing);
    const std::string half = cssPixels(layout.blockSpacing / 2);
    const std::string quarter = cssPixels(layout.blockSpacing / 4);
    const std::string hairline = cssPixels(layout.hairline);
    const std::string doubleHairline = cssPixels(layout.hairline * 2);
    const std::string radius = cssPixels(layout.cornerRadius);
    const std::string secondarySize = cssPixels(typography.secondaryFontSize);
    const double brightness = paper.brightness > 0 ? themeRound(std::min(paper.brightness, 1.0), 1000) : 0.0;

    std::string css = "@layer velmo-base,velmo-guard;";
    css += ":root{color-scheme:light dark;--velmo-text:" + lightDark(&Palette::textPrimary) +
           ";--velmo-text-2:" + lightDark(&Palette::textSecondary) + ";--velmo-accent:" + lightDark(&Palette::accent) +
           ";--velmo-sunken:" + lightDark(&Palette::sunken) + ";--velmo-rule:" + lightDark(&Palette::separator) + "}";

    css += "@layer velmo-base{";
    css += "html,body{margin:0;padding:0;background:transparent}";
    css += "body{font-family:" + font + ";font-size:" + cssPixels(typography.baseFontSize) + ";line-height:" +
           lineHeight + ";color:var(--velmo-text);-webkit-text-size-adjust:100%;overflow-wrap:break-word}";
    css += "article[data-velmo-message]{box-sizing:border-box;max-width:" + cssPixels(layout.maxContentWidth) +
           ";padding:" + cssPixels(layout.contentInset) + "}";
    css += "article[data-velmo-message]+article[data-velmo-message]{border-top:" + hairline + " solid var(--velmo-rule)}";
    css += ".velmo-body{color:var(--velmo-text)}.velmo-plain{white-space:pre-wrap;overflow-wrap:anywhere}"
           "a:any-link{color:var(--velmo-accent)}img{max-width:100%}img:not([height]){height:auto}";
    // Mail on paper lays its text on its own light backgrounds, where the accent alone falls short
    // of readable contrast: its links take a darker shade of it.
    css += "article[data-velmo-paper] a:any-link{color:color-mix(in srgb,var(--velmo-accent) 75%,#000)}";
    css += "pre,code,tt,kbd,samp{font-family:" + typography.monospacedFontFamily + "}";
    css += "pre{white-space:pre;overflow-x:auto;max-width:100%}";
    css += "blockquote{margin:" + half + " 0;padding:0 0 0 " + spacing + ";border-left:" + doubleHairline +
           " solid var(--velmo-rule);color:var(--velmo-text-2)}";
    css += "hr{border:0;border-top:" + hairline + " solid var(--velmo-rule)}";
    css += "}";

    css += "@layer velmo-guard{";
    css += "article[data-velmo-message]{display:block!important;position:relative!important;float:none!important;"
           "margin:0!important;visibility:visible!important;opacity:1!important;transform:none!important;"
           "inset:auto!important;z-index:auto!important;translate:none!important;rotate:none!important;"
           "scale:none!important;zoom:1!important;overflow-x:auto!important;overflow-y:hidden!important;"
           "contain:paint!important}";
    css += "@media (prefers-color-scheme:dark){article[data-velmo-paper]{color-scheme:light!important;background:" +
           paper.surface.css() + "!important;border-radius:" + cssPixels(paper.cornerRadius) +
           "!important;filter:brightness(" + cssNumber(brightness) + ")!important;margin-top:" + spacing +
           "!important}article[data-velmo-message]+article[data-velmo-paper],article[data-velmo-paper]+"
           "article[data-velmo-message]{border-top:0!important;margin-top:" +
           spacing + "!important}}";
    css += "details.velmo-quote{display:block!important;visibility:visible!important;opacity:1!important;"
           "position:static!important;margin:" +
           spacing + " 0 0!important;padding:0!important}";
    css += "details.velmo-quote>summary{display:inline-block!important;visibility:visible!important;"
           "opacity:1!important;position:static!important;list-style:none!important;cursor:default!important;"
           "-webkit-user-select:none!important;font:" +
           secondarySize + "/" + lineHeight + " " + font +
           "!important;color:var(--velmo-text-2)!important;background:var(--velmo-sunken)!important;"
           "border-radius:" +
           radius + "!important;padding:" + quarter + " " + half + "!important;margin:0 0 " + half + "!important}";
    css += "details.velmo-quote>summary::-webkit-details-marker{display:none!important}";
    css += "details.velmo-quote>summary::before{content:\"" + escapeCSSString(showQuotedText) + "\"!important}";
    css += "details.velmo-quote[open]>summary::before{content:\"" + escapeCSSString(hideQuotedText) + "\"!important}";
    css += "details.velmo-quote>summary:focus-visible{outline:" + doubleHairline +
           " solid var(--velmo-accent)!important}";
    css += "[data-velmo-blocked]{height:var(--velmo-h,0px)!important;max-width:100%!important}";
    css += "span[data-velmo-blocked]{display:inline-block!important;vertical-align:top!important;"
           "box-sizing:border-box!important;overflow:hidden!important;align-content:center!important;"
           "text-align:center!important;white-space:normal!important;padding:" +
           quarter + " " + half +
           "!important;border:0!important;text-decoration:none!important;font:" + secondarySize + "/" + lineHeight +
           " " + font +
           "!important;letter-spacing:normal!important;text-transform:none!important;color:color-mix(in "
           "srgb,currentColor 60%,transparent)!important;background:light-dark(" +
           light.separatorMix() + "," + dark.separatorMix() + ")!important;border-radius:" + radius + "!important}";
    css += "}";
    return css;
}

}  // namespace velmo
