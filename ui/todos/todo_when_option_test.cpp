/*
 * Checks that changing one field alone makes an option unequal to the original and a separate
 * member of a hash set.
 */
#include "ui/todos/todo_when_option.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velmo {
namespace {

TEST(TodoWhenOption, ComparesAndHashesEveryField) {
    const TodoWhenOption today{.id = "today",
                               .title = "Today",
                               .detail = "Wed 11 Mar",
                               .when = TodoWhen::make(TodoDay{2026, 3, 11})};
    std::vector<TodoWhenOption> changed(5, today);
    changed[0].id = std::string(TodoWhenOption::kTypedID);
    changed[1].title = "Tomorrow";
    changed[2].detail.reset();
    // The same day with a second argument of 540, so just the `when` field tells this option from
    // `today`.
    changed[3].when = TodoWhen::make(TodoDay{2026, 3, 11}, 540);
    changed[4].isCurrent = true;
    // The copy equals `today`, so the set starts with one element and the five changed options
    // bring it to 6.
    std::unordered_set<TodoWhenOption> set{today, TodoWhenOption{today}};
    for (const auto& option : changed) {
        EXPECT_NE(option, today);
        set.insert(option);
    }
    EXPECT_EQ(set.size(), 6u);
}

}  // namespace
}  // namespace velmo
