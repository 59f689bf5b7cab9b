/*
 * Builds the English sentences that triage shows after an action or a failure. Both title
 * functions visit the variant inside the action and choose the words for its type at compile time,
 * looking up space ids through one helper that has a fallback word. The detail line works from the
 * failure's reason instead of its action. No state is kept between calls, so the same arguments
 * give the same text.
 */
#include "ui/triage/triage_wording.hpp"

#include <type_traits>
#include <variant>

#include "ui/wording/count_phrase.hpp"

namespace velmo::TriageWording {
namespace {

// Returns a copy, so the name doesn't depend on the map living on. The caller supplies the
// fallback because the sentences differ: a notice reads "Added 3 to space", a failure "Couldn’t
// add to the space".
std::string nameOf(const SpaceNames& names, const std::string& spaceID, std::string_view unknown) {
    const auto found = names.find(spaceID);
    return found == names.end() ? std::string(unknown) : found->second;
}

}  // namespace

// Only a size of exactly one takes the wording without a number. An empty receipt therefore reads
// as several, "Archived 0".
std::string noticeTitle(const ThreadActionReceipt& receipt, const Locale& locale, const SpaceNames& spaceNames) {
    const bool one = receipt.threads.size() == 1;
    const std::string count = wholeNumber(static_cast<std::int64_t>(receipt.threads.size()), locale);
    // Both wordings are built before this chooses between them, so each must be valid to build
    // whatever the count is.
    const auto pick = [one](std::string single, std::string several) { return one ? single : several; };
    return std::visit(
        [&](const auto& action) -> std::string {
            using A = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<A, ThreadAction::Snooze>) {
                return pick("Moved to Later", "Moved " + count + " to Later");
            } else if constexpr (std::is_same_v<A, ThreadAction::AddToSpace>) {
                const std::string name = nameOf(spaceNames, action.spaceID, "space");
                return pick("Added to " + name, "Added " + count + " to " + name);
            } else if constexpr (std::is_same_v<A, ThreadAction::RemoveFromSpace>) {
                const std::string name = nameOf(spaceNames, action.spaceID, "space");
                return pick("Removed from " + name, "Removed " + count + " from " + name);
            } else if constexpr (std::is_same_v<A, ThreadAction::Archive>) {
                return pick("Archived", "Archived " + count);
            } else if constexpr (std::is_same_v<A, ThreadAction::Trash>) {
                return pick("Moved to Trash", "Moved " + count + " to Trash");
            } else if constexpr (std::is_same_v<A, ThreadAction::MarkRead>) {
                return pick("Marked read", "Marked " + count + " read");
            } else if constexpr (std::is_same_v<A, ThreadAction::MarkUnread>) {
                return pick("Marked unread", "Marked " + count + " unread");
            } else if constexpr (std::is_same_v<A, ThreadAction::ReturnToInbox>) {
                return pick("Moved to Inbox", "Moved " + count + " to Inbox");
            } else {
                // The condition depends on the visited type, so it is checked only when this
                // branch is compiled for one. A new kind of action without a branch above stops
                // the build here instead of being announced as an unsubscribe.
                static_assert(std::is_same_v<A, ThreadAction::Unsubscribe>);
                return pick("Unsubscribing", "Unsubscribing from " + count);
            }
        },
        receipt.action.value);
}

// Several failures may come from different actions, so the heading gives only their number. That
// number has no locale grouping: 1234 failures read "1234 changes", where a notice in en_US would
// write "1,234".
std::optional<std::string> failureTitle(const std::vector<ThreadActionFailure>& failures,
                                        const SpaceNames& spaceNames) {
    if (failures.empty()) return std::nullopt;
    if (failures.size() > 1) return std::to_string(failures.size()) + " changes didn’t go through";
    // Exactly one failure is left at this point, so the first one speaks for the whole list. The
    // lambda's declared return type turns the plain literals and the joined strings into one type,
    // as std::visit requires.
    return std::visit(
        [&](const auto& action) -> std::string {
            using A = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<A, ThreadAction::Snooze>) {
                return "Couldn’t snooze";
            } else if constexpr (std::is_same_v<A, ThreadAction::AddToSpace>) {
                return "Couldn’t add to " + nameOf(spaceNames, action.spaceID, "the space");
            } else if constexpr (std::is_same_v<A, ThreadAction::RemoveFromSpace>) {
                return "Couldn’t remove from " + nameOf(spaceNames, action.spaceID, "the space");
            } else if constexpr (std::is_same_v<A, ThreadAction::Archive>) {
                return "Couldn’t archive";
            } else if constexpr (std::is_same_v<A, ThreadAction::Trash>) {
                return "Couldn’t move to Trash";
            } else if constexpr (std::is_same_v<A, ThreadAction::MarkRead>) {
                return "Couldn’t mark as read";
            } else if constexpr (std::is_same_v<A, ThreadAction::MarkUnread>) {
                return "Couldn’t mark as unread";
            } else if constexpr (std::is_same_v<A, ThreadAction::ReturnToInbox>) {
                return "Couldn’t move to Inbox";
            } else {
                static_assert(std::is_same_v<A, ThreadAction::Unsubscribe>);
                return "Couldn’t unsubscribe";
            }
        },
        failures.front().action.value);
}

std::optional<std::string> failureDetail(const std::vector<ThreadActionFailure>& failures) {
    if (failures.empty()) return std::nullopt;
    std::string detail;
    // Only the first failure's reason is told, even when later ones differ. Each text ends in a
    // space because the closing sentence is appended directly to it.
    switch (failures.front().reason) {
        case ThreadActionFailure::Reason::refused: detail = "The mail server didn’t accept it. "; break;
        case ThreadActionFailure::Reason::unreachable: detail = "The mail server couldn’t be reached. "; break;
        case ThreadActionFailure::Reason::unsubscribeFailed:
            detail = "The sender’s unsubscribe address didn’t answer. ";
            break;
    }
    detail += failures.size() == 1 ? "The thread is back as it was." : "The threads are back as they were.";
    return detail;
}

}  // namespace velmo::TriageWording
