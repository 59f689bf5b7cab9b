#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/assist/writing_note_level.hpp"

namespace velmo {

// The account, thread and space of the text being written; an empty id counts as present.
struct WritingNoteContext {
    std::optional<std::string> accountID{};
    std::optional<std::string> threadID{};
    std::optional<std::string> spaceID{};

    // Thread (with both the account and the thread id), space, account: each only when its ids
    // are present, so a thread id without an account reaches no level.
    [[nodiscard]] std::vector<WritingNoteLevel> levels() const;
    [[nodiscard]] std::optional<WritingNoteLevel> level(WritingNoteLevel::Kind kind) const;

    bool operator==(const WritingNoteContext&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::WritingNoteContext> {
    std::size_t operator()(const velmo::WritingNoteContext& context) const noexcept;
};
