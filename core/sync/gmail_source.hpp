#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/send_as_address.hpp"
#include "core/sync/change_set.hpp"
#include "core/sync/fetched_threads.hpp"
#include "core/sync/gmail_sync_plan.hpp"
#include "core/sync/remote_label.hpp"
#include "core/sync/remote_thread_ref.hpp"
#include "core/sync/sync_priority.hpp"
#include "core/sync/thread_scope.hpp"

namespace velmo {

class GmailAPI;
struct SearchQuery;

// The mailbox as Gmail's profile describes it.
struct RemoteProfile {
    std::string email{};
    std::string historyID{};
    std::optional<std::int64_t> threadsTotal{};  // absent when Gmail leaves it out

    bool operator==(const RemoteProfile&) const = default;
};

// The Gmail side of sync: the one place where the engine's work becomes Gmail calls and Gmail's
// records become the engine's own. It keeps no state and never writes to the store; copies share
// the one client, which takes concurrent calls.
//
// Every operation passes its priority on unchanged and maps what the client throws in one way:
// GmailError offline and needsReauth become SyncError offline and needsReauth; every other error
// passes unchanged. The batch fetches never fail for one item: they count, list or fold it into
// one SyncProblem, the most severe of the items' refusals (of equal severity the later one).
class GmailSource {
public:
    struct InboxHead {
        std::vector<std::string> ids{};  // thread ids, or with byMessage the newest message id of each thread
        bool byMessage = false;

        bool operator==(const InboxHead&) const = default;
    };

    struct FetchedInboxHead {
        std::vector<RemoteThread> threads{};
        int failed = 0;

        bool operator==(const FetchedInboxHead&) const = default;
    };

    struct FetchedMessages {
        std::vector<RemoteMessage> messages{};
        int failed = 0;
        std::optional<SyncProblem> problem{};
        std::vector<std::string> failedIDs{};  // the ids behind `failed`, in request order

        bool operator==(const FetchedMessages&) const = default;
    };

    struct ThreadRefPage {
        std::vector<RemoteThreadRef> refs{};
        std::optional<std::string> nextPageToken{};  // absent on the last page

        bool operator==(const ThreadRefPage&) const = default;
    };

    // Messages whose full content is wanted, with the thread they belong to.
    struct WantedBodies {
        std::string threadID{};
        std::vector<std::string> messageIDs{};

        bool operator==(const WantedBodies&) const = default;
    };

    struct FetchedBodies {
        std::vector<RemoteMessage> messages{};
        std::optional<SyncProblem> problem{};
        std::set<std::string> rateLimited{};  // message ids whose fetch was throttled

        bool operator==(const FetchedBodies&) const = default;
    };

    GmailSource(std::shared_ptr<GmailAPI> api, GmailSyncPlan plan, std::int64_t inboxHeadCount);

    [[nodiscard]] const std::shared_ptr<GmailAPI>& api() const noexcept { return api_; }
    [[nodiscard]] const GmailSyncPlan& plan() const noexcept { return plan_; }
    [[nodiscard]] std::int64_t inboxHeadCount() const noexcept { return inboxHeadCount_; }

    [[nodiscard]] asio::awaitable<RemoteProfile> profile(SyncPriority priority) const;
    // The inbox label's thread total; absent when Gmail sends none.
    [[nodiscard]] asio::awaitable<std::optional<std::int64_t>> inboxThreadCount(SyncPriority priority) const;
    [[nodiscard]] asio::awaitable<std::vector<RemoteLabel>> labels(SyncPriority priority) const;
    [[nodiscard]] asio::awaitable<RemoteLabel> createLabel(std::string name, SyncPriority priority) const;
    // Every identity in Gmail's order, at position 0; the signatures are not read here.
    [[nodiscard]] asio::awaitable<std::vector<SendAsAddress>> sendAsAddresses(std::string accountID,
                                                                              SyncPriority priority) const;
    // One listing by the plan's head path: at most inboxHeadCount inbox threads, or the newest
    // message of each thread among the newest 500 inbox messages, at most inboxHeadCount of them.
    [[nodiscard]] asio::awaitable<InboxHead> inboxHead(SyncPriority priority) const;
    // What inboxHead listed: whole threads, or each message as an incomplete thread of its own.
    [[nodiscard]] asio::awaitable<FetchedInboxHead> fetchInboxHead(std::vector<std::string> ids, bool byMessage,
                                                                   SyncPriority priority) const;
    // Metadata of whole threads, results paired with the ids by position.
    [[nodiscard]] asio::awaitable<FetchedThreads> fetchThreads(std::vector<std::string> ids,
                                                               SyncPriority priority) const;
    // Metadata of single messages; messages Gmail's mailbox never stores here are left out.
    [[nodiscard]] asio::awaitable<FetchedMessages> fetchMessages(std::vector<std::string> ids,
                                                                 SyncPriority priority) const;
    // One page of a thread listing. A page token Gmail refuses (400) throws SyncSourceError
    // cursorExpired.
    [[nodiscard]] asio::awaitable<ThreadRefPage> threadRefs(ThreadScope scope, std::optional<std::string> pageToken,
                                                            std::int64_t pageSize, SyncPriority priority) const;
    // The distinct threads of one page of matching messages, at most `limit`, in Gmail's order.
    [[nodiscard]] asio::awaitable<std::vector<RemoteThreadRef>> searchThreads(const SearchQuery& query,
                                                                              std::int64_t limit,
                                                                              SyncPriority priority) const;
    // Full content: a single wanted message is fetched as a message, several as their thread
    // (one thread costs Gmail's quota what two messages do), both batches at once.
    // Single-message results come first. A thread whose answer cannot be read is then asked for
    // message by message; a message sent without its payload counts as not delivered.
    [[nodiscard]] asio::awaitable<FetchedBodies> fetchBodies(std::vector<WantedBodies> wanted,
                                                             SyncPriority priority) const;
    [[nodiscard]] asio::awaitable<std::string> fetchAttachment(std::string messageID, std::string attachmentID,
                                                               SyncPriority priority) const;
    // One page of changes after `since`. A history id Gmail no longer keeps throws
    // SyncSourceError changesExpired.
    [[nodiscard]] asio::awaitable<ChangePage> changes(std::string since, std::optional<std::string> cursor,
                                                      SyncPriority priority) const;

private:
    std::shared_ptr<GmailAPI> api_;
    GmailSyncPlan plan_;
    std::int64_t inboxHeadCount_;
};

}  // namespace velmo
