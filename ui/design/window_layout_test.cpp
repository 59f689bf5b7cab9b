#include "ui/design/window_layout.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace velmo {
namespace {

using nlohmann::json;
using Widths = WindowLayout::ColumnWidths;

TEST(WindowLayout, ColumnWidthsWriteOnlyTheWidthsThatAreSet) {
    EXPECT_EQ(json(Widths{}), json::object());
    EXPECT_EQ(json(Widths{.sidebar = 240, .list = std::nullopt}), json::parse(R"({"sidebar": 240.0})"));
    EXPECT_EQ(json::parse(R"({"list": 380.5, "sidebar": null})").get<Widths>(), (Widths{.sidebar = std::nullopt, .list = 380.5}));
    EXPECT_THROW((void)json::parse(R"({"list": true})").get<Widths>(), json::type_error);
}

TEST(WindowLayout, ColumnWidthsRefuseToWriteAWidthThatIsNotFinite) {
    EXPECT_THROW(json(Widths{.sidebar = std::numeric_limits<double>::quiet_NaN(), .list = std::nullopt}), std::domain_error);
    EXPECT_THROW(json(Widths{.sidebar = 200, .list = std::numeric_limits<double>::infinity()}), std::domain_error);
}

TEST(WindowLayout, SidebarIsItsRawText) {
    EXPECT_EQ(json(WindowLayout::Sidebar::compact), json("compact"));
    EXPECT_EQ(json("full").get<WindowLayout::Sidebar>(), WindowLayout::Sidebar::full);
    EXPECT_THROW((void)json("Full").get<WindowLayout::Sidebar>(), json::type_error);
}

}  // namespace
}  // namespace velmo
