#pragma once
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>

#include "platform/async/clock.hpp"

namespace velmo {

class GmailError;

// How a call of a mail action provider or of the unsubscribe transport failed, in the terms the
// action queue decides on: hold, retry, count as done, or give up. The case number (the order
// of Case) is hashed first. what() names the case, for the log; users never see it.
class ActionFailure : public std::runtime_error {
public:
    enum class Case {
        offline,      // the server cannot be reached at all
        needsReauth,  // the account's credentials were rejected
        retryable,    // a passing failure; try again after the back-off, no sooner than retryAfter
        gone,         // the object no longer exists on the server
        permanent,    // refused for good
    };

    // `mayHaveTakenEffect`: the server took the request and never answered, so a send may have
    // gone out; the queue then keeps the attempt, and the next try asks the server first.
    static ActionFailure offline(bool mayHaveTakenEffect = false);
    static ActionFailure needsReauth();
    static ActionFailure retryable(std::optional<Duration> retryAfter = std::nullopt);
    static ActionFailure gone();
    static ActionFailure permanent();

    // The failure a Gmail error stands for.
    static ActionFailure fromGmail(const GmailError& error);

    [[nodiscard]] Case which() const noexcept { return which_; }
    // Absent for every case but a retryable one whose server named a wait.
    [[nodiscard]] const std::optional<Duration>& retryAfter() const noexcept { return retryAfter_; }
    // Only an offline failure whose request went out unanswered sets it.
    [[nodiscard]] bool mayHaveTakenEffect() const noexcept { return mayHaveTakenEffect_; }

    bool operator==(const ActionFailure& other) const noexcept {
        return which_ == other.which_ && retryAfter_ == other.retryAfter_ &&
               mayHaveTakenEffect_ == other.mayHaveTakenEffect_;
    }

private:
    ActionFailure(Case which, std::optional<Duration> retryAfter, bool mayHaveTakenEffect = false);

    Case which_;
    std::optional<Duration> retryAfter_;
    bool mayHaveTakenEffect_;
};

// "retryable after 30000 ms", "gone": for test output and logs.
std::ostream& operator<<(std::ostream& stream, const ActionFailure& failure);

}  // namespace velmo

template <>
struct std::hash<velmo::ActionFailure> {
    std::size_t operator()(const velmo::ActionFailure& failure) const noexcept;
};
