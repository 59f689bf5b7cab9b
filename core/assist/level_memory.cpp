/*
 * Runs each memory operation as one call on the store, with a lambda that works on the level's
 * row. The lambdas capture by reference, which holds because they and what they capture live in
 * the coroutine frame until the awaited call ends.
 */
#include "core/assist/detail/level_memory.hpp"

#include <utility>

#include "core/assist/assist_text.hpp"
#include "core/assist/writing_note_rows.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::detail {

asio::awaitable<std::optional<AssistNote>> readLevelMemory(Store& store, WritingNoteLevel level, Clock clock) {
    auto read = [&level](Connection& db) { return readNoteRow(level, db); };
    const std::optional<WritingNote> note = co_await store.read(read);
    if (!note || !holdsText(note->brief)) co_return std::nullopt;
    // A row without a stamp is reported with the current time.
    const Timestamp updatedAt = note->updatedAt ? *note->updatedAt : Timestamp::fromDate(clock());
    co_return AssistNote{.text = note->brief, .updatedAt = updatedAt};
}

asio::awaitable<void> saveLevelMemory(Store& store, std::string text, WritingNoteLevel level, Clock clock) {
    const Timestamp now = Timestamp::fromDate(clock());
    auto save = [&text, &level, now](Connection& db) {
        // The row is read inside the same write that stores it, and its tags and tone are carried
        // over from that read.
        std::optional<WritingNote> kept = readNoteRow(level, db);
        WritingNote note = kept ? std::move(*kept) : WritingNote();
        note.brief = holdsText(text) ? text : std::string();
        // After a blank text, a row that still has tags is rewritten with an empty brief, while
        // one with nothing else is deleted.
        if (note.isEmpty()) {
            (void)deleteNoteRow(level, db);
            return;
        }
        writeNoteRow(note.brief, note.tags, note.tone, now, level, db);
    };
    co_await store.write(save);
}

asio::awaitable<void> deleteLevelMemory(Store& store, WritingNoteLevel level) {
    auto remove = [&level](Connection& db) { (void)deleteNoteRow(level, db); };
    co_await store.write(remove);
}

}  // namespace velmo::detail
