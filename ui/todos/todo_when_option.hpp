#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/todos/todo_when.hpp"

namespace velmo {

// One choice of the to-do tray's When list: a preset, or the day read from the typed text.
struct TodoWhenOption {
    // The id of the option read from the typed text; presets carry their id's raw value.
    static constexpr std::string_view kTypedID = "typed";

    std::string id{};
    std::string title{};
    // A second, quieter text.
    std::optional<std::string> detail{};
    TodoWhen when{};
    // Matches the due day of the to-do the tray edits.
    bool isCurrent = false;

    bool operator==(const TodoWhenOption&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoWhenOption> {
    std::size_t operator()(const velmo::TodoWhenOption& option) const noexcept;
};
