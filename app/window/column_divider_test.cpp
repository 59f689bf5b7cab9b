#include "app/window/column_divider.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <chrono>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The window's layout hands the divider its edge at every allocation; the line it draws depends
// on hover and drag alone, so being told an edge paints nothing.
TEST(ColumnDivider, BeingToldItsEdgeAsksForNoFrame) {
    GtkStarted started;
    Gtk::Window window;
    Gtk::Box space;
    ColumnDivider divider(space);
    space.append(divider);
    window.set_child(space);
    window.set_default_size(300, 200);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return divider.get_mapped() && divider.get_height() > 0; }));
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(divider.gobj()));
    // On a busy machine the window's own late frames (its focus, a configure from the server) can
    // fall in any one try; an edge that asked for a frame would ask in every try.
    bool paintedNothing = false;
    for (int attempt = 0; attempt < 3 && !paintedNothing; ++attempt) {
        ASSERT_TRUE(waitForQuietFrames(clock, 200ms));
        const gint64 painted = gdk_frame_clock_get_frame_counter(clock);
        const double moved = 250.0 + attempt;
        for (const double position : {240.0, 240.0, moved}) {
            divider.show(ColumnEdge{.label = "Sidebar width", .value = "240 points", .position = position});
        }
        ASSERT_TRUE(waitForQuietFrames(clock, 200ms));
        paintedNothing = gdk_frame_clock_get_frame_counter(clock) == painted;
        EXPECT_EQ(divider.edge().position, moved);
    }
    EXPECT_TRUE(paintedNothing) << "being told its edge, the divider asked for a frame in every try";
    window.unset_child();
    window.destroy();
}

}  // namespace
}  // namespace velmo
