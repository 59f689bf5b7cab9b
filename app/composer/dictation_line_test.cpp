/*
 * Plays a scripted dictation model through its phases and checks what the dictation line and the
 * microphone button show and which model calls their clicks make. The fixture puts both widgets
 * over one composer model in a real window, because clicks, allocated sizes and animations need a
 * mapped widget and a running main loop. Checks that only set an observable read the line straight
 * after, since it rebuilds within the notification.
 */
#include "app/composer/dictation_line.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/composer/composer_window_actions_fixture.hpp"
#include "app/composer/dictate_button.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/design/motion.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"

namespace velmo {
namespace {

using LineAction = DictationLineItem::Action;
using LinePhase = DictationModel::Phase;

// The line and the microphone of one open new mail, over a dictation model played by the test.
class DictationLineTest : public testing::Test {
protected:
    void SetUp() override {
        composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
        // Set before the widgets are made, so their constructors already find a model to follow.
        composer.model->dictation.set(dictation);
        line = std::make_unique<DictationLine>(composer.model, false, strokes);
        microphone = std::make_unique<DictateButton>(composer.model, strokes);
        box.append(*line);
        box.append(*microphone);
        window.set_child(box);
        window.set_default_size(640, 120);
        ASSERT_TRUE(presentForInput(window, box));
    }
    void TearDown() override {
        // The motion settings are process-wide and would carry over into later tests. Further
        // down, the widgets leave the box before their owners destroy them.
        Motion::setSettings(MotionSettings{});
        box.remove(*line);
        box.remove(*microphone);
        window.unset_child();
        window.destroy();
        line.reset();
        microphone.reset();
    }

    // A part made at the last change is clickable once it is laid out and drawn; the toolkit's
    // own activation clicks it a quarter second later, so the loop runs until it has.
    static void press(Gtk::Button& button) {
        // A failed ASSERT in this helper returns from the helper only, and the calling test goes
        // on.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return button.get_mapped() && button.get_width() > 0; }));
        bool clicked = false;
        auto once = button.signal_clicked().connect([&] { clicked = true; }, false);
        button.activate();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return clicked; }));
        // The handler refers to a local flag, so it must be gone before this function returns; the
        // button itself may live on, as the microphone's does.
        once.disconnect();
    }
    std::string status() { return line->status() ? std::string(line->status()->get_text()) : std::string(); }
    void click(LineAction action) {
        // Looked up at each click, since a rebuild replaces the buttons and an older pointer would
        // no longer be the one shown.
        StyledButton* shown = line->button(action);
        ASSERT_NE(shown, nullptr);
        press(shown->button());
        composer.main.runUntilIdle();
    }

    // Declared first, so it is constructed before the widgets below and destroyed after them.
    GtkStarted started;
    ComposerFixture composer;
    std::shared_ptr<ScriptedDictationModel> dictation = std::make_shared<ScriptedDictationModel>();
    ComposerBarLook::StrokeOf strokes = ComposerBarLook::defaultStrokes();
    Gtk::Window window;
    // The microphone button has only an action name, which GTK looks up through its ancestors, so
    // pressing it needs the window to provide the action.
    ComposerWindowActions actions{window, composer.model, composer.main.executor()};
    Gtk::Box box{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<DictationLine> line;
    std::unique_ptr<DictateButton> microphone;
};

TEST_F(DictationLineTest, ShowsEachPhaseWithItsActions) {
    EXPECT_FALSE(line->get_visible()) << "idle without a passage shows nothing";

    composer.model->toggleDictation();
    EXPECT_EQ(status(), "Listening");
    ASSERT_NE(line->meter(), nullptr);
    ASSERT_NE(line->polishHint(), nullptr);
    ASSERT_EQ(line->languageChips().size(), 2U);
    EXPECT_FALSE(line->languageChips()[0]->isToggled());
    EXPECT_TRUE(line->languageChips()[1]->isToggled()) << "English, the current language, is on";
    // The last item is Stop; its key comes from the default stroke for dictate.
    EXPECT_EQ(line->items().back().key, "Ctrl+D");

    // Too quiet is a flag beside the phase, not a phase of its own: the status changes and the
    // meter goes, while the chooser and Stop stay.
    dictation->isQuiet.set(true);
    EXPECT_EQ(status(), "Too quiet to hear. Speak a little louder or come closer.");
    EXPECT_EQ(line->meter(), nullptr);
    EXPECT_NE(line->languageChooser(), nullptr);
    EXPECT_NE(line->button(LineAction::stop), nullptr);
    dictation->isQuiet.set(false);

    press(line->languageChips()[0]->button());
    EXPECT_EQ(dictation->selections, std::vector<DictationLanguage>{DictationLanguage::german});
    EXPECT_EQ(dictation->phase.get(), LinePhase::finishing());
    EXPECT_EQ(status(), "Settling the last words");

    // Each row lists all the actions offered in its phase; the loop below checks the others for
    // absence as well. The texts still name English, and 0.125 is 12.5 percent, shown rounded as
    // 13.
    const struct {
        LinePhase phase;
        const char* status;
        std::vector<LineAction> actions;
        bool chooser;
    } cases[] = {
        {LinePhase::preparing(), "Getting ready", {}, false},
        {LinePhase::needsMicrophone(), "Velmo can’t use the microphone.", {LineAction::openSettings}, false},
        {LinePhase::needsModel(), "English dictation needs its speech model installed on this computer once.",
         {LineAction::download}, true},
        {LinePhase::unavailable(), "Dictation in English isn’t available on this computer.", {}, true},
        {LinePhase::failed(DictationError::microphoneUnavailable), "No microphone is available.",
         {LineAction::tryAgain}, false},
        {LinePhase::downloading(0.125), "Installing English for dictation, 13 %", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        dictation->phase.set(c.phase);
        EXPECT_TRUE(line->get_visible());
        EXPECT_EQ(status(), c.status);
        for (const auto action : {LineAction::stop, LineAction::openSettings, LineAction::download, LineAction::tryAgain,
                                  LineAction::polish, LineAction::keepAsSpoken}) {
            const bool offered = std::find(c.actions.begin(), c.actions.end(), action) != c.actions.end();
            EXPECT_EQ(line->button(action) != nullptr, offered) << static_cast<int>(action);
        }
        EXPECT_EQ(line->languageChooser() != nullptr, c.chooser);
    }
}

TEST_F(DictationLineTest, AShortStatusKeepsItsWordsWholeWhereTheLineHasRoom) {
    composer.model->toggleDictation();
    Gtk::Label* shown = line->status();
    ASSERT_NE(shown, nullptr);
    // Until the first allocation the width is 0, and the comparison below would mean nothing.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown->get_mapped() && shown->get_width() > 0; }));
    int natural = 0;
    int ignored = 0;
    // A size of -1 asks for the width with no limit on height. The minimum and the baselines are
    // not needed, so they share one variable.
    shown->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, natural, ignored, ignored);
    EXPECT_GE(shown->get_width(), natural) << "the line is 640 wide, with room to spare";
    EXPECT_EQ(shown->get_layout()->get_line_count(), 1) << "\"Listening\" is one word on one line";
}

TEST_F(DictationLineTest, ButtonsCallTheirModels) {
    int settingsOpened = 0;
    dictation->openMicrophoneSettings = [&] { ++settingsOpened; };
    dictation->phase.set(LinePhase::needsMicrophone());
    click(LineAction::openSettings);
    EXPECT_EQ(settingsOpened, 1);

    dictation->phase.set(LinePhase::failed(DictationError::recognitionFailed));
    click(LineAction::tryAgain);
    EXPECT_EQ(dictation->starts, std::vector<DictationLanguage>{DictationLanguage::english});
    EXPECT_EQ(dictation->phase.get(), LinePhase::listening());
    click(LineAction::stop);
    EXPECT_EQ(dictation->stops, std::vector<bool>{false});

    // The two words reported here are the two counted in the status once finishing has turned them
    // into a passage.
    dictation->report({"see you", ""});
    dictation->finish();
    composer.main.runUntilIdle();
    ASSERT_TRUE(composer.model->dictated.get());
    EXPECT_EQ(status(), "Dictated 2 words");
    EXPECT_EQ(line->button(LineAction::polish), nullptr) << "no writing help, no Polish";
    click(LineAction::keepAsSpoken);
    // With the passage gone no items are left, so the line hides.
    EXPECT_FALSE(composer.model->dictated.get());
    EXPECT_FALSE(line->get_visible());
}

TEST_F(DictationLineTest, TheMeterKeepsADotAndFillsAtFullLevel) {
    composer.model->toggleDictation();
    ASSERT_NE(line->meter(), nullptr);
    EXPECT_DOUBLE_EQ(line->meter()->scale(), DictationMeter::kLeast);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return line->meter()->get_width() > 0; }));
    EXPECT_EQ(line->meter()->get_width(), DictationMeter::kWidth);
    EXPECT_EQ(line->meter()->get_height(), DictationMeter::kHeight);
    dictation->level.set(1.0F);
    // Read before the loop runs again, so the spring has started but cannot have arrived.
    EXPECT_TRUE(line->meter()->isAnimating()) << "the row spring moves it";
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !line->meter()->isAnimating(); }));
    EXPECT_DOUBLE_EQ(line->meter()->drawnWidth(), 48.0);
    dictation->level.set(0.0F);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !line->meter()->isAnimating(); }));
    // The floor of 0.04 leaves 1.92 of the 48 points, not an empty meter.
    EXPECT_DOUBLE_EQ(line->meter()->drawnWidth(), 48.0 * 0.04);

    // The meter was built without reduced motion; the process-wide switch is read at each level,
    // so the same meter now jumps.
    Motion::setSettings({.reducesMotion = true});
    dictation->level.set(0.5F);
    EXPECT_FALSE(line->meter()->isAnimating()) << "reduced motion jumps";
    EXPECT_DOUBLE_EQ(line->meter()->scale(), 0.5);
}

TEST_F(DictationLineTest, TheMicrophoneSaysWhatItDoesAndHidesItsHintWhileBusy) {
    EXPECT_EQ(microphone->spokenLabel(), "Dictate");
    EXPECT_EQ(microphone->spokenHint(), "Control D. Speech is recognised on this computer.");
    EXPECT_FALSE(std::get<IconButtonStyle>(microphone->button().style()).isActive);
    EXPECT_TRUE(microphone->hint().isEnabled());
    composer.model->tray.set(ComposerTray::from());
    EXPECT_FALSE(microphone->hint().isEnabled()) << "no hint over an open tray";
    composer.model->tray.set(std::nullopt);
    EXPECT_TRUE(microphone->hint().isEnabled());
    // The same button starts and stops, so the second press below ends the dictation the first
    // began.
    press(microphone->button().button());
    EXPECT_EQ(dictation->phase.get(), LinePhase::listening());
    EXPECT_EQ(microphone->spokenLabel(), "Stop dictating");
    EXPECT_TRUE(std::get<IconButtonStyle>(microphone->button().style()).isActive);
    EXPECT_FALSE(microphone->hint().isEnabled()) << "no hint while dictating";
    press(microphone->button().button());
    EXPECT_EQ(dictation->stops, std::vector<bool>{false});
}

TEST(DictateButton, WithoutABindingTheHintHasNoKey) {
    // This test has no fixture, so GTK is initialised here before any widget is made.
    initGtkForTests();
    ComposerFixture composer;
    composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
    composer.model->dictation.set(std::make_shared<ScriptedDictationModel>());
    // Answers no stroke for every action, as if nothing were bound.
    const ComposerBarLook::StrokeOf none = [](const ShortcutAction&) { return std::optional<KeyStroke>(); };
    DictateButton microphone(composer.model, none);
    EXPECT_EQ(microphone.spokenHint(), "Speech is recognised on this computer.");
    DictationLine line(composer.model, false, none);
    // Stop is offered only once dictation runs, and it is again the last item; the items can be
    // read without a window.
    composer.model->toggleDictation();
    EXPECT_FALSE(line.items().back().key) << "Stop shows no key";
}

}  // namespace
}  // namespace velmo
