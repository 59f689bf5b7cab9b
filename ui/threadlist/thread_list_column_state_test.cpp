/*
 * Checks what the thread list column shows for a given set of facts: filter chips, list area,
 * empty-state action, progress line and stamp. Most tests fill a ThreadListColumnFacts by hand and
 * pass it to the function under test, so a case rests on the facts it sets. The last test reads
 * the facts from a live model instead, and reads them anew after changing it. LandedMoment differs
 * from the rest: it carries what has landed from one call to the next, so the order of its calls
 * matters.
 */
#include "ui/threadlist/thread_list_column_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {
namespace {

using ColumnContent = InboxModel::Content;

// Leaves all other facts at their defaults, which count as a plain inbox: with them a scrolled
// list shows no chips.
ThreadListColumnFacts plainInbox(ColumnContent content, bool atTop) {
    ThreadListColumnFacts facts;
    facts.content = std::move(content);
    facts.isListAtTop = atTop;
    return facts;
}

TEST(ThreadListColumnState, FilterChipsShowAtTheTopOfThePlainInboxOrWhileSomethingNarrowsIt) {
    struct Case {
        std::string name;
        std::function<void(ThreadListColumnFacts&)> change;
        bool atTop;
        bool shows;
    };
    const auto nothing = [](ThreadListColumnFacts&) {};
    // The four narrowing cases are scrolled away from the top, so only the narrowing can bring the
    // chips up. The last two are at the top, so only their content can keep the chips away.
    const std::vector<Case> cases{
        {"plain, at the top", nothing, true, true},
        {"plain, scrolled", nothing, false, false},
        {"a search", [](auto& facts) { facts.isSearching = true; }, false, true},
        {"a filter", [](auto& facts) { facts.filtersActive = true; }, false, true},
        {"one account", [](auto& facts) { facts.hasCurrentAccount = true; }, false, true},
        {"the From tray", [](auto& facts) { facts.isFromTrayOpen = true; }, false, true},
        {"an empty list at the top", [](auto& facts) { facts.content = ColumnContent::empty("New mail will land here."); },
         true, false},
        {"waiting at the top", [](auto& facts) { facts.content = ColumnContent::waiting(); }, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from fresh facts, so no change leaks into the next. The change runs
        // after the content is set, which lets the last two cases replace it.
        auto facts = plainInbox(ColumnContent::threads(), test.atTop);
        test.change(facts);
        EXPECT_EQ(showsFilterChips(facts), test.shows);
    }
    EXPECT_EQ(chipsRowHeight(false), 52);
    EXPECT_EQ(chipsRowHeight(true), 36);
}

TEST(ThreadListColumnState, TheListAreaFollowsTheContent) {
    struct Case {
        std::string name;
        ColumnContent content;
        bool searching;
        bool offersAddAccount;
        ListStateView state;
        bool buildsTable;
        bool showsTable;
        bool statusOverlay;
    };
    // The three empty contents end in different states: a search gives searchEmpty even while an
    // account could be added, the offer without a search gives connectAccount, and neither gives
    // emptyState. The two search cases build the table without showing it.
    const std::vector<Case> cases{
        {"waiting", ColumnContent::waiting(), false, false, ListStateView::clear, false, false, false},
        {"threads", ColumnContent::threads(), false, false, ListStateView::clear, true, true, false},
        {"first sync", ColumnContent::firstSync(), false, false, ListStateView::skeleton, false, false, true},
        {"failed", ColumnContent::failed(), false, false, ListStateView::failed, false, false, false},
        {"search prompt", ColumnContent::searchPrompt(), true, false, ListStateView::recentSearches, true, false, false},
        {"empty search", ColumnContent::empty("No results", "Try other words"), true, true, ListStateView::searchEmpty, true,
         false, false},
        {"no account", ColumnContent::empty("New mail will land here."), false, true, ListStateView::connectAccount, false,
         false, false},
        {"empty", ColumnContent::empty("New mail will land here."), false, false, ListStateView::emptyState, false, false,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ThreadListColumnFacts facts;
        facts.content = test.content;
        facts.isSearching = test.searching;
        facts.offersAddAccount = test.offersAddAccount;
        // Set in every case, so a missing overlay follows from the state and not from a lack of
        // text.
        facts.syncStatusText = "Getting your mail";
        const ListArea area = listArea(facts);
        EXPECT_EQ(area.state, test.state);
        EXPECT_EQ(area.buildsTable, test.buildsTable);
        EXPECT_EQ(area.showsTable, test.showsTable);
        EXPECT_EQ(area.statusOverlay.has_value(), test.statusOverlay);
    }

    // An empty search gives its own words; the list on its way back from a search stays built.
    ThreadListColumnFacts searched;
    searched.content = ColumnContent::empty("No results", "Try other words");
    searched.isSearching = true;
    EXPECT_EQ(listArea(searched).title, "No results");
    EXPECT_EQ(listArea(searched).detail, "Try other words");
    // A list failed on a damaged database says so, where a load failure keeps its own words.
    ThreadListColumnFacts failed;
    failed.content = ColumnContent::failed();
    EXPECT_EQ(listArea(failed).title, "");
    // Only this flag changes between the two checks, so the new words come from it and not from
    // the failed content.
    failed.storeIsDamaged = true;
    EXPECT_EQ(listArea(failed).state, ListStateView::failed);
    EXPECT_EQ(listArea(failed).title, "The mail database is damaged.");
    EXPECT_EQ(listArea(failed).detail, std::string(kDamagedStoreDetail));
    ThreadListColumnFacts restoring;
    restoring.isRestoringList = true;
    EXPECT_TRUE(listArea(restoring).buildsTable);
    EXPECT_FALSE(listArea(restoring).showsTable);
}

TEST(ThreadListColumnState, TheEmptyStateOffersItsActionAndTheProgressLineKeepsOutOfSearches) {
    ThreadListColumnFacts facts;
    EXPECT_EQ(emptyStateActionTitle(facts), std::nullopt);
    facts.emptyStateAction = InboxModel::EmptyStateAction::chooseInboxLabels;
    EXPECT_EQ(emptyStateActionTitle(facts), "Choose inbox labels");
    facts.emptyStateAction = InboxModel::EmptyStateAction::showAllMail;
    EXPECT_EQ(emptyStateActionTitle(facts), "Show All mail");

    facts.syncLine = SyncLine{0.25};
    EXPECT_EQ(progressLine(facts), SyncLine{0.25});
    // The sync line stays set, so it is the search that withholds it.
    facts.isSearching = true;
    EXPECT_EQ(progressLine(facts), std::nullopt);
}

TEST(ThreadListColumnState, TheStampLandsOncePerEmptying) {
    LandedMoment landed;
    ThreadListColumnFacts facts;
    facts.content = ColumnContent::empty("New mail will land here.");
    EXPECT_EQ(landed.stamp(facts), std::nullopt);  // the model shows no stamp

    facts.showsEmptyInboxStamp = true;
    facts.emptyInboxMoment = 1;
    ASSERT_TRUE(landed.stamp(facts));
    // Asking twice gives the same answer: stamp only reports, and land is the call that records a
    // moment.
    EXPECT_TRUE(landed.stamp(facts)->lands);
    // From here moment 1 counts as landed, so it rests, while 2 differs from it and lands.
    landed.land(landed.stamp(facts)->moment);
    // Away and back: the same emptying shows its stamp at rest.
    EXPECT_EQ(landed.stamp(facts), (LandedMoment::Stamp{.lands = false, .moment = 1}));
    // A second emptying lands again.
    facts.emptyInboxMoment = 2;
    EXPECT_EQ(landed.stamp(facts), (LandedMoment::Stamp{.lands = true, .moment = 2}));
}

class ThreadListColumnFactsTest : public ListRebuildFixture {};

TEST_F(ThreadListColumnFactsTest, ReadsTheModelsStateOfThisMoment) {
    show({stack(StackKind::mustSee, {"t0", "t1"})});
    auto facts = ThreadListColumnFacts::read(*model);
    EXPECT_EQ(facts.content, ColumnContent::threads());
    EXPECT_TRUE(showsFilterChips(facts));

    model->isListAtTop.set(false);
    EXPECT_FALSE(showsFilterChips(ThreadListColumnFacts::read(*model)));
    // The list is still scrolled away from the top, so the open tray alone brings the chips back.
    model->trays.openTray(InboxTray{InboxTray::From{}});
    facts = ThreadListColumnFacts::read(*model);
    EXPECT_TRUE(facts.isFromTrayOpen);
    EXPECT_TRUE(showsFilterChips(facts));
    model->trays.closeTray();

    model->search.openSearch("ann");
    facts = ThreadListColumnFacts::read(*model);
    EXPECT_TRUE(facts.isSearching);
    EXPECT_TRUE(listArea(facts).buildsTable);
}

}  // namespace
}  // namespace velmo
