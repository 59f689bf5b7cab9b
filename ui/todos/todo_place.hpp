#pragma once
#include <string_view>

namespace velmo {

// The to-do list shown in the main window: the list of the day, or every open to-do by group.
enum class TodoPlace { today, todos };

// "Today", "To-dos".
[[nodiscard]] std::string_view title(TodoPlace place) noexcept;

}  // namespace velmo
