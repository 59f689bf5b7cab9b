/*
 * Sorts a caught exception into a short label and an optional detail, and logs dropped steps with
 * them. SyncStepFailure::of rethrows the stored exception to find its type; logDroppedSyncStep
 * joins its result into one name for the log line.
 */
#include "core/sync/sync_step_failure.hpp"

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/sync_logger.hpp"
#include "core/store/sync_progress.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

SyncStepFailure namedByType(const std::exception_ptr& error) {
    return {std::string(SyncProgress::ErrorKind::failed), thrownTypeName(error)};
}

}  // namespace

SyncStepFailure SyncStepFailure::of(const std::exception_ptr& error) {
    using Kind = SyncProgress::ErrorKind;
    try {
        // The pointer must not be null: rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(error);
    } catch (const SyncError& syncError) {
        switch (syncError.which()) {
            case SyncError::Case::needsReauth: return {std::string(Kind::needsReauth), std::nullopt};
            case SyncError::Case::offline: return {std::string(Kind::offline), std::nullopt};
            // Dereferenced without a test, so a provider error has to carry its problem.
            case SyncError::Case::provider: return {std::string(rawValue(*syncError.problem())), std::nullopt};
            case SyncError::Case::incomplete: return {std::string(Kind::incomplete), std::nullopt};
            case SyncError::Case::accountMissing:
            case SyncError::Case::accountMismatch:
            case SyncError::Case::notReady:
            case SyncError::Case::spaceMissing: return namedByType(error);
        }
        // Reached only by a value that is none of the cases.
        return namedByType(error);
    } catch (const GmailError& gmailError) {
        // A 403 for dailyLimitExceeded becomes "dailyLimit", while a 503 stands for no refusal and
        // becomes "failed"; the log label goes along either way.
        const auto problem = syncProblemFromGmail(gmailError);
        return {problem ? std::string(rawValue(*problem)) : std::string(Kind::failed), gmailError.logLabel()};
    } catch (const SqliteError& storeError) {
        // A full disk is the user's to mend, unlike a fault of the store: told apart.
        if (storeError.isDiskFull()) return {std::string(Kind::diskFull), std::nullopt};
        return namedByType(error);
    } catch (...) {
        // Of any other error only its type is safe to log.
        return namedByType(error);
    }
}

void logDroppedSyncStep(std::string_view accountID, std::string_view step, const std::exception_ptr& error) {
    const SyncStepFailure failure = SyncStepFailure::of(error);
    // Joined by a space, as in "dailyLimit 403 dailyLimitExceeded"; without a detail the label
    // stands alone.
    const std::string name = failure.detail ? failure.label + " " + *failure.detail : failure.label;
    const std::string what = "Account " + syncLogAccount(accountID) + ": could not " + std::string(step);
    logDroppedFailure(syncLogger(), LogLevel::notice, what, error, name);
}

}  // namespace velmo
