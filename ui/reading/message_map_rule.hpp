#pragma once
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ui/reading/message_map_layout.hpp"
#include "ui/reading/thread_message.hpp"
#include "ui/reading/thread_wording.hpp"

namespace velmo {

// One drawn mark of the message map: a capsule 2 points high whose right end sits 4 points inside
// the rail's trailing edge.
struct MessageMapMark {
    int line = 0;
    double x = 0;  // the capsule's left edge, from the rail's leading edge
    double y = 0;
    double length = 0;
    bool isSeen = false;  // drawn dark: one of its messages is on screen

    bool operator==(const MessageMapMark&) const = default;
};

// What the message map view draws and where its pointer lands, as plain arithmetic over the
// layout, the pane's messages, the visible ids and the reading position.
namespace MessageMapRule {

inline constexpr double kWidth = 24;
// The rail leaves this much of the view's height free, half above and half below.
inline constexpr double kVerticalRoom = 48;
inline constexpr double kTrailingInset = 4;
inline constexpr double kHitWidth = 17;
inline constexpr double kHoveredHitWidth = 24;
// The pointer still finds the first and last lines this far above and below the marks.
inline constexpr double kHitOverhang = 6;
// The hover label's trailing edge stands this far left of the rail's.
inline constexpr double kLabelInset = 28;
inline constexpr std::string_view accessibleLabel = "Messages";
inline constexpr std::string_view lineHint = "Jumps to the message";

// The rail for a thread of `messageCount` messages in a view `viewHeight` points tall; none for two
// messages or fewer, or a view under 50 points.
[[nodiscard]] std::optional<MessageMapLayout> layout(int messageCount, double viewHeight);

// The line's messages that the thread holds now: its range cut to the message count.
[[nodiscard]] std::span<const ThreadMessage> messagesOf(const MessageMapLayout::Line& line,
                                                       std::span<const ThreadMessage> messages);

// The marks in line order. Without a reading position a seen line is long and the rest short;
// with one, length follows the distance to it while the colour still tells what is on screen.
[[nodiscard]] std::vector<MessageMapMark> marks(const MessageMapLayout& layout, std::span<const ThreadMessage> messages,
                                                const std::set<std::string>& visibleIDs, std::optional<double> focus);

// Whether a pointer at (x, y) in the rail's coordinates is over the rail: a strip at its trailing
// edge, wider while hovered, reaching the overhang above and below the marks.
[[nodiscard]] bool isOverRail(const MessageMapLayout& layout, double x, double y, bool isHovered);

// The first message of the line under `y`, the one a click there reveals.
[[nodiscard]] std::optional<int> revealTarget(const MessageMapLayout& layout, double y);

// The hovered line while `hovered` still names a line of this layout; none otherwise.
[[nodiscard]] std::optional<MessageMapLayout::Line> labelledLine(const MessageMapLayout& layout,
                                                                std::optional<int> hovered);

// The floating label's texts and the line's accessible title, for the messages the thread holds.
[[nodiscard]] ThreadWording::MapLine label(const ThreadWording& wording, const MessageMapLayout::Line& line,
                                           std::span<const ThreadMessage> messages);
[[nodiscard]] std::string accessibleTitle(const ThreadWording& wording, const MessageMapLayout::Line& line,
                                          std::span<const ThreadMessage> messages);

}  // namespace MessageMapRule

}  // namespace velmo
