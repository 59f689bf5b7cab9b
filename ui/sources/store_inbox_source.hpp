#pragma once
// The inbox source over the mail database: sidebar and thread-list streams fed by observations
// of the tables behind them, the offline flag and the space icons the user chose, which every
// sidebar shows before the database does, the sidebar's space edits and the space editor's.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/store/store.hpp"
#include "core/sync/system_labels.hpp"
#include "platform/async/clock.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/search/thread_search.hpp"
#include "ui/settings/space_rules_providing.hpp"
#include "ui/sources/space_icon_settings.hpp"
#include "ui/values/inbox_stream.hpp"
#include "ui/values/sidebar_snapshot.hpp"
#include "ui/values/space_editing.hpp"
#include "ui/values/thread_detail.hpp"
#include "ui/values/thread_list_snapshot.hpp"
#include "ui/values/thread_query.hpp"

namespace velmo {

class MailContentLoading;
class StorePageTracker;
struct StoreListFetch;

// Starts the run of a query with a search: it feeds the stream's continuation until the consumer
// stops listening.
using StoreSearchRun = std::function<void(ThreadQuery query, ThreadSearch search, Store store,
                                          InboxStream<ThreadListSnapshot>::Continuation continuation)>;

// Why a search stream ended at once: the source was made without a search run.
class SearchRunUnavailable : public std::runtime_error {
public:
    SearchRunUnavailable() : std::runtime_error("this source runs no searches") {}
};

class StoreInboxSource : public std::enable_shared_from_this<StoreInboxSource>,
                         public SpaceEditing,
                         public SpaceRulesProviding {
public:
    struct Options {
        ActionLabels labels = ActionLabels::gmail();  // its unread label marks a detail's unread messages
        std::shared_ptr<MailContentLoading> loader{};  // none in offline and practice setups
        SpaceIconSettings icons = SpaceIconSettings::none();
        bool isOffline = false;
        bool tracksActions = false;  // an action transport carries queued actions to Gmail
        StoreSearchRun searchRun{};
        // The mailbox's system labels, which the space templates read the profile with; none
        // offers no templates.
        std::optional<SystemLabels> profileLabels{};
        asio::any_io_executor executor{};  // runs the streams' tasks; the shared workers when empty
        Clock clock{};                     // the system clock when empty
        Sleep sleep{};                     // the system's sleep when empty
    };

    // The sidebar stream's tables and the list stream's, in the order given to the observation.
    static const std::vector<std::string> sidebarTables;
    static const std::vector<std::string> listTables;

    [[nodiscard]] static std::shared_ptr<StoreInboxSource> make(Store store, Options options);

    // A stream of sidebar snapshots for the space shown (none: all mail). Each carries the
    // current offline flag and icon overrides. A read that fails ends the stream with its cause.
    [[nodiscard]] InboxStream<SidebarSnapshot> sidebar(std::optional<std::string> spaceID);
    // A stream of list snapshots of the query. A query with a search goes to the search run. A
    // read that fails ends the stream with its cause.
    [[nodiscard]] InboxStream<ThreadListSnapshot> threads(ThreadQuery query);
    // Asks the loader to sync every account, then re-derives every open list from its latest
    // fetch as of now. Reports nothing.
    asio::awaitable<void> retry();
    // Re-emits every sidebar that has read a snapshot when the flag changes.
    asio::awaitable<void> setOffline(bool offline);
    [[nodiscard]] bool isOffline() const;

    // Space edits; database failures are dropped. The icon shows in every sidebar at once and is
    // kept in the icon settings until a sidebar read shows it.
    asio::awaitable<void> setIcon(Icon icon, std::string spaceID);
    asio::awaitable<void> setTint(SpaceTint tint, std::string spaceID);
    asio::awaitable<void> setSpaceOrder(std::vector<std::string> spaceIDs);
    asio::awaitable<void> removeSpace(std::string spaceID);

    // The space editor's edits (store_inbox_source_spaces.cpp). Nothing throws: a failed read or
    // write gives the empty or negative answer.
    [[nodiscard]] bool offersTemplates() const override;
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string spaceID) override;
    // A new space takes the place after every stored space and keeps it on later saves. A space
    // whose name changes gains a label rule for its old "Spaces/" label while one exists, so the
    // threads that still carry that label stay in it.
    asio::awaitable<bool> saveSpace(SpaceEdit edit) override;
    asio::awaitable<void> addRule(SpaceRuleSummary rule, std::string spaceID) override;
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate spaceTemplate) override;

    // One opened thread, read again after every change of its messages, bodies, attachments or
    // read receipts and delivered when it differs; silent while the thread has no stored message.
    // The loader is asked at once to fetch the thread's bodies first. The stream holds the store,
    // the labels and the loader, not the source. A read that fails ends it with its cause.
    [[nodiscard]] InboxStream<ThreadDetail> thread(ThreadID thread);
    // Asks the loader for the thread's missing bodies; they arrive through the thread's stream.
    // Without a loader, or when it fails, nothing happens.
    asio::awaitable<void> retryBody(std::string messageID, ThreadID thread);
    // The stored file of the inline image (the content id with or without its angle brackets),
    // else what the loader gives; none without a loader.
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID, std::string messageID,
                                                                          ThreadID thread);
    // The attachment's stored file when it is still on disk, with progress 1 reported once; else
    // the loader's download, whose AttachmentFailure is passed on. Without a loader throws
    // AttachmentFailure `unavailable`.
    asio::awaitable<std::filesystem::path> attachmentFile(AttachmentSummary attachment, ThreadID thread,
                                                          std::function<void(double)> progress);

    // Open streams known to the source: sidebars, and lists other than searches.
    [[nodiscard]] std::size_t sidebarStreamCount() const;
    [[nodiscard]] std::size_t listStreamCount() const;

    [[nodiscard]] const Store& store() const noexcept { return store_; }

    StoreInboxSource(Store store, Options options);

private:
    struct SidebarObserver {
        std::optional<SidebarSnapshot> stored{};  // as read, before the flag and overrides
        InboxStream<SidebarSnapshot>::Continuation continuation;
    };
    struct State {
        bool isOffline = false;
        SpaceIconSettings::Icons icons{};
        std::map<std::uint64_t, SidebarObserver> sidebarObservers{};
        std::map<std::uint64_t, std::function<void()>> listObservers{};
    };

    // With the lock held: the raw snapshot with the flag and overrides applied.
    [[nodiscard]] SidebarSnapshot presentedLocked(const SidebarSnapshot& raw) const;
    // With the lock held: every sidebar that has read a snapshot gets it again, as presented now.
    void reemitSidebarsLocked();
    void deliverSidebar(std::uint64_t id, SidebarSnapshot raw,
                        const InboxStream<SidebarSnapshot>::Continuation& continuation);
    void forgetSidebar(std::uint64_t id);
    void forgetList(std::uint64_t id);

    Store store_;
    ActionLabels labels_;
    std::shared_ptr<MailContentLoading> loader_;
    SpaceIconSettings icons_;
    bool tracksActions_;
    StoreSearchRun searchRun_;
    std::optional<SystemLabels> profileLabels_;
    asio::any_io_executor executor_;
    Clock clock_;
    Sleep sleep_;

    mutable std::mutex mutex_;
    State state_;
    std::uint64_t nextObserverID_ = 0;  // under mutex_
};

// A list snapshot from a fetch, reading nothing: one section per non-empty index, each with its
// title and a new thread window over the fetch's pages.
[[nodiscard]] ThreadListSnapshot storeListSnapshot(const StoreListFetch& fetch, const ThreadQuery& query,
                                                   const Store& store, const std::shared_ptr<StorePageTracker>& tracker,
                                                   std::chrono::system_clock::time_point now,
                                                   const asio::any_io_executor& background);

// "Must see", "FYI", "Low priority", "Later" or "Results".
[[nodiscard]] std::string storeSectionTitle(const ThreadSection::ID& id);

}  // namespace velmo
