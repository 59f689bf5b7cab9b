/*
 * Pins the key arithmetic for appended, inserted and moved steps, and the display order that the
 * keys produce. The expected keys are halves and whole numbers, which a double holds exactly, so
 * plain equality is enough.
 */
#include "core/todos/todo_step_order.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(TodoStepOrder, GivesKeysAtTheEndAndBetweenNeighbours) {
    EXPECT_EQ(TodoStepOrder::keyAtEnd({}), 1);
    EXPECT_EQ(TodoStepOrder::keyAtEnd({1, 2}), 3);
    // The largest key counts and not the last one: 5 + 1, although 2 ends the list.
    EXPECT_EQ(TodoStepOrder::keyAtEnd({5, 2}), 6);
    EXPECT_EQ(TodoStepOrder::key(std::nullopt, std::nullopt), 1);
    EXPECT_EQ(TodoStepOrder::key(std::nullopt, 3), 2);
    EXPECT_EQ(TodoStepOrder::key(3, std::nullopt), 4);
    EXPECT_EQ(TodoStepOrder::key(1, 2), 1.5);
}

TEST(TodoStepOrder, KeysAMovedStepByItsPlaceAmongTheOthers) {
    const std::vector<double> keys{1, 2, 3};
    // `to` counts places with the step already taken out, so for three steps 2 is the end. The
    // only step moved to 1 finds no neighbours left and gets the starting key 1, whatever its old
    // key of 7.
    const struct {
        const char* name;
        std::ptrdiff_t from, to;
        std::vector<double> keys;
        std::optional<double> expected;
    } cases[] = {
        {"first to the end", 0, 2, keys, 4},
        {"last to the front", 2, 0, keys, 0},
        {"last between the first two", 2, 1, keys, 1.5},
        {"first between the other two", 0, 1, keys, 2.5},
        {"to a negative index is to the front", 2, -4, keys, 0},
        {"far past the end", 0, 9, keys, 4},
        {"staying put", 1, 1, keys, std::nullopt},
        {"from past the end", 3, 0, keys, std::nullopt},
        {"from a negative index", -1, 0, keys, std::nullopt},
        {"the only step", 0, 1, {7}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoStepOrder::keyForMove(c.from, c.to, c.keys), c.expected);
    }
}

TEST(TodoStepOrder, SortsByKeyWithNoneAsZeroThenCreationThenID) {
    const auto step = [](std::string id, std::optional<double> key, std::int64_t created) {
        return Todo{.id = std::move(id), .createdAt = Timestamp{created}, .updatedAt = Timestamp{created},
                    .parentID = "p", .sortKey = key};
    };
    const std::vector<Todo> sorted = TodoStepOrder::sorted(
        {step("one", 1, 1), step("half", 0.5, 1), step("b-late", 2, 9), step("none", std::nullopt, 5),
         step("b", 2, 3), step("a", 2, 3)});
    std::vector<std::string> ids;
    for (const Todo& todo : sorted) ids.push_back(todo.id);
    // "none" counts as 0 and precedes 0.5. Three steps share key 2: those made at 3 come before
    // the one made at 9, and "a" precedes "b" by id.
    EXPECT_EQ(ids, (std::vector<std::string>{"none", "half", "one", "a", "b", "b-late"}));
}

}  // namespace
}  // namespace velmo
