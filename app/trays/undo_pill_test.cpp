#include "app/trays/undo_pill.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/trays/countdown_ring.hpp"
#include "app/trays/notice_pill.hpp"
#include "app/trays/rolling_text.hpp"
#include "app/trays/tray_triggers.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const WallTime kPillStart = WallTime(std::chrono::seconds(1'800'000'000));

// A pill shown in a window of its own, so its ring comes on screen.
class PillTest : public testing::Test {
protected:
    void show(Gtk::Widget& pill) {
        window.set_default_size(480, 120);
        window.set_child(pill);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return pill.get_mapped() && pill.get_width() > 0; }));
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
    }
    // A clock the test moves; `wallShift` moves its wall time alone, as when the system's time is set.
    Clock clock() {
        return [this] { return now + wallShift; };
    }
    Uptime uptime() {
        return [this] { return Duration(now - kPillStart); };
    }

    GtkStarted started;
    Gtk::Window window;
    WallTime now = kPillStart;
    std::chrono::system_clock::duration wallShift{};
};

UndoPill::Offer archivedOffer(std::string id, std::function<void()> undo = nullptr) {
    return {.id = std::move(id),
            .titleText = "Archived",
            .startedAt = kPillStart,
            .deadline = kPillStart + 10s,
            .countsDownInWords = false,
            .undo = std::move(undo)};
}

TEST_F(PillTest, TheRingStartsFromTheShareLeftAndANewOfferBringsANewFullRing) {
    now = kPillStart + 5s;
    int undone = 0;
    UndoPill pill(archivedOffer("r1", [&] { ++undone; }), false, clock(), uptime());
    EXPECT_EQ(pill.ring().remaining(), 1);  // until it comes on screen
    show(pill);
    EXPECT_DOUBLE_EQ(pill.ring().remaining(), 0.5);
    EXPECT_EQ(pill.ring().target(), 0);
    EXPECT_TRUE(pill.ring().isRunning());
    EXPECT_EQ(pill.title().text(), "Archived");

    // The same offer keeps its ring; another gets one that measures its own window.
    CountdownRing* first = &pill.ring();
    pill.update(archivedOffer("r1", [&] { undone += 10; }));
    EXPECT_EQ(&pill.ring(), first);
    auto next = archivedOffer("r2");
    next.startedAt = now;
    next.deadline = now + 8s;
    pill.update(std::move(next));
    ASSERT_NE(&pill.ring(), first);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pill.ring().get_mapped(); }));
    EXPECT_EQ(pill.ring().remaining(), 1);
    EXPECT_TRUE(pill.ring().isRunning());

    g_signal_emit_by_name(pill.undoButton().button().button().gobj(), "clicked");
    EXPECT_EQ(undone, 0);  // the newest offer has no undo of its own
    pill.update(archivedOffer("r3", [&] { ++undone; }));
    g_signal_emit_by_name(pill.undoButton().button().button().gobj(), "clicked");
    EXPECT_EQ(undone, 1);
}

TEST_F(PillTest, ARingShownAfterItsEndIsEmptyAtOnce) {
    now = kPillStart + 30s;
    UndoPill pill(archivedOffer("late"), false, clock(), uptime());
    show(pill);
    EXPECT_EQ(pill.ring().remaining(), 0);
    EXPECT_FALSE(pill.ring().isRunning());
}

// The ring follows the clock in visible steps, and between them the window draws nothing: over
// half a second a 10 s ring moves a few times, where a ring drawn on every frame would bring
// about thirty frames.
TEST_F(PillTest, TheRingEmptiesWithTheClockInVisibleStepsWithoutDrawingEveryFrame) {
    now = kPillStart + 5s;
    UndoPill pill(archivedOffer("r1"), false, clock(), uptime());
    show(pill);
    ASSERT_DOUBLE_EQ(pill.ring().remaining(), 0.5);
    GdkFrameClock* frames = gtk_widget_get_frame_clock(GTK_WIDGET(pill.gobj()));
    ASSERT_NE(frames, nullptr);
    // Once the window has stopped drawing after it showed, which a ring drawn on every frame never lets it.
    ASSERT_TRUE(waitForQuietFrames(frames, 300ms));
    int painted = 0;
    const gulong counting = g_signal_connect_swapped(frames, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }),
                                                     &painted);
    // The test's clock stands still: the steps find nothing to draw.
    const auto end = std::chrono::steady_clock::now() + 500ms;
    iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() >= end; });
    g_signal_handler_disconnect(frames, counting);
    EXPECT_LE(painted, 3);
    EXPECT_DOUBLE_EQ(pill.ring().remaining(), 0.5);

    now = kPillStart + 7500ms;
    EXPECT_TRUE(iterateMainLoopUntil([&] { return pill.ring().remaining() < 0.5; }));
    EXPECT_NEAR(pill.ring().remaining(), 0.25, 1e-9);
    EXPECT_TRUE(pill.ring().isRunning());
    now = kPillStart + 10s;
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !pill.ring().isRunning(); }));
    EXPECT_EQ(pill.ring().remaining(), 0);
}

TEST_F(PillTest, AnUnsubscribeCountsDownInWordsAtEachWholeSecondFromItsStart) {
    // The offer began just short of a second ago: the pill's timer is due a tenth of a second later,
    // and reads the clock the test moves when it fires.
    now = kPillStart + 900ms;
    UndoPill::Offer offer{.id = "u1", .titleText = "Unsubscribed", .startedAt = kPillStart,
                          .deadline = kPillStart + 10s, .countsDownInWords = true};
    UndoPill pill(offer, false, clock(), uptime());
    show(pill);
    EXPECT_EQ(pill.title().text(), "Unsubscribes in 10 s");
    now = kPillStart + 1050ms;
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pill.title().text() == "Unsubscribes in 9 s"; }));
    EXPECT_TRUE(pill.title().isRolling());
}

TEST_F(PillTest, TheWordsChangeWithoutTransitionUnderReducedMotion) {
    UndoPill::Offer offer{.id = "u1", .titleText = "Unsubscribed", .startedAt = kPillStart,
                          .deadline = kPillStart + 10s, .countsDownInWords = true};
    for (const bool bySetting : {true, false}) {
        SCOPED_TRACE(bySetting ? "the desktop's setting" : "the launch switch");
        const MotionSettings before = Motion::settings();
        if (!bySetting) Motion::setSettings({.reducesMotion = true});
        now = kPillStart;
        UndoPill pill(offer, bySetting, clock(), uptime());
        show(pill);
        now = kPillStart + 9800ms;  // 0.2 s before the deadline, at the tick of second 9
        pill.update(offer);
        EXPECT_EQ(pill.title().text(), "Unsubscribes in 1 s");
        EXPECT_FALSE(pill.title().isRolling());
        now = kPillStart + 10s;
        pill.update(offer);
        EXPECT_EQ(pill.title().text(), "Unsubscribing");
        window.unset_child();
        Motion::setSettings(before);
    }
    // Without reduced motion the same change rolls.
    now = kPillStart;
    UndoPill pill(offer, false, clock(), uptime());
    show(pill);
    now = kPillStart + 3s;
    pill.update(offer);
    EXPECT_EQ(pill.title().text(), "Unsubscribes in 7 s");
    EXPECT_TRUE(pill.title().isRolling());
}

// The undo time runs on the monotonic clock, and so do the pill's words and its ring: a wall clock
// set back an hour or forward a day three seconds in reads 7 s and a ring 70 % full.
TEST_F(PillTest, TheCountdownIgnoresAWallClockSetMeanwhile) {
    const UndoPill::Offer offer{.id = "u1", .titleText = "Unsubscribed", .startedAt = kPillStart,
                                .deadline = kPillStart + 10s, .countsDownInWords = true};
    for (const std::chrono::system_clock::duration shift : {std::chrono::system_clock::duration(-1h),
                                                             std::chrono::system_clock::duration(24h)}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::hours>(shift).count());
        now = kPillStart;
        wallShift = {};
        UndoPill pill(offer, false, clock(), uptime());
        now += 3s;
        wallShift = shift;
        show(pill);
        EXPECT_NEAR(pill.ring().remaining(), 0.7, 0.05);
        pill.update(offer);
        EXPECT_EQ(pill.title().text(), "Unsubscribes in 7 s");
        window.unset_child();
    }
}

TEST_F(PillTest, TheLabelUndoPillShowsTheReceiptsTitleUntilItsDeadline) {
    LabelUndoNotice notice;
    notice.receipt.id = "g1";
    notice.receipt.title = "Renamed “Receipts” to “Bills”";
    notice.receipt.undoableUntil = Timestamp::fromDate(kPillStart + 6s);
    notice.startedAt = kPillStart;
    now = kPillStart + 3s;
    int undone = 0;
    LabelUndoPill pill(notice, [&] { ++undone; }, clock(), uptime());
    show(pill);
    EXPECT_EQ(pill.title().get_text(), "Renamed “Receipts” to “Bills”");
    EXPECT_EQ(pill.title().get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
    EXPECT_EQ(pill.ring().to(), kPillStart + 6s);
    EXPECT_DOUBLE_EQ(pill.ring().remaining(), 0.5);
    g_signal_emit_by_name(pill.undoButton().button().button().gobj(), "clicked");
    EXPECT_EQ(undone, 1);

    CountdownRing* first = &pill.ring();
    notice.receipt.id = "g2";
    pill.update(notice, nullptr);
    EXPECT_NE(&pill.ring(), first);

    // The ring counts on the monotonic clock, as the undo time does, across a wall clock set
    // before it comes on screen.
    window.unset_child();
    for (const std::chrono::system_clock::duration shift : {std::chrono::system_clock::duration(-1h),
                                                             std::chrono::system_clock::duration(24h)}) {
        wallShift = {};
        LabelUndoPill shifted(notice, nullptr, clock(), uptime());
        wallShift = shift;
        show(shifted);
        EXPECT_DOUBLE_EQ(shifted.ring().remaining(), 0.5);
        window.unset_child();
    }
}

TEST_F(PillTest, PillsAre36HighAndTheNoticeWrapsOntoTwoCentredLines) {
    UndoPill pill(archivedOffer("r1"), false, clock(), uptime());
    show(pill);
    EXPECT_EQ(pill.get_height(), 36);
    window.unset_child();
    NoticePill notice("Moved to Trash");
    show(notice);
    EXPECT_GE(notice.get_height(), 36);
    EXPECT_EQ(notice.label().get_text(), "Moved to Trash");
    EXPECT_EQ(notice.label().get_lines(), 2);
    EXPECT_EQ(notice.label().get_justify(), Gtk::Justification::CENTER);
}

TEST(UndoPillAccessibility, TheUndoButtonIsHeardAsUndoWithItsControlKey) {
    expectInAccessibleProcess([] {
        UndoPill pill(archivedOffer("r1"), false);
        auto* button = GTK_ACCESSIBLE(pill.undoButton().button().button().gobj());
        bool held = gtk_test_accessible_has_role(button, GTK_ACCESSIBLE_ROLE_BUTTON);
        held = held && gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_LABEL, "Undo") == nullptr;
        held = held &&
               gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Control Z") == nullptr;
        held = held && gtk_test_accessible_has_role(GTK_ACCESSIBLE(pill.gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
        held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(pill.ring().gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
        return held;
    });
}

// The failure pill over a scripted inbox whose failures the test sets.
class FailurePillTest : public PillTest {
protected:
    void SetUp() override {
        model = InboxModel::make({.source = std::make_shared<ScriptedInboxSource>(),
                                  .calendar = *Calendar::gregorian("UTC"),
                                  .locale = *Locale::named("en_US"),
                                  .mainExecutor = main.executor()});
    }
    void TearDown() override {
        PillTest::TearDown();
        model.reset();
        main.runUntilNoWork();
    }
    void pressDetails(FailurePill& pill) {
        g_signal_emit_by_name(pill.details().button().gobj(), "clicked");
    }

    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

TEST_F(FailurePillTest, FollowsTheFailureHeadingAndShowsDetailsWithoutOne) {
    TriageBarValues values(*model);
    FailurePill pill(std::shared_ptr<InboxTrays>(model, &model->trays), values.content());
    show(pill);
    EXPECT_EQ(pill.title().get_text(), "");
    EXPECT_TRUE(pill.details().get_visible());
    model->triageModel.failures.set({ThreadActionFailure{.id = "f1", .thread = {"a", "t1"}, .action = ThreadAction::archive()}});
    EXPECT_EQ(pill.title().get_text(), "Couldn’t archive");
    model->triageModel.failures.set({});
    EXPECT_EQ(pill.title().get_text(), "");
}

TEST_F(FailurePillTest, DetailsTogglesTheFailureTrayAndReplacesAnotherOne) {
    TriageBarValues values(*model);
    FailurePill pill(std::shared_ptr<InboxTrays>(model, &model->trays), values.content());
    const InboxTray failure{InboxTray::Failure{}};
    // The tray opens anchored at the Details button.
    const auto anchors = collectTrayAnchors(pill);
    ASSERT_TRUE(anchors.triggers.contains(failure));
    EXPECT_EQ(anchors.triggers.at(failure), static_cast<Gtk::Widget*>(&pill.details()));

    pressDetails(pill);
    EXPECT_EQ(model->trays.tray.get(), failure);
    pressDetails(pill);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    pressDetails(pill);
    EXPECT_EQ(model->trays.tray.get(), failure);
}

}  // namespace
}  // namespace velmo
