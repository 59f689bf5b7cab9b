/*
 * Stores writing notes by level and lists the tags they use. A single note is read, written or
 * deleted through the row functions, each call in one access of the store; a note that is empty
 * once normalised is deleted instead of written. The tag list reads the tag texts of all three
 * tables in one query, then decodes, counts and sorts them in memory.
 */
#include "core/assist/store_writing_notes.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "core/assist/writing_note_rows.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// UNION ALL keeps equal texts apart. A plain UNION would merge two rows that both hold ["b"], and
// the tag would count once instead of twice.
constexpr std::string_view kTagsInUse = "SELECT tags FROM assist_thread_memory WHERE tags IS NOT NULL\n"
                                        "UNION ALL SELECT tags FROM assist_space_memory WHERE tags IS NOT NULL\n"
                                        "UNION ALL SELECT tags FROM assist_workspace_memory WHERE tags IS NOT NULL";

}  // namespace

StoreWritingNotes::StoreWritingNotes(Store store, Clock clock) : store_(std::move(store)), clock_(std::move(clock)) {}

asio::awaitable<std::optional<WritingNote>> StoreWritingNotes::note(WritingNoteLevel level) {
    auto read = [&level](Connection& db) { return readNoteRow(level, db); };
    co_return co_await store_.read(read);
}

asio::awaitable<void> StoreWritingNotes::setNote(WritingNote note, WritingNoteLevel level) {
    const WritingNote rebuilt = note.normalized();
    // Judged after normalising, since tags such as "###" come to nothing and may leave a note with
    // nothing to store.
    if (rebuilt.isEmpty()) {
        auto remove = [&level](Connection& db) { (void)deleteNoteRow(level, db); };
        co_await store_.write(remove);
        co_return;
    }
    // Reached only by a note that is kept, so an empty one takes no time from the clock.
    const Timestamp now = Timestamp::fromDate(clock_());
    auto save = [&rebuilt, &level, now](Connection& db) {
        writeNoteRow(rebuilt.brief, rebuilt.tags, rebuilt.tone, now, level, db);
    };
    co_await store_.write(save);
}

asio::awaitable<void> StoreWritingNotes::deleteNote(WritingNoteLevel level) {
    auto remove = [&level](Connection& db) { (void)deleteNoteRow(level, db); };
    co_await store_.write(remove);
}

asio::awaitable<std::vector<std::string>> StoreWritingNotes::tagsInUse() {
    auto read = [](Connection& db) {
        return db.fetchAll(kTagsInUse, {}, [](const Row& row) { return row.text(0); });
    };
    const std::vector<std::string> texts = co_await store_.read(read);
    std::map<std::string, int> rows;
    for (const std::string& text : texts) {
        // Decoding drops repeats within a row, so a tag's count is the number of rows that hold
        // it. A text that does not decode gives no tags.
        for (std::string& tag : decodeTags(text)) ++rows[std::move(tag)];
    }
    std::vector<std::pair<std::string, int>> counted(rows.begin(), rows.end());
    // The map's order is by bytes, which for UTF-8 is code-point order; a stable sort keeps it
    // among equal counts.
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // For example, rows with [a, b], [b] and [c, b] count a 1, b 3, c 1, which sorts to b, a, c.
    std::vector<std::string> tags;
    tags.reserve(counted.size());
    for (auto& [tag, count] : counted) tags.push_back(std::move(tag));
    co_return tags;
}

AsyncStream<std::monostate> StoreWritingNotes::changes() {
    auto [stream, continuation] = AsyncStream<std::monostate>::make();
    // Finished before it is handed out, so the reader's first next() already finds the end.
    continuation.finish();
    // The move must be written out: a structured binding is not moved implicitly on return.
    return std::move(stream);
}

}  // namespace velmo
