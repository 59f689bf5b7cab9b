#pragma once
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The kind of label request a payload or receipt stands for. A relabel that reverses a merge
// travels under `merge`, so "relabel" names no kind. `delete` is a C++ keyword, so its case is
// spelled `delete_`; its raw text is still "delete".
enum class LabelActionKind { rename, merge, delete_ };

template <>
struct RawNames<LabelActionKind> {
    static constexpr std::pair<LabelActionKind, std::string_view> table[] = {
        {LabelActionKind::rename, "rename"},
        {LabelActionKind::merge, "merge"},
        {LabelActionKind::delete_, "delete"},
    };
};

// A JSON string holding the raw text; a text that names no case fails the read.
void to_json(nlohmann::json& json, LabelActionKind kind);
void from_json(const nlohmann::json& json, LabelActionKind& kind);

}  // namespace velmo
