/*
 * Turns a thread's messages and the reader's folding choices into the lines to draw. ThreadFolding
 * is a value: opening and closing return changed copies, and items reads the result together with
 * the anchor, the index where reading starts. items then walks the messages once, asking isOpen
 * whether to fold and continues whether an open one needs its header.
 */
#include "ui/reading/thread_folding.hpp"

#include <algorithm>

namespace velmo {

ThreadFolding ThreadFolding::opening(std::string_view id, const std::vector<ThreadMessage>& messages) const {
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const auto& m) { return m.id == id; });
    if (found == messages.end()) return *this;
    ThreadFolding result = *this;
    const auto index = static_cast<std::size_t>(found - messages.begin());
    // items folds what lies before the anchor without looking at opened, so the message would stay
    // hidden unless showsEarlier is set too. With the first unread at index 2, opening index 0
    // sets it and opening index 3 leaves it as it was.
    if (const auto anchor = ThreadFoldingRule::anchor(messages); anchor && index < *anchor) result.showsEarlier = true;
    result.opened.emplace(id);
    result.closed.erase(std::string(id));
    return result;
}

ThreadFolding ThreadFolding::closing(std::string_view id) const {
    ThreadFolding result = *this;
    result.opened.erase(std::string(id));
    result.closed.emplace(id);
    return result;
}

std::string ThreadItem::id() const {
    if (const auto* m = message()) return m->id;
    return "earlier";
}

const ThreadMessage* ThreadItem::message() const noexcept {
    if (const auto* folded = std::get_if<Folded>(&value)) return &folded->message;
    if (const auto* open = std::get_if<Open>(&value)) return &open->message;
    return nullptr;
}

namespace ThreadFoldingRule {

std::optional<std::size_t> anchor(const std::vector<ThreadMessage>& messages) {
    if (messages.empty()) return std::nullopt;
    const auto unread =
        std::find_if(messages.begin(), messages.end(), [](const auto& m) { return m.summary.isUnread; });
    if (unread != messages.end()) return static_cast<std::size_t>(unread - messages.begin());
    return messages.size() - 1;
}

bool continues(const ThreadMessage& message, const ThreadMessage* previous) {
    if (previous == nullptr) return false;
    if (message.mode != MessageMode::conversation || previous->mode != MessageMode::conversation) return false;
    if (message.summary.isFromMe != previous->summary.isFromMe) return false;
    const auto& from = message.summary.from;
    const auto& previousFrom = previous->summary.from;
    // Two messages that both lack a sender still match; one with and one without do not.
    if (from.has_value() != previousFrom.has_value()) return false;
    if (from && from->email != previousFrom->email) return false;
    const auto gap = message.summary.date - previous->summary.date;
    // Both ends count: 0 s and 600 s run on, 601 s does not, nor does a message dated before the
    // one above it.
    return gap >= std::chrono::system_clock::duration::zero() && gap <= continuationWindow;
}

bool isOpen(const ThreadMessage& message, bool isLast, const ThreadFolding& folding) {
    // opened is checked first, so an id in both sets is open.
    if (folding.opened.contains(message.id)) return true;
    if (folding.closed.contains(message.id)) return false;
    return isLast || message.mode == MessageMode::conversation;
}

std::vector<ThreadItem> items(const std::vector<ThreadMessage>& messages, const ThreadFolding& folding) {
    std::vector<ThreadItem> result;
    const auto start = anchor(messages);
    if (!start) return result;
    std::size_t walkFrom = 0;
    if (*start >= 1 && !folding.showsEarlier) {
        // For one earlier message the card itself is shown; from two on a line gives their count,
        // so an anchor at 4 yields Earlier{4}.
        if (*start == 1) {
            result.push_back(ThreadItem{ThreadItem::Folded{messages.front()}});
        } else {
            result.push_back(ThreadItem{ThreadItem::Earlier{static_cast<int>(*start)}});
        }
        walkFrom = *start;
    }
    const ThreadMessage* previous = nullptr;
    for (std::size_t i = walkFrom; i < messages.size(); ++i) {
        const ThreadMessage& message = messages[i];
        if (isOpen(message, i + 1 == messages.size(), folding)) {
            result.push_back(ThreadItem{ThreadItem::Open{message, !continues(message, previous)}});
            previous = &message;
        } else {
            result.push_back(ThreadItem{ThreadItem::Folded{message}});
            // A folded card breaks the run: continues returns false for a null previous, so the
            // next open message gets its header.
            previous = nullptr;
        }
    }
    return result;
}

}  // namespace ThreadFoldingRule

}  // namespace velmo
