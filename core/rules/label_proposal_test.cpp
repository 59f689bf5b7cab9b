#include "core/rules/label_proposal.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(LabelProposal, CandidateNeedsTwoRecentThreadsMostlyOutsideTheInbox) {
    const struct {
        std::int64_t recent, withoutInbox;
        bool expected;
    } cases[] = {{1, 1, false}, {2, 1, false}, {2, 2, true}, {3, 2, true}, {4, 2, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recent << "/" << c.withoutInbox);
        EXPECT_EQ(LabelProposal::isCandidate(c.recent, c.withoutInbox), c.expected);
    }
}

TEST(LabelProposal, NameWordsProposeAStack) {
    const struct {
        const char* name;
        std::string_view labelName;
        std::optional<Stack> expected;
    } cases[] = {
        {"must-see words come first", "Reply later", Stack::mustSee},
        {"important before updates", "Important updates", Stack::mustSee},
        {"capitals and a slash", "FYI/Receipts", Stack::fyi},
        {"a word and a year", "Newsletters 2024", Stack::low},
        {"capital news", "NEWS", Stack::low},
        {"underscores and dashes separate", "team_action-items", Stack::mustSee},
        {"an emoji separates", "\xF0\x9F\x93\x8C\xEF\xB8\x8Ftodo", Stack::mustSee},
        {"a word that only begins with a listed word", "Newsroom", std::nullopt},
        {"a hyphenated todo is two other words", "To-Do", std::nullopt},
        {"only digits", "2024", std::nullopt},
        {"empty", "", std::nullopt},
        {"an accented word is another word", "Inf\xC3\xB3", std::nullopt},
        {"a decomposed accent keeps its word whole", "Info\xCC\x81", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LabelProposal::stack(c.labelName), c.expected);
    }
}

TEST(LabelProposal, WithoutANameProposalTheMostCommonStackWins) {
    using Counts = std::map<Stack, std::int64_t>;
    const struct {
        const char* name;
        Counts counts;
        Stack expected;
    } cases[] = {
        {"fyi and low tie", {{Stack::fyi, 3}, {Stack::low, 3}}, Stack::fyi},
        {"low alone", {{Stack::low, 1}}, Stack::low},
        {"fyi at zero", {{Stack::fyi, 0}}, Stack::mustSee},
        {"empty", {}, Stack::mustSee},
        {"must see ties with low", {{Stack::mustSee, 2}, {Stack::low, 2}}, Stack::mustSee},
        {"low beats a smaller fyi", {{Stack::mustSee, 1}, {Stack::fyi, 2}, {Stack::low, 5}}, Stack::low},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LabelProposal::stack("Project 7", c.counts), c.expected);
    }
    EXPECT_EQ(LabelProposal::stack("To-Do", Counts{{Stack::low, 4}}), Stack::low);
    EXPECT_EQ(LabelProposal::stack("Receipts", Counts{{Stack::low, 9}}), Stack::fyi);
}

}  // namespace
}  // namespace velmo
