#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/design/geometry.hpp"
#include "ui/threadlist/swipe_layers.hpp"
#include "ui/listlayout/row_swipe.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class InboxModel;

// The thread list as the row swipe sees it, free of any toolkit. Points are in the list widget's
// coordinates; rows are the table's.
class SwipeTable {
public:
    using Row = ThreadListLayout::Row;

    virtual ~SwipeTable() = default;

    // The user can reach the list at all (no sheet or full-size state over it).
    [[nodiscard]] virtual bool isReachable() const = 0;
    // The table row under a point, when the point hits the rows themselves and not a header or bar
    // drawn over them; none otherwise.
    [[nodiscard]] virtual std::optional<Row> rowAt(Point point) const = 0;
    // The swipe side of the row's existing view; none when no view is on screen for the row or it
    // is not a drawn thread row.
    [[nodiscard]] virtual std::shared_ptr<SwipeRowState> swipeOfRow(Row row) const = 0;
    [[nodiscard]] virtual double rowWidth(Row row) const = 0;
    // The row a view stands for now; none when it was removed.
    [[nodiscard]] virtual std::optional<Row> rowOfSwipe(const SwipeRowState& swipe) const = 0;
    [[nodiscard]] virtual std::vector<Row> visibleRows() const = 0;
    // Where a tray opened for the row is drawn.
    [[nodiscard]] virtual Rect trayAnchor(Row row) const = 0;
    // The next archive of one row is the thread a swipe already flung off: the table only fades it.
    virtual void noteSwipeDeparture() = 0;
};

// Turns two-finger scroll events on the thread list into row swipes: a horizontal gesture that
// begins over a thread row moves that row's picture, plays the threshold sound when it arms, and
// on release archives the thread (right) or springs back and opens the snooze tray for it (left).
// Everything else goes on to the list unchanged. One per table; main thread only.
class RowSwipeController {
public:
    using Row = ThreadListLayout::Row;

    struct Environment {
        asio::any_io_executor mainExecutor;
        Sleep sleep;  // the departure hold
        std::function<bool()> swipesOnRows = [] { return true; };
        // The desktop's reduce-motion setting, the tokens' switch or the launch option.
        std::function<bool()> reducesMotion = [] { return false; };
    };

    // `table` outlives the controller.
    RowSwipeController(std::shared_ptr<InboxModel> model, SwipeTable& table, Environment environment);
    ~RowSwipeController();
    RowSwipeController(const RowSwipeController&) = delete;
    RowSwipeController& operator=(const RowSwipeController&) = delete;

    // The settings' switch, read as each swipe begins.
    void setSwipesOnRows(std::function<bool()> swipesOnRows) { environment_.swipesOnRows = std::move(swipesOnRows); }
    // One scroll event at a point of the list; true when the swipe took it.
    bool route(const ScrollSample& sample, Point location);
    // A press on a row: leftover layers of an earlier swipe on it end at once, unless it is the row
    // being swiped.
    void clearLeftovers(Row row);
    // The width of the thread row under a point, for scripted swipes.
    [[nodiscard]] std::optional<double> rowWidth(Point location) const;

    [[nodiscard]] const RowSwipeArbiter& arbiter() const noexcept { return arbiter_; }
    [[nodiscard]] const std::optional<RowSwipe>& swipe() const noexcept { return swipe_; }
    [[nodiscard]] const std::optional<ThreadID>& thread() const noexcept { return thread_; }
    [[nodiscard]] const std::optional<ThreadID>& departingThread() const noexcept { return departingThread_; }

private:
    struct Found {
        ThreadID thread;
        std::shared_ptr<SwipeRowState> view;
        double width = 0;
    };

    [[nodiscard]] std::optional<Found> threadRow(Point location) const;
    void begin(const Found& found, double dx, double time);
    void track(double dx, double time);
    void release(double time);
    void cancel(double velocity);
    void clear();
    // The swiped row view while it still shows the swiped thread.
    [[nodiscard]] std::shared_ptr<SwipeRowState> liveView() const;
    [[nodiscard]] std::optional<Row> rowOf(const ThreadID& thread) const;
    void holdDeparture(const ThreadID& thread, const std::shared_ptr<SwipeRowState>& view);

    std::shared_ptr<InboxModel> model_;
    SwipeTable& table_;
    Environment environment_;
    RowSwipeArbiter arbiter_;
    std::optional<RowSwipe> swipe_;
    std::weak_ptr<SwipeRowState> rowView_;
    std::optional<ThreadID> thread_;
    std::optional<ThreadID> departingThread_;
    std::vector<Task> holds_;
    // Tasks hold this weakly: a hold that outlives the controller does nothing.
    std::shared_ptr<RowSwipeController*> self_;
};

}  // namespace velmo
