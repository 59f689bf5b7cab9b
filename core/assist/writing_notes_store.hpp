#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/assist/writing_note.hpp"
#include "core/assist/writing_note_context.hpp"
#include "core/assist/writing_note_level.hpp"
#include "core/assist/writing_notes.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

// Where the writing notes are kept, one note per level. Failures of the store are thrown to the
// caller unchanged; nothing is cached.
class WritingNotesStore {
public:
    virtual ~WritingNotesStore() = default;

    // The level's stored note, or none.
    [[nodiscard]] virtual asio::awaitable<std::optional<WritingNote>> note(WritingNoteLevel level) = 0;
    // Stores the note as the level's, or deletes the level's note when the note is empty.
    [[nodiscard]] virtual asio::awaitable<void> setNote(WritingNote note, WritingNoteLevel level) = 0;
    // A level without a note is no error.
    [[nodiscard]] virtual asio::awaitable<void> deleteNote(WritingNoteLevel level) = 0;
    // Every tag of any stored note, once each, the most used first.
    [[nodiscard]] virtual asio::awaitable<std::vector<std::string>> tagsInUse() = 0;
    // A signal after changes the store announces.
    [[nodiscard]] virtual AsyncStream<std::monostate> changes() = 0;

    // The notes of every level the context reaches, read one level after the other; the first
    // failure ends the load and is thrown, nothing partial is returned. A context that reaches
    // no level gives three absent slots without asking the store.
    [[nodiscard]] asio::awaitable<WritingNotes> notes(WritingNoteContext context);
};

}  // namespace velmo
