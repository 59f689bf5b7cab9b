/*
 * Drives a real `SendButton` through its states on hand-moved time and counts the sends and undos
 * its presses cause. The fixture derives wall clock and uptime from one `now`, so a test moves
 * both together or shifts the wall clock alone. States go in through `setState` and are read back
 * as label, seconds, key caps and sensitivity. The two-press test uses a composer model and its
 * window actions instead of the fixture.
 */
#include "app/composer/send_button.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/composer/composer_window_actions_fixture.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/rolling_text.hpp"
#include "ui/composer/composer_model_fixture.hpp"

using namespace std::chrono_literals;

namespace velmo {
namespace {

const WallTime kSendButtonNow = WallTime{} + std::chrono::hours(2000);

// Members initialise in order, so GTK is started and `now` is set before the button is built. The
// lambdas hold `this`, so a fixture has to stay where it was made.
struct SendButtonFixture {
    GtkStarted started;
    WallTime now = kSendButtonNow;
    // Wall time set without the monotonic clock moving, as when the system's time is set.
    Duration wallShift{};
    int sends = 0;
    int undos = 0;
    SendButton button{"Send", [this] { ++sends; }, [this] { ++undos; },
                      [this] { return now + std::chrono::duration_cast<WallTime::duration>(wallShift); },
                      [this] { return Duration(now - kSendButtonNow); }};

    // Emitting the signal directly reaches the handler even while the button is insensitive, which
    // a real click would not, so a test sees whether the handler itself refuses the press.
    void press() { g_signal_emit_by_name(button.button().button().gobj(), "clicked"); }
    // Gives a send time `left` after `at` and a second time 6.8 s before `at`, which puts `at`
    // between whole seconds of that span. With 3200 ms left the span is 10 s, six whole seconds of
    // it have gone, and 4 shows.
    static ComposerSendState undoableFor(std::chrono::milliseconds left, WallTime at) {
        return ComposerSendState::undoable(ComposeSendReceipt{.id = "s1", .draftID = "d1", .sendsAt = at + left},
                                           at - 6800ms);
    }
};

// The weight the label's own attributes give its whole text.
PangoWeight weightOf(Gtk::Label& label) {
    // Only the first attribute range is read. A description with no weight set reports normal, so
    // a label lacking the attribute fails the medium check. The list stays the label's, while the
    // iterator and the description are freed here.
    PangoAttrIterator* spans = pango_attr_list_get_iterator(gtk_label_get_attributes(label.gobj()));
    PangoFontDescription* font = pango_font_description_new();
    pango_attr_iterator_get_font(spans, font, nullptr, nullptr);
    const PangoWeight weight = pango_font_description_get_weight(font);
    pango_font_description_free(font);
    pango_attr_iterator_destroy(spans);
    return weight;
}

}  // namespace

TEST(SendButton, LabelAndCountdownAreMedium) {
    SendButtonFixture f;
    for (Gtk::Label* text : {&f.button.label().shownLabel(), &f.button.label().leavingLabel(),
                             &f.button.countdown().shownLabel(), &f.button.countdown().leavingLabel()}) {
        EXPECT_EQ(weightOf(*text), PANGO_WEIGHT_MEDIUM);
    }
}

TEST(SendButton, TheCountdownFadesInWithTheUndoWindowAndOutAfterIt) {
    SendButtonFixture f;
    Gtk::Window window;
    window.set_child(f.button);
    ASSERT_TRUE(presentForInput(window, f.button));
    Gtk::Widget& countdown = f.button.countdown();
    EXPECT_FALSE(countdown.get_visible());

    f.button.setState(SendButtonFixture::undoableFor(5000ms, f.now));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return countdown.get_visible(); }));
    EXPECT_LT(countdown.get_opacity(), 1.0) << "it fades in rather than appearing at once";
    EXPECT_TRUE(iterateMainLoopUntil([&] { return countdown.get_opacity() == 1.0; }));

    f.button.setState(ComposerSendState::sending());
    EXPECT_TRUE(countdown.get_visible()) << "it fades out rather than vanishing at once";
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !countdown.get_visible(); }));
    // The button belongs to the fixture, so it leaves the window before the window is destroyed.
    window.unset_child();
    window.destroy();
}

TEST(SendButton, IdleSendsOnceAndShowsTheSendKey) {
    SendButtonFixture f;
    EXPECT_TRUE(f.button.showsSendHint());
    EXPECT_TRUE(f.button.sendHint().get_visible());
    EXPECT_EQ(f.button.sendHint().key(), "Ctrl+Enter");
    EXPECT_FALSE(f.button.undoHint().get_visible());
    EXPECT_EQ(f.button.countdownText(), "");
    f.press();
    EXPECT_EQ(f.sends, 1);
    EXPECT_EQ(f.undos, 0);
}

TEST(SendButton, TheUndoWindowCountsDownAndUndoes) {
    SendButtonFixture f;
    f.button.setState(SendButtonFixture::undoableFor(3200ms, f.now));
    EXPECT_EQ(f.button.countdownText(), "4");
    EXPECT_EQ(f.button.labelText(), "Undo");
    EXPECT_TRUE(f.button.showsUndoHint());
    EXPECT_EQ(f.button.undoHint().key(), "Ctrl+Z");
    EXPECT_FALSE(f.button.showsSendHint());
    // Off screen the fade lands at once: the send cap has gone, the undo cap stands in its place.
    EXPECT_FALSE(f.button.sendHint().get_visible());
    EXPECT_TRUE(f.button.undoHint().get_visible());
    f.press();
    EXPECT_EQ(f.undos, 1);
    EXPECT_EQ(f.sends, 0);
    f.now += 10s;
    f.button.setState(SendButtonFixture::undoableFor(-1000ms, f.now));
    EXPECT_EQ(f.button.countdownText(), "0");
}

// The undo time runs on the monotonic clock, and so does its countdown.
TEST(SendButton, TheCountdownIgnoresAWallClockSetMeanwhile) {
    for (const Duration shift : {Duration(-1h), Duration(24h)}) {
        SendButtonFixture f;
        f.button.setState(SendButtonFixture::undoableFor(8000ms, f.now));
        // Nine although 8 s are left: the span is 14.8 s, and taking off the six whole seconds
        // gone leaves 8.8, rounded up. Two seconds later eight have gone, 6.8 is left and 7 shows.
        EXPECT_EQ(f.button.countdownText(), "9");
        f.wallShift = shift;
        f.now += 2s;
        // Built from the first `now`, so the receipt and the send time match the window already
        // shown.
        f.button.setState(SendButtonFixture::undoableFor(8000ms, kSendButtonNow));
        EXPECT_EQ(f.button.countdownText(), "7");
        EXPECT_EQ(f.button.look().accessibilityLabel, "Undo send, sending in 7 s");
    }
}

TEST(SendButton, SendingSentAndASubmittedDraftTakeNoPress) {
    SendButtonFixture f;
    for (const auto& [state, submitting] : {std::pair{ComposerSendState::sending(), false},
                                            std::pair{ComposerSendState::sent(), false},
                                            std::pair{ComposerSendState::idle(), true}}) {
        f.button.setState(state, submitting);
        EXPECT_FALSE(f.button.button().button().get_sensitive());
        f.press();
    }
    EXPECT_EQ(f.sends, 0);
    EXPECT_EQ(f.undos, 0);
    // The default `isSubmitting` clears the flag that the loop's last round left set.
    f.button.setState(ComposerSendState::sent());
    EXPECT_FALSE(f.button.showsSendHint());
    EXPECT_FALSE(f.button.showsUndoHint());
    EXPECT_EQ(f.button.countdownText(), "");
}

TEST(SendButton, TwoQuickPressesOnTheComposersButtonSendOnce) {
    GtkStarted started;
    ComposerFixture composer;
    // The delay keeps the first send pending until the test moves the time, so the second press
    // falls inside it.
    composer.back->delays["friction"] = 1s;
    ComposeDraft draft = composerDraft("d1", std::nullopt, "Hello");
    draft.to = {{.name = "", .email = "ann@example.com"}};
    draft.subject = "Hi";
    composer.openSession(draft);
    auto button = SendButton::forComposer(composer.model, composer.time.clock());
    Gtk::Window window;
    // The button sends through the window's command, so these actions and the `set_child` below
    // have to be in place before the press.
    ComposerWindowActions actions(window, composer.model, composer.main.executor());
    window.set_child(*button);
    g_signal_emit_by_name(button->button().button().gobj(), "clicked");
    composer.main.runUntilIdle();
    EXPECT_FALSE(button->button().button().get_sensitive()) << "the draft is being submitted";
    g_signal_emit_by_name(button->button().button().gobj(), "clicked");
    // Two seconds outlast the one-second delay, so a second send, had one started, would be in the
    // log too.
    composer.time.advance(2s);
    composer.main.runUntilIdle();
    EXPECT_EQ(std::count(composer.back->log.begin(), composer.back->log.end(), "send d1"), 1);
    window.unset_child();
    window.destroy();
}

TEST(SendButtonAccessibility, TheUndoButtonSaysTheSecondsLeftAndItsKey) {
    expectInAccessibleProcess([] {
        SendButtonFixture f;
        f.button.setState(SendButtonFixture::undoableFor(3200ms, f.now));
        auto* node = GTK_ACCESSIBLE(f.button.button().button().gobj());
        // The check returns null on a match, otherwise a new string with the actual value;
        // `g_free` accepts either.
        char* wrongLabel = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, "Undo send, sending in 4 s");
        char* wrongHint = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Control Z");
        const bool held = wrongLabel == nullptr && wrongHint == nullptr;
        g_free(wrongLabel);
        g_free(wrongHint);
        return held;
    });
}

}  // namespace velmo
