/*
 * Presents two note stores as one, choosing by the level's kind: thread notes go to one store,
 * every other kind to the other. Only the tag list draws on both.
 */
#include "core/assist/routed_writing_notes.hpp"

#include <algorithm>
#include <utility>

namespace velmo {

RoutedWritingNotes::RoutedWritingNotes(std::shared_ptr<WritingNotesStore> threads,
                                       std::shared_ptr<WritingNotesStore> shared)
    : threads_(std::move(threads)), shared_(std::move(shared)) {}

// Dereferences without a check, so both pointers given to the constructor must be non-null.
WritingNotesStore& RoutedWritingNotes::storeFor(const WritingNoteLevel& level) const noexcept {
    return level.kind() == WritingNoteLevel::Kind::thread ? *threads_ : *shared_;
}

asio::awaitable<std::optional<WritingNote>> RoutedWritingNotes::note(WritingNoteLevel level) {
    // The store is picked while the level is still intact, before it is moved into the call.
    WritingNotesStore& target = storeFor(level);
    co_return co_await target.note(std::move(level));
}

asio::awaitable<void> RoutedWritingNotes::setNote(WritingNote note, WritingNoteLevel level) {
    WritingNotesStore& target = storeFor(level);
    co_await target.setNote(std::move(note), std::move(level));
}

asio::awaitable<void> RoutedWritingNotes::deleteNote(WritingNoteLevel level) {
    WritingNotesStore& target = storeFor(level);
    co_await target.deleteNote(std::move(level));
}

asio::awaitable<std::vector<std::string>> RoutedWritingNotes::tagsInUse() {
    std::vector<std::string> tags = co_await shared_->tagsInUse();
    const std::vector<std::string> threadTags = co_await threads_->tagsInUse();
    for (const std::string& tag : threadTags) {
        // Searching the growing list also drops repeats among the thread tags: a, b and then b, c,
        // c give a, b, c.
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    }
    co_return tags;
}

AsyncStream<std::monostate> RoutedWritingNotes::changes() { return shared_->changes(); }

}  // namespace velmo
