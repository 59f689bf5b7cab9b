#include "ui/whatsnew/app_version.hpp"

#include <algorithm>
#include <charconv>
#include <functional>

namespace velmo {
namespace {

bool isVersionSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// White space and line breaks at both ends, the ASCII ones and the Unicode ones a pasted or stored
// text may carry (no-break space, line and paragraph separators and the like).
std::string_view trimmedVersionText(std::string_view text) {
    static constexpr std::string_view kUnicodeBlanks[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    bool trimmed = true;
    while (trimmed && !text.empty()) {
        trimmed = false;
        if (isVersionSpace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
            trimmed = true;
        }
        if (!text.empty() && isVersionSpace(static_cast<unsigned char>(text.back()))) {
            text.remove_suffix(1);
            trimmed = true;
        }
        for (const auto blank : kUnicodeBlanks) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

std::optional<std::int64_t> readVersionPart(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty()) return std::nullopt;
    for (const char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    // "-0" reads as zero, which is no negative part.
    if (negative && value != 0) return std::nullopt;
    return value;
}

std::string joinedVersionParts(const std::vector<std::int64_t>& parts) {
    std::string text;
    for (const auto part : parts) {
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
    if (shown.size() == 3 && shown[2] == 0) shown.pop_back();
    return joinedVersionParts(shown);
}

std::vector<std::int64_t> AppVersion::significantParts() const {
    std::vector<std::int64_t> kept = parts;
    while (kept.size() > 1 && kept.back() == 0) kept.pop_back();
    return kept;
}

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
    const auto kept = version.significantParts();
    std::size_t seed = std::hash<std::size_t>{}(kept.size());
    for (const auto part : kept) seed ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
