/*
 * Makes the levels a writing note can belong to, checks numbers meant as kinds, and hashes levels.
 * A kind's number is also the index of its alternative in the variant, so the two orders must
 * change together.
 */
#include "core/assist/writing_note_level.hpp"

#include <utility>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::optional<WritingNoteLevel::Kind> WritingNoteLevel::kindFromRaw(int raw) noexcept {
    // Checked before the cast, which would otherwise give a Kind with no name for 3 or -1.
    if (raw < 0 || raw >= static_cast<int>(allKinds.size())) return std::nullopt;
    return static_cast<Kind>(raw);
}

WritingNoteLevel WritingNoteLevel::thread(std::string accountID, std::string thread) {
    return {Thread{std::move(accountID), std::move(thread)}};
}

WritingNoteLevel WritingNoteLevel::space(std::string spaceID) { return {Space{std::move(spaceID)}}; }

WritingNoteLevel WritingNoteLevel::account(std::string accountID) { return {Account{std::move(accountID)}}; }

}  // namespace velmo

std::size_t std::hash<velmo::WritingNoteLevel>::operator()(const velmo::WritingNoteLevel& level) const noexcept {
    using velmo::WritingNoteLevel;
    // The index goes into the hash because a space "x" and an account "x" carry the same id text.
    const std::size_t index = level.value.index();
    if (const auto* thread = std::get_if<WritingNoteLevel::Thread>(&level.value)) {
        return velmo::hashFields(index, thread->accountID, thread->thread);
    }
    if (const auto* space = std::get_if<WritingNoteLevel::Space>(&level.value)) {
        return velmo::hashFields(index, space->spaceID);
    }
    return velmo::hashFields(index, std::get<WritingNoteLevel::Account>(level.value).accountID);
}
