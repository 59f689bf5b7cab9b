#pragma once
// The rows of the writing notes, one per level: assist_thread_memory for a thread,
// assist_space_memory for a space, assist_workspace_memory for an account. `body` holds the brief
// as given, `tags` the normalised list as a compact JSON array (NULL when empty), `tone` the raw
// text (NULL when none). The memory stores share these rows and these operations.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/writing_note.hpp"
#include "core/assist/writing_note_level.hpp"

namespace velmo {

class Connection;

// The level's note, read by primary key inside the caller's read; damaged tags read as none,
// an unknown tone as no tone. Throws the database's error.
[[nodiscard]] std::optional<WritingNote> readNoteRow(const WritingNoteLevel& level, Connection& db);
// Inserts the level's row or replaces its body, time, tags and tone all at once (an empty list or
// no tone clears the stored one), inside the caller's write. `tags` are already normalised.
void writeNoteRow(const std::string& brief, const std::vector<std::string>& tags, std::optional<WritingTone> tone,
                  Timestamp updatedAt, const WritingNoteLevel& level, Connection& db);
// True when a row was deleted.
bool deleteNoteRow(const WritingNoteLevel& level, Connection& db);

// Compact JSON, "[]" (logged) should the list not encode.
[[nodiscard]] std::string encodeTags(const std::vector<std::string>& tags);
// A JSON array of strings, normalised; anything else gives no tags.
[[nodiscard]] std::vector<std::string> decodeTags(std::string_view text);

}  // namespace velmo
