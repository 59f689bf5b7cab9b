#include "app/gtk/frame_start_call.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <optional>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct FrameStartCallWindow : ::testing::Test {
    static void SetUpTestSuite() { initGtkForTests(); }

    void SetUp() override {
        window.set_child(label);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return label.get_frame_clock() != nullptr; }));
    }

    // Runs what the main loop has ready, the idle turns included.
    static void drainMainLoop() {
        for (int turn = 0; turn < 1000 && g_main_context_pending(nullptr); ++turn) g_main_context_iteration(nullptr, FALSE);
    }

    Gtk::Window window;
    Gtk::Label label{"Row"};
};

// A frame that begins before the idle turn runs the waiting work as it begins, once for every
// request made before it; the idle turn then finds nothing, and a later request runs again.
TEST_F(FrameStartCallWindow, AFrameBeginningBeforeTheIdleTurnRunsTheWorkOnce) {
    int runs = 0;
    FrameStartCall call(label, [&] { ++runs; });
    call.request();
    call.request();
    EXPECT_EQ(runs, 0);
    g_signal_emit_by_name(label.get_frame_clock()->gobj(), "before-paint");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(call.isRequested());
    drainMainLoop();
    EXPECT_EQ(runs, 1);

    call.request();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return runs == 2; }));
    g_signal_emit_by_name(label.get_frame_clock()->gobj(), "before-paint");
    drainMainLoop();
    EXPECT_EQ(runs, 2);
}

// Without a frame clock (an unrealized widget) the idle turn runs it; a call dropped first never runs.
TEST_F(FrameStartCallWindow, AnUnrealizedWidgetsWorkRunsAtTheIdleTurnAndADroppedCallNever) {
    Gtk::Label unshown{"Elsewhere"};
    int runs = 0;
    FrameStartCall call(unshown, [&] { ++runs; });
    call.request();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return runs == 1; }));

    int dropped = 0;
    std::optional<FrameStartCall> gone;
    gone.emplace(label, [&] { ++dropped; });
    gone->request();
    gone.reset();
    drainMainLoop();
    EXPECT_EQ(dropped, 0);
}

}  // namespace
}  // namespace velmo
