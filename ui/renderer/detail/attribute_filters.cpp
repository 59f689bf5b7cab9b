/*
 * Decides which attribute values of a message may be written, and in what form. The class and
 * identifier filters return views into the caller's text, so that text must outlive the result,
 * while the length and style filters build new strings. Both view-returning filters refuse the
 * renderer's own names through one shared check and look for whitespace one whole UTF-8 scalar at
 * a time, so a multi-byte space separates words too. No state is kept between calls.
 */
#include "ui/renderer/detail/attribute_filters.hpp"

#include <algorithm>
#include <charconv>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/renderer/css_colors.hpp"
#include "ui/renderer/detail/html_elements.hpp"

namespace velmo::detail {
namespace {

constexpr std::size_t kMaxClassesRead = 64;
constexpr std::size_t kMaxClassBytes = 128;
constexpr std::size_t kMaxIdentifierBytes = 128;

// Bytes of the scalar that starts at `at`; a stray byte counts alone.
std::size_t scalarLengthAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone gives the length: 0xE2 means 3, and a continuation byte such as 0x80
    // means 1. The result is then cut to what remains, so a sequence broken off at the end of the
    // text is not read past it.
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, text.size() - at);
}

bool whitespaceAt(std::string_view text, std::size_t at, std::size_t length) {
    return isWhitespaceCharacter(text.substr(at, length));
}

// Judged as the page will read it: the writer drops controls (appendEscapedAttributeValue), so
// "velm\x01o-quote" is the renderer's own "velmo-quote" there.
bool isRenderersOwnName(std::string_view name) {
    std::string written;
    // Stops at five kept bytes, so a long name costs little and anything that merely begins with
    // the prefix matches, in either case.
    for (std::size_t at = 0; at < name.size() && written.size() < 5; ++at) {
        if (!isDroppedFromAttributeValues(name[at])) written.push_back(name[at]);
    }
    return written.size() == 5 && asciiLowercased(written) == "velmo";
}

}  // namespace

std::vector<std::string_view> filterClasses(std::string_view value) {
    // The limit applies before the filtering, so refused names use up places among the 64.
    std::vector<std::string_view> kept = splitAtWhitespace(value, kMaxClassesRead);
    std::erase_if(kept, [](std::string_view name) { return name.size() > kMaxClassBytes || isRenderersOwnName(name); });
    return kept;
}

// Reading stops after `maxWords`, so a huge list costs no more than its first words.
std::vector<std::string_view> splitAtWhitespace(std::string_view value, std::size_t maxWords) {
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    // Runs one step past the last byte, where the end counts as a separator and closes the last
    // word: "a b" pushes "a" at 1 and "b" at 3.
    for (std::size_t at = 0; at <= value.size() && words.size() < maxWords;) {
        const std::size_t length = at < value.size() ? scalarLengthAt(value, at) : 0;
        const bool separator = at == value.size() || whitespaceAt(value, at, length);
        if (separator && start != std::string_view::npos) {
            words.push_back(value.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!separator && start == std::string_view::npos) {
            start = at;
        }
        // The length is 0 here, so without this exit an unfilled list would loop forever.
        if (at == value.size()) break;
        at += length;
    }
    return words;
}

std::optional<std::string_view> filterIdentifier(std::string_view value) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(value);
    if (trimmed.empty() || trimmed.size() > kMaxIdentifierBytes || isRenderersOwnName(trimmed)) return std::nullopt;
    for (std::size_t at = 0; at < trimmed.size();) {
        const std::size_t length = scalarLengthAt(trimmed, at);
        // Whitespace inside refuses the whole value; the first word is not taken instead.
        if (whitespaceAt(trimmed, at, length)) return std::nullopt;
        at += length;
    }
    return trimmed;
}

bool filterLanguage(std::string_view value) {
    // The empty test is needed because all_of is true of an empty range.
    return !value.empty() && value.size() <= 35 && std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::optional<std::string> filterLength(std::string_view value) {
    const std::string lowered = asciiLowercased(trimSpacesAndTabs(value));
    // A view into `lowered`, shortened in place as the unit is taken off.
    std::string_view number = lowered;
    std::string_view unit;
    if (number.ends_with('%')) {
        number.remove_suffix(1);
        unit = "%";
    } else if (number.ends_with("px")) {
        number.remove_suffix(2);
    }
    if (number.empty() || number.size() > 7) return std::nullopt;
    // Keeps out forms from_chars would accept, such as "-5", "1e5" and "inf".
    if (!std::all_of(number.begin(), number.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
        return std::nullopt;
    }
    double read = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), read);
    // The number must be read to its end: "1.2.3" stops after "1.2" and is refused. The parsed
    // value only serves this test; the text is returned as it was written.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return std::string(number) + std::string(unit);
}

bool isSmallNumber(std::string_view value) {
    return !value.empty() && value.size() <= 4 &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNearWhite(const RendererColor& color) {
    constexpr double kNearWhite = 0.985;
    return color.alpha == 1 && color.red >= kNearWhite && color.green >= kNearWhite && color.blue >= kNearWhite;
}

std::string removingWhiteBodyBackgrounds(std::string_view style) {
    std::string kept;
    std::size_t start = 0;
    // The last declaration sets `start` to one past the size, which ends the loop.
    while (start <= style.size()) {
        const std::size_t end = std::min(style.find(';', start), style.size());
        const std::string_view declaration = style.substr(start, end - start);
        start = end + 1;
        if (declaration.empty()) continue;

        bool drop = false;
        const std::size_t colon = declaration.find(':');
        if (colon != std::string_view::npos && colon > 0 && colon + 1 < declaration.size()) {
            const std::string property = asciiLowercased(trimWhitespaceAndNewlines(declaration.substr(0, colon)));
            if (property == "background" || property == "background-color") {
                std::string colour = asciiLowercased(trimWhitespaceAndNewlines(declaration.substr(colon + 1)));
                // The priority is cut off first, so that only the colour itself is parsed.
                const std::size_t important = colour.find("!important");
                if (important != std::string::npos) {
                    colour = std::string(trimWhitespaceAndNewlines(std::string_view(colour).substr(0, important)));
                }
                const auto parsed = parseCSSColor(colour);
                // A value that does not parse as a colour keeps its declaration.
                drop = parsed && isNearWhite(*parsed);
            }
        }
        if (drop) continue;
        // Added only between kept declarations: "color:red;background:#fff;margin:0" becomes
        // "color:red;margin:0".
        if (!kept.empty()) kept.push_back(';');
        kept += declaration;
    }
    return kept;
}

}  // namespace velmo::detail
