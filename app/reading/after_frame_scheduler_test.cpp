/*
 * Runs the scheduler against real GTK windows and a real main loop, and tells paints apart by the
 * frame clock's counter. Each test schedules work, checks where needed that nothing ran on the
 * spot, then turns the main loop until the work has run. Between them the tests cover the three
 * ways the queue gets drained: the after-paint signal, the fallback timer and the idle source.
 * GtkStarted comes first in each test, before any widget is made.
 */
#include "app/reading/after_frame_scheduler.hpp"

#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <vector>

#include "app/gtk/frame_animator.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct Ran {
    int work = 0;
    std::int64_t frame = 0;
    bool withoutAnimation = false;
};

// Shows the window with the area as its only child and waits until the area is drawn.
void presentArea(Gtk::Window& window, Gtk::DrawingArea& area) {
    window.set_default_size(200, 100);
    window.set_child(area);
    window.present();
    // A failed ASSERT returns from this helper only, so callers check HasFatalFailure() before
    // they go on.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return area.get_mapped() && area.get_width() > 0; }));
}

// Needs a realized widget, since GTK gives no frame clock before that.
std::int64_t frameOf(Gtk::Widget& widget) {
    return gdk_frame_clock_get_frame_counter(gtk_widget_get_frame_clock(widget.gobj()));
}

TEST(AfterFrameScheduler, RunsQueuedWorkOnceInOrderAfterThePaintAndWhatItQueuesAfterTheNext) {
    GtkStarted started;
    Gtk::Window window;
    Gtk::DrawingArea area;
    presentArea(window, area);
    if (HasFatalFailure()) return;

    AfterFrameScheduler scheduler;
    scheduler.follow(area);
    std::vector<Ran> ran;
    // Takes the frame and the animation state while the work runs, as both may have changed by the
    // time the loop returns.
    const auto record = [&](int work) { ran.push_back({work, frameOf(area), isAnimationDisabled()}); };
    const std::int64_t scheduledIn = frameOf(area);
    scheduler.schedule([&] {
        record(1);
        scheduler.schedule([&] { record(3); });
    });
    scheduler.scheduleAnimated([&] { record(2); });
    EXPECT_TRUE(ran.empty()) << "never inside the pass that scheduled it";

    ASSERT_TRUE(iterateMainLoopUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran[0].work, 1);
    EXPECT_EQ(ran[1].work, 2);
    EXPECT_EQ(ran[2].work, 3);
    EXPECT_GT(ran[0].frame, scheduledIn);
    EXPECT_EQ(ran[1].frame, ran[0].frame);
    EXPECT_GT(ran[2].frame, ran[0].frame) << "work queued by work waits for the next frame";
    EXPECT_TRUE(ran[0].withoutAnimation);
    EXPECT_FALSE(ran[1].withoutAnimation) << "animated work keeps its animations, in its place in the queue";
    EXPECT_TRUE(ran[2].withoutAnimation);
    EXPECT_FALSE(isAnimationDisabled());

    // Each piece of work ran once.
    const auto framesBefore = frameOf(area);
    // Forces one more paint, so that work left in the queue would get its chance to run a second
    // time.
    area.queue_draw();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return frameOf(area) > framesBefore; }));
    EXPECT_EQ(ran.size(), 3u);
    window.unset_child();
    window.destroy();
}

TEST(AfterFrameScheduler, WorkWaitingForAPaintRunsWhenTheWindowGoesFirst) {
    GtkStarted started;
    // Shared by both passes, so the second also covers following a new widget after the first one
    // is gone.
    AfterFrameScheduler scheduler;
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "hidden");
        Gtk::Window window;
        Gtk::DrawingArea area;
        presentArea(window, area);
        if (HasFatalFailure()) return;
        scheduler.follow(area);
        int ran = 0;
        scheduler.schedule([&] { ++ran; });
        if (destroyed) {
            // Taking the area out unmaps it, which the fallback timer sees at its next check.
            window.unset_child();
            window.destroy();
        } else {
            window.set_visible(false);
        }
        ASSERT_TRUE(iterateMainLoopUntil([&] { return ran == 1; })) << "the work waited for a paint that never came";
        // The next work is not held behind the lost paint either.
        scheduler.schedule([&] { ++ran; });
        // The area is unmapped by now, so this work goes through the idle source.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return ran == 2; }));
    }
}

TEST(AfterFrameScheduler, RunsFromIdleWithoutAShownWindow) {
    GtkStarted started;
    AfterFrameScheduler scheduler;
    Gtk::DrawingArea hidden;  // never shown: no frame will come
    scheduler.follow(hidden);
    int ran = 0;
    scheduler.schedule([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return ran == 1; }));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace velmo
