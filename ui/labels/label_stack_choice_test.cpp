/*
 * Checks the chooser's list against a table of titles, keys and stacks, and then the lookup by
 * key. The list is compared position by position, so its order is fixed along with its contents.
 * Each row is also run in both directions, from choice to stack and from stack back to choice.
 */
#include "ui/labels/label_stack_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace velmo {
namespace {

TEST(LabelStackChoice, ListsTheStacksThenNotInInboxWithTitlesAndKeys) {
    const struct {
        LabelStackChoice choice;
        const char* title;
        const char* key;
        std::optional<Stack> inboxStack;
    } expected[] = {
        {LabelStackChoice::stack(Stack::mustSee), "Must see", "1", Stack::mustSee},
        {LabelStackChoice::stack(Stack::fyi), "FYI", "2", Stack::fyi},
        {LabelStackChoice::stack(Stack::low), "Low priority", "3", Stack::low},
        {LabelStackChoice::notInInbox(), "Not in inbox", "0", std::nullopt},
    };
    const std::vector<LabelStackChoice>& all = LabelStackChoice::all();
    // The test stops here on a size mismatch, because the loop uses positions of all to index
    // expected.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(all[i], expected[i].choice);
        EXPECT_EQ(all[i].title(), expected[i].title);
        EXPECT_EQ(all[i].key(), expected[i].key);
        EXPECT_EQ(all[i].inboxStack(), expected[i].inboxStack);
        EXPECT_EQ(LabelStackChoice::forInboxStack(expected[i].inboxStack), expected[i].choice);
    }
    // Comparing addresses proves that a second call returns the same vector, not an equal copy.
    EXPECT_EQ(&LabelStackChoice::all(), &all);
    // The set drops duplicates, so an unchanged size means no two choices are equal.
    const std::unordered_set<LabelStackChoice> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size());
}

TEST(LabelStackChoice, FromKeyTakesOnlyAnExactKey) {
    const struct {
        const char* key;
        std::optional<LabelStackChoice> expected;
    } cases[] = {
        {"0", LabelStackChoice::notInInbox()},
        {"1", LabelStackChoice::stack(Stack::mustSee)},
        {"3", LabelStackChoice::stack(Stack::low)},
        {"4", std::nullopt},
        {"01", std::nullopt},
        {"", std::nullopt},
        {"a", std::nullopt},
    };
    // A numeric parse would read "01" as 1; comparing the whole text rejects it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.key + "\"");
        EXPECT_EQ(LabelStackChoice::fromKey(c.key), c.expected);
    }
}

}  // namespace
}  // namespace velmo
