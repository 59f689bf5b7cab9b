// Closing a search: by the user, back to the list as it was once the origin's list arrives; or on
// the way to another place, with only the folds and filters given back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {
namespace {

// Threads `first` to `first + count - 1`, each in its own numbered thread id.
std::vector<ThreadSummary> numberedThreads(int first, int count) {
    std::vector<ThreadSummary> threads;
    for (int number = first; number < first + count; ++number) threads.push_back(foundThread(number));
    return threads;
}

class InboxSearchReturnTest : public InboxSearchTest {
public:
    // The plain list of Must see then FYI, as the origin shows it.
    void deliverInbox(std::vector<ThreadSummary> mustSee, std::vector<ThreadSummary> fyi = {}) {
        deliver({{ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice(std::move(mustSee))},
                 {ThreadSection::ID::stack(StackKind::fyi), "FYI", ThreadSlice(std::move(fyi))}},
                std::nullopt);
    }
    // The row of the numbered thread, anywhere in the list.
    [[nodiscard]] ThreadListLayout::Row rowOf(int number) const {
        for (ThreadListLayout::Row at = 0; at < model->layout->count(); ++at) {
            if (const auto thread = model->layout->thread(at); thread && thread->id == foundThread(number).id) return at;
        }
        ADD_FAILURE() << "no row shows thread " << number;
        return -1;
    }
    // Searches and closes by the user's Escape, with the search's own results in between.
    void searchAndDismiss() {
        model->search.openSearch("invoice");
        main.runUntilIdle();
        deliver(resultSections(2), summaryWith(SearchSummary::Provider::unavailable));
        model->search.escapeSearch();  // clears the text
        model->search.escapeSearch();  // closes
        main.runUntilIdle();
    }
};

TEST_F(InboxSearchReturnTest, TheSelectionComesBackOnlyWithTheOriginsListAndWithin64Rows) {
    for (const int moved : {64, 65}) {
        SCOPED_TRACE(moved);
        showQuery(ThreadQuery{});
        deliverInbox(numberedThreads(0, 10));
        model->selectRow(rowOf(3), true);
        const auto saved = *model->selectedRow.get();
        searchAndDismiss();

        EXPECT_FALSE(model->selectedRow.get());
        EXPECT_EQ(model->openThread.get()->id, foundThread(3).id);  // the open thread is back at once
        EXPECT_TRUE(model->search.isRestoringList());
        EXPECT_EQ(announced.back(), "Search closed");

        // The search's own list, arriving late, is not the origin's: the return still waits.
        model->applyListSnapshot(ThreadListSnapshot{ThreadQuery{.search = ThreadSearch{"invoice"}},
                                                    resultSections(2), ListPhase::ready(false), std::nullopt});
        EXPECT_TRUE(model->search.searchReturn.get());

        // The same thread, `moved` rows further down.
        std::vector<ThreadSummary> shifted = numberedThreads(100, moved);
        for (auto& thread : numberedThreads(0, 10)) shifted.push_back(std::move(thread));
        deliverInbox(std::move(shifted));
        EXPECT_FALSE(model->search.searchReturn.get());
        // The list that came back is not read out over the close.
        EXPECT_EQ(announced.back(), "Search closed");
        ASSERT_EQ(rowOf(3), saved + moved);
        if (moved == 64) {
            EXPECT_EQ(model->selectedRow.get(), saved + moved);
            EXPECT_EQ(model->triageModel.selectionAnchor, saved + moved);
        } else {
            EXPECT_FALSE(model->selectedRow.get());
        }
        EXPECT_EQ(model->openThread.get()->id, foundThread(3).id);
    }
}

TEST_F(InboxSearchReturnTest, ASectionHeaderComesBackBySectionID) {
    showQuery(ThreadQuery{});
    deliverInbox(numberedThreads(0, 2), numberedThreads(10, 2));
    const auto fyiHeader = *model->layout->rowOfHeader(1);
    model->selectRow(fyiHeader, false);
    ASSERT_EQ(model->selectedRow.get(), fyiHeader);
    searchAndDismiss();

    deliverInbox(numberedThreads(0, 5), numberedThreads(10, 2));
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfHeader(1));
    EXPECT_NE(model->selectedRow.get(), fyiHeader);
}

TEST_F(InboxSearchReturnTest, AnExtendedSelectionComesBackOnlyWhenEveryThreadIsFound) {
    for (const bool oneLeft : {false, true}) {
        SCOPED_TRACE(oneLeft);
        showQuery(ThreadQuery{});
        deliverInbox(numberedThreads(0, 6));
        model->triageModel.extendedRows.set({rowOf(1), rowOf(2), rowOf(3)});
        searchAndDismiss();

        auto back = numberedThreads(0, 6);
        if (oneLeft) back.erase(back.begin() + 2);
        deliverInbox(std::move(back));
        if (oneLeft) {
            EXPECT_TRUE(model->triageModel.extendedRows.get().empty());
        } else {
            EXPECT_EQ(model->triageModel.extendedRows.get(), (ThreadListLayout::RowSet{rowOf(1), rowOf(2), rowOf(3)}));
        }
    }
}

TEST_F(InboxSearchReturnTest, TheScrollOffsetIsGivenOnceAndNeverDuringASearch) {
    showQuery(ThreadQuery{});
    deliverInbox(numberedThreads(0, 3));
    model->listScrollOffset = 240;
    model->search.openSearch("invoice");
    model->pendingScrollRestore.set(12);
    EXPECT_EQ(model->search.takeScrollRestore(), std::nullopt);
    EXPECT_EQ(model->pendingScrollRestore.get(), 12);

    model->search.escapeSearch();
    model->search.escapeSearch();
    EXPECT_FALSE(model->isListAtTop.get());
    EXPECT_EQ(model->search.takeScrollRestore(), 240);
    EXPECT_EQ(model->search.takeScrollRestore(), std::nullopt);
}

TEST_F(InboxSearchReturnTest, AnEmptyOriginListDropsTheOffset) {
    showQuery(ThreadQuery{});
    deliver({}, std::nullopt);
    model->listScrollOffset = 80;
    searchAndDismiss();
    ASSERT_EQ(model->pendingScrollRestore.get(), 80);
    deliver({}, std::nullopt);
    EXPECT_FALSE(model->search.isRestoringList());
}

TEST_F(InboxSearchReturnTest, GoingElsewhereGivesBackFoldsAndFiltersAndNothingElse) {
    showQuery(ThreadQuery{.filters = {.unreadOnly = true}});
    model->collapsed.set({ThreadSection::ID::stack(StackKind::fyi)});
    deliverInbox(numberedThreads(0, 3));
    model->selectRow(rowOf(1), true);
    model->listScrollOffset = 90;
    model->search.openSearch("invoice");
    model->collapsed.set({});
    main.runUntilIdle();
    announced.clear();

    EXPECT_TRUE(model->search.closeSearch());
    EXPECT_FALSE(model->search.session.get());
    EXPECT_FALSE(model->query->search);
    EXPECT_TRUE(model->query->filters.unreadOnly);
    EXPECT_EQ(model->collapsed.get(), (std::unordered_set{ThreadSection::ID::stack(StackKind::fyi)}));
    EXPECT_FALSE(model->search.isRestoringList());
    EXPECT_TRUE(announced.empty());

    model->search.searchReturn.set(SearchSession::Origin{});
    model->pendingScrollRestore.set(5);
    EXPECT_FALSE(model->search.closeSearch());
    EXPECT_FALSE(model->search.searchReturn.get());
    EXPECT_FALSE(model->pendingScrollRestore.get());
}

}  // namespace
}  // namespace velmo
