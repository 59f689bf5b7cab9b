#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/assist/writing_note.hpp"
#include "core/assist/writing_note_level.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The notes of the three levels of one writing context, and how they combine: thread before
// space before account, the most specific level first. An absent slot is no note at that level.
struct WritingNotes {
    using Kind = WritingNoteLevel::Kind;

    // A resolved value and the level it was taken from.
    template <class T>
    struct Sourced {
        T value;
        Kind source;
        bool operator==(const Sourced&) const = default;
    };

    std::optional<WritingNote> thread{};
    std::optional<WritingNote> space{};
    std::optional<WritingNote> account{};

    [[nodiscard]] std::optional<WritingNote>& operator[](Kind kind) noexcept;
    [[nodiscard]] const std::optional<WritingNote>& operator[](Kind kind) const noexcept;

    // The tone of the first of `kinds`, in their order, whose note has one; slots without a note
    // or without a tone do not stop the walk.
    [[nodiscard]] std::optional<Sourced<WritingTone>> firstTone(std::span<const Kind> kinds) const;
    // Over thread, space and account: a level without a tone lets the next one's through.
    [[nodiscard]] std::optional<Sourced<WritingTone>> tone() const;
    // `tone`, or neutral when no level has one.
    [[nodiscard]] WritingTone resolvedTone() const;
    // The tone a level shows as inherited: the first over the levels broader than `kind`.
    [[nodiscard]] std::optional<Sourced<WritingTone>> inheritedTone(Kind kind) const;
    // Every level's brief that holds text, trimmed at both ends, thread first; none overrides another.
    [[nodiscard]] std::vector<Sourced<std::string>> briefs() const;
    // The thread's, then the space's, then the account's tags, a repeat dropped where it repeats.
    [[nodiscard]] std::vector<std::string> allTags() const;
    // For each level broader than `kind`, in order, its tags when it has any.
    [[nodiscard]] std::vector<Sourced<std::vector<std::string>>> inheritedTags(Kind kind) const;
    // Every slot absent or holding an empty note.
    [[nodiscard]] bool isEmpty() const noexcept;

    bool operator==(const WritingNotes&) const = default;

private:
    template <class Self>
    static auto& slot(Self& notes, Kind kind) noexcept {
        switch (kind) {
            case Kind::thread: return notes.thread;
            case Kind::space: return notes.space;
            case Kind::account: break;
        }
        return notes.account;
    }
};

}  // namespace velmo

template <>
struct std::hash<velmo::WritingNotes> {
    std::size_t operator()(const velmo::WritingNotes& notes) const noexcept {
        return velmo::hashFields(notes.thread, notes.space, notes.account);
    }
};

template <class T>
struct std::hash<velmo::WritingNotes::Sourced<T>> {
    std::size_t operator()(const velmo::WritingNotes::Sourced<T>& sourced) const noexcept {
        return velmo::hashFields(sourced.value, sourced.source);
    }
};
