/*
 * Checks the tray's plan and the writing notes form's plan as plain values. Each test puts a model
 * or an editor into a state by setting its fields directly, asks `of` for a fresh plan and
 * compares the parts that state decides. The tray tests run on a pair of models that differ in
 * having a notes store, the form tests on a lone editor. A plan doesn't follow its model, so a
 * test that changes the state makes a new one before it looks again. Both fixtures let go of their
 * models before they drain the executor those were built on.
 */
#include "ui/writinghelp/rewrite_tray_plan.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"
#include "ui/writinghelp/writing_notes_form_plan.hpp"

namespace velmo {
namespace {

using TrayPlan = RewriteTrayPlan;
using TrayAction = RewriteTrayPlan::Action;
using TrayPhase = WritingHelpModel::Phase;
using TrayStep = WritingHelpModel::Step;
using TrayWording = WritingHelpWording;

// A row as the tests compare it: what it reads and what it does.
struct TrayRowSeen {
    std::string title;
    // The cap's text is compared apart from whether it is drawn, since a row may carry a key that
    // stays hidden until the row is highlighted.
    std::optional<std::string> key;
    bool highlighted = false;
    bool showsKey = false;
    TrayAction action = TrayAction::openSettings;
    // Lets a whole list be compared in one expectation, which also fails on an extra, missing or
    // misplaced row.
    bool operator==(const TrayRowSeen&) const = default;
};

// `detail`, `alwaysShowsKey` and `hoverHighlight` are left out of the comparison. `alwaysShowsKey`
// still counts through `showsKey()`: a row expected with a key, no highlight and a drawn cap
// passes only when it is set.
std::vector<TrayRowSeen> seenRows(const std::vector<TrayPlan::Row>& rows) {
    std::vector<TrayRowSeen> out;
    for (const auto& row : rows) out.push_back({row.title, row.key, row.isHighlighted, row.showsKey(), row.action});
    return out;
}

// The model's state is set directly: the plan reads only its fields, never its requests.
class RewriteTrayPlanTest : public NoteRowsTest {
protected:
    // The models go first, so that whatever their end leaves on the executor runs here, while the
    // executor and the base fixture's store still exist.
    void TearDown() override {
        help.reset();
        unnoted.reset();
        main.runUntilNoWork();
    }

    // Puts both models into the same state, so a difference between their plans comes from the
    // notes store alone. Only context, step and phase are replaced: `highlight`, `route` and
    // `sentInstruction` keep what the test set before, and a test that depends on them sets them
    // itself.
    void show(TrayStep step, TrayPhase phase = TrayPhase::idle(), std::string draft = "Thanks for the samples.",
              bool thread = false) {
        for (const auto& model : {help, unnoted}) {
            model->context.set(WritingHelpModel::Context{
                .accountID = "a1",
                .thread = thread ? std::optional(ThreadID{"a1", "t1"}) : std::nullopt,
                .accountTitle = "Work",
                .draft = draft});
            model->step.set(step);
            model->phase.set(phase);
        }
    }
    // Made anew at each call, from the model that has a notes store.
    TrayPlan plan() const { return TrayPlan::of(*help); }

    // Declared before the models, which are built with its executor, and therefore destroyed after
    // them.
    ManualMainExecutor main;
    std::shared_ptr<WritingHelpModel> help =
        WritingHelpModel::make(nullptr, std::make_shared<StoreWritingNotes>(store), main.executor());
    // Differs from `help` only in the missing notes store, the condition for having no Notes row.
    std::shared_ptr<WritingHelpModel> unnoted = WritingHelpModel::make(nullptr, nullptr, main.executor());
};

TEST_F(RewriteTrayPlanTest, TheDisclosureNamesThePathThisBuildTakesAndOffersRewriteAndNotNow) {
    // The detail is a beginning that depends on the thread and an ending that depends on the
    // route, so two of each give the four cases below.
    const std::string relaySentence =
        " through Velmo\u2019s relay to Anthropic, only when you ask. The relay learns your Google address and stores "
        "nothing. No attachments, no pictures, nothing else from your mailbox.";
    const std::string ownKeySentence =
        " straight from this computer to Anthropic with your API key, only when you ask. No attachments, no pictures, "
        "nothing else from your mailbox.";
    struct Case {
        bool thread;
        TrayWording::Route route;
        std::string detail;
    };
    const std::vector<Case> cases{
        {false, TrayWording::Route::ownKey, "Your draft and your writing notes go" + ownKeySentence},
        {true, TrayWording::Route::ownKey, "Your draft, the text of this conversation and your writing notes go" + ownKeySentence},
        {false, TrayWording::Route::relay, "Your draft and your writing notes go" + relaySentence},
        {true, TrayWording::Route::relay, "Your draft, the text of this conversation and your writing notes go" + relaySentence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        // Set before the plan is made, because the plan takes the route as it stands at that
        // moment.
        help->route = c.route;
        show(TrayStep::disclosure, TrayPhase::idle(), "Hi", c.thread);
        const TrayPlan shown = plan();
        ASSERT_TRUE(shown.header);
        // The title is the same in all four cases, with a thread or without; only the detail tells
        // them apart.
        EXPECT_EQ(shown.header->title, "Rewrite sends this draft and the thread to Anthropic");
        EXPECT_EQ(shown.header->detail, c.detail);
        // Only the first row is highlighted, yet both caps are drawn: Escape works here whatever
        // the highlight, so "Not now" must always show its key.
        EXPECT_EQ(seenRows(shown.rows), (std::vector<TrayRowSeen>{{"Rewrite", "Enter", true, true, TrayAction::confirmDisclosure},
                                                          {"Not now", "Esc", false, true, TrayAction::notNow}}));
        // This step has neither field nor Notes row, although `help` does have a notes store.
        EXPECT_FALSE(shown.field);
        EXPECT_FALSE(shown.notesRow);
    }
    // Without any context the detail leaves the conversation out.
    help->context.set(std::nullopt);
    // The loop's last case had a thread, so the shorter beginning can only come from the context
    // being gone. The endings were compared in full above, which is why the beginning is enough
    // here.
    EXPECT_TRUE(plan().header->detail.starts_with("Your draft and your writing notes go"));
}

TEST_F(RewriteTrayPlanTest, TurnedOffOffersOnlyTheSettings) {
    show(TrayStep::turnedOff);
    const TrayPlan shown = plan();
    EXPECT_EQ(shown.header, (TrayPlan::Header{"The writing help is turned off", "Turn it on in Settings, under Writing help."}));
    // Comparing the whole list also proves that there is no "Not now" row and no second command.
    EXPECT_EQ(seenRows(shown.rows), (std::vector<TrayRowSeen>{{"Open Settings", "Enter", true, true, TrayAction::openSettings}}));
    EXPECT_FALSE(shown.field);
    EXPECT_FALSE(shown.notesRow);
}

// A table from phase to notice and rows, all on the rewrite step with the same draft, so the phase
// alone makes the difference. An empty `rows` means that the phase offers no command.
TEST_F(RewriteTrayPlanTest, EachPhaseShowsItsNoticeAndAtMostOneRow) {
    struct Case {
        std::string name;
        TrayPhase phase;
        std::optional<TrayPlan::Notice> notice;
        std::vector<TrayRowSeen> rows;
    };
    // A notice given by its text alone also checks the defaults: secondary colour and no frequent
    // updates. Only the two writing cases update often, and only the failures use the danger
    // colour. "Open Settings" stands for two actions: a missing key leads to `openSettings` on
    // Enter, a missing sign-in to `openAccounts` without a key. A count of 0 is left out of the
    // text, while 92 is spelled out.
    const std::vector<Case> cases{
        {"idle with text", TrayPhase::idle(), std::nullopt, {}},
        {"writing, nothing yet", TrayPhase::writing(0), TrayPlan::Notice{"Writing\u2026", ColorToken::textSecondary, true}, {}},
        {"writing", TrayPhase::writing(92),
         TrayPlan::Notice{"Writing\u2026 92 characters so far", ColorToken::textSecondary, true}, {}},
        {"daily limit", TrayPhase::failed(AssistError(AssistError::Case::dailyLimitReached)),
         TrayPlan::Notice{"Rewrite reached today\u2019s limit. It\u2019s back tomorrow.", ColorToken::danger}, {}},
        {"offline", TrayPhase::failed(AssistError(AssistError::Case::offline)),
         TrayPlan::Notice{"You\u2019re offline. Rewrite needs a connection.", ColorToken::danger},
         {{"Try again", "Enter", true, true, TrayAction::askAgain}}},
        {"not signed in", TrayPhase::failed(AssistError(AssistError::Case::notSignedIn)),
         TrayPlan::Notice{"Rewrite needs a signed-in Google account. Sign in again in Settings.", ColorToken::danger},
         {{"Open Settings", std::nullopt, false, false, TrayAction::openAccounts}}},
        {"no key", TrayPhase::needsKey(), TrayPlan::Notice{std::string(TrayWording::needsKeyText)},
         {{"Open Settings", "Enter", true, true, TrayAction::openSettings}}},
        {"declined", TrayPhase::declined(),
         TrayPlan::Notice{"Anthropic declined to rewrite this. Your draft is unchanged."}, {}},
        {"cut short", TrayPhase::incomplete(AssistIncomplete::outputLimit),
         TrayPlan::Notice{"The answer was cut short, so nothing is shown. A shorter selection may work."}, {}},
        {"too long", TrayPhase::tooLong(), TrayPlan::Notice{"This conversation is too long to send in full."},
         {{"Send only the latest five messages", std::nullopt, false, false, TrayAction::sendLatestFive}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(TrayStep::rewrite, c.phase);
        const TrayPlan shown = plan();
        EXPECT_EQ(shown.notice, c.notice);
        EXPECT_EQ(seenRows(shown.rows), c.rows);
        // No list at all, which differs from the empty list that an answer without wordings gives.
        EXPECT_FALSE(shown.alternatives);
        ASSERT_TRUE(shown.field);
        EXPECT_EQ(shown.field->prompt, "What to change, such as shorter");
        EXPECT_EQ(shown.field->accessibilityLabel, "Instruction");
        // Outside the alternatives the Notes row is never highlighted, though the highlight is 0.
        ASSERT_TRUE(shown.notesRow);
        EXPECT_FALSE(shown.notesRow->isHighlighted);
        // The Notes row's place in the highlight order is the number of alternatives before it: 0
        // here, 3 after three of them.
        EXPECT_EQ(shown.notesRow->hoverHighlight, 0);
    }
}

TEST_F(RewriteTrayPlanTest, IdleWithoutTextAsksForWordsAndWhatTheMailShouldSay) {
    // A draft of nothing but spaces and a line break counts as no text. The notice, the prompt and
    // the accessibility label all change with it.
    show(TrayStep::rewrite, TrayPhase::idle(), "  \n ");
    const TrayPlan shown = plan();
    EXPECT_EQ(shown.notice, (TrayPlan::Notice{"Write a few words first, or say what the mail should say."}));
    ASSERT_TRUE(shown.field);
    EXPECT_EQ(shown.field->prompt, "What should the mail say");
    EXPECT_EQ(shown.field->accessibilityLabel, "What the mail should say");
}

// With three alternatives the highlight has four places: 0 to 2 are the wordings, 3 is the Notes
// row.
TEST_F(RewriteTrayPlanTest, TheHighlightMovesBetweenAlternativesAndTheNotesRow) {
    show(TrayStep::rewrite, TrayPhase::alternatives({"One", "Two", "Three"}));
    // Runs one past the last alternative on purpose, to reach the Notes row.
    for (int highlight = 0; highlight <= 3; ++highlight) {
        SCOPED_TRACE(highlight);
        help->highlight.set(highlight);
        const TrayPlan shown = plan();
        ASSERT_TRUE(shown.alternatives);
        // Stops the test on a wrong size, before the loop below indexes the list.
        ASSERT_EQ(shown.alternatives->size(), 3U);
        for (int at = 0; at < 3; ++at) {
            const auto& row = (*shown.alternatives)[static_cast<std::size_t>(at)];
            EXPECT_EQ(row.isHighlighted, at == highlight);
            // No caption, because `show` leaves the context's polish flag at its default.
            EXPECT_EQ(row.title, std::nullopt);
        }
        EXPECT_EQ(shown.notesRow->isHighlighted, highlight == 3);
        EXPECT_EQ(shown.notesRow->hoverHighlight, 3);
    }
    // Positions count from 0 and the spoken number from 1, so index 1 reads as 2 of 3.
    EXPECT_EQ((*plan().alternatives)[1].accessibilityLabel(), "Alternative 2 of 3: Two");

    // An empty answer shows an empty list, and the Notes row stays plain at highlight 0.
    show(TrayStep::rewrite, TrayPhase::alternatives({}));
    // The loop left the highlight at 3. At 0 it equals the Notes row's own place after zero
    // alternatives, so comparing the two numbers alone would light the row up; the empty list has
    // to rule that out.
    help->highlight.set(0);
    // Holds only for a list that is present and empty; a plan without a list would not be equal to
    // it.
    EXPECT_EQ(plan().alternatives, std::vector<TrayPlan::Alternative>{});
    EXPECT_FALSE(plan().notesRow->isHighlighted);

    // Without a notes store there is no Notes row in any phase.
    EXPECT_FALSE(TrayPlan::of(*unnoted).notesRow);
}

TEST_F(RewriteTrayPlanTest, APolishShowsItsCaptionsUntilAnInstructionWasSent) {
    for (const auto& model : {help}) {
        // A polish of the whole draft: the selection equals the draft, and the second wording of
        // the answer repeats it word for word.
        model->context.set(WritingHelpModel::Context{.accountID = "a1",
                                                     .accountTitle = "Work",
                                                     .draft = "so um thursday works",
                                                     .selection = "so um thursday works",
                                                     .isPolish = true});
        model->step.set(TrayStep::rewrite);
        model->phase.set(TrayPhase::alternatives({"Thursday works.", "so um thursday works"}));
    }
    // An empty instruction means that none was sent, so the answer still is the plain polish and
    // its captions apply.
    help->sentInstruction.set("");
    // Taken as a value, because the plan it comes from is gone at the end of the statement.
    auto list = *plan().alternatives;
    EXPECT_EQ(list[0].title, "Polished");
    // The caption also takes the place of "Alternative 1 of 2" in the label, so what is heard
    // matches what is seen.
    EXPECT_EQ(list[0].accessibilityLabel(), "Polished: Thursday works.");
    EXPECT_EQ(list[1].title, "As spoken");

    // The phase and both wordings stay as they were. The sent instruction alone removes the
    // captions and brings the numbered labels back.
    help->sentInstruction.set("warmer");
    list = *plan().alternatives;
    EXPECT_EQ(list[0].title, std::nullopt);
    EXPECT_EQ(list[0].label, "Alternative 1 of 2");
    EXPECT_EQ(list[1].label, "Alternative 2 of 2");
}

TEST_F(RewriteTrayPlanTest, TheNotesRowSummarisesTheNotesAndTheNotesStepShowsOnlyTheForm) {
    show(TrayStep::rewrite);
    const auto& editor = help->notes();
    // The targets are given directly, from the nearest level to the widest, so the thread is there
    // although `show` set a context without one.
    editor->targets.set({{WritingNoteLevel::thread("a1", "t1"), "This thread"}, {WritingNoteLevel::account("a1"), "Work"}});
    editor->inherits.set(true);
    // Only the account has a note. With `inherits` on, its tone and tag are what the row sums up.
    editor->notes.set({{WritingNoteLevel::account("a1"), WritingNote("", {"travel"}, WritingTone::warm)}});
    const TrayPlan shown = plan();
    EXPECT_EQ(shown.notesRow->accessibilityLabel(), "Notes, Warm \u00B7 travel");
    // The row carries its key whether or not it is highlighted; `showsKey()` decides about drawing
    // it.
    EXPECT_EQ(shown.notesRow->key, "Enter");
    EXPECT_EQ(shown.notesRow->action, TrayAction::showNotes);

    // The note set above is still there, so it is the step that takes the field and the Notes row
    // away.
    show(TrayStep::notes);
    const TrayPlan notes = plan();
    EXPECT_TRUE(notes.showsNotesForm);
    EXPECT_FALSE(notes.field);
    EXPECT_FALSE(notes.notesRow);
    EXPECT_TRUE(notes.rows.empty());
}

// Each expectation sets one state against the next weaker one, so the order of the checks in
// `ground` matters as much as the colours.
TEST(RewriteTrayGround, HighlightWinsThenPressThenHover) {
    const ControlState rest{};
    EXPECT_EQ(TrayPlan::ground(true, rest), ColorToken::surfaceSelected);
    // The highlight keeps its ground even on a disabled row, whereas the pointer over a disabled
    // row gives none.
    EXPECT_EQ(TrayPlan::ground(true, ControlState{.isEnabled = false}), ColorToken::surfaceSelected);
    EXPECT_EQ(TrayPlan::ground(false, ControlState{.isHovered = true, .isEnabled = false}), std::nullopt);
    // Pressed and hovered at once gives the pressed ground, which is the same colour as the
    // highlight's.
    EXPECT_EQ(TrayPlan::ground(false, ControlState{.isHovered = true, .isPressed = true}), ColorToken::surfaceSelected);
    EXPECT_EQ(TrayPlan::ground(false, ControlState{.isHovered = true}), ColorToken::fillQuiet);
    EXPECT_EQ(TrayPlan::ground(false, rest), std::nullopt);
}

// The form's plan over an editor whose state is set directly.
class WritingNotesFormPlanTest : public ::testing::Test {
protected:
    // Same order as in the tray's fixture: the editor goes, then what it left on the executor
    // runs.
    void TearDown() override {
        editor.reset();
        main.runUntilNoWork();
    }
    ManualMainExecutor main;
    std::shared_ptr<WritingNotesEditor> editor =
        WritingNotesEditor::make(nullptr, WritingNotesEditor::kBriefDelay, main.executor());
    // The three levels from the nearest to the widest; the tests list their targets in this order,
    // because the nearest one with a tone is inherited.
    const WritingNoteLevel thread = WritingNoteLevel::thread("a1", "t1");
    const WritingNoteLevel space = WritingNoteLevel::space("s1");
    const WritingNoteLevel account = WritingNoteLevel::account("a1");
};

// With a single target there is nothing to choose, so the list of chips is empty, even though that
// target is selected. The selection stays on the account for the second half, which makes the
// second of the two chips the one that is on.
TEST_F(WritingNotesFormPlanTest, ThePickerShowsFromTwoTargetsWithTheSelectedChipOn) {
    editor->targets.set({{account, "Work"}});
    editor->selected.set(account);
    EXPECT_TRUE(WritingNotesFormPlan::of(*editor).levels.empty());

    editor->targets.set({{thread, "This thread"}, {account, "Work"}});
    const auto levels = WritingNotesFormPlan::of(*editor).levels;
    ASSERT_EQ(levels.size(), 2U);
    EXPECT_FALSE(levels[0].isOn);
    EXPECT_TRUE(levels[1].isOn);
    EXPECT_EQ(levels[0].hint, "Edits the notes for This thread");
}

TEST_F(WritingNotesFormPlanTest, ToneChipsFollowTheNoteAndShowTheInheritedTone) {
    editor->targets.set({{thread, "This thread"}, {space, "Travel"}, {account, "Work"}});
    editor->selected.set(thread);
    editor->inherits.set(true);
    // The thread has no note, so none of its chips is on. Both wider levels have a tone, and the
    // nearer one wins: Warm from the space, not Formal from the account.
    editor->notes.set({{space, WritingNote("", {}, WritingTone::warm)}, {account, WritingNote("", {}, WritingTone::formal)}});
    auto plan = WritingNotesFormPlan::of(*editor);
    std::vector<std::string> titles;
    for (const auto& chip : plan.tones) {
        titles.push_back(chip.title);
        EXPECT_FALSE(chip.isOn);
    }
    // Five chips, because no account has a tone profile yet.
    EXPECT_EQ(titles, (std::vector<std::string>{"Neutral", "Warm", "Formal", "Brief", "Direct"}));
    EXPECT_EQ(plan.inheritedTone, "Warm, from Travel");

    // A tone of its own turns its chip on and hides the inherited line; "My tone" joins with a profile.
    editor->accountsWithToneProfile.set({"a1"});
    // This replaces the whole map. The space keeps its Warm, so the inherited line disappears
    // because of the thread's own tone and not for want of one to inherit.
    editor->notes.set({{thread, WritingNote("", {}, WritingTone::mine)}, {space, WritingNote("", {}, WritingTone::warm)}});
    plan = WritingNotesFormPlan::of(*editor);
    ASSERT_EQ(plan.tones.size(), 6U);
    EXPECT_EQ(plan.tones[5].title, "My tone");
    EXPECT_TRUE(plan.tones[5].isOn);
    EXPECT_EQ(plan.inheritedTone, std::nullopt);
}

TEST_F(WritingNotesFormPlanTest, TheTagFieldGivesWayToTheCountLineAtFiveTags) {
    editor->targets.set({{thread, "This thread"}, {account, "Work"}});
    editor->selected.set(thread);
    editor->inherits.set(true);
    // Seven tags in use, none of them on the thread's note, to reach the limit of five
    // suggestions: "delta" and "omega" fall off the end.
    editor->tagsInUse.set({"travel", "visa", "alpha", "beta", "gamma", "delta", "omega"});
    // Four tags, one below the limit. The account shares "a" with the thread, so the inherited
    // line leaves it out and names only "travel" and "visa". Both are still suggested, since
    // inheriting a tag doesn't put it on the thread's own note.
    editor->notes.set({{thread, WritingNote("", {"a", "b", "c", "d"})},
                       {account, WritingNote("", {"a", "travel", "visa"})}});
    auto plan = WritingNotesFormPlan::of(*editor);
    EXPECT_TRUE(plan.showsTagField);
    EXPECT_EQ(plan.countLine, std::nullopt);
    EXPECT_EQ(plan.suggestions, (std::vector<std::string>{"travel", "visa", "alpha", "beta", "gamma"}));
    EXPECT_EQ(plan.inheritedTags, std::vector<std::string>{"travel, visa, from Work"});

    // The fifth tag fills the note: the count line replaces the field, and the suggestions go too,
    // as none could be added.
    editor->notes.set({{thread, WritingNote("", {"a", "b", "c", "d", "e"})}});
    plan = WritingNotesFormPlan::of(*editor);
    EXPECT_FALSE(plan.showsTagField);
    EXPECT_EQ(plan.countLine, "5 of 5 tags");
    EXPECT_TRUE(plan.suggestions.empty());

    editor->failure.set(std::string(TrayWording::saveFailed));
    EXPECT_EQ(WritingNotesFormPlan::of(*editor).failure, "Couldn\u2019t save the note. Try again.");
}

TEST(WritingNotesFormTexts, ReturnAddsOnlyATagThatNormalisesToSomething) {
    // Spaces and number signs alone leave nothing once normalised, so Return adds no tag for them.
    EXPECT_FALSE(WritingNotesFormPlan::submitsTag(""));
    EXPECT_FALSE(WritingNotesFormPlan::submitsTag("#"));
    EXPECT_FALSE(WritingNotesFormPlan::submitsTag(" ## "));
    EXPECT_TRUE(WritingNotesFormPlan::submitsTag("#Travel"));
    EXPECT_EQ(WritingNotesFormPlan::removeTagLabel("travel"), "Remove tag travel");
    EXPECT_EQ(WritingNotesFormPlan::addTagLabel("visa"), "Add tag visa");
}

}  // namespace
}  // namespace velmo
