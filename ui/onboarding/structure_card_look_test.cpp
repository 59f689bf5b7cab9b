/*
 * Checks the card's texts, the deal-in steps and the drag arithmetic with plain values and no
 * widgets. Plans are built from short ids, where the id is also the name, and ticks are a set of
 * those ids. The timing and drag tests use figures on both sides of each boundary, so a changed
 * constant or rounding rule shows up as a wrong count, place or offset.
 */
#include "ui/onboarding/structure_card_look.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

// Custom needs no further data, which leaves the id as the thing that tells these spaces apart.
PlannedSpace customSpace(const std::string& id) { return PlannedSpace::make(id, id, Icon::label, PlannedSpace::Custom{}); }

// A plan of the given spaces and suggestions, with the ticks given.
OnboardingPlan lookPlan(std::vector<std::string> spaces, std::vector<std::string> more, std::set<std::string> ticks) {
    OnboardingPlan plan;
    for (const std::string& id : spaces) plan.spaces.push_back(customSpace(id));
    // `more` is left unset when there are no suggestions, rather than set to an empty list.
    if (!more.empty()) {
        plan.more.emplace();
        for (const std::string& id : more) plan.more->push_back(customSpace(id));
    }
    plan.ticks = std::move(ticks);
    return plan;
}

// Runs from no spaces, through spaces without ticks, to ticks among the spaces and among the
// suggestions.
TEST(StructureCardLook, TheCaptionTellsAnEmptyPlanFromOneWithNothingTicked) {
    EXPECT_EQ(StructureCardLook::caption(OnboardingPlan{}), StructureCardLook::kNoSpaces);
    EXPECT_EQ(StructureCardLook::caption(lookPlan({}, {"later"}, {})), StructureCardLook::kNoneTicked)
        << "a suggestion is a space of the plan too";
    EXPECT_EQ(StructureCardLook::caption(lookPlan({"a", "b"}, {}, {})), StructureCardLook::kNoneTicked);
    EXPECT_EQ(StructureCardLook::caption(lookPlan({"a", "b"}, {}, {"b"})), StructureCardLook::kCaption);
    // The single tick is on a suggestion while the listed space has none, and that is enough for
    // the usual caption.
    EXPECT_EQ(StructureCardLook::caption(lookPlan({"a"}, {"c"}, {"c"})), StructureCardLook::kCaption);
}

// "b" is unticked and takes no number, so "c" moves up to Ctrl+2 although it is third in the plan.
TEST(StructureCardLook, KeysFollowTheTickedOrderAndStopAfterTheNinth) {
    const OnboardingPlan plan = lookPlan({"a", "b", "c"}, {"d"}, {"a", "c", "d"});
    EXPECT_EQ(StructureCardLook::key(plan, "a"), "Ctrl+1");
    EXPECT_EQ(StructureCardLook::key(plan, "b"), std::nullopt);
    EXPECT_EQ(StructureCardLook::key(plan, "c"), "Ctrl+2");
    EXPECT_EQ(StructureCardLook::key(plan, "d"), "Ctrl+3") << "a ticked suggestion comes after the ticked spaces";
    EXPECT_EQ(StructureCardLook::key(plan, "none"), std::nullopt);

    std::vector<std::string> ids;
    for (int i = 0; i < 11; ++i) ids.push_back("s" + std::to_string(i));
    // The set sorts its ids as text, with "s10" between "s1" and "s2". Numbering by the set would
    // make "s8" the tenth and leave it without a key; Ctrl+9 below shows that the plan's order
    // counts.
    const OnboardingPlan full = lookPlan(ids, {}, std::set<std::string>(ids.begin(), ids.end()));
    EXPECT_EQ(StructureCardLook::key(full, "s8"), "Ctrl+9");
    EXPECT_EQ(StructureCardLook::key(full, "s9"), std::nullopt);
    EXPECT_EQ(StructureCardLook::key(full, "s10"), std::nullopt);
}

// One object is changed from step to step, so each step must set or reset every field that its
// expected lines depend on.
TEST(StructureCardLook, SummaryLinesSayTheDefaults) {
    PlannedDefaults defaults;
    defaults.density = "twoLine";
    defaults.folded = {"fyi", "low"};
    defaults.notifications = NotificationLevel::mustSee;
    EXPECT_EQ(StructureCardLook::summaryLines(defaults),
              (std::vector<std::string>{"Rows on two lines", "FYI and Low priority folded", "Notifications for Must see only"}));

    defaults.density = "compact";
    // Listed out of order on purpose of the check: the line below expects Must see, FYI, Low
    // priority, the order of the enum.
    defaults.folded = {"low", "mustSee", "fyi"};
    defaults.notifications = NotificationLevel::everything;
    // The two optional texts appear as they are, after the notification line and in this order.
    defaults.translation = "Labels are spaces here";
    defaults.habitNote = "You empty your inbox";
    EXPECT_EQ(StructureCardLook::summaryLines(defaults),
              (std::vector<std::string>{"Rows on one line", "Must see and FYI and Low priority folded",
                                        "Notifications for all new mail in your spaces", "Labels are spaces here",
                                        "You empty your inbox"}));

    defaults.density = "roomy";
    defaults.folded = {};
    defaults.notifications = NotificationLevel::nothing;
    // Left over from the step before, these two would add lines that the expected list does not
    // have.
    defaults.translation.reset();
    defaults.habitNote.reset();
    EXPECT_EQ(StructureCardLook::summaryLines(defaults),
              (std::vector<std::string>{"Rows on two lines", "Every stack open", "No notifications"}))
        << "an unknown density reads as two lines";
}

TEST(StructureCardLook, RowsSpeakTheirNameAndSummary) {
    const PlannedSpace work =
        PlannedSpace::make("work", "Work", Icon::label, PlannedSpace::Purpose{.purpose = MailPurpose::work});
    // byAccount was left at its default of false, hence the wording about people and senders.
    EXPECT_EQ(StructureCardLook::spokenName(work), "Work. Mail from people and senders around work");
    EXPECT_EQ(StructureCardLook::showMore(3), "Show 3 more");
}

// Seven spaces make 9 items, more than the steps can show one by one, so the jump from 5 to 9 at
// the last step is visible.
TEST(StructureDeal, ItemsShowOneAfterAnotherThenTheRestTogether) {
    const StructureDeal seven{.spaceCount = 7};
    EXPECT_EQ(seven.total(), 9);
    struct Case {
        double at;
        int dealt;
    };
    // Pairs such as 0.059 and 0.06, or 0.299 and 0.3, sit on either side of a step. The exact
    // multiples also depend on the small allowance in dealtAt, because a quotient may fall just
    // under a whole number.
    for (const Case& each : std::vector<Case>{{-0.01, 0}, {0, 1}, {0.059, 1}, {0.06, 2}, {0.12, 3}, {0.18, 4},
                                              {0.24, 5}, {0.299, 5}, {0.3, 9}, {2, 9}}) {
        EXPECT_EQ(seven.dealtAt(each.at), each.dealt) << "at " << each.at;
    }
    // Position 3 has threshold 5, and step 5 begins after four intervals: 4 × 0.06 = 0.24.
    EXPECT_EQ(StructureDeal::spaceThreshold(3), 5) << "the fourth space shows at 0.24 s";
    EXPECT_EQ(seven.endThreshold(), 9);

    // The smallest deal has two items, the All row and the New space row. It is complete at the
    // second step, and later times must not count past it.
    const StructureDeal empty{.spaceCount = 0};
    EXPECT_EQ(empty.dealtAt(0), 1) << "the All row at once";
    EXPECT_EQ(empty.dealtAt(0.06), 2) << "and the New space row 60 ms later";
    EXPECT_EQ(empty.dealtAt(0.5), 2);

    const StructureDeal reduced{.spaceCount = 7, .reduceMotion = true};
    // Time zero is enough to show all 9, where the same deal with motion shows 1.
    EXPECT_EQ(reduced.dealtAt(0), 9);
}

// The pitch is 46, so 23 is the exact half. 22 must stay and 23 must move, in both directions.
TEST(StructureDrag, TheTargetMovesByWholePitchesWithHalvesAwayFromZero) {
    struct Case {
        int start;
        double translation;
        int target;
    };
    // The table has five places. 69 is 1.5 pitches and rounds to 2; -200 and 300 overshoot and are
    // held at 0 and 4.
    for (const Case& each : std::vector<Case>{{2, 22, 2},
                                              {2, 23, 3},
                                              {2, -22, 2},
                                              {2, -23, 1},
                                              {2, 69, 4},
                                              {0, -200, 0},
                                              {4, 300, 4},
                                              {1, 92, 3}}) {
        EXPECT_EQ(StructureDrag::target(each.start, each.translation, 5), each.target)
            << each.start << " by " << each.translation;
    }
    // The distance is measured in a straight line: 3 and 3 give about 4.24 and pass, though
    // neither reaches 4 alone. Exactly 4 passes as well.
    EXPECT_FALSE(StructureDrag::passesThreshold(3.9, 0));
    EXPECT_TRUE(StructureDrag::passesThreshold(0, -4));
    EXPECT_TRUE(StructureDrag::passesThreshold(3, 3));
}

// Follows one drag down, then a separate one up, and last the glide after a drop.
TEST(StructureDrag, RowsPassedOverMoveAPitchAndTheDroppedRowSettlesFromThePointer) {
    const std::vector<std::string> ids{"r0", "r1", "r2", "r3", "r4"};
    // 30 points are 0.65 of a pitch, which rounds to one place: from 1 to 2.
    std::optional<RowDrag> drag = StructureDrag::moved(std::nullopt, "r1", 1, 30, 5);
    EXPECT_EQ(drag, (RowDrag{.id = "r1", .start = 1, .target = 2, .translation = 30}));
    // Passes another id and start with the drag already running; the result must still hold r1 and
    // 1, with the target counted from there.
    drag = StructureDrag::moved(drag, "ignored", 4, 92, 5);
    EXPECT_EQ(drag, (RowDrag{.id = "r1", .start = 1, .target = 3, .translation = 92})) << "a drag keeps its row";
    std::vector<double> offsets;
    // The index serves as both place and id, because rows keep their places while a drag runs and
    // only their offsets change.
    for (int i = 0; i < 5; ++i) offsets.push_back(StructureDrag::rowOffset(i, ids[i], drag, std::nullopt));
    EXPECT_EQ(offsets, (std::vector<double>{0, 92, -46, -46, 0}));

    // Built by hand but consistent with target: -80 is -1.74 pitches, rounded to -2, so 3 becomes
    // 1. Rows 1 and 2 now move down by 46.
    const RowDrag up{.id = "r3", .start = 3, .target = 1, .translation = -80};
    offsets.clear();
    for (int i = 0; i < 5; ++i) offsets.push_back(StructureDrag::rowOffset(i, ids[i], up, std::nullopt));
    EXPECT_EQ(offsets, (std::vector<double>{0, 46, 46, -80, 0}));

    // 92 is exactly two pitches, so the row is already in its place and has nothing to glide.
    EXPECT_EQ(StructureDrag::settleOffset(*drag), 0);
    EXPECT_EQ(StructureDrag::settleOffset(RowDrag{.id = "r1", .start = 1, .target = 3, .translation = 100}), 8);
    // The row went 80 up and its place is 92 up, so it is drawn 12 below it.
    EXPECT_EQ(StructureDrag::settleOffset(up), 12);
    const RowSettle settle{.id = "r3", .offset = 12};
    // The drag is gone and r3 now stands at place 1. It is found by id, and other rows at rest get
    // 0.
    EXPECT_EQ(StructureDrag::rowOffset(1, "r3", std::nullopt, settle), 12);
    EXPECT_EQ(StructureDrag::rowOffset(2, "r2", std::nullopt, settle), 0);
    EXPECT_EQ(StructureDrag::rowOffset(2, "r2", std::nullopt, std::nullopt), 0);
}

}  // namespace
}  // namespace velmo
