#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// A space as the "spaces" document carries it: {"c"?, "i", "n", "o", "r"}, keys sorted, so that one
// space always encodes to the same bytes on every device.
struct SpacePayload {
    std::string n;  // name
    std::string i;  // icon name
    std::int64_t o = 0;  // sort position
    // [kind, value] pairs, ascending by kind, U+0001 and value joined.
    std::vector<std::vector<std::string>> r;
    // The icon colour; an empty one is left out like none.
    std::optional<std::string> c;

    bool operator==(const SpacePayload&) const = default;

    // Sorts `r` as the document orders it.
    void sortRules();
    [[nodiscard]] std::string encoded() const;
    // None unless the text is an object with "n" and "i" strings, "o" an integer within 64 bits and
    // "r" an array of arrays of strings; "c" may be a string, null or missing. Other keys are
    // ignored. Rule pairs of another length are kept for the reader to skip.
    [[nodiscard]] static std::optional<SpacePayload> decoded(std::string_view text);
};

}  // namespace velmo
