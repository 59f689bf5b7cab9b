#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/threadlist/swipe_layers.hpp"
#include "ui/design/layout.hpp"
#include "ui/threadlist/table_host.hpp"
#include "ui/triage/list_change.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Clipboard;
class InboxModel;
class TableRowView;

// Row views the thread list has drawn since the process started: a row view counts each time it is
// drawn for a row that looks different from what it showed. The scroll benchmark reads it.
[[nodiscard]] std::int64_t& threadTableRowsMade();

// Keeps the thread list widget in step with the inbox model. It holds a copy of what it last
// applied, so each update decides between doing nothing, refreshing a few rows, animating rows in
// and out, or reloading. The model owns the selection: the table only mirrors it and reports back
// single-row selections the user made in the table. Main thread only.
class ThreadTableController {
public:
    using Row = ThreadListLayout::Row;
    using RowSet = ThreadListLayout::RowSet;
    using Density = Layout::RowDensity;

    // Row heights by kind.
    static constexpr double kHeaderHeight = 56;
    static constexpr double kHeaderHeightWithStatus = 76;
    static constexpr double kDateHeaderHeight = 32;
    static constexpr double kFooterHeight = 64;
    // Room below the last row for the bars laid over the list's foot.
    static constexpr double kBottomInset = 72;
    // Hover pauses while the list scrolls and comes back this long after the last step.
    static constexpr Duration kHoverSettleDelay = std::chrono::milliseconds(120);
    // A list not yet in a window retries taking the keyboard this often, this far apart.
    static constexpr int kFocusAttempts = 50;
    static constexpr Duration kFocusRetryDelay = std::chrono::milliseconds(20);
    static constexpr double kChangeDuration = 0.22;
    static constexpr double kUnsubscribeDuration = 0.32;
    static constexpr double kReducedMotionFade = 0.15;

    struct Environment {
        asio::any_io_executor mainExecutor;
        Sleep sleep;  // the hover settle and the focus retries
        // The desktop's reduce-motion setting or the launch option.
        std::function<bool()> reducesMotion = [] { return false; };
        double momentSlowdown = 1;
        // The launch option that starts the scroll benchmark once the list has its keyboard.
        bool runsScrollBenchmark = false;
        std::function<void(Row rows)> startScrollBenchmark = [](Row) {};
        // The practice scenario that opens at the end of the list.
        std::function<bool()> opensAtEnd = [] { return false; };
        // Whether something the user opened before the rows came (the palette, a tray, the
        // settings) holds the keyboard, which the list's start must then leave where it is.
        std::function<bool()> keyboardHeldElsewhere = [] { return false; };
        // The cold-start "rows loaded" mark; the process's timing when empty.
        std::function<void(std::int64_t threadCount)> markRowsLoaded{};
        // The jump timer's "shown" mark; the process's timer when empty.
        std::function<void()> markShown{};
        // Whether the jump being timed is a search's new query; the process's timer when empty.
        std::function<bool()> timesSearchQuery{};
        // The session's one clipboard, where login codes go; without one nothing is copied.
        std::shared_ptr<Clipboard> clipboard{};
        // Runs model changes made by a click so that they land at once; runs them plainly when empty.
        std::function<void(const std::function<void()>&)> withoutAnimation{};
    };

    // What the list column hands the table at every update.
    struct Inputs {
        int layoutVersion = 0;
        std::optional<Row> selectedRow{};
        RowSet extendedRows{};
        bool showsFocusRing = false;
        Density density = Density::twoLine;
        bool isReachable = true;
        std::optional<std::string> stackStatus{};
    };

    ThreadTableController(std::shared_ptr<InboxModel> model, Environment environment, Density density);
    ThreadTableController(const ThreadTableController&) = delete;
    ThreadTableController& operator=(const ThreadTableController&) = delete;
    ~ThreadTableController();

    // The host is set once, before the first update, and outlives the controller's use of it.
    void attach(TableHost& host);

    // The wrapped view's update, in its order: density, reachability, layout and selection, status.
    void update(const Inputs& inputs);
    void apply(int layoutVersion, std::optional<Row> selectedRow, RowSet extendedRows, bool showsFocusRing);
    void setDensity(Density density);
    void setStackStatus(std::optional<std::string> status);

    // The host's reports.
    // The user changed the table's selection (never called for setSelectedRows).
    void tableSelectionDidChange();
    // The visible rect moved.
    void boundsDidChange();
    // Hover from a point in document coordinates, as the pointer moves (`fade` true) or after a
    // scroll settles (false); none or a point outside the visible rect clears it.
    void updateHover(std::optional<Point> point, bool fade);

    // What the rows show, for the host.
    [[nodiscard]] const ThreadListLayout& layout() const noexcept { return layout_; }
    [[nodiscard]] std::optional<Row> selectedRow() const noexcept { return selectedRow_; }
    [[nodiscard]] const RowSet& extendedRows() const noexcept { return extendedRows_; }
    [[nodiscard]] bool showsFocusRing() const noexcept { return showsFocusRing_; }
    [[nodiscard]] std::optional<Row> hoveredRow() const noexcept { return hoveredRow_; }
    [[nodiscard]] Density density() const noexcept { return density_; }
    [[nodiscard]] const std::optional<std::string>& stackStatus() const noexcept { return stackStatus_; }
    // Whether the model's layout is the one the rows show. Between a change of the model and the
    // update that takes it, the model's sections are not the rows': nothing asks it for a row's section.
    [[nodiscard]] bool showsModelsLayout() const noexcept;

    // Heights come from the row's kind, the density and the status line alone.
    [[nodiscard]] double heightOfRow(Row row) const noexcept;
    [[nodiscard]] double threadRowHeight() const noexcept { return Layout::rowHeightFor(density_); }
    // The top of a row and the sum of all heights, from the layout's runs (no row is visited).
    [[nodiscard]] double topOfRow(Row row) const noexcept;
    [[nodiscard]] double totalHeight() const noexcept { return topOfRow(layout_.count()); }
    // The row at a height of the document; none past the last row or above the first.
    [[nodiscard]] std::optional<Row> rowAtHeight(double y) const noexcept;
    [[nodiscard]] bool isSectionHeaderRow(Row row) const noexcept;
    [[nodiscard]] bool shouldSelectRow(Row row) const noexcept;
    // The height the floating header covers at the top.
    [[nodiscard]] double topInset() const noexcept;

    // The row swipe marks the thread it already moved off screen; the next archive of one row
    // then only fades it.
    void setSwipeDeparture(bool departing) noexcept { swipeDeparting_ = departing; }

    // Scrolls a row of the layout into the part of the list no header or bar covers.
    void reveal(Row row);

    // ---------------------------------------------------------------------------------------
    // Rows: how each row view is filled, hover, the pointer on rows, login codes, "Archive all",
    // swipe actions and the anchors of trays and menus opened for a row (thread_table_rows.cpp).

    // "Copied" stays on a row's chip this long after the last copy.
    static constexpr Duration kCopiedFeedbackDuration = std::chrono::milliseconds(1200);
    // A press that moves this far is a drag.
    static constexpr double kDragDistance = 4;
    // The "Archive all" target: the rightmost part of a date header, the word's width and margin.
    static constexpr double kArchiveAllWord = 96;
    static constexpr double kArchiveAllMargin = 24;
    // Trays and menus opened for a row stand this far in from its left edge.
    static constexpr double kRowAnchorInset = 32;
    // The drag image's top-left corner lies this far up and left of the pointer.
    static constexpr double kDragImageOffset = 12;

    // The keys held during a click: Shift extends the selection, Ctrl toggles a row in it.
    struct PointerModifiers {
        bool shift = false;
        bool ctrl = false;
        bool operator==(const PointerModifiers&) const = default;
    };

    // A drag the pointer started from a row: what it carries and where its image goes, in
    // document coordinates. The drag session itself belongs to the host.
    struct DragStart {
        Row row = 0;
        std::vector<ThreadID> threads;
        std::string subject;  // of the thread at the row; empty when it shows none
        Point imageOrigin{};
    };

    // A row's context menu, asked of whoever builds it. `rows` are those the menu acts on, `anchor`
    // the rectangle in the window where trays it opens stand, `at` where the menu pops up in
    // document coordinates; `copyCode` copies a row's login code as the chip does.
    struct ContextMenuRequest {
        Row row = 0;
        RowSet rows;
        Rect anchor{};
        Point at{};
        std::function<bool(Row, const ThreadID&)> copyCode;
    };
    // Shows the menu and answers whether one opened.
    using ContextMenuHandler = std::function<bool(const ContextMenuRequest&)>;

    // Fills a row's view from the layout and the controller's state; a fill that would change
    // nothing leaves the view as it is.
    void configure(TableRowView& view, Row row);
    // The hovered row; the old row fades out of its hovered look when `fade`.
    void setHoveredRow(std::optional<Row> row, bool fade);
    // A press on the list with the primary button, at a point in document coordinates.
    void press(Point point, PointerModifiers modifiers, int clickCount);
    // The pointer moved with the button held: a drag from the pressed row once it moved far enough,
    // at most one per press.
    [[nodiscard]] std::optional<DragStart> dragTo(Point point);
    // The button came up.
    void release() { dragOrigin_.reset(); }
    // A press with the secondary button: the menu of the row under the point, the row unselected;
    // true when a menu opened.
    bool secondaryPress(Point point);
    [[nodiscard]] bool copyCodeIfChipHit(Row row, Point point);
    // Copies a fresh login code of the row's thread; false for an expired code or none.
    bool copyLoginCode(Row row, const ThreadID& thread);
    [[nodiscard]] bool archiveAllIfHit(Row row, Point point);
    void activateRow(Row row, PointerModifiers modifiers);
    // Archives or snoozes one thread row; false outside the layout or while nothing can act.
    bool performSwipeAction(RowSwipeAction action, Row row);
    // The row in the window's content, moved 32 points in: where trays for the row stand.
    [[nodiscard]] Rect trayAnchor(Row row) const;
    // Asks for the row's menu, popping up at `at`; the row shows hovered while it is open.
    bool contextMenu(Row row, Point at);
    // The selected row's menu, just under the row and 32 points in: the Menu key and Shift+F10.
    void showContextMenuForSelection();
    void setContextMenuHandler(ContextMenuHandler handler) { contextMenuHandler_ = std::move(handler); }
    [[nodiscard]] const std::optional<ThreadID>& copiedCodeThread() const noexcept { return copiedCodeThread_; }
    [[nodiscard]] bool isReachable() const noexcept { return isReachable_; }

private:
    void runWithoutAnimation(const std::function<void()>& changes);
    void refreshExisting(Row row);
    void configureSectionHeader(TableRowView& view, Row row, int section);
    void configureDateHeader(TableRowView& view, Row row, DateBucket bucket);
    void configureThread(TableRowView& view, Row row);
    void configureFooter(TableRowView& view, const ThreadListLayout::Footer& footer);
    [[nodiscard]] bool isInSelection(Row row) const;
    // ---------------------------------------------------------------------------------------

private:
    void animate(const ListChange& change);
    void mirrorSelection();
    void applyStartState();
    void focusTable(int attempt);
    void markShown();
    // The scroll offset a search kept, taken once the search has ended.
    [[nodiscard]] std::optional<double> takeScrollRestore();
    [[nodiscard]] bool isRestoringList() const;
    [[nodiscard]] bool keyboardStaysInSearchField() const;
    // A search's new query waits for its first results: the rows shown until then are the old ones.
    [[nodiscard]] bool awaitsSearchResults() const;
    void refreshIfListed(Row row);

    std::shared_ptr<InboxModel> model_;
    Environment environment_;
    TableHost* host_ = nullptr;
    ThreadListLayout layout_;
    int layoutVersion_ = -1;
    std::optional<Row> selectedRow_;
    RowSet extendedRows_;
    bool showsFocusRing_ = false;
    std::optional<Row> hoveredRow_;
    std::optional<std::string> stackStatus_;
    std::optional<ThreadQuery> query_;
    bool didApplyStartState_ = false;
    std::optional<Task> hoverTask_;
    std::optional<Task> focusTask_;
    bool isMirroringSelection_ = false;
    bool swipeDeparting_ = false;
    bool isReachable_ = true;
    std::optional<ThreadID> copiedCodeThread_;
    std::optional<Task> copiedCodeTask_;
    // Where the current press began, while a drag may still start from it.
    std::optional<std::pair<Row, Point>> dragOrigin_;
    ContextMenuHandler contextMenuHandler_;
    Density density_;
    // Tasks hold this weakly: a task that outlives the controller does nothing.
    std::shared_ptr<ThreadTableController*> self_;
};

}  // namespace velmo
