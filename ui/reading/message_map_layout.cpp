/*
 * Turns a message count and a rail height into evenly spaced marks, and answers which mark belongs
 * to a message, a position or a reading focus. Making a layout first narrows the pitch and then,
 * at the smallest pitch, lets neighbouring messages share marks. The lookups and the magnifier
 * work from the finished lines and pitch, so they need no knowledge of which case applied. A
 * layout without lines is valid and gives no line and weight 0.
 */
#include "ui/reading/message_map_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::optional<MessageMapLayout> MessageMapLayout::make(int messageCount, double height) {
    // `!(height >= 2)` also refuses a height that is not a number.
    if (messageCount < 3 || !(height >= kMarkHeight)) return std::nullopt;
    // 64 bits, because the products of line index and count below would overflow a 32-bit int from
    // about 46,000 messages on.
    const std::int64_t n = messageCount;
    // n marks span n − 1 pitches plus the height of the last mark.
    const auto fits = [&](double pitch) { return static_cast<double>(n - 1) * pitch + kMarkHeight <= height; };

    MessageMapLayout layout;
    std::int64_t lineCount = n;
    if (fits(kPreferredPitch)) {
        layout.pitch = kPreferredPitch;
    } else {
        // Rounded down to whole points: 3 messages in 17 points give 15 / 2 = 7.5, so 7. The lower
        // limit can lift the pitch above what fits, hence the second test.
        layout.pitch = std::max(kMinimumPitch, std::floor((height - kMarkHeight) / static_cast<double>(n - 1)));
        if (!fits(layout.pitch)) {
            // Here (n − 1) × 4 + 2 > height, so fewer lines than messages.
            layout.pitch = kMinimumPitch;
            // 9.9 points give floor(7.9 / 4) + 1 = 2 lines. The height is at least one mark, so
            // there is at least one line.
            lineCount = static_cast<std::int64_t>(std::floor((height - kMarkHeight) / kMinimumPitch)) + 1;
        }
    }

    layout.lines.reserve(static_cast<std::size_t>(lineCount));
    for (std::int64_t i = 0; i < lineCount; ++i) {
        const std::int64_t lower = i * n / lineCount;
        const std::int64_t upper = std::max(lower + 1, (i + 1) * n / lineCount);
        layout.lines.push_back(Line{static_cast<int>(i), {static_cast<int>(lower), static_cast<int>(upper)},
                                    static_cast<double>(i) * layout.pitch});
    }
    // Measured from the lines made, so it can be less than the height asked for: 2 lines at pitch
    // 4 take 6 points.
    layout.height = static_cast<double>(lineCount - 1) * layout.pitch + kMarkHeight;
    return layout;
}

double MessageMapLayout::weight(const Line& line, double focus) const noexcept {
    if (lines.empty()) return 0;
    // The last upper bound is the message count. Dividing by messages per line turns the distance
    // into marks, so the bell is equally wide on screen when marks are shared.
    const double messagesPerLine = static_cast<double>(lines.back().messages.upperBound) /
                                   static_cast<double>(lines.size());
    const double centre = (line.messages.lowerBound + line.messages.upperBound) / 2.0;
    const double distance = std::abs(centre - focus) / messagesPerLine;
    // A bell with a spread of 1.6 marks: 2 × 1.6² = 5.12.
    return std::exp(-distance * distance / 5.12);
}

double MessageMapLayout::length(double weight) noexcept {
    // `!(weight > 0)` also gives the shortest mark for a weight that is not a number.
    if (!(weight > 0)) return 8;
    return 8 + 5 * std::min(1.0, weight);
}

std::optional<MessageMapLayout::Line> MessageMapLayout::lineContaining(int messageIndex) const noexcept {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const Line& line) { return line.messages.contains(messageIndex); });
    if (found == lines.end()) return std::nullopt;
    return *found;
}

std::optional<MessageMapLayout::Line> MessageMapLayout::lineAt(double y) const noexcept {
    if (lines.empty() || std::isnan(y)) return std::nullopt;
    // std::round takes halves away from zero; clamping in doubles keeps far positions from overflowing.
    const double index = std::round((y - kMarkHeight / 2) / pitch);
    const double last = static_cast<double>(lines.size() - 1);
    return lines[static_cast<std::size_t>(std::clamp(index, 0.0, last))];
}

}  // namespace velmo

// Covers the same fields as the defaulted comparison, as unordered containers need equal values to
// have equal hashes. The layout's hash below does likewise.
std::size_t std::hash<velmo::MessageMapLayout::Line>::operator()(
    const velmo::MessageMapLayout::Line& line) const noexcept {
    return velmo::hashFields(line.id, line.messages.lowerBound, line.messages.upperBound, line.y);
}

std::size_t std::hash<velmo::MessageMapLayout>::operator()(const velmo::MessageMapLayout& layout) const noexcept {
    return velmo::hashFields(layout.lines, layout.pitch, layout.height);
}
