/*
 * Tests the control button on three sides: the label's parts and cap style for each role, what
 * assistive technologies see, and how it answers real input. The label is built alone for the
 * first, while the accessibility checks run whole buttons through a separate fixture and fold
 * their results into one bool. The input test needs a presented window, as it sends real clicks
 * and keys and reads back the focus ring that is drawn.
 */
#include "app/design/control_button.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

// Walks four roles against the expected cap style: primary and danger give an on-accent cap, quiet
// and outline a chip. Without a key the label holds a single child, so its first and last child
// are the same widget.
TEST(ControlButtonTitle, ShowsTheKeyAfterTheTitleInTheRolesCapStyle) {
    initGtkForTests();
    ControlButtonTitle bare("Rename", std::nullopt, ControlButtonRole::primary);
    EXPECT_EQ(bare.keyHint(), nullptr);
    EXPECT_EQ(bare.get_first_child(), bare.get_last_child());  // the title alone

    const std::pair<ControlButtonRole, KeyHintStyle> roles[]{
        {ControlButtonRole::primary, KeyHintStyle::onAccent},
        {ControlButtonRole::danger, KeyHintStyle::onAccent},
        {ControlButtonRole::quiet, KeyHintStyle::chip},
        {ControlButtonRole::outline, KeyHintStyle::chip},
    };
    for (const auto& [role, style] : roles) {
        ControlButtonTitle title("Merge", "M", role);
        ASSERT_NE(title.keyHint(), nullptr);
        EXPECT_EQ(title.keyHint()->style(), style);
        EXPECT_EQ(title.keyHint()->key(), "M");
        // The cap being the last child is what pins the order of title first, key after.
        EXPECT_EQ(title.get_last_child(), title.keyHint());
    }
}

TEST(ControlButtonAccessibility, TheStopThatTakesTheKeyboardIsAButtonNamedByTheInnerOne) {
    expectInAccessibleProcess([] {
        ControlButton button(ControlButtonRole::primary, [] {}, "Merge", "M");
        auto* stop = GTK_ACCESSIBLE(button.gobj());
        auto* inner = GTK_ACCESSIBLE(button.button().button().gobj());
        bool held = gtk_accessible_get_accessible_role(stop) == GTK_ACCESSIBLE_ROLE_BUTTON;
        // The stop has the button role but takes its name through a labelled-by relation, so the
        // text itself is checked on the inner button.
        held = held && gtk_test_accessible_has_relation(stop, GTK_ACCESSIBLE_RELATION_LABELLED_BY);
        // GTK's check returns null when the property matches and a newly allocated description
        // when it does not.
        held = held && gtk_test_accessible_check_property(inner, GTK_ACCESSIBLE_PROPERTY_LABEL, "Merge") == nullptr;
        button.setTitle("Merged");
        held = held && gtk_test_accessible_check_property(inner, GTK_ACCESSIBLE_PROPERTY_LABEL, "Merged") == nullptr;
        return held;
    });
}

TEST(ControlButton, ClickSpaceAndReturnActAndTheStopDrawsTheRing) {
    initGtkForTests();
    int actions = 0;
    Gtk::Window window;
    ControlButton button(ControlButtonRole::primary, [&] { ++actions; }, "Merge", "M");
    window.set_child(button);
    ASSERT_TRUE(presentForInput(window, button));

    // The click also moves the focus to the button, which the key presses below depend on.
    ASSERT_TRUE(clickCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return actions == 1; }));
    EXPECT_TRUE(button.has_focus());
    ASSERT_TRUE(xdotool("key space Return"));
    // One action came from the click, and Space and Return add one each: 1 + 2 = 3.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return actions == 3; }));

    // Keyboard focus shown (once the keys' own events are through): the stop rings the button, the
    // role label never does.
    waitForFrames(button);
    window.set_focus_visible(true);
    EXPECT_TRUE(button.showsFocusRing());
    EXPECT_FALSE(button.button().showsFocusRing());
    EXPECT_TRUE(drawsFocusRing(button));
    EXPECT_EQ(button.button().look().foreground, ColorToken::onAccent);

    // Detaches the button while both it and the window are still alive, since both are locals of
    // this test.
    window.unset_child();
    window.destroy();
}

TEST(ControlButtonAccessibility, IsAButtonNamedByItsTitleWithoutItsKeyHint) {
    expectInAccessibleProcess([] {
        ControlButton button(ControlButtonRole::quiet, [] {}, "Rename", "R");
        // The stop is the one button met, named by the quiet toolkit button inside it.
        auto* node = GTK_ACCESSIBLE(button.button().button().gobj());
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(button.gobj()), GTK_ACCESSIBLE_ROLE_BUTTON);
        held = held && gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_GROUP);
        char* wrong = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, "Rename");
        held = held && wrong == nullptr;
        // Null is fine here, as g_free ignores it.
        g_free(wrong);
        held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(button.title().keyHint()->gobj()),
                                                     GTK_ACCESSIBLE_STATE_HIDDEN);
        // Turned off from outside the toolkit button, it is off to assistive technologies too.
        held = held && gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_DISABLED, FALSE) == nullptr;
        // Sensitivity is set on the outer stop and read on the inner button, which shows that it
        // passes down the tree.
        button.set_sensitive(false);
        held = held && gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_DISABLED, TRUE) == nullptr;
        button.set_sensitive(true);
        held = held && gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_DISABLED, FALSE) == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
