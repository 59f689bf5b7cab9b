/*
 * Checks the writing notes in the database: what each level stores, how damaged rows read, how
 * tags are listed and which levels a context loads. Most tests write through StoreWritingNotes and
 * compare with the fixture's row readers, while bad data goes in with plain SQL. The last two
 * tests put RoutedWritingNotes in front of a database store and MapNotes, an in-memory store, so
 * that where a note ended up shows which store it was sent to.
 */
#include "core/assist/store_writing_notes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <string>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/routed_writing_notes.hpp"
#include "core/assist/writing_note_rows.hpp"

namespace velmo {
namespace {


// The thread and account levels carry an account id and the space level does not, so a space's
// note belongs to no account.
const WritingNoteLevel kThread = WritingNoteLevel::thread("a1", "t1");
const WritingNoteLevel kSpace = WritingNoteLevel::space("s1");
const WritingNoteLevel kAccount = WritingNoteLevel::account("a1");

class StoreWritingNotesTest : public NoteRowsTest {
protected:
    void set(WritingNote note, WritingNoteLevel level) { run(notes.setNote(std::move(note), std::move(level))); }
    std::optional<WritingNote> read(WritingNoteLevel level) { return run(notes.note(std::move(level))); }

    // The clock steps once for each note that is stored. Deletes and empty notes take no step, so
    // stamp(n) counts stored notes from 0.
    StoreWritingNotes notes{store, steppingClock()};
};

TEST_F(StoreWritingNotesTest, SavesEachLevelInItsOwnTableAndReadsItBack) {
    set(WritingNote("Thread brief.", {"#Client Work"}, WritingTone::warm, Timestamp{99}), kThread);
    set(WritingNote("Space brief."), kSpace);
    set(WritingNote("", {"b", "c"}, WritingTone::mine), kAccount);
    // The note's own update time is never written: the store stamps each write.
    EXPECT_EQ(threadRow(), (StoredNoteRow{"Thread brief.", stamp(0), "[\"client-work\"]", "warm"}));
    // Missing tags and a missing tone are stored as NULL, not as an empty list or an empty text.
    EXPECT_EQ(spaceRow(), (StoredNoteRow{"Space brief.", stamp(1), std::nullopt, std::nullopt}));
    // A missing brief, by contrast, is stored as an empty text.
    EXPECT_EQ(accountRow(), (StoredNoteRow{"", stamp(2), "[\"b\",\"c\"]", "mine"}));
    // The 99 passed in is gone; the note reads back with the store's stamp and the normalised tag.
    EXPECT_EQ(read(kThread), WritingNote("Thread brief.", {"client-work"}, WritingTone::warm, Timestamp{stamp(0)}));
    // The same thread id under another account is another note.
    EXPECT_EQ(read(WritingNoteLevel::thread("a2", "t1")), std::nullopt);
    EXPECT_EQ(read(WritingNoteLevel::account("a2")), std::nullopt);
}

TEST_F(StoreWritingNotesTest, ASaveReplacesTheWholeRow) {
    set(WritingNote("First.", {"a"}, WritingTone::formal), kThread);
    set(WritingNote("Second.", {"b"}), kThread);
    // The tone is NULL because the second note has none: a save does not merge with the row it
    // replaces.
    EXPECT_EQ(threadRow(), (StoredNoteRow{"Second.", stamp(1), "[\"b\"]", std::nullopt}));
    // Saving the same note again moves only the update time.
    set(WritingNote("Second.", {"b"}, std::nullopt, Timestamp{1}), kThread);
    EXPECT_EQ(threadRow(), (StoredNoteRow{"Second.", stamp(2), "[\"b\"]", std::nullopt}));
}

TEST_F(StoreWritingNotesTest, KeepsABlankBriefWithATagAndDeletesAnEmptyNote) {
    set(WritingNote(" \n ", {"kept"}), kSpace);
    // The one tag keeps the row, and the blank brief is stored exactly as given, not trimmed.
    EXPECT_EQ(spaceRow(), (StoredNoteRow{" \n ", stamp(0), "[\"kept\"]", std::nullopt}));
    // Tags that all normalise to nothing leave an empty note, which deletes the row.
    set(WritingNote("  ", {"###", ",;"}), kSpace);
    EXPECT_EQ(spaceRow(), std::nullopt);
    // Also where there is no row.
    EXPECT_NO_THROW(set(WritingNote(), kSpace));
    set(WritingNote("x"), kAccount);
    run(notes.deleteNote(kAccount));
    EXPECT_EQ(accountRow(), std::nullopt);
    // Deleting a note that is not there is no error either.
    EXPECT_NO_THROW(run(notes.deleteNote(kAccount)));
}

TEST_F(StoreWritingNotesTest, ReadsDamagedRowsWithoutFailing) {
    // Plain SQL, because setNote would normalise the tags before they reached the table.
    execute(R"sql(
        INSERT INTO assist_thread_memory (account_id, thread_id, body, updated_at, tags, tone) VALUES
            ('a1', 't1', 'seven', 5, '["g1","g2","g3","g4","g5","g6","g7"]', 'warm'),
            ('a1', 't2', 'not json', 6, 'g1, g2', 'cheerful'),
            ('a1', 't3', 'foreign', 7, '["  #Big Deal ", "big-deal", 3]', 'Warm'),
            ('a1', 't4', 'unnormalised', 8, '["  #Big Deal ", "big-deal"]', NULL)
    )sql");
    // Only the first five tags are read, so g6 and g7 are dropped.
    EXPECT_EQ(read(WritingNoteLevel::thread("a1", "t1")),
              WritingNote("seven", {"g1", "g2", "g3", "g4", "g5"}, WritingTone::warm, Timestamp{5}));
    // Tags that are not JSON and an unknown tone each read as absent, while the brief and the time
    // still come through.
    EXPECT_EQ(read(WritingNoteLevel::thread("a1", "t2")), WritingNote("not json", {}, std::nullopt, Timestamp{6}));
    // A list holding anything but strings is no list of tags; raw texts match by case.
    EXPECT_EQ(read(WritingNoteLevel::thread("a1", "t3")), WritingNote("foreign", {}, std::nullopt, Timestamp{7}));
    // Both entries normalise to "big-deal", and the repeat is dropped.
    EXPECT_EQ(read(WritingNoteLevel::thread("a1", "t4")), WritingNote("unnormalised", {"big-deal"}, std::nullopt, Timestamp{8}));
}

TEST_F(StoreWritingNotesTest, ListsTagsInUseByRowsThenByText) {
    EXPECT_EQ(run(notes.tagsInUse()), std::vector<std::string>{});
    set(WritingNote("", {"a", "b"}), kThread);
    set(WritingNote("", {"b"}), WritingNoteLevel::thread("a1", "t2"));
    set(WritingNote("", {"c", "b"}), kAccount);
    // Rows whose tags do not read count nothing.
    execute("INSERT INTO assist_space_memory (space_id, body, updated_at, tags) VALUES ('s9', '', 1, 'oops')");
    // "b" is in three rows, "a" and "c" in one each, so "b" leads and the tie goes by text.
    EXPECT_EQ(run(notes.tagsInUse()), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(StoreWritingNotesTest, LoadsOnlyTheLevelsAContextReaches) {
    set(WritingNote("Thread."), kThread);
    set(WritingNote("Space.", {}, WritingTone::direct), kSpace);
    set(WritingNote("Account."), kAccount);
    const WritingNoteContext all{.accountID = "a1", .threadID = "t1", .spaceID = "s1"};
    // StoreWritingNotes does not declare notes() itself; it comes from the base class, and the
    // context's ids decide which levels it loads.
    const WritingNotes loaded = run(notes.notes(all));
    EXPECT_EQ(loaded.thread->brief, "Thread.");
    EXPECT_EQ(loaded.space->brief, "Space.");
    EXPECT_EQ(loaded.account->brief, "Account.");

    // Without the other two tables a space-only context still loads: it never reads them.
    execute("DROP TABLE assist_thread_memory; DROP TABLE assist_workspace_memory");
    const WritingNoteContext spaceOnly{.spaceID = "s1"};
    const WritingNotes space = run(notes.notes(spaceOnly));
    EXPECT_EQ(space.space->tone, WritingTone::direct);
    EXPECT_FALSE(space.thread || space.account);
    // A thread id without an account names no level, so nothing is read and the dropped thread
    // table does no harm.
    const WritingNoteContext threadAlone{.threadID = "t1"};
    EXPECT_EQ(run(notes.notes(threadAlone)), WritingNotes{});
    // A level that cannot be read fails the whole load.
    EXPECT_THROW((void)run(notes.notes(all)), std::exception);
}

TEST_F(StoreWritingNotesTest, ItsChangesEndAtOnce) {
    AsyncStream<std::monostate> changes = notes.changes();
    // nullopt is the end of the stream; a signal would have been a monostate.
    EXPECT_EQ(run(changes.next()), std::nullopt);
}

TEST_F(StoreWritingNotesTest, RemovingAnAccountTakesItsThreadAndAccountNotesButNotTheSpaces) {
    set(WritingNote("Thread."), kThread);
    set(WritingNote("Space."), kSpace);
    set(WritingNote("Account."), kAccount);
    set(WritingNote("Other."), WritingNoteLevel::account("a2"));
    // Only the account's row is deleted, so its notes must go with it inside the database. The
    // space's note and the other account's note have no tie to "a1" and stay.
    execute("DELETE FROM account WHERE id = 'a1'");
    EXPECT_EQ(threadRow(), std::nullopt);
    EXPECT_EQ(accountRow(), std::nullopt);
    EXPECT_NE(spaceRow(), std::nullopt);
    EXPECT_NE(accountRow("a2"), std::nullopt);
}

TEST(WritingNoteTags, EncodeCompactlyAndDecodeOnlyListsOfStrings) {
    // Compact means no blanks after the commas, and the accented letter stays as its two UTF-8
    // bytes instead of an escape.
    EXPECT_EQ(encodeTags({"a", "b-c", "\xC3\xA9"}), "[\"a\",\"b-c\",\"\xC3\xA9\"]");
    // Not UTF-8, so not JSON: the list is stored empty rather than the note refused.
    EXPECT_EQ(encodeTags({"\xFF"}), "[]");
    // Decoding normalises as well: "A" and "a" become one tag, and " b " loses its blanks.
    EXPECT_EQ(decodeTags("[\"A\",\"a\",\" b \"]"), (std::vector<std::string>{"a", "b"}));
    // Some of these are not JSON, some are not a list and some hold a value that is not a string.
    // One bad entry voids the whole list: "a" beside null is not rescued.
    for (const char* damaged : {"", "null", "{}", "\"a\"", "[1]", "[\"a\",null]", "[\"a\""}) {
        SCOPED_TRACE(damaged);
        EXPECT_EQ(decodeTags(damaged), std::vector<std::string>{});
    }
}

// Notes in a map, for routing: its changes announce one signal before they end.
class MapNotes final : public WritingNotesStore {
public:
    asio::awaitable<std::optional<WritingNote>> note(WritingNoteLevel level) override {
        const auto found = stored.find(level);
        // The value is wrapped in an optional so that both branches can share a type with nullopt.
        // The caller gets a copy, so changing it leaves the map as it was.
        co_return found == stored.end() ? std::nullopt : std::optional(found->second);
    }
    asio::awaitable<void> setNote(WritingNote note, WritingNoteLevel level) override {
        // Keeps the note as given, without the normalising, the stamp or the removal of empty
        // notes that StoreWritingNotes does.
        stored.insert_or_assign(std::move(level), std::move(note));
        co_return;
    }
    asio::awaitable<void> deleteNote(WritingNoteLevel level) override {
        stored.erase(level);
        co_return;
    }
    asio::awaitable<std::vector<std::string>> tagsInUse() override {
        // Thrown inside the coroutine, so the failure reaches whoever awaits the result, not the
        // line that makes the call.
        if (fails) throw std::runtime_error("unreadable");
        co_return tags;
    }
    AsyncStream<std::monostate> changes() override {
        auto [stream, continuation] = AsyncStream<std::monostate>::make();
        // This one signal tells the stream apart from that of StoreWritingNotes, which ends
        // without any.
        continuation.yield(std::monostate{});
        continuation.finish();
        return std::move(stream);
    }

    std::unordered_map<WritingNoteLevel, WritingNote> stored;
    // Handed out in exactly this order, so a test can choose an order that the database store
    // would not give.
    std::vector<std::string> tags;
    bool fails = false;
};

TEST_F(NoteRowsTest, RoutedNotesSendThreadNotesToOneStoreAndTheRestToTheOther) {
    // The default system clock will do, as no time is compared in this test.
    const auto threads = std::make_shared<StoreWritingNotes>(store);
    const auto shared = std::make_shared<MapNotes>();
    RoutedWritingNotes routed(threads, shared);
    run(routed.setNote(WritingNote("Thread."), kThread));
    run(routed.setNote(WritingNote("Space."), kSpace));
    run(routed.setNote(WritingNote("Account."), kAccount));
    EXPECT_EQ(threadRow()->body, "Thread.");
    // No row in the database means that the space note, and the account note below, went to the
    // map instead.
    EXPECT_EQ(spaceRow(), std::nullopt);
    EXPECT_EQ(accountRow(), std::nullopt);
    EXPECT_EQ(shared->stored.size(), 2u);
    EXPECT_EQ(run(routed.note(kSpace))->brief, "Space.");
    const WritingNoteContext all{.accountID = "a1", .threadID = "t1", .spaceID = "s1"};
    // One load brings together levels that lie in different stores.
    const WritingNotes loaded = run(routed.notes(all));
    EXPECT_EQ(loaded.thread->brief, "Thread.");
    EXPECT_EQ(loaded.account->brief, "Account.");
    run(routed.deleteNote(kThread));
    EXPECT_EQ(threadRow(), std::nullopt);
    // Still two: deleting the thread's note did not touch the shared store.
    EXPECT_EQ(shared->stored.size(), 2u);

    // The changes are the shared store's.
    AsyncStream<std::monostate> changes = routed.changes();
    // The thread store's own stream would give nullopt here.
    EXPECT_EQ(run(changes.next()), std::monostate{});
}

TEST_F(NoteRowsTest, RoutedNotesListTagsOnceInTheSharedStoresOrderAndPassOnFailures) {
    const auto threads = std::make_shared<StoreWritingNotes>(store);
    const auto shared = std::make_shared<MapNotes>();
    shared->tags = {"y", "x"};
    run(threads->setNote(WritingNote("", {"x", "y"}), kThread));
    run(threads->setNote(WritingNote("", {"x", "z"}), WritingNoteLevel::thread("a1", "t2")));
    RoutedWritingNotes routed(threads, shared);
    // The shared store's "y", "x" come first in its own order, and the thread store then adds only
    // "z". Alone, the thread store would list x, y, z, as "x" is in two of its rows.
    EXPECT_EQ(run(routed.tagsInUse()), (std::vector<std::string>{"y", "x", "z"}));
    shared->fails = true;
    // A failure of the shared store fails the whole list, though the thread store could still give
    // its tags.
    EXPECT_THROW((void)run(routed.tagsInUse()), std::runtime_error);
}

}  // namespace
}  // namespace velmo
