/*
 * Checks the thread memory by the rows it leaves in the database, and the workspace memory by the
 * account's writing note. Starting rows are put in with plain SQL or through the notes store, then
 * read back through the memory or the fixture's row readers. Each store under test has a stepping
 * clock of its own, so stamp(n) is the time that store's clock gave on its n-th use, counted from
 * 0.
 */
#include "core/assist/store_thread_memory.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_workspace_memory.hpp"
#include "core/assist/store_writing_notes.hpp"

namespace velmo {
namespace {

class StoreMemoryTest : public NoteRowsTest {
protected:
    void insertThreadRow(const std::string& body, std::optional<std::string> tags, std::optional<std::string> tone) {
        // Plain SQL can store what a save would not, such as a body of nothing but blanks.
        execute(R"sql(INSERT INTO assist_thread_memory (account_id, thread_id, body, updated_at, tags, tone)
                      VALUES ('a1', 't1', :body, 7, :tags, :tone))sql",
                {{":body", body}, {":tags", tags}, {":tone", tone}});
    }
    std::optional<AssistNote> read() { return run(threads.memory("a1", "t1")); }
    void save(std::string text) { run(threads.saveMemory(std::move(text), "a1", "t1")); }

    StoreThreadMemory threads{store, steppingClock()};
};

TEST_F(StoreMemoryTest, ReadsTheBodyAsStoredAndABlankOneAsNoMemory) {
    insertThreadRow("   ", "[\"a\"]", "warm");
    // Only the body decides: the tags and tone of this row do not make a blank body a memory.
    EXPECT_EQ(read(), std::nullopt);
    execute("UPDATE assist_thread_memory SET body = :body", {{":body", std::string("\n\n Keep it short. \n\n")}});
    // The outer line breaks come back too, and the time is the row's own 7, not one from the
    // clock.
    EXPECT_EQ(read(), (AssistNote{.text = "\n\n Keep it short. \n\n", .updatedAt = Timestamp{7}}));
    // Both the account and the thread must match.
    EXPECT_EQ(run(threads.memory("a1", "t2")), std::nullopt);
    EXPECT_EQ(run(threads.memory("a2", "t1")), std::nullopt);
}

TEST_F(StoreMemoryTest, SavingKeepsTheRowsTagsAndTone) {
    insertThreadRow("Old.", "[\"a\",\"b\"]", "warm");
    save("New.");
    EXPECT_EQ(threadRow(), (StoredNoteRow{"New.", stamp(0), "[\"a\",\"b\"]", "warm"}));
    save("  \n");
    // The blanks themselves are not stored: the body becomes "", the row stays for its tags and
    // tone, and its time still moves on.
    EXPECT_EQ(threadRow(), (StoredNoteRow{"", stamp(1), "[\"a\",\"b\"]", "warm"}));
}

TEST_F(StoreMemoryTest, BlankTextDeletesARowWithNothingElseAndStoresNothingWithoutOne) {
    insertThreadRow("Old.", std::nullopt, std::nullopt);
    save("  ");
    EXPECT_EQ(threadRow(), std::nullopt);
    save(" \t ");
    EXPECT_EQ(threadRow(), std::nullopt);
    save("Fresh.");
    // The time is stamp(2) because the two blank saves before it each used up a step of the clock,
    // though neither left a row.
    EXPECT_EQ(threadRow(), (StoredNoteRow{"Fresh.", stamp(2), std::nullopt, std::nullopt}));
}

TEST_F(StoreMemoryTest, DeletingAThreadMemoryTakesItsTagsAndTone) {
    insertThreadRow("Old.", "[\"a\"]", "formal");
    run(threads.deleteMemory("a1", "t1"));
    EXPECT_EQ(threadRow(), std::nullopt);
    // Deleting a memory that is already gone is no error.
    EXPECT_NO_THROW(run(threads.deleteMemory("a1", "t1")));
}

TEST_F(StoreMemoryTest, TheWorkspaceMemoryIsTheAccountNotesBrief) {
    StoreWritingNotes notes(store, steppingClock());
    StoreWorkspaceMemory workspace(store, steppingClock());
    run(notes.setNote(WritingNote("Sign as Ann.", {"team"}, WritingTone::brief), WritingNoteLevel::account("a1")));
    EXPECT_EQ(run(workspace.memory("a1"))->text, "Sign as Ann.");

    run(workspace.saveMemory("Sign as A.", "a1"));
    // Only the brief and the time change. The time is stamp(0) because the workspace memory has
    // its own clock and the read above took no step of it.
    EXPECT_EQ(run(notes.note(WritingNoteLevel::account("a1"))),
              WritingNote("Sign as A.", {"team"}, WritingTone::brief, Timestamp{stamp(0)}));
    run(workspace.deleteMemory("a1"));
    // Unlike a blank save, a delete takes the whole note, tags and tone included.
    EXPECT_EQ(run(notes.note(WritingNoteLevel::account("a1"))), std::nullopt);
}

TEST_F(StoreMemoryTest, ASaveForAnAccountNotStoredFailsAndKeepsNothing) {
    // No account "gone" is stored, so the write itself must fail rather than leave a row without
    // an account.
    EXPECT_THROW(run(threads.saveMemory("Note.", "gone", "t1")), std::exception);
    EXPECT_EQ(threadRow("gone"), std::nullopt);
}

}  // namespace
}  // namespace velmo
