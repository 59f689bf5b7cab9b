/*
 * Checks one flow of four children, first through its measured sizes and then through the
 * positions they get at a width of 100.
 */
#include "app/gtk/flow_layout.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <array>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

TEST(FlowLayout, StartsANewLineWhenTheNextChildDoesNotFit) {
    GtkStarted started;
    std::array<Gtk::Box, 4> children;
    const int widths[] = {40, 30, 50, 90};
    FlowLayout flow(16, 8);
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i].set_size_request(widths[i], 10);
        flow.append(children[i]);
    }
    int minimum = 0, natural = 0, ignored = 0;
    flow.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // The widest child sets the minimum, since each of the others could stand on a line of its own
    // within that width.
    EXPECT_EQ(minimum, 90);
    EXPECT_EQ(natural, 40 + 30 + 50 + 90 + 3 * 16);
    // 40 and 30 share a line of 100; 50 goes below, 8 apart; 90 no longer fits beside it.
    flow.measure(Gtk::Orientation::VERTICAL, 100, minimum, natural, ignored, ignored);
    // Three lines of 10 with two gaps of 8 make 46, which is then the height allocated below.
    EXPECT_EQ(natural, 3 * 10 + 2 * 8);
    flow.size_allocate(Gtk::Allocation(0, 0, 100, natural), -1);
    // The second child starts at 40 + 16 = 56, and lines start 10 + 8 = 18 apart.
    const struct {
        int x;
        int y;
    } expected[] = {{0, 0}, {56, 0}, {0, 18}, {0, 36}};
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(children[i].gobj()), GTK_WIDGET(flow.gobj()), &bounds));
        EXPECT_EQ(bounds.origin.x, expected[i].x);
        EXPECT_EQ(bounds.origin.y, expected[i].y);
    }
}

}  // namespace
}  // namespace velmo
