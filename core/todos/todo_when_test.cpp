#include "core/todos/todo_when.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace velmo {
namespace {

TEST(TodoWhen, HoldsAMinuteOnlyWithADayAndWithinTheDay) {
    const TodoDay day{2026, 3, 5};
    const struct {
        const char* name;
        std::optional<TodoDay> day;
        std::optional<std::int64_t> minute;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"a minute without a day", std::nullopt, 600, std::nullopt},
        {"below the day", day, -5, 0},
        {"past the day", day, 2000, 1439},
        {"midnight of the next day stays on this one", day, 1440, 1439},
        {"14:30", day, 870, 870},
        {"some time that day", day, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TodoWhen when = TodoWhen::make(c.day, c.minute);
        EXPECT_EQ(when.day(), c.day);
        EXPECT_EQ(when.minute(), c.expected);
    }
    EXPECT_EQ(TodoWhen::make(std::nullopt, 600), TodoWhen::none());
    EXPECT_NE(TodoWhen::make(day), TodoWhen::make(day, 0));
}

}  // namespace
}  // namespace velmo
