/*
 * Makes writing notes whose tags share one spelling, so that tags typed in different ways compare
 * equal. The constructor sends its tags through normalizedTags, which asks normalizedTag for one
 * at a time, and normalized() works by running the constructor again. Assigning to a field
 * directly skips all this.
 */
#include "core/assist/writing_note.hpp"

#include <algorithm>
#include <utility>

#include "core/assist/assist_text.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

std::string_view withoutLeadingHashes(std::string_view text) {
    // A "#" carrying a mark is a character of its own, not a hash.
    while (!text.empty() && graphemePrefixLength(text, 1) == 1 && text.front() == '#') text.remove_prefix(1);
    return text;
}

std::string_view trimmedOfListSeparators(std::string_view text) {
    const auto first = text.find_first_not_of(",;");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(",;") - first + 1);
}

}  // namespace

WritingNote::WritingNote(std::string brief, std::vector<std::string> tags, std::optional<WritingTone> tone,
                         std::optional<Timestamp> updatedAt)
    : brief(std::move(brief)), tags(normalizedTags(tags)), tone(tone), updatedAt(updatedAt) {}

// Looks at the tags as they stand: a tag "###" assigned directly makes the note count as filled
// until it is normalised.
bool WritingNote::isEmpty() const noexcept { return !holdsText(brief) && tags.empty() && !tone; }

WritingNote WritingNote::normalized() const { return WritingNote(brief, tags, tone, updatedAt); }

std::optional<std::string> WritingNote::normalizedTag(std::string_view tag) {
    const std::string lowered = lowercased(trimWhitespaceAndNewlines(tag));
    // Hashes go before separators, so "#,x" ends as "x". Both locals are named because the trimmed
    // views point into them.
    const std::string joined = joinedWords(withoutLeadingHashes(lowered), "-");
    const std::string_view trimmed = trimmedOfListSeparators(joined);
    if (trimmed.empty()) return std::nullopt;
    // The cut comes last, so the joining hyphens count towards the limit.
    return std::string(trimmed.substr(0, graphemePrefixLength(trimmed, tagLengthLimit)));
}

std::vector<std::string> WritingNote::normalizedTags(const std::vector<std::string>& tags) {
    std::vector<std::string> taken;
    for (const std::string& tag : tags) {
        // Counts kept tags, not inputs, so blanks and repeats use up no place.
        if (taken.size() == tagLimit) break;
        std::optional<std::string> normalized = normalizedTag(tag);
        if (!normalized || std::find(taken.begin(), taken.end(), *normalized) != taken.end()) continue;
        taken.push_back(std::move(*normalized));
    }
    return taken;
}

}  // namespace velmo

std::size_t std::hash<velmo::WritingNote>::operator()(const velmo::WritingNote& note) const noexcept {
    // The hash takes the tone as its raw text, beside the other three fields that equality
    // compares.
    const std::optional<std::string_view> tone =
        note.tone ? std::optional<std::string_view>(velmo::rawValue(*note.tone)) : std::nullopt;
    return velmo::hashFields(note.brief, note.tags, tone, note.updatedAt);
}
