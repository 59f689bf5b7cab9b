#include "app/gtk/next_paint_call.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct NextPaintCallWindow : ::testing::Test {
    static void SetUpTestSuite() { initGtkForTests(); }

    void SetUp() override {
        window.set_child(label);
        window.set_default_size(320, 200);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return label.get_frame_clock() != nullptr; }));
        clock = gtk_widget_get_frame_clock(GTK_WIDGET(label.gobj()));
        // What the frame does, in order: the paint, where this handler comes after the surface's
        // own, and work that waits for the frame's after-paint, connected before the call was asked
        // for.
        painted = g_signal_connect(clock, "paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                       static_cast<NextPaintCallWindow*>(self)->steps.emplace_back("paint");
                                   }),
                                   this);
        afterPaint = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                          static_cast<NextPaintCallWindow*>(self)->steps.emplace_back("after-paint");
                                      }),
                                      this);
    }

    void TearDown() override {
        g_signal_handler_disconnect(clock, painted);
        g_signal_handler_disconnect(clock, afterPaint);
    }

    Gtk::Window window;
    Gtk::Label label{"Row"};
    GdkFrameClock* clock = nullptr;
    gulong painted = 0;
    gulong afterPaint = 0;
    std::vector<std::string> steps;
};

// Requests made before one paint share its run, which comes after every handler of the paint and
// before the frame's after-paint work; a request with nothing to redraw still brings a frame.
TEST_F(NextPaintCallWindow, RunsOnceBetweenTheSurfacesPaintAndTheFramesAfterPaintWork) {
    int runs = 0;
    NextPaintCall call(label, [&] {
        ++runs;
        steps.emplace_back("call");
    });
    label.set_text("Changed");
    call.request();
    call.request();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return runs == 1 && !steps.empty() && steps.back() == "after-paint"; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"paint", "call", "after-paint"}));

    steps.clear();
    call.request();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return runs == 2; }));
    const auto ran = std::find(steps.begin(), steps.end(), "call");
    ASSERT_NE(ran, steps.begin());
    EXPECT_EQ(*std::prev(ran), "paint");
}

// A call dropped before its paint never runs.
TEST_F(NextPaintCallWindow, ACallGoneBeforeThePaintNeverRuns) {
    int runs = 0;
    {
        NextPaintCall call(label, [&] { ++runs; });
        call.request();
    }
    window.queue_draw();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !steps.empty() && steps.back() == "after-paint"; }));
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace velmo
