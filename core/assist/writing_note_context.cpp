/*
 * Turns the ids of a context into the note levels they reach, from the most specific to the
 * broadest. level() searches the list that levels() builds, so the rule for which ids a level
 * needs stands in one place.
 */
#include "core/assist/writing_note_context.hpp"

#include <algorithm>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::vector<WritingNoteLevel> WritingNoteContext::levels() const {
    std::vector<WritingNoteLevel> reached;
    if (accountID && threadID) reached.push_back(WritingNoteLevel::thread(*accountID, *threadID));
    if (spaceID) reached.push_back(WritingNoteLevel::space(*spaceID));
    if (accountID) reached.push_back(WritingNoteLevel::account(*accountID));
    return reached;
}

std::optional<WritingNoteLevel> WritingNoteContext::level(WritingNoteLevel::Kind kind) const {
    const std::vector<WritingNoteLevel> reached = levels();
    // levels() adds at most one level of each kind, so the first match is the only one.
    const auto found = std::find_if(reached.begin(), reached.end(),
                                    [kind](const WritingNoteLevel& each) { return each.kind() == kind; });
    if (found == reached.end()) return std::nullopt;
    return *found;
}

}  // namespace velmo

std::size_t std::hash<velmo::WritingNoteContext>::operator()(const velmo::WritingNoteContext& context) const noexcept {
    return velmo::hashFields(context.accountID, context.threadID, context.spaceID);
}
