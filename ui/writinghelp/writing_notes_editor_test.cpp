/*
 * Drives a writing notes editor through loads, edits, undo and saves, with notes kept in a
 * database and time and the main executor moved by hand. A test usually seeds rows, loads targets
 * into the editor, edits, then advances the clock or runs the executor before it looks at the
 * rows. That order matters: a save is only started by an edit, so a stored note read before
 * settling may still be the old one. Editor state such as the selected level, tags and tone is
 * checked straight after the call that changes it.
 */
#include "ui/writinghelp/writing_notes_editor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using EditorTarget = WritingNotesEditor::Target;

// The thread and kAccountNote share account "a1", while the space names no account. The tone
// profile test rests on this: a profile for "a2" does nothing for the thread but is enough for the
// space.
const WritingNoteLevel kThreadNote = WritingNoteLevel::thread("a1", "t1");
const WritingNoteLevel kSpaceNote = WritingNoteLevel::space("s1");
const WritingNoteLevel kAccountNote = WritingNoteLevel::account("a1");
const WritingNoteLevel kOtherAccountNote = WritingNoteLevel::account("a2");

// The notes in the database, with every write the editor asks for counted.
class CountedNotes final : public WritingNotesStore {
public:
    explicit CountedNotes(Store store) : notes_(std::move(store)) {}
    asio::awaitable<std::optional<WritingNote>> note(WritingNoteLevel level) override {
        return notes_.note(std::move(level));
    }
    asio::awaitable<void> setNote(WritingNote note, WritingNoteLevel level) override {
        // Recorded before the two arguments are moved from, and before the write has run, so a
        // write the database refuses is counted too.
        written.emplace_back(note, level);
        return notes_.setNote(std::move(note), std::move(level));
    }
    // Deletions pass through uncounted, so `written` holds notes set and not rows removed by an
    // undo.
    asio::awaitable<void> deleteNote(WritingNoteLevel level) override { return notes_.deleteNote(std::move(level)); }
    asio::awaitable<std::vector<std::string>> tagsInUse() override { return notes_.tagsInUse(); }
    AsyncStream<std::monostate> changes() override { return notes_.changes(); }

    std::vector<std::pair<WritingNote, WritingNoteLevel>> written;

private:
    StoreWritingNotes notes_;
};

class WritingNotesEditorTest : public NoteRowsTest {
protected:
    // The editor goes first, while the clock and executor it was built on still exist. One second
    // is longer than the pause before a brief is saved, so a delayed save still waiting comes due
    // here and the executor can drain it before the members are destroyed.
    void TearDown() override {
        editor.reset();
        time.advance(std::chrono::seconds(1));
        main.runUntilNoWork();
    }

    // Writes around `notes`, so rows a test sets up don't appear in `written`.
    void seed(WritingNote note, WritingNoteLevel level) {
        run(StoreWritingNotes(store).setNote(std::move(note), std::move(level)));
    }
    // Without `selecting`, the first target ends up selected, which for contextTargets() is the
    // thread.
    void load(std::vector<EditorTarget> targets, bool inherits = true,
              std::optional<WritingNoteLevel> selecting = std::nullopt) {
        main.run(editor->load(std::move(targets), inherits, std::move(selecting)));
    }
    // Ordered from narrowest to broadest. The inheritance test expects "Travel" to win over
    // "Work".
    std::vector<EditorTarget> contextTargets() const {
        return {{kThreadNote, "This thread"}, {kSpaceNote, "Travel"}, {kAccountNote, "Work"}};
    }
    // Runs the saves the edits started until every level is written or `failure` shows.
    void settle() {
        // A refused level stays in `unsaved`, so waiting for that alone would run into the time
        // limit; the failure ends the wait as well. A failure already showing therefore ends it at
        // once, before a newer save has answered.
        ASSERT_TRUE(main.runUntil([this] { return editor->unsaved->empty() || editor->failure->has_value(); },
                                  milliseconds(10'000)));
        main.runUntilIdle();
    }
    // Reads through a store object of its own, so the answer comes from the database and not from
    // what the editor holds in memory.
    std::optional<WritingNote> stored(WritingNoteLevel level) { return run(StoreWritingNotes(store).note(level)); }
    void refuseThreadWrites() {
        // Aborts inserts into the thread table alone; space and account notes can still be saved,
        // which lets a test mix a failing level with a working one.
        execute("CREATE TRIGGER refused BEFORE INSERT ON assist_thread_memory BEGIN SELECT RAISE(ABORT, 'no'); END");
    }

    // Declaration order is construction order: the clock needs the executor's context, and the
    // editor needs the notes, the executor and the clock's sleep.
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::shared_ptr<CountedNotes> notes = std::make_shared<CountedNotes>(store);
    std::shared_ptr<WritingNotesEditor> editor =
        WritingNotesEditor::make(notes, WritingNotesEditor::kBriefDelay, main.executor(), time.sleep());
    std::vector<std::string> announced = [] { return std::vector<std::string>{}; }();
    // Called by tests that check announcements, after loading, so `announced` starts with the
    // first edit that follows.
    void listen() {
        editor->announce = [this](const std::string& text) { announced.push_back(text); };
    }
};

TEST_F(WritingNotesEditorTest, OnlyTheNewestOfTwoLoadsDelivers) {
    seed(WritingNote("First account."), kAccountNote);
    seed(WritingNote("Second account.", {"travel"}), kOtherAccountNote);
    // Both loads are spawned before the executor runs, so the second is already asked for when the
    // first could deliver.
    Task::spawn(main.executor(), [this]() { return editor->load({{kAccountNote, "Work"}}, false, std::nullopt); });
    Task::spawn(main.executor(), [this]() { return editor->load({{kOtherAccountNote, "Home"}}, false, std::nullopt); });
    ASSERT_TRUE(main.runUntil([this] { return *editor->isLoaded; }, milliseconds(10'000)));
    // Lets the older load finish too. Were its result still accepted, it would show up below as
    // the wrong selection or as the "a1" note in the map.
    main.runUntilNoWork();
    EXPECT_EQ(*editor->selected, kOtherAccountNote);
    ASSERT_EQ(editor->notes->size(), 1u);
    EXPECT_EQ(editor->notes->at(kOtherAccountNote).brief, "Second account.");
    EXPECT_EQ(*editor->tagsInUse, std::vector<std::string>{"travel"});
}

TEST_F(WritingNotesEditorTest, ALoadEmptiesUndoAndTagInputButKeepsTheFailure) {
    std::size_t answered = 0;
    editor->onChange = [&answered](const WritingNoteLevel&) { ++answered; };
    load(contextTargets(), true, kSpaceNote);
    EXPECT_EQ(*editor->selected, kSpaceNote);
    editor->setTone(WritingTone::warm);
    editor->tagInput.set("half");
    editor->failure.set("shown");
    load(contextTargets(), true, WritingNoteLevel::space("elsewhere"));
    EXPECT_EQ(*editor->selected, kThreadNote);  // the preferred level is not on offer
    EXPECT_FALSE(editor->canUndo());
    EXPECT_EQ(*editor->tagInput, "");
    // The load's flush saved the tone; its success cleared the old failure, the load itself not.
    EXPECT_EQ(stored(kSpaceNote)->tone, WritingTone::warm);
    // The edit's own save and the load's flush both write the level; each answer, which reaches the
    // editor after its write and on a slow machine after the load, clears the failure: all are awaited.
    ASSERT_TRUE(main.runUntil([&] { return answered == notes->written.size(); }, milliseconds(10'000)));
    EXPECT_FALSE(editor->failure->has_value());
    editor->failure.set("shown");
    // Every write has been answered by now and nothing is unsaved, so this load has no flush whose
    // success could clear the failure. An empty target list also leaves no level selected.
    load({});
    EXPECT_EQ(*editor->failure, "shown");
    EXPECT_EQ(*editor->selected, std::nullopt);
    // With nothing selected a tag lands nowhere and is neither learned nor announced.
    listen();
    editor->addTag("stray");
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(editor->notes->empty());
}

TEST_F(WritingNotesEditorTest, AddsNormalisedTagsUpToFive) {
    load(contextTargets());
    listen();
    // The "#" goes, capitals become small and the double space turns into one hyphen, giving
    // "travel-plans".
    editor->addTag("#Travel  Plans");
    EXPECT_EQ(editor->currentNote().tags, std::vector<std::string>{"travel-plans"});
    // Normalises to the tag already there, so the note doesn't change and no second undo step is
    // made.
    editor->addTag("travel plans");
    EXPECT_EQ(editor->undoStack->size(), 1u);
    for (std::string tag : {"b", "c", "d", "e"}) editor->addTag(tag);
    // One tag plus these four fills the note. Clearing here makes the check below speak for
    // "sixth" alone.
    announced.clear();
    editor->addTag("sixth");
    EXPECT_EQ(editor->currentNote().tags.size(), 5u);
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(editor->tagSuggestions().empty());
    settle();
    EXPECT_EQ(stored(kThreadNote)->tags, (std::vector<std::string>{"travel-plans", "b", "c", "d", "e"}));
}

TEST_F(WritingNotesEditorTest, SplitsTypedTagsAtTheirEnds) {
    load(contextTargets());
    // A semicolon or a space ends a tag, so "alpha" and "beta" are added while "gamma", which
    // nothing has ended yet, stays in the field.
    editor->updateTagInput("alpha;beta gamma");
    EXPECT_EQ(editor->currentNote().tags, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(*editor->tagInput, "gamma");
    editor->removeLastTag();  // text in the field: the field deletes its own text
    EXPECT_EQ(editor->currentNote().tags.size(), 2u);
    editor->tagInput.set("");
    editor->updateTagInput("delta,");
    EXPECT_EQ(editor->currentNote().tags.back(), "delta");
    EXPECT_EQ(*editor->tagInput, "");
}

TEST_F(WritingNotesEditorTest, ChoosingThePresentToneClearsIt) {
    load(contextTargets());
    listen();
    editor->setTone(WritingTone::formal);
    // The same tone again works as a switch: it clears the tone and counts as an edit of its own,
    // hence two undo steps.
    editor->setTone(WritingTone::formal);
    EXPECT_EQ(editor->currentNote().tone, std::nullopt);
    EXPECT_EQ(editor->undoStack->size(), 2u);
    EXPECT_EQ(announced, (std::vector<std::string>{"Tone Formal", "Tone cleared"}));
    // There is no tone left to clear, so this adds no third step.
    editor->setTone(std::nullopt);
    EXPECT_EQ(editor->undoStack->size(), 2u);
    EXPECT_EQ(announced.back(), "Tone cleared");
}

TEST_F(WritingNotesEditorTest, SavesABriefOncePerPauseAndATagOrToneAtOnce) {
    seed(WritingNote("Kept."), kAccountNote);
    load(contextTargets(), true, kAccountNote);
    // The text equals the stored brief, so the level isn't marked unsaved and no write follows,
    // even after half a second.
    editor->setBrief("Kept.");
    EXPECT_TRUE(editor->unsaved->empty());
    time.advance(milliseconds(500));
    main.runUntilIdle();
    EXPECT_TRUE(notes->written.empty());

    editor->setBrief("Kept. Short");
    time.advance(milliseconds(200));
    editor->setBrief("Kept. Shorter.");
    time.advance(milliseconds(300));  // 0.5 s after the first keystroke, 0.3 s after the last
    main.runUntilIdle();
    EXPECT_TRUE(notes->written.empty());
    // Now 0.4 s after the last keystroke. Each keystroke restarts the pause, so the two edits end
    // in one write, holding the later text.
    time.advance(milliseconds(100));
    settle();
    ASSERT_EQ(notes->written.size(), 1u);
    EXPECT_EQ(stored(kAccountNote)->brief, "Kept. Shorter.");

    // A tone within the pause carries the brief, and the delayed save never runs.
    editor->setBrief("New brief.");
    time.advance(milliseconds(100));
    editor->setTone(WritingTone::direct);
    settle();
    time.advance(milliseconds(1'000));
    main.runUntilIdle();
    ASSERT_EQ(notes->written.size(), 2u);
    EXPECT_EQ(notes->written[1].first.brief, "New brief.");
    EXPECT_EQ(notes->written[1].first.tone, WritingTone::direct);
}

TEST_F(WritingNotesEditorTest, UndoPutsBackTheWholeNoteOnItsLevel) {
    seed(WritingNote("Before."), kAccountNote);
    load(contextTargets());
    listen();
    // The first edit of a level without a stored note: undoing it deletes the row again.
    editor->setTone(WritingTone::warm);
    settle();
    ASSERT_TRUE(threadRow().has_value());
    EXPECT_TRUE(editor->undo());
    settle();
    EXPECT_EQ(threadRow(), std::nullopt);
    // The level loses its entry altogether; an empty note left in the map would not match the
    // deleted row.
    EXPECT_FALSE(editor->notes->contains(kThreadNote));

    // A tag change, then brief typing: undo brings back the brief from before the tag change, and
    // switches back to the level it was made on.
    editor->select(kAccountNote);
    editor->addTag("client");
    // Typing a brief makes no undo step of its own. The step from addTag holds the note as it was
    // before the tag, with "Before." as its brief, so one undo removes both changes.
    editor->setBrief("Typed after.");
    editor->select(kThreadNote);
    EXPECT_TRUE(editor->undo());
    EXPECT_EQ(*editor->selected, kAccountNote);
    EXPECT_EQ(editor->currentNote().brief, "Before.");
    settle();
    // Goes past the typing pause: a delayed save of "Typed after." that outlived the undo would
    // overwrite the row here.
    time.advance(milliseconds(1'000));
    main.runUntilIdle();
    EXPECT_EQ(stored(kAccountNote)->brief, "Before.");
    EXPECT_EQ(announced.back(), "Undone");

    announced.clear();
    // The tag change was the last step left, so undo reports false and stays silent.
    EXPECT_FALSE(editor->undo());
    EXPECT_TRUE(announced.empty());
}

TEST_F(WritingNotesEditorTest, AFailedSaveShowsUntilAnySaveSucceeds) {
    load(contextTargets());
    refuseThreadWrites();
    int changed = 0;
    editor->onChange = [&changed](const WritingNoteLevel&) { ++changed; };
    editor->setTone(WritingTone::brief);
    settle();
    EXPECT_EQ(*editor->failure, "Couldn\u2019t save the note. Try again.");
    EXPECT_TRUE(editor->unsaved->contains(kThreadNote));
    EXPECT_EQ(changed, 0);
    editor->select(kAccountNote);
    editor->setTone(WritingTone::warm);
    // settle() would return at once, as the thread's failure is still showing, so this waits for
    // the account level itself.
    ASSERT_TRUE(main.runUntil([this] { return !editor->unsaved->contains(kAccountNote); }, milliseconds(10'000)));
    EXPECT_EQ(*editor->failure, std::nullopt);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(editor->unsaved->contains(kThreadNote));
}

TEST_F(WritingNotesEditorTest, SelectsOnlyTargetsAndCommitsTheTagInputFirst) {
    load(contextTargets());
    editor->tagInput.set("pending");
    editor->select(WritingNoteLevel::space("nowhere"));
    EXPECT_EQ(*editor->tagInput, "pending");
    EXPECT_EQ(*editor->selected, kThreadNote);
    // The pending text goes to the thread, the level being left, before the selection moves; in
    // the other order the tag would land on the space.
    editor->select(kSpaceNote);
    EXPECT_EQ(*editor->selected, kSpaceNote);
    EXPECT_EQ(*editor->tagInput, "");
    EXPECT_EQ(editor->notes->at(kThreadNote).tags, std::vector<std::string>{"pending"});
}

TEST_F(WritingNotesEditorTest, OffersMyToneWhereAProfileExists) {
    load(contextTargets());
    // Five tones are offered anyway; `mine` is the sixth.
    const auto offersMine = [this] { return editor->toneChoices().size() == 6; };
    EXPECT_EQ(editor->toneChoices(), (std::vector<WritingTone>{WritingTone::neutral, WritingTone::warm,
                                                               WritingTone::formal, WritingTone::brief,
                                                               WritingTone::direct}));
    editor->accountsWithToneProfile.set({"a2"});
    EXPECT_FALSE(offersMine());  // the thread's account has none
    editor->select(kSpaceNote);
    EXPECT_TRUE(offersMine());
    editor->select(kAccountNote);
    EXPECT_FALSE(offersMine());
    editor->accountsWithToneProfile.set({"a1"});
    EXPECT_TRUE(offersMine());
    editor->setTone(WritingTone::mine);
    editor->accountsWithToneProfile.set({});
    EXPECT_TRUE(offersMine());  // the note already asks for it
}

TEST_F(WritingNotesEditorTest, ShowsWhatBroaderLevelsPassDown) {
    seed(WritingNote("", {"trip", "shared"}, WritingTone::warm), kSpaceNote);
    seed(WritingNote("", {"shared", "work"}, WritingTone::formal), kAccountNote);
    seed(WritingNote("", {"shared"}), kThreadNote);
    load(contextTargets());
    EXPECT_EQ(editor->inheritedTone(), (std::pair<WritingTone, std::string>{WritingTone::warm, "Travel"}));
    using Shown = std::vector<std::pair<std::vector<std::string>, std::string>>;
    // The thread's own "shared" is dropped from both lists, leaving "trip" from the space and
    // "work" from the account.
    EXPECT_EQ(editor->inheritedTags(), (Shown{{{"trip"}, "Travel"}, {{"work"}, "Work"}}));
    // The space has a tone of its own; of the account's tags it already holds "shared".
    editor->select(kSpaceNote);
    EXPECT_EQ(editor->inheritedTone(), std::nullopt);
    EXPECT_EQ(editor->inheritedTags(), (Shown{{{"work"}, "Work"}}));
    editor->select(kThreadNote);
    editor->setTone(WritingTone::direct);
    EXPECT_EQ(editor->inheritedTone(), std::nullopt);
    editor->inherits.set(false);
    EXPECT_TRUE(editor->inheritedTags().empty());
}

TEST_F(WritingNotesEditorTest, SuggestsTagsInUseThatFitTheInput) {
    seed(WritingNote("", {"tr", "travel", "trip", "train", "trade"}), kAccountNote);
    seed(WritingNote("", {"trial", "tram", "other"}), kOtherAccountNote);
    // Neither seeded account is a target here, so the suggestions draw on tags in use across the
    // database.
    load({{kThreadNote, "This thread"}});
    editor->addTag("travel");
    editor->updateTagInput("tr");
    const std::vector<std::string> suggested = editor->tagSuggestions();
    // Seven seeded tags start with "tr". Without "tr" itself, which equals the input, and
    // "travel", already on the note, five remain: trip, train, trade, trial and tram.
    EXPECT_EQ(suggested.size(), 5u);
    for (const std::string& tag : suggested) {
        EXPECT_TRUE(tag.starts_with("tr")) << tag;
        EXPECT_NE(tag, "tr");
        EXPECT_NE(tag, "travel");
    }
}

}  // namespace
}  // namespace velmo
