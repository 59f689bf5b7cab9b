#include "ui/trays/tray_pointer.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TrayPointer, OnlyAMoveAfterTheFirstReportCounts) {
    TrayPointer pointer;
    pointer.report(Point{10, 20});  // the tray opened under a resting pointer
    EXPECT_FALSE(pointer.hasMoved);
    pointer.report(Point{10, 20});  // the same place again
    pointer.report(std::nullopt);   // it left
    EXPECT_FALSE(pointer.hasMoved);
    pointer.report(Point{10, 21});
    EXPECT_TRUE(pointer.hasMoved);
    EXPECT_EQ(pointer.last->y, 21);
}

}  // namespace
}  // namespace velmo
