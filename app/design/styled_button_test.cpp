#include "app/design/styled_button.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

class StyledButtonTest : public testing::Test {
protected:
    void SetUp() override {
        row.append(button);
        row.append(away);
        window.set_child(row);
        ASSERT_TRUE(presentForInput(window, button));
    }

    void TearDown() override {
        xdotool("mouseup 1");
        window.unset_child();
        window.destroy();
    }

    // Holds the pointer down on the button until the toolkit button reports it pressed (or not).
    void pressOn() {
        ASSERT_TRUE(pointAtCentre(button));
        ASSERT_TRUE(xdotool("mousedown 1"));
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            return (button.button().get_state_flags() & Gtk::StateFlags::ACTIVE) == Gtk::StateFlags::ACTIVE;
        }));
    }

    GtkStarted started;
    Gtk::Window window;
    Gtk::Box row{Gtk::Orientation::HORIZONTAL};
    StyledButton button{ContentButtonStyle{true}, "Download"};
    Gtk::Label away{"elsewhere"};
};

TEST_F(StyledButtonTest, ARealPressFillsAndShrinksOnlyAnAvailableContentButton) {
    int clicks = 0;
    button.signalClicked().connect([&] { ++clicks; });
    pressOn();
    EXPECT_EQ(button.look().ground, ColorToken::surfaceSelected);
    EXPECT_DOUBLE_EQ(button.targetScale(), 0.97);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return clicks == 1; }));
    EXPECT_DOUBLE_EQ(button.targetScale(), 1);

    button.setStyle(ContentButtonStyle{false});
    pressOn();
    EXPECT_FALSE(button.state().isPressed);
    EXPECT_EQ(button.look().ground, std::nullopt);
    EXPECT_TRUE(button.look().hairline);
    EXPECT_EQ(button.look().foreground, ColorToken::textTertiary);
    EXPECT_DOUBLE_EQ(button.targetScale(), 1);
    EXPECT_DOUBLE_EQ(button.face().get_opacity(), 1);  // dimmed text, never faded
}

TEST_F(StyledButtonTest, APrimaryButtonDrawsItsGroundHoversAtOnceFadesBackAndDimsWhenDisabled) {
    button.setStyle(PrimaryButtonStyle{});
    GskRenderNode* node = widgetRenderNode(button);
    bool accentGround = false;
    for (GskRenderNode* colour : renderNodes(node, GSK_COLOR_NODE)) {
        accentGround = accentGround || gdk_rgba_equal(gsk_color_node_get_color(colour), tokenColor(ColorToken::accent).gobj());
    }
    gsk_render_node_unref(node);
    EXPECT_TRUE(accentGround);

    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return button.state().isHovered; }));
    EXPECT_DOUBLE_EQ(button.look().overlayOpacity, 0.06);
    EXPECT_FALSE(button.face().isFading());
    ASSERT_TRUE(pointAtCentre(away));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !button.state().isHovered; }));
    EXPECT_TRUE(button.face().isFading());

    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return button.state().isHovered; }));
    button.set_sensitive(false);
    EXPECT_DOUBLE_EQ(button.look().overlayOpacity, 0);
    EXPECT_EQ(button.look().ground, ColorToken::accent);
    EXPECT_NEAR(button.face().get_opacity(), 0.5, 0.01);  // kept in 8 bits
    EXPECT_DOUBLE_EQ(button.targetScale(), 1);
}

TEST_F(StyledButtonTest, TabFocusRingsThePrimaryButtonButNeverABareOneWithoutRadius) {
    button.setStyle(PrimaryButtonStyle{});
    ASSERT_TRUE(button.button().grab_focus());
    window.set_focus_visible(true);
    EXPECT_TRUE(button.showsFocusRing());
    button.setStyle(BareButtonStyle{std::nullopt, PressSize::small, 0});
    EXPECT_FALSE(button.showsFocusRing());
    button.setStyle(RowButtonStyle{false, true, 6, false});
    window.set_focus_visible(false);
    // The row's own ring is inside it and shows whatever the focus.
    EXPECT_TRUE(drawsFocusRing(button));
}

// GTK 4.8 has no toggle button role: a toggle is read as a check box, checked while on.
TEST(StyledButtonAccessibility, AToggleIsACheckBoxCheckedWhileOn) {
    expectInAccessibleProcess([] {
        Gtk::Label label{"Unread"};
        StyledButton chip{ChipButtonStyle{false}, label, StyledButton::Kind::toggle};
        StyledButton push{ContentButtonStyle{true}, "Download"};
        auto* node = GTK_ACCESSIBLE(chip.button().gobj());
        bool held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_CHECKBOX);
        held = held && gtk_test_accessible_has_role(GTK_ACCESSIBLE(push.button().gobj()), GTK_ACCESSIBLE_ROLE_BUTTON);
        held = held &&
               gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_CHECKED, GTK_ACCESSIBLE_TRISTATE_FALSE) == nullptr;
        chip.setToggled(true);
        held = held &&
               gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_CHECKED, GTK_ACCESSIBLE_TRISTATE_TRUE) == nullptr;
        chip.setToggled(false);
        held = held &&
               gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_CHECKED, GTK_ACCESSIBLE_TRISTATE_FALSE) == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
