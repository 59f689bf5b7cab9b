/*
 * Runs the composer's tray layer in a real window: a test marks boxes as anchors, writes the
 * model's `tray` value and looks at the panel the host makes for it. What is drawn depends on
 * layout, so those checks iterate the main loop first, while the change of panel is checked
 * directly after the write. Clicks sent to the window end either in the model, as a dismissal, or
 * in a counting button under the layer. The last test builds its own window and reads the
 * accessibility tree instead of geometry.
 */
#include "app/composer/composer_tray_host.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/composer/composer_anchor_marks.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/x11_window.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

// Stands beside the send control and, unlike the suggestions, catches presses outside its panel,
// so it serves as the ordinary tray in these tests.
const ComposerTray kEmptySubjectCheck = ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}});

// A 1000 × 800 window whose content is a fixed area of boxes that can be marked as anchors and
// buttons that count their clicks, under the composer tray layer of a model with an open draft.
class ComposerTrayHostTest : public testing::Test {
protected:
    // The host lies over `area` and also searches it for anchors. Both fill the undecorated 1000 ×
    // 800 window, so one set of coordinates holds for the anchors, the layer and the clicks.
    void SetUp() override {
        composer.openSession(composerDraft("d1"));
        composer.model->suggestions.set({{.name = "Ann", .email = "ann@example.com"}});
        host = std::make_unique<ComposerTrayHost>(composer.model);
        area.set_size_request(1000, 800);
        overlay.set_child(area);
        host->setContent(&area);
        overlay.add_overlay(*host);
        window.set_decorated(false);
        window.set_default_size(1000, 800);
        window.set_child(overlay);
    }
    // The fixture owns the host, not the overlay, so the overlay has to give it up before
    // `host.reset()` destroys it. Work left on `composer.main` runs last, when no host remains to
    // react to it.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        overlay.remove_overlay(*host);
        host.reset();
        composer.main.runUntilNoWork();
    }

    // May be called before or after `present()`, and more than once for the same anchor. The box
    // is managed, so it lives as long as `area` holds it.
    Gtk::Box& addAnchor(ComposerAnchor anchor, int x, int y, int width, int height) {
        auto& box = *Gtk::make_managed<Gtk::Box>();
        box.set_size_request(width, height);
        area.put(box, x, y);
        composerAnchor(box, anchor);
        return box;
    }
    // A press that gets through the layer shows as a higher `contentClicks`; one the layer catches
    // leaves the count unchanged.
    Gtk::Button& addButton(int x, int y, int width, int height) {
        auto& button = *Gtk::make_managed<Gtk::Button>("Under");
        button.set_size_request(width, height);
        button.signal_clicked().connect([this] { ++contentClicks; });
        area.put(button, x, y);
        return button;
    }
    // Placement and click positions rely on the layer having its full size, hence the second wait.
    // A failed ASSERT only leaves this helper, so tests wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void present() {
        ASSERT_TRUE(presentForInput(window, area));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return host->get_width() == 1000 && host->get_height() == 800; }));
    }
    // Gives the panel's bounds in window coordinates, or nothing when the wait ends without a
    // drawn tray. A panel has width 0 until its first allocation, so being shown is not enough to
    // measure it.
    std::optional<Gdk::Rectangle> panelPlace() {
        if (!iterateMainLoopUntil([&] { return host->isShowingTray() && host->panel()->get_width() > 0; })) {
            return std::nullopt;
        }
        return placedIn(*host->panel(), window);
    }
    bool clickAt(int x, int y) { return clickWindowAt(window, x, y); }
    // Handles what is already pending. It goes before checks that something did not happen, where
    // there is no condition to wait for.
    void drain() { iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); }); }

    // Declared first so that it is constructed before the widgets below and destroyed after them.
    GtkStarted started;
    ComposerFixture composer;
    Gtk::Window window;
    Gtk::Overlay overlay;
    Gtk::Fixed area;
    std::unique_ptr<ComposerTrayHost> host;
    int contentClicks = 0;
};

// Two boxes carry the send mark and the later one counts. It ends at y = 720 + 28 = 748, leaving
// 52 of the 800 below it, so the panel opens above. Its centre, (856, 734), is in the lower right
// quarter, so the panel grows from its corner (1, 1).
TEST_F(ComposerTrayHostTest, ATrayStandsBesideTheLatestMarkOfItsAnchorAndNotAtAll) {
    addAnchor(ComposerAnchor::send(), 100, 100, 112, 28);
    addAnchor(ComposerAnchor::send(), 800, 720, 112, 28);
    ASSERT_NO_FATAL_FAILURE(present());

    composer.model->tray.set(kEmptySubjectCheck);
    const auto place = panelPlace();
    ASSERT_TRUE(place);
    // Worked out from the panel's measured size, so the check holds whatever fonts or theme decide
    // that size.
    const auto expected = ComposerTrayPlacement::place(
        Rect{{800, 720}, {112, 28}}, {static_cast<double>(place->get_width()), static_cast<double>(place->get_height())},
        {1000, 800});
    EXPECT_EQ(place->get_x(), std::lround(expected.origin.x));
    EXPECT_EQ(place->get_y(), std::lround(expected.origin.y));
    EXPECT_LT(place->get_y(), 720) << "no room below: it opens above";
    EXPECT_EQ(host->placement()->transitionAnchor, (UnitPoint{1, 1}));

    // The send-later control is not on screen: the tray is the model's but not drawn.
    composer.model->tray.set(ComposerTray::sendLater());
    drain();
    EXPECT_FALSE(host->isShowingTray());
    EXPECT_FALSE(host->get_can_target());
}

// The click at (750, 120) is the centre of the 100 × 40 button at (700, 100). The same click is
// made beside both kinds of tray, so only the tray's kind can account for the different outcome.
TEST_F(ComposerTrayHostTest, BesideTheSuggestionsAClickReachesTheComposerBesideOtherTraysItOnlyDismisses) {
    addAnchor(ComposerAnchor::recipients(ComposerField::to), 100, 100, 300, 30);
    addAnchor(ComposerAnchor::send(), 100, 400, 112, 28);
    addButton(700, 100, 100, 40);
    ASSERT_NO_FATAL_FAILURE(present());

    composer.model->tray.set(ComposerTray::suggestions(ComposerField::to));
    ASSERT_TRUE(panelPlace());
    ASSERT_TRUE(clickAt(750, 120));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return contentClicks == 1; }));
    EXPECT_EQ(composer.model->tray.get(), ComposerTray::suggestions(ComposerField::to));

    composer.model->tray.set(kEmptySubjectCheck);
    ASSERT_TRUE(panelPlace());
    ASSERT_TRUE(clickAt(750, 120));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !composer.model->tray.get(); }));
    // The tray is already closed here; a click that also went through to the button would be
    // counted during this drain, before the count is compared.
    drain();
    EXPECT_EQ(contentClicks, 1);
}

TEST_F(ComposerTrayHostTest, UnderReducedMotionTraysFadeWithoutScalingAndTheSuggestionsNeverMove) {
    addAnchor(ComposerAnchor::recipients(ComposerField::to), 100, 100, 300, 30);
    addAnchor(ComposerAnchor::from(), 100, 300, 300, 30);
    ASSERT_NO_FATAL_FAILURE(present());
    // The motion settings are static and outlast the test, so the previous ones are kept to be put
    // back.
    const MotionSettings before = Motion::settings();

    composer.model->tray.set(ComposerTray::from());
    ASSERT_TRUE(panelPlace());
    EXPECT_LT(host->transition()->insertion.scale, 1) << "it grows in with motion";

    Motion::setSettings(MotionSettings{.reducesMotion = true});
    composer.model->tray.set(std::nullopt);
    composer.model->tray.set(ComposerTray::remindMe());
    // The tray is already open in the model when its control appears, so this also covers a panel
    // that is drawn only once its anchor arrives.
    addAnchor(ComposerAnchor::remindMe(), 100, 500, 100, 30);
    ASSERT_TRUE(panelPlace());
    // Taken while reduced motion is still set. The settings go back before the result is checked,
    // so a failed check here cannot leave them changed for later tests.
    const auto reduced = host->transition();
    Motion::setSettings(before);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->insertion.scale, 1);
    EXPECT_EQ(reduced->removal.scale, 1);
    EXPECT_EQ(reduced->insertion.opacity, 0);

    // Full motion is back, so an insertion that starts at opacity 1 and scale 1 comes from the
    // suggestions themselves and not from the reduced setting.
    composer.model->tray.set(ComposerTray::suggestions(ComposerField::to));
    ASSERT_TRUE(panelPlace());
    EXPECT_EQ(host->transition()->insertion.opacity, 1);
    EXPECT_EQ(host->transition()->insertion.scale, 1);
}

TEST_F(ComposerTrayHostTest, ASwitchedTrayLeavesAsAClosedOneDoesButAChoiceClosesItAtOnce) {
    addAnchor(ComposerAnchor::from(), 100, 100, 300, 30);
    addAnchor(ComposerAnchor::remindMe(), 100, 300, 100, 30);
    ASSERT_NO_FATAL_FAILURE(present());
    composer.model->tray.set(ComposerTray::from());
    ASSERT_TRUE(panelPlace());
    composer.model->tray.set(ComposerTray::remindMe());
    // No loop iteration lies between the write and this check: the old panel must be leaving as
    // soon as the model's value changes. The wait below then sees its removal end.
    EXPECT_NE(host->leavingPanel(), nullptr);
    ASSERT_TRUE(panelPlace());
    EXPECT_TRUE(iterateMainLoopUntil([&] { return host->leavingPanel() == nullptr; }));

    // With animation off there is no leaving stage, so both pointers must be null at once, again
    // without iterating the loop.
    withoutAnimation([&] { composer.model->tray.set(std::nullopt); });
    EXPECT_EQ(host->leavingPanel(), nullptr);
    EXPECT_EQ(host->panel(), nullptr);
}

TEST(ComposerTrayHostAtspi, TheSendCheckIsOneModalDialogNamedByItsTitle) {
    expectInAccessibleProcess(
        [] {
            // Declared outside the inner block so that the result survives while the window, host
            // and model are destroyed before the function returns.
            bool held = false;
            {
                ComposerFixture composer;
                composer.openSession(composerDraft("d1"));
                Gtk::Window window;
                Gtk::Overlay overlay;
                Gtk::Fixed area;
                area.set_size_request(800, 600);
                ComposerTrayHost host(composer.model);
                overlay.set_child(area);
                host.setContent(&area);
                overlay.add_overlay(host);
                auto& send = *Gtk::make_managed<Gtk::Box>();
                send.set_size_request(112, 28);
                area.put(send, 600, 500);
                composerAnchor(send, ComposerAnchor::send());
                window.set_title("Velmo");
                window.set_decorated(false);
                window.set_default_size(800, 600);
                window.set_child(overlay);
                window.present();
                composer.model->tray.set(kEmptySubjectCheck);
                if (!iterateMainLoopUntil([&] { return host.isShowingTray(); })) return false;
                const std::string tree = readOwnAccessibility("tree");
                const std::string states = readOwnAccessibility("states", {"dialog", "Send without a subject?"});
                std::cerr << tree << states;
                // The tabs on both sides make role and name match as whole fields. The space put
                // before `states` lets " modal" match even when it is the first state, without
                // matching the end of a longer word.
                held = tree.find("\tdialog\tSend without a subject?\t") != std::string::npos &&
                       tree.find("\tpush button\tSend anyway\t") != std::string::npos &&
                       tree.find("\tpush button\tAdd a subject\t") != std::string::npos &&
                       (" " + states).find(" modal") != std::string::npos;
                // The host is a local declared after the overlay and so is destroyed before it; it
                // must be taken out of the overlay first.
                window.unset_child();
                overlay.remove_overlay(host);
                window.destroy();
            }
            return held;
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
