/*
 * Checks the parsers, the formatters and the activation memory of the window steps on plain
 * values, so no window or session is set up. Refused inputs stand beside accepted ones to pin the
 * border between them.
 */
#include "ui/debug/window_steps.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(WindowSteps, AResizeTakesExactlyTwoNumbers) {
    const struct {
        const char* argument;
        std::optional<Size> size;
    } cases[] = {
        {"1200x800", Size{1200, 800}},
        {"1200xaxb800", Size{1200, 800}},
        {"640.5x480", Size{640.5, 480}},
        {"1200", std::nullopt},
        {"axb", std::nullopt},
        {"1200x800x600", std::nullopt},
        {"x800", std::nullopt},
    };
    // The argument is printed on failure because all the cases share this one line.
    for (const auto& each : cases) EXPECT_EQ(resizeArgument(each.argument), each.size) << each.argument;
}

TEST(WindowSteps, ASweepVisitsEveryEighthWidthUpToItsEnd) {
    const auto sweep = ResizeSweep::parse("900,1000");
    ASSERT_TRUE(sweep);
    const auto widths = sweep->widths();
    // 900 + 12 · 8 = 996 is the last width within 1000, so i runs from 0 to 12.
    ASSERT_EQ(widths.size(), 13u);
    EXPECT_EQ(widths.front(), 900);
    EXPECT_EQ(widths[1], 908);
    // A step of 8 does not land on 1000, which is left out.
    EXPECT_EQ(widths.back(), 996);

    const ResizeSweep down{.from = 1000, .to = 900};
    EXPECT_EQ(down.widths(), (std::vector<double>{1000, 992, 984, 976, 968, 960, 952, 944, 936, 928, 920, 912, 904}));
    // Equal ends must give one width, not an empty sweep.
    const ResizeSweep still{.from = 900, .to = 900};
    EXPECT_EQ(still.widths(), (std::vector<double>{900}));
    const ResizeSweep landing{.from = 900, .to = 916};
    EXPECT_EQ(landing.widths(), (std::vector<double>{900, 908, 916}));
    // Each width is FROM + i·step, so a fractional start adds up no error.
    const ResizeSweep fractional{.from = 0.1, .to = 800};
    // i = 99 gives 792.1, and the next width, 800.1, is past the end.
    EXPECT_DOUBLE_EQ(fractional.widths().back(), 0.1 + 99 * 8);
}

TEST(WindowSteps, ASweepNeedsTwoNumbers) {
    // The empty piece and "a" are dropped before the count, so exactly two numbers remain.
    EXPECT_EQ(ResizeSweep::parse("900,,a,1000"), (ResizeSweep{.from = 900, .to = 1000}));
    EXPECT_FALSE(ResizeSweep::parse("900"));
    EXPECT_FALSE(ResizeSweep::parse("900,1000,1100"));
    // Only a comma parts the numbers here, while resizeArgument would accept this same text.
    EXPECT_FALSE(ResizeSweep::parse("900x1000"));
}

TEST(WindowSteps, TheSweepReportReadsTheSortedDurations) {
    const ResizeSweep sweep{.from = 900, .to = 1000};
    // Twenty durations, 1 ms to 20 ms, given out of order.
    std::vector<double> durations;
    // The descending order shows that report sorts: unsorted, index 10 would hold 10 ms instead of
    // the expected 11 ms.
    for (int ms = 20; ms >= 1; --ms) durations.push_back(ms / 1000.0);
    EXPECT_EQ(sweep.report(durations), "Resize 900 to 1000: 20 steps, median 11.0 ms, p95 20.0 ms, slowest 20.0 ms");
    EXPECT_EQ(sweep.report({0.0042}), "Resize 900 to 1000: 1 steps, median 4.2 ms, p95 4.2 ms, slowest 4.2 ms");
    EXPECT_FALSE(sweep.report({}));
    // Thirteen: the median is the seventh, p95 the thirteenth.
    std::vector<double> thirteen;
    for (int ms = 1; ms <= 13; ++ms) thirteen.push_back(ms / 1000.0);
    EXPECT_EQ(sweep.report(thirteen), "Resize 900 to 1000: 13 steps, median 7.0 ms, p95 13.0 ms, slowest 13.0 ms");
}

TEST(WindowSteps, ScrollTargetsReadTheirWords) {
    EXPECT_EQ(listScrollTarget("end", 1000), 1000);
    EXPECT_EQ(listScrollTarget("middle", 1000), 500);
    // Case matters, and a number is just another word to the list, whereas settingsScrollFraction
    // below reads it.
    for (const char* other : {"top", "End", "0.5", "x"}) EXPECT_EQ(listScrollTarget(other, 1000), 0) << other;

    EXPECT_EQ(settingsScrollFraction("end"), 1.0);
    EXPECT_EQ(settingsScrollFraction("middle"), 0.5);
    EXPECT_EQ(settingsScrollFraction("0.25"), 0.25);
    EXPECT_EQ(settingsScrollFraction("a quarter"), 0);
    // The leading space makes this no decimal number, so the result is the fallback 0 and not
    // 0.25.
    EXPECT_EQ(settingsScrollFraction(" 0.25"), 0);
}

TEST(WindowSteps, AScrollerLineTruncatesItsSize) {
    // The width 320.9 would round to 321, so it tells truncation from rounding.
    EXPECT_EQ(scrollerLine("GtkScrolledWindow", 320.9, 612.2, "GtkScrollbar"), "GtkScrolledWindow 320x612: GtkScrollbar");
    EXPECT_EQ(scrollerLine("GtkScrolledWindow", 0, 0, std::nullopt), "GtkScrolledWindow 0x0: none");
}

TEST(WindowSteps, ActivateBackGivesTheSavedWindowBackOnce) {
    ActivationHistory history;
    EXPECT_FALSE(history.takeBack());  // "activate:back" before any other: nothing
    history.broughtForward(42);
    // The second call replaces the first with no takeBack between them, so 42 is gone for good.
    history.broughtForward(43);
    EXPECT_EQ(history.takeBack(), 43u);
    EXPECT_FALSE(history.takeBack());
    // Storing "no active window" leaves nothing to give back, just like a history that was never
    // filled.
    history.broughtForward(std::nullopt);
    EXPECT_FALSE(history.takeBack());
}

}  // namespace
}  // namespace velmo
