/*
 * Turns the editor's two bounds into a caret and, when the whole selection lies inside the body, a
 * range. The bounds are put in order and checked against the code-point count before they are
 * converted, so bounds that no longer match the body yield less, not a wrong offset.
 */
#include "ui/composer/body_selection.hpp"

#include <algorithm>

#include "platform/text/utf16_ranges.hpp"

namespace velmo {

BodySelection BodySelection::fromEditor(std::string_view body, std::optional<EditorBounds> bounds) {
    if (!bounds) return {};
    const std::size_t lower = std::min(bounds->start, bounds->end);
    const std::size_t upper = std::max(bounds->start, bounds->end);
    const std::size_t count = codePointCount(body);
    BodySelection selection;
    if (lower > count) return selection;
    selection.caret = static_cast<int>(utf16OffsetOfCodePoint(body, lower));
    // Bounds 8 and 40 in a body of 13 code points fail the second test and keep the caret alone;
    // equal bounds fail the first.
    if (upper > lower && upper <= count) {
        selection.range = BodyRange{*selection.caret, static_cast<int>(utf16OffsetOfCodePoint(body, upper))};
    }
    return selection;
}

std::size_t BodySelection::editorOffset(std::string_view body, std::size_t characters) noexcept {
    return codePointsOfCharacters(body, characters);
}

}  // namespace velmo
