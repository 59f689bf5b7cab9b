/*
 * Checks the composer's policy together with the general tray host, over the window and helpers of
 * the shared fixture. Each fixture test marks boxes as anchors, writes the model's `tray` value
 * and then examines the host: its placement, its transition, and the views that are shown or
 * leaving. Geometry is read only after the loop has drawn the tray, whereas a switch of views is
 * checked right after the write. The accessibility test stands apart, with a window, overlay and
 * host of its own.
 */
#include "app/composer/composer_trays.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_host_fixture.hpp"
#include "ui/composer/composer_tray_placement.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

// Belongs to the send control, so a test must mark a `send` anchor before this tray can be drawn.
const ComposerTray kEmptySubjectCheck = ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}});

// The composer's trays over the fixture's window, for a model with an open draft.
class ComposerTrayHostTest : public TrayHostFixture {
protected:
    // The session is open and the suggestions are filled before the host is installed, so the host
    // meets a model that is ready, with its tray still to be set by the test.
    void SetUp() override {
        composer.openSession(composerDraft("d1"));
        composer.model->suggestions.set({{.name = "Ann", .email = "ann@example.com"}});
        install(makeComposerTrayHost(composer.model));
    }
    // The fixture's own teardown goes first; what is left on `composer.main` is run after it,
    // while the composer still exists.
    void TearDown() override {
        TrayHostFixture::TearDown();
        composer.main.runUntilNoWork();
    }

    // The mark is what the policy looks for; the box is otherwise plain. Marking a second box with
    // the same anchor moves the tray to that one.
    Gtk::Box& addAnchor(ComposerAnchor anchor, int x, int y, int width, int height) {
        Gtk::Box& box = addBox(x, y, width, height);
        composerAnchor(box, anchor);
        return box;
    }

    ComposerFixture composer;
};

// The box at (100, 100) is a decoy: were the first mark used, there would be ample room below it.
// The second leaves 800 - 748 = 52 below, which is too little, so the panel's top must come out
// above 720 and its growth start at the lower right corner.
TEST_F(ComposerTrayHostTest, ATrayStandsBesideTheLatestMarkOfItsAnchorAndNotAtAll) {
    addAnchor(ComposerAnchor::send(), 100, 100, 112, 28);
    addAnchor(ComposerAnchor::send(), 800, 720, 112, 28);
    ASSERT_NO_FATAL_FAILURE(present());

    composer.model->tray.set(kEmptySubjectCheck);
    const auto place = trayPlace();
    ASSERT_TRUE(place);
    const auto expected = ComposerTrayPlacement::place(
        Rect{{800, 720}, {112, 28}}, {static_cast<double>(place->get_width()), static_cast<double>(place->get_height())},
        {1000, 800});
    EXPECT_EQ(place->get_x(), std::lround(expected.origin.x));
    EXPECT_EQ(place->get_y(), std::lround(expected.origin.y));
    EXPECT_LT(place->get_y(), 720) << "no room below: it opens above";
    EXPECT_EQ(host->placement()->transitionAnchor, (UnitPoint{1, 1}));

    // The send-later control is not on screen: the tray is the model's but not drawn.
    composer.model->tray.set(ComposerTray::sendLater());
    // Being undrawn cannot be waited for, so the pending work is run first. The layer must then
    // also stop taking the pointer, or an invisible tray would block the content.
    drain();
    EXPECT_FALSE(host->isShowingTray());
    EXPECT_FALSE(host->get_can_target());
}

// The button's centre, (700 + 50, 100 + 20), is clicked twice. Beside the suggestions the count
// rises to 1 and the tray stays open; beside the send check the tray closes and the count stays at
// 1.
TEST_F(ComposerTrayHostTest, BesideTheSuggestionsAClickReachesTheComposerBesideOtherTraysItOnlyDismisses) {
    addAnchor(ComposerAnchor::recipients(ComposerField::to), 100, 100, 300, 30);
    addAnchor(ComposerAnchor::send(), 100, 400, 112, 28);
    addButton(700, 100, 100, 40);
    ASSERT_NO_FATAL_FAILURE(present());

    composer.model->tray.set(ComposerTray::suggestions(ComposerField::to));
    ASSERT_TRUE(trayPlace());
    ASSERT_TRUE(clickAt(750, 120));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return contentClicks == 1; }));
    EXPECT_EQ(composer.model->tray.get(), ComposerTray::suggestions(ComposerField::to));

    composer.model->tray.set(kEmptySubjectCheck);
    ASSERT_TRUE(trayPlace());
    ASSERT_TRUE(clickAt(750, 120));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !composer.model->tray.get(); }));
    // Gives a click that slipped through to the button the chance to be counted before the
    // comparison.
    drain();
    EXPECT_EQ(contentClicks, 1);
}

// Covers three cases: full motion, where the scale starts below 1; reduced motion, where the scale
// stays 1 and only opacity starts at 0; and the suggestions, which start at their final opacity
// and scale.
TEST_F(ComposerTrayHostTest, UnderReducedMotionTraysFadeWithoutScalingAndTheSuggestionsNeverMove) {
    addAnchor(ComposerAnchor::recipients(ComposerField::to), 100, 100, 300, 30);
    addAnchor(ComposerAnchor::from(), 100, 300, 300, 30);
    ASSERT_NO_FATAL_FAILURE(present());
    const MotionSettings before = Motion::settings();

    composer.model->tray.set(ComposerTray::from());
    ASSERT_TRUE(trayPlace());
    EXPECT_LT(host->transition()->insertion.scale, 1) << "it grows in with motion";

    Motion::setSettings(MotionSettings{.reducesMotion = true});
    composer.model->tray.set(std::nullopt);
    composer.model->tray.set(ComposerTray::remindMe());
    // Marked only after the tray was set, so the panel has to appear when its control does and not
    // just when the model changes.
    addAnchor(ComposerAnchor::remindMe(), 100, 500, 100, 30);
    ASSERT_TRUE(trayPlace());
    const auto reduced = host->transition();
    // Put back before the checks on `reduced`, which is a copy, so the suggestions below are
    // tested under the earlier settings.
    Motion::setSettings(before);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->insertion.scale, 1);
    EXPECT_EQ(reduced->removal.scale, 1);
    EXPECT_EQ(reduced->insertion.opacity, 0);

    composer.model->tray.set(ComposerTray::suggestions(ComposerField::to));
    ASSERT_TRUE(trayPlace());
    EXPECT_EQ(host->transition()->insertion.opacity, 1);
    EXPECT_EQ(host->transition()->insertion.scale, 1);
}

// A switch leaves two views for a while, the new one shown and the old one leaving; the test
// follows the old one until it is gone. Closing inside `withoutAnimation` must skip that stage,
// which is why neither view may remain directly after it.
TEST_F(ComposerTrayHostTest, ASwitchedTrayLeavesAsAClosedOneDoesButAChoiceClosesItAtOnce) {
    addAnchor(ComposerAnchor::from(), 100, 100, 300, 30);
    addAnchor(ComposerAnchor::remindMe(), 100, 300, 100, 30);
    ASSERT_NO_FATAL_FAILURE(present());
    composer.model->tray.set(ComposerTray::from());
    ASSERT_TRUE(trayPlace());
    composer.model->tray.set(ComposerTray::remindMe());
    EXPECT_NE(host->leavingView(), nullptr);
    ASSERT_TRUE(trayPlace());
    EXPECT_TRUE(iterateMainLoopUntil([&] { return host->leavingView() == nullptr; }));

    withoutAnimation([&] { composer.model->tray.set(std::nullopt); });
    EXPECT_EQ(host->leavingView(), nullptr);
    EXPECT_EQ(host->trayView(), nullptr);
}

// The dialog's accessible name has to be the tray's title, since the states are looked up by role
// and that name. Both of its buttons must appear in the tree too.
TEST(ComposerTrayHostAtspi, TheSendCheckIsOneModalDialogNamedByItsTitle) {
    expectInAccessibleProcess(
        [] {
            bool held = false;
            {
                ComposerFixture composer;
                composer.openSession(composerDraft("d1"));
                Gtk::Window window;
                Gtk::Overlay overlay;
                Gtk::Fixed area;
                area.set_size_request(800, 600);
                const auto host = makeComposerTrayHost(composer.model);
                overlay.set_child(area);
                host->setContent(&area);
                overlay.add_overlay(*host);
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
                // The panel enters the picture only after layout, so the tree is read once the
                // tray is drawn; if it never is, the test fails here.
                if (!iterateMainLoopUntil([&] { return host->isShowingTray(); })) return false;
                const std::string tree = readOwnAccessibility("tree");
                const std::string states = readOwnAccessibility("states", {"dialog", "Send without a subject?"});
                // Printed whatever the result, so a failed match can be compared with the actual
                // tree.
                std::cerr << tree << states;
                held = tree.find("\tdialog\tSend without a subject?\t") != std::string::npos &&
                       tree.find("\tpush button\tSend anyway\t") != std::string::npos &&
                       tree.find("\tpush button\tAdd a subject\t") != std::string::npos &&
                       (" " + states).find(" modal") != std::string::npos;
                // `host` is destroyed before the overlay, being declared later, so it is detached
                // while both still exist.
                window.unset_child();
                overlay.remove_overlay(*host);
                window.destroy();
            }
            return held;
        },
        "atspi");
}

}  // namespace
}  // namespace velmo
