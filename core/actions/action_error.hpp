#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace velmo {

// Why a thread action request fails before anything is queued. what() is the case's text for the
// user; the account ID of `snoozeLabelMissing` is for callers and never part of the text.
class ActionError : public std::runtime_error {
public:
    enum class Case { snoozeLabelMissing, undoExpired, cannotUnsubscribe };

    static ActionError snoozeLabelMissing(std::string accountID);
    static ActionError undoExpired();
    static ActionError cannotUnsubscribe();

    [[nodiscard]] Case which() const noexcept { return which_; }
    // Empty for every case but `snoozeLabelMissing`.
    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }

    bool operator==(const ActionError& other) const noexcept {
        return which_ == other.which_ && accountID_ == other.accountID_;
    }

private:
    ActionError(Case which, std::string accountID);

    Case which_;
    std::string accountID_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ActionError> {
    std::size_t operator()(const velmo::ActionError& error) const noexcept;
};
