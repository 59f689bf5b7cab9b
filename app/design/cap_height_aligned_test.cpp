#include "app/design/cap_height_aligned.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <cmath>

#include "app/design/text_fonts.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct CapMeasure {
    int height = 0;
    int baseline = -1;
};

CapMeasure measuredHeight(const Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    widget.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
    return {natural, naturalBaseline};
}

TEST(CapHeightAligned, ReportsTheCentreOfTheCapitalsAsItsBaseline) {
    initGtkForTests();
    Gtk::Label label("Quarterly figures");
    applyTextStyle(label, TextStyle::display);
    const CapMeasure plain = measuredHeight(label);
    ASSERT_GT(plain.baseline, 0);

    // Alone: half the cap height below the view's centre.
    CapHeightAligned alone(TextStyle::display);
    alone.setChild(&label);
    const CapMeasure centred = measuredHeight(alone);
    EXPECT_EQ(centred.height, plain.height);
    EXPECT_EQ(centred.baseline, std::lround(plain.height / 2.0 + capHeight(TextStyle::display) / 2));
    alone.setChild(nullptr);

    // Against the same style the guide is the text's own baseline; against a smaller one it moves
    // down by half the difference of the cap heights.
    CapHeightAligned same(TextStyle::display, TextStyle::display);
    same.setChild(&label);
    EXPECT_EQ(measuredHeight(same).baseline, plain.baseline);
    same.setChild(nullptr);
    CapHeightAligned against(TextStyle::display, TextStyle::metadata);
    against.setChild(&label);
    EXPECT_EQ(measuredHeight(against).baseline,
              std::lround(plain.baseline + (capHeight(TextStyle::display) - capHeight(TextStyle::metadata)) / 2));
    against.setChild(nullptr);
}

}  // namespace
}  // namespace velmo
