/*
 * Drives the review card of the labels model against a scripted source, on an executor that does
 * work only when a test runs it. The fixture starts the model, delivers accounts A and B as
 * awaiting review, and then delivers A's labels. The tests edit choices through method calls, keys
 * or the edits value itself, then accept, skip or put off the review. Those three move the card on
 * at once, while the saves wait for the next run, so a test can look at the state between the two.
 * Results are read from the model's values, the source's recorded saves and the spoken texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"

namespace velmo {
namespace {

using ::testing::Contains;
using ReviewSave = ScriptedGmailLabels::Save;
using ReviewChoice = GmailLabelsModel::Choice;
using ReviewSpecial = InboxKey::Special;

// The account is fixed to A, the one the fixture puts under review. With the defaults the label
// has neither a stored nor a proposed stack and no space, so its choice starts empty.
LabelOverview reviewLine(std::string labelID, std::string name, std::optional<Stack> inboxStack = std::nullopt,
                         std::optional<Stack> proposedStack = std::nullopt, bool hasSpace = false) {
    return LabelOverview{.accountID = "A",
                         .labelID = std::move(labelID),
                         .name = std::move(name),
                         .inboxStack = inboxStack,
                         .proposedStack = proposedStack,
                         .hasSpace = hasSpace};
}

// Finishes at once, so a wait the model makes through it takes no real time.
asio::awaitable<void> noReviewWait(GmailLabelsModel::Date) { co_return; }

// Account A under review ahead of B, with the labels each test lists.
struct LabelReviewTest : ::testing::Test {
    // Declared ahead of the model because the model's initializer takes this executor and the
    // source. It also outlives the model member, as members are destroyed in reverse order.
    ManualMainExecutor main;
    std::shared_ptr<ScriptedGmailLabels> source = std::make_shared<ScriptedGmailLabels>();
    std::shared_ptr<GmailLabelsModel> model = GmailLabelsModel::make(source, nullptr, noReviewWait, main.executor());
    std::vector<std::string> spoken;

    LabelReviewTest() {
        // The callback holds a bare pointer to the fixture, so the destructor lets go of the model
        // while the spoken list still exists.
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
    }
    ~LabelReviewTest() override {
        // The model goes first, then the loop is drained, so that work it left behind ends while
        // the source and the executor are still there.
        model.reset();
        main.runUntilIdle();
    }

    void run() { main.runUntilIdle(); }
    // Returns nothing because the fatal ASSERT macros need a void function. The steps build on
    // each other: the awaiting list makes A the account under review, and only then are A's labels
    // delivered.
    void reviewing(std::vector<LabelOverview> list) {
        model->start();
        run();
        ASSERT_TRUE(source->deliverAwaiting({"A", "B"}));
        run();
        ASSERT_EQ(model->reviewAccountID.get(), "A");
        ASSERT_TRUE(source->deliver("A", std::move(list)));
        run();
    }
    [[nodiscard]] bool key(InboxKey pressed) { return model->handleReviewKey(pressed); }
    // Keeps the order in which the source recorded the saves, for tests where the sequence matters
    // and the contents do not.
    [[nodiscard]] std::vector<std::string> operations() const {
        std::vector<std::string> names;
        for (const ReviewSave& save : source->saves) names.push_back(save.operation);
        return names;
    }
};

TEST_F(LabelReviewTest, ALabelsChoiceIsItsEditElseItsInboxStackElseItsProposedOne) {
    // L3 carries both stacks so that the order of preference shows: the stored must-see wins over
    // the proposed FYI. L2 has only a proposal and L1 has neither.
    reviewing({reviewLine("L1", "Bills"), reviewLine("L2", "Receipts", std::nullopt, Stack::low),
               reviewLine("L3", "Work", Stack::mustSee, Stack::fyi)});
    const std::vector<LabelOverview> labels = model->reviewLabels();
    ASSERT_EQ(labels.size(), 3U);
    EXPECT_EQ(model->choice(labels[0]), ReviewChoice{});
    EXPECT_EQ(model->choice(labels[1]), ReviewChoice{.stack = Stack::low});
    EXPECT_EQ(model->choice(labels[2]), ReviewChoice{.stack = Stack::mustSee});
    // The edit names a space but no stack, and the choice then has no stack either. An edit
    // replaces the whole choice and is not merged with the stored must-see.
    model->edits.set({{"L3", ReviewChoice{.makesSpace = true}}});
    EXPECT_EQ(model->choice(labels[2]), ReviewChoice{.makesSpace = true});
    EXPECT_TRUE(model->hasReviewLabels());
}

TEST_F(LabelReviewTest, TheConfirmTitleSaysSkipUntilALabelCounts) {
    reviewing({reviewLine("L1", "Bills"), reviewLine("L2", "Travel")});
    EXPECT_FALSE(model->hasChosenLabels());
    EXPECT_EQ(model->reviewConfirmTitle(), "Skip");

    model->toggleSpace("L2");
    EXPECT_EQ(model->reviewConfirmTitle(), "Use these labels");
    model->toggleSpace("L2");
    EXPECT_EQ(model->reviewConfirmTitle(), "Skip");

    ASSERT_TRUE(source->deliver("A", {reviewLine("L1", "Bills"), reviewLine("L2", "Travel", std::nullopt, Stack::fyi)}));
    run();
    // Toggling a space twice leaves an empty edit behind, and an edit goes before a proposal.
    // Clearing the edits lets the newly proposed FYI stack count, which is enough to change the
    // title.
    model->edits.set({});
    EXPECT_EQ(model->reviewConfirmTitle(), "Use these labels");

    // With no account awaiting, there is no account under review and so no labels that could
    // count.
    model->updateReview({});
    EXPECT_FALSE(model->hasReviewLabels());
    EXPECT_EQ(model->reviewConfirmTitle(), "Skip");
}

TEST_F(LabelReviewTest, ChoosingTheStackALabelAlreadyFeedsTakesItOutAndAgainPutsItBack) {
    reviewing({reviewLine("L1", "Bills"), reviewLine("L2", "Receipts", std::nullopt, Stack::low)});
    model->chooseStack(Stack::low, "L2");
    // The edit stays as an empty choice instead of being erased. Without the entry, the proposed
    // low stack would apply again and the label could not be taken out.
    EXPECT_EQ(model->edits->at("L2"), ReviewChoice{});
    EXPECT_EQ(model->highlighted.get(), "L2");
    model->chooseStack(Stack::low, "L2");
    EXPECT_EQ(model->edits->at("L2"), ReviewChoice{.stack = Stack::low});
    // Stack and space change independently: the toggle keeps the low stack, and choosing must-see
    // afterwards keeps the space.
    model->toggleSpace("L2");
    model->chooseStack(Stack::mustSee, "L2");
    EXPECT_EQ(model->edits->at("L2"), (ReviewChoice{.stack = Stack::mustSee, .makesSpace = true}));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Receipts does not count as inbox", "Receipts counts as inbox, Low priority",
                                                "Receipts gets a space", "Receipts counts as inbox, Must see"}));

    // A label of another account, or none at all, is not the card's.
    spoken.clear();
    model->chooseStack(Stack::fyi, "L9");
    model->toggleSpace("L9");
    EXPECT_FALSE(model->edits->contains("L9"));
    EXPECT_TRUE(spoken.empty());
}

TEST_F(LabelReviewTest, ASpaceIsToggledAndSpokenButNeverForALabelThatHasOne) {
    reviewing({reviewLine("L1", "Bills"), reviewLine("L2", "Clients", std::nullopt, std::nullopt, true)});
    model->toggleSpace("L2");
    EXPECT_TRUE(model->edits->empty());
    // A refused toggle does not move the highlight either; it stays on the first label, where it
    // was put when the list arrived.
    EXPECT_EQ(model->highlighted.get(), "L1");
    EXPECT_TRUE(spoken.empty());

    model->toggleSpace("L1");
    EXPECT_EQ(model->edits->at("L1"), ReviewChoice{.makesSpace = true});
    model->toggleSpace("L1");
    EXPECT_EQ(model->edits->at("L1"), ReviewChoice{});
    EXPECT_EQ(spoken, (std::vector<std::string>{"Bills gets a space", "No space for Bills"}));
}

TEST_F(LabelReviewTest, TheArrowsMoveTheHighlightFromNoneToEitherEndAndStopThere) {
    reviewing({reviewLine("L1", "Bills"), reviewLine("L2", "Receipts"), reviewLine("L3", "Work")});
    // With no highlight, up enters the list at its last label. Pressing down there changes
    // nothing, yet the key still counts as handled.
    model->highlighted.set(std::nullopt);
    EXPECT_TRUE(key(InboxKey::special(ReviewSpecial::up)));
    EXPECT_EQ(model->highlighted.get(), "L3");
    EXPECT_TRUE(key(InboxKey::special(ReviewSpecial::down)));
    EXPECT_EQ(model->highlighted.get(), "L3");
    // Five up from the third label would pass the start, so the move is held at the first.
    model->moveHighlight(-5);
    EXPECT_EQ(model->highlighted.get(), "L1");
    EXPECT_TRUE(key(InboxKey::special(ReviewSpecial::up)));
    EXPECT_EQ(model->highlighted.get(), "L1");

    // A highlight on a label the list lacks is treated like none, so down enters at the first
    // label instead of stepping from an old place.
    model->highlighted.set(std::string("gone"));
    EXPECT_TRUE(key(InboxKey::special(ReviewSpecial::down)));
    EXPECT_EQ(model->highlighted.get(), "L1");
}

TEST_F(LabelReviewTest, TheDigitsAndTheLowerCaseSActOnlyOnAHighlightedLabel) {
    reviewing({reviewLine("L1", "Bills"), reviewLine("L2", "Receipts"), reviewLine("L3", "Work")});
    model->highlighted.set(std::nullopt);
    // False tells the caller that the key was not used, and no edit may come of it.
    EXPECT_FALSE(key(InboxKey::character("2")));
    EXPECT_FALSE(key(InboxKey::character("s")));
    EXPECT_TRUE(model->edits->empty());

    EXPECT_TRUE(key(InboxKey::special(ReviewSpecial::down)));
    EXPECT_TRUE(key(InboxKey::character("2")));
    EXPECT_EQ(model->edits->at("L1"), ReviewChoice{.stack = Stack::fyi});
    EXPECT_EQ(spoken, std::vector<std::string>{"Bills counts as inbox, FYI"});

    // These stay unhandled although L1 is highlighted: there is no fourth stack, and the capital S
    // is not the space key.
    for (const InboxKey& other : {InboxKey::character("S"), InboxKey::character("4"), InboxKey::character("x"),
                                  InboxKey::special(ReviewSpecial::left), InboxKey::special(ReviewSpecial::return_),
                                  InboxKey::special(ReviewSpecial::escape), InboxKey::special(ReviewSpecial::tab),
                                  InboxKey::special(ReviewSpecial::delete_)}) {
        EXPECT_FALSE(key(other));
    }
    EXPECT_TRUE(key(InboxKey::character("s")));
    EXPECT_EQ(model->edits->at("L1"), (ReviewChoice{.stack = Stack::fyi, .makesSpace = true}));
    // The digits 1, 2 and 3 stand for must-see, FYI and low. Each press here names a stack other
    // than the current one, so it replaces the stack; the same digit twice would take the label
    // out.
    EXPECT_TRUE(key(InboxKey::character("3")));
    EXPECT_TRUE(key(InboxKey::character("1")));
    EXPECT_EQ(model->edits->at("L1"), (ReviewChoice{.stack = Stack::mustSee, .makesSpace = true}));
}

TEST_F(LabelReviewTest, AcceptingLabelsKeptAsStoredSavesNothingNewAndRecordsTheReview) {
    reviewing({reviewLine("L1", "Work", Stack::mustSee), reviewLine("L2", "Bills")});
    model->acceptReview();
    // The card moves on before anything is saved.
    EXPECT_EQ(model->reviewAccountID.get(), "B");
    // Deferring A keeps the card from returning to it while the awaiting list still names it.
    EXPECT_TRUE(model->deferred->contains("A"));
    EXPECT_TRUE(source->saves.empty());
    run();
    // The stack save is made even with nothing to change, and the review is recorded after it.
    EXPECT_EQ(source->saves, (std::vector<ReviewSave>{{.operation = "saveInboxStacks", .accountID = "A"},
                                                {.operation = "markReviewed", .accountID = "A"}}));
    EXPECT_EQ(source->checkRequests, std::vector<std::string>{"A"});
    // Only stacks that the acceptance changes are counted, so L1, already stored as must-see, adds
    // nothing.
    EXPECT_THAT(spoken, Contains("0 labels count as inbox"));
    EXPECT_FALSE(model->failedToSave.get());
}

TEST_F(LabelReviewTest, AcceptingSavesChangedStacksThenMakesTheChosenSpacesInOrder) {
    reviewing({reviewLine("L1", "Work", Stack::mustSee), reviewLine("L2", "Bills", std::nullopt, Stack::fyi),
               reviewLine("L3", "Travel"), reviewLine("L4", "Clients", Stack::low, std::nullopt, true),
               reviewLine("L5", "News", Stack::low)});
    model->chooseStack(Stack::mustSee, "L1");  // out of the inbox
    model->chooseStack(Stack::low, "L3");
    model->toggleSpace("L3");
    model->toggleSpace("L5");
    // Written straight into the edits because toggleSpace refuses a label that has a space. It
    // shows that accepting checks this again and makes no second space for L4.
    model->edits.edit([](std::map<std::string, ReviewChoice>& all) { all["L4"] = ReviewChoice{.stack = Stack::low, .makesSpace = true}; });
    spoken.clear();
    model->acceptReview();
    run();
    // L1 is sent with no stack, which takes it out. L2 is sent although nobody touched it, as its
    // proposal differs from what is stored. L4 and L5 keep their low stack and are left out.
    const std::map<std::string, std::optional<Stack>> stacks{
        {"L1", std::nullopt}, {"L2", Stack::fyi}, {"L3", Stack::low}};
    EXPECT_EQ(source->saves, (std::vector<ReviewSave>{{.operation = "saveInboxStacks", .accountID = "A", .stacks = stacks},
                                                {.operation = "makeSpace", .accountID = "A", .labelIDs = {"L3"}},
                                                {.operation = "makeSpace", .accountID = "A", .labelIDs = {"L5"}},
                                                {.operation = "markReviewed", .accountID = "A"}}));
    // L2 and L3 are counted; L1's removal is not.
    EXPECT_THAT(spoken, Contains("2 labels count as inbox"));
}

TEST_F(LabelReviewTest, OneNewStackIsSpokenInWords) {
    reviewing({reviewLine("L1", "Bills", std::nullopt, Stack::fyi)});
    model->acceptReview();
    run();
    EXPECT_THAT(spoken, Contains("One label counts as inbox"));
}

TEST_F(LabelReviewTest, AFailedStackSaveStopsTheAcceptanceAndLeavesTheAccountUnreviewed) {
    reviewing({reviewLine("L1", "Bills")});
    model->toggleSpace("L1");
    spoken.clear();
    source->failsSaves = true;
    model->acceptReview();
    run();
    // The stack save comes first and its failure ends the chain: no space is made, and the review
    // is not recorded, so A can be offered again.
    EXPECT_EQ(operations(), std::vector<std::string>{"saveInboxStacks"});
    EXPECT_TRUE(model->failedToSave.get());
    EXPECT_TRUE(source->checkRequests.empty());
    EXPECT_TRUE(spoken.empty());
}

TEST_F(LabelReviewTest, TheSavesGoOnWhenTheModelHasGone) {
    reviewing({reviewLine("L1", "Bills", std::nullopt, Stack::fyi)});
    model->toggleSpace("L1");
    model->acceptReview();
    // The model is released before the loop has run any of the saves, so the pending work must not
    // depend on it. Only the check request that follows a normal acceptance is left out.
    model.reset();
    run();
    EXPECT_EQ(operations(), (std::vector<std::string>{"saveInboxStacks", "makeSpace", "markReviewed"}));
    EXPECT_TRUE(source->checkRequests.empty());
}

TEST_F(LabelReviewTest, SkippingRecordsTheReviewSilentlyAndReportsAFailure) {
    reviewing({reviewLine("L1", "Bills", std::nullopt, Stack::fyi)});
    model->chooseStack(Stack::fyi, "L1");
    spoken.clear();
    model->skipReview();
    EXPECT_EQ(model->reviewAccountID.get(), "B");
    run();
    // Neither the edit nor the proposed stack is saved; skipping records just the review.
    EXPECT_EQ(source->saves, (std::vector<ReviewSave>{{.operation = "markReviewed", .accountID = "A"}}));
    EXPECT_TRUE(spoken.empty());
    EXPECT_FALSE(model->failedToSave.get());

    // This skip is for B, the last account awaiting. The card closes at once, and the failure
    // shows only after the run.
    source->failsSaves = true;
    model->skipReview();
    EXPECT_EQ(model->reviewAccountID.get(), std::nullopt);
    run();
    EXPECT_TRUE(model->failedToSave.get());
}

TEST_F(LabelReviewTest, PuttingOffStoresNothingAndWorksWithoutASource) {
    reviewing({reviewLine("L1", "Bills")});
    model->putOffReview();
    EXPECT_EQ(model->reviewAccountID.get(), "B");
    run();
    EXPECT_TRUE(source->saves.empty());

    // No source can deliver an awaiting list here, so the test passes it in directly.
    auto sourceless = GmailLabelsModel::make(nullptr, nullptr, noReviewWait, main.executor());
    sourceless->updateReview({"A", "B"});
    ASSERT_EQ(sourceless->reviewAccountID.get(), "A");
    sourceless->acceptReview();
    sourceless->skipReview();
    // Accepting and skipping have something to store, so without a source they leave the card
    // where it is. Putting off changes only the model's own deferred set and still works.
    EXPECT_EQ(sourceless->reviewAccountID.get(), "A");
    sourceless->putOffReview();
    EXPECT_EQ(sourceless->reviewAccountID.get(), "B");
    EXPECT_EQ(sourceless->deferred.get(), std::set<std::string>{"A"});
}

}  // namespace
}  // namespace velmo
