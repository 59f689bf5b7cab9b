#pragma once
// A dotted version number ("1.4.2"), compared part by part with missing parts counting as 0, so
// 1.4 and 1.4.0 are one version. Parsed from the running build and from the stored seen version.
#include <cstddef>
#include <cstdint>
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct AppVersion {
    // At least one part, none negative, for a parsed version.
    std::vector<std::int64_t> parts;

    // Decimal parts between dots, white space trimmed; none for anything else ("1..4", "v1.4",
    // "1.4-beta", "-1.0", a part beyond 64 bits).
    [[nodiscard]] static std::optional<AppVersion> parse(std::string_view text);

    // Every part joined with "." (1.4.0 stays 1.4.0): the stored form.
    [[nodiscard]] std::string description() const;
    // The short form for titles: at most three parts, at least two, a third 0 dropped (1.4.0 is
    // 1.4, 2 is 2.0, 1.4.0.9 is 1.4).
    [[nodiscard]] std::string displayString() const;
    // The parts without trailing zeros (never below one): what equality and hashing see.
    [[nodiscard]] std::vector<std::int64_t> significantParts() const;

    [[nodiscard]] std::strong_ordering operator<=>(const AppVersion& other) const noexcept;
    [[nodiscard]] bool operator==(const AppVersion& other) const noexcept {
        return (*this <=> other) == std::strong_ordering::equal;
    }
};

}  // namespace velmo

template <>
struct std::hash<velmo::AppVersion> {
    [[nodiscard]] std::size_t operator()(const velmo::AppVersion& version) const noexcept;
};
