/*
 * Shows the view in real windows to check its two states, its centring and its wrapping, then
 * reads its accessible names without a window. Clicks are emitted as signals on the inner GTK
 * button, and a counter shows whether they reached the action.
 */
#include "app/trays/connect_account_state_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

TEST(ConnectAccountStateView, WaitsForGoogleWhileSigningInAndAddsAnAccountOtherwise) {
    initGtkForTests();
    Gtk::Window window;
    int added = 0;
    ConnectAccountStateView view(true, [&] { ++added; });
    window.set_default_size(600, 400);
    window.set_child(view);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_mapped(); }));

    EXPECT_EQ(view.buttonTitle().get_text(), "Waiting for Google");
    EXPECT_FALSE(view.button().is_sensitive());
    EXPECT_EQ(view.keyHint().key(), "Enter");
    EXPECT_EQ(view.keyHint().style(), KeyHint::Style::onAccent);
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(view.button().style()));
    // Emitting the signal directly bypasses the insensitive state, so this tests the click
    // handler's own guard: the count stays 0 while signing in.
    g_signal_emit_by_name(view.button().button().gobj(), "clicked");
    EXPECT_EQ(added, 0);

    view.setSigningIn(false);
    EXPECT_EQ(view.buttonTitle().get_text(), "Add account");
    EXPECT_TRUE(view.button().is_sensitive());
    EXPECT_EQ(view.keyHint().key(), "Enter");
    g_signal_emit_by_name(view.button().button().gobj(), "clicked");
    EXPECT_EQ(added, 1);

    // Centred in the room it is given.
    graphene_rect_t block;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(view.textBlock().gobj()), GTK_WIDGET(view.gobj()), &block));
    // The middle of the block is compared with the middle of the view; one point of tolerance
    // allows for whole-pixel placement.
    EXPECT_NEAR(block.origin.x + block.size.width / 2, view.get_width() / 2.0, 1);
    // The view is a stack object, so the window gives it up before being destroyed.
    window.unset_child();
    window.destroy();
}

TEST(ConnectAccountStateView, InANarrowWindowTheExplanationWrapsIntoCentredLines) {
    initGtkForTests();
    Gtk::Window window;
    // A null action is accepted; this test never presses the button.
    ConnectAccountStateView view(false, nullptr);
    // At 200 wide, less the column's margins, the explanation can't fit on one line.
    window.set_default_size(200, 400);
    window.set_child(view);
    window.present();
    // Line counts and bounds mean something only after layout, hence the wait for a width as well
    // as for mapping.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_mapped() && view.get_width() > 0; }));
    // The explanation is appended to the block after the title, so it is the last child.
    auto* explanation = dynamic_cast<Gtk::Label*>(view.textBlock().get_last_child());
    ASSERT_NE(explanation, nullptr);
    EXPECT_GT(explanation->get_layout()->get_line_count(), 1);
    EXPECT_EQ(explanation->get_justify(), Gtk::Justification::CENTER);
    graphene_rect_t block;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(view.textBlock().gobj()), GTK_WIDGET(view.gobj()), &block));
    EXPECT_NEAR(block.origin.x + block.size.width / 2, view.get_width() / 2.0, 1);
    window.unset_child();
    window.destroy();
}

TEST(ConnectAccountStateView, ReadsTitleAndExplanationAsOneElement) {
    expectInAccessibleProcess([] {
        ConnectAccountStateView view(false, nullptr);
        auto* block = GTK_ACCESSIBLE(view.textBlock().gobj());
        // A null result means the property matches. The expected text is the title and the
        // explanation joined by one space.
        bool held = gtk_test_accessible_check_property(
                        block, GTK_ACCESSIBLE_PROPERTY_LABEL,
                        "No account yet. Add a Gmail account and your mail lands here.") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.button().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Add account") == nullptr;
        // The spoken name must follow the state, not only the visible title.
        view.setSigningIn(true);
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.button().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Waiting for Google") == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
