#include "ui/window/window_regions.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using R = WindowRegion;

TEST(WindowRegionsTest, F6TriesEveryOtherRegionOnceInTheWindowsOrderGoingRound) {
    const struct {
        const char* name;
        std::optional<R> current;
        bool forward;
        std::vector<R> tried;
    } cases[] = {
        {"sidebar on", R::sidebar, true, {R::list, R::pane, R::titleBar}},
        {"list on", R::list, true, {R::pane, R::titleBar, R::sidebar}},
        {"title bar on, round to the sidebar", R::titleBar, true, {R::sidebar, R::list, R::pane}},
        {"list back", R::list, false, {R::sidebar, R::titleBar, R::pane}},
        {"sidebar back, round to the title bar", R::sidebar, false, {R::titleBar, R::pane, R::list}},
        {"from none on", std::nullopt, true, {R::sidebar, R::list, R::pane, R::titleBar}},
        {"from none back", std::nullopt, false, {R::titleBar, R::pane, R::list, R::sidebar}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(regionsAfter(c.current, c.forward), c.tried);
    }
}

}  // namespace
}  // namespace velmo
