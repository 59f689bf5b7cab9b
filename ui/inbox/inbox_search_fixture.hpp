/*
 * Runs a real InboxModel on a fixed clock and a hand-driven main executor, so a test decides when
 * queued work runs and when results arrive. A test opens a search or shows a query, lets the
 * executor run so that the list is requested, then answers the newest request with deliver. Spoken
 * texts collect in announced, which several helpers empty so that a test sees only what its own
 * steps said.
 */
#pragma once
// Test fixture: an inbox model over a source whose streams the test feeds, with two spaces and
// one account in its sidebar, for the tests of the open search.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {

inline const Calendar kSearchYork = *Calendar::gregorian("America/New_York", "en_US");
// Has to stay below kSearchYork, which it reads during initialization.
inline const InboxModel::Date kSearchNow = *kSearchYork.dateFrom({2026, 11, 2, 12, 0, 0});

inline ThreadSummary foundThread(int number) {
    ThreadSummary made;
    made.id = {"a", "t" + std::to_string(number)};
    made.subject = "Invoice " + std::to_string(number);
    // Higher numbers are older: with the clock at 12:00, thread 0 dates from 11:00 and thread 2
    // from 9:00.
    made.lastDate = kSearchNow - std::chrono::hours(number + 1);
    return made;
}

inline std::vector<ThreadSection> resultSections(int count) {
    std::vector<ThreadSummary> threads;
    for (int number = 0; number < count; ++number) threads.push_back(foundThread(number));
    return {{ThreadSection::ID::results(), "Results", ThreadSlice(std::move(threads))}};
}

inline SearchSummary summaryWith(SearchSummary::Provider provider, bool complete = true, bool truncated = false) {
    SearchSummary summary;
    summary.provider = provider;
    summary.isMailboxComplete = complete;
    summary.isTruncated = truncated;
    return summary;
}

class InboxSearchTest : public ::testing::Test {
public:
    void SetUp() override {
        model = InboxModel::make({
            .source = source,
            .calendar = kSearchYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kSearchNow; },
            .actionClock = [] { return kSearchNow; },
            .mainExecutor = main.executor(),
        });
        // Set before the sidebar and the start, so announcements from both are caught as well.
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        showSidebar();
        model->start();
        main.runUntilIdle();
    }
    void TearDown() override {
        // Ends the sender lookups the source still holds, then releases the model, and drains the
        // executor last, so that work left by either step runs while the fixture's members still
        // exist.
        for (const auto& lookup : source->lookups) lookup.answer.finish();
        model.reset();
        main.runUntilNoWork();
    }

    void showSidebar(bool offline = false, std::vector<SpaceSummary> spaces = {{"s1", "Home"}, {"s2", "Work"}}) {
        SidebarSnapshot snapshot;
        snapshot.spaces = std::move(spaces);
        snapshot.accounts = {listedAccount("a", "ann@example.com")};
        snapshot.isOffline = offline;
        model->applySidebarSnapshot(std::move(snapshot));
        announced.clear();
    }
    // Starts over on a list with that query, no search open.
    void showQuery(ThreadQuery shown) {
        // Closing comes first because closeSearch writes the query itself: it would strip the
        // search and put the origin's filters into a query set earlier. It also drops a return
        // still waiting from the last search.
        model->search.closeSearch();
        model->query.set(std::move(shown));
        model->queryDidChange();
        main.runUntilIdle();
        announced.clear();
    }
    // The newest list stream answers for the query it was asked for.
    void deliver(std::vector<ThreadSection> sections, std::optional<SearchSummary> summary) {
        ASSERT_FALSE(source->lists.empty());
        // The answer repeats the request's own query, so the executor must have run since the last
        // query change, or an older request is answered.
        const auto& request = source->lists.back();
        request.continuation.yield(ThreadListSnapshot{request.query, std::move(sections), ListPhase::ready(false),
                                                      std::move(summary)});
        // Lets the snapshot reach the model before the caller checks anything.
        main.runUntilIdle();
    }
    // An open search for "invoice" whose results say Gmail can be asked.
    void searchWithResults(SearchSummary::Provider provider = SearchSummary::Provider::available) {
        model->search.openSearch("invoice");
        main.runUntilIdle();
        SearchSummary summary = summaryWith(provider);
        summary.scope = session().scope;
        deliver(resultSections(3), std::move(summary));
        announced.clear();
    }
    // Needs an open search, as the optional is dereferenced unchecked; a test that may have closed
    // it looks at model->search.session first.
    [[nodiscard]] const SearchSession& session() const { return *model->search.session.get(); }

    // Declared before the model and so destroyed after it, since the model works with this
    // executor.
    ManualMainExecutor main;
    std::shared_ptr<HeldSendersSource> source = std::make_shared<HeldSendersSource>();
    std::shared_ptr<InboxModel> model;
    std::vector<std::string> announced;
};

}  // namespace velmo
