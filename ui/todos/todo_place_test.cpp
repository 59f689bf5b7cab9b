/*
 * Pins the exact heading of both places, so changed wording fails here.
 */
#include "ui/todos/todo_place.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(TodoPlace, IsTitledTodayOrToDos) {
    EXPECT_EQ(title(TodoPlace::today), "Today");
    EXPECT_EQ(title(TodoPlace::todos), "To-dos");
}

}  // namespace
}  // namespace velmo
