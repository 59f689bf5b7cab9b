/*
 * Gives each list place its heading text.
 */
#include "ui/todos/todo_place.hpp"

#include "core/todos/todo_wording.hpp"

namespace velmo {

std::string_view title(TodoPlace place) noexcept {
    switch (place) {
        case TodoPlace::today: return TodoWording::kToday;
        case TodoPlace::todos: return "To-dos";
    }
    // Reached only by a value outside the enumerators; it gives every path a return.
    return "To-dos";
}

}  // namespace velmo
