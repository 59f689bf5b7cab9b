#include "ui/onboarding/tour_coach_look.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

Rect coachRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

TourAnchors::Anchor coachAnchor(TourTarget target, Rect frame) { return TourAnchors::Anchor{target, frame}; }

constexpr Size kCoachWindow{1200, 800};

TEST(TourCardOrigin, EachTargetTakesTheFirstSideOfItsOrderThatFits) {
    struct Case {
        const char* name;
        TourAnchors::Anchor anchor;
        Size window;
        Point origin;
    };
    // Holes grow 6 points round each frame; the card is 340 × 192 and keeps 12 points from it.
    const std::vector<Case> cases = {
        {"right of the list", coachAnchor(TourTarget::list, coachRect(220, 52, 420, 700)), kCoachWindow, {658, 60}},
        {"below the Archive button", coachAnchor(TourTarget::archiveButton, coachRect(700, 60, 40, 30)), kCoachWindow,
         {694, 108}},
        {"above the reply field", coachAnchor(TourTarget::replyField, coachRect(660, 700, 500, 44)), kCoachWindow,
         {654, 490}},
        // The spaces at the window's right edge: no room on the right, so on the left.
        {"a target at the right edge falls to the left", coachAnchor(TourTarget::spaces, coachRect(900, 200, 290, 300)),
         kCoachWindow, {542, 194}},
        // The undo pill: right, then above, kept 16 points from the right edge.
        {"the undo pill at the right edge goes above", coachAnchor(TourTarget::undoPill, coachRect(1000, 700, 180, 40)),
         kCoachWindow, {844, 490}},
        // No side fits a hole that fills the window: over its top right, clamped.
        {"no side fits", coachAnchor(TourTarget::list, coachRect(10, 10, 1180, 780)), kCoachWindow, {844, 60}},
        {"no side fits, unclamped", coachAnchor(TourTarget::composer, coachRect(20, 200, 360, 580)), Size{400, 800},
         {34, 206}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tourCardOrigin(c.anchor, c.window, tourCardWidth(c.window), TourCoachMetrics::firstCardHeight),
                  c.origin);
    }
}

TEST(TourCardOrigin, WithoutATargetTheCardIsCentredAtSixtyAndANarrowWindowNarrowsIt) {
    EXPECT_EQ(tourCardOrigin(std::nullopt, kCoachWindow, 340, 192), (Point{430, 60}));
    // Under 372 points the card is the window less both margins, at x 16.
    const Size narrow{360, 700};
    EXPECT_EQ(tourCardWidth(narrow), 328);
    EXPECT_EQ(tourCardWidth(Size{372, 700}), 340);
    EXPECT_EQ(tourCardOrigin(std::nullopt, narrow, tourCardWidth(narrow), 192).x, 16);
    EXPECT_EQ(tourCardOrigin(coachAnchor(TourTarget::list, coachRect(0, 52, 360, 600)), narrow, tourCardWidth(narrow), 192).x,
              16);
    // A window too short for the card keeps its top at 60.
    EXPECT_EQ(tourCardOrigin(std::nullopt, Size{800, 200}, 340, 192).y, 60);
}

TEST(TourNoteOrigin, UnderTheCardOrOverItWhereTheWindowEnds) {
    EXPECT_EQ(tourNoteOrigin(Point{658, 60}, Size{340, 180}, 30, kCoachWindow), (Point{658, 248}));
    // A card at the foot has its note above it.
    EXPECT_EQ(tourNoteOrigin(Point{658, 590}, Size{340, 194}, 30, kCoachWindow), (Point{658, 552}));
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

TEST(TourCoachLook, TheCardAndItsNoteStandBesideTheTargetAsOneBlock) {
    // The writing-help step points at the reply card near the window's foot: the card goes above,
    // and the note under it must end above the hole too.
    TourCoachInputs inputs;
    inputs.step = TourStep::writingHelp;
    inputs.modelShowsHighlight = true;
    inputs.target = coachAnchor(TourTarget::composer, coachRect(860, 620, 400, 160));
    inputs.window = Size{1280, 800};
    inputs.card = Size{340, 166};
    inputs.noteHeight = 40;
    const TourCoachLook look = TourCoachLook::of(inputs);
    const Rect card{look.cardOrigin, inputs.card};
    const Rect note{tourNoteOrigin(look.cardOrigin, inputs.card, inputs.noteHeight, inputs.window),
                    {look.cardWidth, inputs.noteHeight}};
    EXPECT_FALSE(overlaps(card, look.hole));
    EXPECT_FALSE(overlaps(note, look.hole)) << "the note lies over the reply card";
    EXPECT_EQ(note.origin.y + note.size.height, look.hole.origin.y - TourCoachMetrics::gap);
}

TEST(TourCoachLook, InTheWindowsOwnLayoutsTheCardStandsBesideEachTargetAndOverItOnlyWhereNoSideHasRoom) {
    // The coach's size and the anchors' frames as the main window lays itself out at 1280 x 800
    // and at its narrowest, 488 wide, with the card 158 high and the practice note 40 under it.
    constexpr Size kWide{1270, 756};
    constexpr Size kNarrow{478, 756};
    struct Case {
        const char* name;
        Size window;
        TourAnchors::Anchor target;
        Point origin;
        bool noSideFits = false;
    };
    const Case cases[] = {
        {"wide: right of the list", kWide, coachAnchor(TourTarget::list, coachRect(232, 0, 519, 756)), {769, 60}},
        {"wide: under Archive, kept under the toolbar", kWide,
         coachAnchor(TourTarget::archiveButton, coachRect(775, 12, 28, 28)), {769, 60}},
        {"wide: right of the undo pill, lifted off the foot", kWide,
         coachAnchor(TourTarget::undoPill, coachRect(384, 660, 215, 36)), {617, 534}},
        {"wide: right of the spaces", kWide, coachAnchor(TourTarget::spaces, coachRect(14, 169, 212, 118)), {244, 163}},
        {"wide: right of the selection bar", kWide,
         coachAnchor(TourTarget::selectionBar, coachRect(251, 698, 480, 36)), {749, 534}},
        {"wide: above the reply field", kWide, coachAnchor(TourTarget::replyField, coachRect(775, 664, 467, 76)),
         {769, 440}},
        {"wide: above the reply card", kWide, coachAnchor(TourTarget::composer, coachRect(775, 537, 467, 203)),
         {769, 313}},
        // The list fills the narrow window: no side has room, so the card lies over the hole's top
        // right, held in the margins.
        {"narrow: over the list", kNarrow, coachAnchor(TourTarget::list, coachRect(64, 0, 414, 756)), {122, 60}, true},
        {"narrow: over the thread", kNarrow, coachAnchor(TourTarget::thread, coachRect(64, 44, 414, 712)), {122, 60},
         true},
        {"narrow: under Archive", kNarrow, coachAnchor(TourTarget::archiveButton, coachRect(88, 56, 28, 28)),
         {82, 102}},
        {"narrow: under Snooze, held off the right edge", kNarrow,
         coachAnchor(TourTarget::snoozeButton, coachRect(184, 56, 28, 28)), {122, 102}},
        {"narrow: above the undo pill", kNarrow, coachAnchor(TourTarget::undoPill, coachRect(163, 660, 215, 36)),
         {122, 436}},
        {"narrow: right of the compact spaces", kNarrow,
         coachAnchor(TourTarget::spaces, coachRect(14, 169, 34, 118)), {66, 163}},
        {"narrow: above the selection bar", kNarrow,
         coachAnchor(TourTarget::selectionBar, coachRect(72, 704, 398, 36)), {66, 480}},
        {"narrow: above the reply field", kNarrow, coachAnchor(TourTarget::replyField, coachRect(88, 664, 413, 76)),
         {82, 440}},
        {"narrow: above the reply card", kNarrow, coachAnchor(TourTarget::composer, coachRect(88, 537, 413, 203)),
         {82, 313}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TourCoachInputs inputs;
        inputs.step = TourStep::move;
        inputs.modelShowsHighlight = true;
        inputs.target = c.target;
        inputs.window = c.window;
        inputs.card = Size{340, 158};
        inputs.noteHeight = 40;
        const TourCoachLook look = TourCoachLook::of(inputs);
        EXPECT_EQ(look.cardOrigin, c.origin);
        const Rect block{look.cardOrigin, {look.cardWidth, 158 + TourCoachMetrics::noteGap + 40}};
        EXPECT_EQ(overlaps(block, look.hole), c.noSideFits) << "the card covers only a target it has no room beside";
        EXPECT_GE(look.cardOrigin.x, TourCoachMetrics::margin);
        EXPECT_LE(block.origin.x + block.size.width, c.window.width - TourCoachMetrics::margin);
        EXPECT_LE(block.origin.y + block.size.height, c.window.height - TourCoachMetrics::margin);
    }
}

TEST(TourCoachLook, AnOpenPaletteHasTheCardBesideItNeverOverIt) {
    struct Case {
        const char* name;
        Size window;
        double width;  // the card's, beside the palette
    };
    const Case cases[] = {
        {"room for the whole card on the right", Size{1440, 900}, 340},
        {"the card narrows to the room on the right", Size{1280, 800}, 332},
        {"too little room at the sides: below", Size{900, 900}, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the palette's host puts its panel: centred, 96 below the top, at most 560 wide.
        const double panelWidth = std::min(560.0, c.window.width - 48);
        const Rect palette{{(c.window.width - panelWidth) / 2, 96}, {panelWidth, 400}};
        TourCoachInputs inputs;
        inputs.step = TourStep::palette;
        inputs.isFinishedStep = true;
        inputs.isCovered = true;
        inputs.palette = palette;
        inputs.window = c.window;
        inputs.card = Size{340, 150};
        inputs.noteHeight = 40;
        const TourCoachLook look = TourCoachLook::of(inputs);
        EXPECT_EQ(look.cardWidth, c.width);
        const Rect block{look.cardOrigin, {look.cardWidth, 150 + TourCoachMetrics::noteGap + 40}};
        EXPECT_FALSE(overlaps(block, palette));
        EXPECT_GE(look.cardOrigin.x, TourCoachMetrics::margin);
        EXPECT_LE(look.cardOrigin.x + look.cardWidth, c.window.width - TourCoachMetrics::margin);
    }
}

TourCoachInputs coachInputs() {
    TourCoachInputs inputs;
    inputs.step = TourStep::archive;
    inputs.modelShowsHighlight = true;
    inputs.target = coachAnchor(TourTarget::archiveButton, coachRect(700, 60, 40, 30));
    inputs.window = kCoachWindow;
    return inputs;
}

TEST(TourCoachLook, ATrayOrThePaletteHidesTheVeilWhileTheCardStaysWhereItWas) {
    const TourCoachLook shown = TourCoachLook::of(coachInputs());
    EXPECT_TRUE(shown.showsHighlight);
    EXPECT_EQ(shown.hole, coachRect(694, 54, 52, 42));
    // The first placement assumes the card is 192 high.
    ASSERT_TRUE(shown.region(TourCoachMetrics::firstCardHeight));
    EXPECT_EQ(*shown.region(192), (TourVeilRegion{coachRect(694, 54, 52, 42), coachRect(694, 108, 340, 192)}));

    TourCoachInputs covered = coachInputs();
    covered.isCovered = true;
    const TourCoachLook hidden = TourCoachLook::of(covered);
    EXPECT_FALSE(hidden.showsHighlight);
    EXPECT_EQ(hidden.step, TourStep::archive);
    EXPECT_EQ(hidden.cardOrigin, shown.cardOrigin);
    EXPECT_FALSE(hidden.region(192));
}

TEST(TourCoachLook, AFinishedOrDismissedStepShowsItsCardWithoutTheVeil) {
    // The model lets no highlight show while a finished step shows, nor for a dismissed one.
    TourCoachInputs finished = coachInputs();
    finished.isFinishedStep = true;
    finished.modelShowsHighlight = false;
    const TourCoachLook done = TourCoachLook::of(finished);
    EXPECT_TRUE(done.isDone);
    EXPECT_FALSE(done.showsHighlight);
    EXPECT_FALSE(done.region(192));

    // A step already completed shows done too, with its veil when the model lets it.
    TourCoachInputs completed = coachInputs();
    completed.isCompleted = true;
    EXPECT_TRUE(TourCoachLook::of(completed).isDone);
    EXPECT_TRUE(TourCoachLook::of(completed).showsHighlight);
}

TEST(TourCoachLook, WithoutATargetThePaletteStepIsCentredWithNoVeil) {
    TourCoachInputs palette = coachInputs();
    palette.step = TourStep::palette;
    palette.target.reset();
    const TourCoachLook look = TourCoachLook::of(palette);
    EXPECT_FALSE(look.showsHighlight);
    EXPECT_EQ(look.cardOrigin, (Point{430, 60}));
    EXPECT_FALSE(look.region(192));

    TourCoachInputs none = coachInputs();
    none.step.reset();
    EXPECT_FALSE(TourCoachLook::of(none).showsHighlight);
}

TEST(TourCardLook, TextsButtonsAndKeysFollowTheStep) {
    const TourCardLook first = TourCardLook::of(TourStep::move, false, true, false, false);
    EXPECT_EQ(first.title, "Move through your mail");
    EXPECT_EQ(first.hint, "Click a thread, or press");
    EXPECT_EQ(first.keys, (std::vector<std::string>{"J", "K"}));
    EXPECT_FALSE(first.canGoBack);
    EXPECT_EQ(first.primaryTitle, "Next");
    EXPECT_EQ(first.primarySpoken, "Next tip");
    EXPECT_FALSE(first.showsTick);

    const TourCardLook undo = TourCardLook::of(TourStep::undo, false, true, true, false);
    EXPECT_EQ(undo.keys, (std::vector<std::string>{"Ctrl+Z"}));

    // Done: the done text and the tick in place of the key line; the palette button goes.
    const TourCardLook palette = TourCardLook::of(TourStep::palette, false, true, true, true);
    EXPECT_TRUE(palette.showsPaletteButton);
    EXPECT_EQ(palette.paletteKeys, (std::vector<std::string>{"Ctrl+K"}));
    EXPECT_EQ(palette.primaryTitle, "Done");
    const TourCardLook paletteDone = TourCardLook::of(TourStep::palette, true, true, true, true);
    EXPECT_FALSE(paletteDone.showsPaletteButton);
    EXPECT_TRUE(paletteDone.showsTick);
    EXPECT_EQ(paletteDone.doneText, "Whatever you forget, it is in here.");
    EXPECT_TRUE(paletteDone.keys.empty());
    EXPECT_TRUE(paletteDone.hint.empty());

    // Writing help has no keys, and the space step without spaces has its own body.
    EXPECT_TRUE(TourCardLook::of(TourStep::writingHelp, false, true, true, false).keys.empty());
    EXPECT_EQ(TourCardLook::of(TourStep::space, false, false, true, false).body,
              "You have no spaces yet. Once you add some, each is one key away.");
    EXPECT_EQ(TourCardLook::of(TourStep::space, false, true, true, false).body,
              "Spaces keep work and private mail apart. A space is a filter, not a folder.");
}

}  // namespace
}  // namespace velmo
