/*
 * Drives the writing-help and dictation keys through a whole practice session, in the same two
 * stages as a scripted run. Every test first writes a draft, since the keys act on an open one,
 * then plays steps and reads the result from the composer, the notes editor or the dictation
 * model. Inputs that must do nothing are played over a known earlier value, so that any effect
 * would show.
 */
#include "ui/debug/writing_help_step.hpp"

#include <gtest/gtest.h>

#include "core/assist/writing_note_level.hpp"
#include "core/assist/writing_tone.hpp"
#include "core/dictation/dictation_values.hpp"
#include "ui/debug/compose_step.hpp"
#include "ui/debug/wired_composer_fixture.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

// Adds the step player and a ready draft to the wired composer; the inherited TearDown ends the
// composer's streams.
struct WritingHelpStepTest : WiredComposerTest {
    void SetUp() override { practice(); }
    // As the driver plays a "compose" step: the composer's own keys first, then these.
    void step(std::string_view argument) {
        // Only a key that composeStep hands back goes on, so a key of the composer's own never
        // reaches writingHelpStep.
        if (const auto further = composeStep(argument, *session, std::nullopt)) {
            writingHelpStep(further->key, further->value, *composer);
        }
    }
    // A failed ASSERT leaves only this function, so the tests call it inside
    // ASSERT_NO_FATAL_FAILURE to stop as well. The underscores in the body arrive as spaces.
    void writeDraft() {
        step("new");
        ASSERT_TRUE(editing());
        step("body=Hi_Ann,_see_you_on_Friday.");
    }
    // Dereferences without a test, so writing help must be present when this is called.
    WritingHelpModel& help() { return *composer->writingHelp.get(); }
};

TEST_F(WritingHelpStepTest, FillsTheSpaceLevelsNotes) {
    ASSERT_TRUE(waitFor([&] { return !inbox->sidebar->spaces.empty(); }));
    // The space is chosen before the draft is opened, and the notes then offer a space level
    // besides the account's.
    composer->selectedSpace.set(inbox->sidebar->spaces.front());
    ASSERT_NO_FATAL_FAILURE(writeDraft());
    ASSERT_TRUE(composer->writingHelp.get());
    step("rewritenotes");
    EXPECT_EQ(help().step.get(), WritingHelpModel::Step::notes);
    const std::shared_ptr<WritingNotesEditor> notes = help().notes();
    ASSERT_TRUE(notes);
    // Selecting a level searches the loaded targets, so a step played before they arrive would
    // find nothing.
    ASSERT_TRUE(waitFor([&] { return notes->isLoaded.get() && notes->targets->size() >= 2; }));

    step("level=account");
    ASSERT_TRUE(notes->selected.get());
    EXPECT_EQ(notes->selected.get()->kind(), WritingNoteLevel::Kind::account);
    // An unknown word, a wrong case and an empty value must each leave the account level selected.
    for (const char* unused : {"level=galaxy", "level=Space", "level="}) {
        step(unused);
        EXPECT_EQ(notes->selected.get()->kind(), WritingNoteLevel::Kind::account) << unused;
    }
    step("level=space");
    ASSERT_TRUE(notes->selected.get());
    EXPECT_EQ(notes->selected.get()->kind(), WritingNoteLevel::Kind::space);
    step("tone=warm");
    step("brief=Short_and_kind");
    step("tag=family");
    const WritingNote filled = notes->currentNote();
    EXPECT_EQ(filled.tone, WritingTone::warm);
    EXPECT_EQ(filled.brief, "Short and kind");
    EXPECT_EQ(filled.tags, (std::vector<std::string>{"family"}));

    // "loud" is no tone, so it clears the "warm" set above.
    step("tone=loud");
    EXPECT_EQ(notes->currentNote().tone, std::nullopt);
    // A tone is set again first, so that the empty value has something to clear.
    step("tone=formal");
    step("tone=");
    EXPECT_EQ(notes->currentNote().tone, std::nullopt);

    step("level=account");
    EXPECT_EQ(notes->currentNote().brief, "") << "the other level keeps its own notes";
    step("level=space");
    EXPECT_EQ(notes->currentNote().brief, "Short and kind");
}

TEST_F(WritingHelpStepTest, SelectsOnlyAnAscendingPairOfWholeNumbers) {
    ASSERT_NO_FATAL_FAILURE(writeDraft());
    // This pair is the known value that each refused selection below must leave alone.
    composer->bodySelection = BodyRange{1, 2};
    for (const char* unused : {"select=10,3", "select=5,5", "select=4", "select=1,2,3", "select=a,b", "select"}) {
        step(unused);
        EXPECT_EQ(composer->bodySelection, (BodyRange{1, 2})) << unused;
    }
    // "x" is dropped before the count, which leaves the pair 3 and 10.
    step("select=3,x,10");
    EXPECT_EQ(composer->bodySelection, (BodyRange{3, 10}));
    // Signs are part of a whole number, and the step does not hold the offsets to the body's
    // length.
    step("select=,,-2,,+4");
    EXPECT_EQ(composer->bodySelection, (BodyRange{-2, 4}));
}

TEST_F(WritingHelpStepTest, TakesTheNthAlternativeAndAsksWithTheInstruction) {
    ASSERT_NO_FATAL_FAILURE(writeDraft());
    step("rewrite");
    // The practice account has not been told yet where its text goes.
    ASSERT_EQ(help().step.get(), WritingHelpModel::Step::disclosure);
    step("disclose");
    ASSERT_EQ(help().step.get(), WritingHelpModel::Step::rewrite);
    help().cancel();  // whatever the practice engine answers comes too late now
    // Setting the phase by hand gives the steps two known alternatives to choose from.
    help().phase.set(WritingHelpModel::Phase::alternatives({"Dear Ann, until Friday.", "Ann, Friday then."}));
    // With two alternatives, 0 and 3 become the indexes -1 and 2, which name none. The last value
    // is the smallest 64-bit number, which has no predecessor and is refused before 1 is taken
    // off.
    for (const char* unused : {"take=0", "take=3", "take=-1", "take=one", "take", "take=-9223372036854775808"}) {
        step(unused);
        EXPECT_EQ(help().alternatives().size(), 2U) << unused;
    }
    EXPECT_EQ(draft().ownText(), "Hi Ann, see you on Friday.");
    // Number 1 is index 0, the first of the two texts set above.
    step("take=1");
    ASSERT_TRUE(waitFor([&] { return draft().ownText() == "Dear Ann, until Friday."; })) << draft().ownText();

    step("rewriteundo");
    ASSERT_TRUE(waitFor([&] { return draft().ownText() == "Hi Ann, see you on Friday."; })) << draft().ownText();

    step("rewrite");
    step("instruction=Shorter_please");
    EXPECT_EQ(help().instruction.get(), "Shorter please");
    step("ask");
    EXPECT_EQ(help().sentInstruction.get(), "Shorter please");
}

TEST_F(WritingHelpStepTest, WithoutWritingHelpItsKeysDoNothing) {
    ASSERT_NO_FATAL_FAILURE(writeDraft());
    const std::shared_ptr<WritingHelpModel> held = composer->writingHelp.get();
    // Holding the model keeps it readable after the composer has let go of it, so a key that still
    // reached it would be noticed.
    ASSERT_TRUE(held);
    composer->writingHelp.set(nullptr);
    for (const char* argument : {"instruction=Shorter", "ask", "take=1", "disclose", "level=account", "tone=warm",
                                 "brief=Hi", "tag=x", "rewrite", "rewritenotes"}) {
        step(argument);
        EXPECT_EQ(held->instruction.get(), "") << argument;
    }
    // The two rewrite keys go to the composer and not through performHelpKey; the absent context
    // shows that they did not open the held model either.
    EXPECT_EQ(held->context.get(), std::nullopt);
}

TEST_F(WritingHelpStepTest, DictationLanguageCaretAndUnknownKeys) {
    ASSERT_NO_FATAL_FAILURE(writeDraft());
    const std::shared_ptr<DictationModel> dictation = composer->dictation.get();
    ASSERT_TRUE(dictation);
    step("language=en");
    EXPECT_EQ(dictation->language.get(), DictationLanguage::english);
    // Neither an unknown language nor one in capitals may replace the English chosen before.
    step("language=fr");
    step("language=DE");
    EXPECT_EQ(dictation->language.get(), DictationLanguage::english);
    step("language=de");
    EXPECT_EQ(dictation->language.get(), DictationLanguage::german);

    step("caret=-1");
    EXPECT_EQ(composer->bodyCaret, -1);
    // The first three are no whole numbers; the last one is, but it does not fit an int.
    for (const char* unused : {"caret=abc", "caret=", "caret=1.5", "caret=99999999999"}) {
        step(unused);
        EXPECT_EQ(composer->bodyCaret, -1) << unused;
    }
    step("caret=+7");
    EXPECT_EQ(composer->bodyCaret, 7);

    const ComposeDraft before = draft();
    // An unknown key passes through composeStep, writingHelpStep and dictationStep without being
    // taken by any of them.
    step("frobnicate");
    step("Dictate");  // keys match exactly
    EXPECT_EQ(draft(), before);
    EXPECT_EQ(dictation->phase.get(), DictationModel::Phase::idle());
}

// A pipeline stand-in in place of the microphone: the keys reach the dictation as the composer's
// own commands do, and without a dictation they do nothing.
TEST_F(WritingHelpStepTest, DictateKeysStartAndStopTheDictationWithOrWithoutPolish) {
    ASSERT_NO_FATAL_FAILURE(writeDraft());
    const auto dictation = std::make_shared<ScriptedDictationModel>();
    composer->dictation.set(dictation);
    step("language=de");
    step("dictate");
    ASSERT_EQ(dictation->starts, std::vector<DictationLanguage>{DictationLanguage::german});
    EXPECT_EQ(dictation->phase.get(), DictationModel::Phase::listening());
    // The same key stops a running dictation, and the recorded false says that no polish was asked
    // for.
    step("dictate");
    EXPECT_EQ(dictation->stops, std::vector<bool>{false});
    // Once the dictation has finished, the next "dictate" starts a second one instead of stopping
    // the first.
    dictation->finish();
    step("dictate");
    step("dictatepolish");
    EXPECT_EQ(dictation->starts.size(), 2U);
    EXPECT_EQ(dictation->stops, (std::vector<bool>{false, true}));
    EXPECT_EQ(dictation->phase.get(), DictationModel::Phase::finishing());

    dictation->finish();
    composer->dictation.set(nullptr);
    const ComposeDraft before = draft();
    for (const char* argument : {"dictate", "dictatepolish", "polish", "download", "language=en"}) {
        step(argument);
        EXPECT_EQ(draft(), before) << argument;
    }
    // The test still holds the old model, so a start that reached it would have raised this count.
    EXPECT_EQ(dictation->starts.size(), 2U);
}

}  // namespace
}  // namespace velmo
