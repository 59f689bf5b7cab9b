#include "core/sync/failed_bodies.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "core/gmail/gmail_error.hpp"
#include "core/store/store.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kFailedBodyThreads =
    "SELECT thread_id FROM message\nWHERE account_id = :account AND body_state = 'failed'\n"
    "GROUP BY thread_id ORDER BY MAX(date) DESC LIMIT 200";

// The longest wait of a thread refused for a rate limit: the delay after two retries.
constexpr int kFailedBodiesRateLimitedCap = 2;

}  // namespace

Duration FailedBodies::retryDelay(int retries) noexcept {
    const int exponent = std::clamp(retries, 0, 4);
    return std::chrono::seconds(30) * (std::int64_t{1} << (2 * exponent));
}

FailedBodyTable::FailedBodyTable(std::function<Timestamp()> now) : now_(std::move(now)) {}

asio::awaitable<void> FailedBodyTable::loadFailedBodiesIfNeeded(Store store, std::string accountID) {
    if (hasLoadedFailedBodies_) co_return;
    hasLoadedFailedBodies_ = true;
    auto read = [accountID = std::move(accountID)](Connection& db) {
        return db.fetchAll(kFailedBodyThreads, {{":account", accountID}}, [](const Row& row) { return row.text(0); });
    };
    const std::vector<std::string> threadIDs = co_await store.read(std::move(read));
    const Timestamp now = now_();
    for (const std::string& threadID : threadIDs) {
        entries_.try_emplace(threadID, FailedBodies{.retries = 0, .due = now, .rateLimited = false});
    }
}

std::vector<std::string> FailedBodyTable::dueFailedThreads() const {
    const Timestamp now = now_();
    std::vector<std::string> due;
    // The map keeps its keys in ascending order already.
    for (const auto& entry : entries_) {
        if (entry.second.isDue(now)) due.push_back(entry.first);
    }
    return due;
}

bool FailedBodyTable::hasDueFailedBodies() const {
    const Timestamp now = now_();
    return std::any_of(entries_.begin(), entries_.end(), [now](const auto& entry) { return entry.second.isDue(now); });
}

void FailedBodyTable::recordBodyOutcome(const std::set<std::string>& failed, const std::set<std::string>& rateLimited,
                                        const std::set<std::string>& attempted) {
    const Timestamp now = now_();
    for (const std::string& threadID : attempted) {
        if (!failed.contains(threadID)) entries_.erase(threadID);
    }
    for (const std::string& threadID : failed) {
        FailedBodies& entry = entries_[threadID];
        const bool isRateLimited = rateLimited.contains(threadID);
        const int steps = isRateLimited ? std::min(entry.retries, kFailedBodiesRateLimitedCap) : entry.retries;
        const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(FailedBodies::retryDelay(steps));
        entry.due = Timestamp{now.milliseconds + delay.count()};
        entry.rateLimited = isRateLimited;
    }
}

void FailedBodyTable::raiseRetries(const std::vector<std::string>& threadIDs) {
    for (const std::string& threadID : threadIDs) {
        const auto found = entries_.find(threadID);
        if (found != entries_.end()) ++found->second.retries;
    }
}

bool FailedBodyTable::isWaitingOutRateLimit(const std::string& threadID) const {
    const auto found = entries_.find(threadID);
    return found != entries_.end() && found->second.rateLimited && found->second.due > now_();
}

bool FailedBodyTable::isInterruption(const std::exception_ptr& error) noexcept {
    if (!error) return false;
    if (isCancellation(error)) return true;
    try {
        std::rethrow_exception(error);
    } catch (const SyncError& syncError) {
        return syncError.which() == SyncError::Case::needsReauth || syncError.which() == SyncError::Case::offline;
    } catch (const GmailError& gmailError) {
        return gmailError.which() == GmailError::Case::needsReauth || gmailError.which() == GmailError::Case::offline;
    } catch (...) {
        // Any other error is the bodies' own failure.
        return false;
    }
}

}  // namespace velmo
