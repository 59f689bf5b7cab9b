/*
 * Reads dotted version numbers, writes them in full or short form, and orders and hashes them. The
 * parts are kept as read, trailing zeros included; comparison, hashing and the short form each
 * deal with those zeros themselves.
 */
#include "ui/whatsnew/app_version.hpp"

#include <algorithm>
#include <functional>

#include "platform/text/decimal_integer.hpp"
#include "ui/whatsnew/detail/trimmed_text.hpp"

namespace velmo {
namespace {

// White space and line breaks at both ends, the ASCII ones and the Unicode ones a pasted or stored
// text may carry (no-break space, next line, line and paragraph separators and the like).
std::string_view trimmedVersionText(std::string_view text) {
    static constexpr std::string_view kWideBlanks[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    return detail::trimmedOf(text, " \t\n\r\v\f", kWideBlanks);
}

// A negative part makes no version; "-0" is zero, which is none.
std::optional<std::int64_t> readVersionPart(std::string_view piece) {
    const auto value = decimalInteger(piece);
    if (!value || *value < 0) return std::nullopt;
    return value;
}

std::string joinedVersionParts(const std::vector<std::int64_t>& parts) {
    std::string text;
    for (const auto part : parts) {
        // The text is empty only before the first part, since a number never prints as nothing; so
        // no dot leads.
        if (!text.empty()) text += '.';
        text += std::to_string(part);
    }
    return text;
}

}  // namespace

std::optional<AppVersion> AppVersion::parse(std::string_view text) {
    text = trimmedVersionText(text);
    AppVersion version;
    while (true) {
        const auto dot = text.find('.');
        // With no dot left, the whole rest is the last part. A dot at the end leaves an empty
        // rest, which is read as a part too and makes "1.4." no version.
        const auto part = readVersionPart(text.substr(0, dot));
        if (!part) return std::nullopt;
        version.parts.push_back(*part);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return version;
}

std::string AppVersion::description() const { return joinedVersionParts(parts); }

std::string AppVersion::displayString() const {
    std::vector<std::int64_t> shown(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(parts.size(), 3)));
    while (shown.size() < 2) shown.push_back(0);
    // Only a third part is dropped, so the zero of 2.0 stays.
    if (shown.size() == 3 && shown[2] == 0) shown.pop_back();
    return joinedVersionParts(shown);
}

// The size check keeps one part, so 0.0 gives a single 0 rather than nothing.
std::vector<std::int64_t> AppVersion::significantParts() const {
    std::vector<std::int64_t> kept = parts;
    while (kept.size() > 1 && kept.back() == 0) kept.pop_back();
    return kept;
}

// The first differing part decides, as a number and not as text: 1.10 is above 1.9. Past its end
// the shorter version reads as 0.
std::strong_ordering AppVersion::operator<=>(const AppVersion& other) const noexcept {
    const auto length = std::max(parts.size(), other.parts.size());
    for (std::size_t index = 0; index < length; ++index) {
        const std::int64_t mine = index < parts.size() ? parts[index] : 0;
        const std::int64_t theirs = index < other.parts.size() ? other.parts[index] : 0;
        if (mine != theirs) return mine <=> theirs;
    }
    return std::strong_ordering::equal;
}

}  // namespace velmo

std::size_t std::hash<velmo::AppVersion>::operator()(const velmo::AppVersion& version) const noexcept {
    // 1.4 and 1.4.0 are equal and so must hash alike; hashing the raw parts would break lookups.
    const auto kept = version.significantParts();
    std::size_t seed = std::hash<std::size_t>{}(kept.size());
    // The shifted seed makes the order of the parts count, so that 1.4 and 4.1 do not simply mix
    // to the same value.
    for (const auto part : kept) seed ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
