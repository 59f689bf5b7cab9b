/*
 * Sends argument strings to the well step and checks the composer's two drop wells, the
 * highlighted drop target, the space tints and the icon tray that result. The sidebar is cut to
 * three spaces first, so positions 1 to 3 are usable and 0 and 4 are the nearest unusable ones.
 * State stays from one step to the next within a test, so a case that needs a hidden well sends
 * "off" before it.
 */
#include "ui/debug/well_step.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/drop_well_state.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// A practice session whose sidebar lists exactly three spaces.
struct WellStepTest : AppSessionTest {
    std::shared_ptr<AppSession> session;
    // The test's own observable stands in for the application's shared one, so no highlight
    // carries over between tests.
    Observable<std::optional<std::string>> shownTarget;
    std::vector<std::string> spaceIDs;

    void SetUp() override {
        LaunchOptions options;
        options.keepsOffUserData = true;
        session = make(options, environment(noStack()));
        InboxModel& model = *session->model.get();
        model.start();
        // The spaces arrive while the main loop runs, so the sidebar can't be cut to three before
        // this wait.
        ASSERT_TRUE(main.runUntil([&] { return model.sidebar->spaces.size() >= 3; }, 20s));
        SidebarSnapshot three = model.sidebar.get();
        three.spaces.resize(3);
        model.sidebar.set(three);
        // The ids are kept in sidebar order: position N in an argument is index N - 1 here.
        for (const auto& space : three.spaces) spaceIDs.push_back(space.id);
    }

    void step(std::string_view argument) { performWellStep(argument, *session, shownTarget); }
    DropWellState& attach() { return session->composer.get()->dropWell(); }
    const SpaceSummary& space(std::size_t index) { return session->model.get()->sidebar->spaces.at(index); }
};

TEST_F(WellStepTest, EntersTheAttachWellWithTheCountItNames) {
    const struct {
        const char* argument;
        const char* line;
    } cases[] = {
        {"composer", "Drop to attach"},
        {"composer=x", "Drop to attach"},
        {"composer=3", "Drop 3 files to attach"},
        {"composer=0", "Drop to attach"},  // no items: the one-item line
        {"=composer=3", "Drop 3 files to attach"},
        {"composer=", "Drop to attach"},
        {"hint=9", "Drop 2 files to attach"},
    };
    // "hint=9" still shows two files, because that word ignores its value. "composer=" has an
    // empty value, which counts as none and so as one item.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        step("off");
        step(c.argument);
        EXPECT_TRUE(attach().isShown());
        EXPECT_EQ(attach().content().line, c.line);
    }
    // This word enters the composer's other well, which has its own line.
    step("pane=2");
    EXPECT_EQ(session->composer.get()->newMailDropWell().content().line, "Drop to start a new mail with these");
}

TEST_F(WellStepTest, AFolderIsRefusedAndARefusedDropShakesOnceAndHidesByItself) {
    step("folder");
    EXPECT_EQ(attach().content().line, "Folders can\u2019t be attached. Drop the files in it.");
    step("off");
    EXPECT_FALSE(attach().isShown());

    step("refuse");
    EXPECT_TRUE(attach().isShown());
    EXPECT_EQ(attach().shakes(), 1);
    EXPECT_EQ(attach().landings(), 0);
    // No "off" is sent here: the well has to go by itself after a refused drop.
    ASSERT_TRUE(main.runUntil([&] { return !attach().isShown(); }, 10s));
    EXPECT_EQ(attach().shakes(), 1);
}

TEST_F(WellStepTest, LightsASpaceByItsPositionAndAToDoPlaceOtherwise) {
    const struct {
        const char* argument;
        std::optional<std::string> target;
    } cases[] = {
        {"target=2", "space:" + spaceIDs[1]},
        {"target=+2", "space:" + spaceIDs[1]},
        {"target=02", "space:" + spaceIDs[1]},
        {"target=0", "todo:0"},
        {"target=4", "todo:4"},
        {"target=today", "todo:today"},
    };
    // "+2" and "02" both read as 2. 0 and 4 lie outside the three spaces, so they become to-do
    // targets just as "today" does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        step(c.argument);
        EXPECT_EQ(shownTarget.get(), c.target);
    }
    step("target");
    EXPECT_EQ(shownTarget.get(), "todo:today") << "no value changes nothing";
}

TEST_F(WellStepTest, OffTakesEverythingDownAndTellsNoObserverWhenNothingShows) {
    int told = 0;
    const Subscription watching = shownTarget.subscribe([&] { ++told; });
    step("off");
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(attach().isShown());

    step("composer");
    step("pane");
    step("target=1");
    step("off");
    EXPECT_FALSE(attach().isShown());
    EXPECT_FALSE(session->composer.get()->newMailDropWell().isShown());
    EXPECT_EQ(shownTarget.get(), std::nullopt);
    // The first "off" wrote the value already held and told nobody. The two calls come from
    // "target=1" and from the "off" that cleared it.
    EXPECT_EQ(told, 2);
}

TEST_F(WellStepTest, TintsASpaceOnlyWithAPositionAndAStoredTintName) {
    // In turn: a tint name in the wrong case, three pieces, one piece, a position past the end, no
    // value, and a position that is no number.
    for (const char* unchanged : {"tint=1,Rose", "tint=1,rose,slate", "tint=1", "tint=4,rose", "tint", "tint=x,rose"}) {
        SCOPED_TRACE(unchanged);
        step(unchanged);
        EXPECT_EQ(space(0).tint, SpaceTint::none);
    }
    // The split gives "1", an empty piece and "rose". The empty one is dropped, and the two left
    // are the position and the tint.
    step("tint=1,,rose");
    EXPECT_EQ(space(0).tint, SpaceTint::rose);
    step("tint=,2,slate");  // empty pieces are dropped
    EXPECT_EQ(space(1).tint, SpaceTint::slate);
}

TEST_F(WellStepTest, OpensTheIconTrayOfTheSpaceAtAPosition) {
    InboxModel& model = *session->model.get();
    for (const char* nothing : {"picker", "picker=x", "picker=0", "picker=4", "Picker=1", "drop=1"}) {
        SCOPED_TRACE(nothing);
        step(nothing);
        EXPECT_FALSE(model.trays.tray.get());
    }
    step("picker=1");
    // Must hold before the next line dereferences the tray.
    ASSERT_TRUE(model.trays.tray.get());
    EXPECT_EQ(*model.trays.tray.get(), (InboxTray{InboxTray::SpaceIcon{spaceIDs[0]}}));
}

TEST(ScriptWholeNumber, ReadsASignAndDigitsOnly) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"2", 2}, {"+2", 2}, {"-2", -2}, {"02", 2}, {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"+-2", std::nullopt}, {"2x", std::nullopt}, {" 2", std::nullopt}, {"9223372036854775808", std::nullopt},
    };
    // "+-2" fails because a minus may not follow the removed plus, and "2x" because text is left
    // after the digits. 9223372036854775808 is one more than the largest signed 64-bit value, so
    // it gives no number instead of wrapping round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scriptWholeNumber(c.text), c.value);
    }
}

}  // namespace
}  // namespace velmo
