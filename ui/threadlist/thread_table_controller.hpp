#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <asio/any_io_executor.hpp>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/design/layout.hpp"
#include "ui/threadlist/table_host.hpp"
#include "ui/triage/list_change.hpp"
#include "ui/values/thread_list_layout.hpp"
#include "ui/values/thread_query.hpp"

namespace velmo {

class InboxModel;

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
        // The cold-start "rows loaded" mark; the process's timing when empty.
        std::function<void(std::int64_t threadCount)> markRowsLoaded{};
        // The jump timer's "shown" mark; the process's timer when empty.
        std::function<void()> markShown{};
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
    // The pointer's row; refreshes the row that lost it and the one that gained it.
    void setHoveredRow(std::optional<Row> row);
    // Hover from a point in document coordinates, as the pointer moves.
    void updateHover(std::optional<Point> point);

    // What the rows show, for the host.
    [[nodiscard]] const ThreadListLayout& layout() const noexcept { return layout_; }
    [[nodiscard]] std::optional<Row> selectedRow() const noexcept { return selectedRow_; }
    [[nodiscard]] const RowSet& extendedRows() const noexcept { return extendedRows_; }
    [[nodiscard]] bool showsFocusRing() const noexcept { return showsFocusRing_; }
    [[nodiscard]] std::optional<Row> hoveredRow() const noexcept { return hoveredRow_; }
    [[nodiscard]] Density density() const noexcept { return density_; }
    [[nodiscard]] const std::optional<std::string>& stackStatus() const noexcept { return stackStatus_; }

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
    Density density_;
    // Tasks hold this weakly: a task that outlives the controller does nothing.
    std::shared_ptr<ThreadTableController*> self_;
};

}  // namespace velmo
