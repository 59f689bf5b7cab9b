#include "app/design/flow_layout.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <array>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct FlowPoint {
    int x;
    int y;
    bool operator==(const FlowPoint&) const = default;
};

FlowPoint placedAt(Gtk::Widget& child, Gtk::Widget& flow) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(child.gobj(), flow.gobj(), &bounds));
    return {static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y)};
}

TEST(FlowLayout, WrapsChildrenAndCentresEachLineVertically) {
    GtkStarted started;
    std::array<Gtk::Box, 5> children;
    const struct {
        int width;
        int height;
    } sizes[] = {{40, 20}, {30, 30}, {50, 10}, {90, 10}, {30, 10}};
    FlowContainer flow(16, 8);
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i].set_size_request(sizes[i].width, sizes[i].height);
        flow.append(children[i]);
    }
    children[4].set_visible(false);  // takes no room
    int minimum = 0, natural = 0, ignored = 0;
    flow.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    EXPECT_EQ(minimum, 90);
    EXPECT_EQ(natural, 40 + 30 + 50 + 90 + 3 * 16);
    flow.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
    EXPECT_EQ(natural, 30);  // one line, as tall as its tallest child
    // 40 and 30 share a line of 100, 30 tall; 50 goes below, 8 apart; 90 no longer fits beside it.
    flow.measure(Gtk::Orientation::VERTICAL, 100, minimum, natural, ignored, ignored);
    EXPECT_EQ(natural, 30 + 10 + 10 + 2 * 8);
    flow.size_allocate(Gtk::Allocation(0, 0, 100, natural), -1);
    const FlowPoint expected[] = {{0, 5}, {56, 0}, {0, 38}, {0, 56}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placedAt(children[i], flow), expected[i]);
    }
    EXPECT_EQ(children[3].get_width(), 90);
}

TEST(FlowLayout, LaysOutAnyWidgetsChildren) {
    GtkStarted started;
    Gtk::Box host;
    host.set_layout_manager(FlowLayout::create(4, 2));
    std::array<Gtk::Box, 2> children;
    for (auto& child : children) {
        child.set_size_request(30, 12);
        host.append(child);
    }
    int minimum = 0, natural = 0, ignored = 0;
    host.measure(Gtk::Orientation::VERTICAL, 60, minimum, natural, ignored, ignored);
    EXPECT_EQ(natural, 12 + 2 + 12);
    host.size_allocate(Gtk::Allocation(0, 0, 60, natural), -1);
    EXPECT_EQ(placedAt(children[1], host), (FlowPoint{0, 14}));
    for (auto& child : children) host.remove(child);
}

}  // namespace
}  // namespace velmo
