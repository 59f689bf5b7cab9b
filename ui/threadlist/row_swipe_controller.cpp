/*
 * Turns horizontal scroll gestures over thread rows into swipes that archive a thread or open its
 * snooze tray. route feeds each sample to the arbiter, whose decision starts, moves, releases or
 * cancels the one swipe held in swipe_, rowView_ and thread_; these are set together in begin and
 * reset together in clear. An archive outlives that state: a delayed task puts the row back if the
 * thread is still shown. Views are held weakly and checked against the thread, since a view can
 * pass to another one.
 */
#include "ui/threadlist/row_swipe_controller.hpp"

#include <algorithm>
#include <utility>

#include "ui/inbox/inbox_model.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {

// Delayed tasks hold self_ weakly; it goes with the controller, so a task that wakes later finds
// nothing and stops.
RowSwipeController::RowSwipeController(std::shared_ptr<InboxModel> model, SwipeTable& table, Environment environment)
    : model_(std::move(model)),
      table_(table),
      environment_(std::move(environment)),
      self_(std::make_shared<RowSwipeController*>(this)) {}

RowSwipeController::~RowSwipeController() {
    for (const Task& hold : holds_) hold.cancel();
}

bool RowSwipeController::route(const ScrollSample& sample, Point location) {
    std::optional<Found> found;
    // The row is looked up only as a horizontal gesture begins; later samples stay with that swipe
    // wherever the pointer is.
    if (sample.momentumPhase == ScrollPhase::none && sample.phase == ScrollPhase::began &&
        RowSwipeArbiter::isHorizontal(sample.dx, sample.dy)) {
        found = threadRow(location);
    }
    switch (arbiter_.decide(sample, found.has_value())) {
        case RowSwipeArbiter::Decision::pass:
            return false;
        case RowSwipeArbiter::Decision::begin:
            if (found) begin(*found, sample.dx, sample.time);
            return true;
        case RowSwipeArbiter::Decision::track:
            track(sample.dx, sample.time);
            return true;
        case RowSwipeArbiter::Decision::release:
            release(sample.time);
            return true;
        case RowSwipeArbiter::Decision::cancel:
            cancel(0);
            return true;
        case RowSwipeArbiter::Decision::swallow:
            return true;
    }
    return false;
}

std::optional<RowSwipeController::Found> RowSwipeController::threadRow(Point location) const {
    if (!environment_.swipesOnRows() || !model_->triageModel.hasThreadActions() || !table_.isReachable()) return std::nullopt;
    const auto row = table_.rowAt(location);
    if (!row || *row < 0) return std::nullopt;
    const auto thread = model_->layout->thread(*row);
    if (!thread) return std::nullopt;
    auto view = table_.swipeOfRow(*row);
    if (!view) return std::nullopt;
    return Found{thread->id, std::move(view), table_.rowWidth(*row)};
}

std::optional<double> RowSwipeController::rowWidth(Point location) const {
    const auto row = table_.rowAt(location);
    if (!row || *row < 0 || !table_.swipeOfRow(*row)) return std::nullopt;
    return table_.rowWidth(*row);
}

void RowSwipeController::begin(const Found& found, double dx, double time) {
    // A row still springing from an earlier swipe of the same thread is caught where it is.
    const double start =
        found.view->hasLayers() && found.view->swipeThread() == found.thread ? found.view->freezeSwipe() : 0;
    // The view takes the new thread here, after its old thread was compared above. Another
    // thread's offset must not carry over; in that case the swipe starts at 0.
    found.view->beginSwipe(found.thread);
    rowView_ = found.view;
    thread_ = found.thread;
    swipe_.emplace(found.width, start, time);
    track(dx, time);
}

std::shared_ptr<SwipeRowState> RowSwipeController::liveView() const {
    auto view = rowView_.lock();
    // A view reused for another thread counts as gone, so the swipe does not move the wrong row.
    if (!view || !thread_ || view->swipeThread() != thread_) return nullptr;
    return view;
}

void RowSwipeController::track(double dx, double time) {
    const auto view = liveView();
    if (!swipe_ || !view) return;
    const auto crossing = swipe_->move(dx, time);
    view->placeSwipe(swipe_->offset(), swipe_->isArmed);
    if (crossing == RowSwipe::Crossing::armed && model_->feedback) {
        model_->feedback->playNoticeably(FeedbackMoment::threshold, FeedbackInput::pointer);
    }
}

std::optional<RowSwipeController::Row> RowSwipeController::rowOf(const ThreadID& thread) const {
    const auto& layout = model_->layout.get();
    const auto shows = [&](Row row) {
        const auto shown = layout.thread(row);
        return shown && shown->id == thread;
    };
    // The list may have changed since the swipe began, so the view's row is checked first, then
    // the visible ones. A thread found in neither has no row.
    if (const auto view = rowView_.lock()) {
        if (const auto row = table_.rowOfSwipe(*view); row && shows(*row)) return row;
    }
    for (const Row row : table_.visibleRows()) {
        if (shows(row)) return row;
    }
    return std::nullopt;
}

void RowSwipeController::release(double time) {
    const auto view = liveView();
    if (!swipe_ || !view) {
        clear();
        return;
    }
    const RowSwipe::Release released = swipe_->release(time);
    const auto* commit = std::get_if<RowSwipe::Commit>(&released.outcome);
    const auto row = commit ? rowOf(*thread_) : std::nullopt;
    // A committed swipe whose row has gone springs back like one that stopped short.
    if (!commit || !row) {
        cancel(released.velocity);
        return;
    }
    // Left opens the tray while the row springs back; the other direction archives. The row was
    // found above, since cancel forgets the thread.
    if (commit->direction == RowSwipe::Direction::left) {
        cancel(RowSwipe::springVelocity(released.velocity, released.offset, 0));
        model_->triageModel.openTray(InboxTray{InboxTray::Snooze{}}, {*row}, table_.trayAnchor(*row));
        return;
    }
    const ThreadID thread = *thread_;
    // The departure is recorded and the fling started before triage, which may take the row out of
    // the list.
    departingThread_ = thread;
    table_.noteSwipeDeparture();
    view->flingSwipe(environment_.reducesMotion(), released.target, released.velocity);
    model_->triageModel.triage(ThreadAction::archive(), {*row});
    holdDeparture(thread, view);
    clear();
}

void RowSwipeController::cancel(double velocity) {
    if (const auto view = liveView()) view->settleSwipe(environment_.reducesMotion(), velocity);
    clear();
}

void RowSwipeController::clear() {
    swipe_.reset();
    rowView_.reset();
    thread_.reset();
}

void RowSwipeController::clearLeftovers(Row row) {
    if (row < 0) return;
    const auto view = table_.swipeOfRow(row);
    // The view under an active swipe keeps its layers; only the remains of an earlier one are
    // ended.
    if (!view || !view->hasLayers() || view == rowView_.lock()) return;
    view->endSwipe();
}

void RowSwipeController::holdDeparture(const ThreadID& thread, const std::shared_ptr<SwipeRowState>& view) {
    std::erase_if(holds_, [](const Task& hold) { return hold.isFinished(); });
    const std::weak_ptr<RowSwipeController*> weak = self_;
    const std::weak_ptr<SwipeRowState> weakView = view;
    // Copied, since the task may wake after the controller and its environment are gone.
    const Sleep sleep = environment_.sleep;
    holds_.push_back(Task::spawn(environment_.mainExecutor, [weak, weakView, thread, sleep]() -> asio::awaitable<void> {
        co_await sleep(std::chrono::duration_cast<Duration>(Swipe::settleDelay));
        const auto self = weak.lock();
        if (!self) co_return;
        RowSwipeController& controller = **self;
        // A later archive may have replaced departingThread_ with its own thread, which must stay.
        if (controller.departingThread_ == thread) controller.departingThread_.reset();
        const auto shown = weakView.lock();
        // A view given to another thread or taken off the table has already ended its layers.
        if (!shown || shown->swipeThread() != thread || !controller.table_.rowOfSwipe(*shown)) co_return;
        // The thread still has its row after the delay, so the content flung aside returns to its
        // place.
        shown->settleSwipe(controller.environment_.reducesMotion(), 0);
    }));
}

}  // namespace velmo
