#pragma once
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The geometry tokens of the interface.
struct Layout {
    // How thread rows are laid out: two lines (sender, then subject and snippet) or one.
    // A device setting, stored by its raw text.
    enum class RowDensity { twoLine, compact };
};

template <>
struct RawNames<Layout::RowDensity> {
    static constexpr std::pair<Layout::RowDensity, std::string_view> table[] = {
        {Layout::RowDensity::twoLine, "twoLine"},
        {Layout::RowDensity::compact, "compact"},
    };
};

}  // namespace velmo
