/*
 * Judges measured widgets and writes each fault as one line of text. textFault weighs one text's
 * measurements and liesOutside compares two rectangles, both forgiving kLayoutTolerance, while
 * intersection cuts a rectangle down to a clip. layoutFindingLine takes a LayoutFinding whose
 * fault is already chosen and formats it with the helpers in the unnamed namespace. The functions
 * share no state.
 */
#include "ui/debug/layout_walk.hpp"

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

constexpr std::size_t kFindingTextCharacters = 60;

// At most kFindingTextCharacters code points of the UTF-8 text, each control character a space, so a
// finding stays one line.
std::string findingText(std::string_view text) {
    std::string shown;
    std::size_t characters = 0;
    for (const char c : text) {
        // UTF-8 bytes of the form 10xxxxxx continue a character, so only starting bytes count. The
        // cut falls before the 61st start: no character is split, and a text of exactly 60 gets no
        // ellipsis.
        const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!continues && characters++ == kFindingTextCharacters) {
            shown += "…";
            break;
        }
        // Without the cast, a signed char would make the bytes of "é" negative, below 0x20, and
        // turn them into spaces.
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    return shown;
}

long roundedPoints(double value) { return std::lround(value); }

std::string layoutRectText(const Rect& rect) {
    return std::to_string(roundedPoints(rect.origin.x)) + "," + std::to_string(roundedPoints(rect.origin.y)) + " " +
           std::to_string(roundedPoints(rect.size.width)) + "x" + std::to_string(roundedPoints(rect.size.height));
}

}  // namespace

std::optional<LayoutFault> textFault(const TextMeasure& text) noexcept {
    if (text.ellipsized && !text.ellipsisAsked) return LayoutFault::ellipsized;
    // The room counts only when it would have held the whole text, not merely more of it.
    if (text.ellipsized && text.naturalWidth <= text.allocated.width + text.roomBeside + kLayoutTolerance) {
        return LayoutFault::ellipsizedWithRoom;
    }
    // An ellipsis drawn on purpose already says the text goes on; wrapped text fits its width.
    const double shown = text.ellipsized || text.wraps ? text.allocated.width : std::max(text.allocated.width, text.naturalWidth);
    if (!text.ellipsized && !text.wraps && text.naturalWidth > text.allocated.width + kLayoutTolerance) return LayoutFault::cut;
    // Catches clipping by ancestors or the window. The tolerance matters here too: 120 needed,
    // 119.6 allocated and visible gives 120.1, not below 120.
    if (text.visibleWidth + kLayoutTolerance < shown) return LayoutFault::cut;
    // Tested before the height, so a text with both faults reports the split word.
    if (text.wraps && text.splitsWord) return LayoutFault::wordSplit;
    if (text.wraps && !text.ellipsized && text.heightForWidth > text.allocated.height + kLayoutTolerance) {
        return LayoutFault::heightCut;
    }
    return std::nullopt;
}

bool liesOutside(const Rect& child, const Rect& parent) noexcept {
    // Each edge has its own tolerance, so a child may be up to one point wider than its parent in
    // all.
    return child.origin.x + kLayoutTolerance < parent.origin.x || child.origin.y + kLayoutTolerance < parent.origin.y ||
           child.origin.x + child.size.width > parent.origin.x + parent.size.width + kLayoutTolerance ||
           child.origin.y + child.size.height > parent.origin.y + parent.size.height + kLayoutTolerance;
}

Rect intersection(const Rect& rect, const Rect& clip) noexcept {
    const double left = std::max(rect.origin.x, clip.origin.x);
    const double top = std::max(rect.origin.y, clip.origin.y);
    const double right = std::min(rect.origin.x + rect.size.width, clip.origin.x + clip.size.width);
    const double bottom = std::min(rect.origin.y + rect.size.height, clip.origin.y + clip.size.height);
    // Rectangles that only touch count as apart. Returning here keeps the size from going
    // negative.
    if (right <= left || bottom <= top) return Rect{{left, top}, {0, 0}};
    return Rect{{left, top}, {right - left, bottom - top}};
}

std::string layoutFindingLine(std::string_view view, double windowWidth, const LayoutFinding& finding) {
    std::string line = std::string(view) + " " + std::to_string(roundedPoints(windowWidth)) + ": " + std::string(rawValue(finding.fault));
    const std::string text = findingText(finding.text);
    const std::string name = findingText(finding.name);
    if (!text.empty()) line += " \"" + text + "\"";
    // Compared after cleaning and cutting, so a name that would print the same as the text is not
    // written twice.
    if (!name.empty() && name != text) line += " named \"" + name + "\"";
    if (finding.fault == LayoutFault::outsideParent) {
        line += " at " + layoutRectText(finding.bounds) + " of " + layoutRectText(finding.parent);
    } else {
        line += " drawn " + std::to_string(roundedPoints(finding.drawn)) + " of " + std::to_string(roundedPoints(finding.needed));
    }
    return line + " in " + finding.path;
}

}  // namespace velmo
