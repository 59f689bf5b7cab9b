/*
 * Checks that text is cut into format=flowed lines with the right quote marks, stuffing and soft
 * breaks. Two tables compare whole results, first for short lines that never wrap and then for
 * wrapping at a given width. The last two tests join the pieces of long lines again, so they check
 * that no text is lost without fixing where each break falls.
 */
#include "core/content/flowed_lines.hpp"
#include "platform/text/repeated_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmo {
namespace {

using Lines = std::vector<std::string>;

TEST(FlowedLines, MarksQuotesStuffingAndSignatures) {
    // In "> > x" the depth count stops at the first space, so the depth is 1 and the second mark
    // stays text; quoted pieces are not stuffed. In "> -- " the separator test fails because the
    // depth is not 0, so the trailing space is stripped.
    const struct {
        const char* name;
        std::string_view text;
        Lines expected;
    } cases[] = {
        {"every line ending", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"empty text", "", {""}},
        {"empty lines kept", "a\n\nb\n", {"a", "", "b", ""}},
        {"signature separator keeps its space", "-- ", {"-- "}},
        {"quoted separator loses it", "> -- ", {"> --"}},
        {"quote marks alone", ">>> ", {">>>"}},
        {"trailing spaces removed", "hello   ", {"hello"}},
        {"from line stuffed", "From here", {" From here"}},
        {"leading space stuffed", " indented", {"  indented"}},
        {"spaced quote marks are text", "> > x", {"> > x"}},
        {"depth without a space", ">>x", {">> x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flowedLines(c.text, 72), c.expected);
    }
}

TEST(FlowedLines, WrapsAtTheLastSpaceWithinTheLimit) {
    // At width 72 an unquoted piece holds up to max(72 - 0 - 2, 20, 0 - 72 + 20) = 70 characters,
    // which is exactly these blocks. One quote mark lowers that to 69, so the break moves back to
    // the space ending the 13th block, at 65. At width 10 the floor of 20 applies, and 40 marks
    // raise the limit to 40 - 10 + 20 = 50.
    const std::string blocks = repeatedText("abcd ", 14);  // 70 characters, a space every fifth
    const struct {
        const char* name;
        std::string text;
        int width;
        Lines expected;
    } cases[] = {
        {"unquoted line of 74", blocks + "efgh", 72, {blocks, "efgh"}},
        {"quoted line leaves room for its marks", "> " + blocks + "efgh", 72,
         {"> " + repeatedText("abcd ", 13), "> abcd efgh"}},
        {"a piece starting with From is stuffed", repeatedText("abcd ", 13) + "abc From here", 72,
         {repeatedText("abcd ", 13) + "abc ", " From here"}},
        {"a word too long for a line is kept whole", std::string(100, 'x'), 72, {std::string(100, 'x')}},
        {"a long word breaks at the space after it", std::string(100, 'x') + " tail", 72,
         {std::string(100, 'x') + " ", "tail"}},
        {"nothing to break after the long word", "short " + std::string(100, 'x'), 72,
         {"short ", std::string(100, 'x')}},
        {"no piece reads as a signature separator", "-- " + std::string(100, 'x') + " tail", 72,
         {"-- " + std::string(100, 'x') + " ", "tail"}},
        {"nor a quoted one", "> -- " + std::string(100, 'x'), 72, {"> -- " + std::string(100, 'x')}},
        {"the limit never falls below 20", repeatedText("abcd ", 5) + "efgh", 10, {repeatedText("abcd ", 4), "abcd efgh"}},
        {"quoting past the width widens the piece", std::string(40, '>') + " " + repeatedText("abcd ", 19) + "abcd", 10,
         {std::string(40, '>') + " " + repeatedText("abcd ", 10),
          std::string(40, '>') + " " + repeatedText("abcd ", 9) + "abcd"}},
        // 53 user-perceived characters but 93 code points: it fits.
        {"counts characters, not code points", repeatedText("e\u0301", 40) + " bbbbbbbbbb c", 72,
         {repeatedText("e\u0301", 40) + " bbbbbbbbbb c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flowedLines(c.text, c.width), c.expected);
    }
}

TEST(FlowedLines, FlowsAMegabyteOfQuoteMarks) {
    // The limit here is 500,000 - 72 + 20 = 499,948 for 500,000 characters of text, so one break
    // is enough. With a fixed limit of 20 there would be over 27,000 pieces, each repeating half a
    // million marks.
    const std::string marks(500'000, '>');
    const std::string rest = repeatedText("ab ", 166'666) + "ab";
    const Lines lines = flowedLines(marks + " " + rest, 72);
    ASSERT_EQ(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        // This must hold before the marks are cut off, as substr throws when the line is shorter
        // than they are.
        ASSERT_TRUE(line.starts_with(marks + " "));
        joined += line.substr(marks.size() + 1);
    }
    EXPECT_EQ(joined, rest);
}

TEST(FlowedLines, JoinsBackToTheOriginalLine) {
    const std::string text = repeatedText("Grüße, das ist ein längerer Satz. ", 12) + "Ende";
    const Lines lines = flowedLines(text, 72);
    // With a single line the join below would prove nothing about breaks.
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // The trailing space is the soft break, so the last piece alone must lack it. No piece of
        // this text starts with a space, ">" or "From ", so none is stuffed and plain joining
        // restores the original.
        EXPECT_EQ(lines[i].ends_with(' '), i + 1 < lines.size());
        joined += lines[i];
    }
    EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace velmo
