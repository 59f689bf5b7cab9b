#include "app/trays/tray_host.hpp"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include <memory>
#include <string>

#include "app/gtk/frame_animator.hpp"
#include "app/trays/inbox_trays.hpp"
#include "app/trays/tray_host_fixture.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/tray_triggers.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

const InboxTray kSnoozeTray{InboxTray::Snooze{}};
const InboxTray kSpaceTray{InboxTray::Space{}};
const InboxTray kTodoTray{InboxTray::Todo{}};

// The main window's trays over the fixture's window, whose trays are 300 × 200 panels (the snooze
// tray's holds a field bound to the model's snooze text).
class TrayHostTest : public TrayHostFixture {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        install(makeInboxTrayHost(model, [this](const std::shared_ptr<InboxModel>& shown, const InboxTray& tray) {
            return makeTray(shown, tray);
        }));
    }
    void TearDown() override {
        TrayHostFixture::TearDown();
        main.runUntilNoWork();
    }

    std::unique_ptr<Gtk::Widget> makeTray(const std::shared_ptr<InboxModel>& shown, const InboxTray& tray) {
        std::unique_ptr<Gtk::Widget> content;
        if (tray == kSnoozeTray) {
            auto field = std::make_unique<Gtk::Entry>();
            field->signal_changed().connect([field = field.get(), weak = std::weak_ptr(shown)] {
                if (const auto held = weak.lock()) held->trays.snoozeText.set(field->get_text());
            });
            content = std::move(field);
        } else {
            // Two controls for Tab to go round.
            auto box = std::make_unique<Gtk::Box>();
            box->append(*Gtk::make_managed<Gtk::Button>("First"));
            box->append(*Gtk::make_managed<Gtk::Button>("Second"));
            content = std::move(box);
        }
        content->set_size_request(284, 184);
        return trayPanel(std::move(content), "Tray");
    }

    // The snooze tray opened from `trigger` with the keyboard put in its field: the panel takes
    // the focus as the tray appears, and the field is one Tab away.
    Gtk::Widget& openSnoozeTrayIntoItsField(Gtk::Button& trigger) {
        trayTrigger(trigger, kSnoozeTray);
        present();
        trigger.grab_focus();
        model->trays.openTray(kSnoozeTray);
        EXPECT_TRUE(trayPlace());
        auto& field = dynamic_cast<TrayPanel&>(*host->trayView()).content();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->trayView()->has_focus(); }));
        field.grab_focus();
        return field;
    }

    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

TEST_F(TrayHostTest, AnOpenTrayStandsBesideItsTriggerAndItsFrameIsWrittenToTheModel) {
    Gtk::Box& nearRightEdge = addBox(960, 100, 20, 20);
    Gtk::Box& lowerHalf = addBox(100, 600, 80, 30);
    trayTrigger(nearRightEdge, kSnoozeTray);
    trayTrigger(lowerHalf, kSpaceTray);
    ASSERT_NO_FATAL_FAILURE(present());

    model->trays.openTray(kSnoozeTray);
    EXPECT_EQ(trayPlace(), (Gdk::Rectangle{692, 128, 300, 200}));
    EXPECT_EQ(model->trays.trayFrame, (Rect{{692, 128}, {300, 200}}));

    // The lower half opens upwards, the tray's bottom 8 above the trigger.
    model->trays.openTray(kSpaceTray);
    EXPECT_EQ(trayPlace(), (Gdk::Rectangle{100, 392, 300, 200}));

    // The trigger moves: the tray follows at the next layout.
    area.move(lowerHalf, 100, 200);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return placedIn(*host->trayView(), window).get_y() == 238; }));

    // The rectangle of the rows a tray was opened for wins over a trigger.
    model->trays.trayOrigin.set(Rect{{300, 40}, {400, 30}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return placedIn(*host->trayView(), window).get_y() == 78; }));
    EXPECT_EQ(placedIn(*host->trayView(), window).get_x(), 300);
}

TEST_F(TrayHostTest, TheLaterOfTwoTriggersPlacesTheTrayAndAnEnclosingTriggerOverridesItsInside) {
    Gtk::Box& first = addBox(100, 100, 40, 20);
    Gtk::Box& second = addBox(400, 100, 40, 20);
    trayTrigger(first, kSnoozeTray);
    trayTrigger(second, kSnoozeTray);
    ASSERT_NO_FATAL_FAILURE(present());
    model->trays.openTray(kSnoozeTray);
    EXPECT_EQ(trayPlace()->get_x(), 400);

    // The area marks itself for another tray: what the buttons inside it mark no longer counts,
    // so the snooze tray has no trigger and is not drawn, while the model keeps it open.
    trayTrigger(area, kSpaceTray);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !host->isShowingTray(); }));
    EXPECT_EQ(model->trays.tray.get(), kSnoozeTray);
    // Added rather than replacing, the buttons' triggers stand again.
    clearTrayTriggers(area);
    addTrayTrigger(area, kSpaceTray);
    EXPECT_EQ(trayPlace()->get_x(), 400);
    // The whole area triggers the space tray: below it would run off the window, so it stays 8 inside.
    model->trays.openTray(kSpaceTray);
    EXPECT_EQ(trayPlace(), (Gdk::Rectangle{0, 592, 300, 200}));
}

TEST_F(TrayHostTest, WithoutAPlaceNothingIsDrawnAndClicksReachTheContent) {
    addButton(100, 100, 200, 100);
    ASSERT_NO_FATAL_FAILURE(present());
    // No trigger for the open tray: no panel, no catcher.
    model->trays.openTray(kSnoozeTray);
    drain();
    EXPECT_FALSE(host->isShowingTray());
    ASSERT_TRUE(clickAt(150, 150));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return contentClicks == 1; }));
    EXPECT_EQ(model->trays.tray.get(), kSnoozeTray);
    // And none open at all.
    model->trays.closeTray();
    ASSERT_TRUE(clickAt(150, 150));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return contentClicks == 2; }));
}

TEST_F(TrayHostTest, APressBesideTheTrayClosesItAndNeverReachesTheContent) {
    Gtk::Button& trigger = addButton(100, 100, 40, 20);
    addButton(500, 500, 200, 100);
    trayTrigger(trigger, kSpaceTray);
    ASSERT_NO_FATAL_FAILURE(present());
    model->trays.openTray(kSpaceTray);
    ASSERT_TRUE(trayPlace());

    // Inside the panel nothing closes.
    ASSERT_TRUE(clickAt(200, 200));
    drain();
    EXPECT_EQ(model->trays.tray.get(), kSpaceTray);

    ASSERT_TRUE(clickAt(550, 550));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    drain();
    EXPECT_EQ(contentClicks, 0);
    // Closed, the layer lets the next click through at once, while the panel still fades.
    ASSERT_TRUE(clickAt(550, 550));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return contentClicks == 1; }));
}

TEST_F(TrayHostTest, TypingInTheTraysFieldNeverRebuildsItAndTheKeyboardComesBackOnClosing) {
    Gtk::Button& trigger = addButton(100, 100, 40, 20);
    (void)openSnoozeTrayIntoItsField(trigger);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(xdotool("type --delay 20 'fri 9am'"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.snoozeText.get() == "fri 9am"; }));
    model->trays.trayHighlight.set(2);
    drain();
    EXPECT_EQ(host->contentBuilds(), 1);

    model->trays.closeTray();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return trigger.has_focus(); }));
}

TEST_F(TrayHostTest, TabAndShiftTabGoRoundTheOpenTraysControlsAndNeverReachTheContentBehindIt) {
    // The trigger and a button after it in the window's order are the content's stops, which Tab
    // took the keyboard to from the tray's last control while the tray stayed drawn.
    Gtk::Button& trigger = addButton(100, 100, 40, 20);
    (void)addButton(700, 700, 40, 20);
    trayTrigger(trigger, kSpaceTray);
    ASSERT_NO_FATAL_FAILURE(present());
    trigger.grab_focus();
    model->trays.openTray(kSpaceTray);
    ASSERT_TRUE(trayPlace());
    Gtk::Widget& view = *host->trayView();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.has_focus(); }));
    for (const char* key : {"Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "shift+Tab"}) {
        GtkWidget* before = gtk_root_get_focus(GTK_ROOT(window.gobj()));
        ASSERT_TRUE(xdotool(std::string("key ") + key));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return gtk_root_get_focus(GTK_ROOT(window.gobj())) != before; })) << key;
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()));
        EXPECT_TRUE(gtk_widget_is_ancestor(focus, view.gobj()))
            << key << " took the keyboard to " << G_OBJECT_TYPE_NAME(focus) << " behind the tray";
    }
    EXPECT_TRUE(host->isShowingTray());
}

TEST_F(TrayHostTest, ATrayThatGoesWithTheKeyboardLeavesTheWindowAFocusInsideIt) {
    Gtk::Button& trigger = addButton(100, 100, 40, 20);
    trayTrigger(trigger, kSnoozeTray);
    ASSERT_NO_FATAL_FAILURE(present());
    window.unset_focus();  // nothing to give the keyboard back to
    model->trays.openTray(kSnoozeTray);
    ASSERT_TRUE(trayPlace());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->trayView()->has_focus(); }));
    withoutAnimation([&] { model->trays.closeTray(); });
    // At once, before GTK's next frame: a focus on the removed panel took every key, Ctrl+Q among
    // them, away from the window.
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()));
    EXPECT_TRUE(focus == nullptr || gtk_widget_get_root(focus) == GTK_ROOT(window.gobj()))
        << G_OBJECT_TYPE_NAME(focus) << " outside the window";
}

TEST_F(TrayHostTest, AClosingTrayWhoseOpenerHasGoneStillTakesTheKeyboardOffItsField) {
    // The tour's end closes the tray and makes the content insensitive in one turn. With no opener
    // to give the keyboard back to, the fading field kept it, took the keys typed meanwhile, and
    // was left for GTK to move the focus off a frame later, which tells an insensitive field nothing.
    Gtk::Button& trigger = addButton(100, 100, 40, 20);
    Gtk::Widget& field = openSnoozeTrayIntoItsField(trigger);
    ASSERT_FALSE(HasFailure());
    const auto holdsKeys = [&] { return (field.get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) == Gtk::StateFlags::FOCUS_WITHIN; };
    ASSERT_TRUE(iterateMainLoopUntil(holdsKeys));
    area.remove(trigger);
    ToolkitComplaints complaints;
    model->trays.closeTray();
    EXPECT_EQ(window.get_focus(), nullptr);
    overlay.set_sensitive(false);
    ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 6));
    EXPECT_EQ(complaints.count(), 0);
}

TEST_F(TrayHostTest, TheTodoTrayCentresOnItsCanvasOrOnTheWholeWindow) {
    ASSERT_NO_FATAL_FAILURE(present());
    model->trays.openTray(kTodoTray);
    EXPECT_EQ(trayPlace(), (Gdk::Rectangle{350, 96, 300, 200}));

    Gtk::Box& canvas = *Gtk::make_managed<Gtk::Box>();
    canvas.set_size_request(600, 700);
    area.put(canvas, 400, 100);
    trayCanvas(canvas);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return placedIn(*host->trayView(), window).get_x() == 550; }));
    EXPECT_EQ(placedIn(*host->trayView(), window).get_y(), 196);
}

TEST_F(TrayHostTest, SwitchingReplacesThePanelAtOnceAndClosingFadesItOut) {
    Gtk::Button& trigger = addButton(100, 100, 40, 20);
    trayTrigger(trigger, kSnoozeTray);
    addTrayTrigger(trigger, kSpaceTray);
    ASSERT_NO_FATAL_FAILURE(present());
    model->trays.openTray(kSnoozeTray);
    ASSERT_TRUE(trayPlace());
    Gtk::Widget* first = host->trayView();
    model->trays.openTray(kSpaceTray);
    EXPECT_NE(host->trayView(), first);
    EXPECT_EQ(host->leavingView(), nullptr);
    EXPECT_EQ(host->contentBuilds(), 2);
    ASSERT_TRUE(trayPlace());

    model->trays.closeTray();
    EXPECT_EQ(host->trayView(), nullptr);
    EXPECT_NE(host->leavingView(), nullptr);
    EXPECT_FALSE(host->get_can_target());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->leavingView() == nullptr; }));

    // Closed with animations off, the panel goes at once.
    model->trays.openTray(kSnoozeTray);
    ASSERT_TRUE(trayPlace());
    withoutAnimation([&] { model->trays.closeTray(); });
    EXPECT_EQ(host->leavingView(), nullptr);
}

}  // namespace
}  // namespace velmo
