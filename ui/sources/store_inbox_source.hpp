#pragma once
// The inbox source over the mail database: sidebar and thread-list streams fed by observations
// of the tables behind them, the offline flag and the space icons the user chose, which every
// sidebar shows before the database does, the sidebar's space edits and the space editor's.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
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

#include "core/accounts/mail_accounts_observer.hpp"
#include "core/accounts/mail_action_engine.hpp"
#include "core/actions/action_clock.hpp"
#include "core/actions/action_labels.hpp"
#include "core/sending/draft_files.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/clock.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/search/thread_search.hpp"
#include "ui/sources/mail_search_transport.hpp"
#include "ui/sources/space_icon_settings.hpp"
#include "ui/sources/store_search_run.hpp"
#include "ui/sources/store_space_resolver.hpp"
#include "ui/todos/todo_thread_lookup.hpp"
#include "ui/sources/inbox_source.hpp"
#include "ui/sources/inbox_stream.hpp"
#include "ui/sources/mail_composing.hpp"
#include "ui/sources/outgoing_notice_providing.hpp"
#include "ui/sources/signature_consuming.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/space_rules_providing.hpp"
#include "ui/sources/thread_actions.hpp"
#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class MailActions;
class MailContentLoading;
class NotificationPresenting;
class NotificationStorage;
class OutgoingNotifier;
class StoreMailComposer;
class StoreSenderDirectory;
class StoreThreadActions;
class SignatureProviding;
class StorePageTracker;
struct StoreListFetch;

struct ResolvedSearch;

// Starts the run of a query with a search: it feeds the stream's continuation until the consumer
// stops listening. The source's default is StoreSearchRun::start.
using StoreSearchRunStart = std::function<void(ThreadQuery query, ThreadSearch search, StoreSearchRun::Inputs inputs,
                                               InboxStream<ThreadListSnapshot>::Continuation continuation)>;

class StoreInboxSource : public std::enable_shared_from_this<StoreInboxSource>,
                         public InboxSource,
                         public SpaceEditing,
                         public SpaceRulesProviding,
                         public ThreadActions,
                         public MailComposing,
                         public OutgoingNoticeProviding,
                         public SignatureConsuming,
                         public TodoThreadLookup,
                         public MailAccountsObserver {
public:
    struct Options {
        ActionLabels labels = ActionLabels::gmail();  // its unread label marks a detail's unread messages
        std::shared_ptr<MailContentLoading> loader{};  // none in offline and practice setups
        SpaceIconSettings icons = SpaceIconSettings::none();
        bool isOffline = false;
        bool tracksActions = false;  // the lists read the local action marks; always with a transport
        // How queued actions reach Gmail; none keeps every action local.
        std::optional<MailActionTransport> transport{};
        // The composer's attachment copies.
        DraftFiles draftFiles = DraftFiles::temporary();
        // Makes the Gmail label of a space in an account for the space resolver; empty makes none.
        StoreSpaceResolver::CreateLabel createSpaceLabel{};
        StoreSearchRunStart searchRun{};  // StoreSearchRun::start when empty
        // How searches ask Gmail for more; none keeps them local. Kept for the search runs.
        std::optional<MailSearchTransport> searchTransport{};
        // The mailbox's system labels, which the space templates read the profile with; none
        // offers no templates.
        std::optional<SystemLabels> profileLabels{};
        asio::any_io_executor executor{};  // runs the streams' tasks; the shared workers when empty
        Clock clock{};                     // the system clock when empty
        Sleep sleep{};                     // the system's sleep when empty
        // The time the mail actions and their queues read and wait on, the system's when absent;
        // and how long an action stays undoable and a send is held, the standard ten seconds
        // when absent.
        std::optional<ActionClock> actionClock{};
        std::optional<std::chrono::milliseconds> undoWindow{};
        std::optional<std::chrono::milliseconds> undoSendDelay{};
    };

    // The sidebar stream's tables and the list stream's, in the order given to the observation.
    static const std::vector<std::string> sidebarTables;
    static const std::vector<std::string> listTables;

    [[nodiscard]] static std::shared_ptr<StoreInboxSource> make(Store store, Options options);

    // A stream of sidebar snapshots for the space shown (none: all mail). Each carries the
    // current offline flag and icon overrides. A read that fails ends the stream with its cause.
    [[nodiscard]] InboxStream<SidebarSnapshot> sidebar(std::optional<std::string> spaceID) override;
    // A stream of list snapshots of the query. A query with a search goes to the search run. A
    // read that fails ends the stream with its cause.
    [[nodiscard]] InboxStream<ThreadListSnapshot> threads(ThreadQuery query) override;
    // The results of a search of drafts or scheduled mail, yielded into the continuation while
    // the outgoing mail changes; returns when the composer's outgoing list ends or the task is
    // cancelled, leaving the continuation to the caller.
    asio::awaitable<void> streamOutgoingSearch(ThreadQuery query, ResolvedSearch resolved, ListPhase phase,
                                               InboxStream<ThreadListSnapshot>::Continuation continuation);
    // Asks the loader to sync every account, then re-derives every open list from its latest
    // fetch as of now. Reports nothing.
    asio::awaitable<void> retry() override;
    // Re-emits every sidebar that has read a snapshot when the flag changes.
    asio::awaitable<void> setOffline(bool offline) override;
    [[nodiscard]] bool isOffline() const;
    // The wall clock was set: the queues and the wake loop look at their times of day again.
    void wallClockSet();

    // Space edits; database failures are dropped. The icon shows in every sidebar at once and is
    // kept in the icon settings until a sidebar read shows it.
    asio::awaitable<void> setIcon(Icon icon, std::string spaceID) override;
    asio::awaitable<void> setTint(SpaceTint tint, std::string spaceID) override;
    asio::awaitable<void> setSpaceOrder(std::vector<std::string> spaceIDs) override;
    asio::awaitable<void> removeSpace(std::string spaceID) override;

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
    [[nodiscard]] InboxStream<ThreadDetail> thread(ThreadID thread) override;
    // Asks the loader for the thread's missing bodies; they arrive through the thread's stream.
    // Without a loader, or when it fails, nothing happens.
    asio::awaitable<void> retryBody(std::string messageID, ThreadID thread) override;
    // The stored file of the inline image (the content id with or without its angle brackets),
    // else what the loader gives; none without a loader.
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID, std::string messageID,
                                                                          ThreadID thread) override;
    // The attachment's stored file when it is still on disk, with progress 1 reported once; else
    // the loader's download, whose AttachmentFailure is passed on. Without a loader throws
    // AttachmentFailure `unavailable`.
    asio::awaitable<std::filesystem::path> attachmentFile(AttachmentSummary attachment, ThreadID thread,
                                                          ProgressFunction progress) override;

    // Open streams known to the source: sidebars, and lists other than searches.
    [[nodiscard]] std::size_t sidebarStreamCount() const;
    [[nodiscard]] std::size_t listStreamCount() const;

    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const std::optional<MailSearchTransport>& searchTransport() const noexcept { return searchTransport_; }

    // Start-up, at launch, when the account runtime starts and after each sign-in; may run again.
    // Tells the engine a known offline state before its queues are made, writes every remembered
    // space icon into the database (a failing write is skipped), then starts the engine and its
    // wake loop.
    asio::awaitable<void> start() override;
    // Makes the account's queue when its provider exists, then lets the queue resume.
    asio::awaitable<void> resumeAfterSignIn(std::string accountID) override;
    // Stops and drops the account's queue.
    asio::awaitable<std::int64_t> sendBeforeRemoval(std::string accountID) override;
    asio::awaitable<void> forget(std::string accountID) override;
    [[nodiscard]] const std::shared_ptr<MailActions>& mailActions() const noexcept;
    [[nodiscard]] const std::shared_ptr<MailActionEngine>& engine() const noexcept { return engine_; }

    // Triage goes to the store thread actions; every account concerned has its queue before the
    // action is written. Retry and dismiss drop their errors.
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override;
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override;
    AsyncStream<std::vector<ThreadActionFailure>> failures() override;
    asio::awaitable<void> retry(std::vector<std::string> failureIDs) override;
    asio::awaitable<void> dismiss(std::vector<std::string> failureIDs) override;

    // The composer's back end is the engine's store composer. A draft handed out and a read
    // receipt find their account's queue made; discarding a draft and dismissing a failed send
    // go to the core composer and drop their errors.
    [[nodiscard]] SendLimits limits() const override;
    // Only with an action transport can mail leave this computer.
    [[nodiscard]] bool canSend() const override;
    [[nodiscard]] bool isDiskFull() const override;
    asio::awaitable<std::optional<ComposeDraft>> draft(ComposeIntent intent) override;
    asio::awaitable<std::vector<ComposeDraft>> drafts() override;
    asio::awaitable<bool> save(ComposeDraft draft) override;
    asio::awaitable<void> discard(std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> attach(std::vector<std::filesystem::path> files,
                                                        std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> removeAttachment(std::string attachmentID,
                                                                  std::string draftID) override;
    asio::awaitable<std::vector<SendFriction>> friction(ComposeDraft draft) override;
    asio::awaitable<std::vector<Participant>> recipients(std::string matching, std::vector<std::string> excluding,
                                                         int limit) override;
    asio::awaitable<ComposeSendOutcome> send(std::string draftID) override;
    asio::awaitable<ComposeSendOutcome> schedule(std::string draftID, Date at) override;
    AsyncStream<std::vector<ThreadFollowUp>> followUps() override;
    asio::awaitable<bool> setFollowUp(std::optional<Date> remindAt, ThreadID thread) override;
    asio::awaitable<std::optional<ComposeDraft>> undoSend(std::string sendID) override;
    asio::awaitable<std::optional<ComposeSendReceipt>> sendReadReceipt(std::string messageID,
                                                                       ThreadID thread) override;
    AsyncStream<std::vector<ComposeSendStatus>> outgoing() override;
    asio::awaitable<void> dismissFailure(std::string sendID) override;
    AsyncStream<std::vector<ComposeSender>> senders() override;

    // The known senders matching the text, best first, at most `limit`, for the search field.
    asio::awaitable<std::vector<Participant>> senders(std::string matching, int limit) override;

    // A new notifier of outgoing mail over the engine's mail actions, in the system's time zone.
    asio::awaitable<std::shared_ptr<OutgoingNotifier>> outgoingNotifier(
        std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<NotificationStorage> storage) override;

    // From now on every signature the composer reads comes from this provider.
    asio::awaitable<void> useSignatures(std::shared_ptr<SignatureProviding> provider) override;

    // The to-do list's lookup (store_inbox_source_todos.cpp): each requested thread's row as the
    // list reads it, all in one read of the store; nothing is read for no threads, and a failed
    // read gives no threads.
    asio::awaitable<std::map<ThreadID, ThreadSummary>> summaries(std::vector<ThreadID> threads) override;

    StoreInboxSource(Store store, Options options);

private:
    struct SidebarObserver {
        std::optional<SidebarSnapshot> stored{};  // as read, before the flag and overrides
        InboxStream<SidebarSnapshot>::Continuation continuation;
    };
    struct State {
        bool isOffline = false;
        bool isDiskFull = false;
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
    void setDiskFull(bool full);
    void forgetList(std::uint64_t id);

    Store store_;
    ActionLabels labels_;
    std::shared_ptr<MailContentLoading> loader_;
    SpaceIconSettings icons_;
    bool tracksActions_;
    StoreSearchRunStart searchRun_;
    std::optional<MailSearchTransport> searchTransport_;
    std::optional<SystemLabels> profileLabels_;
    asio::any_io_executor executor_;
    Clock clock_;
    Sleep sleep_;
    std::shared_ptr<MailActionEngine> engine_;
    std::shared_ptr<StoreThreadActions> threadActions_;
    std::shared_ptr<StoreMailComposer> composer_;
    std::shared_ptr<StoreSenderDirectory> directory_;

    mutable std::mutex mutex_;
    State state_;
    std::uint64_t nextObserverID_ = 0;  // under mutex_
    // Last, so that it goes first: no change of the disk's room reaches a source being destroyed.
    DiskSpace::Registration diskSpaceWatch_;
};

// A list snapshot from a fetch, reading nothing: one section per non-empty index, each with its
// title and a new thread window over the fetch's pages.
[[nodiscard]] ThreadListSnapshot storeListSnapshot(const StoreListFetch& fetch, const ThreadQuery& query,
                                                   const Store& store, const std::shared_ptr<StorePageTracker>& tracker,
                                                   std::chrono::system_clock::time_point now,
                                                   const asio::any_io_executor& background);

}  // namespace velmo
