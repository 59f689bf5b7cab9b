/*
 * Maps a key stroke to an action in two steps: special keys are settled first, then text keys,
 * with Shift or through a table of plain keys. Whatever matches nothing gives no action.
 */
#include "ui/reading/thread_command.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmo::ThreadCommand {

std::optional<ThreadPaneAction> action(const InboxKey& key, bool shift) {
    if (const auto* special = std::get_if<InboxKey::Special>(&key.value)) {
        if (*special == InboxKey::Special::delete_ && !shift) return ThreadPaneAction::trash;
        return std::nullopt;
    }
    // Special keys have returned by now, so the key must hold its text here.
    const auto& character = std::get<std::string>(key.value);
    if (shift) {
        if (character == "r") return ThreadPaneAction::replyAll;
        return std::nullopt;
    }
    static constexpr std::pair<std::string_view, ThreadPaneAction> kPlain[] = {
        {"a", ThreadPaneAction::archive}, {"u", ThreadPaneAction::toggleRead}, {"s", ThreadPaneAction::snooze},
        {" ", ThreadPaneAction::addToSpace}, {"r", ThreadPaneAction::reply}, {"f", ThreadPaneAction::forward},
    };
    // Whole strings are compared, so "ar" matches neither "a" nor "r" and an empty text finds
    // nothing.
    for (const auto& [text, action] : kPlain) {
        if (character == text) return action;
    }
    return std::nullopt;
}

}  // namespace velmo::ThreadCommand
