#pragma once
#include "core/assist/writing_notes_store.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The writing notes in the mail database, one row per level (writing_note_rows.hpp). Holds no
// state: every operation is one access of the store, and `clock` stamps each write.
class StoreWritingNotes final : public WritingNotesStore {
public:
    explicit StoreWritingNotes(Store store, Clock clock = systemClock());

    [[nodiscard]] asio::awaitable<std::optional<WritingNote>> note(WritingNoteLevel level) override;
    // The brief is stored unchanged, the tags normalised; the note's own `updatedAt` is ignored.
    [[nodiscard]] asio::awaitable<void> setNote(WritingNote note, WritingNoteLevel level) override;
    [[nodiscard]] asio::awaitable<void> deleteNote(WritingNoteLevel level) override;
    // Counted by rows over the three tables; equal counts in ascending code-point order; a row
    // whose tags do not read adds nothing.
    [[nodiscard]] asio::awaitable<std::vector<std::string>> tagsInUse() override;
    // Ends at once: the database announces no changes here.
    [[nodiscard]] AsyncStream<std::monostate> changes() override;

    [[nodiscard]] const Store& store() const noexcept { return store_; }

private:
    Store store_;
    Clock clock_;
};

}  // namespace velmo
