#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/format/locale.hpp"
#include "ui/inbox/search_session.hpp"
#include "ui/inbox/sync_status.hpp"
#include "ui/observation/derived.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"

namespace velmo {

class ThreadPaneModel;

// A damaged mail database as the window tells it: none; found by a read, the repair still to
// make; or replaced by a fresh one as Velmo started.
enum class StoreDamage { none, found, repaired };

// The inbox's status and sync lines: which fact about the mailbox wins the one status line, the
// progress texts, and the two timers that keep the line over the list from flickering. The inbox
// model owns it and hands it the fields it reads, which live as long as it does.
class InboxStatus {
public:
    using Wait = std::function<asio::awaitable<void>(Duration)>;
    using Names = std::map<std::string, std::string>;

    // The fixed waits of the two timers: before the progress line shows, and of "Up to date".
    static constexpr std::chrono::milliseconds kSyncLineDelay{300};
    static constexpr std::chrono::seconds kUpToDateMoment{2};

    // The inbox's own fields that the lines are read from.
    struct Fields {
        const Observable<SidebarSnapshot>& sidebar;
        const Observable<Names>& accountNames;  // by account id
        const Observable<std::optional<ListPhase>>& phase;
        const Observable<std::optional<SearchSession>>& search;
        const Observable<StoreDamage>& storeDamage;
        const ThreadPaneModel& threadPane;
        const bool& hasSeenSidebar;
        const Locale& locale;
        const asio::any_io_executor& mainExecutor;
    };

    InboxStatus(Fields fields, Wait upToDateWait, Wait syncLineWait);
    // Its timers stop with it.
    ~InboxStatus();
    InboxStatus(const InboxStatus&) = delete;
    InboxStatus& operator=(const InboxStatus&) = delete;

    // The inbox model's own ownership, which the timers hold weakly: one that ends after the model
    // went changes nothing.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

    // The most urgent status: a damaged mail database, a full disk, an account to sign in again,
    // offline, an account's sync issue, an account whose last step failed, the database this run
    // repaired (for the whole run, so that it is seen however soon the mail is back), the first
    // sync, else the running sync's progress.
    [[nodiscard]] std::optional<std::string> statusNotice() const;
    // The sidebar footer's line: the notice, else how many accounts sync.
    [[nodiscard]] std::optional<std::string> statusLine() const;
    [[nodiscard]] std::optional<SyncStatus> syncStatus() const;
    [[nodiscard]] std::optional<SyncLine> syncLine() const;
    // What the first section header shows: the sync status while no search is open.
    [[nodiscard]] std::optional<std::string> stackStatus() const;
    static constexpr std::string_view kDamagedLine = "The mail database is damaged.";
    static constexpr std::string_view kRepairedLine =
        "The damaged mail database was kept aside; your mail syncs again from Gmail.";
    // "Getting your mail · 1,250 of 4,000", "Loading older mail · 33%".
    [[nodiscard]] static std::string progressLine(const SyncProgressSummary& progress, const Locale& locale);
    // After a new sidebar snapshot was stored, with the progress of the one it replaced: starts
    // the progress line's delay, or the "Up to date" moment when a sync just ended.
    void noteSyncProgress(const SyncProgressSummary& previous);
    // `liveSyncCount` = the accounts of the sidebar whose sync runs.
    void updateLiveSyncCount();

    Observable<bool> isShowingUpToDate;
    std::optional<Task> upToDateTask{};
    Wait upToDateWait;
    Observable<int> liveSyncCount;
    Observable<bool> isProgressLineDue;
    std::optional<Task> progressLineTask{};
    Wait syncLineWait;

private:
    void scheduleProgressLine();
    // Shares the inbox model's ownership: this lives exactly as long as its owner.
    [[nodiscard]] std::weak_ptr<InboxStatus> weakSelf();

    Fields fields_;
    std::weak_ptr<const void> owner_;

public:
    // `statusLine()`, computed again whenever a value it is read from changes: what the sidebar's
    // footer draws, and the list beside a compact sidebar. Declared last, as it reads the fields
    // above.
    const Derived<std::optional<std::string>> liveStatusLine;
};

}  // namespace velmo
