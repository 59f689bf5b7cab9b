/*
 * Sorts Gmail errors into the outcomes the action queue acts on, and gives each outcome a log text
 * and a hash. The factories limit what a case can carry: only a retryable failure can hold a wait,
 * and only an offline one can say that its request may have taken effect.
 */
#include "core/actions/action_failure.hpp"

#include <chrono>
#include <ostream>
#include <string>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/sync_problem.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

// Gmail's daily quotas reset once a day; asking again within the hour only spends attempts.
constexpr Duration kDailyLimitWait = std::chrono::hours(1);

const char* caseName(ActionFailure::Case which) noexcept {
    switch (which) {
        case ActionFailure::Case::offline: return "offline";
        case ActionFailure::Case::needsReauth: return "needsReauth";
        case ActionFailure::Case::retryable: return "retryable";
        case ActionFailure::Case::gone: return "gone";
        case ActionFailure::Case::permanent: return "permanent";
    }
    return "unknown";
}

}  // namespace

ActionFailure::ActionFailure(Case which, std::optional<Duration> retryAfter, bool mayHaveTakenEffect)
    : std::runtime_error(caseName(which)), which_(which), retryAfter_(retryAfter), mayHaveTakenEffect_(mayHaveTakenEffect) {}

ActionFailure ActionFailure::offline(bool mayHaveTakenEffect) { return {Case::offline, std::nullopt, mayHaveTakenEffect}; }
ActionFailure ActionFailure::needsReauth() { return {Case::needsReauth, std::nullopt}; }
ActionFailure ActionFailure::retryable(std::optional<Duration> retryAfter) { return {Case::retryable, retryAfter}; }
ActionFailure ActionFailure::gone() { return {Case::gone, std::nullopt}; }
ActionFailure ActionFailure::permanent() { return {Case::permanent, std::nullopt}; }

ActionFailure ActionFailure::fromGmail(const GmailError& error) {
    using C = GmailError::Case;
    switch (error.which()) {
        // The server's own wait is passed on: an error that asks for 30 s becomes retryable after
        // 30 s, and one that names no wait stays retryable without one.
        case C::rateLimited: return retryable(error.retryAfter());
        case C::server:
        case C::transport:
        case C::invalidResponse:
        case C::tokenUnavailable: return retryable();
        case C::api:
            // A used-up daily quota is no refusal of the change: it passes when the quota renews.
            if (classifyProviderError(error.reason()) == SyncProblem::dailyLimit) return retryable(kDailyLimitWait);
            return permanent();
        case C::historyTooOld: return permanent();
        case C::needsReauth: return needsReauth();
        case C::notFound: return gone();
        // Dropping the flag here would make a send that may have gone out look like one that never
        // left.
        case C::offline: return offline(error.mayHaveTakenEffect());
    }
    // A value outside the enum counts as a passing failure, so it leads to another try and not to
    // giving up.
    return retryable();
}

std::ostream& operator<<(std::ostream& stream, const ActionFailure& failure) {
    stream << failure.what();
    // This tests for presence, so a wait of zero still prints, as "retryable after 0 ms".
    if (failure.retryAfter()) {
        stream << " after " << std::chrono::duration_cast<std::chrono::milliseconds>(*failure.retryAfter()).count() << " ms";
    }
    return stream;
}

}  // namespace velmo

std::size_t std::hash<velmo::ActionFailure>::operator()(const velmo::ActionFailure& failure) const noexcept {
    // The offline flag stays out of the hash: two offline failures that differ only in it share a
    // hash, and equality tells them apart.
    if (failure.which() != velmo::ActionFailure::Case::retryable) return velmo::hashFields(failure.which());
    const std::optional<std::int64_t> wait =
        failure.retryAfter() ? std::optional<std::int64_t>(failure.retryAfter()->count()) : std::nullopt;
    return velmo::hashFields(failure.which(), wait);
}
