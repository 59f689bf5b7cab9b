#pragma once
// The memory texts of the writing help as the brief of a level's writing-note row: both memory
// stores read, save and delete through these, leaving the row's tags and tone as they find them.
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

#include "core/assist/assist_note.hpp"
#include "core/assist/writing_note_level.hpp"
#include "platform/async/clock.hpp"

namespace velmo {
class Store;
}

namespace velmo::detail {

// None when the level has no row or its brief is blank; the brief as stored otherwise.
asio::awaitable<std::optional<AssistNote>> readLevelMemory(Store& store, WritingNoteLevel level, Clock clock);
// One write: the row keeps its tags and tone and takes the text (empty when blank) as its brief;
// a row left with nothing is deleted.
asio::awaitable<void> saveLevelMemory(Store& store, std::string text, WritingNoteLevel level, Clock clock);
// The whole row goes, tags and tone included.
asio::awaitable<void> deleteLevelMemory(Store& store, WritingNoteLevel level);

}  // namespace velmo::detail
