#include "core/sync/marker_order.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace velmo {
namespace {

// Digits only, after at most one leading "+"; anything else, an empty text or a value past 64 bits
// is no number.
std::optional<std::uint64_t> gmailMarkerValue(const std::optional<std::string>& marker) noexcept {
    if (!marker) return std::nullopt;
    std::string_view digits = *marker;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool gmailIsOlder(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    const std::optional<std::uint64_t> first = gmailMarkerValue(a);
    if (!first) return false;
    const std::optional<std::uint64_t> second = gmailMarkerValue(b);
    return second && *first < *second;
}

}  // namespace

const MarkerOrder& MarkerOrder::gmail() noexcept {
    static const MarkerOrder order{.isOlder = gmailIsOlder};
    return order;
}

}  // namespace velmo
