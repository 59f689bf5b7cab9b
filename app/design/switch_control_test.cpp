#include "app/design/switch_control.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

class SwitchControlTest : public testing::Test {
protected:
    void SetUp() override {
        column.append(before);
        column.append(holder);
        holder.append(toggle);
        column.append(after);
        window.set_child(column);
        ASSERT_TRUE(presentForInput(window, toggle));
    }

    void TearDown() override {
        Motion::setSettings(MotionSettings{});
        Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
        window.unset_child();
        window.destroy();
    }

    GtkStarted started;
    std::vector<bool> asked;
    bool applies = false;  // whether the owner takes what the switch asks for
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL};
    Gtk::Box holder{Gtk::Orientation::VERTICAL};
    Gtk::Button before{"Before"};
    Gtk::Button after{"After"};
    SwitchControl toggle{"Mark as read", false, [this](bool wanted) {
                             asked.push_back(wanted);
                             if (applies) toggle.setOn(wanted);
                         }};
};

TEST_F(SwitchControlTest, ClickSpaceAndReturnAskForTheOppositeOfTheStateShown) {
    // An owner that ignores the request: the switch keeps its look and keeps asking to turn on.
    ASSERT_TRUE(clickCentre(toggle));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return asked.size() == 1; }));
    EXPECT_TRUE(toggle.has_focus());
    ASSERT_TRUE(xdotool("key space Return"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return asked.size() == 3; }));
    EXPECT_EQ(asked, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(toggle.isOn());
    EXPECT_DOUBLE_EQ(toggle.knobOffset(), 0);

    // An owner that follows: each request is the opposite of the state now shown.
    applies = true;
    ASSERT_TRUE(xdotool("key space"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return asked.size() == 4; }));
    ASSERT_TRUE(clickCentre(toggle));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return asked.size() == 5; }));
    EXPECT_EQ(asked[3], true);
    EXPECT_EQ(asked[4], false);
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(SwitchControlTest, ADisabledSwitchIsFadedAndSkippedByTab) {
    EXPECT_DOUBLE_EQ(toggle.get_opacity(), 1);
    holder.set_sensitive(false);
    EXPECT_NEAR(toggle.get_opacity(), 0.5, 0.01);  // kept in 8 bits
    ASSERT_TRUE(before.grab_focus());
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !before.has_focus(); }));
    EXPECT_TRUE(after.has_focus());
    // A click on it, then one on a later button: once that one lands, the first has been handled.
    bool afterClicked = false;
    after.signal_clicked().connect([&] { afterClicked = true; });
    ASSERT_TRUE(clickCentre(toggle));
    ASSERT_TRUE(clickCentre(after));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return afterClicked; }));
    EXPECT_TRUE(asked.empty());
    holder.set_sensitive(true);
    EXPECT_DOUBLE_EQ(toggle.get_opacity(), 1);
}

TEST_F(SwitchControlTest, TheKnobSpringsOverSixteenPointsUnlessMotionIsReduced) {
    toggle.setOn(true);
    EXPECT_TRUE(toggle.isKnobMoving());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !toggle.isKnobMoving(); }));
    EXPECT_DOUBLE_EQ(toggle.knobOffset(), 16);

    Motion::setSettings(MotionSettings{.reducesMotion = true});
    toggle.setOn(false);
    EXPECT_FALSE(toggle.isKnobMoving());
    EXPECT_DOUBLE_EQ(toggle.knobOffset(), 0);

    Motion::setSettings(MotionSettings{});
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    toggle.setOn(true);
    EXPECT_FALSE(toggle.isKnobMoving());
    EXPECT_DOUBLE_EQ(toggle.knobOffset(), 16);
}

TEST_F(SwitchControlTest, ActivationAndItsToggleActionAskLikeAClickButNotWhileDisabled) {
    applies = true;
    auto* widget = GTK_WIDGET(toggle.gobj());
    EXPECT_TRUE(gtk_widget_activate(widget));
    EXPECT_TRUE(toggle.isOn());
    // The action an assistive technology runs through AT-SPI.
    EXPECT_TRUE(gtk_widget_activate_action(widget, "switch.toggle", nullptr));
    EXPECT_FALSE(toggle.isOn());
    holder.set_sensitive(false);
    gtk_widget_activate(widget);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle.isOn());
}

TEST(SwitchControlAccessibility, IsOneSwitchNamedByItsLabelCheckedWhileOn) {
    expectInAccessibleProcess([] {
        SwitchControl toggle("Mark as read", false, [](bool) {});
        auto* node = GTK_ACCESSIBLE(toggle.gobj());
        bool held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_SWITCH);
        char* wrong = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, "Mark as read");
        held = held && wrong == nullptr;
        g_free(wrong);
        for (const bool on : {true, false}) {
            toggle.setOn(on);
            wrong = gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_CHECKED,
                                                    on ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE);
            held = held && wrong == nullptr;
            g_free(wrong);
        }
        // Its drawn parts are no nodes of their own.
        wrong = gtk_test_accessible_check_state(GTK_ACCESSIBLE(toggle.child()->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
        held = held && wrong == nullptr;
        g_free(wrong);
        return held;
    });
}

}  // namespace
}  // namespace velmo
