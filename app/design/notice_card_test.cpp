/*
 * Puts notice cards into real windows and compares where their buttons land and what a click runs,
 * then what the accessibility tree reports. The layout test waits for the card to have a width
 * before it measures, and takes the card out of its window before either is destroyed. The
 * accessibility test uses no window: it builds its card inside a callback and folds the checks
 * into one returned bool.
 */
#include "app/design/notice_card.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

// The bounds come back in the target's own coordinates, so a right edge can be held directly
// against the target's width.
graphene_rect_t cardBoundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds));
    return bounds;
}

// Returns void because ASSERT_TRUE needs that; a failed wait leaves this helper but not the test
// that called it.
void shown(Gtk::Window& window, Gtk::Widget& widget) {
    window.set_default_size(400, 200);
    window.set_child(widget);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_width() > 0; }));
}

TEST(NoticeCard, ButtonsSitAtTheTrailingEdgeThePrimaryLast) {
    initGtkForTests();
    {
        NoticeCard card("Sync paused", "Velmo could not reach Gmail.", std::nullopt, std::nullopt);
        EXPECT_EQ(card.buttonRow(), nullptr);
    }
    {
        Gtk::Window window;
        NoticeCard card("Sync paused", "Velmo could not reach Gmail.", std::nullopt,
                        NoticeCard::Action{"Dismiss", nullptr});
        shown(window, card);
        ASSERT_NE(card.secondaryButton(), nullptr);
        EXPECT_EQ(card.primaryButton(), nullptr);
        EXPECT_TRUE(std::holds_alternative<QuietButtonStyle>(card.secondaryButton()->style()));
        const graphene_rect_t quiet = cardBoundsIn(*card.secondaryButton(), card);
        // The button ends 12 points short of the card's edge: in a card 400 wide, at 388.
        EXPECT_FLOAT_EQ(quiet.origin.x + quiet.size.width, static_cast<float>(card.get_width() - 12));
        // The card, declared after the window, is destroyed first, so it is unparented while both
        // are still alive.
        window.unset_child();
        window.destroy();
    }
    Gtk::Window window;
    // Steps of 1 and 10 keep the two actions apart in the sum: a lost click leaves 1 or 10, a
    // doubled one gives 12 or 21.
    int performed = 0;
    NoticeCard card("Sign in again", "Your Gmail account needs you to sign in again.",
                    NoticeCard::Action{"Sign In", [&] { performed += 1; }},
                    NoticeCard::Action{"Later", [&] { performed += 10; }});
    shown(window, card);
    EXPECT_EQ(card.get_width(), window.get_width());  // spans the width it is offered
    const graphene_rect_t quiet = cardBoundsIn(*card.secondaryButton(), card);
    const graphene_rect_t primary = cardBoundsIn(*card.primaryButton(), card);
    EXPECT_FLOAT_EQ(quiet.origin.x + quiet.size.width + 8, primary.origin.x);
    EXPECT_FLOAT_EQ(primary.origin.x + primary.size.width, static_cast<float>(card.get_width() - 12));
    g_signal_emit_by_name(card.primaryButton()->button().gobj(), "clicked");
    g_signal_emit_by_name(card.secondaryButton()->button().gobj(), "clicked");
    EXPECT_EQ(performed, 11);
    window.unset_child();
    window.destroy();
}

TEST(NoticeCard, ReadsTitleAndDetailAsOneElementAndEachButtonApart) {
    expectInAccessibleProcess([] {
        NoticeCard card("Sync paused", "Velmo could not reach Gmail.", NoticeCard::Action{"Retry", nullptr},
                        NoticeCard::Action{"Dismiss", nullptr});
        auto* block = GTK_ACCESSIBLE(card.textBlock().gobj());
        // The check returns null on a match and otherwise a string with the actual value, so null
        // is success.
        bool held = gtk_test_accessible_check_property(block, GTK_ACCESSIBLE_PROPERTY_LABEL, "Sync paused") == nullptr;
        held = held && gtk_test_accessible_check_property(block, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          "Velmo could not reach Gmail.") == nullptr;
        // The block carries both texts itself, so its children must be hidden or a screen reader
        // could read them twice.
        for (Gtk::Widget* text = card.textBlock().get_first_child(); text != nullptr; text = text->get_next_sibling()) {
            held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(text->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
        }
        for (auto [button, name] : {std::pair{card.primaryButton(), "Retry"}, std::pair{card.secondaryButton(), "Dismiss"}}) {
            auto* node = GTK_ACCESSIBLE(button->button().gobj());
            held = held && gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_BUTTON);
            held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, name) == nullptr;
        }
        return held;
    });
}

}  // namespace
}  // namespace velmo
