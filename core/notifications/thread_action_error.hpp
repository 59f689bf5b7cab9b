#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>

#include "core/store/thread_ref.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Why a thread action asked for from a notification could not be carried out. It has no text for
// the user: the engine restores the notification instead; what() names the case, for the log.
class ThreadActionError : public std::runtime_error {
public:
    enum class Case {
        threadNotFound,  // no thread of the store has the reference
    };

    [[nodiscard]] static ThreadActionError threadNotFound(ThreadRef ref);

    [[nodiscard]] Case which() const noexcept { return which_; }
    // The thread asked for.
    [[nodiscard]] const ThreadRef& ref() const noexcept { return ref_; }

    bool operator==(const ThreadActionError& other) const noexcept {
        return which_ == other.which_ && ref_ == other.ref_;
    }

private:
    ThreadActionError(Case which, ThreadRef ref);

    Case which_;
    ThreadRef ref_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadActionError> {
    std::size_t operator()(const velmo::ThreadActionError& error) const noexcept {
        return velmo::hashFields(error.which(), error.ref());
    }
};
