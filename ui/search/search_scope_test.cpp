/*
 * Checks the fixed names of search scopes and the row tags of thread locations, two sets of words
 * that are close but not equal: the scope is "Drafts", while one row is tagged "Draft".
 */
#include "ui/search/search_scope.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "ui/search/search_match.hpp"

namespace velmo {
namespace {

// Goes through all six cases of the variant, so a names table in the wrong order fails here.
TEST(SearchScope, NamesEachPlaceButASpace) {
    const struct {
        SearchScope scope;
        std::optional<std::string_view> title, key;
        bool isOutgoing;
    } cases[] = {
        {SearchScope::allMail(), "All mail", "all", false},
        {SearchScope::space("s1"), std::nullopt, std::nullopt, false},
        {SearchScope::sent(), "Sent", "sent", false},
        {SearchScope::drafts(), "Drafts", "drafts", true},
        {SearchScope::scheduled(), "Scheduled", "scheduled", true},
        {SearchScope::trash(), "Trash", "trash", false},
    };
    for (const auto& c : cases) {
        // Traces the case index because a space has no title to print.
        SCOPED_TRACE(c.scope.value.index());
        EXPECT_EQ(c.scope.title(), c.title);
        EXPECT_EQ(c.scope.key(), c.key);
        EXPECT_EQ(c.scope.isOutgoing(), c.isOutgoing);
    }
    // The order is part of the check, since callers walk this list as it stands.
    EXPECT_EQ(SearchScope::fixedScopes(),
              (std::vector<SearchScope>{SearchScope::allMail(), SearchScope::sent(), SearchScope::drafts(),
                                        SearchScope::scheduled(), SearchScope::trash()}));
}

TEST(ThreadLocation, LabelsEveryLocationButTheInbox) {
    EXPECT_EQ(label(ThreadLocation::inbox), std::nullopt);
    EXPECT_EQ(label(ThreadLocation::archive), "Archived");
    EXPECT_EQ(label(ThreadLocation::later), "Later");
    EXPECT_EQ(label(ThreadLocation::trash), "Trash");
    EXPECT_EQ(label(ThreadLocation::drafts), "Draft");
    EXPECT_EQ(label(ThreadLocation::scheduled), "Scheduled");
}

}  // namespace
}  // namespace velmo
