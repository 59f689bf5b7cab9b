#pragma once
#include <cstddef>
#include <iterator>
#include <string_view>

#include "platform/enums/raw_value.hpp"

namespace velmo::detail {

// The text of one case from a table of texts in case order; a table that misses a case, or has
// one too many, does not compile.
template <class Enum>
constexpr std::string_view caseText(const std::string_view (&texts)[std::size(RawNames<Enum>::table)], Enum value) noexcept {
    return texts[static_cast<std::size_t>(value)];
}

}  // namespace velmo::detail
