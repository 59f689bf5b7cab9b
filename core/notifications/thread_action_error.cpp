/*
 * Builds the error through a named factory over a private constructor, which keeps the case and
 * the fixed what() text in agreement.
 */
#include "core/notifications/thread_action_error.hpp"

#include <utility>

namespace velmo {

ThreadActionError::ThreadActionError(Case which, ThreadRef ref)
    : std::runtime_error("threadNotFound"), which_(which), ref_(std::move(ref)) {}

ThreadActionError ThreadActionError::threadNotFound(ThreadRef ref) {
    return ThreadActionError(Case::threadNotFound, std::move(ref));
}

}  // namespace velmo
