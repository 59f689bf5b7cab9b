#include "core/todos/todo_cloud.hpp"

namespace velmo {

TodoSyncError::TodoSyncError(Case which) : std::runtime_error("The to-do cloud can\u2019t be reached."), which_(which) {}

TodoSyncError TodoSyncError::cloudUnavailable() { return TodoSyncError(Case::cloudUnavailable); }

bool isTodoCloudUnavailable(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const TodoSyncError& failure) {
        return failure.which() == TodoSyncError::Case::cloudUnavailable;
    } catch (...) {
        // Any other failure is the caller's to throw on: it is no offline round.
        return false;
    }
}

}  // namespace velmo
