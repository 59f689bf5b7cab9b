/*
 * Checks the clamping of negative counts and the exact wording of both texts, including which
 * counts are left out.
 */
#include "ui/reading/tracking_report.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TrackingReport, StoresNegativeCountsAsZero) {
    // Each count is clamped on its own, so the negative one leaves the 5 untouched.
    const TrackingReport report(-1, 5);
    EXPECT_EQ(report.pixels, 0);
    EXPECT_EQ(report.links, 5);
    EXPECT_FALSE(report.isEmpty());
    EXPECT_TRUE(TrackingReport(-3, -2).isEmpty());
}

TEST(TrackingReport, WordsItsCounts) {
    // A zero count drops its part together with the comma, and 1000 stays without a separator.
    const struct {
        const char* name;
        TrackingReport report;
        const char* summary;
    } cases[] = {
        {"both, singular and plural", {3, 1}, "3 tracking pixels, 1 tracked link"},
        {"one pixel, links", {1, 2}, "1 tracking pixel, 2 tracked links"},
        {"only links: no leading separator", {0, 2}, "2 tracked links"},
        {"only a pixel", {1, 0}, "1 tracking pixel"},
        {"no digit grouping", {1000, 0}, "1000 tracking pixels"},
        {"empty", {0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.report.summary(), c.summary);
        // For the empty row this expects the prefix with nothing after it.
        EXPECT_EQ(c.report.accessibilityLabel(), std::string("Tracking blocked: ") + c.summary);
    }
    EXPECT_EQ(TrackingReport::title, "Tracking blocked");
}

}  // namespace
}  // namespace velmo
