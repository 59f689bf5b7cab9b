/*
 * Puts IntroControls over a GTK window and checks the button texts, the published frame, the area
 * that takes clicks and the names heard through accessibility. IntroControlsWindow builds the
 * model and the controls; show then presents them and runs the main loop until they have the
 * requested size, by which time their frame is in filmControlFrames. Clicks are emitted as
 * signals, so their effects can be checked without running the loop again. The frame list is
 * shared by the whole process, so each fixture empties it when it goes.
 */
#include "app/onboarding/intro_controls.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/onboarding/tour_veil_region.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"

namespace velmo {
namespace {

// The controls over a whole window during the film of a fresh first run.
struct IntroControlsWindow : OnboardingModelTest {
    explicit IntroControlsWindow(bool isSilent = false) {
        model = make();
        controls = std::make_unique<IntroControls>(*model, isSilent, false);
    }
    ~IntroControlsWindow() override {
        // The window is declared last and so destroyed before the controls; they leave it first.
        window.unset_child();
        window.destroy();
        // The list outlives the fixture, and a frame left in it would still be there when the next
        // test starts.
        filmControlFrames().clear();
    }
    void TestBody() override {}

    bool show(int width, int height) {
        window.set_default_size(width, height);
        window.set_child(*controls);
        window.present();
        // Waits for the size of the controls, not of the window, because it is their allocation
        // that publishes the frame.
        return iterateMainLoopUntil([&] { return controls->get_width() == width && controls->get_height() == height; });
    }
    bool resize(int width, int height) {
        window.set_default_size(width, height);
        return iterateMainLoopUntil([&] { return controls->get_width() == width && controls->get_height() == height; });
    }

    // Declared before the window, which needs GTK to be started when it is constructed.
    GtkStarted started;
    std::shared_ptr<OnboardingModel> model;
    std::unique_ptr<IntroControls> controls;
    Gtk::Window window;
};

// A click as the button gives it: its clicked signal, at once.
void clickFilmButton(FilmButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// The buttons' frame keeps its inset from the bottom and trailing edges of a window of that size.
void expectInset(const IntroControlsWindow& shown, int width, int height) {
    // A failed assertion returns from this helper only, which keeps front() from being called on
    // an empty list; the calling test goes on.
    ASSERT_EQ(filmControlFrames().size(), 1u);
    const Rect frame = filmControlFrames().front();
    EXPECT_EQ(frame, *shown.controls->publishedFrame());
    // For a row 200 wide in a window of 800, x is 576 and 800 - (576 + 200) = 24.
    EXPECT_DOUBLE_EQ(width - (frame.origin.x + frame.size.width), IntroControls::edgeInset);
    EXPECT_DOUBLE_EQ(height - (frame.origin.y + frame.size.height), IntroControls::edgeInset);
    // The style's height is only a minimum size request, so the row may be taller.
    EXPECT_GE(frame.size.height, FilmButtonStyle::height);
}

TEST(IntroControls, TheSoundButtonSaysWhatItsClickWillDo) {
    IntroControlsWindow shown;
    ASSERT_TRUE(shown.show(800, 600));
    FilmButton* sound = shown.controls->soundButton();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->text(), "Sound on");
    // The click switches the sound in the model, whose state notification rewrites the text before
    // the call returns.
    clickFilmButton(*sound);
    EXPECT_FALSE(shown.model->state->isSoundOn);
    EXPECT_EQ(sound->text(), "Sound off");
    EXPECT_EQ(shown.controls->skipButton().text(), "Skip");
    clickFilmButton(shown.controls->skipButton());
    EXPECT_NE(shown.model->phase(), OnboardingModel::Phase::film());
}

TEST(IntroControls, TheRowKeepsItsInsetThroughAResizeAndPublishesOneFrame) {
    IntroControlsWindow shown;
    ASSERT_TRUE(shown.show(800, 600));
    expectInset(shown, 800, 600);
    // A copy, since the resize replaces the list's contents.
    const Rect before = filmControlFrames().front();
    ASSERT_TRUE(shown.resize(1000, 700));
    expectInset(shown, 1000, 700);
    EXPECT_NE(filmControlFrames().front(), before);
    // The row gets its natural size in both windows, so only its origin moves, here by 200 to the
    // right and 100 down.
    EXPECT_EQ(filmControlFrames().front().size, before.size);
    // Clicks beside the buttons are the film's.
    EXPECT_FALSE(shown.controls->contains(10, 10));
    const Rect frame = filmControlFrames().front();
    // The controls fill the window, so a point in window coordinates can be passed as it is. Two
    // points in from the corner is clear of the edge.
    EXPECT_TRUE(shown.controls->contains(frame.origin.x + 2, frame.origin.y + 2));
}

TEST(IntroControls, ASilentFilmShowsOnlySkipAndItsFrame) {
    IntroControlsWindow shown(true);
    ASSERT_TRUE(shown.show(800, 600));
    EXPECT_EQ(shown.controls->soundButton(), nullptr);
    expectInset(shown, 800, 600);
    // With a single button in the row no spacing is added, so the row is exactly as wide as Skip.
    EXPECT_DOUBLE_EQ(filmControlFrames().front().size.width, shown.controls->skipButton().get_width());
}

TEST(FilmButtonStyle, TheQuietFillShowsOnlyOnAnEnabledButtonUnderThePointerOrPressed) {
    struct Case {
        ControlState state;
        bool filled;
    };
    // An enabled button at rest has no fill, either of the first two flags alone gives one, and
    // both together give none once the third flag, enabled, is off.
    for (const Case& c : {Case{{false, false, true}, false}, Case{{true, false, true}, true},
                          Case{{false, true, true}, true}, Case{{true, true, false}, false}}) {
        EXPECT_EQ(FilmButtonStyle::fill(c.state).has_value(), c.filled);
    }
    EXPECT_EQ(FilmButtonStyle{true}.textColor(), ColorToken::textPrimary);
    EXPECT_EQ(FilmButtonStyle{false}.textColor(), ColorToken::textSecondary);
}

TEST(IntroControlsAccessibility, TheButtonsAreHeardByWhatTheyDo) {
    expectInAccessibleProcess(
        [] {
            // The result of both blocks. Each has its own scope so that the first window is gone
            // before the silent one is read; its sound button would otherwise still be in the
            // tree.
            bool held = false;
            {
                IntroControlsWindow shown;
                shown.window.set_title("Velmo");
                if (!shown.show(800, 600)) return false;
                const std::string before = readOwnAccessibility("tree");
                clickFilmButton(*shown.controls->soundButton());
                const std::string after = readOwnAccessibility("tree");
                // The trees are printed because the returned value says only whether the check
                // held, not what was read.
                std::cerr << before << after;
                // The tabs on both sides make the match cover a whole field, so a longer name that
                // merely contains this one does not pass.
                held = before.find("\tpush button\tTurn the intro sound off\t") != std::string::npos &&
                       before.find("\tpush button\tSkip intro\t") != std::string::npos &&
                       after.find("\tpush button\tTurn the intro sound on\t") != std::string::npos;
            }
            {
                IntroControlsWindow silent(true);
                silent.window.set_title("Velmo");
                if (!silent.show(800, 600)) return false;
                const std::string tree = readOwnAccessibility("tree");
                std::cerr << tree;
                // The bare words "intro sound" occur in both names of the sound button, so this
                // rules it out in either state.
                held = held && tree.find("intro sound") == std::string::npos &&
                       tree.find("\tpush button\tSkip intro\t") != std::string::npos;
            }
            return held;
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
