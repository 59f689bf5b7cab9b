/*
 * Loads a context's notes by awaiting note() for each level in turn and filing the result under
 * its kind.
 */
#include "core/assist/writing_notes_store.hpp"

namespace velmo {

asio::awaitable<WritingNotes> WritingNotesStore::notes(WritingNoteContext context) {
    WritingNotes loaded;
    for (const WritingNoteLevel& level : context.levels()) {
        std::optional<WritingNote> found = co_await note(level);
        loaded[level.kind()] = std::move(found);
    }
    co_return loaded;
}

}  // namespace velmo
