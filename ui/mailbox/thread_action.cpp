/*
 * Holds the menu titles and the hashes of an action, its receipt, its outcome and its failure.
 * Titles and hashes both start from the index of the alternative a variant holds, so the order of
 * alternatives in the header matters here. The receipt, outcome and failure hashes build on the
 * hashes of the values nested in them.
 */
#include "ui/mailbox/thread_action.hpp"

#include <type_traits>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::string_view ThreadAction::menuTitle() const noexcept {
    // Listed in the order of the variant's alternatives: Snooze has index 4 and finds the fifth
    // title. The assertion below compares only the counts, so swapping two alternatives means
    // swapping their titles too.
    static constexpr std::string_view kTitles[] = {
        "Archive", "Move to Trash", "Mark as Read",      "Mark as Unread", "Snooze",
        "Move to Inbox", "Add to Space", "Remove from Space", "Unsubscribe",
    };
    static_assert(std::size(kTitles) == std::variant_size_v<decltype(value)>);
    return kTitles[value.index()];
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadAction>::operator()(const velmo::ThreadAction& action) const noexcept {
    using A = velmo::ThreadAction;
    const std::size_t number = action.value.index();
    return std::visit(
        [number](const auto& found) {
            using T = std::decay_t<decltype(found)>;
            if constexpr (std::is_same_v<T, A::Snooze>) {
                return velmo::hashFields(number, found.until.time_since_epoch().count());
            } else if constexpr (std::is_same_v<T, A::AddToSpace> || std::is_same_v<T, A::RemoveFromSpace>) {
                // Both carry just a space id; the leading number, 6 or 7, keeps them apart.
                return velmo::hashFields(number, found.spaceID);
            } else {
                return velmo::hashFields(number);
            }
        },
        action.value);
}

std::size_t std::hash<velmo::ThreadActionReceipt>::operator()(const velmo::ThreadActionReceipt& r) const noexcept {
    return velmo::hashFields(r.id, r.action, r.threads, r.undoableUntil.time_since_epoch().count());
}

std::size_t std::hash<velmo::ThreadActionOutcome>::operator()(const velmo::ThreadActionOutcome& o) const noexcept {
    using O = velmo::ThreadActionOutcome;
    const std::size_t number = o.value.index();
    if (const auto* done = std::get_if<O::Done>(&o.value)) return velmo::hashFields(number, done->receipt);
    if (const auto* unavailable = std::get_if<O::Unavailable>(&o.value)) {
        return velmo::hashFields(number, unavailable->sentence);
    }
    // Only Unchanged gets here, and it has no payload to add.
    return velmo::hashFields(number);
}

std::size_t std::hash<velmo::ThreadActionFailure>::operator()(const velmo::ThreadActionFailure& f) const noexcept {
    return velmo::hashFields(f.id, f.thread, f.action, f.reason);
}
