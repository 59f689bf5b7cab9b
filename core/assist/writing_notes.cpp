/*
 * Combines the notes of the levels in two ways: a tone comes from the first level that has one,
 * while briefs and tags are gathered across levels. Lookups go through operator[], which hands out
 * the slot itself, and the walks follow WritingNoteLevel::allKinds, so the order of that list
 * decides precedence. The inherited variants walk just the tail of the list that broaderThan cuts
 * off.
 */
#include "core/assist/writing_notes.hpp"

#include <algorithm>
#include <array>

#include "core/assist/assist_text.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// The kinds broader than `kind`, from the nearest out.
std::span<const WritingNoteLevel::Kind> broaderThan(WritingNoteLevel::Kind kind) noexcept {
    // Relies on each kind's numeric value being its index in allKinds. The last kind gives an
    // offset equal to the size, which subspan accepts, so the result is empty.
    return std::span(WritingNoteLevel::allKinds).subspan(static_cast<std::size_t>(kind) + 1);
}

}  // namespace

std::optional<WritingNote>& WritingNotes::operator[](Kind kind) noexcept { return slot(*this, kind); }

const std::optional<WritingNote>& WritingNotes::operator[](Kind kind) const noexcept { return slot(*this, kind); }

std::optional<WritingNotes::Sourced<WritingTone>> WritingNotes::firstTone(std::span<const Kind> kinds) const {
    for (const Kind kind : kinds) {
        const std::optional<WritingNote>& note = (*this)[kind];
        if (note && note->tone) return Sourced<WritingTone>{*note->tone, kind};
    }
    return std::nullopt;
}

std::optional<WritingNotes::Sourced<WritingTone>> WritingNotes::tone() const {
    return firstTone(WritingNoteLevel::allKinds);
}

WritingTone WritingNotes::resolvedTone() const {
    const auto found = tone();
    return found ? found->value : WritingTone::neutral;
}

std::optional<WritingNotes::Sourced<WritingTone>> WritingNotes::inheritedTone(Kind kind) const {
    return firstTone(broaderThan(kind));
}

std::vector<WritingNotes::Sourced<std::string>> WritingNotes::briefs() const {
    std::vector<Sourced<std::string>> found;
    for (const Kind kind : WritingNoteLevel::allKinds) {
        const std::optional<WritingNote>& note = (*this)[kind];
        if (note && holdsText(note->brief)) {
            found.push_back({std::string(trimWhitespaceAndNewlines(note->brief)), kind});
        }
    }
    return found;
}

std::vector<std::string> WritingNotes::allTags() const {
    std::vector<std::string> joined;
    for (const Kind kind : WritingNoteLevel::allKinds) {
        const std::optional<WritingNote>& note = (*this)[kind];
        if (!note) continue;
        for (const std::string& tag : note->tags) {
            // Exact comparison, first place kept: thread tags a, b and account tags b, c give a,
            // b, c.
            if (std::find(joined.begin(), joined.end(), tag) == joined.end()) joined.push_back(tag);
        }
    }
    return joined;
}

std::vector<WritingNotes::Sourced<std::vector<std::string>>> WritingNotes::inheritedTags(Kind kind) const {
    std::vector<Sourced<std::vector<std::string>>> found;
    for (const Kind broader : broaderThan(kind)) {
        const std::optional<WritingNote>& note = (*this)[broader];
        // Unlike allTags, a tag held by two broader levels is listed under both.
        if (note && !note->tags.empty()) found.push_back({note->tags, broader});
    }
    return found;
}

bool WritingNotes::isEmpty() const noexcept {
    return std::all_of(WritingNoteLevel::allKinds.begin(), WritingNoteLevel::allKinds.end(), [this](Kind kind) {
        const std::optional<WritingNote>& note = (*this)[kind];
        // A slot holding an empty note counts as empty here, though operator== still tells it from
        // an absent one.
        return !note || note->isEmpty();
    });
}

}  // namespace velmo
