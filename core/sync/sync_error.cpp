/*
 * Builds the sync engine's exceptions. A factory passes its case, with a count or a refusal where
 * the case has one, to the private constructor, which has the sentence written first and hands it
 * to std::runtime_error. The text is therefore fixed at construction, and what() only returns it.
 */
#include "core/sync/sync_error.hpp"

namespace velmo {
namespace {

std::string syncErrorSentence(SyncError::Case which, int failed, std::optional<SyncProblem> problem) {
    using Case = SyncError::Case;
    switch (which) {
        // Plain concatenation: "1 items" as well, like every other count.
        case Case::incomplete:
            return std::to_string(failed) + " items could not be fetched. They are tried again on the next sync.";
        case Case::provider:
            // Needs an engaged optional: the dereference is undefined on an empty one. Of the
            // factories, only provider() passes a value, and it is the one that picks this case.
            return "The mail provider refused the request (" + std::string(rawValue(*problem)) + ").";
        case Case::accountMissing: return "This account is not in the database.";
        case Case::accountMismatch: return "The sign-in belongs to a different mailbox than this account.";
        case Case::needsReauth: return "The account needs a new sign-in.";
        case Case::offline: return "No connection to the mail server.";
        case Case::notReady: return "The first sync has not finished yet.";
        case Case::spaceMissing: return "This space is not in the database.";
    }
    // Reached only by a value outside the enumerators, which gets an empty sentence. With no
    // default label, compilers can warn when a new case lacks its text.
    return {};
}

}  // namespace

// The base is initialized before the members, so the sentence is made from the parameters; which_
// and the others hold nothing yet.
SyncError::SyncError(Case which, int failed, std::optional<SyncProblem> problem)
    : std::runtime_error(syncErrorSentence(which, failed, problem)), which_(which), failed_(failed), problem_(problem) {}

SyncError SyncError::incomplete(int failed) { return SyncError(Case::incomplete, failed, std::nullopt); }
SyncError SyncError::provider(SyncProblem problem) { return SyncError(Case::provider, 0, problem); }
SyncError SyncError::accountMissing() { return SyncError(Case::accountMissing, 0, std::nullopt); }
SyncError SyncError::accountMismatch() { return SyncError(Case::accountMismatch, 0, std::nullopt); }
SyncError SyncError::needsReauth() { return SyncError(Case::needsReauth, 0, std::nullopt); }
SyncError SyncError::offline() { return SyncError(Case::offline, 0, std::nullopt); }
SyncError SyncError::notReady() { return SyncError(Case::notReady, 0, std::nullopt); }
SyncError SyncError::spaceMissing() { return SyncError(Case::spaceMissing, 0, std::nullopt); }

}  // namespace velmo
