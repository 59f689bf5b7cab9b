/*
 * Computes the palette's sizes and scroll offsets from section and command counts with fixed
 * header and row heights. The position functions walk the sections in display order, so their
 * results hold only while the views draw those same heights. A keyboard move takes two steps: one
 * function picks a target and updates the caller's last highlight, the other turns that target
 * into an offset. No state is kept here between calls.
 */
#include "ui/palette/palette_geometry.hpp"

#include <algorithm>

namespace velmo {

double PaletteGeometry::listMaxHeight(double contentHeight) noexcept {
    // A content height of 400 leaves 200; below 314 the result stays at 114, and from 561 on at
    // 361.
    return std::min(std::max(contentHeight - kPanelTop - kPanelChrome, kLeastListHeight), kMostListHeight);
}

double PaletteGeometry::contentHeight(const std::vector<PaletteSection>& sections) noexcept {
    // An index one past the last section gives the top of a header that would follow, which is the
    // total height.
    return headerTop(sections, sections.size());
}

double PaletteGeometry::listHeight(const std::vector<PaletteSection>& sections, double limit) noexcept {
    return std::min(limit, contentHeight(sections));
}

double PaletteGeometry::panelWidth(double contentWidth) noexcept {
    // Content narrower than both insets together, 48, gives 0 instead of a negative width.
    return std::max(0.0, std::min(kPanelMaxWidth, contentWidth - 2 * kPanelSideInset));
}

double PaletteGeometry::headerTop(const std::vector<PaletteSection>& sections, std::size_t section) noexcept {
    double top = 0;
    // With sections of 2 and 3 commands, section 1 starts at 28 + 76 = 104, and any index from 2
    // on gives 246.
    for (std::size_t index = 0; index < std::min(section, sections.size()); ++index) {
        top += kHeaderHeight + kRowHeight * static_cast<double>(sections[index].commands.size());
    }
    return top;
}

std::optional<double> PaletteGeometry::rowTop(const std::vector<PaletteSection>& sections,
                                              const std::string& commandID) {
    double top = 0;
    for (const PaletteSection& section : sections) {
        top += kHeaderHeight;
        for (const PaletteCommand& command : section.commands) {
            if (command.id == commandID) return top;
            top += kRowHeight;
        }
    }
    return std::nullopt;
}

double PaletteGeometry::revealing(double top, double height, double offset, double viewHeight) noexcept {
    if (top < offset) return top;
    if (top + height > offset + viewHeight) return top + height - viewHeight;
    return offset;
}

PaletteGeometry::Scroll PaletteGeometry::afterKeyboardMove(const std::vector<PaletteSection>& sections,
                                                           const std::optional<std::string>& highlighted,
                                                           std::optional<std::string>& lastHighlight) {
    if (!highlighted) return {};
    std::optional<std::size_t> position;
    std::optional<std::size_t> lastPosition;
    std::size_t index = 0;
    for (const PaletteSection& section : sections) {
        for (const PaletteCommand& command : section.commands) {
            // Positions count commands across section borders, so moves between sections compare
            // correctly.
            if (command.id == *highlighted) position = index;
            if (lastHighlight && command.id == *lastHighlight) lastPosition = index;
            ++index;
        }
    }
    // Must follow the loop, which still needs the previous highlight.
    lastHighlight = highlighted;
    if (position) {
        if (*position == 0) return {.kind = Scroll::Kind::top};
        if (lastPosition && *position < *lastPosition) {
            for (std::size_t section = 0; section < sections.size(); ++section) {
                const auto& commands = sections[section].commands;
                if (!commands.empty() && commands.front().id == *highlighted) {
                    return {.kind = Scroll::Kind::header, .section = section};
                }
            }
        }
    }
    // Also reached for a highlight no section lists; the offset then stays unchanged.
    return {.kind = Scroll::Kind::row, .commandID = *highlighted};
}

double PaletteGeometry::offsetFor(const Scroll& scroll, const std::vector<PaletteSection>& sections, double offset,
                                  double viewHeight) {
    switch (scroll.kind) {
        case Scroll::Kind::none: return offset;
        case Scroll::Kind::top: return 0;
        case Scroll::Kind::header:
            return revealing(headerTop(sections, scroll.section), kHeaderHeight, offset, viewHeight);
        case Scroll::Kind::row:
            if (const auto top = rowTop(sections, scroll.commandID)) {
                return revealing(*top, kRowHeight, offset, viewHeight);
            }
            return offset;
    }
    return offset;
}

// Five entries need 196, but a host 250 high holds them to 150. The floor of 120 applies to the
// limit, not the result: one entry still takes 36.
double PaletteGeometry::quickSwitchListHeight(std::size_t entries, double hostHeight) noexcept {
    const double content =
        std::max(0.0, static_cast<double>(entries) * kQuickSwitchEntryHeight - kQuickSwitchGap);
    const double room = hostHeight - 48;
    return std::min(content, std::max(room - 52, 3 * kQuickSwitchEntryHeight));
}

}  // namespace velmo
