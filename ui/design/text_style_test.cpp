/*
 * Pins the text styles to a table of expected values, then checks what is derived from them: the
 * Pango description, the font feature string and the vertical placing of capitals. The first test
 * walks TextStyle::allCases by position, so adding, dropping or moving a style fails until the
 * table follows. The second goes over the same list to hold the monospace rule for every style.
 * The alignment test stands apart and uses plain numbers only.
 */
#include "ui/design/text_style.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TextStyle, HoldsTheElevenStylesInOrder) {
    const struct {
        const char* caseName;
        Typeface typeface;
        double size;
        FontWeight weight;
        int cssWeight;
        double lineSpacing;
    } rows[] = {
        {"display", Typeface::serif, 24, FontWeight::medium, 500, 0},
        {"threadSubject", Typeface::serif, 18, FontWeight::medium, 500, 0},
        {"rowSubjectUnread", Typeface::sans, 13, FontWeight::semibold, 600, 0},
        {"rowSubject", Typeface::sans, 13, FontWeight::regular, 400, 0},
        {"rowSender", Typeface::sans, 13, FontWeight::medium, 500, 0},
        {"answer", Typeface::sans, 15, FontWeight::regular, 400, 0},
        {"rowMatch", Typeface::sans, 13, FontWeight::bold, 700, 0},
        {"metadata", Typeface::sans, 12, FontWeight::regular, 400, 0},
        {"metadataMatch", Typeface::sans, 12, FontWeight::semibold, 600, 0},
        {"body", Typeface::sans, 15, FontWeight::regular, 400, 5},
        {"keyHint", Typeface::mono, 11, FontWeight::regular, 400, 0},
    };
    // An ASSERT, not an EXPECT: if allCases were shorter than the table, the loop would index past
    // its end, so the test has to stop here.
    ASSERT_EQ(std::size(rows), TextStyle::allCases.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const TextStyle& style = TextStyle::allCases[i];
        SCOPED_TRACE(rows[i].caseName);
        EXPECT_EQ(style.caseName(), rows[i].caseName);
        EXPECT_EQ(style.typeface(), rows[i].typeface);
        EXPECT_EQ(style.size(), rows[i].size);
        EXPECT_EQ(style.weight(), rows[i].weight);
        EXPECT_EQ(style.cssWeight(), rows[i].cssWeight);
        EXPECT_EQ(style.lineSpacing(), rows[i].lineSpacing);
    }
    EXPECT_EQ(TextStyle::bodyLineHeight, 1.5);
}

TEST(TextStyle, DescribesItsFontForPangoWithTabularDigitsOnRequest) {
    EXPECT_EQ(TextStyle::rowSubjectUnread.font().pangoDescription(), "sans-serif Semi-Bold 13px");
    EXPECT_EQ(TextStyle::display.font().pangoDescription(), "serif Medium 24px");
    EXPECT_EQ(TextStyle::rowMatch.font().pangoDescription(), "sans-serif Bold 13px");
    // Regular weight is left out of the description, while medium, semibold and bold are named.
    EXPECT_EQ(TextStyle::rowSubject.font().pangoDescription(), "sans-serif 13px");
    EXPECT_EQ(TextStyle::metadata.font().fontFeatures(), "");
    EXPECT_EQ(TextStyle::metadata.font(true).fontFeatures(), "tnum");

    for (const TextStyle& style : TextStyle::allCases) {
        SCOPED_TRACE(style.caseName());
        // Comparing with a bool tests both directions: keyHint must be monospace, and no other
        // style may be.
        const bool mono = style == TextStyle::keyHint;
        EXPECT_EQ(style.typeface() == Typeface::mono, mono);
        EXPECT_EQ(style.font().family == "monospace", mono);
    }
    const FontSpec keyHint = TextStyle::keyHint.font(true);
    // The outer parentheses keep the preprocessor from splitting the braced list into macro
    // arguments at its commas.
    EXPECT_EQ(keyHint, (FontSpec{"monospace", FontWeight::regular, 11, true}));
    EXPECT_EQ(keyHint.pangoDescription(), "monospace 11px");
    EXPECT_EQ(keyHint.fontFeatures(), "tnum");
}

TEST(CapHeightAlignment, CentresCapitalsAloneOrAgainstAnotherStyle) {
    // Alone: the centre of a 20-point view, plus half of a 9-point cap height.
    EXPECT_EQ((CapHeightAlignment{9, std::nullopt}.guide(20, 15)), 14.5);
    // The same style on both sides keeps the first baseline.
    EXPECT_EQ((CapHeightAlignment{9, 9}.guide(20, 15)), 15);
    // A larger style beside a smaller one moves down by half the difference.
    EXPECT_EQ((CapHeightAlignment{17, 9}.guide(30, 22)), 26);
    // The other way round it moves up: 22 + (9 - 17) / 2 = 18.
    EXPECT_EQ((CapHeightAlignment{9, 17}.guide(30, 22)), 18);
}

}  // namespace
}  // namespace velmo
