/*
 * Tests drive the practice inbox source through its public streams and coroutines and compare what
 * arrives with the mailbox it holds. In the fixture tests, stream consumers and downloads run as
 * tasks on one io loop that the test's own thread turns, while time moves on a virtual clock, so a
 * test can stop between two steps of the same operation. Work done on the store's threads comes
 * back in real time, which is why some waits first advance the clock and then go on waiting for
 * real. The last two tests stand outside the fixture: one feeds an inbox model through a manual
 * main executor, the other sets several real threads on one source.
 */
#include "ui/practice/synthetic_inbox_source.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/accounts/attachment_failure.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/outgoing_notifier.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine_fixture.hpp"
#include "ui/sources/store_thread_actions.hpp"

namespace velmo {
namespace {

// What a consumer of one stream has received, readable from any thread.
template <class T>
class Received {
public:
    void add(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
    }
    // Marks the end of the stream, which is a different thing from having no values: a stream may
    // end without delivering one, as the outgoing stream does when no engine can be built.
    void end() {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    // Hands out a copy made under the lock, so the caller can index and compare the values while
    // the consumer's task goes on adding.
    [[nodiscard]] std::vector<T> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    [[nodiscard]] std::size_t size() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }
    // Needs at least one received value, since back() on an empty vector is undefined. Checks that
    // may run before the first delivery test size() first. Values are added and not removed, so a
    // size() above zero stays true for the last() that follows it, although each call takes the
    // lock on its own.
    [[nodiscard]] T last() const {
        std::lock_guard lock(mutex_);
        return values_.back();
    }
    [[nodiscard]] bool ended() const {
        std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    // Mutable so that the const readers can lock it too; it guards both fields below.
    mutable std::mutex mutex_;
    std::vector<T> values_;
    bool ended_ = false;
};

// Reads the stream on its own task until it ends or the task is cancelled.
template <class T, template <class> class Stream>
std::shared_ptr<Received<T>> consume(const asio::any_io_executor& executor, Stream<T> stream, std::vector<Task>& tasks) {
    auto received = std::make_shared<Received<T>>();
    // The stream sits behind a shared pointer, so the closure can be copied even if the stream
    // cannot, and next() can be called on it although a lambda's own captures are const.
    auto shared = std::make_shared<Stream<T>>(std::move(stream));
    tasks.push_back(Task::spawn(executor, [received, shared]() -> asio::awaitable<void> {
        while (std::optional<T> value = co_await shared->next()) received->add(std::move(*value));
        // Reached when next() answers with no value. An exception thrown out of next() skips this
        // line, so ended() tells of a stream that finished, not of a task that stopped for another
        // reason.
        received->end();
    }));
    return received;
}

// Flattens the sections in their order, so comparing two results compares the order of the rows as
// well as their presence. The account is left out: rows of two accounts with the same thread ID
// look alike here.
std::vector<std::string> listedThreadIDs(const ThreadListSnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& section : snapshot.sections) {
        for (ThreadSlice::Index i = 0; i < section.threads.count(); ++i) ids.push_back(section.threads[i].id.threadID);
    }
    return ids;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class SyntheticInboxSourceTest : public SyntheticEngineFixture {
protected:
    // The order matters. Cancelled tasks need turns of the loop to unwind, and a download's task
    // reads the source member through the fixture, so the loop runs before the source is released
    // and the base class tears down last.
    void TearDown() override {
        for (const auto& task : tasks) task.cancel();
        settle();
        source.reset();
        SyntheticEngineFixture::TearDown();
    }

    // Replaces the source member. A test that calls this a second time cancels the tasks of the
    // first source beforehand, so that old observers do not go on beside the new ones.
    std::shared_ptr<SyntheticInboxSource> makeSource(InboxScenario scenario = InboxScenario::small,
                                                     std::optional<Store> shared = std::nullopt) {
        // The time is fixed and the waits run on the fixture's clock, so the results do not depend
        // on when the test runs. The retry delay of 600 ms is the figure the body tests count
        // against: still loading after 599 ms, loaded one millisecond later.
        source = SyntheticInboxSource::make({.scenario = scenario,
                                             .now = WallTime(kEngineNow),
                                             .provider = provider,
                                             .sharedStore = std::move(shared),
                                             .retryDelay = std::chrono::milliseconds(600),
                                             .spaces = std::nullopt,
                                             .placesGuideThreads = false,
                                             .clock = actionClock(),
                                             .executor = io.get_executor()});
        return source;
    }

    // Settles before it returns, so a value the source sends on subscribing has normally arrived
    // and the test can count from 1. Streams that must first ask the store may need a runUntil on
    // top.
    template <class T, template <class> class Stream>
    std::shared_ptr<Received<T>> consume(Stream<T> stream) {
        // The member function hides the free one of the same name, so the call has to be
        // qualified.
        auto received = velmo::consume(io.get_executor(), std::move(stream), tasks);
        settle();
        return received;
    }
    // Lets every posted delivery run.
    void settle() {
        // A loop that has run out of work counts as stopped, and run_for would return at once
        // without the restart. Several short rounds are made because work on other threads may
        // post its answer after a round has already run dry. The five rounds together wait about
        // 10 ms at most, so this is no guarantee for slow store work.
        for (int i = 0; i < 5; ++i) {
            io.restart();
            io.run_for(std::chrono::milliseconds(2));
        }
    }
    // Turning the loop after the clock has moved lets the coroutines whose waits fell due carry
    // on, so the caller can check their effect on the next line.
    void advance(Duration duration) {
        clock.advance(duration);
        settle();
    }
    // For work whose halfway state is to be seen: awaiting it would block until it ended, and it
    // cannot end before the test moves the clock. Being detached, it reports neither its end nor
    // an exception, so the test has to judge it by what the streams deliver.
    void start(asio::awaitable<void> work) { asio::co_spawn(io, std::move(work), asio::detached); }

    // The first thread of the inbox list as it stands.
    ThreadSummary firstInboxThread() {
        // The summary is returned by value because the snapshot it is read from ends with this
        // function. A list without sections makes at(0) throw, which fails the test.
        const ThreadListSnapshot list = source->mailbox().listSnapshot(ThreadQuery{});
        return list.sections.at(0).threads[0];
    }

    // Tests that check what goes away with the source reset this themselves; TearDown's own reset
    // then finds it empty, which is harmless.
    std::shared_ptr<SyntheticInboxSource> source;
    // Both consume and download append here, so right after a download was started tasks.back() is
    // that download.
    std::vector<Task> tasks;
};

// Nothing changes between subscribing and the checks, so each stream must hold exactly one value
// and that value must match the mailbox as read directly.
TEST_F(SyntheticInboxSourceTest, EverySubscriberGetsTheCurrentValueBeforeAnyChange) {
    makeSource();
    const ThreadID opened = firstInboxThread().id;
    auto sidebar = consume(source->sidebar(std::nullopt));
    auto list = consume(source->threads(ThreadQuery{}));
    auto thread = consume(source->thread(opened));
    auto unknown = consume(source->thread(ThreadID{"account-1", "thread-999999"}));
    auto failures = consume(source->failures());

    // One copy of the mailbox serves all the comparisons, so they are made against the same state.
    const SyntheticInbox mailbox = source->mailbox();
    ASSERT_EQ(sidebar->size(), 1u);
    EXPECT_EQ(sidebar->last(), mailbox.sidebar(std::nullopt));
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(listedThreadIDs(list->last()), listedThreadIDs(mailbox.listSnapshot(ThreadQuery{})));
    ASSERT_EQ(thread->size(), 1u);
    EXPECT_EQ(thread->last(), *mailbox.detail(opened));
    EXPECT_EQ(unknown->size(), 0u);  // a thread the mailbox does not know delivers nothing
    ASSERT_EQ(failures->size(), 1u);
    EXPECT_TRUE(failures->last().empty());
}

TEST_F(SyntheticInboxSourceTest, SidebarEditsResendOnlyTheSidebar) {
    makeSource();
    const std::vector<SyntheticSpace> spaces = source->mailbox().spaces;
    ASSERT_GE(spaces.size(), 2u);
    const std::string first = spaces[0].id;
    auto sidebar = consume(source->sidebar(std::nullopt));
    auto list = consume(source->threads(ThreadQuery{}));
    // Settling after each edit lets the consumers take its value before the next edit is made.
    // Without that, the count at the end might not tell the edits apart.
    const auto edit = [&](asio::awaitable<void> change) {
        await(std::move(change));
        settle();
    };

    edit(source->setIcon(Icon::trash, first));
    ASSERT_EQ(sidebar->size(), 2u);
    EXPECT_EQ(sidebar->last().spaces.at(0).icon, Icon::trash);

    edit(source->setTint(SpaceTint::plum, first));
    EXPECT_EQ(sidebar->last().spaces.at(0).tint, SpaceTint::plum);
    edit(source->setTint(SpaceTint::none, first));
    // Choosing no tint removes the space's entry; it is not kept as an entry with the value none.
    EXPECT_FALSE(source->mailbox().spaceTints.contains(first));

    // The order is stored as given, also an id that names no space.
    const std::vector<std::string> order{spaces[1].id, "not-a-space", first};
    edit(source->setSpaceOrder(order));
    EXPECT_EQ(source->mailbox().spaceOrder, order);

    // An unknown id leaves the set of removed spaces as it was, yet the call still sends the
    // sidebar again. That makes it the fifth edit in the count below: 1 value on subscribing plus
    // 5 edits gives 6.
    const std::set<std::string> removedBefore = source->mailbox().removedSpaces;
    edit(source->removeSpace("not-a-space"));
    EXPECT_EQ(source->mailbox().removedSpaces, removedBefore);
    EXPECT_EQ(sidebar->size(), 6u);  // each of the five edits re-sent it
    EXPECT_EQ(list->size(), 1u);     // and none touched the list
}

TEST_F(SyntheticInboxSourceTest, TheSameArrivalsTwicePublishOnce) {
    makeSource();
    auto list = consume(source->threads(ThreadQuery{}));
    // A copy of a listed row gives the arrival plausible contents; the new id makes it a thread of
    // its own and not a second copy of the first.
    ThreadSummary arrival = firstInboxThread();
    arrival.id = ThreadID{"account-1", "arrival-1"};
    arrival.subject = "Just arrived";

    source->setArrivals({arrival});
    source->setArrivals({arrival});
    settle();
    // The first value came with the subscription and the second with the first setArrivals. The
    // equal second call adds none, and the arrival stands at the top of the list.
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(listedThreadIDs(list->last()).at(0), "arrival-1");
}

TEST_F(SyntheticInboxSourceTest, OnlySearchesOfTheMailboxAreRerunByItsChanges) {
    makeSource();
    const auto search = [](SearchScope scope) {
        return ThreadQuery{.search = ThreadSearch{.text = "report", .scope = std::move(scope), .asksProvider = false}};
    };
    // The three searches differ in scope alone. Drafts and scheduled mail are answered from the
    // engine's outgoing mail and do not count as mailbox searches, so three streams give a count
    // of 1.
    auto drafts = consume(source->threads(search(SearchScope::drafts())));
    auto scheduled = consume(source->threads(search(SearchScope::scheduled())));
    auto allMail = consume(source->threads(search(SearchScope::allMail())));
    EXPECT_EQ(source->searchStreamCount(), 1u);
    runUntil([&] { return allMail->size() >= 1 && drafts->size() >= 1 && scheduled->size() >= 1; });

    // Ending a consumer must also take its search off the source's books; otherwise mailbox
    // changes would go on running searches nobody reads.
    for (const auto& task : tasks) task.cancel();
    settle();
    EXPECT_EQ(source->searchStreamCount(), 0u);
}

TEST_F(SyntheticInboxSourceTest, DraftsAndScheduledSearchesListTheEnginesOutgoingMail) {
    makeSource();
    const auto search = [](SearchScope scope) {
        return ThreadQuery{.search = ThreadSearch{.text = "", .scope = std::move(scope), .asksProvider = false}};
    };
    // The draft is saved before the searches are opened, so their first answers can already be
    // checked against it.
    std::optional<ComposeDraft> draft = await(source->draft(ComposeIntent::new_("account-1")));
    ASSERT_TRUE(draft);
    draft->subject = "Practice plan";
    draft->to = {Participant{"Ann", "ann@example.org"}};
    await(source->save(*draft));

    auto drafts = consume(source->threads(search(SearchScope::drafts())));
    auto scheduled = consume(source->threads(search(SearchScope::scheduled())));
    runUntil([&] { return drafts->size() >= 1 && scheduled->size() >= 1; });
    // A draft is listed under a thread ID made from the prefix and its own ID, so a draft with the
    // ID 7 would appear as draft-7.
    EXPECT_EQ(listedThreadIDs(drafts->last()), (std::vector<std::string>{"draft-" + draft->id}));
    EXPECT_TRUE(scheduled->last().sections.empty());
    ASSERT_TRUE(scheduled->last().search);
    EXPECT_EQ(scheduled->last().search->provider, SearchSummary::Provider::unavailable);

    // Five hours after the fixed time lies in the future for the engine. The check accepts any
    // outcome but a failure, since the effect on the two lists is what is tested.
    EXPECT_NE(await(source->schedule(draft->id, WallTime(kEngineNow) + std::chrono::hours(5))),
              ComposeSendOutcome::failed());
    // The two lists are separate streams and may change one after the other, so the wait asks for
    // both: the row has appeared under scheduled and has left drafts. Reading last() is allowed
    // here because the earlier wait saw a value on each.
    runUntil([&] { return !scheduled->last().sections.empty() && drafts->last().sections.empty(); });
    ASSERT_EQ(scheduled->last().sections.size(), 1u);
    EXPECT_EQ(scheduled->last().sections[0].threads[0].subject, "Practice plan");
    EXPECT_EQ(scheduled->last().sections[0].threads[0].match->location, ThreadLocation::scheduled);
    // Neither is a search of the mailbox, which its changes would run again.
    EXPECT_EQ(source->searchStreamCount(), 0u);
}

// First half: retrying a mailbox that is fine sends nothing, so the count stays at 1. Second half:
// a failed mailbox is rebuilt at the small size, and the arrivals handed over before the retry are
// still listed.
TEST_F(SyntheticInboxSourceTest, RetryRebuildsOnlyAFailedMailboxKeepingArrivals) {
    makeSource();
    auto unchanged = consume(source->threads(ThreadQuery{}));
    await(source->retry());
    settle();
    EXPECT_EQ(unchanged->size(), 1u);

    for (const auto& task : tasks) task.cancel();
    makeSource(InboxScenario::error);
    // The row comes from a small mailbox built on the side, so the test does not depend on what
    // the failed one can supply.
    ThreadSummary arrival = SyntheticInbox(InboxScenario::small, WallTime(kEngineNow)).summary(0);
    arrival.id = ThreadID{"account-1", "arrival-1"};
    source->setArrivals({arrival});
    auto list = consume(source->threads(ThreadQuery{}));
    // The arrival was set before this check, so it also shows that arrivals alone do not lift the
    // list out of its failed phase.
    ASSERT_EQ(list->last().phase, ListPhase::failed());

    await(source->retry());
    settle();
    EXPECT_EQ(list->last().phase, ListPhase::ready(false));
    EXPECT_EQ(source->mailbox().count, SyntheticInbox::kSmallCount);
    EXPECT_TRUE(contains(listedThreadIDs(list->last()), "arrival-1"));
}

TEST_F(SyntheticInboxSourceTest, ABodyLoadsForOneRetryDelaySeenOnlyByItsThread) {
    makeSource();
    const ThreadID opened = firstInboxThread().id;
    // Picks a second thread that is certain to differ from the opened one: thread-2 if thread-1 is
    // open, otherwise thread-1.
    const ThreadID other{opened.accountID, opened.threadID == "thread-1" ? "thread-2" : "thread-1"};
    auto thread = consume(source->thread(opened));
    auto otherThread = consume(source->thread(other));
    const std::string messageID = thread->last().messages.at(0).id;

    // Started and not awaited, because the loading state has to be seen while the retry is still
    // waiting on the clock.
    start(source->retryBody(messageID, opened));
    settle();
    // The second value shows the message as loading and without its body: a body already there is
    // withdrawn for the time of the load.
    ASSERT_EQ(thread->size(), 2u);
    EXPECT_EQ(thread->last().messages.at(0).bodyState, MessageBodyState::loading);
    EXPECT_FALSE(thread->last().bodies.contains(messageID));

    // Checks the delay from both sides: 599 ms brings no new value, and the 600th millisecond
    // brings the third with the body back.
    advance(std::chrono::milliseconds(599));
    EXPECT_EQ(thread->size(), 2u);
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(thread->size(), 3u);
    EXPECT_EQ(thread->last().messages.at(0).bodyState, MessageBodyState::loaded);
    EXPECT_TRUE(thread->last().bodies.contains(messageID));
    // The single value is the one sent on subscribing. It also proves that the other id names a
    // known thread, since an unknown one would have delivered nothing at all.
    EXPECT_EQ(otherThread->size(), 1u);
}

TEST_F(SyntheticInboxSourceTest, AMessageShownAsFailedLoadsWhenAskedFor) {
    makeSource(InboxScenario::threads);
    const SyntheticInbox mailbox = source->mailbox();
    // The overrides map a thread's index in the mailbox to the special kind it was given; the key
    // found here is used below to look up the summary. The assertion after the search keeps an end
    // iterator from being dereferenced.
    const auto failed = std::find_if(mailbox.overrides.begin(), mailbox.overrides.end(), [](const auto& entry) {
        return entry.second.kind == SyntheticThreadKind::failedBody;
    });
    ASSERT_NE(failed, mailbox.overrides.end());
    const ThreadID id = mailbox.summary(failed->first).id;
    auto thread = consume(source->thread(id));
    ASSERT_EQ(thread->size(), 1u);
    // The failed message is the last one of its thread. It is copied out, because the consumer's
    // latest value changes as the retry goes on.
    const MessageSummary shown = thread->last().messages.back();
    EXPECT_EQ(shown.bodyState, MessageBodyState::failed);

    start(source->retryBody(shown.id, id));
    settle();
    EXPECT_EQ(thread->last().messages.back().bodyState, MessageBodyState::loading);
    advance(std::chrono::milliseconds(600));
    EXPECT_EQ(thread->last().messages.back().bodyState, MessageBodyState::loaded);
    EXPECT_TRUE(thread->last().bodies.contains(shown.id));
}

// Adds downloads that can be watched while they run. They are ordinary tasks in the shared list,
// so TearDown cancels those still open.
class SyntheticDownloadTest : public SyntheticInboxSourceTest {
protected:
    // Written by the download's task, which runs on the loop the test's own thread turns, so
    // unlike Received it has no lock. Once done is true, either file or error is set.
    struct Download {
        std::vector<double> progress;
        std::optional<std::filesystem::path> file;
        std::exception_ptr error;
        bool done = false;
    };

    // Starts the download and returns while it may still be waiting on the clock. The result is
    // shared between the test and the task, so it stays valid whichever lets go first.
    std::shared_ptr<Download> download(AttachmentSummary attachment) {
        auto result = std::make_shared<Download>();
        tasks.push_back(Task::spawn(io.get_executor(), [this, result, attachment]() -> asio::awaitable<void> {
            try {
                std::function<void(double)> progress = [result](double fraction) {
                    result->progress.push_back(fraction);
                };
                // An empty thread ID is enough here: the file's place is made from the
                // attachment's message ID, attachment ID and filename.
                const ThreadID thread;
                result->file = co_await source->attachmentFile(attachment, thread, std::move(progress));
            } catch (...) {
                // Cancellation arrives as an exception as well and is kept like a failure, so a
                // test can tell the two apart with isCancellation.
                result->error = std::current_exception();
            }
            // Set last and on both paths, so finish() ends on a failed download too.
            result->done = true;
        }));
        settle();
        return result;
    }
    void finish(const std::shared_ptr<Download>& running) {
        // Ten steps of 120 ms allow 1200 ms of virtual time, twice the source's 600 ms delay.
        // Moving in small steps lets the download run between them, and the loop stops as soon as
        // it is done.
        for (int step = 0; step < 10 && !running->done; ++step) advance(std::chrono::milliseconds(120));
        // A failed ASSERT leaves this helper but not the test that called it, so callers still
        // check the error or the file before they use the path.
        ASSERT_TRUE(running->done);
    }
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string, so a missing file shows up as a mismatch.
    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    AttachmentSummary notes{.messageID = "message-4-0", .attachmentID = "file-0", .filename = "notes.txt",
                            .mimeType = "text/plain"};
};

TEST_F(SyntheticDownloadTest, AFileDownloadsInFourStepsThenIsFoundAtOnce) {
    makeSource();
    auto first = download(notes);
    finish(first);
    ASSERT_FALSE(first->error);
    // A full download is known by its five reports. The tests below count on that figure to tell
    // it from a file that was found, which reports 1.0 once.
    EXPECT_EQ(first->progress, (std::vector<double>{0.2, 0.4, 0.6, 0.8, 1.0}));
    const std::vector<std::uint8_t> invented = inventedFileData(notes);
    EXPECT_EQ(contents(*first->file), std::string(invented.begin(), invented.end()));

    // The files' folder is the source's own, closed to everyone else and gone with the source.
    const std::filesystem::path folder = first->file->parent_path().parent_path().parent_path();
    // Masking with perms::all drops the bits outside the owner, group and others sets, so the
    // comparison demands exactly full rights for the owner and none for anyone else.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // No time is advanced for the second request: it must be done after the settling inside
    // download().
    auto second = download(notes);
    ASSERT_TRUE(second->done);
    EXPECT_EQ(second->progress, (std::vector<double>{1.0}));
    EXPECT_EQ(second->file, first->file);

    // The folder goes away with the source itself, so whatever might still hold on to the source
    // is ended and unwound before the member is reset.
    for (const auto& task : tasks) task.cancel();
    settle();
    source.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(SyntheticDownloadTest, AFileTheSourceDidNotWriteIsWrittenAnew) {
    makeSource();
    auto first = download(notes);
    finish(first);
    ASSERT_TRUE(first->file);

    // Another message ID gives a path the source has not used yet, in the same folder as the
    // finished first download.
    AttachmentSummary planted = notes;
    planted.messageID = "message-5-0";
    const std::filesystem::path target =
        first->file->parent_path().parent_path().parent_path() / "message-5-0" / "file-0" / "notes.txt";
    // Planted where the source would put it, in folders as private as its own.
    for (const auto& folder : {target.parent_path().parent_path(), target.parent_path()}) {
        // create_directory makes one level at a time, so the message's folder must come before the
        // attachment's folder inside it.
        std::filesystem::create_directory(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the download looks at the path.
    std::ofstream(target) << "planted";

    auto second = download(planted);
    finish(second);
    // Five reports mean that the file was downloaded in full; had the planted one been accepted,
    // there would be a single 1.0. The path stays the same and only the contents are replaced.
    EXPECT_EQ(second->progress.size(), 5u);
    EXPECT_EQ(second->file, target);
    EXPECT_NE(contents(target), "planted");
}

TEST_F(SyntheticDownloadTest, ACancelledDownloadLeavesNoFile) {
    makeSource();
    auto cancelled = download(notes);
    // Stops the download partway: two of the five reports have been made when the task is
    // cancelled.
    advance(std::chrono::milliseconds(240));
    tasks.back().cancel();
    settle();
    ASSERT_TRUE(cancelled->done);
    EXPECT_TRUE(isCancellation(cancelled->error));
    EXPECT_EQ(cancelled->progress, (std::vector<double>{0.2, 0.4}));

    // Nothing was left to be found: the next download takes every step.
    auto again = download(notes);
    // The same attachment is asked for again, so a partial file left at its path would show as a
    // single report instead of five.
    finish(again);
    EXPECT_EQ(again->progress.size(), 5u);
}

TEST_F(SyntheticInboxSourceTest, TheListHasLostAnArchivedThreadWhenPerformReturns) {
    makeSource();
    const ThreadSummary archived = firstInboxThread();
    // Everything happens inside one coroutine, with no settling between perform and the next read.
    // That makes the test stricter than one with a consumer: the new list must be waiting already
    // when perform returns.
    auto check = [&]() -> asio::awaitable<void> {
        InboxStream<ThreadListSnapshot> list = source->threads(ThreadQuery{});
        const std::optional<ThreadListSnapshot> before = co_await list.next();
        EXPECT_TRUE(contains(listedThreadIDs(*before), archived.id.threadID));
        std::vector<ThreadID> threads{archived.id};
        const ThreadActionOutcome outcome = co_await source->perform(ThreadAction::archive(), std::move(threads));
        EXPECT_TRUE(std::holds_alternative<ThreadActionOutcome::Done>(outcome.value));
        // What the list holds for its consumer the moment perform has returned.
        const std::optional<ThreadListSnapshot> after = co_await list.next();
        EXPECT_FALSE(contains(listedThreadIDs(*after), archived.id.threadID));
    };
    // The coroutine reads its captures through the closure, which is a local of the test and
    // therefore outlives the wait.
    await(check());
}

// The list hears of an archive once, before the store is written; the overlay read after the
// write finds the same and sends nothing more, and the undo puts the row back where it was.
TEST_F(SyntheticInboxSourceTest, AnArchiveReachesTheListOnceAndItsUndoRestoresTheRowInPlace) {
    makeSource();
    auto list = consume(source->threads(ThreadQuery{}));
    const std::vector<std::string> before = listedThreadIDs(list->last());
    // With at least three rows, the archived second row has a neighbour on each side, so a row put
    // back at the top or the bottom would not match the order taken before.
    ASSERT_GE(before.size(), 3u);
    const ThreadID archived{source->mailbox().listSnapshot(ThreadQuery{}).sections.at(0).threads[1].id};

    const ThreadActionOutcome outcome = await(source->perform(ThreadAction::archive(), {archived}));
    // The pointer leads into outcome, so outcome must stay alive and unchanged until the receipt
    // has been used for the undo.
    const auto* done = std::get_if<ThreadActionOutcome::Done>(&outcome.value);
    ASSERT_NE(done, nullptr);
    settle();
    // One value from subscribing and one for the archive. A third here would mean that the overlay
    // read after the write had sent the same list again.
    ASSERT_EQ(list->size(), 2u);
    std::vector<std::string> without = before;
    without.erase(std::find(without.begin(), without.end(), archived.threadID));
    EXPECT_EQ(listedThreadIDs(list->last()), without);

    EXPECT_TRUE(await(source->undo(done->receipt)));
    settle();
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(listedThreadIDs(list->last()), before);
}

// A write the store refuses still showed at once; its overlay read puts the thread back and the
// refusal reaches the caller as before.
TEST_F(SyntheticInboxSourceTest, ARefusedWriteShowsThenPutsTheStoredStateBack) {
    TemporaryDirectory folder;
    // With this store handed in, the action cannot be saved and perform answers unavailable, which
    // is the refusal the test needs.
    makeSource(InboxScenario::small, Store(folder.file("mail.sqlite").string()));
    auto list = consume(source->threads(ThreadQuery{}));
    const std::vector<std::string> before = listedThreadIDs(list->last());
    const ThreadSummary thread = firstInboxThread();

    const ThreadActionOutcome outcome = await(source->perform(ThreadAction::archive(), {thread.id}));
    EXPECT_EQ(outcome, ThreadActionOutcome::unavailable(std::string(StoreThreadActions::couldNotSaveSentence)));
    settle();
    const auto seen = list->values();
    // The three values are the list on subscribing, the list with the thread already gone, and the
    // list as the store has it. The middle one proves that the effect was shown before the refusal
    // was known.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(contains(listedThreadIDs(seen[1]), thread.id.threadID));
    EXPECT_EQ(listedThreadIDs(seen[2]), before);
    // The refused action must leave no local change behind, or a later list would hide the thread
    // again.
    EXPECT_TRUE(source->mailbox().mutations.empty());
}

// The store's own figures, logged when a change moves them, follow an archive, its undo and a snooze.
TEST_F(SyntheticInboxSourceTest, AChangeLogsWhatTheStoreHolds) {
    // The sink is put in place before the source is made, so that lines logged early are caught as
    // well.
    RecordingLogSink sink;
    const ScopedLogSink scope(sink);
    makeSource();
    // A list observer, as the window has, keeps the engine's changes followed.
    [[maybe_unused]] const auto lists = consume(source->threads(ThreadQuery{}));
    // The process's log is shared: sources other tests left behind may write lines between these.
    const auto logs = [&](std::string_view figures) {
        // The whole line has to match, so all three figures are checked at once.
        const std::string wanted = "The practice store holds " + std::string(figures);
        const auto seen = [&] {
            const std::vector<std::string> messages = sink.messages();
            return std::find(messages.begin(), messages.end(), wanted) != messages.end();
        };
        // The overlay is read on the store's threads, which a sanitizer build slows: the bound is real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen() && std::chrono::steady_clock::now() < deadline) advance(std::chrono::milliseconds(50));
        // The loop may have ended on the deadline, so the result is looked up once more. Clearing
        // the sink afterwards makes the next call depend on lines logged from then on.
        const bool found = seen();
        sink.clear();
        return found;
    };
    const ThreadSummary first = firstInboxThread();
    const ThreadActionOutcome archived = await(source->perform(ThreadAction::archive(), {first.id}));
    const auto* done = std::get_if<ThreadActionOutcome::Done>(&archived.value);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(logs("1 changed threads: 1 gone from the inbox, 0 snoozed"));

    EXPECT_TRUE(await(source->undo(done->receipt)));
    // The undone thread still counts as changed, although it is back in the inbox: the first
    // figure stays at 1 while the second falls to 0.
    EXPECT_TRUE(logs("1 changed threads: 0 gone from the inbox, 0 snoozed"));

    // With the first thread restored, the second row is a different thread, so the snooze adds to
    // the number of changed threads.
    const ThreadSummary second = source->mailbox().listSnapshot(ThreadQuery{}).sections.at(0).threads[1];
    const ThreadAction::Date until = ThreadAction::Date(kEngineNow) + std::chrono::hours(20);
    (void)await(source->perform(ThreadAction::snooze(until), {second.id}));
    // Two changed threads are the restored one and the snoozed one. The snoozed thread is counted
    // as snoozed and not as gone from the inbox.
    EXPECT_TRUE(logs("2 changed threads: 0 gone from the inbox, 1 snoozed"));
}

TEST_F(SyntheticInboxSourceTest, ARefusedActionReachesTheFailureObserversAndIsRetried) {
    makeSource();
    const ThreadSummary thread = firstInboxThread();
    auto failures = consume(source->failures());
    // Has to be set before the action: the provider's answer comes later and on its own, outside
    // perform.
    provider->refuseNext();

    (void)await(source->perform(ThreadAction::archive(), {thread.id}));
    // The refusal comes back through the store's threads, which a busy machine slows: past the virtual
    // limit the wait goes on in real time.
    const auto refused = [&] { return !failures->last().empty(); };
    advanceUntil(refused, std::chrono::seconds(5));
    runUntil(refused);
    ASSERT_EQ(failures->last().size(), 1u);
    EXPECT_EQ(failures->last().at(0).thread, thread.id);
    // A refused call is not recorded by the provider, so the single call counted at the end can
    // only be the retry.
    EXPECT_TRUE(provider->calls().empty());

    await(source->retry(std::vector<std::string>{failures->last().at(0).id}));
    // Waits for both effects, as the provider may have taken the call before the failure has left
    // the observers' list.
    const auto retried = [&] { return !provider->calls().empty() && failures->last().empty(); };
    advanceUntil(retried, std::chrono::seconds(5));
    runUntil(retried);
    ASSERT_EQ(provider->calls().size(), 1u);
    EXPECT_EQ(provider->calls().at(0).threadID, thread.id.threadID);
    EXPECT_TRUE(failures->last().empty());
}

TEST_F(SyntheticInboxSourceTest, ARefusedSendIsToldThroughTheSourcesNotifier) {
    makeSource();
    auto presenter = std::make_shared<ScriptedNotificationPresenter>();
    const std::shared_ptr<OutgoingNotifier> notifier =
        await(source->outgoingNotifier(presenter, std::make_shared<InMemoryNotificationStorage>()));
    ASSERT_NE(notifier, nullptr);
    // The notifier runs before anything is sent, so it is there to follow the send from the start.
    // The closure's copy of the pointer keeps it alive for the task.
    tasks.push_back(Task::spawn(io.get_executor(), [notifier] { return notifier->run(); }));

    ComposeDraft draft = *await(source->draft(ComposeIntent::new_("account-1")));
    draft.to = {{"Bob", "bob@example.net"}};
    draft.subject = "Plans";
    draft.body = "See you at ten.";
    await(source->save(draft));
    provider->refuseNext();
    // The send is queued even though the provider will refuse it: the outcome tells that the
    // message was accepted for sending, and the refusal comes later by way of the notifier.
    const ComposeSendOutcome outcome = await(source->send(draft.id));
    ASSERT_NE(std::get_if<ComposeSendOutcome::Queued>(&outcome.value), nullptr);

    const auto posted = [&] {
        // Looks through every batch handed to the presenter, since a batch may hold operations
        // other than a post.
        for (const auto& operations : presenter->applied()) {
            for (const NotificationOperation& operation : operations) {
                if (std::holds_alternative<NotificationOperation::Post>(operation.value)) return true;
            }
        }
        return false;
    };
    // The undo window, then the refusal, come on the virtual clock; the store answers in real time.
    advanceUntil(posted, std::chrono::seconds(30));
    runUntil(posted);
    const std::vector<NotificationOperation> last = presenter->applied().back();
    // The latest batch must consist of the post alone; std::get would throw on any other
    // operation.
    ASSERT_EQ(last.size(), 1U);
    const NotificationPost post = std::get<NotificationOperation::Post>(last.back().value).post;
    EXPECT_EQ(post.title, "Couldn\u2019t send. Try again");
    EXPECT_EQ(post.subtitle, "To Bob");
    EXPECT_EQ(post.body, "Plans");
    EXPECT_TRUE(provider->sent().empty());
}

TEST_F(SyntheticInboxSourceTest, AWaitingActionTurnsPendingThroughThePendingCheck) {
    makeSource();
    const ThreadSummary thread = firstInboxThread();
    // Offline, the action is stored but gets no answer from the provider, so it keeps waiting,
    // which is the state the pending check looks for.
    await(source->setOffline(true));
    auto list = consume(source->threads(ThreadQuery{}));
    const auto stateOf = [&] {
        const ThreadListSnapshot last = list->last();
        for (const auto& section : last.sections) {
            for (ThreadSlice::Index i = 0; i < section.threads.count(); ++i) {
                if (section.threads[i].id == thread.id) return section.threads[i].localState;
            }
        }
        // Stands for a thread that is not listed. No check below expects this value, so a missing
        // row fails the test instead of passing as synced or pending.
        return ThreadLocalState::failed;
    };
    // Chosen against the thread's present state, so the action really changes something whichever
    // way the practice mailbox made the thread.
    const ThreadAction toggle = thread.isUnread ? ThreadAction::markRead() : ThreadAction::markUnread();
    (void)await(source->perform(toggle, {thread.id}));
    settle();
    EXPECT_EQ(stateOf(), ThreadLocalState::synced);
    // Nothing changes in the store after the action: only the pending check reads it again.
    advance(std::chrono::milliseconds(1400));
    EXPECT_EQ(stateOf(), ThreadLocalState::synced);
    // The overlay reads run on the store's threads and the observation pauses on the test's clock
    // between them, so the clock keeps moving until the check has run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each turn moves the virtual clock by 50 ms, while the deadline is real time; the check after
    // the loop decides, whichever condition ended it.
    while (stateOf() != ThreadLocalState::pending && std::chrono::steady_clock::now() < deadline) {
        advance(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(stateOf(), ThreadLocalState::pending);
}

TEST_F(SyntheticInboxSourceTest, UndoBeforeAnyActionAnswersFalseAndBuildsNothing) {
    makeSource();
    EXPECT_FALSE(await(source->undo(ThreadActionReceipt{.id = "r"})));
    // existingEngine() asks without building, so an empty answer proves that the undo did not
    // start the machinery. The limits and the permission to send are answered without it as well.
    EXPECT_FALSE(await(source->engine()->existingEngine()).has_value());
    EXPECT_TRUE(source->canSend());
    EXPECT_EQ(source->limits(), SendLimits::gmail);
}

TEST_F(SyntheticInboxSourceTest, WithoutAnEngineASendFailsAndTheOutgoingStreamEnds) {
    TemporaryDirectory folder;
    // With this store the engine cannot be built, and each call has to turn that into its own
    // plain answer: a failed outcome, no draft, or false.
    makeSource(InboxScenario::small, Store(folder.file("mail.sqlite").string()));
    const ComposeSendOutcome outcome = await(source->send("draft-1"));
    EXPECT_EQ(outcome, ComposeSendOutcome::failed());
    EXPECT_FALSE(await(source->draft(ComposeIntent::new_("account-1"))).has_value());
    EXPECT_FALSE(await(source->setFollowUp(std::nullopt, firstInboxThread().id)));

    auto outgoing = consume(source->outgoing());
    // The stream's feeding task tries to build the engine first and finishes the stream when it
    // gets none. The end therefore arrives without a single value before it.
    runUntil([&] { return outgoing->ended(); });
    EXPECT_EQ(outgoing->size(), 0u);
    source.reset();  // the store file goes with the folder
}

TEST_F(SyntheticInboxSourceTest, RecipientsNeverRepeatNorNameAnExcludedAddress) {
    makeSource();
    const std::vector<Participant> all = source->mailbox().senders("a", 50);
    // One address is excluded and three are asked for, so at least four senders must match for the
    // full answer to be possible.
    ASSERT_GE(all.size(), 4u);
    std::string excluded = all[0].email;
    // Written in capitals to show that exclusion ignores case: the source lowercases both sides
    // before it compares them.
    std::transform(excluded.begin(), excluded.end(), excluded.begin(), ::toupper);

    // With a limit of 3 and one excluded address the source asks the mailbox for 3 + 1 = 4
    // senders, so that dropping the excluded one still leaves three.
    const std::vector<Participant> answered = await(source->recipients("a", {excluded}, 3));
    ASSERT_EQ(answered.size(), 3u);
    std::set<std::string> addresses;
    for (const auto& participant : answered) {
        EXPECT_NE(participant.email, all[0].email);
        EXPECT_TRUE(addresses.insert(participant.email).second);
    }
    // A search of nothing but white space is answered with an empty list before the engine or the
    // mailbox is asked.
    EXPECT_TRUE(await(source->recipients(" ", {}, 3)).empty());
}

TEST_F(SyntheticInboxSourceTest, TheOfflineSwitchReachesSnapshotsAndTheProvider) {
    makeSource();
    auto sidebar = consume(source->sidebar(std::nullopt));
    auto list = consume(source->threads(ThreadQuery{}));

    await(source->setOffline(true));
    settle();
    EXPECT_TRUE(sidebar->last().isOffline);
    // Each turn of the switch sends the list once: 1 value on subscribing, 2 after going offline,
    // 3 after coming back.
    EXPECT_EQ(list->size(), 2u);
    EXPECT_TRUE(provider->isOffline());
    EXPECT_TRUE(source->isOffline());

    await(source->setOffline(false));
    settle();
    EXPECT_FALSE(sidebar->last().isOffline);
    EXPECT_EQ(list->size(), 3u);
    EXPECT_FALSE(provider->isOffline());
}

TEST_F(SyntheticInboxSourceTest, TheOfflineScenarioStartsWithTheProviderOffline) {
    makeSource(InboxScenario::offline);
    EXPECT_TRUE(provider->isOffline());
    EXPECT_TRUE(source->isOffline());
}

TEST_F(SyntheticInboxSourceTest, TodoLookupsFindOnlyThreadsOfTheirAccount) {
    makeSource();
    // The number in a thread's ID is its index in the mailbox, so index 12 is the thread called
    // thread-12.
    const ThreadSummary twelve = source->mailbox().summary(12);
    const std::string account = twelve.id.accountID;
    // In order: the real thread, an index one past the last (indexes start at 0), the right ID
    // under the wrong account, a number without its prefix, and the first one again. Unknown ones
    // are left out without an error, and the repeat adds no second entry.
    const std::map<ThreadID, ThreadSummary> found = await(source->summaries(std::vector<ThreadID>{
        {account, "thread-12"},
        {account, "thread-" + std::to_string(SyntheticInbox::kSmallCount)},
        {account == "account-1" ? "account-2" : "account-1", "thread-12"},
        {account, "12"},
        {account, "thread-12"},
    }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->first, (ThreadID{account, "thread-12"}));
    EXPECT_EQ(found.begin()->second, twelve);
}

TEST(SyntheticInboxSourceModel, TheStandardMailboxShowsItsThreeStacksAndCounts) {
    ManualMainExecutor main;
    const WallTime now{std::chrono::milliseconds(1'793'534'400'000)};
    auto provider = std::make_shared<SimulatedMailProvider>(std::chrono::milliseconds(250));
    auto source = SyntheticInboxSource::make({.scenario = InboxScenario::standard,
                                              .now = now,
                                              .provider = provider,
                                              .clock = ActionClock::system(),
                                              .executor = main.executor()});
    auto model = InboxModel::make({
        .source = source,
        .calendar = *Calendar::gregorian("UTC"),
        .locale = *Locale::named("en_US"),
        .clock = [now] { return now; },
        .mainExecutor = main.executor(),
    });
    model->start();
    // The sidebar and the list reach the model separately, so the wait asks for both before their
    // figures are compared.
    ASSERT_TRUE(main.runUntil([&] { return model->hasSidebar.get() && model->phase.get().has_value(); },
                              std::chrono::seconds(60)));

    const SidebarSnapshot expected = source->mailbox().sidebar(std::nullopt);
    EXPECT_EQ(model->sidebar->stackCounts, expected.stackCounts);
    ASSERT_EQ(model->sections->size(), 3u);
    // The sections are compared by position, so this order is part of what is tested: must see,
    // then FYI, then low.
    const std::vector<ThreadSection::ID> stacks{{ThreadSection::ID::OneStack{StackKind::mustSee}},
                                                {ThreadSection::ID::OneStack{StackKind::fyi}},
                                                {ThreadSection::ID::OneStack{StackKind::low}}};
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        EXPECT_EQ(model->sections->at(i).id, stacks[i]);
        const auto stack = std::get<ThreadSection::ID::OneStack>(stacks[i].value).stack;
        // Ties the two views together: each section must hold as many rows as the sidebar counts
        // for its stack.
        EXPECT_EQ(model->sections->at(i).threads.count(), expected.stackCounts.at(stack));
    }
    // The model was given the source, so it goes first and the test's own reference after it. The
    // executor is then run dry, so that the work they leave behind ends while the executor still
    // exists.
    model.reset();
    source.reset();
    main.runUntilNoWork();
}

// Observers on several threads while the mailbox changes from several others: every observer
// ends on the final value.
TEST(SyntheticInboxSourceThreads, ObserversOnSeveralThreadsEndOnTheLastChange) {
    asio::io_context io;
    // Keeps run() from returning while the loop has nothing to do; without it the runner threads
    // could end before the first task is posted.
    auto guard = asio::make_work_guard(io);
    std::vector<std::thread> runners;
    // Three threads run the same loop, so handlers of different tasks can truly run at the same
    // time.
    for (int i = 0; i < 3; ++i) runners.emplace_back([&io] { io.run(); });

    auto provider = std::make_shared<SimulatedMailProvider>(std::chrono::milliseconds(250));
    auto source = SyntheticInboxSource::make({.scenario = InboxScenario::small,
                                              .now = WallTime(std::chrono::milliseconds(1'793'534'400'000)),
                                              .provider = provider,
                                              .clock = ActionClock::system(),
                                              .executor = io.get_executor()});
    const std::string space = source->mailbox().spaces.at(0).id;
    std::vector<Task> tasks;
    std::vector<std::shared_ptr<Received<SidebarSnapshot>>> sidebars;
    std::vector<std::shared_ptr<Received<ThreadListSnapshot>>> lists;
    for (int i = 0; i < 4; ++i) {
        sidebars.push_back(consume(io.get_executor(), source->sidebar(std::nullopt), tasks));
        lists.push_back(consume(io.get_executor(), source->threads(ThreadQuery{}), tasks));
    }

    const ThreadSummary base = source->mailbox().summary(0);
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            for (int round = 0; round < 20; ++round) {
                ThreadSummary arrival = base;
                // The writer's number and the round make every ID unique, for example arrival-2-19
                // for the last round of the third writer. Equal arrivals would publish nothing,
                // and the test wants a change each time.
                arrival.id.threadID = "arrival-" + std::to_string(w) + "-" + std::to_string(round);
                source->setArrivals({arrival});
                const SpaceTint tint = round % 2 == 0 ? SpaceTint::sage : SpaceTint::rose;
                // Blocks until the edit is done. That is possible because writers are threads
                // apart from the loop's runners, which stay free to carry out the edit.
                asio::co_spawn(io, source->setTint(tint, space), asio::use_future).get();
            }
        });
    }
    // The final changes must come after the last write of every writer; otherwise the value the
    // observers should end on would not be known.
    for (auto& writer : writers) writer.join();
    asio::co_spawn(io, source->setTint(SpaceTint::olive, space), asio::use_future).get();
    source->setArrivals({});

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto settled = [&] {
        // Every observer must have reached the end state: the last tint in the sidebar and no
        // arrival at the top of the list, where arrivals are placed. Values skipped on the way do
        // not matter, only the one each observer ends on.
        for (const auto& sidebar : sidebars) {
            if (sidebar->size() == 0 || sidebar->last().spaces.at(0).tint != SpaceTint::olive) return false;
        }
        for (const auto& list : lists) {
            if (list->size() == 0 || listedThreadIDs(list->last()).at(0).starts_with("arrival-")) return false;
        }
        return true;
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Evaluated afresh, since the loop above also ends when the deadline passes.
    EXPECT_TRUE(settled());

    // All tasks are cancelled first and joined afterwards, so they unwind side by side. The joins
    // themselves run on the loop and therefore need the runners, which is why the guard is still
    // held here.
    for (const auto& task : tasks) task.cancel();
    for (const auto& task : tasks) {
        try {
            asio::co_spawn(io, task.join(), asio::use_future).get();
        } catch (...) {
            // Cancelled just above: each join ends on its cancellation, which is expected.
        }
    }
    source.reset();
    // Must come before the joins: as long as the guard exists run() does not return, and joining
    // the runners would wait for ever.
    guard.reset();
    for (auto& runner : runners) runner.join();
}

}  // namespace
}  // namespace velmo
