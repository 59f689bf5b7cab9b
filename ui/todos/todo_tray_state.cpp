/*
 * Decides whether a subject stands for one to-do; an empty thread list does not.
 */
#include "ui/todos/todo_tray_state.hpp"

namespace velmo {

bool TodoTrayState::Subject::namesSingleTodo() const noexcept {
    if (const auto* threads = std::get_if<Threads>(&value)) return threads->threads.size() == 1;
    return true;
}

}  // namespace velmo
