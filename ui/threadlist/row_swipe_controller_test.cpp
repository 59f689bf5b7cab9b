/*
 * Drives a RowSwipeController with hand-made scroll samples over a fake table of equal rows, then
 * checks the row's layers, the haptics, the service calls and the model. Three times run apart
 * here: `eventTime` stamps the scroll samples, `frameTime` moves springs and fades, and the
 * virtual `clock` runs the departure hold. A test moves each by hand, so it can finish an
 * animation while a hold still waits. The usual path is `swipe`, `lift`, then `runFrames` on the
 * row's view. Views are kept per row number and survive a rebuild of the list, so leftover layers
 * carry over until something ends them.
 */
#include "ui/threadlist/row_swipe_controller.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/virtual_clock.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The distances in the tests follow from this width: a swipe arms at 40 %, 160 points, and
// rubber-bands from 70 %, 280 points.
constexpr double kSwipeRowWidth = 400;
constexpr double kSwipeRowHeight = 64;

// The list as rows of equal height, each thread row with its own swipe side on a shared frame time.
class FakeSwipeTable final : public SwipeTable {
public:
    // The frame time is held by reference, so a test that moves its own variable moves every view
    // made here.
    explicit FakeSwipeTable(const InboxModel& model, double& frameTime) : model_(model), frameTime_(frameTime) {}

    bool isReachable() const override { return reachable; }
    std::optional<Row> rowAt(Point point) const override {
        // The cast cuts towards zero, so a y of -10 would land on row 0; the check for a negative
        // y below keeps such points off the rows.
        const Row row = static_cast<Row>(point.y / kSwipeRowHeight);
        if (point.y < 0 || row >= model_.layout->count()) return std::nullopt;
        return row;
    }
    std::shared_ptr<SwipeRowState> swipeOfRow(Row row) const override {
        // Header rows have no thread and so no swipe side. For a thread row the view is made at
        // the first request and kept, so later calls give the same state.
        if (!model_.layout->thread(row)) return nullptr;
        auto& view = views_[row];
        if (!view) {
            // No ticking is hooked up: a spring runs out only when a test calls `tick()`. The
            // callbacks capture the table, so a view must not be used once the table is gone.
            SwipeRowState::Callbacks callbacks;
            callbacks.now = [this] { return frameTime_; };
            callbacks.renderRow = [this] { ++rendered; };
            callbacks.makeActionPicture = [this](RowSwipeAction action, bool filled) {
                pictures.push_back({action, filled});
            };
            view = std::make_shared<SwipeRowState>(callbacks);
        }
        return view;
    }
    double rowWidth(Row) const override { return kSwipeRowWidth; }
    std::optional<Row> rowOfSwipe(const SwipeRowState& swipe) const override {
        // Views are matched by address. After `forget` the view is no longer found, which is how a
        // removed view looks to the controller.
        for (const auto& [row, view] : views_) {
            if (view.get() == &swipe) return row;
        }
        return std::nullopt;
    }
    std::vector<Row> visibleRows() const override {
        std::vector<Row> rows;
        for (Row row = 0; row < model_.layout->count(); ++row) rows.push_back(row);
        return rows;
    }
    Rect trayAnchor(Row row) const override { return Rect{{8, row * kSwipeRowHeight}, {384, kSwipeRowHeight}}; }
    void noteSwipeDeparture() override { ++departures; }

    // The row's view is reused for another row: it is taken off this row.
    void forget(Row row) { views_.erase(row); }

    bool reachable = true;
    mutable int rendered = 0;
    mutable std::vector<std::pair<RowSwipeAction, bool>> pictures;
    int departures = 0;

private:
    const InboxModel& model_;
    double& frameTime_;
    // Mutable because `swipeOfRow` is const but fills this map on first use.
    mutable std::map<Row, std::shared_ptr<SwipeRowState>> views_;
};

// Keeps the haptic patterns it is asked to perform: the threshold moment is felt, not heard.
class RecordingSwipeHaptics final : public FeedbackHapticPerforming {
public:
    void perform(HapticPattern pattern) override { performed.push_back(pattern); }
    std::vector<HapticPattern> performed;
};

// Wires a controller to the fake table, the recorders and the scripted service, with three threads
// in rows 2 to 4.
class RowSwipeControllerTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        // Without thread actions no swipe begins, so the service has to be in place before a test
        // sends events.
        model->triageModel.actions = service;
        model->feedback = std::make_shared<Feedback>(
            sounds, haptics, [] { return FeedbackInput::keyboard; }, [] { return true; }, [] { return true; });
        // 0 section header, 1 date header, 2 t1, 3 t2, 4 t3
        show({stack(StackKind::mustSee, {"t1", "t2", "t3"})});
        // The table needs the fixture's model, and the controller keeps a reference to the table,
        // so they are made in this order.
        table = std::make_unique<FakeSwipeTable>(*model, frameTime);
        RowSwipeController::Environment environment;
        environment.mainExecutor = main.executor();
        environment.sleep = clock.sleep();
        // The switches are read through the fixture at call time, so a test can flip them after
        // the controller is built.
        environment.swipesOnRows = [this] { return swipesOn; };
        environment.reducesMotion = [this] { return reduced; };
        controller = std::make_unique<RowSwipeController>(model, *table, environment);
    }
    void TearDown() override {
        // The controller goes first, so work still waiting on the main executor runs without it
        // while the table and model still stand.
        controller.reset();
        main.runUntilIdle();
        service->finishAll();
        main.runUntilNoWork();
        ListRebuildFixture::TearDown();
    }

    // A point 10 below the row's top edge: row 2 gives y = 138, and 138 / 64 cuts to 2.
    [[nodiscard]] Point over(Row row) const { return {100, row * kSwipeRowHeight + 10}; }
    // Returns what `route` returns: true when the swipe took the event, false when the list should
    // scroll.
    bool send(ScrollPhase phase, double dx, double dy, Row row) {
        return controller->route({phase, ScrollPhase::none, dx, dy, eventTime}, over(row));
    }
    // A horizontal swipe of `steps` events of `dx` each, 10 ms apart, over a row; not released.
    void swipe(Row row, double dx, int steps) {
        // The first event carries travel too, so the total is `dx * steps`: four events of 50 make
        // 200. The loop therefore starts at 1.
        send(ScrollPhase::began, dx, 0, row);
        for (int step = 1; step < steps; ++step) {
            eventTime += 0.01;
            send(ScrollPhase::changed, dx, 0, row);
        }
    }
    // The fingers rest, then lift.
    void lift(Row row, double restFor = 0.3) {
        // The rest makes the release slow, so position decides; a test of a flick passes 0.
        eventTime += restFor;
        send(ScrollPhase::ended, 0, 0, row);
    }
    // Frames run for `seconds` of the frame clock, 60 a second.
    void runFrames(std::shared_ptr<SwipeRowState> view, double seconds) {
        // This moves neither `eventTime` nor `clock`, so a departure hold cannot run out here
        // however many frames pass.
        for (double passed = 0; passed < seconds; passed += 1.0 / 60) {
            frameTime += 1.0 / 60;
            view->tick();
        }
    }
    // Makes the view if the row has none yet, and gives null for a header row.
    [[nodiscard]] std::shared_ptr<SwipeRowState> view(Row row) const { return table->swipeOfRow(row); }
    // The threshold moment is played for the pointer, so its haptic is performed.
    [[nodiscard]] std::size_t thresholdSounds() const { return haptics->performed.size(); }

    VirtualClock clock{main.context()};
    std::shared_ptr<ScriptedThreadActions> service = std::make_shared<ScriptedThreadActions>();
    std::shared_ptr<RecordingSwipeHaptics> haptics = std::make_shared<RecordingSwipeHaptics>();
    std::unique_ptr<FakeSwipeTable> table;
    // Declared after `table`, so it is also destroyed before the table it refers to.
    std::unique_ptr<RowSwipeController> controller;
    double eventTime = 10;
    double frameTime = 100;
    bool swipesOn = true;
    bool reduced = false;
};

// A gesture refused at its start stays refused: the later 80 points are passed on as well. The
// first event is clearly sideways (30 against 2), so direction is not what turns it down.
TEST_F(RowSwipeControllerTest, GesturesThatAreNoRowSwipePassToTheList) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        Row row;
    };
    // Row 9 lies at y = 586, past the five rows the fixture shows, so `rowAt` finds nothing there.
    const std::vector<Case> cases = {
        {"over the section header", [] {}, 0},
        {"over the date header", [] {}, 1},
        {"below the last row", [] {}, 9},
        {"swipes switched off", [this] { swipesOn = false; }, 2},
        {"no thread actions", [this] { model->triageModel.actions = nullptr; }, 2},
        {"list not reachable", [this] { table->reachable = false; }, 2},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        // Cases change shared switches, so all three are put back before the next one is arranged.
        swipesOn = true;
        model->triageModel.actions = service;
        table->reachable = true;
        tried.arrange();
        EXPECT_FALSE(send(ScrollPhase::began, 30, 2, tried.row));
        eventTime += 0.01;
        EXPECT_FALSE(send(ScrollPhase::changed, 80, 0, tried.row));
        EXPECT_FALSE(controller->swipe().has_value());
        EXPECT_FALSE(send(ScrollPhase::ended, 0, 0, tried.row));
    }
    // A gesture that starts vertical stays a scroll when it turns sideways.
    swipesOn = true;
    model->triageModel.actions = service;
    table->reachable = true;
    EXPECT_FALSE(send(ScrollPhase::began, 1, 8, 2));
    // Ten events of 60 add up to 600 points sideways, more than the whole row width, and still
    // none is taken.
    for (int step = 0; step < 10; ++step) {
        eventTime += 0.01;
        EXPECT_FALSE(send(ScrollPhase::changed, 60, 0, 2));
    }
    EXPECT_FALSE(view(2)->hasLayers());
    EXPECT_FALSE(send(ScrollPhase::ended, 0, 0, 2));
    main.runUntilIdle();
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(RowSwipeControllerTest, ArmingIsFeltWhereAHapticCanBeHadAndHeardAsTheQuietStepWhereNot) {
    const struct {
        const char* name;
        std::shared_ptr<FeedbackHapticPerforming> haptics;
        std::vector<HapticPattern> felt;
        std::vector<FeedbackMoment> heard;
    } cases[] = {
        {"a haptic service", haptics, {HapticPattern::selection}, {}},
        {"no haptic service", std::make_shared<NoHaptics>(), {}, {FeedbackMoment::step}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both recorders are shared by the cases, so what the first one left must go before the
        // second is compared.
        haptics->performed.clear();
        sounds->played.clear();
        model->feedback = std::make_shared<Feedback>(
            sounds, c.haptics, [] { return FeedbackInput::keyboard; }, [] { return true; }, [] { return true; });
        swipe(2, 100, 2);  // 200: armed
        EXPECT_EQ(haptics->performed, c.felt);
        EXPECT_EQ(sounds->played, c.heard);
        // Back to the start before the fingers lift: nothing is archived.
        eventTime += 0.01;
        // 200 - 200 brings the row back to 0. The frames after the lift end its layers, so the
        // next case starts from a resting row.
        send(ScrollPhase::changed, -200, 0, 2);
        lift(2);
        runFrames(view(2), 1);
    }
}

// Travel in this test runs 100, 180, 360, 5360, 60, 180, -220; each offset expected below is
// worked out from that sum, not from the offset shown before.
TEST_F(RowSwipeControllerTest, TrackingRubberBandsPastSeventyPercentAndPlaysTheThresholdOncePerCrossing) {
    EXPECT_TRUE(send(ScrollPhase::began, 100, 0, 2));
    const auto row = view(2);
    EXPECT_EQ(row->swipeThread(), model->layout->thread(2)->id);
    EXPECT_EQ(row->frame().offset, 100);
    // 100 is short of the 160 points that arm the swipe.
    EXPECT_EQ(thresholdSounds(), 0U);
    const int renders = table->rendered;
    EXPECT_EQ(renders, 1);  // the row's picture is taken once, at the start

    eventTime += 0.01;
    send(ScrollPhase::changed, 80, 0, 2);  // 180: past 40 %, armed
    EXPECT_EQ(thresholdSounds(), 1U);
    eventTime += 0.01;
    send(ScrollPhase::changed, 180, 0, 2);  // 360 of travel: 280 + 80 / 5
    EXPECT_DOUBLE_EQ(row->frame().offset, 296);
    EXPECT_EQ(thresholdSounds(), 1U);
    eventTime += 0.01;
    // Travel of 5360 would band to 280 + 5080 / 5 = 1296, so the limit of 400 is what shows.
    send(ScrollPhase::changed, 5000, 0, 2);  // never past the width
    EXPECT_DOUBLE_EQ(row->frame().offset, kSwipeRowWidth);

    eventTime += 0.01;
    send(ScrollPhase::changed, -5300, 0, 2);  // 60: below the threshold, quietly
    EXPECT_DOUBLE_EQ(row->frame().offset, 60);
    EXPECT_EQ(thresholdSounds(), 1U);
    eventTime += 0.01;
    send(ScrollPhase::changed, 120, 0, 2);  // 180 again
    EXPECT_EQ(thresholdSounds(), 2U);

    // The row was never drawn again; the action picture was made only for each armed change.
    EXPECT_EQ(table->rendered, renders);
    // 100 makes the plain picture, 180 the filled one, 360 and 5360 change nothing, 60 goes back
    // to plain and 180 to filled.
    const std::vector<std::pair<RowSwipeAction, bool>> made = {{RowSwipeAction::archive, false},
                                                               {RowSwipeAction::archive, true},
                                                               {RowSwipeAction::archive, false},
                                                               {RowSwipeAction::archive, true}};
    EXPECT_EQ(table->pictures, made);
    eventTime += 0.01;
    // 180 - 400 = -220, past 160 on the left, so the snooze picture comes up already filled.
    send(ScrollPhase::changed, -400, 0, 2);  // over to the other side: the snooze picture
    EXPECT_EQ(table->pictures.back(), std::make_pair(RowSwipeAction::snooze, true));
}

// Either reason is enough for an archive: 200 points is past the threshold at rest, while 24
// points is far below it and relies on speed alone.
TEST_F(RowSwipeControllerTest, ReleaseArchivesArmedOrFlungRightSwipes) {
    struct Case {
        std::string name;
        double dx;
        int steps;
        double rest;
    };
    // 200 pt resting armed; 24 pt flung at 800 pt/s (8 pt every 10 ms) while unarmed.
    const std::vector<Case> cases = {{"armed, let go slowly", 50, 4, 0.3}, {"flick from 24 pt", 8, 3, 0}};
    int archived = 0;
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        show({stack(StackKind::mustSee, {"t1", "t2", "t3"})});
        const ThreadID thread = model->layout->thread(2)->id;
        swipe(2, tried.dx, tried.steps);
        // Without a rest the lift still comes one event gap after the last movement, which keeps
        // the flick at 8 points per 10 ms.
        if (tried.rest == 0) eventTime += 0.01;
        lift(2, tried.rest);
        main.runUntilIdle();
        ++archived;
        // Asserted, since the lines below read the last call and would have nothing to read if
        // none was made.
        ASSERT_EQ(service->calls.size(), static_cast<std::size_t>(archived));
        EXPECT_TRUE(std::holds_alternative<ThreadAction::Archive>(service->calls.back().action.value));
        EXPECT_EQ(service->calls.back().threads, std::vector<ThreadID>{thread});
        // The swipe itself is over at release, but the departing thread stays set, because `clock`
        // is not advanced and the hold goes on.
        EXPECT_EQ(controller->departingThread(), thread);
        EXPECT_EQ(table->departures, archived);
        EXPECT_FALSE(controller->swipe().has_value());
        // The row flies out to the width and stays there.
        runFrames(view(2), 1);
        // The spring of a fling does not end the layers, so the row rests at its target instead of
        // returning.
        EXPECT_DOUBLE_EQ(view(2)->frame().offset, kSwipeRowWidth);
        EXPECT_TRUE(view(2)->hasLayers());
        // The momentum after the release never scrolls the list.
        EXPECT_TRUE(controller->route({ScrollPhase::none, ScrollPhase::began, 30, 0, eventTime}, over(2)));
        EXPECT_TRUE(controller->route({ScrollPhase::none, ScrollPhase::ended, 0, 0, eventTime}, over(2)));
        // The view of row 2 is used again by the next case; with layers left at 400 that swipe
        // would not start from rest.
        view(2)->endSwipe();
    }
}

TEST_F(RowSwipeControllerTest, ReleaseSpringsBackWhenFlickedBackOrTheThreadIsGone) {
    // Armed to the right, then flicked back left at 1000 pt/s.
    swipe(2, 60, 4);
    // The pause sets the run to the right apart from the flick, which is 10 points to the left
    // every 10 ms.
    eventTime += 0.2;
    for (int step = 0; step < 3; ++step) {
        send(ScrollPhase::changed, -10, 0, 2);
        eventTime += 0.01;
    }
    // 240 - 30 = 210 is still past 160, so it is the speed to the left, not the position, that
    // calls off the archive.
    EXPECT_TRUE(controller->swipe()->isArmed);
    lift(2, 0);
    const auto row = view(2);
    EXPECT_TRUE(row->isMoving());
    runFrames(row, 1);
    EXPECT_FALSE(row->hasLayers());
    EXPECT_FALSE(row->swipeThread().has_value());

    // An armed swipe whose thread left the rows meanwhile.
    swipe(3, 60, 4);
    // Row 3 was t2 and is now t3, under the same view. The release must not archive the thread
    // that moved into the row.
    show({stack(StackKind::mustSee, {"t1", "t3"})});
    lift(3);
    runFrames(view(3), 1);
    EXPECT_FALSE(view(3)->hasLayers());
    main.runUntilIdle();
    EXPECT_TRUE(service->calls.empty());
    EXPECT_FALSE(controller->departingThread().has_value());
}

TEST_F(RowSwipeControllerTest, ASnoozeCommitSpringsBackAndOpensTheSnoozeTrayForThatRowAtItsAnchor) {
    // Another row is selected first, to show that the commit moves the selection to the swiped
    // row.
    model->selectRow(4, false);
    swipe(2, -60, 4);
    lift(2);
    // Checked before a frame or queued work runs: the tray opens at the release itself and does
    // not wait for the spring.
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(model->selectedRow.get(), 2);
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(model->trays.trayOrigin.get(), table->trayAnchor(2));
    runFrames(view(2), 1);
    EXPECT_FALSE(view(2)->hasLayers());
    main.runUntilIdle();
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(RowSwipeControllerTest, AnArchivedRowWhoseThreadStaysSlidesBackAfterTheDepartureHold) {
    const ThreadID thread = model->layout->thread(2)->id;
    swipe(2, 60, 4);
    lift(2);
    main.runUntilIdle();
    const auto row = view(2);
    // The fling is finished first, so movement seen after the hold can only be the slide back.
    runFrames(row, 1);
    // 690 ms and then 10 ms bracket the hold of 700 ms: nothing changes just before its end, and
    // the row moves at its end.
    clock.advance(690ms);
    EXPECT_DOUBLE_EQ(row->frame().offset, kSwipeRowWidth);
    EXPECT_EQ(controller->departingThread(), thread);
    clock.advance(10ms);
    EXPECT_FALSE(controller->departingThread().has_value());
    EXPECT_TRUE(row->isMoving());
    runFrames(row, 1);
    EXPECT_FALSE(row->hasLayers());

    // A row view taken for another row in the meantime is left alone.
    swipe(3, 60, 4);
    lift(3);
    const auto other = view(3);
    runFrames(other, 1);
    // With the view off its row, `rowOfSwipe` finds none, so the end of the hold must leave its
    // offset and layers alone.
    table->forget(3);
    clock.advance(700ms);
    EXPECT_FALSE(other->isMoving());
    EXPECT_TRUE(other->hasLayers());
}

TEST_F(RowSwipeControllerTest, CatchingASpringingRowGoesOnFromWhereItIs) {
    swipe(2, 35, 4);  // 140: unarmed, so it springs back
    lift(2);
    const auto row = view(2);
    runFrames(row, 0.05);
    const double shown = row->frame().offset;
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 140);
    eventTime += 0.5;
    // `frameTime` has not moved since `shown` was read, so the caught row stands exactly one point
    // further than it was drawn.
    EXPECT_TRUE(send(ScrollPhase::began, 1, 0, 2));
    EXPECT_NEAR(row->frame().offset, shown + 1, 1e-9);
    EXPECT_FALSE(row->isMoving());
    // The earlier spring's completion no longer ends the caught row's layers.
    runFrames(row, 1);
    EXPECT_TRUE(row->hasLayers());
}

TEST_F(RowSwipeControllerTest, APressOnARowWithLeftoverLayersEndsThemButNotOnTheRowBeingSwiped) {
    swipe(2, 60, 4);
    lift(2);
    runFrames(view(2), 1);
    ASSERT_TRUE(view(2)->hasLayers());
    // 40 points, not released: row 3 is being swiped while row 2 still has the layers of its
    // finished archive.
    swipe(3, 20, 2);
    controller->clearLeftovers(3);
    EXPECT_TRUE(view(3)->hasLayers());
    controller->clearLeftovers(2);
    EXPECT_FALSE(view(2)->hasLayers());
    // No row has this number; the call just has to return.
    controller->clearLeftovers(-1);
    EXPECT_EQ(controller->rowWidth(over(3)), kSwipeRowWidth);
    EXPECT_FALSE(controller->rowWidth(over(0)).has_value());
}

TEST_F(RowSwipeControllerTest, WithReducedMotionAnArchiveFadesTheRowInsteadOfFlingingIt) {
    reduced = true;
    swipe(2, 60, 4);
    lift(2);
    const auto row = view(2);
    auto frame = row->frame();
    EXPECT_TRUE(frame.isHidden);
    ASSERT_TRUE(frame.fadingFrom.has_value());
    EXPECT_DOUBLE_EQ(frame.fadingOpacity, 1);
    // 60 * 4 = 240 is under the 280 where rubber-banding starts, so the picture fades from the
    // full travel.
    EXPECT_DOUBLE_EQ(frame.fadingFrom->offset, 240);
    // 75 ms is half of the 150 ms fade; the second step reaches its end, and the tick drops it.
    frameTime += 0.075;
    EXPECT_NEAR(row->frame().fadingOpacity, 0.5, 1e-9);
    frameTime += 0.075;
    row->tick();
    EXPECT_FALSE(row->isMoving());
    EXPECT_FALSE(row->frame().fadingFrom.has_value());
    // After the hold the hidden row fades back to rest at once.
    clock.advance(700ms);
    // The layers go first and the fade runs from a copy of them, so the row has no layers while a
    // fade is still shown.
    EXPECT_FALSE(row->hasLayers());
    EXPECT_TRUE(row->frame().fadingFrom.has_value());
}

}  // namespace
}  // namespace velmo
