#pragma once
#include <gtkmm/eventcontrollerscroll.h>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/threadlist/row_swipe_controller.hpp"
#include "ui/threadlist/scroll_phases.hpp"

namespace velmo {

class InboxModel;
class RowSwipeFrame;
class ThreadTableView;

// The thread list's row swipes: its scroll events, caught before the list scrolls, get gesture
// phases (the toolkit's where it has them, else made up from the events' timing) and go to the
// `RowSwipeController`; the rows are the `RowSwipeFrame`s the list wraps its thread rows in.
// Made by the table, which it outlives not. Main thread only.
class ThreadTableSwipes final : private SwipeTable {
public:
    // One wheel step of a smooth scroll, when the toolkit counts in wheel steps, in points.
    static constexpr double kWheelStep = 50;

    ThreadTableSwipes(ThreadTableView& table, std::shared_ptr<InboxModel> model,
                      RowSwipeController::Environment environment);
    ~ThreadTableSwipes() override;
    ThreadTableSwipes(const ThreadTableSwipes&) = delete;
    ThreadTableSwipes& operator=(const ThreadTableSwipes&) = delete;

    [[nodiscard]] RowSwipeController& controller() noexcept { return controller_; }
    // What the list's scroll events say, as the toolkit's handlers hand it on (scripted swipes come
    // in the same way): fingers touched the touchpad; one scroll event at a point of the table, its
    // deltas as the toolkit gives them (positive scrolls right and down), true when a row swipe
    // took it; the fingers left.
    void scrollBegan();
    bool scroll(const ScrollInput& input, Point location);
    void scrollEnded();

    // The drawn thread rows on screen with the rows they stand for.
    [[nodiscard]] std::vector<std::pair<RowSwipeFrame*, Row>> frames() const;

private:
    // SwipeTable
    bool isReachable() const override;
    std::optional<Row> rowAt(Point point) const override;
    std::shared_ptr<SwipeRowState> swipeOfRow(Row row) const override;
    double rowWidth(Row row) const override;
    std::optional<Row> rowOfSwipe(const SwipeRowState& swipe) const override;
    std::vector<Row> visibleRows() const override;
    Rect trayAnchor(Row row) const override;
    void noteSwipeDeparture() override;

    bool route(const ScrollSample& sample, Point location);
    void scheduleEnd();
    [[nodiscard]] RowSwipeFrame* frameOfRow(Row row) const;

    ThreadTableView& table_;
    RowSwipeController controller_;
    ScrollPhases phases_;
    Point lastLocation_;
    Glib::RefPtr<Gtk::EventControllerScroll> scrollEvents_;
    sigc::connection endTimer_;
};

}  // namespace velmo
