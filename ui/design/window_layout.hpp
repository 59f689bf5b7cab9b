#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// What the main window remembers of its own layout between launches.
struct WindowLayout {
    // The sidebar style last chosen.
    enum class Sidebar { full, compact };

    // Column widths last chosen, in points; none where the user never dragged that column.
    struct ColumnWidths {
        std::optional<double> sidebar{};
        std::optional<double> list{};

        // Widths compare as numbers, so 0 and -0 are equal.
        bool operator==(const ColumnWidths&) const = default;
    };
};

template <>
struct RawNames<WindowLayout::Sidebar> {
    static constexpr std::pair<WindowLayout::Sidebar, std::string_view> table[] = {
        {WindowLayout::Sidebar::full, "full"},
        {WindowLayout::Sidebar::compact, "compact"},
    };
};

// The raw text; any other text, or a value that is not a string, fails with the JSON library's
// type_error.
void to_json(nlohmann::json& json, WindowLayout::Sidebar sidebar);
void from_json(const nlohmann::json& json, WindowLayout::Sidebar& sidebar);

// {"sidebar": 240, "list": 380}, each key only where a width is set. A width that is not finite
// throws std::domain_error: the JSON library would quietly write null. Reading, a missing key or
// null is none and a value that is not a number fails with the JSON library's type_error.
void to_json(nlohmann::json& json, const WindowLayout::ColumnWidths& widths);
void from_json(const nlohmann::json& json, WindowLayout::ColumnWidths& widths);

}  // namespace velmo

template <>
struct std::hash<velmo::WindowLayout::Sidebar> : velmo::RawValueHash<velmo::WindowLayout::Sidebar> {};

// std::hash<double> gives 0 and -0 the same hash, as equality needs.
template <>
struct std::hash<velmo::WindowLayout::ColumnWidths> {
    std::size_t operator()(const velmo::WindowLayout::ColumnWidths& widths) const noexcept {
        return velmo::hashFields(widths.sidebar, widths.list);
    }
};
