/*
 * Hands the inbox model list and sidebar snapshots and checks what it then shows, selects, opens,
 * plays and speaks. The tests first put their requests into observable fields such as `query`,
 * `pendingReveal` or `collapsed`, since the model mostly acts on them when the next list arrives.
 * Each list from the `apply` helper bears the query held at that moment, so a changed query has to
 * be set before its list. Lookups that answer later run on a separate `io_context`, which lets a
 * test choose what happens between question and answer.
 */
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {
namespace {

// `said` gathers the spoken texts in order and lives as long as one test; tests clear it where
// earlier steps could have spoken.
class InboxSnapshots : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        recordSounds();
        model->announce = [this](std::string text) { said.push_back(std::move(text)); };
    }

    void apply(std::vector<ThreadSection> sections, ListPhase phase = ListPhase::ready(false)) {
        model->applyListSnapshot(ThreadListSnapshot{model->query.get(), std::move(sections), phase});
    }
    void applyAccounts() {
        SidebarSnapshot sidebar;
        sidebar.accounts = {AccountSummary{.id = "a", .email = "ann@work.org", .shortName = "Work"},
                            AccountSummary{.id = "b", .email = "bob@home.org"}};
        model->applySidebarSnapshot(sidebar);
        said.clear();
    }

    std::vector<std::string> said;
};

TEST_F(InboxSnapshots, DropsASnapshotOfAQueryThatHasSinceChanged) {
    apply({stack(StackKind::mustSee, {"a", "b"})});
    model->selectedRow.set(rowOf("b"));
    const int version = model->layoutVersion.get();
    said.clear();

    // The stale list is empty and failed as well as of another query, so taking it over in any
    // part would show in the thread count, the layout version, the phase or the selection.
    model->applyListSnapshot(ThreadListSnapshot{ThreadQuery{.spaceID = "old"}, {}, ListPhase::failed()});

    EXPECT_EQ(model->layout->threadCount(), 2);
    EXPECT_EQ(model->layoutVersion.get(), version);
    EXPECT_EQ(model->phase.get(), ListPhase::ready(false));
    EXPECT_EQ(idAt(model->selectedRow.get()), "b");
    EXPECT_TRUE(said.empty());
}

// The index runs through the threads of all sections: a is 0, b is 1 and c is 2, so 2 lands in the
// second section, and 5 is past the end and falls back to c.
TEST_F(InboxSnapshots, OpensTheAskedThreadCountingThreadRowsOnly) {
    const struct {
        const char* name;
        int at;
        std::string opened;
    } cases[] = {
        {"0 passes the section and date headers", 0, "a"},
        {"2 passes the second section's header", 2, "c"},
        {"5 on three threads stops at the last row", 5, "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A request is used up once served, so each case sets the fixture up anew. gtest runs
        // SetUp and TearDown around the whole body too, so both must bear being run repeatedly.
        SetUp();
        model->opensThreadAt.set(c.at);
        apply({});  // an empty first list keeps the request
        EXPECT_EQ(model->opensThreadAt.get(), c.at);
        apply({stack(StackKind::mustSee, {"a", "b"}), stack(StackKind::fyi, {"c"})});
        EXPECT_EQ(model->opensThreadAt.get(), std::nullopt);
        EXPECT_EQ(idAt(model->selectedRow.get()), c.opened);
        ASSERT_TRUE(model->openThread.get());
        EXPECT_EQ(model->openThread.get()->id.threadID, c.opened);
        TearDown();
    }
}

TEST_F(InboxSnapshots, PlaysTheEmptyInboxMomentOnlyWhenTheUsersOwnActionEmptiedIt) {
    apply({stack(StackKind::mustSee, {"a"})});
    apply({});  // emptied by a sync: no pending change, no undo notice
    EXPECT_TRUE(sounds->played.empty());

    apply({stack(StackKind::mustSee, {"a"})});
    // The undo notice stands for an action the user has just taken. It has to be there before the
    // empty list arrives, as that is when the model decides whether to play the moment.
    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived"});
    apply({});
    apply({});  // still empty: the list before it held nothing
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>{FeedbackMoment::inboxEmpty});
    EXPECT_TRUE(model->hasEmptiedInbox.get());
    EXPECT_EQ(model->emptyInboxMoment.get(), 1);

    model->query.set(ThreadQuery{.filters = {.unreadOnly = true}});
    apply({stack(StackKind::mustSee, {"b"})});
    EXPECT_FALSE(model->hasEmptiedInbox.get());  // threads again, whatever the filters
}

TEST_F(InboxSnapshots, SpeaksTheResultOfAChangedQueryOnly) {
    applyAccounts();
    apply({stack(StackKind::mustSee, {"a", "b", "c"})});
    model->query.set(ThreadQuery{.destination = Destination::stack(StackKind::fyi)});
    apply({stack(StackKind::fyi, {"a"})});
    // The message is only built when the check fails, so `front()` is not called on an empty
    // vector.
    EXPECT_TRUE(said.empty()) << said.front();  // the first list, then a destination alone

    model->query.set(ThreadQuery{.destination = Destination::stack(StackKind::fyi), .filters = {.unreadOnly = true}});
    apply({stack(StackKind::fyi, {"a", "b"})});
    model->query.set(ThreadQuery{.accountID = "a"});
    apply({});  // an account's empty list has a detail: its title is spoken
    model->query.set(ThreadQuery{});
    apply({stack(StackKind::mustSee, {"a"})});
    EXPECT_EQ(said, (std::vector<std::string>{"2 threads", "Nothing waiting in Work.", "All accounts, 1 thread"}));
    EXPECT_EQ(model->currentAccountTitle(), "All accounts");
}

TEST_F(InboxSnapshots, RevealsAThreadAnywhereInAFinishedSectionAndUnfoldsIt) {
    apply({stack(StackKind::mustSee, names("m", 3)), stack(StackKind::fyi, names("f", 260))});
    model->collapsed.set({ThreadSection::ID::stack(StackKind::fyi)});
    model->rebuildLayout();
    model->pendingReveal.set(ThreadID{"a", "f250"});
    apply({stack(StackKind::mustSee, names("m", 3)), stack(StackKind::fyi, names("f", 260))});

    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
    EXPECT_TRUE(model->collapsed->empty());
    EXPECT_EQ(idAt(model->selectedRow.get()), "f250");
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_EQ(model->openThread.get()->id.threadID, "f250");

    model->pendingReveal.set(ThreadID{"a", "later"});
    apply({stack(StackKind::mustSee, names("m", 3))});
    EXPECT_EQ(model->pendingReveal.get(), (ThreadID{"a", "later"}));  // waits for a list that holds it
}

// Where a source that looks threads up elsewhere says a thread of the section stands, once the
// lookup's turn on `lookups` has run, as a store read answers from a reader; none for another name.
// Like that read, the wait does not end early when the asking task is cancelled.
asio::awaitable<std::optional<ThreadSlice::Index>> positionLookedUp(asio::any_io_executor lookups, std::string prefix,
                                                                    int first, ThreadID id) {
    // The coroutine stops here until `lookups` runs, then goes on through its own executor, which
    // is why the test has to run both in turn. Its arguments are taken by value because it
    // outlives the call that starts it.
    co_await asio::post(lookups, asio::use_awaitable);
    if (id.threadID.rfind(prefix, 0) != 0) co_return std::nullopt;
    // With `first` 5, "f10" stands at 10 - 5 = 5. What follows the prefix must begin with a
    // number, or `std::stoi` throws.
    co_return std::stoi(id.threadID.substr(prefix.size())) - first;
}

TEST_F(InboxSnapshots, RevealsAThreadItsSourceFindsLaterWhileStillPendingInTheSameList) {
    asio::io_context lookups;
    // Threads prefix<first>... built on demand; only the source knows where a thread stands.
    const auto foundLater = [this, &lookups](StackKind kind, const std::string& prefix, int first, int count) {
        // Rows get a minute older each, newest first: of 300, the last is 60 + 299 = 359 minutes
        // before `now`. The builder keeps copies of its values since the slice calls it after this
        // lambda has returned.
        const Date start = now - std::chrono::hours(1);
        ThreadSlice rows(count, std::nullopt, [prefix, first, start](ThreadSlice::Index i) {
            return thread(prefix + std::to_string(first + i), start - std::chrono::minutes(i));
        });
        return ThreadSection{ThreadSection::ID::stack(kind), "",
                             rows.foundBy([executor = lookups.get_executor(), prefix, first](ThreadID id) {
                                 return positionLookedUp(executor, prefix, first, std::move(id));
                             })};
    };
    const auto startLookups = [this] { main.runUntilIdle(); };
    // Until no lookup is left: a section not holding the thread sends the task on to the next.
    const auto answerLookups = [this, &lookups] {
        // Starts at 1 only to enter the loop, which ends after a round in which neither queue ran
        // anything. For f250 the first round finds nothing in the "m" section, and the next asks
        // the "f" section.
        for (std::size_t ran = 1; ran > 0;) {
            // `run` leaves the context stopped once it is out of work; without a restart the next
            // `run` would return 0 at once and leave new lookups waiting.
            lookups.restart();
            ran = lookups.run();
            ran += main.runUntilIdle();
        }
    };

    model->collapsed.set({ThreadSection::ID::stack(StackKind::fyi)});
    model->pendingReveal.set(ThreadID{"a", "f250"});
    apply({foundLater(StackKind::mustSee, "m", 0, 3), foundLater(StackKind::fyi, "f", 0, 300)});
    startLookups();
    EXPECT_EQ(model->pendingReveal.get(), (ThreadID{"a", "f250"}));
    answerLookups();
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
    EXPECT_TRUE(model->collapsed->empty());
    EXPECT_EQ(idAt(model->selectedRow.get()), "f250");
    EXPECT_EQ(model->openThread.get()->id.threadID, "f250");

    // A newer list while the lookup runs: the position found in the older one is not used in it.
    model->pendingReveal.set(ThreadID{"a", "f10"});
    apply({foundLater(StackKind::fyi, "f", 0, 300)});
    startLookups();
    // f10 stands at 10 in the older list and at 5 in this one, where position 10 holds f15.
    // Selecting f15 would show that the old answer was used.
    apply({foundLater(StackKind::fyi, "f", 5, 300)});
    startLookups();
    answerLookups();
    EXPECT_EQ(idAt(model->selectedRow.get()), "f10");
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);

    // Nothing is shown once the reveal is no longer pending, or of a thread the source lacks.
    model->pendingReveal.set(ThreadID{"a", "f20"});
    // f20 is in the list, at 20 - 5 = 15, so false means only that it cannot be shown yet: the
    // position is still to be looked up.
    EXPECT_FALSE(model->reveal(ThreadID{"a", "f20"}));
    startLookups();
    model->pendingReveal.set(std::nullopt);
    answerLookups();
    EXPECT_EQ(idAt(model->selectedRow.get()), "f10");
    model->pendingReveal.set(ThreadID{"a", "elsewhere"});
    apply({foundLater(StackKind::fyi, "f", 0, 300)});
    startLookups();
    answerLookups();
    EXPECT_EQ(idAt(model->selectedRow.get()), "f10");
    EXPECT_EQ(model->pendingReveal.get(), (ThreadID{"a", "elsewhere"}));
}

TEST_F(InboxSnapshots, HeadersCarryFiltersStatusAndFoldTurn) {
    model->query.set(ThreadQuery{.filters = {.unreadOnly = true, .from = Participant{"", "ann@x.org"},
                                             .needsReply = true}});
    apply({stack(StackKind::mustSee, {"a"}), stack(StackKind::fyi, {"b", "c"})});
    // A fold turn belongs to one layout, so it carries the version it was made for. After the
    // rebuild below the same turn no longer counts.
    model->foldTurn = InboxModel::FoldTurn{ThreadSection::ID::stack(StackKind::fyi), model->layoutVersion.get()};

    const auto first = model->header(0);
    const auto second = model->header(1);
    EXPECT_EQ(first.filterSummary, "Unread, From ann@x.org, Needs reply");
    EXPECT_EQ(second.count, 2);
    EXPECT_TRUE(second.isCollapsible);
    EXPECT_FALSE(first.turnsFold);
    EXPECT_TRUE(second.turnsFold);
    EXPECT_EQ(second.status, std::nullopt);
    EXPECT_EQ(second.place, model->query.get());

    model->rebuildLayout();
    EXPECT_FALSE(model->header(1).turnsFold);
}

TEST_F(InboxSnapshots, RowsCarryAccountLabelsOnlyWhereAccountsMix) {
    applyAccounts();
    apply({stack(StackKind::mustSee, {"a"})});
    const Row row = rowOf("a");
    ASSERT_TRUE(model->rowPresentation(row));
    EXPECT_TRUE(model->rowPresentation(row)->account.has_value());
    EXPECT_EQ(model->accountLabel("a"), model->rowPresentation(row)->account);
    EXPECT_EQ(model->rowPresentation(row - 1), std::nullopt);  // the date header
    EXPECT_EQ(model->rowPresentation(model->layout->count()), std::nullopt);

    model->query.set(ThreadQuery{.accountID = "a"});
    apply({stack(StackKind::mustSee, {"a"})});
    EXPECT_EQ(model->rowPresentation(rowOf("a"))->account, std::nullopt);
    EXPECT_EQ(model->currentAccountTitle(), "Work");
}

}  // namespace
}  // namespace velmo
