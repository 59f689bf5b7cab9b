#include "app/design/drag_preview_card.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

TEST(DragPreviewCard, IsAsWideAsItsLongerLineUpTo240) {
    initGtkForTests();
    auto width = [](DragPreviewCard& card) {
        int minimum = 0;
        int natural = 0;
        int baseline = -1;
        card.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
        return natural;
    };
    DragPreviewCard longCard({std::string(300, 'm'), "2 threads"});
    EXPECT_EQ(width(longCard), 240);
    DragPreviewCard shortCard({"Lunch", std::nullopt});
    EXPECT_LT(width(shortCard), 240);
    DragPreviewCard counted({"Lunch", "1,234 threads"});
    EXPECT_GE(width(counted), width(shortCard));
    Gtk::Window window;
    window.set_child(longCard);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return longCard.get_width() > 0; }));
    EXPECT_EQ(longCard.get_width(), 240);
    window.unset_child();
    window.destroy();
}

}  // namespace
}  // namespace velmo
