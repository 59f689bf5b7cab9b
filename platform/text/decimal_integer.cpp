#include "platform/text/decimal_integer.hpp"

#include <charconv>

namespace velmo {

std::optional<std::int64_t> decimalInteger(std::string_view text) noexcept {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // from_chars takes no "+", and reading the minus with the digits lets the lowest value fit.
    const std::string_view signedDigits = negative ? text.substr(text.size() - digits.size() - 1) : digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
    return value;
}

}  // namespace velmo
