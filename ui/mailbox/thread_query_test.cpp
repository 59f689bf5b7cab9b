/*
 * Pins down when two list queries or places count as the same value. The query cases start from a
 * default query or a search for "budget" and vary a part of it, so a failure points at the part
 * that equality ignored. Hashes are compared for separately built equal queries and for two places
 * sharing an id. The last test covers the phases and section ids of the list snapshot.
 */
#include "ui/mailbox/thread_query.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "ui/mailbox/thread_list_snapshot.hpp"

namespace velmo {
namespace {

TEST(ThreadFilters, AreActiveWhenAnyFilterIsSet) {
    EXPECT_FALSE(ThreadFilters{}.isActive());
    EXPECT_TRUE(ThreadFilters{.needsReply = true}.isActive());
    EXPECT_TRUE(ThreadFilters{.unreadOnly = true}.isActive());
    EXPECT_TRUE(ThreadFilters{.hasAttachment = true}.isActive());
    // The optional being filled is what counts, so a sender with an empty name still activates the
    // filters.
    EXPECT_TRUE((ThreadFilters{.from = Participant{.name = "", .email = "a@example.com"}}.isActive()));
}

TEST(ThreadQuery, AnyDifferenceMakesAnotherList) {
    const ThreadQuery inbox{};
    const ThreadQuery emptySearch{.search = ThreadSearch{}};
    // An engaged optional holding a default search differs from an empty optional.
    EXPECT_NE(inbox, emptySearch);

    const ThreadQuery localSearch{.search = ThreadSearch{.text = "budget"}};
    const ThreadQuery providerSearch{.search = ThreadSearch{.text = "budget", .asksProvider = true}};
    EXPECT_NE(localSearch, providerSearch);
    // Search text is compared as typed: the leading space is not trimmed away.
    EXPECT_NE(localSearch, (ThreadQuery{.search = ThreadSearch{.text = " budget"}}));
    EXPECT_NE(localSearch, (ThreadQuery{.search = ThreadSearch{.text = "budget", .scope = SearchScope::space("s")}}));
    EXPECT_NE(inbox, (ThreadQuery{.filters = ThreadFilters{.unreadOnly = true}}));
    EXPECT_NE(inbox, (ThreadQuery{.destination = Destination::stack(StackKind::fyi)}));
    EXPECT_NE((ThreadQuery{.destination = Destination::stack(StackKind::fyi)}),
              (ThreadQuery{.destination = Destination::stack(StackKind::low)}));
    EXPECT_NE(inbox, (ThreadQuery{.spaceID = "s"}));
    // The same text in two different fields must not match, since equality goes field by field.
    EXPECT_NE((ThreadQuery{.spaceID = "x"}), (ThreadQuery{.accountID = "x"}));

    EXPECT_EQ(localSearch, (ThreadQuery{.search = ThreadSearch{.text = "budget"}}));
    // Hashed containers need equal keys to hash equally, even when built separately.
    EXPECT_EQ(std::hash<ThreadQuery>{}(localSearch),
              std::hash<ThreadQuery>{}(ThreadQuery{.search = ThreadSearch{.text = "budget"}}));
}

TEST(Place, CasesWithTheSameIdAreDifferentPlaces) {
    EXPECT_NE(Place::space("x"), Place::account("x"));
    // Unequal values may legally share a hash; this asks for more, relying on the differing case
    // indexes 1 and 2.
    EXPECT_NE(std::hash<Place>{}(Place::space("x")), std::hash<Place>{}(Place::account("x")));
    EXPECT_EQ(Place::space("x"), Place::space("x"));
    EXPECT_NE(Place::space("x"), Place::space("y"));
    // An empty id still selects the `Space` case, so it does not turn into `All`.
    EXPECT_NE(Place::all(), Place::space(""));
}

TEST(ListPhase, ReadyDiffersByItsLoadingFlag) {
    EXPECT_NE(ListPhase::ready(true), ListPhase::ready(false));
    EXPECT_EQ(ListPhase::ready(true), ListPhase::ready(true));
    EXPECT_NE(ListPhase::firstSync(), ListPhase::failed());
    EXPECT_NE(ThreadSection::ID::stack(StackKind::mustSee), ThreadSection::ID::stack(StackKind::fyi));
    EXPECT_NE(ThreadSection::ID::later(), ThreadSection::ID::results());
}

}  // namespace
}  // namespace velmo
