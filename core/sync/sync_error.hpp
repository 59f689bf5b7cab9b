#pragma once
#include <optional>
#include <stdexcept>
#include <string>

#include "core/gmail/sync_problem.hpp"

namespace velmo {

// What the sync engine throws. what() is the case's sentence for the user.
class SyncError : public std::runtime_error {
public:
    enum class Case {
        incomplete,       // some items could not be fetched; they are tried again
        provider,         // the provider refused the account's requests
        accountMissing,   // no account row
        accountMismatch,  // the sign-in belongs to another mailbox
        needsReauth,      // the account row waits for a new sign-in
        offline,
        notReady,         // the work needs the first inbox pass, which has not finished
        spaceMissing,     // a space label for a space that is not stored
    };

    static SyncError incomplete(int failed);
    static SyncError provider(SyncProblem problem);
    static SyncError accountMissing();
    static SyncError accountMismatch();
    static SyncError needsReauth();
    static SyncError offline();
    static SyncError notReady();
    static SyncError spaceMissing();

    [[nodiscard]] Case which() const noexcept { return which_; }
    // The number of items that failed; 0 for every case but `incomplete`.
    [[nodiscard]] int failed() const noexcept { return failed_; }
    // The refusal; present only for `provider`.
    [[nodiscard]] std::optional<SyncProblem> problem() const noexcept { return problem_; }

    bool operator==(const SyncError& other) const noexcept {
        return which_ == other.which_ && failed_ == other.failed_ && problem_ == other.problem_;
    }

private:
    SyncError(Case which, int failed, std::optional<SyncProblem> problem);

    Case which_;
    int failed_;
    std::optional<SyncProblem> problem_;
};

}  // namespace velmo
