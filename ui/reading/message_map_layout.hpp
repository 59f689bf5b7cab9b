#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace velmo {

// The geometry of the message map beside a long thread: one 2-point mark per message, or per run
// of neighbouring messages when the rail is too short, with hit-testing and the magnifier's
// lengths. Made afresh whenever the rail's height or the thread's message count changes.
struct MessageMapLayout {
    // The marks are this far apart when there is room.
    static constexpr double kPreferredPitch = 8;
    // Marks never come closer than this; beyond it, neighbouring messages share a mark.
    static constexpr double kMinimumPitch = 4;
    // Every mark is this high, which is where the 2 in `height` and the 1 in `line(at:)` come from.
    static constexpr double kMarkHeight = 2;

    struct Line {
        // Message indexes from `lowerBound` up to, not including, `upperBound`; never empty.
        struct Messages {
            int lowerBound = 0;
            int upperBound = 0;

            [[nodiscard]] bool contains(int index) const noexcept { return lowerBound <= index && index < upperBound; }

            bool operator==(const Messages&) const = default;
        };

        int id = 0;  // the mark's index from 0 at the top
        Messages messages;
        double y = 0;  // the mark's top, `id` × pitch

        bool operator==(const Line&) const = default;
    };

    std::vector<Line> lines;  // top to bottom; their ranges follow one another and end at the count
    double pitch = kPreferredPitch;
    double height = 0;  // (lines − 1) × pitch + 2

    // None for fewer than three messages or a height under 2 points (or not a number): the map is
    // not shown then.
    [[nodiscard]] static std::optional<MessageMapLayout> make(int messageCount, double height);

    // How close a mark is to the reading position `focus`, counted in messages (3.5 is the middle
    // of the fourth): a bell over the marks, 1 at the focus and about 0.46 two marks away.
    [[nodiscard]] double weight(const Line& line, double focus) const noexcept;
    // A mark's length for its weight: 8 points at weight 0 or less, up to 13 at weight 1.
    [[nodiscard]] static double length(double weight) noexcept;
    // The line whose range holds the message index, or none.
    [[nodiscard]] std::optional<Line> lineContaining(int messageIndex) const noexcept;
    // The nearest line to a position in points from the top of the marks; positions above or below
    // the marks give the first or the last line. None only without lines or for a position that is
    // not a number.
    [[nodiscard]] std::optional<Line> lineAt(double y) const noexcept;

    bool operator==(const MessageMapLayout&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::MessageMapLayout::Line> {
    std::size_t operator()(const velmo::MessageMapLayout::Line& line) const noexcept;
};

template <>
struct std::hash<velmo::MessageMapLayout> {
    std::size_t operator()(const velmo::MessageMapLayout& layout) const noexcept;
};
