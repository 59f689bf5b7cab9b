#pragma once
#include <memory>

#include "core/assist/writing_notes_store.hpp"

namespace velmo {

// Thread notes kept in one store, space and account notes in another.
class RoutedWritingNotes final : public WritingNotesStore {
public:
    RoutedWritingNotes(std::shared_ptr<WritingNotesStore> threads, std::shared_ptr<WritingNotesStore> shared);

    [[nodiscard]] asio::awaitable<std::optional<WritingNote>> note(WritingNoteLevel level) override;
    [[nodiscard]] asio::awaitable<void> setNote(WritingNote note, WritingNoteLevel level) override;
    [[nodiscard]] asio::awaitable<void> deleteNote(WritingNoteLevel level) override;
    // `shared`'s tags, then those of `threads` not listed yet; asked one after the other.
    [[nodiscard]] asio::awaitable<std::vector<std::string>> tagsInUse() override;
    // `shared`'s changes; `threads` is not watched.
    [[nodiscard]] AsyncStream<std::monostate> changes() override;

    [[nodiscard]] const std::shared_ptr<WritingNotesStore>& threads() const noexcept { return threads_; }
    [[nodiscard]] const std::shared_ptr<WritingNotesStore>& shared() const noexcept { return shared_; }

private:
    [[nodiscard]] WritingNotesStore& storeFor(const WritingNoteLevel& level) const noexcept;

    std::shared_ptr<WritingNotesStore> threads_;
    std::shared_ptr<WritingNotesStore> shared_;
};

}  // namespace velmo
