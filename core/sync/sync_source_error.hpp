#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>

namespace velmo {

// How a listing of the remote mailbox fails in a way the sync passes answer themselves, so the
// texts of what() are seen in logs rather than by the user.
class SyncSourceError : public std::runtime_error {
public:
    enum class Case {
        changesExpired,  // the stored change marker is too old to list changes from; resync
        cursorExpired,   // a thread listing refused its page cursor; start the listing over
    };

    explicit SyncSourceError(Case which);

    [[nodiscard]] Case which() const noexcept { return which_; }

    bool operator==(const SyncSourceError& other) const noexcept { return which_ == other.which_; }

private:
    Case which_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SyncSourceError> {
    std::size_t operator()(const velmo::SyncSourceError& error) const noexcept {
        return std::hash<velmo::SyncSourceError::Case>{}(error.which());
    }
};
