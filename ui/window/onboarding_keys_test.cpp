/*
 * Feeds hand-made key, click and modifier events to `handleOnboardingEvent` and compares the
 * answer: true for consumed, false for passed to the views, none for left to the window. A test
 * sets the model, the labels card's handling and the window's state on the fixture, and `handle`
 * packs them into a session. The phase of the model and the `keysHandled` count then show what an
 * equal answer hides, such as a key swallowed before the model saw it. The veil region and the
 * film's control frames live outside the fixture, so they are cleared after each test.
 */
#include "ui/window/onboarding_keys.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ui/onboarding/onboarding_model_fixture.hpp"
#include "ui/onboarding/tour_veil_region.hpp"

namespace velmo {
namespace {

using FirstRunKey = KeyEvent::Key;
using FirstRunEventType = KeyEvent::Type;

KeyEvent onboardingPress(FirstRunKey key, const std::string& characters = {}, KeyEvent::Modifiers modifiers = {}) {
    return {.type = FirstRunEventType::keyDown, .key = key, .characters = characters, .text = characters, .modifiers = modifiers};
}
// Letters carry the key `other`, so the rules can tell them apart by their characters alone.
KeyEvent filmTyped(const std::string& characters, KeyEvent::Modifiers modifiers = {}) {
    return onboardingPress(FirstRunKey::other, characters, modifiers);
}
// The location is always set here; a click outside the content has none and is built by hand where
// a case needs it.
KeyEvent filmClick(double x, double y) { return {.type = FirstRunEventType::leftMouseDown, .location = Point{x, y}}; }
KeyEvent filmShiftAlone() { return {.type = FirstRunEventType::modifiersChanged, .modifiers = {.shift = true}}; }

// The rules read these under other names: `heldCtrl` becomes their command, `heldAlt` their option
// and `heldSuper` their control.
constexpr KeyEvent::Modifiers heldCtrl{.control = true};
constexpr KeyEvent::Modifiers heldAlt{.alt = true};
constexpr KeyEvent::Modifiers heldShift{.shift = true};
constexpr KeyEvent::Modifiers heldCtrlShift{.control = true, .shift = true};
constexpr KeyEvent::Modifiers heldSuper{.super = true};

// The step is replaced after construction, so a test starts at the step it names.
OnboardingState tourStateAt(TourStep step) {
    OnboardingState state(OnboardingStep::tour, kAnswers);
    state.tour.current = step;
    return state;
}

struct OnboardingKeysTest : OnboardingModelTest {
    // Both functions return references to state that outlives the fixture. A frame left behind
    // would turn a later film click at that spot from true to false.
    void TearDown() override {
        tourVeilRegion().reset();
        filmControlFrames().clear();
    }

    // The session is built anew for each call, so a change to `model`, `labelsCard` or `window`
    // counts from the next event on. An empty `labelsCard` is skipped by the handler.
    std::optional<bool> handle(const KeyEvent& event) {
        OnboardingEventSession session{
            .onboarding = model.get(),
            .labelsCard = labelsCard,
            .escapeState = [this] { return window; },
            .withoutAnimation =
                [this](const std::function<void()>& changes) {
                    // `changes` has to run before this returns, because `cardRule` reads its
                    // `used` flag right afterwards; otherwise a plain key the card used would be
                    // answered false.
                    ++keysHandled;
                    changes();
                },
        };
        return handleOnboardingEvent(event, session);
    }

    std::shared_ptr<OnboardingModel> model;
    std::function<std::optional<bool>(const KeyEvent&)> labelsCard{};
    TourEscapeState window{};
    int keysHandled = 0;  // the calls of the model's card keys, which run without animation
};

// The labels card is asked before the phase is looked at, so its true for Return comes through
// even here. Its none for Escape falls on to the inactive phase, which answers none as well.
TEST_F(OnboardingKeysTest, InactiveOnboardingLeavesEveryEventToTheWindowUnlessTheLabelsCardTakesIt) {
    model = make(cardState(OnboardingStep::welcome), false);
    for (const KeyEvent& event : {onboardingPress(FirstRunKey::return_), filmTyped("k", heldCtrl), filmClick(300, 300), filmShiftAlone()}) {
        EXPECT_EQ(handle(event), std::nullopt);
    }
    labelsCard = [](const KeyEvent& event) -> std::optional<bool> {
        if (event.key == FirstRunKey::return_) return true;
        return std::nullopt;
    };
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::return_)), true);
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::escape)), std::nullopt);
}

TEST_F(OnboardingKeysTest, TheFilmSkipsOnAClickOutsideTheTitleStripAndItsControls) {
    // The frame covers x 900 to 1100 and y 700 to 728, so the click at (950, 710) is the control's
    // own. The one at (600, 30) lies above the strip's limit of 52.
    filmControlFrames() = {Rect{{900, 700}, {200, 28}}};
    const struct {
        const char* name;
        KeyEvent event;
        bool answer;
        bool skips;
    } cases[] = {
        {"title strip", filmClick(600, 30), false, false},
        {"a control", filmClick(950, 710), false, false},
        {"outside the content", KeyEvent{.type = FirstRunEventType::leftMouseDown}, false, false},
        {"the middle", filmClick(600, 400), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A skip leaves the film for good, so each case needs a new model.
        model = make(OnboardingState{});
        ASSERT_EQ(model->phase(), OnboardingModel::Phase::film());
        EXPECT_EQ(handle(c.event), c.answer);
        EXPECT_EQ(model->phase() != OnboardingModel::Phase::film(), c.skips);
    }
}

TEST_F(OnboardingKeysTest, TheFilmsKeysGoToTheFilmAndItHoldsBackThePaletteAndTheSettings) {
    model = make(OnboardingState{});
    // Without Ctrl or Super the key goes to the film and is answered true whatever the film does
    // with it. Here it turns the sound off and the film runs on.
    EXPECT_EQ(handle(filmTyped("m")), true);
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::film());
    EXPECT_FALSE(model->state->isSoundOn);

    // Ctrl+K and Ctrl+, are swallowed, while other Ctrl chords and every Super chord pass as
    // false. None of the cases ends the film, so one model serves them all.
    const struct {
        const char* name;
        KeyEvent event;
        bool answer;
    } held[] = {
        {"Ctrl+K", filmTyped("k", heldCtrl), true},   {"Ctrl+,", filmTyped(",", heldCtrl), true},
        {"Ctrl+Q", filmTyped("q", heldCtrl), false},  {"Super+A", filmTyped("a", heldSuper), false},
        {"Shift alone", filmShiftAlone(), false},
    };
    for (const auto& c : held) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handle(c.event), c.answer);
        EXPECT_EQ(model->phase(), OnboardingModel::Phase::film());
    }
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::space, " ")), true);
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
}

// The veil click needs a published region, a visible highlight and a point outside the strip, the
// hole and the card. Each guard that fails answers none, which leaves the click to the window.
TEST_F(OnboardingKeysTest, AClickOnTheTourVeilDismissesTheHighlightOnly) {
    model = make(tourStateAt(TourStep::move));
    ASSERT_TRUE(model->showsTourHighlight());
    EXPECT_EQ(handle(filmClick(500, 400)), std::nullopt) << "no coach has published its veil";

    // The hole spans x 100 to 400 and y 100 to 300, the card x 600 to 920 and y 500 to 660. Of the
    // clicks below, only (500, 400) misses both and the title strip.
    tourVeilRegion() = TourVeilRegion{.hole = Rect{{100, 100}, {300, 200}}, .card = Rect{{600, 500}, {320, 160}}};
    EXPECT_EQ(handle(filmClick(200, 150)), std::nullopt);
    EXPECT_EQ(handle(filmClick(700, 550)), std::nullopt);
    EXPECT_EQ(handle(filmClick(500, 20)), std::nullopt);
    EXPECT_TRUE(model->showsTourHighlight());
    EXPECT_EQ(handle(filmClick(500, 400)), true);
    EXPECT_FALSE(model->showsTourHighlight());
    // The region is still published, but the highlight is gone, so the same click now belongs to
    // the window.
    EXPECT_EQ(handle(filmClick(500, 400)), std::nullopt);
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::tour());
    EXPECT_EQ(handle(filmTyped("j")), std::nullopt);
}

TEST_F(OnboardingKeysTest, EscapeEndsTheTourOnlyWhenNothingInTheWindowUsesIt) {
    // Each case sets a single reason to keep the tour, so a dropped condition in `tourEscapeRule`
    // fails under its own name. Text focus is tested there before the window's state is read.
    const struct {
        const char* name;
        TourEscapeState window;
        bool textFocus;
    } kept[] = {
        {"a thread open", {.threadOpen = true}, false},
        {"a tray open", {.trayOpen = true}, false},
        {"the palette open", {.paletteOpen = true}, false},
        {"two rows marked", {.triageRows = 2}, false},
        {"a text field focused", {}, true},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        model = make(tourStateAt(TourStep::move));
        window = c.window;
        KeyEvent escape = onboardingPress(FirstRunKey::escape);
        escape.hasTextFocus = c.textFocus;
        EXPECT_EQ(handle(escape), std::nullopt);
        EXPECT_EQ(model->phase(), OnboardingModel::Phase::tour());
    }
    model = make(tourStateAt(TourStep::move));
    // One row does not hold Escape back, since the rule asks for more than one; the case with two
    // above marks the other side of that limit.
    window = {.triageRows = 1};
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::escape)), true);
    EXPECT_NE(model->phase(), OnboardingModel::Phase::tour());
}

// The answer alone cannot tell Ctrl+K from Ctrl+Z, as both are true. The count does: Ctrl+K stops
// at the held-back commands with 0, Ctrl+Z runs the model's key handling with 1.
TEST_F(OnboardingKeysTest, TheCardsKeysReachTheModelAndTheWindowsChordsAreHeldOrPassed) {
    model = make(structureWithTicks(3));
    KeyEvent renaming = filmTyped("a");
    renaming.hasTextFocus = true;
    // Ctrl+Z is consumed whether or not the card uses it, while the plain "q" reaches the model,
    // goes unused and is answered false. Alt+Down is swallowed before the model is asked.
    const struct {
        const char* name;
        KeyEvent event;
        bool answer;
        bool reachesModel;
    } cases[] = {
        {"typing in the rename field", renaming, false, false},
        {"Down", onboardingPress(FirstRunKey::down), true, true},
        {"Shift+Down", onboardingPress(FirstRunKey::down, {}, heldShift), true, true},
        {"Ctrl+Z", filmTyped("z", heldCtrl), true, true},
        {"Ctrl+,", filmTyped(",", heldCtrl), true, false},
        {"Ctrl+K", filmTyped("k", heldCtrl), true, false},
        {"Ctrl+W", filmTyped("w", heldCtrl), false, false},
        {"Ctrl+Shift+Z", filmTyped("z", heldCtrlShift), false, false},
        {"Alt+Down", onboardingPress(FirstRunKey::down, {}, heldAlt), true, false},
        // Tab walks the card's controls; a key the card leaves unused reaches the focused one.
        {"Tab", onboardingPress(FirstRunKey::tab), false, false},
        {"Shift+Tab", onboardingPress(FirstRunKey::tab, {}, heldShift), false, false},
        {"a letter the card does not use", filmTyped("q"), false, true},
        {"a modifier change", filmShiftAlone(), false, false},
        {"a click", filmClick(400, 400), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture and the model carry over from case to case, so the count starts again for
        // each key.
        keysHandled = 0;
        EXPECT_EQ(handle(c.event), c.answer);
        EXPECT_EQ(keysHandled, c.reachesModel ? 1 : 0);
    }
}

TEST_F(OnboardingKeysTest, ShiftDownMovesTheFocusedSpaceAndReturnLeavesTheCard) {
    model = make(structureWithTicks(3));
    ASSERT_EQ(handle(onboardingPress(FirstRunKey::down)), true);
    // The id is kept from before the move, so `rowOf` follows the space itself and not whichever
    // row has the focus later.
    const auto focused = model->focusedSpace.get();
    ASSERT_TRUE(focused.has_value());
    const auto rowOf = [&] {
        const auto rows = model->structureRows();
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].id == *focused) return index;
        }
        // A space that has vanished gives the row count, an index no row has.
        return rows.size();
    };
    const std::size_t before = rowOf();
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::down, {}, heldShift)), true);
    EXPECT_EQ(rowOf(), before + 1);
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::down, {}, heldAlt)), true);
    EXPECT_EQ(rowOf(), before + 1) << "Alt+Down never reaches the model";

    model = make(cardState(OnboardingStep::welcome));
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::keypadEnter)), true);
    EXPECT_NE(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
}

// Space on a focused button returns false before the model is asked, so the count stays 0 and the
// choice keeps its value. The structure step is exempt from that early return: its Space reaches
// the model even with a button focused.
TEST_F(OnboardingKeysTest, SpaceOnAFocusedButtonPressesItButTicksTheStructureCardsFocusedRow) {
    const OnboardingStep images = OnboardingStep::choice(OnboardingChoice::images);
    const struct {
        const char* name;
        OnboardingState state;
        bool focusOnButton;
        bool answer;
    } cases[] = {
        // "More about this", Back or the switch itself: the press is the control's own.
        {"a choice card's button", cardState(images), true, false},
        {"a choice card with no button focused", cardState(images), false, true},
        {"the structure card", structureWithTicks(2), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = make(c.state);
        const bool before = model->choiceValue();
        keysHandled = 0;
        KeyEvent space = onboardingPress(FirstRunKey::space, " ");
        space.focusOnButton = c.focusOnButton;
        EXPECT_EQ(handle(space), c.answer);
        EXPECT_EQ(keysHandled, c.answer ? 1 : 0);
        // Only the images card has a choice to compare: it flips when the model took the key and
        // stays when the button did.
        if (c.state.step == images) EXPECT_EQ(model->choiceValue(), c.answer ? !before : before);
    }
}

// Menu alone and Shift+F10 count as opening a context menu; F10 alone and Shift+Menu do not, and
// are swallowed like other keys. On the welcome card the step check fails, so even Menu is
// consumed.
TEST_F(OnboardingKeysTest, TheMenuKeyAndShiftF10ReachTheStructureCardsRowsOnly) {
    model = make(structureWithTicks(2));
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::menu)), false) << "the focused row opens its menu";
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::f10, {}, heldShift)), false);
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::f10)), true) << "F10 alone is held back";
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::menu, {}, heldShift)), true);
    model = make(cardState(OnboardingStep::welcome));
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::menu)), true) << "no card but the structure card has menus";
}

// The done phase has no branch of its own in the handler and falls to `cardRule`. That is why a
// click gives false here and not none.
TEST_F(OnboardingKeysTest, TheDoneMomentTakesItsKeysLikeACard) {
    model = make(cardState(OnboardingStep::done));
    ASSERT_EQ(model->phase(), OnboardingModel::Phase::done());
    EXPECT_EQ(handle(filmTyped("k", heldCtrl)), true);
    EXPECT_EQ(handle(filmClick(400, 400)), false);
    EXPECT_EQ(handle(onboardingPress(FirstRunKey::return_)), true);
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::inactive());
}

TEST(TourFirstFrameRowsTest, TheDumpLineReadsNoneBeforeAnyTour) {
    // The value is shared beyond this test, so it is cleared both before the first reading and at
    // the end.
    tourFirstFrameRows().reset();
    EXPECT_EQ(tourFirstFrameRowsLine(), "tour first frame rows: none");
    tourFirstFrameRows() = 42;
    EXPECT_EQ(tourFirstFrameRowsLine(), "tour first frame rows: 42");
    tourFirstFrameRows().reset();
}

}  // namespace
}  // namespace velmo
