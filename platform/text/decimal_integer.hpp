#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo {

// A whole number written as an optional "+" or "-" and ASCII digits, nothing else; absent when
// the text is anything more or the value does not fit 64 bits.
[[nodiscard]] std::optional<std::int64_t> decimalInteger(std::string_view text) noexcept;

}  // namespace velmo
