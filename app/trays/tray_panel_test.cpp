#include "app/trays/tray_panel.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <cmath>
#include <memory>
#include <optional>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

// A content of a fixed ideal size that keeps to the leading edge when given more room.
std::unique_ptr<Gtk::Widget> contentOf(int width, int height) {
    auto content = std::make_unique<Gtk::Box>();
    content->set_size_request(width, height);
    content->set_halign(Gtk::Align::START);
    return content;
}

struct PanelCase {
    int contentWidth;
    std::optional<double> width;
    int panelWidth;
};

TEST(TrayPanel, ItTakesItsIdealSizeAndKeepsANarrowContentAtTheLeadingEdge) {
    GtkStarted started;
    for (const PanelCase& c : {PanelCase{100, std::nullopt, 240}, PanelCase{300, std::nullopt, 316},
                               PanelCase{500, 392.0, 392}}) {
        auto panel = trayPanel(contentOf(c.contentWidth, 50), "Snooze", c.width);
        int minimum = 0;
        int natural = 0;
        int ignored = 0;
        panel->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
        EXPECT_EQ(minimum, c.panelWidth) << c.contentWidth;
        EXPECT_EQ(natural, c.panelWidth) << c.contentWidth;
        // Offered far more height, it still asks for the content's height and the insets.
        panel->measure(Gtk::Orientation::VERTICAL, natural, minimum, natural, ignored, ignored);
        EXPECT_EQ(natural, 66) << c.contentWidth;
        if (c.contentWidth == 100) {
            panel->size_allocate(Gtk::Allocation(0, 0, 240, 66), -1);
            graphene_rect_t bounds;
            ASSERT_TRUE(gtk_widget_compute_bounds(panel->content().gobj(), panel->gobj(), &bounds));
            EXPECT_EQ(std::lround(bounds.origin.x), 8);
            EXPECT_EQ(std::lround(bounds.origin.y), 8);
            EXPECT_EQ(std::lround(bounds.size.width), 100);
        }
    }
}

}  // namespace
}  // namespace velmo
