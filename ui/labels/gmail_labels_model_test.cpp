/*
 * Tests the labels model's review state, list focus, sorting, manual order and saving, mostly
 * against a scripted source and defaults that count writes. A test asks for an account, runs the
 * manual executor so that the model starts following it, delivers a list and runs again. Choices
 * and moves change the model at once, while their saves reach the source only on a later run, so
 * the place of each run call matters. Held answers let a test put a late reply after newer state.
 * The last test uses a real store and polls, since a change must travel to the database and back.
 */
#include "ui/labels/gmail_labels_model.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/local_inbox_labels.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/labels/label_store_fixture.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"
#include "ui/labels/store_gmail_labels.hpp"

namespace velmo {
namespace {

using Save = ScriptedGmailLabels::Save;

// The thread count matters because the list is sorted by threads unless another sort is chosen.
LabelOverview labelLine(std::string labelID, std::string name, std::optional<Stack> inboxStack = std::nullopt,
                   std::int64_t threads = 0) {
    return LabelOverview{.accountID = "A",
                         .labelID = std::move(labelID),
                         .name = std::move(name),
                         .threadCount = threads,
                         .inboxStack = inboxStack};
}

// Counts the writes, so that a write of the value already stored shows.
class CountingDefaults final : public UserDefaults {
public:
    [[nodiscard]] std::optional<nlohmann::json> value(const std::string& key) const override {
        return kept.value(key);
    }
    bool setValue(const std::string& key, const nlohmann::ordered_json& value) override {
        // Counted before the value is passed on, whether or not it differs from the stored one.
        // Tests that seed a value write to the inner store directly, which leaves the count at
        // zero.
        ++writes;
        return kept.setValue(key, value);
    }
    void removeValue(const std::string& key) override { kept.removeValue(key); }

    InMemoryUserDefaults kept;
    int writes = 0;
};

// Completes immediately, so the model's waits do not hold up a run of the loop.
asio::awaitable<void> noWait(GmailLabelsModel::Date) { co_return; }

struct GmailLabelsModelTest : ::testing::Test {
    ManualMainExecutor main;
    std::shared_ptr<ScriptedGmailLabels> source = std::make_shared<ScriptedGmailLabels>();
    std::shared_ptr<CountingDefaults> defaults = std::make_shared<CountingDefaults>();
    // Built by a member initializer, so the executor, source and defaults that it uses must be
    // declared above. The spoken list below does not exist yet at this point; the callback only
    // keeps the fixture's pointer and must not be called during construction.
    std::shared_ptr<GmailLabelsModel> model = made();
    std::vector<std::string> spoken;

    ~GmailLabelsModelTest() override {
        // Held answers are let go first, so that work waiting for them can finish. The model is
        // then released and the loop drained once more for what its end sets off.
        source->releaseAnswers();
        main.runUntilIdle();
        model.reset();
        main.runUntilIdle();
    }

    // Uses whatever defaults the fixture holds at the time of the call, so a test can swap them
    // and build a second model that reads the new ones.
    std::shared_ptr<GmailLabelsModel> made() {
        auto labels = GmailLabelsModel::make(source, defaults, noWait, main.executor());
        labels->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        return labels;
    }
    void run() { main.runUntilIdle(); }
    // Account A watched, with these labels delivered.
    void listed(std::vector<LabelOverview> list) {
        model->watch({"A"});
        run();
        ASSERT_TRUE(source->deliver("A", std::move(list)));
        run();
    }
    [[nodiscard]] std::vector<std::string> idsOf(const std::vector<LabelOverview>& list) const {
        std::vector<std::string> ids;
        for (const LabelOverview& label : list) ids.push_back(label.labelID);
        return ids;
    }
    // Gives no stack both for a label outside the inbox and for one that is not listed. Account A
    // must already have a list, because at throws otherwise.
    [[nodiscard]] std::optional<Stack> stackOf(const std::string& labelID) const {
        for (const LabelOverview& label : model->labels->at("A")) {
            if (label.labelID == labelID) return label.inboxStack;
        }
        return std::nullopt;
    }
};

TEST_F(GmailLabelsModelTest, TheReviewSkipsDeferredAccountsAndEndsOnceAllAreDeferred) {
    model->start();
    run();
    // Writing the deferred set does not itself choose an account. The next awaiting list does,
    // passing over A and taking B.
    model->deferred.set({"A"});
    ASSERT_TRUE(source->deliverAwaiting({"A", "B"}));
    run();
    EXPECT_EQ(model->reviewAccountID.get(), "B");
    // Deferring only affects the choice of account; the awaiting list still holds A.
    EXPECT_EQ(model->awaiting.get(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(source->isFollowing("B"));

    model->edits.set({{"L1", GmailLabelsModel::Choice{.stack = Stack::fyi}}});
    // With both accounts deferred there is nobody left to review, so the card closes and the edits
    // made for B are dropped with it.
    model->deferred.set({"A", "B"});
    ASSERT_TRUE(source->deliverAwaiting({"A", "B"}));
    run();
    EXPECT_EQ(model->reviewAccountID.get(), std::nullopt);
    EXPECT_TRUE(model->edits->empty());
}

TEST_F(GmailLabelsModelTest, ARequestedAccountGoesFirstUntilItIsDeferred) {
    model->start();
    run();
    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    run();
    ASSERT_EQ(model->reviewAccountID.get(), "A");

    // C is not in the awaiting list at all. The request alone puts it first, without a run, and
    // the next list naming only A does not push it out.
    model->requestReview("C");
    EXPECT_EQ(model->reviewAccountID.get(), "C");
    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    run();
    EXPECT_EQ(model->reviewAccountID.get(), "C");

    // Once C is deferred, the next awaiting list ends the request and the review falls back to A.
    model->deferred.edit([](std::set<std::string>& ids) { ids.insert("C"); });
    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    run();
    EXPECT_EQ(model->reviewAccountID.get(), "A");
    EXPECT_EQ(model->requested.get(), std::nullopt);

    // Asking again takes the account back from the deferred ones.
    model->requestReview("C");
    EXPECT_FALSE(model->deferred->contains("C"));
    EXPECT_EQ(model->reviewAccountID.get(), "C");
}

TEST_F(GmailLabelsModelTest, TheSameAwaitingListKeepsTheChoicesAndHighlight) {
    model->start();
    run();
    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    run();
    ASSERT_TRUE(source->deliver("A", {labelLine("L1", "Bills"), labelLine("L2", "Work")}));
    run();
    ASSERT_EQ(model->highlighted.get(), "L1");
    // The edit and the highlight are both put on L2, away from the default first label, so that a
    // reset by the repeated list would show in either.
    const std::map<std::string, GmailLabelsModel::Choice> chosen{{"L2", {.stack = Stack::low, .makesSpace = true}}};
    model->edits.set(chosen);
    model->highlighted.set("L2");

    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    run();
    EXPECT_EQ(model->edits.get(), chosen);
    EXPECT_EQ(model->highlighted.get(), "L2");
}

TEST_F(GmailLabelsModelTest, TheFirstHighlightFollowsTheFirstLabelAsSyncReordersTheListUntilTheUserMovesIt) {
    model->start();
    run();
    ASSERT_TRUE(source->deliverAwaiting({"A"}));
    run();
    // Before its threads sync every label counts none and they stand by name.
    ASSERT_TRUE(source->deliver("A", {labelLine("L1", "Bills"), labelLine("L2", "Travel"), labelLine("L3", "Work")}));
    run();
    ASSERT_EQ(model->highlighted.get(), "L1");
    // With the counts in, the order is turned round and L1, with 2 threads, sinks to the end. The
    // model had placed the highlight itself, so it moves to the new first label.
    ASSERT_TRUE(source->deliver("A", {labelLine("L3", "Work", std::nullopt, 40), labelLine("L2", "Travel", std::nullopt, 9),
                                      labelLine("L1", "Bills", std::nullopt, 2)}));
    run();
    EXPECT_EQ(model->highlighted.get(), "L3") << "the card opens on its first row, not the one that sank to the last";

    // From here the highlight is the user's. L1 leads the next list with 50 threads, yet the
    // highlight stays on L2, which is now last.
    model->highlight("L2");
    ASSERT_TRUE(source->deliver("A", {labelLine("L1", "Bills", std::nullopt, 50), labelLine("L3", "Work", std::nullopt, 40),
                                      labelLine("L2", "Travel", std::nullopt, 9)}));
    run();
    EXPECT_EQ(model->highlighted.get(), "L2") << "the user's highlight stays on its label";
}

TEST_F(GmailLabelsModelTest, ANewAccountStartsCleanAndHighlightsItsFirstLabelOnceListed) {
    source->emails = {{"A", "ann@example.com"}, {"B", "bob@example.com"}};
    model->start();
    run();
    ASSERT_TRUE(source->deliverAwaiting({"A", "B"}));
    run();
    ASSERT_EQ(model->reviewEmail.get(), "ann@example.com");
    // The edits, the highlight and the failure flag are all given values that must not carry over
    // to the next account.
    model->edits.set({{"L1", GmailLabelsModel::Choice{}}});
    model->highlighted.set("L1");
    model->failedToSave.set(true);

    // Holding the answers opens the gap between the change of account and the reply with its
    // email. In that gap the card must show no address, not the one of account A.
    source->holdsAnswers = true;
    model->deferred.set({"A"});
    ASSERT_TRUE(source->deliverAwaiting({"A", "B"}));
    run();
    EXPECT_EQ(model->reviewAccountID.get(), "B");
    EXPECT_EQ(model->reviewEmail.get(), std::nullopt);
    EXPECT_TRUE(model->edits->empty());
    EXPECT_EQ(model->highlighted.get(), std::nullopt);
    EXPECT_FALSE(model->failedToSave.get());
    source->releaseAnswers();
    run();
    EXPECT_EQ(model->reviewEmail.get(), "bob@example.com");

    ASSERT_TRUE(source->deliver("B", {labelLine("B1", "Trips"), labelLine("B2", "Home")}));
    run();
    EXPECT_EQ(model->highlighted.get(), "B1");
    // A highlighted label that leaves the list gives way to the first; an empty list keeps it.
    ASSERT_TRUE(source->deliver("B", {labelLine("B2", "Home")}));
    run();
    EXPECT_EQ(model->highlighted.get(), "B2");
    ASSERT_TRUE(source->deliver("B", {}));
    run();
    EXPECT_EQ(model->highlighted.get(), "B2");
}

TEST_F(GmailLabelsModelTest, WatchingNoAccountsKeepsOnlyTheAccountUnderReview) {
    // Y and Z are followed because they are watched, X because it is under review. The next watch
    // call replaces the watched set, and only the review then keeps an account followed.
    model->watch({"Y", "Z"});
    model->requestReview("X");
    run();
    for (const char* account : {"X", "Y", "Z"}) ASSERT_TRUE(source->deliver(account, {}));
    run();
    ASSERT_EQ(model->labels->size(), 3u);

    model->watch({});
    run();
    EXPECT_TRUE(source->isFollowing("X"));
    EXPECT_FALSE(source->isFollowing("Y"));
    EXPECT_FALSE(source->isFollowing("Z"));
    // The lists of Y and Z go together with their streams, so no old labels stay behind for
    // accounts that are no longer followed.
    EXPECT_EQ(model->labels->size(), 1u);
    EXPECT_TRUE(model->labels->contains("X"));
    // A watched account keeps its task: nothing is asked again.
    model->watch({"X"});
    EXPECT_EQ(source->overviewRequests.size(), 3u);
}

TEST_F(GmailLabelsModelTest, ALateEmailForThePreviousAccountIsDropped) {
    source->holdsAnswers = true;
    source->emails = {{"A", "ann@example.com"}, {"B", "bob@example.com"}};
    // Records each change that is announced, not just the final value. An address for A that
    // appeared briefly and was then overwritten by B's would still be caught here.
    std::vector<std::optional<std::string>> shown;
    const Subscription heard = model->reviewEmail.subscribe([&] { shown.push_back(model->reviewEmail.get()); });
    model->requestReview("A");
    run();
    model->deferred.set({"A"});
    model->requestReview("B");
    run();
    // Both questions are open at this point. Their answers are released together, and A's reply
    // comes when the review has already passed to B.
    ASSERT_EQ(source->emailRequests, (std::vector<std::string>{"A", "B"}));
    source->releaseAnswers();
    run();
    EXPECT_EQ(model->reviewAccountID.get(), "B");
    EXPECT_EQ(shown, std::vector<std::optional<std::string>>{"bob@example.com"});
}

TEST_F(GmailLabelsModelTest, TheSortIsReadFromTheDefaultsAndWrittenOnlyWhenItChanges) {
    const struct {
        const char* name;
        std::optional<nlohmann::json> stored;
        LabelSort expected;
    } cases[] = {
        {"a known raw value", nlohmann::json("name"), LabelSort::name},
        {"an unknown text", nlohmann::json("Name"), LabelSort::threads},
        {"no text", nlohmann::json(3), LabelSort::threads},
        {"nothing stored", std::nullopt, LabelSort::threads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = std::make_shared<CountingDefaults>();
        // Seeded through the inner store, and before made is called, because the model reads the
        // sort when it is built.
        if (c.stored) defaults->kept.setValue("labels.sort", *c.stored);
        EXPECT_EQ(made()->sort.get(), c.expected);
    }

    defaults = std::make_shared<CountingDefaults>();
    const auto sorted = made();
    // Threads is already the sort of a model without a stored value, so setting it again must not
    // write.
    sorted->sort.set(LabelSort::threads);
    EXPECT_EQ(defaults->writes, 0);
    sorted->sort.set(LabelSort::lastActivity);
    EXPECT_EQ(defaults->kept.value("labels.sort"), nlohmann::json("lastActivity"));
    EXPECT_EQ(defaults->writes, 1);
}

TEST_F(GmailLabelsModelTest, AStackIsSetAtOnceAndAFailedSaveKeepsItAndSaysSo) {
    listed({labelLine("L_Bills", "Bills", Stack::mustSee)});
    source->failsSaves = true;
    // An old failure is planted to show that a new choice clears it at once, before the new save
    // has run.
    model->failedToSave.set(true);
    EXPECT_FALSE(model->chooseForFocus("2"));  // no focus yet

    model->focus("A", "L_Bills");
    EXPECT_TRUE(model->chooseForFocus("2"));
    EXPECT_EQ(stackOf("L_Bills"), Stack::fyi);
    EXPECT_FALSE(model->failedToSave.get());
    run();
    EXPECT_TRUE(model->failedToSave.get());
    // The failed save does not roll the choice back: the label stays in FYI, and the flag and the
    // spoken message tell the user.
    EXPECT_EQ(stackOf("L_Bills"), Stack::fyi);
    EXPECT_EQ(source->saves, (std::vector<Save>{{.operation = "saveInboxStacks",
                                                 .accountID = "A",
                                                 .stacks = {{"L_Bills", Stack::fyi}}}}));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Bills counts as inbox, FYI",
                                                "Couldn\u2019t save the stack of Bills. Try again."}));

    // A label the list does not hold is still saved, and its failure still reported.
    spoken.clear();
    // No name is known for an unlisted label, so the message says "this label". Setting the stack
    // this way speaks nothing by itself; only the failure is heard.
    model->setInboxStack(Stack::low, "L_Gone", "A");
    run();
    EXPECT_EQ(source->saves.back(),
              (Save{.operation = "saveInboxStacks", .accountID = "A", .stacks = {{"L_Gone", Stack::low}}}));
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn\u2019t save the stack of this label. Try again."});
}

TEST_F(GmailLabelsModelTest, ChoicesSayWhatTheLabelNowFeedsAndNothingWhenItAlreadyDoes) {
    listed({labelLine("L_Bills", "Bills", Stack::mustSee), labelLine("L_News", "News", Stack::low), labelLine("L_Home", "Home")});
    // The cases share one model and one source, so their order matters and the save count is a
    // running total: 0, 1, 1, 1, 2, 3.
    const struct {
        const char* name;
        LabelStackChoice choice;
        const char* labelID;
        std::vector<std::string> spoken;
        std::size_t saves;
    } cases[] = {
        {"a stack already fed", LabelStackChoice::stack(Stack::mustSee), "L_Bills", {}, 0},
        {"out of the inbox", LabelStackChoice::notInInbox(), "L_News", {"News does not count as inbox"}, 1},
        {"not in inbox already", LabelStackChoice::notInInbox(), "L_Home", {}, 1},
        {"an unlisted label out of the inbox", LabelStackChoice::notInInbox(), "L_Gone", {}, 1},
        {"an unlisted label into a stack", LabelStackChoice::stack(Stack::fyi), "L_Gone",
         {"The label counts as inbox, FYI"}, 2},
        {"into a stack", LabelStackChoice::stack(Stack::low), "L_Home", {"Home counts as inbox, Low priority"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spoken.clear();
        model->choose(c.choice, "A", c.labelID);
        run();
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(source->saves.size(), c.saves);
    }

    // "0" on a label without a stack is the list's key, used for nothing.
    spoken.clear();
    model->focus("A", "L_Gone");
    // The earlier case saved a stack for L_Gone, but the list still does not hold it, so it counts
    // as being outside the inbox. The key is handled and nothing is saved.
    EXPECT_TRUE(model->chooseForFocus("0"));
    // Only the exact single digits 0 to 3 are keys here: 01 is no match, and s belongs to the
    // review card.
    for (const char* key : {"4", "01", "", "s"}) EXPECT_FALSE(model->chooseForFocus(key)) << key;
    run();
    EXPECT_TRUE(spoken.empty());
    EXPECT_EQ(source->saves.size(), 3u);
}

TEST_F(GmailLabelsModelTest, TheFocusMovesWithinTheListedOrderHeldAtItsEnds) {
    listed({labelLine("L1", "Alpha", std::nullopt, 9), labelLine("L2", "Beta", std::nullopt, 5),
            labelLine("L3", "Gamma", std::nullopt, 1)});
    // The target place is held between the first and last label: from L1 five down would be place
    // 5, counted from zero, and becomes 2, which is L3. An unlisted label counts as standing at
    // place 0, so one down gives L2 and one up stays at L1.
    const struct {
        const char* name;
        const char* from;
        int by;
        const char* expected;
    } cases[] = {
        {"past the end", "L1", 5, "L3"},
        {"down from the last", "L3", 1, "L3"},
        {"up from the first", "L1", -1, "L1"},
        {"one down", "L1", 1, "L2"},
        {"down from an unlisted label", "L_Gone", 1, "L2"},
        {"up from an unlisted label", "L_Gone", -1, "L1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->focus("A", c.from);
        model->moveFocus(c.by);
        EXPECT_EQ(model->listFocus.get(), (LabelListFocus{.accountID = "A", .labelID = c.expected}));
    }

    // B has no list to move in, so the focus stays as it was set, even on a label id that A has.
    model->focus("B", "L1");
    model->moveFocus(1);
    EXPECT_EQ(model->listFocus.get(), (LabelListFocus{.accountID = "B", .labelID = "L1"}));
    model->clearFocus();
    model->moveFocus(1);
    EXPECT_EQ(model->listFocus.get(), std::nullopt);
}

TEST_F(GmailLabelsModelTest, APreloadFillsOnlyListsTheStreamHasNotDelivered) {
    // Held answers keep the preload's reads open until after the stream has delivered A's list, so
    // the older reading arrives last.
    source->holdsAnswers = true;
    source->current = {{"A", {labelLine("L_Old", "Old")}}, {"B", {labelLine("L_Read", "Read")}}};
    model->watch({"A"});
    model->preloadLabels({"A", "B"});
    run();
    ASSERT_TRUE(source->deliver("A", {labelLine("L_Live", "Live")}));
    run();
    source->releaseAnswers();
    run();
    // A's late reading is dropped, because the stream's list is the newer one. B has had no
    // delivery, so its reading fills the gap.
    EXPECT_EQ(idsOf(model->labels->at("A")), std::vector<std::string>{"L_Live"});
    EXPECT_EQ(idsOf(model->labels->at("B")), std::vector<std::string>{"L_Read"});
}

struct ManualOrderTest : GmailLabelsModelTest {
    // Four unused labels, listed by threads as A, B, C, D.
    void SetUp() override {
        // Delivered out of thread order on purpose, so that the order shown comes from the model's
        // sorting and not from the source. None has a stack, which puts all four in one section.
        listed({labelLine("D", "Dee", std::nullopt, 1), labelLine("B", "Bee", std::nullopt, 3), labelLine("A", "Ay", std::nullopt, 4),
                labelLine("C", "Cee", std::nullopt, 2)});
    }
    [[nodiscard]] std::vector<std::string> shown() const { return idsOf(model->orderedLabels("A")); }
};

TEST_F(ManualOrderTest, ADraggedLabelTakesItsTargetsPlaceAndTheOrderIsSaved) {
    // C is dragged up onto B, takes its place and pushes B down one.
    model->moveLabel("A", "C", "B");
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(model->sort.get(), LabelSort::manual);
    EXPECT_EQ(defaults->kept.value("labels.sort"), nlohmann::json("manual"));
    // The whole list is numbered, not only the dragged label, since the manual sort needs a place
    // for the others too.
    for (const LabelOverview& label : model->labels->at("A")) EXPECT_TRUE(label.position.has_value()) << label.name;
    // Dragged downwards, the label lands after its target: B takes the last place and D moves up
    // one.
    model->moveLabel("A", "B", "D");
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "C", "D", "B"}));
    run();
    // Each move saves the complete order of the labels, not just the change.
    EXPECT_EQ(source->saves,
              (std::vector<Save>{{.operation = "saveLabelOrder", .accountID = "A", .labelIDs = {"A", "C", "B", "D"}},
                                 {.operation = "saveLabelOrder", .accountID = "A", .labelIDs = {"A", "C", "D", "B"}}}));
    EXPECT_EQ(spoken, (std::vector<std::string>{"Cee moved", "Bee moved"}));

    // Onto itself, or with a label or target not listed, nothing moves.
    model->moveLabel("A", "B", "B");
    model->moveLabel("A", "B", "Gone");
    model->moveLabel("A", "Gone", "B");
    run();
    EXPECT_EQ(source->saves.size(), 2u);
}

TEST_F(ManualOrderTest, TheFocusedLabelMovesWithinItsSectionOnly) {
    // Three moves that cannot happen: one without a focus, one up from the first label and one
    // down from the last. None may save, speak or switch the sort to manual.
    model->moveFocusedLabel(1);
    model->focus("A", "A");
    model->moveFocusedLabel(-1);
    model->focus("A", "D");
    model->moveFocusedLabel(1);
    run();
    EXPECT_TRUE(source->saves.empty());
    EXPECT_TRUE(spoken.empty());
    EXPECT_EQ(model->sort.get(), LabelSort::threads);

    // One up from the end exchanges D with C, its neighbour.
    model->moveFocusedLabel(-1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(spoken, std::vector<std::string>{"Dee moved"});
}

TEST_F(ManualOrderTest, AFailedSaveKeepsTheOrderAndTheNextMoveClearsTheFailure) {
    source->failsSaves = true;
    model->moveLabel("A", "D", "A");
    run();
    EXPECT_TRUE(model->failedToSave.get());
    // The new order stays on screen although it was not saved.
    EXPECT_EQ(shown(), (std::vector<std::string>{"D", "A", "B", "C"}));

    source->failsSaves = false;
    // The flag is checked twice: right after the move, which clears the earlier failure, and after
    // the run, when the save has succeeded.
    model->moveLabel("A", "A", "D");
    EXPECT_FALSE(model->failedToSave.get());
    run();
    EXPECT_FALSE(model->failedToSave.get());
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "D", "B", "C"}));
}

TEST_F(GmailLabelsModelTest, MakingASpaceSavesThroughTheSourceAndReportsAFailure) {
    // No list has been delivered for the account, so making a space does not need the label to be
    // listed.
    model->makeSpace("A", "L_Trips");
    run();
    EXPECT_FALSE(model->failedToSave.get());
    source->failsSaves = true;
    model->makeSpace("A", "L_Home");
    run();
    EXPECT_TRUE(model->failedToSave.get());
    EXPECT_EQ(source->saves, (std::vector<Save>{{.operation = "makeSpace", .accountID = "A", .labelIDs = {"L_Trips"}},
                                                {.operation = "makeSpace", .accountID = "A", .labelIDs = {"L_Home"}}}));
}

TEST_F(GmailLabelsModelTest, WithoutASourceNothingStartsOrChanges) {
    // The model gets defaults but no source. The calls below must neither fail nor leave a trace
    // such as an empty list, an account under review or a spoken text.
    const auto empty = GmailLabelsModel::make(nullptr, defaults, noWait, main.executor());
    empty->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
    EXPECT_FALSE(empty->hasSource());
    empty->start();
    empty->watch({"A"});
    empty->requestReview("A");
    empty->setInboxStack(Stack::fyi, "L1", "A");
    empty->choose(LabelStackChoice::stack(Stack::fyi), "A", "L1");
    empty->preloadLabels({"A"});
    empty->makeSpace("A", "L1");
    empty->moveLabel("A", "L1", "L2");
    run();
    EXPECT_TRUE(empty->labels->empty());
    EXPECT_EQ(empty->reviewAccountID.get(), std::nullopt);
    EXPECT_TRUE(spoken.empty());
    EXPECT_TRUE(source->overviewRequests.empty());
}

// Account a1 (ann@example.com, its first inbox pass done, never reviewed) with Work and Bills.
struct GmailLabelsModelOverAStoreTest : StoreFixture {
    ManualMainExecutor main;
    std::shared_ptr<GmailLabelsModel> model;

    void SetUp() override {
        write(insertAnnWithWorkAndBills);
        auto labels = std::make_shared<StoreGmailLabels>(store, SystemLabels::gmail(),
                                                         std::make_shared<LocalInboxLabels>(), nullptr);
        // Built without defaults, so the change to the manual sort lives only in this model.
        model = GmailLabelsModel::make(std::move(labels), nullptr, noWait, main.executor());
    }
    void TearDown() override {
        // The model is released before the loop is drained, so that its remaining store work ends
        // while the fixture's store still exists.
        model.reset();
        main.runUntilNoWork();
    }
    // Through the main loop, never blocking it: the model's store work resumes on that loop, so a
    // read that blocked it could wait for ever on the store's turn, which a parked write holds.
    template <class F>
    auto readOnLoop(F work) {
        return main.run(store.read(std::move(work)));
    }
    // Gives nothing both for a label that is not listed and for one without a stored position, so
    // the polling below simply goes on until a position arrives.
    [[nodiscard]] std::optional<std::int64_t> positionOf(const std::string& labelID) {
        for (const LabelOverview& label : model->labels->at("a1")) {
            if (label.labelID == labelID) return label.position;
        }
        return std::nullopt;
    }
};

TEST_F(GmailLabelsModelOverAStoreTest, ReviewsChoosesAndOrdersTheStoredLabels) {
    using namespace std::chrono_literals;
    model->start();
    // The email and the labels arrive separately, so the wait is for both. The time limit only
    // bounds a failing run; the wait ends as soon as the condition holds.
    ASSERT_TRUE(main.runUntil(
        [&] { return model->reviewEmail.get() == "ann@example.com" && model->labels->contains("a1"); }, 20s));
    EXPECT_EQ(model->reviewAccountID.get(), "a1");
    EXPECT_EQ(model->labels->at("a1").size(), 2u);
    EXPECT_TRUE(model->highlighted.get().has_value());

    model->choose(LabelStackChoice::stack(Stack::fyi), "a1", "L_Work");
    // Reads the database itself. The model shows a choice before it is saved, so its own list
    // would not prove that the stack was stored.
    const auto storedStack = [&] {
        return readOnLoop([](Connection& db) {
            return db.fetchText("SELECT stack FROM inbox_label WHERE account_id = 'a1' AND label_id = 'L_Work'");
        });
    };
    ASSERT_TRUE(main.runUntil([&] { return storedStack() == "fyi"; }, 20s));

    // Work now counts as inbox and leads the list; Bills is dragged before it.
    model->moveLabel("a1", "L_Bills", "L_Work");
    ASSERT_TRUE(main.runUntil(
        [&] {
            return readOnLoop([](Connection& db) {
                return db.fetchInt64("SELECT position FROM label_order WHERE account_id = 'a1' AND label_id = 'L_Bills'");
            }) == 0;
        },
        20s));
    EXPECT_FALSE(model->failedToSave.get());
    EXPECT_EQ(model->sort.get(), LabelSort::manual);
    // The store's next list carries the stack and the order back.
    ASSERT_TRUE(main.runUntil([&] { return positionOf("L_Work") == 1 && positionOf("L_Bills") == 0; }, 20s));
    // Work still opens the first section although Bills has the lower position, because the manual
    // order applies within a section and does not lift an unused label above those that count as
    // inbox.
    EXPECT_EQ(model->sections("a1").front().labels.front().inboxStack, Stack::fyi);
}

}  // namespace
}  // namespace velmo
