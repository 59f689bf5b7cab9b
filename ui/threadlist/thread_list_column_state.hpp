#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/sync_status.hpp"
#include "ui/observation/lazy_derived.hpp"

namespace velmo {

// What the middle column reads of the inbox model in one evaluation: every rule below decides
// from these values alone.
struct ThreadListColumnFacts {
    InboxModel::Content content = InboxModel::Content::waiting();
    bool isSearching = false;
    bool filtersActive = false;
    bool hasCurrentAccount = false;
    bool isFromTrayOpen = false;
    bool isListAtTop = true;
    // The list as it was before a search is on its way back.
    bool isRestoringList = false;
    bool offersAddAccount = false;
    bool showsEmptyInboxStamp = false;
    bool showsTodos = false;
    std::optional<InboxModel::EmptyStateAction> emptyStateAction{};
    int emptyInboxMoment = 0;
    // The sync status's line: over the skeleton and the empty state, and the table's stack status.
    std::optional<std::string> syncStatusText{};
    std::optional<SyncLine> syncLine{};
    // The open search has completions to offer.
    bool hasSuggestions = false;
    bool isRetrying = false;
    // The list failed on a damaged mail database the session can repair: the failed state
    // offers the repair.
    bool storeIsDamaged = false;
    // An account's sign-in runs: the add-account offer waits for it.
    bool isSigningIn = false;

    // The sign-in is the accounts' own, not the model's: `isSigningIn` stays false here.
    [[nodiscard]] static ThreadListColumnFacts read(const InboxModel& model);
    bool operator==(const ThreadListColumnFacts&) const = default;
};

// The column's facts, read again when the column draws after a value they are read from announced
// a change: the model's, the attached to-do list's place and the sign-in (none: no sign-in runs).
// Every value the reading depends on announces, so what the column draws is never older than the
// model. The model and the sign-in must outlive it; main thread only.
class ThreadListColumnValues {
public:
    ThreadListColumnValues(const InboxModel& model, const Observable<bool>* signingIn);
    ThreadListColumnValues(const ThreadListColumnValues&) = delete;
    ThreadListColumnValues& operator=(const ThreadListColumnValues&) = delete;

    [[nodiscard]] const LazyDerived<ThreadListColumnFacts>& facts() const noexcept { return facts_; }

private:
    // A to-do list is attached after the model is made: its place is followed from then on.
    void followTodos();

    const InboxModel& model_;
    LazyDerived<ThreadListColumnFacts> facts_;
    Subscription todosChange_;
    Subscription todoPlace_;
    Subscription signingIn_;
};

// The filter chips show while a search is open, a filter is on, one account is chosen or the From
// tray is open; otherwise only at the top of a list with threads, so they fade once it scrolls.
[[nodiscard]] bool showsFilterChips(const ThreadListColumnFacts& facts) noexcept;

// The chips row keeps its height whether it shows or not, so the list never jumps.
inline constexpr double kChipsRowHeight = 52;
inline constexpr double kSearchingChipsRowHeight = 36;
inline constexpr double kSearchFieldRowHeight = 52;
[[nodiscard]] constexpr double chipsRowHeight(bool isSearching) noexcept {
    return isSearching ? kSearchingChipsRowHeight : kChipsRowHeight;
}

// The view in front of the thread table.
enum class ListStateView {
    clear,           // the table shows through
    skeleton,        // the first sync, with the status overlay
    failed,          // the failed load, with retry (or a damaged database's repair, with its words)
    recentSearches,  // an open search with nothing typed
    searchEmpty,     // a search that found nothing
    connectAccount,  // no account yet: the add-account offer
    emptyState,      // an empty list, with its action and stamp, and the status overlay
};

// The list area: whether the table is built and seen, and what stands in front of it.
struct ListArea {
    // Built also while a search is open or the pre-search list is being restored, so that its
    // rows, selection and scroll position are still there when the search ends.
    bool buildsTable = false;
    // Seen, reachable and heard only with threads to show.
    bool showsTable = false;
    ListStateView state = ListStateView::clear;
    // The sync status line laid over the state view.
    std::optional<std::string> statusOverlay{};
    // The empty state's words (also those of an empty search).
    std::string title{};
    std::optional<std::string> detail{};
    bool operator==(const ListArea&) const = default;
};

[[nodiscard]] ListArea listArea(const ThreadListColumnFacts& facts);

// The failed state's words and button for a damaged mail database.
inline constexpr std::string_view kDamagedStoreTitle = InboxStatus::kDamagedLine;
inline constexpr std::string_view kDamagedStoreDetail =
    "Repair keeps it aside, gets your mail again from Gmail and keeps the drafts it can still read.";
inline constexpr std::string_view kRepairTitle = "Repair";
inline constexpr std::string_view kRepairingTitle = "Repairing";

// The empty state's button: "Choose inbox labels" or "Show All mail"; none without an action.
[[nodiscard]] std::optional<std::string> emptyStateActionTitle(const ThreadListColumnFacts& facts);

// The thin progress line over the list: none while a search is open.
[[nodiscard]] std::optional<SyncLine> progressLine(const ThreadListColumnFacts& facts);

// The last emptying of the inbox whose stamp has landed: the stamp lands once per emptying, never
// again when the empty state is left and shown again, and once more after a later emptying.
class LandedMoment {
public:
    struct Stamp {
        bool lands = false;
        // The emptying read when the stamp was offered; `land` records it.
        int moment = 0;
        bool operator==(const Stamp&) const = default;
    };

    // The stamp to show now; none unless the model shows one.
    [[nodiscard]] std::optional<Stamp> stamp(const ThreadListColumnFacts& facts) const;
    // The stamp's landing began.
    void land(int moment) noexcept { value_ = moment; }
    [[nodiscard]] int value() const noexcept { return value_; }

private:
    int value_ = 0;
};

}  // namespace velmo
