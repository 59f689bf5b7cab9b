#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/writing_tone.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// What the user tells the writing help at one level (a thread, a space or an account): a free
// brief, a few tags and a tone. An empty note stands for no note at its level.
struct WritingNote {
    static constexpr std::size_t tagLimit = 5;
    static constexpr std::size_t tagLengthLimit = 32;  // characters

    std::string brief{};             // as entered, never trimmed
    std::vector<std::string> tags{};  // normalised, in the user's order
    std::optional<WritingTone> tone{};
    std::optional<Timestamp> updatedAt{};  // when its row was last written; none if never stored

    WritingNote() = default;
    // The tags pass through normalizedTags, so every note made here holds normalised tags.
    explicit WritingNote(std::string brief, std::vector<std::string> tags = {},
                         std::optional<WritingTone> tone = std::nullopt,
                         std::optional<Timestamp> updatedAt = std::nullopt);

    // A blank brief, no tags and no tone; `updatedAt` plays no part.
    [[nodiscard]] bool isEmpty() const noexcept;
    // A copy whose tags are normalised again (a note whose fields were set directly).
    [[nodiscard]] WritingNote normalized() const;

    // Trimmed, lower-cased in the root locale, leading "#" removed, words joined by "-", ","
    // and ";" trimmed at both ends, then cut to `tagLengthLimit` characters; none when nothing
    // is left. "  #Client Work," gives "client-work".
    [[nodiscard]] static std::optional<std::string> normalizedTag(std::string_view tag);
    // Each tag normalised in order; those giving none and repeats dropped (the first occurrence
    // keeps its place); at most `tagLimit`, the rest ignored.
    [[nodiscard]] static std::vector<std::string> normalizedTags(const std::vector<std::string>& tags);

    // All four fields: notes differing only in `updatedAt` differ.
    bool operator==(const WritingNote&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::WritingNote> {
    std::size_t operator()(const velmo::WritingNote& note) const noexcept;
};
