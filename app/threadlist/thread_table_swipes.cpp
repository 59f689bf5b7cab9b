/*
 * Turns scroll events over the thread table into samples for the row swipe controller, and answers
 * that controller's questions about which rows are drawn and where. Each event passes through
 * scroll(), where phases_ splits it into samples, and route() hands those on one at a time. A
 * gesture ends on the toolkit's scroll-end signal or, when events just stop, on a one-shot timer.
 * Neither of these carries a position, so both reuse lastLocation_. Row lookups walk the live
 * widgets on every call, so a row number should not be kept across list changes.
 */
#include "app/threadlist/thread_table_swipes.hpp"

#include <gtk/gtk.h>

#include <glibmm/main.h>
#include <gtkmm/root.h>
#include <gtkmm/window.h>

#include "app/threadlist/row_swipe_frame.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

namespace {

// Every drawn thread row under `widget`.
void collectSwipeFrames(Gtk::Widget& widget, std::vector<RowSwipeFrame*>& found) {
    // The walk stops at a frame, so a frame nested inside another is not reported.
    if (auto* frame = dynamic_cast<RowSwipeFrame*>(&widget)) {
        found.push_back(frame);
        return;
    }
    for (auto* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        collectSwipeFrames(*child, found);
    }
}

}  // namespace

ThreadTableSwipes::ThreadTableSwipes(ThreadTableView& table, std::shared_ptr<InboxModel> model,
                                     RowSwipeController::Environment environment)
    : table_(table), controller_(std::move(model), *this, std::move(environment)) {
    scrollEvents_ = Gtk::EventControllerScroll::create();
    scrollEvents_->set_flags(Gtk::EventControllerScroll::Flags::BOTH_AXES);
    // Ahead of the scrolled window's own handling, so a taken swipe never scrolls the list.
    scrollEvents_->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    scrollEvents_->signal_scroll_begin().connect([this] { scrollBegan(); });
    scrollEvents_->signal_scroll_end().connect([this] { scrollEnded(); });
    scrollEvents_->signal_scroll().connect(
        [this](double dx, double dy) {
            GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(scrollEvents_->gobj()));
            if (!event) return false;
            ScrollInput input;
            input.isDiscrete = gdk_scroll_event_get_direction(event) != GDK_SCROLL_SMOOTH;
            input.isStop = gdk_scroll_event_is_stop(event);
            // Only smooth deltas counted in wheel units are scaled: 0.5 becomes half of
            // kWheelStep. Discrete steps and surface-unit deltas keep their value.
            const double step =
                gtk_event_controller_scroll_get_unit(scrollEvents_->gobj()) == GDK_SCROLL_UNIT_WHEEL && !input.isDiscrete
                    ? kWheelStep
                    : 1;
            input.dx = dx * step;
            input.dy = dy * step;
            // GDK stamps events in milliseconds and the samples use seconds, so 1500 becomes 1.5.
            input.time = static_cast<double>(gdk_event_get_time(event)) / 1000;
            // The event's place on the surface, in the table's coordinates.
            double x = 0;
            double y = 0;
            gdk_event_get_position(event, &x, &y);
            // The surface can start outside the native widget's own origin. Subtracting the
            // transform first turns a surface x of 120 with an origin of 20 into 100 in the native
            // widget, which is then translated to the table.
            auto* native = GTK_WIDGET(gtk_widget_get_native(GTK_WIDGET(table_.gobj())));
            double originX = 0;
            double originY = 0;
            if (native) gtk_native_get_surface_transform(GTK_NATIVE(native), &originX, &originY);
            double tableX = x;
            double tableY = y;
            if (native) gtk_widget_translate_coordinates(native, GTK_WIDGET(table_.gobj()), x - originX, y - originY, &tableX, &tableY);
            return scroll(input, Point{tableX, tableY});
        },
        false);
    table_.scroller().add_controller(scrollEvents_);
}

ThreadTableSwipes::~ThreadTableSwipes() {
    // The timer's callback holds a bare this, so it must not outlive the object; the same goes for
    // the scroll handlers removed next.
    endTimer_.disconnect();
    table_.scroller().remove_controller(scrollEvents_);
}

void ThreadTableSwipes::scrollBegan() { phases_.toolkitBegan(); }

void ThreadTableSwipes::scrollEnded() {
    if (const auto ended = phases_.toolkitEnded()) route(*ended, lastLocation_);
}

bool ThreadTableSwipes::scroll(const ScrollInput& input, Point location) {
    lastLocation_ = location;
    // The fingers' travel: with natural scrolling they move against the scroll.
    ScrollInput fingers = input;
    fingers.dx = -input.dx;
    fingers.dy = -input.dy;
    bool taken = false;
    // route() stands left of the || so that it runs for each sample, even after an earlier one was
    // taken. The other way round, the short circuit would drop the later ones.
    for (const ScrollSample& sample : phases_.feed(fingers)) taken = route(sample, location) || taken;
    scheduleEnd();
    return taken;
}

bool ThreadTableSwipes::route(const ScrollSample& sample, Point location) {
    const bool wasSwiping = controller_.swipe().has_value();
    // Looked up before the controller sees the sample, and only when no swipe is running, because
    // the row matters only if this sample starts one.
    const std::optional<Row> under = wasSwiping ? std::nullopt : rowAt(location);
    const bool taken = controller_.route(sample, location);
    const bool swiping = controller_.swipe().has_value();
    // Hover follows the pointer only in the active window, and the hover fill is the moving row's
    // card: elsewhere the swiped row takes it for as long as its swipe runs.
    const auto* window = dynamic_cast<const Gtk::Window*>(table_.list().get_root());
    if (swiping != wasSwiping && (window == nullptr || !window->is_active())) {
        table_.controller().setHoveredRow(swiping ? under : std::nullopt, !swiping);
    }
    return taken;
}

void ThreadTableSwipes::scheduleEnd() {
    // Each scroll event replaces the pending timer, so it fires only after a full quiet period.
    endTimer_.disconnect();
    const auto deadline = phases_.endDeadline();
    if (!deadline) return;
    endTimer_ = Glib::signal_timeout().connect(
        [this] {
            // The deadline is read again because the gesture may have ended since the timer was
            // set. Passing the deadline itself as the time keeps a slightly early or late firing
            // from mattering.
            if (const auto deadline = phases_.endDeadline()) {
                if (const auto ended = phases_.idle(*deadline)) route(*ended, lastLocation_);
            }
            return false;
        },
        static_cast<unsigned>(ScrollPhases::kQuietToEnd * 1000));
}

std::vector<std::pair<RowSwipeFrame*, ThreadTableSwipes::Row>> ThreadTableSwipes::frames() const {
    std::vector<RowSwipeFrame*> found;
    collectSwipeFrames(table_.list(), found);
    std::vector<std::pair<RowSwipeFrame*, Row>> rows;
    const double top = table_.scroller().get_vadjustment()->get_value();
    for (RowSwipeFrame* frame : found) {
        // Being mapped is the test here, not overlapping the viewport.
        if (!frame->get_mapped()) continue;
        double x = 0;
        double y = 0;
        // The frame's middle is used, clear of the edges shared with neighbouring rows. With a
        // scroll offset of 400, a frame 60 high at y 90 gives 120, then document height 520.
        if (!frame->translate_coordinates(table_.list(), 0, frame->get_height() / 2.0, x, y)) continue;
        if (const auto row = table_.controller().rowAtHeight(y + top)) rows.emplace_back(frame, *row);
    }
    return rows;
}

RowSwipeFrame* ThreadTableSwipes::frameOfRow(Row row) const {
    for (const auto& [frame, shown] : frames()) {
        if (shown == row) return frame;
    }
    return nullptr;
}

bool ThreadTableSwipes::isReachable() const { return table_.list().get_focusable(); }

std::optional<ThreadTableSwipes::Row> ThreadTableSwipes::rowAt(Point point) const {
    // Only the rows themselves: not the floating header or anything else laid over them.
    auto* hit = table_.pick(point.x, point.y, Gtk::PickFlags::DEFAULT);
    bool inRows = false;
    // Climbs from the topmost widget at the point. Reaching the table without passing the list
    // means something laid over the rows was hit.
    for (auto* at = hit; at != nullptr && at != &table_; at = at->get_parent()) {
        if (at == &table_.list()) inRows = true;
    }
    if (!inRows) return std::nullopt;
    double x = 0;
    double y = 0;
    if (!table_.translate_coordinates(table_.list(), point.x, point.y, x, y)) return std::nullopt;
    return table_.controller().rowAtHeight(y + table_.scroller().get_vadjustment()->get_value());
}

std::shared_ptr<SwipeRowState> ThreadTableSwipes::swipeOfRow(Row row) const {
    auto* frame = frameOfRow(row);
    return frame ? frame->swipe() : nullptr;
}

double ThreadTableSwipes::rowWidth(Row row) const {
    auto* frame = frameOfRow(row);
    // A row with no drawn frame has width 0, so callers must not divide by the result unchecked.
    return frame ? frame->get_width() : 0;
}

std::optional<ThreadTableSwipes::Row> ThreadTableSwipes::rowOfSwipe(const SwipeRowState& swipe) const {
    for (const auto& [frame, row] : frames()) {
        // Matched by address, so an equal copy of the state finds no row.
        if (frame->swipe().get() == &swipe) return row;
    }
    return std::nullopt;
}

std::vector<ThreadTableSwipes::Row> ThreadTableSwipes::visibleRows() const {
    std::vector<Row> rows;
    for (const auto& [frame, row] : frames()) rows.push_back(row);
    return rows;
}

Rect ThreadTableSwipes::trayAnchor(Row row) const { return table_.controller().trayAnchor(row); }

void ThreadTableSwipes::noteSwipeDeparture() { table_.controller().setSwipeDeparture(true); }

}  // namespace velmo
