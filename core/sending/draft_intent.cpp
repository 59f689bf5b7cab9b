/*
 * Hashes a draft intent from the same values its equality compares: the case number and, where the
 * case has them, thread and message.
 */
#include "core/sending/draft_intent.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::DraftIntent>::operator()(const velmo::DraftIntent& intent) const noexcept {
    const std::size_t number = intent.value.index();
    return std::visit(
        [number](const auto& selected) {
            // Only New lacks a threadID, so it hashes to its case number alone; Reply and Forward
            // with equal fields still feed different numbers.
            if constexpr (requires { selected.threadID; }) {
                return velmo::hashFields(number, selected.threadID, selected.message);
            } else {
                return velmo::hashFields(number);
            }
        },
        intent.value);
}
