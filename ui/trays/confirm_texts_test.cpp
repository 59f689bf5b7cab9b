/*
 * Checks all three texts for a named space, and the wording of the question when the name is
 * unknown.
 */
#include "ui/trays/confirm_texts.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ConfirmTexts, TheRemoveSpaceQuestionNamesTheSpaceOrSaysThisSpace) {
    EXPECT_EQ(ConfirmTexts::removeSpace("Work"),
              (ConfirmTexts{"Remove Work?", "The space and its rules leave the sidebar. Its mail stays in All and in Gmail.",
                            "Remove space"}));
    // The title is enough here, since the other two texts do not depend on the name.
    EXPECT_EQ(ConfirmTexts::removeSpace(std::nullopt).title, "Remove this space?");
}

}  // namespace
}  // namespace velmo
