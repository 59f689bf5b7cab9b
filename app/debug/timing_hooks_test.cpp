/*
 * Runs the hooks against a real window and frame clock to check that a paint ends a jump or an
 * open only once its change has been marked as applied or shown. The fixture counts finished
 * paints, so the tests wait for frames instead of fixed times.
 */
#include "app/debug/timing_hooks.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/window.h>

#include "platform/process/process_times.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/reading/thread_open_timer.hpp"

namespace velmo {
namespace {

struct TimingHooksWindow : ::testing::Test {
    static void SetUpTestSuite() { initGtkForTests(); }

    // The order of these members matters: the poster is built from the recorder, and both timers
    // from the poster.
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    JumpTimer jumps{monotonicSeconds, poster};
    ThreadOpenTimer opens{ThreadOpenTimer::Environment{monotonicSeconds, [] { return std::uint64_t{0}; },
                                                       [] { return std::optional<InputStamp>(); }},
                          poster};
    Gtk::Window window;
    int paints = 0;
    gulong paintHandler = 0;

    void SetUp() override {
        window.set_default_size(320, 200);
        window.present();
        // A window has no frame clock until it is realized, and the paint handler below needs one.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_frame_clock() != nullptr; }));
        paintHandler = g_signal_connect_swapped(window.get_frame_clock()->gobj(), "after-paint",
                                                G_CALLBACK(+[](int* count) { ++*count; }), &paints);
        window.queue_draw();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return paints > 0; }));
    }

    void TearDown() override {
        // The handler writes to this fixture's paint count, so it must not outlive the fixture.
        if (auto clock = window.get_frame_clock()) g_signal_handler_disconnect(clock->gobj(), paintHandler);
    }
};

TEST_F(TimingHooksWindow, AnAppliedJumpEndsAtTheNextPaintAndAnUnappliedOneNever) {
    TimingHooks hooks(window, jumps, opens);

    jumps.begin(JumpTimer::Kind::stack);
    // Two whole frames pass without markApplied, so the empty report isn't just a paint that
    // hadn't come yet.
    for (int frame = 0; frame < 2; ++frame) {
        const int before = paints;
        window.queue_draw();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return paints > before; }));
    }
    EXPECT_EQ(jumps.report(), "");

    jumps.begin(JumpTimer::Kind::selection);
    jumps.markApplied();
    window.queue_draw();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return jumps.reportLine(JumpTimer::Kind::selection).has_value(); }));
    // The 22 characters compared end with the count, leaving the rest of the line open.
    EXPECT_EQ(jumps.reportLine(JumpTimer::Kind::selection)->substr(0, 22), "JumpSelection: 1 jumps");
    EXPECT_EQ(jumps.reportLine(JumpTimer::Kind::stack), std::nullopt);
}

TEST_F(TimingHooksWindow, AnOpenReportedShownEndsAtTheNextPaintEvenWithNothingRedrawn) {
    TimingHooks hooks(window, jumps, opens);
    ThreadSummary thread;
    thread.id = ThreadID{"a", "t1"};
    opens.begin(thread);
    // The test queues no redraw after this, unlike the jump test above.
    opens.shown(thread, 2, 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opens.samples().empty(); }));
    EXPECT_EQ(opens.samples().size(), 1u);
    EXPECT_EQ(opens.samples()[0].documents, 1);
}

}  // namespace
}  // namespace velmo
