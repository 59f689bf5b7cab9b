#pragma once
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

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

// The raw text; any other text, or a value that is not a string, fails with the JSON library's
// type_error.
void to_json(nlohmann::json& json, Layout::RowDensity density);
void from_json(const nlohmann::json& json, Layout::RowDensity& density);

}  // namespace velmo
