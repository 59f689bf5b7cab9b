/*
 * Drives the space editor through a whole inbox model whose store answers when the test tells it
 * to, so the screen can be checked both before and after an answer. An action on the model starts
 * a task; running the executor brings it to the store, where the question is recorded and held.
 * The test then answers by index and runs the executor again to carry the answer back to the
 * model. Without the first run there is no question to answer, and without the second the model
 * has not heard. The tests of the editor's value need none of this.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

using EditorRules = std::vector<SpaceRuleSummary>;
using RuleKind = SpaceRuleSummary::Kind;

SpaceRuleSummary rule(RuleKind kind, std::string value) { return {kind, std::move(value)}; }

// Answers that wait until the test gives them, in the order they were asked for.
template <class T>
class HeldAnswers {
public:
    // Each question gets a stream of its own, and its sending end is queued before the wait
    // begins, so a test can find it as soon as the task has stopped here. A stream that ends
    // without an answer gives T{}: false for a save, nothing for rules or a proposal.
    asio::awaitable<T> wait() {
        auto made = InboxStream<T>::make();
        pending.push_back(std::move(made.second));
        auto answer = co_await made.first.next();
        co_return answer ? std::move(*answer) : T{};
    }
    // Answered questions stay in the list, so indexes count from the start of the test: the second
    // question is 1 even when the first is long answered. An index not yet asked for throws.
    void give(std::size_t index, T answer) { pending.at(index).yield(std::move(answer)); }
    // Ends the questions never answered, so their tasks end too.
    void finishAll() {
        for (auto& question : pending) question.finish();
    }
    std::vector<typename InboxStream<T>::Continuation> pending;
};

// A space store whose every answer the test gives by hand, recording what was asked of it.
class HeldSpaceEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return offers; }
    asio::awaitable<std::optional<EditorRules>> rules(std::string spaceID) override {
        // Recorded before the wait, so a test can check what was asked while the answer is still
        // open.
        ruleRequests.push_back(std::move(spaceID));
        co_return co_await ruleAnswers.wait();
    }
    asio::awaitable<bool> saveSpace(SpaceEdit edit) override {
        // Lists what the model asked to store, also when the answer is later false.
        saved.push_back(std::move(edit));
        co_return co_await saveAnswers.wait();
    }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate asked) override {
        proposalRequests.push_back(asked);
        co_return co_await proposalAnswers.wait();
    }

    // Read on each call, so a test can withdraw the templates midway.
    bool offers = true;
    std::vector<std::string> ruleRequests;
    std::vector<SpaceEdit> saved;
    std::vector<SpaceTemplate> proposalRequests;
    HeldAnswers<std::optional<EditorRules>> ruleAnswers;
    HeldAnswers<bool> saveAnswers;
    HeldAnswers<std::optional<SpaceTemplateProposal>> proposalAnswers;
};

// The id serves as title and rule value too, so a ticked option can be recognised in the editor's
// rules by its id.
SpaceTemplateProposal::Option option(std::string id, RuleKind kind, bool preselected) {
    return {.id = id, .title = id, .rules = {{kind, id}}, .volume = 1, .isPreselected = preselected};
}

class SpaceEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = store,
            .mainExecutor = main.executor(),
        });
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        // A fixed id lets the tests look the new space up. Two new spaces made in one test would
        // share it.
        model->triageModel.makeSpaceID = [] { return std::string("new"); };
        model->triageModel.onSaveSpace = [this](std::optional<SpaceEdit> before, std::optional<SpaceEdit> after,
                                                 std::vector<ThreadID>) {
            hooked.emplace_back(std::move(before), std::move(after));
        };
        SidebarSnapshot snapshot;
        // Work has a value in every field, so a test that takes an edit back can see whether icon,
        // tint and the 4 survived. Home leaves the last two at their defaults.
        snapshot.spaces = {{"s1", "Work", Icon::notifications, SpaceTint::plum, 4}, {"s2", "Home", Icon::label}};
        model->applySidebarSnapshot(std::move(snapshot));
    }
    void TearDown() override {
        // The model goes first, so the empty answers that finishAll causes find no model and
        // cannot announce or change anything. The last run lets the waiting coroutines reach their
        // end while the executor still exists.
        model.reset();
        store->ruleAnswers.finishAll();
        store->saveAnswers.finishAll();
        store->proposalAnswers.finishAll();
        main.runUntilNoWork();
    }

    // Opens the editor of a stored space and hands it its rules.
    void editWork(EditorRules rules) {
        model->triageModel.openSpaceEditor("s1", SpaceEditorState::Field::name);
        // Brings the read to the store; before this there is no question to answer. The newest one
        // is at the end of the list, whatever earlier openings have asked.
        main.runUntilIdle();
        store->ruleAnswers.give(store->ruleAnswers.pending.size() - 1, std::move(rules));
        main.runUntilIdle();
    }
    // Needs an editor to be there, as it reads the optional unchecked; hint() tests for that
    // first.
    const SpaceEditorState& editor() const { return *model->triageModel.spaceEditor.get(); }
    std::optional<std::string> hint() const { return model->triageModel.spaceEditor.get() ? editor().hint : std::nullopt; }
    std::vector<std::string> spaceNames() const {
        std::vector<std::string> names;
        for (const auto& space : model->sidebar->spaces) names.push_back(space.name);
        return names;
    }
    bool key(const std::string& character) { return model->triageModel.typeInSpaceTray(InboxKey::character(character)); }

    // Declared first and so destroyed last, after the model and the store whose tasks run on it.
    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<HeldSpaceEditing> store = std::make_shared<HeldSpaceEditing>();
    std::shared_ptr<InboxModel> model;
    std::vector<std::string> spoken;
    std::vector<std::pair<std::optional<SpaceEdit>, std::optional<SpaceEdit>>> hooked;
};

// --- The editor's value ---

TEST(SpaceEditorState, CommittingRuleText) {
    struct Case {
        std::string typed;
        bool taken;
        EditorRules rules;
        std::string textAfter;
        std::optional<std::string> hint;
    };
    const EditorRules held{rule(RuleKind::sender, "ana@acme.io")};
    for (const Case& test : {
             Case{" \t ", true, held, " \t ", "old"},
             Case{"hello", false, held, "hello", kRuleHint},
             Case{"from Ana@Acme.io", true, held, "", std::nullopt},
             Case{"Domain @Acme.IO", true, {held[0], rule(RuleKind::domain, "acme.io")}, "", std::nullopt},
         }) {
        SCOPED_TRACE(test.typed);
        SpaceEditorState state{.rules = held, .ruleText = test.typed, .hint = "old"};
        EXPECT_EQ(state.commitRuleText(), test.taken);
        EXPECT_EQ(state.rules, test.rules);
        EXPECT_EQ(state.ruleText, test.textAfter);
        EXPECT_EQ(state.hint, test.hint);
    }
}

TEST(SpaceEditorState, TemplateRulesMergeAfterTheOnesHeldAndNameABlankSpace) {
    SpaceEditorState state{.name = " \n", .rules = {rule(RuleKind::domain, "acme.io")}, .hint = "old"};
    // Of the four rules two are added: domain b.io once despite coming twice, and sender acme.io,
    // which differs from the held domain acme.io by its kind. The held rule keeps its place at the
    // front.
    state.applyTemplateRules({rule(RuleKind::domain, "b.io"), rule(RuleKind::domain, "acme.io"), rule(RuleKind::domain, "b.io"),
                              rule(RuleKind::sender, "acme.io")},
                             SpaceTemplate::vips);
    EXPECT_EQ(state.rules, (EditorRules{rule(RuleKind::domain, "acme.io"), rule(RuleKind::domain, "b.io"), rule(RuleKind::sender, "acme.io")}));
    // A name of a space and a line break counts as blank and gives way to the template's title.
    EXPECT_EQ(state.name, "VIPs");
    EXPECT_EQ(state.hint, std::nullopt);

    // A typed name is kept, even when the template brings no rules.
    SpaceEditorState typed{.name = "Crew"};
    typed.applyTemplateRules({}, SpaceTemplate::fromTools);
    EXPECT_EQ(typed.name, "Crew");
    SpaceEditorState blank;
    blank.applyTemplateRules({}, SpaceTemplate::myTeam);
    EXPECT_EQ(blank.name, "My team");
}

TEST(SpaceEditorState, RemovingARuleComparesItsValueExactly) {
    SpaceEditorState state{.rules = {rule(RuleKind::label, "Work"), rule(RuleKind::sender, "Work"), rule(RuleKind::label, "Home")}};
    // Case matters here, so "work" removes nothing. The next call takes the label "Work" and
    // leaves the sender with the same value.
    state.removeRule(RuleKind::label, "work");
    EXPECT_EQ(state.rules.size(), 3u);
    state.removeRule(RuleKind::label, "Work");
    EXPECT_EQ(state.rules, (EditorRules{rule(RuleKind::sender, "Work"), rule(RuleKind::label, "Home")}));
}

// --- Saving ---

TEST_F(SpaceEditorTest, ANewSpaceIsShownAtOnceAndAnnouncedWhenStored) {
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    EXPECT_EQ(model->triageModel.spaceEditorTitle(), "New space");
    model->triageModel.setSpaceName("  Crew ");
    model->triageModel.setSpaceRuleText("domain crew.io");
    model->triageModel.saveSpace();  // the button commits the typed rule and saves in one go
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    // Checked before the executor has run: the space is shown within saveSpace itself, with its
    // name trimmed, and the store has not been asked yet.
    EXPECT_EQ(spaceNames(), (std::vector<std::string>{"Work", "Home", "Crew"}));
    EXPECT_EQ(model->spaceNames.at("new"), "Crew");
    main.runUntilIdle();
    ASSERT_EQ(store->saved.size(), 1u);
    const SpaceEdit made{"new", "Crew", Icon::label, SpaceTint::none, {rule(RuleKind::domain, "crew.io")}};
    EXPECT_EQ(store->saved[0], made);
    // The store has the edit but has not answered, so nothing may be announced yet.
    EXPECT_TRUE(spoken.empty());
    store->saveAnswers.give(0, true);
    main.runUntilIdle();
    EXPECT_EQ(spoken, (std::vector<std::string>{"Made Crew"}));
    ASSERT_EQ(hooked.size(), 1u);
    // An empty first value marks a space that was made rather than changed, which is also why the
    // text says "Made".
    EXPECT_EQ(hooked[0].first, std::nullopt);
    EXPECT_EQ(hooked[0].second, made);
}

TEST_F(SpaceEditorTest, NamesAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        std::optional<std::string> spaceID;
        std::string name;
        std::optional<std::string> hint;  // none: it saves
    };
    // The second name meets Home once case is folded, and the third does so after trimming, though
    // it belongs to an edited space. The last differs from its own old name by case alone, which
    // is no clash but is a change, so it is written.
    for (const Case& test : {Case{std::nullopt, " \n ", "Give the space a name."},
                             Case{std::nullopt, "hOME", "There is a space with that name."},
                             Case{"s1", " home", "There is a space with that name."},
                             Case{"s1", "WORK", std::nullopt}}) {
        SCOPED_TRACE(test.name);
        // Each case counts its writes from zero. The last case's write is left in the list for the
        // check after the loop.
        store->saved.clear();
        if (test.spaceID) {
            // An empty list is still an answer: it ends the loading, so the name check is reached
            // instead of the loading hint.
            editWork({});
        } else {
            model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
        }
        model->triageModel.setSpaceName(test.name);
        model->triageModel.saveSpace();
        main.runUntilIdle();
        EXPECT_EQ(hint(), test.hint);
        // The tray stays open exactly when the save was refused, so the user can correct the name.
        EXPECT_EQ(model->trays.tray.get().has_value(), test.hint.has_value());
        EXPECT_EQ(store->saved.size(), test.hint ? 0u : 1u);
        model->trays.closeTray();
    }
    EXPECT_EQ(store->saved.at(0).name, "WORK");
}

TEST_F(SpaceEditorTest, AnUnchangedSpaceClosesWithoutWritingAndTheFirstReturnMakesTheTypedRule) {
    editWork({rule(RuleKind::sender, "boss@acme.io")});
    EXPECT_EQ(editor().rules, editor().original);
    EXPECT_EQ(model->triageModel.spaceEditorTitle(), "Edit Work");
    // The trailing space is trimmed before the comparison, so this is no change.
    model->triageModel.setSpaceName("Work ");
    model->triageModel.saveSpace();
    main.runUntilIdle();
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_TRUE(store->saved.empty());
    EXPECT_TRUE(spoken.empty());

    editWork({rule(RuleKind::sender, "boss@acme.io")});
    model->triageModel.setSpaceName("Job");
    EXPECT_EQ(model->triageModel.spaceEditorTitle(), "Edit Work");  // the sidebar's name until saved
    // Reads as no rule, so Return shows the hint and the text stays. Typing again takes the hint
    // away before the next Return.
    model->triageModel.setSpaceRuleText("nonsense");
    model->triageModel.confirmSpaceEditor();
    EXPECT_EQ(hint(), kRuleHint);
    model->triageModel.setSpaceRuleText("label Team");
    EXPECT_EQ(hint(), std::nullopt);
    model->triageModel.confirmSpaceEditor();
    // The first Return has used the text for a rule, so the tray is still open and nothing has
    // been saved.
    EXPECT_TRUE(model->trays.tray.get());
    EXPECT_EQ(editor().rules, (EditorRules{rule(RuleKind::sender, "boss@acme.io"), rule(RuleKind::label, "Team")}));
    // The rule field is empty now, so this Return saves.
    model->triageModel.confirmSpaceEditor();
    main.runUntilIdle();
    ASSERT_EQ(store->saved.size(), 1u);
    EXPECT_EQ(store->saved[0].rules.size(), 2u);
    store->saveAnswers.give(0, true);
    main.runUntilIdle();
    EXPECT_EQ(spoken, (std::vector<std::string>{"Saved Job"}));
    ASSERT_EQ(hooked.size(), 1u);
    // The hook gets the rules as they were read at opening, without the label added since, so a
    // listener can tell what the save replaced.
    EXPECT_EQ(hooked[0].first->rules, (EditorRules{rule(RuleKind::sender, "boss@acme.io")}));
}

TEST_F(SpaceEditorTest, ARefusedSaveTakesTheSidebarBack) {
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    model->triageModel.setSpaceName("Crew");
    model->triageModel.saveSpace();
    // Runs the executor as well, so the save of Crew reaches the store before that of Job: answer
    // 0 is Crew's and answer 1 is Job's.
    editWork({});
    model->triageModel.setSpaceName("Job");
    model->trays.chooseTint(SpaceTint::sage);
    model->triageModel.showIconStep();
    model->trays.chooseEditorIcon(0);
    model->triageModel.saveSpace();
    main.runUntilIdle();
    // Both edits are on screen while neither has been answered.
    EXPECT_EQ(spaceNames(), (std::vector<std::string>{"Job", "Home", "Crew"}));
    ASSERT_EQ(store->saved.size(), 2u);
    store->saveAnswers.give(0, false);
    store->saveAnswers.give(1, false);
    main.runUntilIdle();
    // The refused name, icon and tint are all taken back, the 4 is untouched, and Crew is gone
    // because there was no earlier space to return to.
    const std::vector<SpaceSummary> restored{{"s1", "Work", Icon::notifications, SpaceTint::plum, 4},
                                             {"s2", "Home", Icon::label}};
    EXPECT_EQ(model->sidebar->spaces, restored);
    EXPECT_EQ(model->spaceNames.count("new"), 0u);
    // One notice is kept, that of the later failure, while both failures were spoken in the order
    // they were answered.
    EXPECT_EQ(model->triageModel.actionNotice.get(), "Couldn’t save Job. Try again.");
    EXPECT_EQ(spoken, (std::vector<std::string>{"Couldn’t save Crew. Try again.", "Couldn’t save Job. Try again."}));
    EXPECT_TRUE(hooked.empty());
}

// --- Loading the rules of a stored space ---

TEST_F(SpaceEditorTest, RulesThatCannotBeReadOrAreStillLoadingAreNeverSavedOver) {
    model->triageModel.openSpaceEditor("s1", SpaceEditorState::Field::rule);
    EXPECT_TRUE(editor().isLoading);
    model->triageModel.setSpaceName("Job");
    // The executor has not run since the opening, so the rules cannot have come and the save must
    // wait.
    model->triageModel.saveSpace();
    EXPECT_EQ(hint(), "The space’s rules are still loading.");
    main.runUntilIdle();
    store->ruleAnswers.give(0, std::nullopt);  // the read failed
    main.runUntilIdle();
    EXPECT_FALSE(editor().isLoading);
    EXPECT_TRUE(editor().rulesUnknown);
    EXPECT_EQ(editor().original, std::nullopt);
    // A failed read ends the loading but not the refusal; the hint now tells the user to open the
    // editor again.
    model->triageModel.saveSpace();
    main.runUntilIdle();
    EXPECT_EQ(hint(), "Couldn’t read this space’s rules. Close the editor and try again.");
    EXPECT_TRUE(store->saved.empty());
    // Both saves were refused before the edit was laid on the sidebar, so "Job" was not shown
    // there.
    EXPECT_EQ(spaceNames()[0], "Work");
}

TEST_F(SpaceEditorTest, LateRulesChangeNoOtherEditor) {
    model->triageModel.openSpaceEditor("s1", SpaceEditorState::Field::name);
    model->trays.closeTray();
    model->triageModel.openSpaceEditor("s2", SpaceEditorState::Field::name);
    main.runUntilIdle();
    // Both reads are open now. Question 0 belongs to the closed editor of s1, and its answer must
    // not end the loading of s2 or fill in its rules.
    ASSERT_EQ(store->ruleRequests, (std::vector<std::string>{"s1", "s2"}));
    store->ruleAnswers.give(0, EditorRules{rule(RuleKind::label, "Work")});
    main.runUntilIdle();
    EXPECT_TRUE(editor().isLoading);
    EXPECT_TRUE(editor().rules.empty());

    // An id that is not listed changes nothing: the tray still belongs to s2.
    model->triageModel.openSpaceEditor("gone", SpaceEditorState::Field::name);  // not in the sidebar
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::SpaceEditor{"s2"}});
}

// --- Templates ---

TEST_F(SpaceEditorTest, MyTeamMergesAtOnceOrSaysWhyThereIsNoTeam) {
    model->triageModel.newSpace(SpaceTemplate::myTeam);
    main.runUntilIdle();
    EXPECT_EQ(store->proposalRequests, (std::vector<SpaceTemplate>{SpaceTemplate::myTeam}));
    // For this template the preselected option is merged without a checklist and the other is left
    // out, so the editor stays in its form with one rule.
    store->proposalAnswers.give(0, SpaceTemplateProposal{SpaceTemplate::myTeam,
                                                         {option("acme.io", RuleKind::domain, true),
                                                          option("other.io", RuleKind::domain, false)}});
    main.runUntilIdle();
    EXPECT_EQ(editor().step, SpaceEditorState::Step{SpaceEditorState::FormStep{}});
    EXPECT_EQ(editor().rules, (EditorRules{rule(RuleKind::domain, "acme.io")}));
    EXPECT_EQ(editor().name, "My team");

    model->triageModel.chooseTemplate(SpaceTemplate::myTeam);
    main.runUntilIdle();
    // A proposal without options leaves a hint and keeps the rule merged before. It is answer 1,
    // as the first question still counts.
    store->proposalAnswers.give(1, SpaceTemplateProposal{SpaceTemplate::myTeam, {}});
    main.runUntilIdle();
    EXPECT_EQ(hint(), "Your accounts are all at free-mail providers, so there is no team domain.");
    EXPECT_EQ(editor().rules.size(), 1u);
}

TEST_F(SpaceEditorTest, VIPsAreTickedFromAnEmptyChecklist) {
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    // Key 2 starts the second template. Its options come with none preselected, so the checklist
    // opens with nothing ticked.
    EXPECT_TRUE(model->triageModel.handleSpaceEditorCommandKey("2"));
    main.runUntilIdle();
    store->proposalAnswers.give(0, SpaceTemplateProposal{SpaceTemplate::vips,
                                                         {option("a@x.io", RuleKind::sender, false),
                                                          option("b@x.io", RuleKind::sender, false),
                                                          option("c@x.io", RuleKind::sender, false)}});
    main.runUntilIdle();
    EXPECT_EQ(editor().step, SpaceEditorState::Step{SpaceEditorState::TemplateStep{SpaceTemplate::vips}});
    EXPECT_TRUE(editor().ticked.empty());
    EXPECT_EQ(editor().highlight, 0);
    EXPECT_EQ(model->triageModel.spaceEditorTitle(), "Pick your VIPs");

    // Arrows stop at the ends; the space bar ticks the highlighted row and types nothing.
    model->trays.moveSpaceTrayHighlight(-1);
    EXPECT_EQ(editor().highlight, 0);
    // Three steps down from row 0 in a list of three end on row 2, not past it and not back at the
    // top.
    model->trays.moveSpaceTrayHighlight(1);
    model->trays.moveSpaceTrayHighlight(1);
    model->trays.moveSpaceTrayHighlight(1);
    EXPECT_EQ(editor().highlight, 2);
    EXPECT_TRUE(key(" "));
    EXPECT_FALSE(key("a"));
    model->triageModel.toggleSuggestion(0);
    model->triageModel.toggleSuggestion(0);
    model->triageModel.toggleSuggestion(1);
    EXPECT_EQ(editor().ticked, (std::set<std::string>{"b@x.io", "c@x.io"}));
    // The space bar was used for ticking and did not end up in the name. That leaves the name
    // blank, so confirming can fill in the template's title.
    EXPECT_EQ(editor().name, "");
    model->triageModel.confirmSpaceEditor();
    EXPECT_EQ(editor().step, SpaceEditorState::Step{SpaceEditorState::FormStep{}});
    EXPECT_EQ(editor().proposal, std::nullopt);
    EXPECT_EQ(editor().rules, (EditorRules{rule(RuleKind::sender, "b@x.io"), rule(RuleKind::sender, "c@x.io")}));
    EXPECT_EQ(editor().name, "VIPs");
}

TEST_F(SpaceEditorTest, AProposalIsTakenOnlyByTheEditorThatAskedWhileItShowsItsForm) {
    const SpaceTemplateProposal tools{SpaceTemplate::fromTools, {option("tool.io", RuleKind::domain, false)}};
    // Past the form: the icon step drops it.
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    model->triageModel.chooseTemplate(SpaceTemplate::fromTools);
    // The step changes while the proposal is still awaited, so its answer comes too late to open a
    // checklist over the icons.
    model->triageModel.showIconStep();
    main.runUntilIdle();
    store->proposalAnswers.give(0, tools);
    main.runUntilIdle();
    EXPECT_EQ(editor().step, SpaceEditorState::Step{SpaceEditorState::IconStep{}});
    EXPECT_EQ(editor().proposal, std::nullopt);

    // A new editor in its form did not ask: it drops the answer too.
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    model->triageModel.chooseTemplate(SpaceTemplate::fromTools);
    model->trays.closeTray();
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    main.runUntilIdle();
    store->proposalAnswers.give(1, tools);
    main.runUntilIdle();
    // Compared with a fresh state as a whole, so no field, not even the hint, may have been
    // touched by the other editor's answer.
    EXPECT_EQ(editor(), (SpaceEditorState{}));

    // The editor that asked takes it.
    model->triageModel.chooseTemplate(SpaceTemplate::fromTools);
    main.runUntilIdle();
    // The same proposal is taken now, which shows that the two before were dropped for when and by
    // whom they were asked, not for what they held.
    store->proposalAnswers.give(2, tools);
    main.runUntilIdle();
    EXPECT_EQ(model->triageModel.spaceEditorTitle(), "Pick your tools");
}

// --- Keys ---

TEST_F(SpaceEditorTest, CommandKeysWorkOnlyInTheForm) {
    EXPECT_EQ(TriageModel::templateKeyHint(SpaceTemplate::myTeam), "Ctrl+1");
    EXPECT_EQ(TriageModel::templateKeyHint(SpaceTemplate::fromTools), "Ctrl+3");
    EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey("i"));  // no editor

    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    // Only 1 to 3 choose a template, so 4 is left unused like a letter without a meaning here.
    EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey("4"));
    EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey("x"));
    EXPECT_TRUE(model->triageModel.handleSpaceEditorCommandKey("3"));
    // The proposal asked for by "3" has not been answered, so the editor still shows its form and
    // the icon key works.
    EXPECT_TRUE(model->triageModel.handleSpaceEditorCommandKey("i"));
    EXPECT_EQ(model->triageModel.spaceEditorTitle(), "Choose an icon");
    // In the icon step both the icon key and a template digit are left unused, and the list of
    // requests below holds just the one from "3".
    EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey("i"));
    EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey("1"));
    main.runUntilIdle();
    EXPECT_EQ(store->proposalRequests, (std::vector<SpaceTemplate>{SpaceTemplate::fromTools}));

    store->offers = false;
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    // Without templates on offer the digit is not taken, and the store receives no further
    // request.
    EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey("1"));
    main.runUntilIdle();
    EXPECT_EQ(store->proposalRequests.size(), 1u);
}

TEST_F(SpaceEditorTest, TheIconStepMovesByRowsAndCellsWithoutWrapping) {
    editWork({});
    model->triageModel.showIconStep();
    const auto icons = model->trays.iconOptions();
    // More than twelve icons make at least three rows of six, so the moves below have room.
    ASSERT_GT(icons.size(), 12u);
    const auto at = std::find(icons.begin(), icons.end(), Icon::notifications);
    ASSERT_NE(at, icons.end());
    // The step opens on the icon the space already has.
    EXPECT_EQ(model->trays.trayHighlight.get(), at - icons.begin());

    model->trays.trayHighlight.set(1);
    // A row up from cell 1 would lie before the first cell, so the highlight stays instead of
    // moving to the nearest one.
    model->trays.moveSpaceTrayHighlight(-1);  // up from the first row
    EXPECT_EQ(model->trays.trayHighlight.get(), 1);
    // A row is six cells, so down leads from 1 to 7; the collapse command then goes one cell left,
    // to 6.
    model->trays.moveSpaceTrayHighlight(1);
    EXPECT_EQ(model->trays.trayHighlight.get(), 7);
    model->trays.performTrayCommand(InboxCommand::collapse);
    EXPECT_EQ(model->trays.trayHighlight.get(), 6);
    // From the last cell neither right nor down may move, as both would leave the list.
    model->trays.trayHighlight.set(static_cast<int>(icons.size()) - 1);
    model->trays.performTrayCommand(InboxCommand::expand);
    model->trays.moveSpaceTrayHighlight(1);
    EXPECT_EQ(model->trays.trayHighlight.get(), static_cast<int>(icons.size()) - 1);
    EXPECT_FALSE(key("a"));

    // The search matches no icon, so the highlight points at nothing and Return must leave both
    // the step and the icon alone.
    model->trays.iconSearch.set("no icon is called this");
    model->triageModel.confirmSpaceEditor();  // nothing to take
    EXPECT_EQ(editor().step, SpaceEditorState::Step{SpaceEditorState::IconStep{}});
    // The first escape goes back to the form with the old icon. The second is not used here,
    // because the form has no earlier step to return to.
    EXPECT_TRUE(model->trays.escapeSpaceTray());
    EXPECT_EQ(editor().step, SpaceEditorState::Step{SpaceEditorState::FormStep{}});
    EXPECT_EQ(editor().icon, Icon::notifications);
    EXPECT_FALSE(model->trays.escapeSpaceTray());
}

TEST_F(SpaceEditorTest, TypedCharactersReachTheFocusedFieldUnlessTheyAreSymbols) {
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::rule);
    // "@", "." and "-" pass as punctuation, and "é" as a letter although it takes two bytes.
    for (const std::string typed : {"f", "r", "o", "m", " ", "a", "7", "@", "b", ".", "c", "-", "d", "é"}) {
        EXPECT_TRUE(key(typed)) << typed;
    }
    // Mathematical signs, currency signs and emoji are symbols in Unicode, so they are refused.
    for (const std::string typed : {"+", "=", "$", "😀"}) EXPECT_FALSE(key(typed)) << typed;
    // A special key carries no character, so it is turned away before any tray is looked at.
    EXPECT_FALSE(model->triageModel.typeInSpaceTray(InboxKey::special(InboxKey::Special::tab)));
    // Holds the accepted characters in order with none of the refused ones, and the name stays
    // empty because the rule field had the focus.
    EXPECT_EQ(model->triageModel.spaceRuleText(), "from a7@b.c-dé");
    EXPECT_EQ(model->triageModel.spaceName(), "");
}

}  // namespace
}  // namespace velmo
