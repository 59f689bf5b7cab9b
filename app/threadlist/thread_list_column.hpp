#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gtk/frame_start_call.hpp"
#include "platform/async/task.hpp"
#include "ui/design/geometry.hpp"
#include "ui/observation/observable.hpp"
#include "ui/threadlist/thread_context_menu.hpp"
#include "ui/threadlist/thread_list_column_state.hpp"
#include "ui/threadlist/thread_table_controller.hpp"

namespace velmo {

class AccountNotices;
class AccountsController;
class Clipboard;
class ConnectAccountStateView;
class EmptyStateView;
class FailedStateView;
class FrameAnimator;
class InboxModel;
class NextPaintCall;
class SyncProgressLine;
class SyncStatusText;
class ThreadContextMenuView;
class ThreadTableView;
class TriageBar;

// The middle column of the main window: the search field's row while a search is open, the filter
// chips' row (kept at its height while hidden), the completions' row, the list area and the
// window's status text, with the to-do list and the bottom stack (account notices, notification
// prompt, outgoing pill, triage bar) laid over it. The list area holds the thread table and, in
// front of it, the view that fits the inbox's content: nothing, the skeleton of a first sync, the
// failure with its retry, recent searches, an empty search, the add-account offer or the empty
// state with its stamp; the sync progress line lies over it without ever taking a click. The table
// stays built, only unseen, during a search and while the list before it comes back, so its
// rows, selection and scroll position are there when the search ends. It also shows the thread
// context menu. Follows the model; main thread only.
class ThreadListColumn : public Gtk::Overlay {
public:
    struct Inputs {
        std::shared_ptr<InboxModel> model;
        ThreadTableController::Environment tableEnvironment;
        Layout::RowDensity density = Layout::RowDensity::twoLine;
        // The add-account offer and the account notices; none: neither shows.
        std::shared_ptr<AccountsController> accounts{};
        // Where the menu's copies go: the session's clipboard.
        std::shared_ptr<Clipboard> clipboard{};
        bool reduceMotion = false;
    };

    explicit ThreadListColumn(Inputs inputs);
    ~ThreadListColumn() override;
    ThreadListColumn(const ThreadListColumn&) = delete;
    ThreadListColumn& operator=(const ThreadListColumn&) = delete;

    // False while the window hides the column or the settings cover it: the table takes no keys.
    void setReachable(bool reachable);
    // The window's status text under the list, at most two lines; none leaves no row.
    void setStatusLine(std::optional<std::string> line);
    // Draws the column's facts now; the model's changes do it on the next idle turn by themselves.
    void refresh();

    // Opens the row's context menu pointing at `rect` (the row's rectangle in the column's
    // coordinates); false when the row offers none. The row gestures and the menu key call it.
    bool showContextMenu(ThreadListLayout::Row row, Rect rect);
    // The selection's menu under the selected row, as the Menu key and Shift+F10 open it.
    bool showSelectionMenu();

    // Places other views fill: the search field, the filter chips, the completions (shown only
    // while the search has suggestions), recent searches, an empty search's view, the to-do list,
    // the notification prompt and the outgoing pill.
    [[nodiscard]] Gtk::Box& searchFieldSlot() noexcept { return searchFieldRow_; }
    [[nodiscard]] Gtk::Box& filterChipsSlot() noexcept { return chipsRow_; }
    [[nodiscard]] Gtk::Box& completionsSlot() noexcept { return completionsRow_; }
    [[nodiscard]] Gtk::Box& recentSearchesSlot() noexcept { return recentSearches_; }
    [[nodiscard]] Gtk::Box& searchEmptySlot() noexcept { return searchEmpty_; }
    [[nodiscard]] Gtk::Box& todoSlot() noexcept { return todo_; }
    [[nodiscard]] Gtk::Box& notificationPromptSlot() noexcept { return notificationPrompt_; }
    [[nodiscard]] Gtk::Box& outgoingPillSlot() noexcept { return outgoingPill_; }

    // What the column shows now.
    [[nodiscard]] ThreadTableView& table() noexcept { return *table_; }
    [[nodiscard]] TriageBar& triageBar() noexcept { return *triageBar_; }
    [[nodiscard]] AccountNotices* accountNotices() noexcept { return notices_.get(); }
    [[nodiscard]] ThreadContextMenuView& contextMenu() noexcept { return *menu_; }
    [[nodiscard]] const ListArea& listArea() const noexcept { return area_; }
    [[nodiscard]] Gtk::Box& mailColumn() noexcept { return column_; }
    [[nodiscard]] Gtk::Widget* stateView() noexcept { return stateView_; }
    [[nodiscard]] EmptyStateView* emptyState() noexcept { return emptyState_.get(); }
    [[nodiscard]] FailedStateView* failedState() noexcept { return failed_.get(); }
    [[nodiscard]] ConnectAccountStateView* connectAccount() noexcept { return connect_.get(); }
    [[nodiscard]] SyncStatusText* statusOverlay() noexcept { return statusText_.get(); }
    [[nodiscard]] SyncProgressLine* progressLine() noexcept { return progress_.get(); }
    [[nodiscard]] Gtk::Widget& progressLayer() noexcept { return progressLayer_; }
    [[nodiscard]] Gtk::Label& statusLabel() noexcept { return statusLine_; }
    [[nodiscard]] const LandedMoment& landedMoment() const noexcept { return landed_; }
    [[nodiscard]] const ThreadListColumnValues& values() const noexcept { return *values_; }

    // Adds an account from the connect-account offer: nothing while a sign-in runs; otherwise the
    // last failure goes and a sign-in starts.
    void addAccount();

    // What floats over the window in front of the column's foot (the new mail's card), or none:
    // where it covers the place of the bars at the list's foot, they stand on its top edge
    // instead, so no chip is hidden under it. Call `coverMoved` when it is placed anew.
    void setFootCover(std::function<Gtk::Widget*()> cover) { footCover_ = std::move(cover); }
    void coverMoved() { queue_allocate(); }

private:
    // The deferred turn: draws the facts unless they are those drawn last.
    void refreshChanged();
    void applyChips(const ThreadListColumnFacts& facts);
    void applyListArea(const ThreadListColumnFacts& facts);
    void applyProgress(const ThreadListColumnFacts& facts);
    void applyTodos(const ThreadListColumnFacts& facts);
    void replaceState(ListStateView state, const ThreadListColumnFacts& facts);
    void showState(ListStateView state, Gtk::Widget* view);
    [[nodiscard]] Gtk::Widget* makeState(const ThreadListColumnFacts& facts);
    [[nodiscard]] bool reduced() const;
    // The row's rectangle in the column and in the window; none off the layout.
    [[nodiscard]] std::optional<std::pair<Rect, Rect>> rowRects(ThreadListLayout::Row row);
    bool openRowMenu(const ThreadTableController::ContextMenuRequest& request);
    // The bottom stack's place when the foot cover stands over it; false leaves the overlay's own.
    bool placeOverCover(Gtk::Widget* child, Gdk::Rectangle& place);

    std::shared_ptr<InboxModel> model_;
    std::shared_ptr<AccountsController> accounts_;
    std::shared_ptr<Clipboard> clipboard_;
    bool reduceMotion_;
    bool reachable_ = true;
    ListArea area_{};
    LandedMoment landed_{};
    std::optional<ListStateView> shownState_{};
    // The facts the column was last drawn from; none while a drawing is due whatever they are.
    std::optional<ThreadListColumnFacts> drawn_{};

    Gtk::Box column_{Gtk::Orientation::VERTICAL};
    Gtk::Box searchFieldRow_;
    Gtk::Box chipsRow_;
    Gtk::Box completionsRow_;
    Gtk::Overlay listArea_;
    Gtk::Box tableLayer_;
    std::unique_ptr<ThreadTableView> table_;
    Gtk::Box stateLayer_;
    Gtk::Widget* stateView_ = nullptr;
    Gtk::Box recentSearches_;
    Gtk::Box searchEmpty_;
    std::unique_ptr<Gtk::Widget> skeleton_;
    std::unique_ptr<FailedStateView> failed_;
    std::unique_ptr<ConnectAccountStateView> connect_;
    std::unique_ptr<EmptyStateView> emptyState_;
    // The stamp and the action title the empty state was made with.
    std::pair<std::optional<LandedMoment::Stamp>, std::optional<std::string>> emptyStateMade_{};
    Gtk::Box statusLayer_;
    std::unique_ptr<SyncStatusText> statusText_;
    Gtk::Box progressLayer_;
    std::unique_ptr<SyncProgressLine> progress_;
    Gtk::Label statusLine_;
    Gtk::Box todo_;
    // The thread list takes back the keyboard the to-do list let go of, once it is laid out again.
    std::unique_ptr<NextPaintCall> tableKeyboard_;
    std::unique_ptr<Gtk::Box> bottomStack_;
    std::function<Gtk::Widget*()> footCover_;
    std::unique_ptr<AccountNotices> notices_;
    Gtk::Box notificationPrompt_;
    Gtk::Box outgoingPill_;
    std::unique_ptr<TriageBar> triageBar_;
    std::unique_ptr<FrameAnimator> tableFade_;
    std::unique_ptr<FrameAnimator> stateFade_;
    std::unique_ptr<FrameAnimator> progressFade_;
    std::unique_ptr<ThreadContextMenuView> menu_;
    // At the idle turn or the frame's start that takes the table's change, whichever comes first:
    // the table and the rows above it land in one frame. A restored list laid out under a search
    // field that goes only in the next frame would keep its anchor row at the same fraction of a
    // taller view and stand a few pixels off its offset.
    FrameStartCall refresh_{*this, [this] { refreshChanged(); }};
    // What the column shows, read from the model; declared after the frame call its change requests.
    std::unique_ptr<ThreadListColumnValues> values_;
    Subscription facts_;
};

}  // namespace velmo
