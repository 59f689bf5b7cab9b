/*
 * Checks panel sizes with 8 of inset on each edge, so both dimensions grow by 16.
 */
#include "ui/trays/tray_panel_size.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TrayPanelSize, ThePanelIsAtLeast240WideUnlessGivenAWidthAndAlwaysAsTallAsItsContent) {
    EXPECT_EQ(TrayPanelSize::of({100, 50}, std::nullopt), (Size{240, 66}));
    EXPECT_EQ(TrayPanelSize::of({300, 50}, std::nullopt), (Size{316, 66}));
    // The content would need 516, yet the given 392 wins; only the height follows the content.
    EXPECT_EQ(TrayPanelSize::of({500, 50}, 392), (Size{392, 66}));
    EXPECT_EQ(TrayPanelSize::of({100, 0}, 392), (Size{392, 16}));
    EXPECT_EQ(TrayPanelSize::contentWidth(392), 376);
}

}  // namespace
}  // namespace velmo
