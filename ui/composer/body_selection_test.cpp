/*
 * Checks the conversions between code points, UTF-16 units and characters on bodies that begin
 * with an emoji, where the units compared give different numbers. One test runs a table of bounds
 * through fromEditor, the other moves a character cursor through editorOffset.
 */
#include "ui/composer/body_selection.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo {
namespace {

using Bounds = BodySelection::EditorBounds;

TEST(BodySelection, ReportsTheEditorsSelectionInUTF16Units) {
    // The waving hand is one code point of two UTF-16 units.
    const std::string body = "\xF0\x9F\x91\x8B hello world";
    // The body has 13 code points and 14 UTF-16 units, so an expected offset after the emoji is
    // one higher than the bound it comes from: 8 and 13 become 9 and 14.
    const struct {
        const char* name;
        std::optional<Bounds> bounds;
        std::optional<BodyRange> range;
        std::optional<int> caret;
    } cases[] = {
        {"a word after the emoji", Bounds{8, 13}, BodyRange{9, 14}, 9},
        {"bounds in the other order", Bounds{13, 8}, BodyRange{9, 14}, 9},
        {"a bare caret sets no selection", Bounds{2, 2}, std::nullopt, 3},
        {"a caret at the end", Bounds{13, 13}, std::nullopt, 14},
        {"a selection past the end keeps only its start", Bounds{8, 40}, std::nullopt, 9},
        {"a start past the end sets nothing", Bounds{40, 41}, std::nullopt, std::nullopt},
        {"no selection sets nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the rows share the same two expectations.
        SCOPED_TRACE(c.name);
        const BodySelection selection = BodySelection::fromEditor(body, c.bounds);
        EXPECT_EQ(selection.range, c.range);
        EXPECT_EQ(selection.caret, c.caret);
    }
}

TEST(BodySelection, PutsACharacterCursorAfterWholeCharacters) {
    // A thumbs-up with a skin tone: one character, two code points.
    const std::string body = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok";
    EXPECT_EQ(BodySelection::editorOffset(body, 0), 0u);
    // One step crosses both code points of the emoji, so 1 gives 2. The space after it adds one,
    // and the five code points of the whole body are the limit for 999.
    EXPECT_EQ(BodySelection::editorOffset(body, 1), 2u);
    EXPECT_EQ(BodySelection::editorOffset(body, 2), 3u);
    EXPECT_EQ(BodySelection::editorOffset(body, 999), 5u) << "past the end is the end";
    EXPECT_EQ(BodySelection::editorOffset("", 3), 0u);
}

}  // namespace
}  // namespace velmo
