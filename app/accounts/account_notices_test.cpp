/*
 * Drives the notices widget through a real controller and a GTK main loop: a failure set on the
 * controller must bring up a card, and clearing it must take the card away. The fixture holds the
 * executor, the virtual clock and the window, and samples the card's position while it comes in.
 * The accessibility test builds its own objects instead, because its body runs inside the callback
 * given to expectInAccessibleProcess().
 */
#include "app/accounts/account_notices.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/notice_card.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

const AccountsController::Failure kFailure{"This computer is offline.",
                                           "Signing in needs a connection. Try again when it is back.", "ann"};

// Every label's text under `widget`, in tree order.
void collectTexts(Gtk::Widget& widget, std::vector<std::string>& texts) {
    // A label's own text comes before that of its descendants, and siblings follow in order, so a
    // test can compare the whole list and thereby the order of the card's parts.
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.push_back(label->get_text());
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        collectTexts(*child, texts);
    }
}

std::vector<std::string> texts(Gtk::Widget& widget) {
    std::vector<std::string> found;
    collectTexts(widget, found);
    return found;
}

struct AccountNoticesTest : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<AccountsController> controller =
        AccountsController::make(std::nullopt, AccountsController::Environment{.main = main.executor()});
    Gtk::Window window;

    // The animation setting belongs to the display's shared settings object, so it is put back
    // here for the tests that follow. Work still queued on the executor runs while the controller
    // and the clock exist.
    ~AccountNoticesTest() override {
        Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
        window.unset_child();
        window.destroy();
        main.runUntilNoWork();
    }

    void present(AccountNotices& notices) {
        window.set_default_size(420, 160);
        window.set_child(notices);
        window.present();
        // A width above 0 means the widget has been allocated. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return notices.get_width() > 0; }));
    }

    // Where the card stands below its place, at each frame until it has come in.
    static std::vector<double> offsetsUntilShown(AccountNotices& notices) {
        std::vector<double> offsets;
        iterateMainLoopUntil([&] {
            graphene_rect_t bounds;
            if (notices.card() != nullptr &&
                gtk_widget_compute_bounds(GTK_WIDGET(notices.card()->gobj()), GTK_WIDGET(notices.gobj()), &bounds)) {
                // The sample is taken before the presence is checked, so the call that ends the
                // wait still adds its position and back() is the last one seen.
                offsets.push_back(bounds.origin.y);
            }
            return notices.presence() >= 1;
        });
        return offsets;
    }
};

TEST_F(AccountNoticesTest, ShowsTheFailureAndHidesOnClose) {
    AccountNotices notices(controller, nullptr, main.executor(), clock.sleep());
    present(notices);
    EXPECT_EQ(notices.card(), nullptr);

    controller->failure().set(kFailure);
    // The card is expected at once, with no turn of the main loop: setting the failure notifies
    // the widget synchronously.
    ASSERT_NE(notices.card(), nullptr);
    EXPECT_EQ(notices.transition(), Motion::riseTransition(false));
    const std::vector<double> offsets = offsetsUntilShown(notices);
    ASSERT_FALSE(offsets.empty());
    EXPECT_GT(*std::max_element(offsets.begin(), offsets.end()), 0);  // rises into place
    EXPECT_DOUBLE_EQ(offsets.back(), 0);
    EXPECT_EQ(texts(*notices.card()), (std::vector<std::string>{kFailure.title, kFailure.detail, "Close", "Try again"}));

    // Clicks the inner GTK button, so the path through the card's action to the model's dismiss is
    // covered. The failure is cleared immediately, but the card needs the loop to run before it
    // has faded and gone.
    g_signal_emit_by_name(notices.card()->secondaryButton()->button().gobj(), "clicked");
    EXPECT_EQ(controller->failure().get(), std::nullopt);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return notices.card() == nullptr; }));
}

TEST_F(AccountNoticesTest, OnlyFadesWhenAnimationsAreOff) {
    // Switched off before the widget exists, so its first animation already sees the reduced
    // setting. The fixture's destructor switches it on again.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    AccountNotices notices(controller, nullptr, main.executor(), clock.sleep());
    present(notices);
    controller->failure().set(kFailure);
    const Transition plain = notices.transition();
    EXPECT_EQ(plain, Motion::riseTransition(true));
    EXPECT_EQ(plain.insertion.offsetY, 0);
    for (const double offset : offsetsUntilShown(notices)) EXPECT_DOUBLE_EQ(offset, 0);
    controller->failure().set(std::nullopt);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return notices.card() == nullptr; }));
}

TEST(AccountNoticesAccessibility, TheCardsButtonsArePushButtonsNamedByTheirTitles) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        VirtualClock clock{main.context()};
        const auto controller =
            AccountsController::make(std::nullopt, AccountsController::Environment{.main = main.executor()});
        // The outcome is gathered into one bool, which the callback returns as its verdict.
        bool held = false;
        {
            AccountNotices notices(controller, nullptr, main.executor(), clock.sleep());
            controller->failure().set(kFailure);
            NoticeCard* card = notices.card();
            held = card != nullptr;
            for (auto [button, name] :
                 {std::pair{card->primaryButton(), "Try again"}, std::pair{card->secondaryButton(), "Close"}}) {
                auto* node = GTK_ACCESSIBLE(button->button().gobj());
                held = held && gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_BUTTON);
                // gtk_test_accessible_check_property() returns null when the value matches, and
                // otherwise a string with the value it found.
                held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, name) == nullptr;
            }
        }
        // The widget is gone by now, and what it left on the executor runs before the controller
        // and the clock are destroyed.
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
