/*
 * Checks the inbox source over a real database: its sidebar, list, search and thread streams, its
 * image and attachment lookups, and the engine for actions and outgoing mail. The source's
 * coroutines run on an event context that the test thread turns by hand, while a virtual clock
 * supplies the time and moves only when a test advances it. Tests mostly change the data with
 * plain SQL and then wait for the streams to show it. The helpers turn the context until the
 * awaited work has ended, so a value that never comes makes a test hang instead of fail. The
 * engine tests extend the same fixture with a server side that does nothing and a log of the
 * accounts it was asked for.
 */
#include "ui/sources/store_inbox_source.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/accounts/attachment_failure.hpp"
#include "core/accounts/mail_content_loading.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/outgoing_notifier.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/sending/in_memory_signatures.hpp"
#include "core/sending/signature_relay.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/full_disk_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/thread_summary_rows.hpp"

namespace velmo {
namespace {

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kSourceNow = 1'793'534'400'000;
// The virtual clock starts at this moment, so the times written into rows and the source's own
// idea of now agree.
const WallTime kSourceNowDate{std::chrono::milliseconds(kSourceNow)};

// Each test starts with one account, two spaces and three unread inbox threads. The helpers below
// turn the context on the test thread, so a test must go through them for the source's work on the
// executor to move on.
class StoreInboxSourceTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        write([](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'mail', 0), "
                       "('s2', 'Home', 'inbox', 1)");
            // The recursion yields i = 0, 1 and 2 and stops there, as 2 + 1 < 3 is false. The
            // threads are dated now, one minute ago and two minutes ago, so in a list with the
            // newest first t0, t1 and t2 stand at the indexes 0, 1 and 2.
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 3) "
                       "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 1, 1, 'mustSee', 0 "
                       "FROM n",
                       {{":now", kSourceNow}});
        });
    }

    // The streams of a test are gone by now; their tasks still end their cancelled waits on the
    // context, which must see them through before it is destroyed. Running until the context has
    // no work left waits for exactly that, however slow the machine.
    void TearDown() override {
        // A context marked as stopped would return from run at once, without ending anything;
        // restart clears that mark.
        io.restart();
        io.run();
    }

    // Clock and sleep are filled in only where the test set none, while the icons and the executor
    // are replaced in any case. Passing another defaults object lets a test act out a later launch
    // on the same file.
    std::shared_ptr<StoreInboxSource> makeSource(StoreInboxSource::Options options = {},
                                                 std::shared_ptr<UserDefaults> kept = nullptr) {
        options.icons = SpaceIconSettings::defaults(kept ? kept : defaults, kSpaceIconsDefaultsKey);
        options.executor = main.executor();
        if (!options.clock) options.clock = clock.clock();
        if (!options.sleep) options.sleep = clock.sleep();
        return StoreInboxSource::make(store, std::move(options));
    }

    // Runs the test's context until the stream gives its next value or ends.
    template <class T>
    std::optional<T> nextSourceValue(InboxStream<T>& stream) {
        // The outer optional says whether the stream has answered, the inner one whether it gave a
        // value. An ended stream is therefore an outer value holding nullopt; with a single
        // optional the loop below could not tell it from a stream still waiting.
        std::optional<std::optional<T>> result;
        auto next = [&stream, &result]() -> asio::awaitable<void> { result.emplace(co_await stream.next()); };
        // The lambda itself is handed over, not the awaitable it returns, so its captures live as
        // long as the coroutine. An error is thrown again from the completion handler and leaves
        // through the running context into the test.
        asio::co_spawn(main.executor(), std::move(next), [](std::exception_ptr error) {
            if (error) std::rethrow_exception(error);
        });
        while (!result) runSourceContext();
        return std::move(*result);
    }
    void awaitSource(asio::awaitable<void> work) {
        bool done = false;
        // An awaitable can only be moved, and awaiting it consumes it, hence the mutable lambda
        // that owns it. The flag is set only after a normal end; an error leaves through the
        // handler below and so breaks the waiting loop as well.
        auto body = [&done, work = std::move(work)]() mutable -> asio::awaitable<void> {
            co_await std::move(work);
            done = true;
        };
        asio::co_spawn(main.executor(), std::move(body), [](std::exception_ptr error) {
            if (error) std::rethrow_exception(error);
        });
        while (!done) runSourceContext();
    }
    // Runs the test's context until the work has ended; its value, or its error as thrown.
    template <class T>
    T awaitSourceResult(asio::awaitable<T> work) {
        // Held in an optional so that T needs no default constructor, and so that the value stays
        // unset when the work throws.
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        auto body = [&value, work = std::move(work)]() mutable -> asio::awaitable<void> {
            value.emplace(co_await std::move(work));
        };
        // The flag is set here and not in the body, because this handler runs on success and on
        // failure alike. The error is kept and thrown later from the caller's own stack, where a
        // test can catch it, as the attachment test does.
        asio::co_spawn(main.executor(), std::move(body), [&error, &done](std::exception_ptr thrown) {
            error = thrown;
            done = true;
        });
        while (!done) runSourceContext();
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
    // One short turn of the context. When it runs out of work, run_for returns early and leaves
    // the context stopped, so without the restart the next turn would do nothing. The 2 ms bound
    // lets the callers look at their condition again while answers are still on their way from
    // other threads.
    void runSourceContext() {
        io.run_for(std::chrono::milliseconds(2));
        io.restart();
    }
    // Read through the fixture's own defaults object. The relaunch check relies on it seeing what
    // another object over the same file has written.
    std::optional<nlohmann::json> keptIcons() const { return defaults->value(kSpaceIconsDefaultsKey); }
    // Open streams notice changes made this way, which the tests that wait for a new snapshot
    // after a statement depend on.
    void executeSourceSQL(const std::string& sql) {
        write([&](Connection& db) { db.execute(sql); });
    }

    // Declared before the other members, so the directory outlives the fixture's hold on the
    // defaults file inside it.
    TemporaryDirectory folder;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<DefaultsFile>(folder.file("defaults.json"));
    // Store reads hand their answers back from the blocking pool: the executor waits out those
    // hand-overs before its context goes.
    ManualMainExecutor main;
    // Refers into the executor above and is passed on to the clock below, so the order of these
    // three declarations must stay.
    asio::io_context& io = main.context();
    VirtualClock clock{io, kSourceNowDate};
};

// A content loader that notes every request and answers from its fields.
class SourceRecordingLoader : public MailContentLoading {
public:
    asio::awaitable<void> openThread(std::string accountID, std::string threadID) override {
        note("open " + accountID + "/" + threadID);
        co_return;
    }
    asio::awaitable<void> loadBodies(std::string accountID, std::string threadID) override {
        note("bodies " + accountID + "/" + threadID);
        co_return;
    }
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID, std::string messageID,
                                                                          std::string accountID,
                                                                          std::string threadID) override {
        note("image " + contentID + " " + messageID + " " + accountID + "/" + threadID);
        co_return image;
    }
    // Leaves no note, so a refresh would not show among the requests.
    asio::awaitable<void> refreshAll() override { co_return; }
    asio::awaitable<std::filesystem::path> downloadAttachment(std::string messageID, std::string attachmentID,
                                                              std::string accountID, std::string threadID,
                                                              std::function<void(double)> progress) override {
        note("download " + messageID + "/" + attachmentID + " " + accountID + "/" + threadID);
        // Two steps, so that a test can tell a download from a file already on disk, which reports
        // a single 1.0.
        progress(0.5);
        progress(1.0);
        co_return downloaded;
    }

    // Gives a copy taken under the lock that also guards the notes, so the test may ask while the
    // loader is in use on another thread.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Differs from the bytes the image test writes to its file, so the result alone shows where an
    // image came from.
    std::optional<std::vector<std::uint8_t>> image = std::vector<std::uint8_t>{'l', 'o', 'a', 'd'};
    std::filesystem::path downloaded = "/loaded/file.pdf";

private:
    void note(std::string request) {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// The search stays unset, which makes this a query for a plain list. Tests that search set it
// afterwards.
ThreadQuery sourceQuery(Destination destination) {
    ThreadQuery query;
    query.destination = std::move(destination);
    return query;
}

// Nullopt means that the snapshot has no such space, so comparing the result with an icon fails
// cleanly instead of reading a missing entry.
std::optional<Icon> sourceSpaceIcon(const SidebarSnapshot& snapshot, const std::string& id) {
    for (const auto& space : snapshot.spaces) {
        if (space.id == id) return space.icon;
    }
    return std::nullopt;
}

TEST_F(StoreInboxSourceTest, SidebarCarriesTheFlagAndKeptIconsAndReemitsOnlyReadSnapshots) {
    // Kept from an earlier launch: an override the database does not show yet, and a name that
    // is no icon.
    defaults->setValue(kSpaceIconsDefaultsKey, {{"s1", "mail-read"}, {"s2", "no-such-icon"}});
    auto source = makeSource();
    auto first = source->sidebar(std::nullopt);
    auto snapshot = nextSourceValue(first);
    ASSERT_TRUE(snapshot);
    // The override kept for s1 wins over the stored icon "mail". The name kept for s2 stands for
    // no icon, so the stored "inbox" shows.
    EXPECT_EQ(sourceSpaceIcon(*snapshot, "s1"), Icon::mailRead);
    EXPECT_EQ(sourceSpaceIcon(*snapshot, "s2"), Icon::inbox);
    EXPECT_FALSE(snapshot->isOffline);
    EXPECT_EQ(snapshot->stackCounts.at(StackKind::mustSee), 3);

    // A slow consumer finds only the newest of two re-emissions; an unchanged flag emits nothing.
    awaitSource(source->setOffline(true));
    awaitSource(source->setOffline(false));
    awaitSource(source->setOffline(false));
    EXPECT_FALSE(nextSourceValue(first)->isOffline);

    // A second stream, before its first read, gets no re-emission: its first value is its read,
    // with the flag of that moment.
    auto second = source->sidebar(std::string("s1"));
    awaitSource(source->setOffline(true));
    EXPECT_TRUE(nextSourceValue(first)->isOffline);
    const auto secondFirst = nextSourceValue(second);
    ASSERT_TRUE(secondFirst);
    EXPECT_TRUE(secondFirst->isOffline);
    EXPECT_EQ(sourceSpaceIcon(*secondFirst, "s1"), Icon::mailRead);
    EXPECT_TRUE(source->isOffline());

    // Dropping a stream removes its observer; the other goes on.
    EXPECT_EQ(source->sidebarStreamCount(), 2U);
    { auto dropped = std::move(second); }
    // The stream was moved into the inner scope and died at its closing brace. The count falls
    // from 2 to 1 without a turn of the context, so the observer is removed by the destructor
    // itself.
    EXPECT_EQ(source->sidebarStreamCount(), 1U);
    awaitSource(source->setOffline(false));
    EXPECT_FALSE(nextSourceValue(first)->isOffline);
}

// A full disk keeps the database from recording it, so the source tells the sidebars itself: from
// the first write that found no room until one goes through. The draft's save says it failed.
TEST_F(StoreInboxSourceTest, AFullDiskFailsTheDraftsSaveAndShowsInTheSidebarUntilAWriteGoesThrough) {
    FullDisk disk;
    TemporaryDirectory files;
    // A database file of its own: the source, the first account and the raw reads below must go
    // through this store and not the fixture's.
    Store onDisk(files.file("mail.sqlite").string());
    // A draft is handed out only for a stored account, so one has to exist before the disk is
    // filled.
    blockOn(AsyncRuntime::shared().workers(), onDisk.write([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a', 'ann@example.com', 'idle')");
    }));
    // The options are filled in by hand because makeSource builds over the fixture's store.
    StoreInboxSource::Options options;
    options.icons = SpaceIconSettings::defaults(defaults, kSpaceIconsDefaultsKey);
    options.executor = main.executor();
    options.clock = clock.clock();
    options.sleep = clock.sleep();
    auto source = StoreInboxSource::make(onDisk, std::move(options));
    auto sidebar = source->sidebar(std::nullopt);
    ASSERT_FALSE(nextSourceValue(sidebar)->isDiskFull);
    std::optional<ComposeDraft> draft = awaitSourceResult(source->draft(ComposeIntent::new_("a")));
    ASSERT_TRUE(draft);
    draft->body = "The first half.";
    ASSERT_TRUE(awaitSourceResult(source->save(*draft)));
    // Reads the row instead of asking the source, so it shows what reached the database. The id is
    // copied, which keeps the lambda independent of the draft edited below.
    const auto storedBody = [&onDisk, id = draft->id] {
        return onDisk.readSync([&id](Connection& db) { return db.fetchText("SELECT body_text FROM draft WHERE id = :id", {{":id", id}}); });
    };

    disk.fill();
    draft->body = "The first half. The second half.";
    // Started after the first save, so the message looked for below can only come from the time
    // when the disk was full.
    LogCapture log;
    EXPECT_FALSE(awaitSourceResult(source->save(*draft)));
    EXPECT_TRUE(source->isDiskFull());
    EXPECT_TRUE(nextSourceValue(sidebar)->isDiskFull);
    // The failed save changed nothing: the row still has the body of the last save that went
    // through.
    EXPECT_EQ(storedBody(), "The first half.");
    // A request for a new draft meets the same full disk, and it answers with nullopt instead of
    // throwing.
    EXPECT_EQ(awaitSourceResult(source->draft(ComposeIntent::new_("a"))), std::nullopt);
    const std::vector<std::string> messages = log.messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("Could not save a draft") != std::string::npos;
    })) << ::testing::PrintToString(messages);

    disk.free();
    // The draft in memory still holds both halves, so saving the same object again is all a retry
    // takes.
    EXPECT_TRUE(awaitSourceResult(source->save(*draft)));
    EXPECT_FALSE(source->isDiskFull());
    EXPECT_FALSE(nextSourceValue(sidebar)->isDiskFull);
    EXPECT_EQ(storedBody(), "The first half. The second half.");
    // SQLite's own check answers "ok" when it finds no damage, so the failed write left the file
    // sound.
    EXPECT_EQ(onDisk.readSync([](Connection& db) { return db.fetchText("PRAGMA integrity_check"); }), "ok");
}

// A chosen icon is kept in the defaults as an override until a read of the database shows the same
// icon. The space s1 goes through that whole path, while "ghost" has no row that could ever show
// its icon, so its override stays.
TEST_F(StoreInboxSourceTest, ChosenIconShowsAtOnceAndGoesWhenTheDatabaseShowsIt) {
    auto source = makeSource();
    auto sidebar = source->sidebar(std::nullopt);
    ASSERT_EQ(sourceSpaceIcon(*nextSourceValue(sidebar), "s1"), Icon::mail);

    awaitSource(source->setIcon(Icon::fileText, "ghost"));  // no stored space shows it
    EXPECT_EQ(keptIcons(), (nlohmann::json{{"ghost", "file-text"}}));
    awaitSource(source->setIcon(Icon::today, "s1"));
    // The write changed the row, so a read follows that shows the icon and retires the override.
    while (keptIcons() != nlohmann::json{{"ghost", "file-text"}}) runSourceContext();
    EXPECT_EQ(sourceSpaceIcon(*nextSourceValue(sidebar), "s1"), Icon::today);
    EXPECT_EQ(read([](Connection& db) { return *db.fetchText("SELECT icon FROM space WHERE id = 's1'"); }), "today");

    // A later launch loads the override that is still waiting; deleting its space forgets it.
    auto relaunched = makeSource({}, std::make_shared<DefaultsFile>(folder.file("defaults.json")));
    // This source has its own defaults object and can know of "ghost" only from the file. The
    // check after it reads through the first object and still finds the entry gone.
    awaitSource(relaunched->removeSpace("ghost"));
    EXPECT_EQ(keptIcons(), nlohmann::json::object());

    // Tint and order show once the rows have them.
    awaitSource(source->setTint(SpaceTint::plum, "s2"));
    awaitSource(source->setSpaceOrder({"s2", "s1"}));
    auto moved = nextSourceValue(sidebar);
    // Tint and order are two separate writes, so a snapshot may show one without the other. Such
    // snapshots are passed over until s2 comes first and is plum.
    while (moved && (moved->spaces.front().id != "s2" || moved->spaces.front().tint != SpaceTint::plum)) {
        moved = nextSourceValue(sidebar);
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->spaces.back().id, "s1");
    EXPECT_EQ(read([](Connection& db) { return db.fetchText("SELECT icon_color FROM space WHERE id = 's2'"); }), "plum");
    // No tint is stored as no name at all.
    awaitSource(source->setTint(SpaceTint::none, "s2"));
    EXPECT_EQ(read([](Connection& db) { return db.fetchText("SELECT icon_color FROM space WHERE id = 's2'"); }),
              std::nullopt);
}

TEST_F(StoreInboxSourceTest, ListRefreshesJustAfterTheNextRevealWithoutAChange) {
    // The action is 1000 ms old and its reveal is still 500 ms away, so a queued action shows as
    // pending once it is 1500 ms old.
    executeSourceSQL("INSERT INTO pending_action (id, account_id, thread_id, kind, payload, state, created_at) "
                     "VALUES ('p1', 'a', 't1', 'archive', '{}', 'queued', " + std::to_string(kSourceNow - 1000) + ")");
    StoreInboxSource::Options options;
    options.tracksActions = true;
    auto source = makeSource(std::move(options));
    auto list = source->threads(sourceQuery(Destination::inbox()));
    const auto first = nextSourceValue(list);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->sections.size(), 1U);  // the empty FYI and low sections are left out
    EXPECT_EQ(first->sections[0].title, "Must see");
    EXPECT_EQ(first->sections[0].threads.count(), 3);
    // t1 already has its queued action, but the reveal is still to come, so it looks the same as a
    // thread without one.
    EXPECT_EQ(first->sections[0].threads[1].localState, ThreadLocalState::synced);

    // The reveal is 0.5 s away; the refresh comes 0.02 s after it.
    while (clock.sleeperCount() == 0) runSourceContext();
    clock.advance(std::chrono::milliseconds(519));
    // The refresh is due after 500 + 20 = 520 ms. At 519 ms the sleeper must still be waiting, and
    // the last millisecond wakes it. No row changes in between, so the next snapshot comes from
    // the timer alone.
    EXPECT_EQ(clock.sleeperCount(), 1U);
    clock.advance(std::chrono::milliseconds(1));
    const auto revealed = nextSourceValue(list);
    ASSERT_TRUE(revealed);
    EXPECT_EQ(revealed->sections[0].threads[1].localState, ThreadLocalState::pending);
    // Only the thread with the action changes; t0 has none and stays synced.
    EXPECT_EQ(revealed->sections[0].threads[0].localState, ThreadLocalState::synced);
}

TEST_F(StoreInboxSourceTest, RetryReachesEveryOpenListButNoSearch) {
    auto source = makeSource();
    auto inbox = source->threads(sourceQuery(Destination::inbox()));
    auto later = source->threads(sourceQuery(Destination::later()));
    const auto inboxFirst = nextSourceValue(inbox);
    const auto laterFirst = nextSourceValue(later);
    ASSERT_TRUE(inboxFirst && laterFirst);
    // A list without threads still delivers a snapshot, with no sections but with its query, so a
    // reader can tell an empty list from one not read yet.
    EXPECT_TRUE(laterFirst->sections.empty());
    EXPECT_EQ(laterFirst->query, sourceQuery(Destination::later()));

    ThreadQuery searching = sourceQuery(Destination::inbox());
    // Even an empty search makes the query a search. It gives a resting snapshot and is not
    // counted among the list streams, so the count below stays at 2.
    searching.search = ThreadSearch{};
    auto search = source->threads(searching);
    EXPECT_EQ(source->listStreamCount(), 2U);
    const auto resting = nextSourceValue(search);
    ASSERT_TRUE(resting && resting->search);
    EXPECT_TRUE(resting->search->isResting);

    // Nothing in the database has changed, so the second value of each list can only come from
    // this call.
    awaitSource(source->retry());
    EXPECT_EQ(nextSourceValue(inbox)->sections.at(0).threads.count(), 3);
    EXPECT_TRUE(nextSourceValue(later)->sections.empty());

    { auto dropped = std::move(later); }
    EXPECT_EQ(source->listStreamCount(), 1U);
}

TEST_F(StoreInboxSourceTest, AQueryWithASearchGetsOneResultsSectionAndItsSummary) {
    auto source = makeSource();
    ThreadQuery searching = sourceQuery(Destination::inbox());
    // The three stored threads are unread, so all of them match. They come in one section of
    // results, where the plain inbox list groups them by stack.
    searching.search = ThreadSearch{"is:unread", SearchScope::allMail(), false};
    auto stream = source->threads(searching);
    const auto snapshot = nextSourceValue(stream);
    ASSERT_TRUE(snapshot);
    // The snapshot carries the query it answers, with the search included.
    EXPECT_EQ(snapshot->query, searching);
    ASSERT_EQ(snapshot->sections.size(), 1U);
    EXPECT_EQ(snapshot->sections[0].title, "Results");
    EXPECT_EQ(snapshot->sections[0].threads.count(), 3);
    ASSERT_TRUE(snapshot->search);
    EXPECT_FALSE(snapshot->search->isResting);
    // The source has no search transport: Gmail cannot be asked.
    EXPECT_EQ(snapshot->search->provider, SearchSummary::Provider::unavailable);
    EXPECT_EQ(source->listStreamCount(), 0U);  // a search is no plain list
}

TEST_F(StoreInboxSourceTest, FailedReadEndsTheStreamWithItsCause) {
    auto source = makeSource();
    auto sidebar = source->sidebar(std::nullopt);
    auto list = source->threads(sourceQuery(Destination::inbox()));
    ASSERT_TRUE(nextSourceValue(sidebar));
    ASSERT_TRUE(nextSourceValue(list));

    executeSourceSQL("DROP TABLE label");
    // Changing a thread makes both streams read again, and that read fails because the label table
    // is gone.
    executeSourceSQL("UPDATE thread SET is_unread = 0 WHERE id = 't0'");
    EXPECT_EQ(nextSourceValue(list), std::nullopt);
    // A stream that ends gives nullopt whatever the reason; the cause is what marks this end as a
    // failure.
    EXPECT_NE(list.endCause(), nullptr);
    EXPECT_EQ(nextSourceValue(sidebar), std::nullopt);
    EXPECT_NE(sidebar.endCause(), nullptr);
    // The ended streams are no longer registered, although the test still holds both stream
    // objects.
    EXPECT_EQ(source->sidebarStreamCount(), 0U);
    EXPECT_EQ(source->listStreamCount(), 0U);
}

TEST_F(StoreInboxSourceTest, ThreadStreamWaitsForItsMessagesAndFollowsTheirBodies) {
    const auto loader = std::make_shared<SourceRecordingLoader>();
    StoreInboxSource::Options options;
    options.loader = loader;
    // An unusual id, so the unread check below passes only if the source takes the label from its
    // options and not from a fixed name.
    options.labels.unread = "NEW";
    auto source = makeSource(std::move(options));
    auto stream = source->thread(ThreadID{"a", "t9"});
    while (loader->requests().empty()) runSourceContext();
    // The loader is asked to open the thread although neither a row nor a message of it is stored
    // yet.
    EXPECT_EQ(loader->requests(), std::vector<std::string>{"open a/t9"});

    // Nothing is delivered for the thread until a message of it is stored.
    executeSourceSQL("INSERT INTO message (account_id, id, thread_id, from_addr, date, label_ids, body_state) "
                     "VALUES ('a', 'm1', 't9', '{\"email\":\"ANN@example.com\"}', 1000, '[\"NEW\"]', 'loading')");
    const auto first = nextSourceValue(stream);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->messages.size(), 1U);
    EXPECT_TRUE(first->messages[0].isFromMe);
    EXPECT_TRUE(first->messages[0].isUnread);
    EXPECT_EQ(first->messages[0].bodyState, BodyState::loading);
    EXPECT_TRUE(first->bodies.empty());

    executeSourceSQL("INSERT INTO message_body (account_id, message_id, html, text) VALUES ('a', 'm1', NULL, 'Hi')");
    executeSourceSQL("UPDATE message SET body_state = 'loaded' WHERE id = 'm1'");
    auto loaded = nextSourceValue(stream);
    while (loaded && loaded->messages[0].bodyState != BodyState::loaded) loaded = nextSourceValue(stream);
    ASSERT_TRUE(loaded);
    // The NULL html column comes out as nullopt, not as an empty text.
    EXPECT_EQ(loaded->bodies.at("m1"), (MessageContent{std::nullopt, "Hi"}));

    // A read that fails ends the stream.
    executeSourceSQL("DROP TABLE attachment");
    // Changing the message makes the stream read again, and this time the attachment table is
    // missing.
    executeSourceSQL("UPDATE message SET label_ids = '[]' WHERE id = 'm1'");
    EXPECT_EQ(nextSourceValue(stream), std::nullopt);
    EXPECT_NE(stream.endCause(), nullptr);
}

// Mail counts as the user's own when its sender is the account's address or a verified alias of
// it. An alias still waiting for its verification does not count.
TEST_F(StoreInboxSourceTest, ThreadStreamMarksMailFromAVerifiedSendAsAddressAsTheUsers) {
    executeSourceSQL("INSERT INTO send_as (account_id, email, is_primary, is_default, is_verified, position) VALUES "
                     "('a', 'Sales@Example.com', 0, 0, 1, 0), ('a', 'pending@example.com', 0, 0, 0, 1)");
    const struct {
        const char* id;
        const char* from;
        bool isFromMe;
    } cases[] = {
        {"m1", "ann@example.com", true},
        {"m2", "sales@EXAMPLE.com", true},  // the alias in other letter case
        {"m3", "pending@example.com", false},  // not verified: not the user's
        {"m4", "zoe@example.net", false},
    };
    for (const auto& c : cases) {
        executeSourceSQL(std::string("INSERT INTO message (account_id, id, thread_id, from_addr, date, label_ids, body_state) "
                                     "VALUES ('a', '") + c.id + "', 't9', '{\"email\":\"" + c.from + "\"}', 1000, '[]', 'none')");
    }
    auto source = makeSource();
    auto stream = source->thread(ThreadID{"a", "t9"});
    const auto detail = nextSourceValue(stream);
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->messages.size(), std::size(cases));
    for (const auto& message : detail->messages) {
        // Messages are matched to their cases by id. They share one date, so their position in the
        // thread says nothing.
        const auto c = std::ranges::find_if(cases, [&message](const auto& row) { return message.id == row.id; });
        ASSERT_NE(c, std::end(cases));
        SCOPED_TRACE(c->from);
        EXPECT_EQ(message.isFromMe, c->isFromMe);
    }
}

TEST_F(StoreInboxSourceTest, InlineImagesComeFromTheirFilesElseFromTheLoader) {
    const auto stored = folder.file("c1.png");
    std::ofstream(stored, std::ios::binary) << "png";
    // This path is only written into the row. No file is ever made there, which is how a deleted
    // file looks to the source.
    const auto gone = folder.file("c2.png");
    // One content id is stored with angle brackets and the others without. The cases ask for c1
    // and c2 in the opposite form too, so the lookup must find a row whichever side has the
    // brackets.
    executeSourceSQL("INSERT INTO attachment (account_id, message_id, attachment_id, content_id, local_path) VALUES "
                     "('a', 'm1', 'x1', '<c1>', '" + stored.string() + "'), ('a', 'm1', 'x2', 'c2', '" +
                     gone.string() + "'), ('a', 'm1', 'x3', 'c3', NULL)");
    const auto loader = std::make_shared<SourceRecordingLoader>();
    StoreInboxSource::Options withLoader;
    withLoader.loader = loader;
    // Both sources read the same rows; the only difference is whether a loader can step in when
    // there is no file.
    auto loading = makeSource(std::move(withLoader));
    auto storedOnly = makeSource();

    const std::vector<std::uint8_t> fileBytes = {'p', 'n', 'g'};
    struct Case {
        std::string contentID;
        bool hasLoader;
        std::optional<std::vector<std::uint8_t>> expected;
        std::vector<std::string> requests;  // of the loader, after the case
    };
    // The expected requests add up over the cases, so their order matters: the request made by the
    // third case stays in the lists of those after it. The loader gets the content id as it was
    // asked for, brackets included.
    const std::vector<Case> cases = {
        {"c1", true, fileBytes, {}},
        {"<c1>", false, fileBytes, {}},
        {"<c2>", true, loader->image, {"image <c2> m1 a/t1"}},  // its file is gone
        {"c3", false, std::nullopt, {"image <c2> m1 a/t1"}},
        {"c2", false, std::nullopt, {"image <c2> m1 a/t1"}},
    };
    for (const auto& item : cases) {
        auto& source = item.hasLoader ? loading : storedOnly;
        EXPECT_EQ(awaitSourceResult(source->inlineImage(item.contentID, "m1", ThreadID{"a", "t1"})), item.expected)
            << item.contentID;
        EXPECT_EQ(loader->requests(), item.requests) << item.contentID;
    }

    // Without a loader the retry simply ends. With one, the bodies of the whole thread are
    // requested: the note names the thread and not the message.
    awaitSource(storedOnly->retryBody("m1", ThreadID{"a", "t1"}));
    awaitSource(loading->retryBody("m1", ThreadID{"a", "t1"}));
    EXPECT_EQ(loader->requests().back(), "bodies a/t1");
}

TEST_F(StoreInboxSourceTest, AttachmentFilesOnDiskAreServedAtOnceAndOthersByTheLoader) {
    const auto stored = folder.file("report.pdf");
    std::ofstream(stored) << "pdf";
    // Three states of a row: a file that exists, a path whose file is missing, and no path at all.
    // The last two must be treated alike.
    executeSourceSQL("INSERT INTO attachment (account_id, message_id, attachment_id, local_path) VALUES "
                     "('a', 'm1', 'x1', '" + stored.string() + "'), ('a', 'm1', 'x2', '" +
                     folder.file("removed.pdf").string() + "'), ('a', 'm1', 'x3', NULL)");
    const auto loader = std::make_shared<SourceRecordingLoader>();
    StoreInboxSource::Options withLoader;
    withLoader.loader = loader;
    auto loading = makeSource(std::move(withLoader));
    auto storedOnly = makeSource();

    struct Case {
        std::string attachmentID;
        bool hasLoader;
        std::optional<std::filesystem::path> expected;  // none: AttachmentFailure unavailable
        std::vector<double> progress;
    };
    // A file on disk reports one step, 1.0, and never reaches the loader. For the others the
    // loader's steps 0.5 and 1.0 are passed on. Without a loader no progress is reported at all,
    // not even a first step.
    const std::vector<Case> cases = {
        {"x1", true, stored, {1.0}},
        {"x2", true, loader->downloaded, {0.5, 1.0}},
        {"x3", true, loader->downloaded, {0.5, 1.0}},
        {"x2", false, std::nullopt, {}},
        {"x3", false, std::nullopt, {}},
    };
    for (const auto& item : cases) {
        auto& source = item.hasLoader ? loading : storedOnly;
        std::vector<double> progress;
        const AttachmentSummary attachment{.messageID = "m1", .attachmentID = item.attachmentID};
        auto file = source->attachmentFile(attachment, ThreadID{"a", "t1"},
                                           [&progress](double fraction) { progress.push_back(fraction); });
        if (item.expected) {
            EXPECT_EQ(awaitSourceResult(std::move(file)), *item.expected) << item.attachmentID;
        } else {
            // The awaiting helper throws the work's error again on this stack, which is what makes
            // the catch below possible.
            try {
                (void)awaitSourceResult(std::move(file));
                ADD_FAILURE() << item.attachmentID << " gave a file";
            } catch (const AttachmentFailure& failure) {
                EXPECT_EQ(failure, AttachmentFailure(AttachmentFailure::Case::unavailable));
            }
        }
        EXPECT_EQ(progress, item.progress) << item.attachmentID;
    }
    // x1 is missing here because its file was there, and the two cases without a loader add
    // nothing.
    EXPECT_EQ(loader->requests(), (std::vector<std::string>{"download m1/x2 a/t1", "download m1/x3 a/t1"}));
}

// A server side that does nothing; the accounts that have one and the accounts asked for, shared
// with the test thread.
struct SourceProviderLog {
    std::mutex mutex;
    std::set<std::string> provided;
    std::vector<std::string> asked;
};

// Each call succeeds at once, so queued actions can run to their end without a server.
class SourceIdleProvider final : public MailActionProvider {
public:
    asio::awaitable<void> perform(MailAction, std::string, ActionContext) override { co_return; }
    asio::awaitable<void> sendRaw(std::string) override { co_return; }
    // The sent mail gets a fixed id and stays in the thread that the raw mail names.
    asio::awaitable<SentMail> send(RawMail mail) override { co_return SentMail{.id = "s1", .threadID = mail.threadID}; }
};

// Counts the reads that reach the database under it.
class ReadCountingWriter final : public DatabaseWriter {
public:
    // Wraps another writer and forwards all work to it unchanged. Writes, exclusive work and log
    // checkpoints pass through without being counted.
    explicit ReadCountingWriter(std::shared_ptr<DatabaseWriter> inner) : inner_(std::move(inner)) {}
    asio::awaitable<void> writeWork(Work work) override { return inner_->writeWork(std::move(work)); }
    asio::awaitable<void> readWork(Work work) override {
        // Counted before the work is forwarded, so a read that fails counts as well.
        ++reads;
        return inner_->readWork(std::move(work));
    }
    void readSyncWork(Work work) override {
        ++reads;
        inner_->readSyncWork(std::move(work));
    }
    void exclusiveSync(Work work) override { inner_->exclusiveSync(std::move(work)); }
    asio::awaitable<void> checkpointLog() override { return inner_->checkpointLog(); }

    // Atomic, because the test thread looks at it while the source may be reading on other
    // threads.
    std::atomic<int> reads{0};

private:
    std::shared_ptr<DatabaseWriter> inner_;
};

TEST_F(StoreInboxSourceTest, ToDoLookupsGiveTheListsSummaryOfEachStoredThreadOnce) {
    write([](Connection& db) {
        db.execute("UPDATE thread SET participants = '[{\"name\": \"Bob\", \"email\": \"bob@example.com\"}]' "
                   "WHERE id = 't0'");
        // The text breaks off in the middle of the JSON, so it cannot be parsed. The thread must
        // still be found, only without participants.
        db.execute("UPDATE thread SET participants = '[{\"name\": ' WHERE id = 't2'");
        // Puts t0 into the space s2, which must show up in the summary's space ids.
        db.execute("INSERT INTO thread_space VALUES ('a', 't0', 's2', 1, 'mustSee', 0, 1)");
    });
    auto source = makeSource();
    const std::map<ThreadID, ThreadSummary> found = awaitSourceResult(
        source->summaries({{"a", "t0"}, {"a", "missing"}, {"b", "t1"}, {"a", "t0"}, {"a", "t2"}}));
    // Five ids give two entries: t0 is asked for twice but is one key, a/missing has no row, and
    // t1 exists only in account a, not in b. Ids without a row are left out of the map.
    ASSERT_EQ(found.size(), 2u);
    const ThreadSummary& first = found.at({"a", "t0"});
    EXPECT_EQ(first.subject, "Subject 0");
    EXPECT_EQ(first.participants, (std::vector<Participant>{{"Bob", "bob@example.com"}}));
    EXPECT_EQ(first.spaceIDs, std::vector<std::string>{"s2"});
    EXPECT_TRUE(first.isUnread);
    // The list's own reading of the row, so a to-do shows what the list shows.
    const ThreadSummary listed = read([](Connection& db) {
        const StoreStatement statement = ThreadSummaryRows::byThread({"a", "t0"});
        const StoreMailbox mailbox = StoreMailbox::load(db);
        return *db.fetchOne(statement.sql, statement.bound(),
                            [&mailbox](const Row& row) { return ThreadSummaryRows::decode(row, mailbox); });
    });
    EXPECT_EQ(first, listed);
    EXPECT_EQ(found.at({"a", "t2"}).subject, "Subject 2");
    EXPECT_TRUE(found.at({"a", "t2"}).participants.empty()) << "participants that are not JSON count as none";
}

TEST_F(StoreInboxSourceTest, ToDoLookupsReadNothingForNoThreadsAndGiveNothingWhenTheReadFails) {
    // Placed between the source and the fixture's writer, so it counts the source's reads while
    // those of the fixture itself go past it.
    auto counting = std::make_shared<ReadCountingWriter>(store.writer());
    StoreInboxSource::Options options;
    options.icons = SpaceIconSettings::defaults(defaults, kSpaceIconsDefaultsKey);
    options.executor = main.executor();
    options.clock = clock.clock();
    options.sleep = clock.sleep();
    auto source = StoreInboxSource::make(Store(counting, AsyncRuntime::shared()), std::move(options));
    // Making the source may already have read something, so later counts are compared with this
    // value and not with zero.
    const int before = counting->reads;
    EXPECT_TRUE(awaitSourceResult(source->summaries({})).empty());
    EXPECT_EQ(counting->reads, before) << "no statement runs for no threads";
    EXPECT_EQ(awaitSourceResult(source->summaries({{"a", "t1"}})).size(), 1u);
    EXPECT_GT(counting->reads, before);

    // The rename hides the table from the lookup's statement. The failed read gives an empty map,
    // the same answer as for threads that are not stored.
    write([](Connection& db) { db.execute("ALTER TABLE thread_space RENAME TO thread_space_away"); });
    EXPECT_TRUE(awaitSourceResult(source->summaries({{"a", "t1"}})).empty());
}

// Adds what the outgoing side needs: a folder for draft files and, if asked for, a transport whose
// provider answers from the shared log. A test decides with provide() which accounts have a server
// side.
class StoreInboxSourceEngineTest : public StoreInboxSourceTest {
protected:
    std::shared_ptr<StoreInboxSource> makeEngineSource(bool withTransport, bool offline = false) {
        StoreInboxSource::Options options;
        options.isOffline = offline;
        options.draftFiles = DraftFiles(folder.file("drafts"));
        if (withTransport) {
            // The callback holds its own share of the log, so the log lives as long as a source
            // may still call it.
            options.transport = MailActionTransport{
                .provider = [log = providers](const std::string& accountID) -> std::shared_ptr<MailActionProvider> {
                    std::lock_guard lock(log->mutex);
                    // Noted before the answer is known, so accounts that get no provider are
                    // listed too.
                    log->asked.push_back(accountID);
                    // A null provider means that the account has no server side, and the engine
                    // then makes no queue for it.
                    if (!log->provided.contains(accountID)) return nullptr;
                    return std::make_shared<SourceIdleProvider>();
                },
                .retry = ActionRetryPolicy::standard()};
        }
        return makeSource(std::move(options));
    }
    // Works for sources that already exist, because the callback looks into the same log each time
    // it is asked.
    void provide(const std::string& accountID) {
        std::lock_guard lock(providers->mutex);
        providers->provided.insert(accountID);
    }
    // Asking for the queues makes none, so an empty set shows that nothing before it made one.
    std::set<std::string> queuedAccounts(const std::shared_ptr<StoreInboxSource>& source) {
        std::set<std::string> accounts;
        for (const auto& entry : awaitSourceResult(source->engine()->queues())) accounts.insert(entry.first);
        return accounts;
    }

    std::shared_ptr<SourceProviderLog> providers = std::make_shared<SourceProviderLog>();
};

// Only canSend depends on the transport. The limits are the same either way, and mailActions gives
// the engine's own object, not a second one beside it.
TEST_F(StoreInboxSourceEngineTest, SendingNeedsATransportAndLimitsAreGmails) {
    for (const bool withTransport : {false, true}) {
        auto source = makeEngineSource(withTransport);
        EXPECT_EQ(source->canSend(), withTransport);
        EXPECT_EQ(source->limits(), SendLimits::gmail);
        EXPECT_EQ(source->mailActions(), source->engine()->actions());
    }
}

TEST_F(StoreInboxSourceEngineTest, PerformMakesEveryAccountsQueueBeforeTheActionIsWritten) {
    addAccount("b", "bob@example.com");
    executeSourceSQL("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                     "is_unread, in_inbox, stack, has_attachment) VALUES ('b', 'u1', 'B', '', '[]', 1, 1, 1, 1, "
                     "'mustSee', 0)");
    provide("a");
    provide("b");
    auto source = makeEngineSource(true);
    // One action over threads of two accounts. Neither start nor a sign-in came before it, so both
    // queues have to be made on the way.
    const auto outcome = awaitSourceResult(source->perform(
        ThreadAction::archive(), {ThreadID{.accountID = "a", .threadID = "t0"}, ThreadID{.accountID = "b", .threadID = "u1"}}));

    // Nothing else made queues: the action asked for both accounts' server sides.
    EXPECT_EQ(queuedAccounts(source), (std::set<std::string>{"a", "b"}));
    {
        // The block ends the lock before the undo below. The provider callback takes the same
        // mutex, so holding it while work is awaited could block that work.
        std::lock_guard lock(providers->mutex);
        EXPECT_EQ(providers->asked, (std::vector<std::string>{"a", "b"}));
    }
    EXPECT_GT(read([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM pending_action"); }), 0);
    // Points into the outcome, which therefore has to stay alive until the receipt has been used
    // for the undo.
    const auto* done = std::get_if<ThreadActionOutcome::Done>(&outcome.value);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(awaitSourceResult(source->undo(done->receipt)));
}

TEST_F(StoreInboxSourceEngineTest, StartTellsTheEngineItIsOfflineFirstAndRewritesRememberedIcons) {
    provide("a");
    // Two of the icons belong to stored spaces, and "ghost" has no row.
    defaults->setValue(kSpaceIconsDefaultsKey, nlohmann::json{{"s1", "today"}, {"ghost", "star"}, {"s2", "archive"}});
    auto source = makeEngineSource(true, true);
    awaitSource(source->start());

    const auto queues = awaitSourceResult(source->engine()->queues());
    ASSERT_EQ(queues.size(), 1U);
    // The source was made offline, so the queue must be held from the first moment, before it
    // could send anything.
    EXPECT_EQ(queues.at("a")->hold(), ActionQueue::Hold::offline);
    // The rows held "mail" and "inbox" until now. Start has written both kept icons into them, and
    // the entry for "ghost" added no row.
    EXPECT_EQ(read([](Connection& db) { return *db.fetchText("SELECT group_concat(icon, ',') FROM "
                                                             "(SELECT icon FROM space ORDER BY id)"); }),
              "today,archive");

    // Another start keeps the queue; coming online releases it through the engine.
    awaitSource(source->start());
    // The same object as in the first answer, so a second start does not replace a queue that may
    // hold work.
    EXPECT_EQ(awaitSourceResult(source->engine()->queues()).at("a"), queues.at("a"));
    awaitSource(source->setOffline(false));
    EXPECT_FALSE(source->isOffline());
    EXPECT_EQ(queues.at("a")->hold(), std::nullopt);
}

TEST_F(StoreInboxSourceEngineTest, SignInMakesAQueueOnlyWithAProviderAndForgetDropsIt) {
    auto source = makeEngineSource(true);
    // The provider is null for this account, so the call ends without an error and without a
    // queue.
    awaitSource(source->resumeAfterSignIn("a"));
    EXPECT_TRUE(queuedAccounts(source).empty());

    provide("a");
    // The same call again, now that the account has a server side; the earlier attempt does not
    // stand in the way.
    awaitSource(source->resumeAfterSignIn("a"));
    EXPECT_EQ(queuedAccounts(source), (std::set<std::string>{"a"}));
    // The engine's list and the mail actions must give the same queue, or actions would land in
    // one that the engine does not know.
    EXPECT_EQ(source->mailActions()->queue("a"), awaitSourceResult(source->engine()->queues()).at("a"));

    awaitSource(source->forget("a"));
    EXPECT_TRUE(queuedAccounts(source).empty());
    // Once the account is forgotten, the mail actions answer with null rather than an old queue.
    EXPECT_EQ(source->mailActions()->queue("a"), nullptr);
}

TEST_F(StoreInboxSourceEngineTest, ADraftHandedOutHasItsQueueAndUnknownIdsAreIgnored) {
    provide("a");
    provide("nobody");  // has a server side but no stored account, so no draft
    auto source = makeEngineSource(true);
    // A server side alone is not enough: without a stored account there is no draft, and no queue
    // is left behind for it either.
    const auto none = awaitSourceResult(source->draft(ComposeIntent::new_("nobody")));
    EXPECT_FALSE(none);
    EXPECT_TRUE(queuedAccounts(source).empty());

    const auto made = awaitSourceResult(source->draft(ComposeIntent::new_("a")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->accountID, "a");
    EXPECT_EQ(queuedAccounts(source), (std::set<std::string>{"a"}));
    EXPECT_EQ(awaitSourceResult(source->drafts()).size(), 1U);

    // These calls must simply end. An error would leave through the helper and fail the test.
    awaitSource(source->discard("no-such-draft"));
    awaitSource(source->dismissFailure("no-such-send"));
    awaitSource(source->retry({"no-such-action"}));
    awaitSource(source->dismiss({"no-such-action"}));
    awaitSource(source->discard(made->id));
    EXPECT_TRUE(awaitSourceResult(source->drafts()).empty());
}

TEST_F(StoreInboxSourceEngineTest, ADraftsOrScheduledSearchFollowsTheComposersOutgoingMail) {
    provide("a");
    auto source = makeEngineSource(true);
    auto made = awaitSourceResult(source->draft(ComposeIntent::new_("a")));
    ASSERT_TRUE(made);
    made->subject = "Quarterly plan";
    made->to = {Participant{"Ann", "ann@example.org"}};
    // Saved first, because the search below works on the stored draft and not on this object.
    EXPECT_TRUE(awaitSourceResult(source->save(*made)));

    ThreadQuery drafts = sourceQuery(Destination::inbox());
    // Found by one word of the subject "Quarterly plan", typed in other letter case.
    drafts.search = ThreadSearch{"quarterly", SearchScope::drafts(), false};
    auto draftStream = source->threads(drafts);
    const auto listed = nextSourceValue(draftStream);
    ASSERT_TRUE(listed && listed->search);
    ASSERT_EQ(listed->sections.size(), 1U);
    // The match carries the draft's id, which ties the found row back to the mail in the composer.
    EXPECT_EQ(listed->sections[0].threads[0].match->outgoingID, made->id);
    EXPECT_EQ(listed->search->provider, SearchSummary::Provider::unavailable);

    ThreadQuery scheduled = sourceQuery(Destination::inbox());
    // The operator in the text decides here: the query asks for all mail, yet the summary reports
    // the scheduled scope.
    scheduled.search = ThreadSearch{"in:scheduled", SearchScope::allMail(), false};
    auto scheduledStream = source->threads(scheduled);
    const auto first = nextSourceValue(scheduledStream);
    ASSERT_TRUE(first && first->search);
    EXPECT_TRUE(first->sections.empty()) << "no statuses are known before the first list";
    EXPECT_EQ(first->search->scope, SearchScope::scheduled());

    // Counted from the virtual clock, which is not advanced afterwards, so the mail does not fall
    // due during the test.
    const auto at = clock.now() + std::chrono::hours(3);
    (void)awaitSourceResult(source->schedule(made->id, at));
    std::optional<ThreadListSnapshot> shown;
    // A few snapshots may come before the one with the scheduled mail. Each step waits for a
    // value, so the limit of 20 counts snapshots and not time.
    for (int attempt = 0; attempt < 20 && (!shown || shown->sections.empty()); ++attempt) {
        shown = nextSourceValue(scheduledStream);
    }
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->sections.size(), 1U);
    EXPECT_EQ(shown->sections[0].threads[0].subject, "Quarterly plan");
    EXPECT_EQ(shown->sections[0].threads[0].match->location, ThreadLocation::scheduled);

    // The scheduled draft is on its way out, so the drafts search no longer lists it.
    std::optional<ThreadListSnapshot> after;
    // The same wait the other way round: snapshots that still list the draft are passed over until
    // one is empty.
    for (int attempt = 0; attempt < 20 && (!after || !after->sections.empty()); ++attempt) {
        after = nextSourceValue(draftStream);
    }
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->sections.empty());
}

TEST_F(StoreInboxSourceEngineTest, SenderSuggestionsComeFromTheStoredThreads) {
    executeSourceSQL(R"(UPDATE thread SET participants = '[{"email":"Cleo@Example.org","name":"Cleo Park"}]' )"
                     "WHERE id = 't1'");
    auto source = makeEngineSource(false);
    // The query matches the name "Cleo Park" in any letter case, while the address comes back just
    // as it was stored. The second call shows that a limit of 0 gives no suggestions even for a
    // name that matches.
    const auto found = awaitSourceResult(source->senders("park", 5));
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].email, "Cleo@Example.org");
    EXPECT_TRUE(awaitSourceResult(source->senders("park", 0)).empty());
}

// Two calls give two notifiers, but both work on the source's one set of mail actions. The
// presenter and the storage passed in are used as they are, not copied.
TEST_F(StoreInboxSourceEngineTest, EachOutgoingNotifierIsNewOverTheSameMailActions) {
    auto source = makeEngineSource(false);
    std::shared_ptr<NotificationPresenting> presenter = std::make_shared<ScriptedNotificationPresenter>();
    std::shared_ptr<NotificationStorage> storage = std::make_shared<InMemoryNotificationStorage>();
    const auto first = awaitSourceResult(source->outgoingNotifier(presenter, storage));
    const auto second = awaitSourceResult(source->outgoingNotifier(presenter, storage));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->actions(), source->mailActions());
    EXPECT_EQ(second->actions(), source->mailActions());
    EXPECT_EQ(first->presenter(), presenter);
    EXPECT_EQ(first->storage(), storage);
    // The calendars are compared by their time zone, which must be that of the current calendar.
    EXPECT_EQ(first->calendar().timeZoneID(), Calendar::current().timeZoneID());
}

TEST_F(StoreInboxSourceEngineTest, TheLastSignatureProviderInstalledIsTheOneInUse) {
    auto source = makeEngineSource(false);
    awaitSource(source->useSignatures(std::make_shared<InMemorySignatures>(
        std::map<std::string, std::string>{{"a", "First"}})));
    // Both providers know the account, so the answer shows which of them is asked.
    awaitSource(source->useSignatures(std::make_shared<InMemorySignatures>(
        std::map<std::string, std::string>{{"a", "Second"}})));
    // Asked through the engine, where the installed provider is used, and not through the object
    // just passed in.
    EXPECT_EQ(awaitSourceResult(source->engine()->signatures()->signature("a", std::nullopt)),
              std::optional<std::string>("Second"));
}

}  // namespace
}  // namespace velmo
