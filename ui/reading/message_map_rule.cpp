/*
 * Turns a rail layout and the pane's messages into marks to draw, and pointer positions back into
 * lines and messages. Nothing is stored here: the caller passes the layout and the messages
 * together each time, and the two may disagree on the count while a thread changes. The marks and
 * both label texts therefore fetch a line's messages through the same clamping helper.
 */
#include "ui/reading/message_map_rule.hpp"

#include <algorithm>

namespace velmo::MessageMapRule {

std::optional<MessageMapLayout> layout(int messageCount, double viewHeight) {
    // The layout itself refuses a rail under 2 points, that is a view under 50.
    return MessageMapLayout::make(messageCount, viewHeight - kVerticalRoom);
}

std::span<const ThreadMessage> messagesOf(const MessageMapLayout::Line& line, std::span<const ThreadMessage> messages) {
    const auto count = static_cast<int>(messages.size());
    // Upper is clamped against lower, so the length can't go negative. A line for message 11 up to
    // 12 in a thread of 10 gives 10 and 10, an empty span. The span borrows the caller's messages
    // and must not outlive them.
    const int lower = std::clamp(line.messages.lowerBound, 0, count);
    const int upper = std::clamp(line.messages.upperBound, lower, count);
    return messages.subspan(static_cast<std::size_t>(lower), static_cast<std::size_t>(upper - lower));
}

std::vector<MessageMapMark> marks(const MessageMapLayout& layout, std::span<const ThreadMessage> messages,
                                  const std::set<std::string>& visibleIDs, std::optional<double> focus) {
    std::vector<MessageMapMark> drawn;
    drawn.reserve(layout.lines.size());
    for (const auto& line : layout.lines) {
        const auto run = messagesOf(line, messages);
        const bool seen = std::ranges::any_of(run, [&](const ThreadMessage& m) { return visibleIDs.contains(m.id); });
        // With a focus the distance alone sets the weight, and seen goes only into the mark's
        // flag. Without one the weight is 1 or 0.
        const double weight = focus ? std::clamp(layout.weight(line, *focus), 0.0, 1.0) : (seen ? 1.0 : 0.0);
        const double length = MessageMapLayout::length(weight);
        // The left edge moves so that the right end stays put: length 13 starts at 24 - 4 - 13 =
        // 7, length 8 at 12, and both end at 20.
        drawn.push_back({line.id, kWidth - kTrailingInset - length, line.y, length, seen});
    }
    return drawn;
}

bool isOverRail(const MessageMapLayout& layout, double x, double y, bool isHovered) {
    // The strip starts at x = 7, or at 0 once hovered, so a pointer at 6 keeps a hover but can't
    // begin one.
    const double width = isHovered ? kHoveredHitWidth : kHitWidth;
    return x >= kWidth - width && x <= kWidth && y >= -kHitOverhang && y <= layout.height + kHitOverhang;
}

std::optional<int> revealTarget(const MessageMapLayout& layout, double y) {
    const auto line = layout.lineAt(y);
    if (!line) return std::nullopt;
    return line->messages.lowerBound;
}

std::optional<MessageMapLayout::Line> labelledLine(const MessageMapLayout& layout, std::optional<int> hovered) {
    // An index kept from a longer layout gives no line instead of a read past the end: with 12
    // lines, 11 is the last one accepted.
    if (!hovered || *hovered < 0 || static_cast<std::size_t>(*hovered) >= layout.lines.size()) return std::nullopt;
    return layout.lines[static_cast<std::size_t>(*hovered)];
}

ThreadWording::MapLine label(const ThreadWording& wording, const MessageMapLayout::Line& line,
                             std::span<const ThreadMessage> messages) {
    return wording.mapLine(messagesOf(line, messages), static_cast<std::int64_t>(messages.size()));
}

std::string accessibleTitle(const ThreadWording& wording, const MessageMapLayout::Line& line,
                            std::span<const ThreadMessage> messages) {
    return wording.mapLineAccessibility(messagesOf(line, messages), static_cast<std::int64_t>(messages.size()));
}

}  // namespace velmo::MessageMapRule
