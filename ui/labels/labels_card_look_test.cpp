/*
 * Checks the card's sizes, texts, chips and key hints, first through the pure functions with
 * hand-made labels, then through a GmailLabelsModel fed by ScriptedGmailLabels. The model tests
 * share a fixture that runs the main executor by hand between steps, so each delivery is worked
 * through before the next one or before the content is read. Table cases carry a name that
 * SCOPED_TRACE prints when one of them fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/label_overview.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/labels_card_look.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"

namespace velmo {
namespace {

// The account is fixed at "A", the one the model tests announce and deliver to. The defaults
// describe a label with nothing decided: no stack, no proposal and no space.
LabelOverview cardLine(std::string labelID, std::string name, std::int64_t threads = 3,
                       std::optional<Stack> inboxStack = std::nullopt, std::optional<Stack> proposedStack = std::nullopt,
                       bool hasSpace = false) {
    return LabelOverview{.accountID = "A",
                         .labelID = std::move(labelID),
                         .name = std::move(name),
                         .threadCount = threads,
                         .inboxStack = inboxStack,
                         .proposedStack = proposedStack,
                         .hasSpace = hasSpace};
}

// Gives the chips' states in display order (must see, FYI, low), so one comparison proves which
// chip is on and that the others are off.
std::vector<bool> chipsOn(const GmailLabelRowLook& look) {
    std::vector<bool> on;
    for (const LabelStackChipLook& chip : look.chips) on.push_back(chip.isOn);
    return on;
}

TEST(LabelsCardLook, TheCardFitsItsWidthAndHeightToTheWindow) {
    // The cases sit on both bounds: 648 − 48 is exactly 600, 48 − 48 is exactly 0, and 20 − 48
    // would be −28 without the lower bound.
    const struct {
        const char* name;
        double available, width;
    } widths[] = {{"a narrow window leaves 24 each side", 500, 452},
                  {"a wide one stops at 600", 1400, 600},
                  {"648 is the first to reach 600", 648, 600},
                  {"no room gives no card", 48, 0},
                  {"less than none is none", 20, 0}};
    for (const auto& c : widths) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(LabelsCardLook::width(c.available), c.width);
    }
    EXPECT_DOUBLE_EQ(LabelsCardLook::maximumHeight(800), 732);
    EXPECT_DOUBLE_EQ(LabelsCardLook::maximumHeight(40), 0);
    // Centred below its 36 of padding: a card at its tallest stands 52 from the top and 16 from
    // the bottom.
    EXPECT_DOUBLE_EQ(LabelsCardLook::top(732, 800), 52);
    // 800 less the card's 364 and the padding's 36 leaves 400, and half of that goes above.
    EXPECT_DOUBLE_EQ(LabelsCardLook::top(364, 800), 36 + 200);
    // Here the half would be −68; it is raised to 0 and only the padding remains.
    EXPECT_DOUBLE_EQ(LabelsCardLook::top(900, 800), 36);
}

// Each false case differs from the true one in a single argument, so every condition is shown to
// matter by itself.
TEST(LabelsCardLook, TheHostShowsTheCardOnlyForAReviewOutsideTheFirstRunAndTheSettings) {
    EXPECT_TRUE(LabelsCardLook::showsCard(true, true, false));
    EXPECT_FALSE(LabelsCardLook::showsCard(false, true, false));
    EXPECT_FALSE(LabelsCardLook::showsCard(true, false, false));
    EXPECT_FALSE(LabelsCardLook::showsCard(true, true, true));
    EXPECT_DOUBLE_EQ(LabelsCardLook::backdropOpacity(false), 0.9);
    EXPECT_DOUBLE_EQ(LabelsCardLook::backdropOpacity(true), 1.0);
    EXPECT_EQ(LabelsCardLook::quietTitle(true), "Back");
    EXPECT_EQ(LabelsCardLook::quietTitle(false), "Later");
}

TEST(GmailLabelRowLook, OnlyTheChosenStacksChipIsOnAndKeysShowOnTheHighlightedRow) {
    // A named locale fixes the thousands separator expected below, whatever the machine's own
    // settings are.
    const NumberFormatter english = NumberFormatter::integer(*Locale::named("en_US"));
    const LabelOverview bills = cardLine("L1", "Bills", 1234);

    const GmailLabelRowLook fyi = GmailLabelRowLook::make(bills, Stack::fyi, false, false, english);
    EXPECT_EQ(chipsOn(fyi), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(fyi.threadCount, "1,234 threads");
    EXPECT_EQ(fyi.chips[1].title, "FYI");
    EXPECT_EQ(fyi.chips[1].dot, ColorToken::stackFYI);
    EXPECT_EQ(fyi.chips[1].accessibleLabel, "Counts as inbox, FYI");
    // Without keys the cap is an empty optional, while the hint is an empty string.
    for (const LabelStackChipLook& chip : fyi.chips) {
        EXPECT_FALSE(chip.key) << chip.title;
        EXPECT_EQ(chip.accessibleHint, "") << chip.title;
    }
    ASSERT_TRUE(fyi.spaceChip);
    EXPECT_FALSE(fyi.spaceChip->key);

    // The opposite arguments: no stack chosen, a space wanted and keys shown. Keys come from a
    // chip's position, so they appear even with all the chips off.
    const GmailLabelRowLook none = GmailLabelRowLook::make(bills, std::nullopt, true, true, english);
    EXPECT_EQ(chipsOn(none), (std::vector<bool>{false, false, false}));
    const std::vector<std::string> titles{none.chips[0].title, none.chips[1].title, none.chips[2].title};
    EXPECT_EQ(titles, (std::vector<std::string>{"Must see", "FYI", "Low priority"}));
    EXPECT_EQ(none.chips[0].key, "1");
    EXPECT_EQ(none.chips[2].key, "3");
    EXPECT_EQ(none.chips[2].accessibleHint, "Key 3");
    ASSERT_TRUE(none.spaceChip);
    // The defaulted comparison covers the whole chip, so a field added to it later is checked here
    // as well.
    EXPECT_EQ(*none.spaceChip, (LabelSpaceChipLook{.isOn = true, .key = "S", .accessibleHint = "Key S"}));
}

TEST(GmailLabelRowLook, SaysWhatTheLabelIs) {
    const NumberFormatter english = NumberFormatter::integer(*Locale::named("en_US"));
    const NumberFormatter german = NumberFormatter::integer(*Locale::named("de_DE"));
    const struct {
        const char* name;
        LabelOverview label;
        // A reference to one of the two formatters above, which are declared before the table and
        // so outlive it.
        const NumberFormatter& integers;
        bool skipsInbox, hasSpaceChip;
        std::string count, heard;
    } cases[] = {
        {"proposed and not inbox skips the inbox", cardLine("L1", "News", 12, std::nullopt, Stack::low), english, true,
         true, "12 threads", "News, Most new mail here skips the inbox, 12 threads"},
        {"an inbox label does not skip it", cardLine("L2", "Work", 1, Stack::mustSee, Stack::fyi), english, false, true,
         "1 thread", "Work, 1 thread"},
        {"nothing proposed says nothing", cardLine("L3", "Old", 0), english, false, true, "0 threads", "Old, 0 threads"},
        {"a label with a space has no space chip", cardLine("L4", "Trips", 2, std::nullopt, std::nullopt, true), english,
         false, false, "2 threads", "Trips, 2 threads"},
        {"the locale groups the count", cardLine("L5", "Archiv", 1234), german, false, true, "1.234 threads",
         "Archiv, 1.234 threads"},
    };
    // The "Work" case has a proposal as well, yet its inbox stack silences the note: a proposal
    // alone is not enough. The counts 0, 1 and 2 show that only 1 takes the singular.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stack passed here decides only the chips, which this table leaves unchecked; the
        // expected texts come from the label itself.
        const GmailLabelRowLook look = GmailLabelRowLook::make(c.label, c.label.inboxStack, false, false, c.integers);
        EXPECT_EQ(look.name, c.label.name);
        EXPECT_EQ(look.skipsInbox, c.skipsInbox);
        EXPECT_EQ(look.spaceChip.has_value(), c.hasSpaceChip);
        EXPECT_EQ(look.threadCount, c.count);
        EXPECT_EQ(look.accessibleLine, c.heard);
    }
}

// Ignores the date and finishes as soon as it is awaited, so a wait the model makes through it
// takes no real time.
asio::awaitable<void> noCardWait(GmailLabelsModel::Date) { co_return; }

// The order of the members matters: the model is built from `source` and `main`, so both must be
// declared before it.
struct LabelsCardContentTest : ::testing::Test {
    ManualMainExecutor main;
    std::shared_ptr<ScriptedGmailLabels> source = std::make_shared<ScriptedGmailLabels>();
    std::shared_ptr<GmailLabelsModel> model = GmailLabelsModel::make(source, nullptr, noCardWait, main.executor());
    const NumberFormatter english = NumberFormatter::integer(*Locale::named("en_US"));

    // Gives up the fixture's hold on the model first, then runs what is still queued while the
    // executor and the source exist.
    ~LabelsCardContentTest() override {
        model.reset();
        main.runUntilIdle();
    }
    // Opens a review of account "A" with these labels. The order is fixed by the source:
    // deliverAwaiting is false until the model has asked for awaitingReview, and deliver is false
    // until it has asked for that account's labels, hence the run after each step. ASSERT_TRUE
    // leaves only the function it stands in, which must return void.
    void reviewing(std::vector<LabelOverview> list) {
        source->emails["A"] = "ann@example.com";
        model->start();
        main.runUntilIdle();
        ASSERT_TRUE(source->deliverAwaiting({"A"}));
        main.runUntilIdle();
        ASSERT_TRUE(source->deliver("A", std::move(list)));
        main.runUntilIdle();
    }
    // Builds a snapshot; a test has to call it again after changing the model.
    [[nodiscard]] GmailLabelsCardContent content(bool isInFirstRun = false) const {
        return GmailLabelsCardContent::make(*model, isInFirstRun, english);
    }
};

TEST_F(LabelsCardContentTest, FollowsTheReviewsChoicesHighlightAndFailure) {
    // Neither label has a stack or a proposal, so the review starts with nothing chosen. L2
    // already has a space, which is why its row shows no space chip below.
    reviewing({cardLine("L1", "Bills"), cardLine("L2", "Receipts", 4, std::nullopt, std::nullopt, true)});
    GmailLabelsCardContent shown = content();
    EXPECT_EQ(shown.email, "ann@example.com");
    ASSERT_EQ(shown.rows.size(), 2U);
    EXPECT_EQ(shown.rows[0].labelID, "L1");
    EXPECT_TRUE(shown.rows[0].isHighlighted) << "the first label is highlighted as the review opens";
    EXPECT_EQ(shown.rows[0].look.chips[0].key, "1");
    EXPECT_FALSE(shown.rows[1].look.chips[0].key);
    EXPECT_FALSE(shown.rows[1].look.spaceChip);
    EXPECT_EQ(shown.primaryTitle, "Skip");
    EXPECT_EQ(shown.quietTitle, "Later");
    EXPECT_FALSE(shown.showsFailure);

    // The first choice turns Skip into Use these labels; the same stack again takes it back.
    model->chooseStack(Stack::fyi, "L2");
    shown = content();
    // Choosing a stack for L2 also moved the highlight there from L1.
    EXPECT_TRUE(shown.rows[1].isHighlighted);
    EXPECT_FALSE(shown.rows[0].isHighlighted);
    EXPECT_EQ(chipsOn(shown.rows[1].look), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(shown.primaryTitle, "Use these labels");
    model->chooseStack(Stack::fyi, "L2");
    shown = content();
    EXPECT_EQ(chipsOn(shown.rows[1].look), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(shown.primaryTitle, "Skip");

    // Sets the flag directly instead of failing a save, because the card reads nothing else to
    // show the failure.
    model->failedToSave.set(true);
    EXPECT_TRUE(content().showsFailure);
    EXPECT_EQ(content(true).quietTitle, "Back");
}

// Repeats the steps of reviewing() because that helper gives "A" an address; without an entry the
// scripted source answers none.
TEST_F(LabelsCardContentTest, AProposedStackCountsAsChosenAndAnAccountWithoutAnAddressHasNoLine) {
    source->emails.clear();
    model->start();
    main.runUntilIdle();
    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    main.runUntilIdle();
    ASSERT_TRUE(source->deliver("A", {cardLine("L1", "News", 30, std::nullopt, Stack::low)}));
    main.runUntilIdle();
    const GmailLabelsCardContent shown = content();
    EXPECT_FALSE(shown.email);
    ASSERT_EQ(shown.rows.size(), 1U);
    // The note and the low chip appear together: the label does not count as inbox yet, while the
    // model already takes the proposal as its choice.
    EXPECT_TRUE(shown.rows[0].look.skipsInbox);
    EXPECT_EQ(chipsOn(shown.rows[0].look), (std::vector<bool>{false, false, true}));
    // The proposal is enough for this title; chooseStack was not called.
    EXPECT_EQ(shown.primaryTitle, "Use these labels");
}

}  // namespace
}  // namespace velmo
