/*
 * Drives ActionQueue through its public operations against a store, a virtual clock and servers
 * that fail on demand. The queue's strand, the clock and the fixture's reads share one context
 * that the test thread runs by hand, so the loop moves on only while a helper runs that context.
 * The usual path is to write pending_action rows, arm the script, build and start a queue, run
 * until a row or a sleeper count shows the wanted point, advance the clock, then compare the
 * recorded calls with the stored rows. The last tests put a Gmail client and a fake HTTP server in
 * the script's place, to tell requests that never left from requests left unanswered. Scripts have
 * to be armed before start(), and a queue has to be stopped while the objects it uses still exist.
 */
#include "core/actions/action_queue.hpp"
#include "core/sending/send_payload.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/gmail_action_provider.hpp"
#include "core/actions/local_action_fixture.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/actions/unsubscribe_transport.hpp"
#include "core/content/mime_encoding.hpp"
#include "core/content/time_zone.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/sending/send_limits.hpp"
#include "core/sending/send_queue.hpp"
#include "core/store/draft.hpp"
#include "core/store/json_column.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/url/url.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Failures scripted per call key (a thread id, "sendRaw" or "unsubscribe"), taken in turn; a key
// without a script succeeds. Every call is recorded. Calls may pause on the virtual clock, so a
// test sees how many run at once.
struct QueueTestScript {
    // Guards the containers and alreadySent while a queue runs. The tests fill failures and
    // alreadySent without it, which holds because they do so before start() or drain().
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::string> rawMails;
    // Each call takes one entry from the front of its key's queue. An empty optional lets that one
    // call succeed, so a success can be placed between two failures; a used-up queue means success
    // from then on.
    std::map<std::string, std::deque<std::optional<ActionFailure>>> failures;
    std::optional<SentMail> alreadySent;  // what findSent answers
    std::atomic<int> inFlight = 0;
    // The highest inFlight seen so far. It keeps a peak that is already over by the time the test
    // looks.
    std::atomic<int> mostInFlight = 0;
    // Left empty, calls end without suspending and the clock never gets a sleeper from them. Tests
    // that count sleepers rely on knowing which of the two applies.
    Sleep pause{};

    // Both strings are taken by value because the fakes return this awaitable without awaiting it.
    // The body starts only at the caller's co_await, when a reference to a local such as the
    // joined record text would already dangle.
    asio::awaitable<void> call(std::string key, std::string record) {
        std::optional<ActionFailure> failure;
        {
            // The lock ends with this block, before the pause. Held across a suspension, it would
            // block the next row's call on the same thread, and with it the context that has to
            // wake this one.
            std::lock_guard lock(mutex);
            calls.push_back(std::move(record));
            auto found = failures.find(key);
            if (found != failures.end() && !found->second.empty()) {
                failure = found->second.front();
                found->second.pop_front();
            }
        }
        const int now = ++inFlight;
        int most = mostInFlight.load();
        // Raises the peak without a lock. A failed exchange reloads `most`, so the loop ends once
        // the stored peak is at least `now`: with now 3 and most 2 it stores 3, but if another
        // call has put 4 there meanwhile, it stops and leaves the 4.
        while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
        }
        // The call was recorded before this point, so a paused call already shows in recorded().
        // The scripted failure was also picked on entry, but it is thrown only after the pause, as
        // a server's late refusal would be.
        if (pause) co_await pause(1s);
        --inFlight;
        if (failure) throw *failure;
    }
    // Returns a copy, so the caller can compare it while the queue goes on appending.
    std::vector<std::string> recorded() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// Scripts thread actions under the thread's id and mail calls under the method's name, so a test
// can fail one thread without touching the others.
class QueueTestProvider final : public MailActionProvider {
public:
    explicit QueueTestProvider(std::shared_ptr<QueueTestScript> script) : script_(std::move(script)) {}
    asio::awaitable<void> perform(MailAction action, std::string threadID, ActionContext) override {
        // The recorded text is the action's case name and the thread, for example "archive t1";
        // the expected lists in the tests are written in that form.
        const std::string name = std::visit([](const auto& which) { return std::string(which.caseName); }, action.value);
        return script_->call(threadID, name + " " + threadID);
    }
    // Not a coroutine itself: the mail is kept as soon as the method is called, and also when the
    // script then makes the call fail.
    asio::awaitable<void> sendRaw(std::string data) override {
        {
            std::lock_guard lock(script_->mutex);
            script_->rawMails.push_back(data);
        }
        return script_->call("sendRaw", "sendRaw");
    }
    // Keeps the built mail before the scripted outcome, then answers with a fixed message id. The
    // record carries the message id, so a test can check that findSent and send speak of the same
    // mail.
    asio::awaitable<SentMail> send(RawMail mail) override {
        {
            std::lock_guard lock(script_->mutex);
            script_->rawMails.push_back(mail.data);
        }
        co_await script_->call("send", "send " + mail.messageID);
        co_return SentMail{.id = "sent-1", .threadID = mail.threadID};
    }
    // Answers from alreadySent whatever id is asked for. The id is only recorded, and the tests
    // compare it with the payload's own.
    asio::awaitable<std::optional<SentMail>> findSent(std::string messageID) override {
        co_await script_->call("findSent", "findSent " + messageID);
        std::lock_guard lock(script_->mutex);
        co_return script_->alreadySent;
    }

private:
    std::shared_ptr<QueueTestScript> script_;
};

// Uses one key for every address, apart from the thread ids the provider uses. The request to the
// list and the thread action that follows it can therefore fail independently.
class QueueTestUnsubscriber final : public UnsubscribeTransport {
public:
    explicit QueueTestUnsubscriber(std::shared_ptr<QueueTestScript> script) : script_(std::move(script)) {}
    asio::awaitable<void> unsubscribe(Url url) override {
        return script_->call("unsubscribe", "unsubscribe " + url.text());
    }

private:
    std::shared_ptr<QueueTestScript> script_;
};

// Holds what one test's queue lives on. The queue's callbacks capture `this`, so no queue made by
// makeQueue() may outlive the fixture.
class ActionQueueTest : public LocalActionFixture {
protected:
    // stop() only asks the loop to end. The rows are given back while the context runs below, so
    // the script, clock and store must still be there, and the queue is released only after that.
    // A test may have reset `queue` itself, hence the check.
    ~ActionQueueTest() override {
        if (queue) queue->stop();
        // Store work still under way resumes on this context, which must outlive it: run it until
        // nothing is left, however slow the machine.
        main.runUntilNoWork();
        queue.reset();
        main.runUntilIdle();
    }

    // Builds a queue with no randomness in its waits and keeps it in `queue`, which the destructor
    // stops. A test that builds a second one has to stop the first itself, because assigning the
    // member does not end a running loop.
    std::shared_ptr<ActionQueue> makeQueue(ActionQueue::Steps steps = {},
                                           std::shared_ptr<MailActionProvider> provider = nullptr,
                                           Duration offlineProbe = 15s) {
        // Only now() includes clockJump; sleep and uptime come straight from the virtual clock.
        // Raising clockJump therefore moves the wall time while naps and monotonic waits stay as
        // they were. With the jitter at zero the first retry comes exactly 1 s after the failure,
        // which lets tests compare not_before for equality.
        ActionQueue::Configuration configuration{
            .retry = {.maxAttempts = 8, .baseDelay = 1s, .maxDelay = 60s, .maxJitter = 0s, .offlineProbe = offlineProbe,
                      .jitter = [] { return 0.0; }},
            .maxConcurrentThreads = 4,
            .clock = {.now = [this] { return Timestamp{Timestamp::fromDate(clock.now()).milliseconds + clockJump.load()}; },
                      .sleep = clock.sleep(),
                      .uptime = clock.uptime()}};
        auto drained = [this]() -> asio::awaitable<void> {
            ++drainedCount;
            co_return;
        };
        // Takes the script as it is at this moment. A test that replaces `script` has to do so
        // before calling makeQueue(), or the queue goes on recording into the old one.
        if (!provider) provider = std::make_shared<QueueTestProvider>(script);
        queue = ActionQueue::make(main.executor(), "a1", store, std::move(provider),
                                  std::make_shared<QueueTestUnsubscriber>(script), ActionLabels::gmail(),
                                  SystemLabels::gmail(), configuration, drained, std::move(steps));
        return queue;
    }

    // Runs the test's context, waiting for the store's threads, until `reached` holds; ten seconds
    // without any handler are a stall.
    void runQueueUntil(const std::function<bool()>& reached) {
        // The limit is real time, not virtual time. FAIL() leaves only this helper, so the calling
        // test goes on and its own expectations report what was missing.
        if (!main.runUntil(reached, std::chrono::seconds(10))) {
            FAIL() << "the queue stalled; calls " << script->recorded().size();
            return;
        }
        // Lets the handlers that are already queued finish as well, so that the check which
        // follows does not look at a state halfway through the same step.
        main.runUntilIdle();
    }

    // Lets the queue work until `reached` holds, moving the virtual clock to each sleep's end.
    void runQueueThroughSleeps(const std::function<bool()>& reached, Duration step = 60s) {
        // Each round waits until the goal is reached or something sleeps, then ends that sleep.
        // The bound of 100 rounds turns a queue that retries for ever into a failed assertion
        // instead of a hang.
        for (int round = 0; round < 100 && !reached(); ++round) {
            runQueueUntil([&] { return reached() || clock.sleeperCount() > 0; });
            // The default step of 60 s equals the maxDelay set in makeQueue(), so one step covers
            // any back-off the policy computes. Tests that compare times afterwards pass a smaller
            // step, since the clock moves by the whole step even if the sleep was shorter.
            if (!reached()) clock.advance(step);
        }
        ASSERT_TRUE(reached());
    }

    // Reads through the test's context, which delivers the queue's own store work meanwhile: a
    // blocking read could wait behind work whose completion only this thread runs.
    template <class F>
    auto readWhileQueued(F work) {
        return main.run(store.read(std::move(work)));
    }
    // The row has to exist, as the optional is dereferenced unchecked. Completing a row also
    // purges done rows older than an hour, so a test that moves the wall clock far ahead must not
    // read a finished row this way.
    PendingAction row(const std::string& id) {
        return readWhileQueued([id](Connection& db) { return *MailRecords::fetchByKey<PendingAction>(db, {id}); });
    }
    MailThread storedThread(const std::string& threadID) {
        return readWhileQueued([threadID](Connection& db) { return *MailThread::fetchOne(db, "a1", threadID); });
    }
    bool rowIs(const std::string& id, ActionState state) { return row(id).state == state; }
    // Reads, changes and writes the row inside one write. The tests call it before start(), when
    // no queue can have claimed the row.
    void changeRow(const std::string& id, const std::function<void(PendingAction&)>& change) {
        write([&](Connection& db) {
            PendingAction stored = *MailRecords::fetchByKey<PendingAction>(db, {id});
            change(stored);
            MailRecords::update(db, stored);
        });
    }
    // Works on thread actions whose payload still decodes. It lets a test set fields that
    // writeAction() has no parameter for, such as an unsubscribe method.
    void changePayload(const std::string& id, const std::function<void(ActionPayload&)>& change) {
        changeRow(id, [&](PendingAction& stored) {
            ActionPayload payload = *actionPayload(stored);
            change(payload);
            stored.payload = encodeActionPayloadColumn(payload);
        });
    }
    // A draft of account a1 queued for sending with an undo time of 10 s, by default a minute ago
    // so due now; `sendAt` makes it a scheduled send. The row id.
    std::string queueTestSend(const std::string& draftID, std::optional<Timestamp> sendAt = std::nullopt,
                              Timestamp queuedAt = Timestamp{kLocalActionNow.milliseconds - 60'000},
                              std::optional<std::string> threadID = std::nullopt) {
        write([&](Connection& db) {
            MailRecords::insert(db, Draft{.id = draftID, .accountID = "a1", .threadID = threadID, .to = {{"Zoe", "zoe@example.net"}},
                                          .subject = "Lunch", .bodyText = "Noon?", .updatedAt = Timestamp{5}});
        });
        // By default the send was queued 60 s ago with 10 s to undo, so its wait ended 50 s ago
        // and the first fetch takes it. A caller that passes the present time gets a row with the
        // whole 10 s still ahead.
        return write([&](Connection& db) {
            return queueSend(db, draftID, queuedAt, std::chrono::seconds(10),
                             SendLimits::gmail, TimeZone::fixed(std::chrono::seconds(0)), std::nullopt, sendAt).id;
        });
    }
    // A queued send has no draft in the store; the draft is there again once the send has failed
    // for good. Its presence thus shows that the local change was rolled back.
    bool draftIsBack(const std::string& draftID) {
        return readWhileQueued([draftID](Connection& db) { return MailRecords::fetchByKey<Draft>(db, {draftID}).has_value(); });
    }
    // One archived inbox thread per id; the row ids in order.
    std::vector<std::string> archive(const std::vector<std::string>& threadIDs, const std::string& request = "r") {
        std::vector<ThreadRef> targets;
        for (const std::string& threadID : threadIDs) {
            storeThread("a1", threadID, true, {"INBOX"});
            targets.push_back({"a1", threadID});
        }
        // The entries come back in the order of the targets, so ids[i] belongs to threadIDs[i].
        std::vector<std::string> ids;
        for (const auto& entry : writeAction({MailAction::Archive{}}, targets, request).entries) ids.push_back(entry.actionID);
        return ids;
    }

    // Declared first and so destroyed last: the clock below is built on this context, and the
    // queue, declared at the end, goes before either of them.
    ManualMainExecutor main;
    VirtualClock clock{main.context(), kLocalActionNow.date()};
    std::shared_ptr<QueueTestScript> script = std::make_shared<QueueTestScript>();
    std::atomic<int> drainedCount = 0;
    // Wall time gained without the timers running, as when the system's time is set.
    std::atomic<std::int64_t> clockJump = 0;
    std::shared_ptr<ActionQueue> queue;
};

// Rows for the due fetch: id, thread ("" for none), kind, created, not_before (0 for none), state,
// account.
struct QueueTestRow {
    const char* id;
    const char* thread;
    ActionKind kind;
    std::int64_t created;
    std::int64_t notBefore;
    ActionState state;
    const char* account = "a1";
};

// Calls look() and dueAmong() directly, without a queue, so that the choice of rows is checked
// apart from claiming and carrying them.
TEST_F(ActionQueueTest, FetchesTheDueHeadOfEachLine) {
    using K = ActionKind;
    using S = ActionState;
    // `next` is a wait in milliseconds counted from the fixed time 100, not a point in time. In
    // the waiting case the heads a and c are due at 700 and 400, which makes waits of 600 and 300,
    // so 300 is expected. Row b is due by itself but stands behind a and counts for nothing.
    const struct {
        const char* name;
        std::vector<QueueTestRow> rows;
        std::vector<std::string> due;
        std::optional<std::int64_t> next;
        std::vector<ActionKind> untaken = {};
    } cases[] = {
        {"one row per thread", {{"a", "t1", K::archive, 1, 0, S::queued}, {"b", "t1", K::trash, 2, 0, S::queued}}, {"a"}, {}},
        {"a running head blocks its line",
         {{"a", "t1", K::archive, 1, 0, S::running}, {"b", "t1", K::trash, 2, 0, S::queued}}, {}, {}},
        {"not_before equal to now is due", {{"a", "t1", K::archive, 1, 100, S::queued}}, {"a"}, {}},
        {"a waiting head holds back its due followers and names the wait until the next",
         {{"a", "t1", K::archive, 1, 700, S::queued}, {"b", "t1", K::trash, 2, 0, S::queued},
          {"c", "t2", K::archive, 3, 400, S::queued}},
         {}, 300},
        {"at most four of five due threads, oldest first",
         {{"e", "t5", K::archive, 5, 0, S::queued}, {"a", "t1", K::archive, 1, 0, S::queued},
          {"b", "t2", K::archive, 2, 0, S::queued}, {"c", "t3", K::archive, 3, 0, S::queued},
          {"d", "t4", K::archive, 4, 0, S::queued}},
         {"a", "b", "c", "d"}, {}},
        {"label actions form one line; sends without a thread each their own",
         {{"l1", "", K::label, 1, 0, S::queued}, {"l2", "", K::label, 2, 0, S::queued},
          {"s1", "", K::send, 3, 0, S::queued}, {"s2", "", K::send, 4, 0, S::queued}},
         {"l1", "s1", "s2"}, {}},
        {"a thread named like the label line is a line of its own",
         {{"l1", "", K::label, 1, 0, S::queued}, {"x", "labels", K::archive, 2, 0, S::queued}}, {"l1", "x"}, {}},
        {"failed and done rows and other accounts block nothing",
         {{"a", "t1", K::archive, 1, 0, S::failed}, {"b", "t1", K::archive, 2, 0, S::done},
          {"c", "t1", K::trash, 3, 0, S::queued}, {"d", "t2", K::archive, 0, 0, S::running, "a2"},
          {"e", "t2", K::archive, 4, 0, S::queued}},
         {"c", "e"}, {}},
        {"a send waits for the earlier sends of its thread only, and a later action for the send",
         {{"a", "t1", K::archive, 1, 0, S::running}, {"s1", "t1", K::send, 2, 0, S::queued},
          {"b", "t1", K::trash, 3, 0, S::queued}, {"s2", "t1", K::send, 4, 0, S::queued}},
         {"s1"}, {}},
        {"kinds without a step wait in their line",
         {{"s", "t1", K::send, 1, 0, S::queued}, {"a", "t1", K::archive, 2, 0, S::queued},
          {"l", "", K::label, 3, 0, S::queued}},
         {}, {}, {K::send, K::label}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write([&](Connection& db) {
            // The cases share one store and reuse ids such as "a", so the rows of the case before
            // have to go first.
            db.execute("DELETE FROM pending_action");
            for (const QueueTestRow& r : c.rows) {
                // Rows are inserted in the order the table lists them, which in the case of five
                // threads is not their order of creation: e comes first but was created last. That
                // case passes only if the fetch sorts by creation.
                MailRecords::insert(db, PendingAction{.id = r.id, .accountID = r.account, .kind = r.kind,
                                                      .threadID = *r.thread ? std::optional<std::string>(r.thread) : std::nullopt,
                                                      .payload = "{}", .createdAt = Timestamp{r.created},
                                                      .notBefore = r.notBefore ? std::optional<Timestamp>(Timestamp{r.notBefore}) : std::nullopt,
                                                      .state = r.state});
            }
        });
        // The clock stands still at 100, so a not_before of 100 is exactly due and one of 400 is
        // not.
        ActionWaits waits({.now = [] { return Timestamp{100}; }});
        const ActionQueue::DueBatch batch = ActionQueue::dueAmong(
            read([](Connection& db) { return ActionQueue::look(db, "a1").heads; }),
            [&waits](const PendingAction& head) { return waits.untilDue(head, waits.now()); }, 4, c.untaken);
        std::vector<std::string> due;
        for (const PendingAction& r : batch.rows) due.push_back(r.id);
        EXPECT_EQ(due, c.due);
        EXPECT_EQ(batch.next ? std::optional<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(*batch.next).count())
                             : std::nullopt,
                  c.next);
    }
}

// A long backlog of one thread never hides the heads of other lines.
TEST_F(ActionQueueTest, FetchReachesLinesBehindALongBacklog) {
    // The oldest of the 300 rows is running and blocks its whole line, so nothing of thread "busy"
    // may be taken. A read cut off after some number of oldest rows would see only this backlog
    // and miss "late", created at 1000.
    write([](Connection& db) {
        for (int i = 0; i < 300; ++i) {
            MailRecords::insert(db, PendingAction{.id = "busy-" + std::to_string(i), .accountID = "a1",
                                                  .kind = ActionKind::archive, .threadID = "busy", .payload = "{}",
                                                  .createdAt = Timestamp{i}, .state = i == 0 ? ActionState::running : ActionState::queued});
        }
        MailRecords::insert(db, PendingAction{.id = "late", .accountID = "a1", .kind = ActionKind::archive,
                                              .threadID = "other", .payload = "{}", .createdAt = Timestamp{1'000}});
    });
    // The wait is zero for whatever head is passed in, so only the line rules and the limit of
    // four can keep a row out of the batch.
    const ActionQueue::DueBatch batch = ActionQueue::dueAmong(
        read([](Connection& db) { return ActionQueue::look(db, "a1").heads; }),
        [](const PendingAction&) { return Duration::zero(); }, 4);
    ASSERT_EQ(batch.rows.size(), 1u);
    EXPECT_EQ(batch.rows[0].id, "late");
}

TEST_F(ActionQueueTest, RunsAtMostFourRowsAtOnceThenReportsDrainedOnce) {
    const std::vector<std::string> ids = archive({"t1", "t2", "t3", "t4", "t5"});
    // Each call now sleeps 1 s on the virtual clock. The sleeper count then equals the number of
    // rows being carried, and it stays put until the test advances the clock.
    script->pause = clock.sleep();
    makeQueue()->start();

    runQueueUntil([&] { return clock.sleeperCount() == 4; });
    EXPECT_EQ(script->inFlight.load(), 4);
    EXPECT_EQ(script->recorded().size(), 4u);
    // The step equals the calls' pause. The first advance ends the four calls and makes room for
    // t5, and a later one ends t5. The drained callback is awaited too, as it comes after the last
    // row's write.
    runQueueThroughSleeps([&] { return rowIs(ids[4], ActionState::done) && drainedCount.load() == 1; }, 1s);

    EXPECT_EQ(script->mostInFlight.load(), 4);
    EXPECT_EQ(script->recorded().back(), "archive t5");
    for (const std::string& id : ids) EXPECT_EQ(row(id).attempts, 1);
}

TEST_F(ActionQueueTest, ThreadActionsReachTheServerInOrderAfterARetryWait) {
    storeThread("a1", "t1", true, {"INBOX"}, true);
    const std::string first = writeAction({MailAction::Archive{}}, {{"a1", "t1"}}, "r1").entries.at(0).actionID;
    const std::string second = writeAction({MailAction::MarkRead{}}, {{"a1", "t1"}}, "r2").entries.at(0).actionID;
    // The wait named by the failure is used as it stands, although it exceeds the policy's cap of
    // 60 s: ten minutes give a not_before 600'000 ms after now.
    script->failures["t1"] = {ActionFailure::retryable(10min)};
    makeQueue()->start();

    // The single sleeper is the loop napping until the retry. The mark-read is due, but it stands
    // behind the archive in the line of t1 and must not overtake it.
    runQueueUntil([&] { return clock.sleeperCount() == 1; });
    EXPECT_EQ(row(first).notBefore, Timestamp{kLocalActionNow.milliseconds + 600'000});
    EXPECT_EQ(script->recorded(), std::vector<std::string>{"archive t1"});
    EXPECT_EQ(drainedCount.load(), 0) << "a row waiting for its retry is still pending";

    // The loop naps at most 15 s at a time. This jump ends the nap, and the clock it reads next
    // already shows the full ten minutes, so the archive is due.
    clock.advance(10min);
    runQueueUntil([&] { return rowIs(second, ActionState::done); });
    EXPECT_EQ(script->recorded(), (std::vector<std::string>{"archive t1", "archive t1", "markRead t1"}));
    EXPECT_EQ(row(first).attempts, 2);
}

TEST_F(ActionQueueTest, AWallClockThatJumpsPastTheDueTimeIsNoticedWithinTheLongestNap) {
    const std::string id = archive({"t1"}).at(0);
    // A plain time of day, one hour ahead, which the queue has to judge by the wall clock.
    changeRow(id, [](PendingAction& stored) { stored.notBefore = Timestamp{kLocalActionNow.milliseconds + 3'600'000}; });
    makeQueue()->start();
    runQueueUntil([&] { return clock.sleeperCount() == 1; });

    // A nap already under way does not see this change. The row goes only when the nap ends, at
    // most 15 s later, and by then the wall clock shows 3'615 s against the 3'600 s needed.
    clockJump = 3'600'000;  // the system's time set an hour forward
    clock.advance(ActionQueue::longestNap);
    runQueueUntil([&] { return !script->recorded().empty(); });
    EXPECT_EQ(script->recorded(), std::vector<std::string>{"archive t1"});
}

// The queue's own send step, as the account runtime plugs it in.
ActionQueue::Steps queueTestSendSteps() {
    // Plugs in the send step alone, so label rows would stay untaken with these steps. A pointer
    // to a member function fits the Step type because the queue passed as the first argument
    // becomes the object it is called on.
    ActionQueue::Steps steps;
    steps.send = &ActionQueue::performSend;
    return steps;
}

// An undo time and a retry's back-off count on the monotonic clock: the wall clock set back an
// hour or forward a day two seconds in neither holds them nor hurries them.
TEST_F(ActionQueueTest, WaitsTheUserStartedRunOnTheMonotonicClock) {
    // Both kinds of wait last 10 s, so the three cases share one timetable: 2 s, the jump of the
    // wall clock, 7.9 s, then the last 0.1 s.
    const struct {
        const char* name;
        std::int64_t jump;
        bool retry;
    } cases[] = {
        {"an undo time, the clock set back an hour", -3'600'000, false},
        {"an undo time, the clock set forward a day", 86'400'000, false},
        {"a retry's back-off, the clock set back an hour", -3'600'000, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the rows are written, or the jump of the case before would still be
        // in the wall time of this one.
        clockJump = 0;
        const std::string threadID = "t" + std::to_string(++round);
        std::string id;
        if (c.retry) {
            id = archive({threadID}, threadID).at(0);
            script->failures[threadID] = {ActionFailure::retryable(10s)};
        } else {
            id = queueTestSend("draft-" + threadID, std::nullopt, Timestamp::fromDate(clock.now()));
        }
        makeQueue(queueTestSendSteps())->start();
        // Waits until the row has settled into its wait. A row in its undo time has not been
        // claimed and shows 0 attempts; a row in back-off has failed once and shows 1. The one
        // sleeper is the loop's nap.
        runQueueUntil([&] {
            const PendingAction stored = row(id);
            return clock.sleeperCount() == 1 && stored.state == ActionState::queued && stored.attempts == (c.retry ? 1 : 0);
        });
        // The script is shared by the three cases and a retry has already recorded its first try,
        // so the expectations count from here and not from zero.
        const std::size_t calls = script->recorded().size();

        clock.advance(2s);
        clockJump = c.jump;
        // Brings the monotonic time to 9.9 s of 10 s. A queue that trusted the wall clock would
        // have sent the mail by now in the case that jumps a day forward, and would still be
        // waiting after the final 0.1 s in the cases set back an hour.
        clock.advance(7'900ms);
        runQueueUntil([&] { return clock.sleeperCount() == 1; });
        EXPECT_EQ(script->recorded().size(), calls) << "nothing goes before its wait is over";
        clock.advance(100ms);
        // A done send row may be gone already: its purge reads the wall clock a day ahead.
        runQueueUntil([&] { return script->recorded().size() == calls + 1; });
        ASSERT_EQ(script->recorded().size(), calls + 1);
        // Four letters are enough to tell "archive" from "send", whose record goes on with a
        // generated message id.
        EXPECT_EQ(script->recorded().back().substr(0, 4), c.retry ? "arch" : "send");
        queue->stop();
        queue.reset();
    }
}

// A restart loses the monotonic clock's count: an undo time begun before the clock was set back
// still ends within its whole length after the restart, and the mail goes once.
TEST_F(ActionQueueTest, AfterARestartABegunUndoTimeEndsWithinItsWholeLength) {
    const std::string id = queueTestSend("draft-restart", std::nullopt, Timestamp::fromDate(clock.now()));
    makeQueue(queueTestSendSteps())->start();
    runQueueUntil([&] { return clock.sleeperCount() == 1; });
    // Of the 10 s undo time 4 s pass under the first queue. The second queue is not expected to
    // give credit for them.
    clock.advance(4s);
    queue->stop();
    main.runUntilNoWork();
    queue.reset();

    // By the wall clock alone the mail would now be 3'606 s away: an hour, plus the 6 s that were
    // left. The wait is limited to its own length instead, so it ends 10 s after the restart,
    // which the 9.9 s and 0.1 s below pin from both sides.
    clockJump = -3'600'000;
    makeQueue(queueTestSendSteps())->start();
    runQueueUntil([&] { return clock.sleeperCount() == 1; });
    clock.advance(9'900ms);
    runQueueUntil([&] { return clock.sleeperCount() == 1; });
    EXPECT_TRUE(script->recorded().empty());
    clock.advance(100ms);
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_EQ(script->recorded().size(), 1u);
}

TEST_F(ActionQueueTest, RestartPutsInterruptedRowsBackKeepingTheirAttempts) {
    const std::string id = archive({"t1"}).at(0);
    // A running row that no queue carries is what a process that ended in the middle of a try
    // leaves behind. start() puts it back to queued without changing the count, and the new claim
    // adds one: 2 becomes 3.
    changeRow(id, [](PendingAction& stored) {
        stored.state = ActionState::running;
        stored.attempts = 2;
    });
    makeQueue()->start();
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_EQ(row(id).attempts, 3);
}

// A store write the queue goes on without is logged by what it was and the error's type, never
// the error's text; the row it leaves running is carried once the next start gives it back.
TEST_F(ActionQueueTest, AFailedStoreWriteIsLoggedByItsTypeAndTheRowCarriedAtTheNextStart) {
    // `refused` is a condition on the new row. It is narrow enough that the claim, which sets the
    // state to running, still passes, and only the write that ends the try is refused.
    const struct {
        const char* name;
        const char* refused;  // the queue's update of pending_action that fails
        std::optional<ActionFailure> failure;
        const char* line;
    } cases[] = {
        {"marking done", "NEW.state = 'done'", std::nullopt, "Action queue could not mark an action done: SqliteError"},
        {"setting a retry", "NEW.state = 'queued' AND NEW.not_before IS NOT NULL", ActionFailure::retryable(),
         "Action queue could not set an action's retry: SqliteError"},
        {"recording a final failure", "NEW.state = 'failed'", ActionFailure::permanent(),
         "Action queue could not record a failed action: SqliteError"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "t" + std::to_string(++round);
        const std::string id = archive({threadID}, threadID).at(0);
        if (c.failure) script->failures[threadID] = {*c.failure};
        // A temporary trigger exists only for the connection that made it, so this reaches the
        // queue because its writes use the store's same write connection. ABORT undoes the
        // statement and raises an error whose text holds a path, which is what must not show up in
        // the log.
        write([&](Connection& db) {
            db.execute(std::string("CREATE TEMP TRIGGER queue_test_refuse BEFORE UPDATE ON pending_action WHEN ") +
                       c.refused + " BEGIN SELECT RAISE(ABORT, 'disk full under /home/ann'); END");
        });
        LogCapture log;
        makeQueue()->start();
        // Keeps the queue's own lines only. The check for the error's text further down covers the
        // whole log.
        const auto queueLines = [&log] {
            std::vector<std::string> lines;
            for (std::string& line : log.messages()) {
                if (line.starts_with("Action queue")) lines.push_back(std::move(line));
            }
            return lines;
        };
        // The log line is the only sign to wait for: the refused write leaves the row running, the
        // same state it had during the try.
        runQueueUntil([&] { return !queueLines().empty(); });
        EXPECT_EQ(queueLines(), std::vector<std::string>{c.line});
        for (const std::string& line : log.messages()) EXPECT_EQ(line.find("disk full"), std::string::npos) << line;
        EXPECT_EQ(row(id).state, ActionState::running) << "nothing of the failed write is stored";

        queue->stop();
        main.runUntilNoWork();
        // The trigger has to go before the next start, or the second try would be refused as well.
        // The scripted failure was used up by the first try, so the second one succeeds and ends
        // as done.
        write([](Connection& db) { db.execute("DROP TRIGGER queue_test_refuse"); });
        makeQueue()->start();
        runQueueUntil([&] { return rowIs(id, ActionState::done); });
        queue->stop();
        main.runUntilNoWork();
    }
}

TEST_F(ActionQueueTest, OfflineHoldGivesTheAttemptBackAndProbesAfterFifteenSeconds) {
    const std::string id = archive({"t1"}).at(0);
    script->failures["t1"] = {ActionFailure::offline()};
    makeQueue()->start();

    // The one sleeper is the probe timer, which starts once the queue holds. The claim had raised
    // the attempts to 1; being offline is not the action's fault, so the count is back at 0.
    runQueueUntil([&] { return clock.sleeperCount() == 1; });
    EXPECT_EQ(queue->hold(), ActionQueue::Hold::offline);
    EXPECT_EQ(row(id).state, ActionState::queued);
    EXPECT_EQ(row(id).attempts, 0);

    // 14 s and then 1 s make up the 15 s that makeQueue() sets as the offline probe by default.
    clock.advance(14s);
    main.runUntilIdle();
    EXPECT_EQ(script->recorded().size(), 1u) << "no probe before fifteen seconds";
    clock.advance(1s);
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_EQ(queue->hold(), std::nullopt);
    EXPECT_EQ(row(id).attempts, 1);
}

TEST_F(ActionQueueTest, WithoutARouteTheQueueWaitsForTheNetworkInsteadOfProbing) {
    const std::string id = archive({"t1"}).at(0);
    makeQueue();
    // Said before start(), so the loop begins under the hold and never tries the row.
    queue->setReachable(false);
    queue->start();
    // A probe would be a sleeper on the clock: each advance would wake it and the row would run.
    for (int probe = 0; probe < 3; ++probe) {
        // There is nothing to wait for when the point is that nothing happens, so the context gets
        // a short stretch of real time in which a wrong probe could show itself.
        main.context().run_for(std::chrono::milliseconds(100));
        clock.advance(60s);
    }
    main.context().run_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(script->recorded().empty()) << "a probe would only wait for the network as a running row";
    EXPECT_EQ(row(id).state, ActionState::queued);

    queue->setReachable(true);
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
}

TEST_F(ActionQueueTest, NeedsReauthHoldsUntilResumed) {
    const std::string id = archive({"t1"}).at(0);
    script->failures["t1"] = {ActionFailure::needsReauth()};
    makeQueue()->start();
    // The hold and the row's return to queued are two separate changes, so both are awaited before
    // the checks.
    runQueueUntil([&] { return queue->hold().has_value() && rowIs(id, ActionState::queued); });
    EXPECT_EQ(queue->hold(), ActionQueue::Hold::needsReauth);

    // Going offline and online again lifts an offline hold, and wake() alone would restart an idle
    // loop. Neither may replace the rejected credentials.
    queue->setReachable(false);
    queue->setReachable(true);
    queue->wake();
    main.runUntilIdle();
    EXPECT_EQ(queue->hold(), ActionQueue::Hold::needsReauth) << "connectivity never lifts a reauth hold";
    EXPECT_EQ(script->recorded().size(), 1u);

    queue->resumeAfterReauth();
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_EQ(script->recorded().size(), 2u);
}

TEST_F(ActionQueueTest, ReachabilitySetsAndLiftsOnlyAnOfflineHold) {
    // The queue is never started: setReachable() changes the hold at once on the calling thread
    // and needs no loop to do it.
    makeQueue();
    EXPECT_EQ(queue->hold(), std::nullopt);
    queue->setReachable(false);
    EXPECT_EQ(queue->hold(), ActionQueue::Hold::offline);
    queue->setReachable(true);
    EXPECT_EQ(queue->hold(), std::nullopt);
}

TEST_F(ActionQueueTest, WakeUpsWhileIdleFoldIntoOneFetch) {
    std::atomic<int> reads = 0;
    // Every fetch asks the clock once; nothing else does while no row exists.
    auto counted = ActionQueue::make(main.executor(), "a1", store, std::make_shared<QueueTestProvider>(script),
                                     std::make_shared<QueueTestUnsubscriber>(script), ActionLabels::gmail(),
                                     SystemLabels::gmail(),
                                     {.retry = ActionRetryPolicy::standard(),
                                      .maxConcurrentThreads = 4,
                                      .clock = {.now = [this, &reads] {
                                                    ++reads;
                                                    return Timestamp::fromDate(clock.now());
                                                },
                                                .sleep = clock.sleep()}});
    // This queue is not the member `queue`, so the destructor does not stop it and the test has to
    // end it itself. makeQueue() is of no use here because its clock does not count the reads.
    counted->start();
    runQueueUntil([&] { return reads.load() == 1; });
    // Gives the loop time to park after its first fetch, so that the three wake-ups meet a waiting
    // loop.
    main.context().run_for(std::chrono::milliseconds(100));
    counted->wake();
    counted->wake();
    counted->wake();
    // Waits for at least two reads and then runs on a little. A wrong third fetch thus shows up as
    // a count above 2 in the check below and not as a stall.
    runQueueUntil([&] { return reads.load() >= 2; });
    main.context().run_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reads.load(), 2);

    // The parked loop still answers a later wake-up.
    const std::string id = archive({"t9"}).at(0);
    counted->wake();
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    // Its clock counts into `reads`, which goes with this body: the loop (the fetch the row's end
    // asked for included) ends first.
    main.run(counted->stopAndWait());
}

TEST_F(ActionQueueTest, EightRetryableFailuresEndUnreachableAndRollBack) {
    const std::string id = archive({"t1"}).at(0);
    // Eight failures match the maxAttempts of makeQueue(): seven are followed by a back-off, and
    // the eighth ends the row.
    script->failures["t1"] = std::deque<std::optional<ActionFailure>>(8, ActionFailure::retryable());
    makeQueue()->start();
    runQueueThroughSleeps([&] { return rowIs(id, ActionState::failed); });

    const PendingAction failed = row(id);
    EXPECT_EQ(failed.attempts, 8);
    // A failed row keeps no time for another try.
    EXPECT_EQ(failed.notBefore, std::nullopt);
    EXPECT_EQ(actionPayload(failed)->failure, ActionFailureReason::unreachable);
    EXPECT_EQ(script->recorded().size(), 8u);
    EXPECT_TRUE(storedThread("t1").inInbox);
}

TEST_F(ActionQueueTest, RefusedArchiveKeepsALaterTrash) {
    storeThread("a1", "t1", true, {"INBOX", "L3"}, true);
    const std::string archived = writeAction({MailAction::Archive{}}, {{"a1", "t1"}}, "r1").entries.at(0).actionID;
    const std::string read = writeAction({MailAction::MarkRead{}}, {{"a1", "t1"}}, "r2").entries.at(0).actionID;
    const std::string trashed = writeAction({MailAction::Trash{}}, {{"a1", "t1"}}, "r3").entries.at(0).actionID;
    // Plants an unread flag in what undoing the archive would restore. The mark-read is queued
    // later and has to win over it, so the flag must not reach the thread.
    changePayload(archived, [](ActionPayload& payload) { payload.inverse.isUnread = true; });
    // One failure only: the archive, first in the line, takes it, and the mark-read and the trash
    // that follow succeed.
    script->failures["t1"] = {ActionFailure::permanent()};
    makeQueue()->start();
    // The three rows share one line and run in order, so the trash being done means the other two
    // have ended too.
    runQueueUntil([&] { return rowIs(trashed, ActionState::done); });

    EXPECT_EQ(row(archived).state, ActionState::failed);
    EXPECT_EQ(actionPayload(row(archived))->failure, ActionFailureReason::refused);
    EXPECT_EQ(row(read).state, ActionState::done);
    const MailThread stored = storedThread("t1");
    EXPECT_FALSE(stored.inInbox) << "the trash still queued keeps the thread out of the inbox";
    EXPECT_FALSE(stored.isUnread) << "the later mark-read masks the inverse's unread";
    const std::vector<std::string> labels =
        readWhileQueued([](Connection& db) { return ThreadLabel::labelIDs(db, "a1", "t1"); });
    EXPECT_TRUE(std::find(labels.begin(), labels.end(), "TRASH") != labels.end());
}

TEST_F(ActionQueueTest, GoneCountsAsDoneAndCompletionPurgesOldDoneRows) {
    const std::string id = archive({"t1"}).at(0);
    // The rows belong to another account, which shows that the purge is not limited to the queue's
    // own. Two of them lie on either side of one hour, at 61 and 59 minutes, and neither is given
    // a done_at here.
    write([](Connection& db) {
        MailRecords::insert(db, PendingAction{.id = "old", .accountID = "a2", .kind = ActionKind::archive,
                                              .threadID = "x", .createdAt = Timestamp{kLocalActionNow.milliseconds - 61 * 60'000},
                                              .state = ActionState::done});
        MailRecords::insert(db, PendingAction{.id = "recent", .accountID = "a2", .kind = ActionKind::archive,
                                              .threadID = "y", .createdAt = Timestamp{kLocalActionNow.milliseconds - 59 * 60'000},
                                              .state = ActionState::done});
        // Made long ago, done a minute ago: an hour counts from when it was done.
        MailRecords::insert(db, PendingAction{.id = "lately done", .accountID = "a2", .kind = ActionKind::archive,
                                              .threadID = "z", .createdAt = Timestamp{kLocalActionNow.milliseconds - 120 * 60'000},
                                              .state = ActionState::done});
        db.execute("UPDATE pending_action SET done_at = :at WHERE id = 'lately done'",
                   {{":at", kLocalActionNow.milliseconds - 60'000}});
    });
    // For a thread action, a thread the server no longer has counts as success. The same answer
    // fails a send, as SendStepFailuresEndInTheSendQueue shows.
    script->failures["t1"] = {ActionFailure::gone()};
    makeQueue()->start();
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_FALSE(storedThread("t1").inInbox) << "the local change stays";
    const auto remaining = readWhileQueued([](Connection& db) {
        return MailRecords::fetchAll<PendingAction>(db, "SELECT * FROM pending_action WHERE account_id = 'a2'");
    });
    ASSERT_EQ(remaining.size(), 2u);
    EXPECT_EQ(remaining[0].id, "recent");
    EXPECT_EQ(remaining[1].id, "lately done");
    const std::optional<std::int64_t> doneAt = readWhileQueued([&id](Connection& db) {
        return db.fetchInt64("SELECT done_at FROM pending_action WHERE id = :id", {{":id", id}});
    });
    EXPECT_EQ(doneAt, kLocalActionNow.milliseconds) << "a carried action keeps when it was done";
}

TEST_F(ActionQueueTest, UndecodableRowsFailWithOneLogLine) {
    const std::string id = archive({"t1"}).at(0);
    // Valid JSON of the wrong shape: reading the column works, and it is the decoding that has to
    // fail.
    changeRow(id, [](PendingAction& stored) { stored.payload = "{\"action\":7}"; });
    write([](Connection& db) {
        MailRecords::insert(db, PendingAction{.id = "label-1", .accountID = "a1", .kind = ActionKind::label,
                                              .payload = "[]", .createdAt = Timestamp{1}});
        MailRecords::insert(db, PendingAction{.id = "label-2", .accountID = "a1", .kind = ActionKind::label,
                                              .payload = "[]", .createdAt = Timestamp{2}});
    });
    std::atomic<int> labelSteps = 0;
    ActionQueue::Steps steps;
    // Without any co_ keyword this is a plain function, so the error is thrown by the call and not
    // by the await. The queue has to catch both; the step in SendStepFailuresEndInTheSendQueue
    // covers the other way.
    steps.label = [&labelSteps](ActionQueue&, PendingAction) -> asio::awaitable<void> {
        ++labelSteps;
        throw ActionFailure::permanent();
    };
    LogCapture log;
    makeQueue(std::move(steps))->start();
    runQueueUntil([&] {
        return rowIs(id, ActionState::failed) && rowIs("label-1", ActionState::failed) &&
               rowIs("label-2", ActionState::failed);
    });
    EXPECT_TRUE(script->recorded().empty());
    EXPECT_FALSE(storedThread("t1").inInbox) << "nothing is undone without a payload";
    EXPECT_EQ(labelSteps.load(), 2) << "the next label action runs after a failed one";
    std::vector<std::string> lines = log.messages();
    // The archive and the label actions are separate lines that run side by side, so the order of
    // their log lines is not fixed.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Action archive failed: its payload does not decode",
                                               "Action label failed: its payload does not decode",
                                               "Action label failed: its payload does not decode"}));
}

TEST_F(ActionQueueTest, CarriesUnsubscribesOnce) {
    const UnsubscribeMethod oneClick{UnsubscribeMethod::OneClick{*Url::parse("https://news.example/u?id=7")}};
    const UnsubscribeMethod byMail{UnsubscribeMethod::Mail{.to = "leave@list.example", .subject = "unsubscribe", .body = ""}};
    // In `calls`, the final "t" stands for the thread, whose real id differs from case to case.
    // `sender` is the From of an unsubscribe mail, and one that is only a blank counts as none.
    const struct {
        const char* name;
        bool unsubscribe;  // false: an archive that carries a method all the same
        std::optional<UnsubscribeMethod> method;
        std::optional<std::string> sender;
        std::optional<bool> requestSent;
        std::deque<std::optional<ActionFailure>> requestFailures;
        std::vector<std::string> calls;
        ActionState state;
        std::optional<ActionFailureReason> failure;
    } cases[] = {
        {"no method: only the thread action", true, std::nullopt, "ann@example.com", std::nullopt, {}, {"unsubscribe t"}, ActionState::done, std::nullopt},
        {"one click, then the thread action", true, oneClick, std::nullopt, std::nullopt, {},
         {"unsubscribe https://news.example/u?id=7", "unsubscribe t"}, ActionState::done, std::nullopt},
        {"mail from the account", true, byMail, "ann@example.com", std::nullopt, {}, {"sendRaw", "unsubscribe t"}, ActionState::done, std::nullopt},
        {"a request already sent is not sent again", true, oneClick, std::nullopt, true, {}, {"unsubscribe t"}, ActionState::done, std::nullopt},
        {"one click refused for good", true, oneClick, std::nullopt, std::nullopt, {ActionFailure::gone()},
         {"unsubscribe https://news.example/u?id=7"}, ActionState::failed, ActionFailureReason::unsubscribeFailed},
        {"a mail without a From never goes out", true, byMail, " ", std::nullopt, {}, {}, ActionState::failed,
         ActionFailureReason::unsubscribeFailed},
        {"other actions never unsubscribe", false, oneClick, std::nullopt, std::nullopt, {}, {"archive t"}, ActionState::done, std::nullopt},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "u" + std::to_string(++round);
        const std::string id = archive({threadID}, "request-" + threadID).at(0);
        // The row starts as an archive and is turned into an unsubscribe here, or left as it is to
        // show that the method alone triggers no request.
        changePayload(id, [&](ActionPayload& payload) {
            if (c.unsubscribe) payload.action = {MailAction::Unsubscribe{}};
            payload.unsubscribe = c.method;
            payload.sender = c.sender;
            payload.requestSent = c.requestSent;
        });
        script = std::make_shared<QueueTestScript>();
        script->failures["unsubscribe"] = c.requestFailures;
        makeQueue();
        // The loop is not started: drain() carries the rows in the caller's coroutine and returns
        // once nothing is pending, so no waiting for states is needed.
        main.run(queue->drain());

        std::vector<std::string> expected;
        // Puts the real id in place of the final "t", so "unsubscribe t" becomes "unsubscribe u1"
        // in the first case. Other calls, such as the one with the list's address, are compared as
        // written.
        for (const std::string& call : c.calls) expected.push_back(call == "unsubscribe t" || call == "archive t" ? call.substr(0, call.size() - 1) + threadID : call);
        EXPECT_EQ(script->recorded(), expected);
        const PendingAction stored = row(id);
        EXPECT_EQ(stored.state, c.state);
        EXPECT_EQ(actionPayload(stored)->failure, c.failure);
        // The mark is expected only where there was a request to make. It is what keeps a later
        // try of the same row from asking the list twice.
        if (c.state == ActionState::done && c.unsubscribe && c.method) {
            EXPECT_EQ(actionPayload(stored)->requestSent, true);
        }
        if (!script->rawMails.empty()) {
            EXPECT_NE(script->rawMails[0].find("From: ann@example.com\r\n"), std::string::npos);
        }
        queue.reset();
    }
}

TEST_F(ActionQueueTest, UnsubscribeReasonFollowsWhetherTheRequestGotThrough) {
    const UnsubscribeMethod oneClick{UnsubscribeMethod::OneClick{*Url::parse("https://news.example/u")}};
    // With 3 failures the request fails on tries 1 to 3 and gets through on try 4; the thread
    // action then fails up to try 8, and the reason is unreachable. With 7, the request gets
    // through on try 8, where the thread action fails at once, and the reason stays with the
    // unsubscribe.
    const struct {
        const char* name;
        int requestFailures;  // retryable failures of the request before it gets through
        ActionFailureReason reason;
    } cases[] = {
        {"never got through", 8, ActionFailureReason::unsubscribeFailed},
        {"got through on an earlier try", 3, ActionFailureReason::unreachable},
        {"got through only on the last try", 7, ActionFailureReason::unsubscribeFailed},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "v" + std::to_string(++round);
        const std::string id = archive({threadID}, "request-" + threadID).at(0);
        changePayload(id, [&](ActionPayload& payload) {
            payload.action = {MailAction::Unsubscribe{}};
            payload.unsubscribe = oneClick;
        });
        script = std::make_shared<QueueTestScript>();
        script->failures["unsubscribe"] = std::deque<std::optional<ActionFailure>>(c.requestFailures, ActionFailure::retryable());
        // The thread action never succeeds in these cases, so each row ends as failed and only the
        // reason differs.
        script->failures[threadID] = std::deque<std::optional<ActionFailure>>(8, ActionFailure::retryable());
        makeQueue()->start();
        runQueueThroughSleeps([&] { return rowIs(id, ActionState::failed); });
        EXPECT_EQ(actionPayload(row(id))->failure, c.reason);
        const std::vector<std::string> calls = script->recorded();
        // The request is made once per failure and once more when it gets through, within the
        // limit of eight tries: 3 failures give 4 requests, 7 give 8, and 8 give 8 because there
        // is no ninth try.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "unsubscribe https://news.example/u"),
                  std::min(c.requestFailures + 1, 8));
        queue->stop();
        queue.reset();
    }
}

TEST_F(ActionQueueTest, SendStepFailuresEndInTheSendQueue) {
    const struct {
        const char* name;
        std::exception_ptr error;
        ActionState state;
        std::optional<SendFailureReason> failure;
        bool draftBack;
    } cases[] = {
        {"refused", std::make_exception_ptr(ActionFailure::permanent()), ActionState::failed, SendFailureReason::refused, true},
        {"gone", std::make_exception_ptr(ActionFailure::gone()), ActionState::failed, SendFailureReason::refused, true},
        {"any other error is retried", std::make_exception_ptr(std::runtime_error("disk")), ActionState::queued, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string draftID = std::string("draft-") + c.name;
        const std::string id = queueTestSend(draftID);
        ActionQueue::Steps steps;
        // The co_return is never reached, but it makes the lambda a coroutine, so the error comes
        // out of the await and not out of the call. The captured error lives in the lambda itself,
        // which the queue keeps in its steps.
        steps.send = [error = c.error](ActionQueue&, PendingAction) -> asio::awaitable<void> {
            std::rethrow_exception(error);
            co_return;
        };
        makeQueue(std::move(steps))->start();
        // The state alone would not do: in the retried case the row is queued both before and
        // after its try. One attempt shows that the try has taken place.
        runQueueUntil([&] {
            const PendingAction stored = row(id);
            return stored.attempts == 1 && stored.state == c.state;
        });
        const PendingAction stored = row(id);
        EXPECT_EQ(sendPayload(stored)->failure, c.failure);
        // The first back-off is the base delay of 1 s, with no jitter to blur it.
        if (c.state == ActionState::queued) {
            EXPECT_EQ(stored.notBefore, Timestamp{kLocalActionNow.milliseconds + 1'000});
        }
        EXPECT_EQ(draftIsBack(draftID), c.draftBack);
        queue->stop();
        queue.reset();
    }
}

TEST_F(ActionQueueTest, StoppingGivesRunningRowsBack) {
    const std::string id = archive({"t1"}).at(0);
    // A time just past, so the row is due at once and the test can still tell that the give-back
    // restored exactly this value.
    changeRow(id, [](PendingAction& stored) { stored.notBefore = Timestamp{kLocalActionNow.milliseconds - 5}; });
    write([](Connection& db) {
        // The claim raises the 2 attempts to 3. The payload is never decoded, because the step
        // plugged in below does nothing but sleep.
        MailRecords::insert(db, PendingAction{.id = "send-1", .accountID = "a1", .kind = ActionKind::send,
                                              .payload = "{}", .createdAt = Timestamp{1}, .attempts = 2});
    });
    script->pause = clock.sleep();
    ActionQueue::Steps steps;
    steps.send = [pause = clock.sleep()](ActionQueue&, PendingAction) -> asio::awaitable<void> { co_await pause(1s); };
    makeQueue(std::move(steps))->start();
    // Two sleepers mean that both rows are in the middle of their try, the archive in the
    // provider's pause and the send in its step.
    runQueueUntil([&] { return clock.sleeperCount() == 2; });
    // The cancelled rows are written back only as the context runs on, hence the wait that
    // follows.
    queue->stop();
    runQueueUntil([&] { return rowIs(id, ActionState::queued) && rowIs("send-1", ActionState::queued); });

    EXPECT_EQ(row(id).attempts, 0) << "a thread action gets its attempt back";
    EXPECT_EQ(row(id).notBefore, Timestamp{kLocalActionNow.milliseconds - 5});
    // A send that was cut short may have reached the server. Its kept count makes the next try ask
    // before sending, which a returned attempt would not.
    EXPECT_EQ(row("send-1").attempts, 3) << "a stopped send keeps it";
}

TEST_F(ActionQueueTest, SendStepAsksGmailFirstOnlyWhenAnEarlierTryMayHaveReachedIt) {
    // The thread of the message that Gmail is said to hold already; the third case looks for the
    // stored copy of that message.
    storeThread("a1", "t9", true, {"INBOX"});
    const struct {
        const char* name;
        std::int64_t earlierAttempts;
        std::optional<Timestamp> sendAt;
        std::optional<SentMail> alreadySent;
        std::vector<std::string> calls;
    } cases[] = {
        {"a first try goes out at once", 0, std::nullopt, std::nullopt, {"send"}},
        {"a retry Gmail never saw goes out after asking", 1, std::nullopt, std::nullopt, {"findSent", "send"}},
        {"a retry of a send that arrived is only recorded", 1, std::nullopt, SentMail{.id = "found-1", .threadID = "t9"},
         {"findSent"}},
        {"a scheduled send asks on its first try", 0, Timestamp{kLocalActionNow.milliseconds - 1'000}, std::nullopt,
         {"findSent", "send"}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = queueTestSend("draft-" + std::to_string(++round), c.sendAt);
        // The claim adds one, so an earlier count of 1 makes this the second try, and from the
        // second try on the step asks first. The scheduled send asks although it is on its first.
        changeRow(id, [&](PendingAction& stored) { stored.attempts = c.earlierAttempts; });
        const std::string messageID = sendPayload(row(id))->mail.messageID;
        script = std::make_shared<QueueTestScript>();
        script->alreadySent = c.alreadySent;
        makeQueue(queueTestSendSteps())->start();
        runQueueUntil([&] { return rowIs(id, ActionState::done); });

        std::vector<std::string> expected;
        for (const std::string& call : c.calls) expected.push_back(call + " " + messageID);
        EXPECT_EQ(script->recorded(), expected);
        EXPECT_EQ(sendPayload(row(id))->sentAt, kLocalActionNow);
        EXPECT_EQ(row(id).attempts, c.earlierAttempts + 1);
        // Nothing was sent in this case, so the message stored locally can only come from what
        // findSent answered.
        if (c.alreadySent) {
            const bool copied = readWhileQueued([](Connection& db) { return Message::fetchOne(db, "a1", "found-1").has_value(); });
            EXPECT_TRUE(copied) << "the message Gmail had is stored in its thread";
        }
        if (c.sendAt) {
            // The mail was queued a minute before the present time, so this date shows that it was
            // replaced when the message left. The zone is the system's because the send step
            // builds with that one.
            const std::string dated = "Date: " + MIMEEncoding::dateHeaderValue(kLocalActionNow.date(), TimeZone::system());
            std::lock_guard lock(script->mutex);
            ASSERT_EQ(script->rawMails.size(), 1u);
            EXPECT_NE(script->rawMails[0].find(dated), std::string::npos) << "dated when it left";
        }
        queue->stop();
        queue.reset();
    }
}

TEST_F(ActionQueueTest, SendStepFailsAMessageThatCannotBeBuiltAtOnce) {
    const struct {
        const char* name;
        // Changes the payload after queueSend() has accepted it, which is how a message can pass
        // the checks and still not build.
        std::function<void(OutgoingMail&)> spoil;
        SendFailureReason reason;
    } cases[] = {
        {"an attachment file is gone",
         [](OutgoingMail& mail) { mail.attachments = {{.filename = "plan.pdf", .path = "/nonexistent/velmo/plan.pdf"}}; },
         SendFailureReason::attachmentMissing},
        {"an address no longer builds", [](OutgoingMail& mail) { mail.to = {{std::nullopt, "zoe example.net"}}; },
         SendFailureReason::refused},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string draftID = "spoilt-" + std::to_string(++round);
        const std::string id = queueTestSend(draftID);
        changeRow(id, [&](PendingAction& stored) {
            SendPayload payload = *sendPayload(stored);
            c.spoil(payload.mail);
            stored.payload = encodeSendPayloadColumn(payload);
        });
        script = std::make_shared<QueueTestScript>();
        makeQueue(queueTestSendSteps())->start();
        runQueueUntil([&] { return rowIs(id, ActionState::failed); });

        EXPECT_EQ(sendPayload(row(id))->failure, c.reason);
        EXPECT_EQ(row(id).attempts, 1) << "never retried";
        // Building comes before the send, and a first try does not ask for an earlier copy, so the
        // provider is never called.
        EXPECT_TRUE(script->recorded().empty());
        EXPECT_TRUE(draftIsBack(draftID));
        queue->stop();
        queue.reset();
    }
}

// The queue over a real Gmail client that talks HTTP to `baseUrl`: no retries inside the client,
// so every failure reaches the queue as the exchange left it.
std::shared_ptr<MailActionProvider> queueTestGmail(const std::string& baseUrl, const JumpingClock& gmailClock,
                                                   GmailCallLimits limits = {}) {
    GmailClientConfiguration configuration = GmailClientConfiguration::shipped();
    configuration.baseURL = *Url::parse(baseUrl);
    configuration.limits = limits;
    configuration.retry.jitter = [] { return 0.0; };
    // A single try per call: a retry inside the client would hide the first failure, and the queue
    // would count fewer tries than were made.
    configuration.retry.maxAttempts = 1;
    // The client gets a clock of its own. Advancing the queue's virtual clock by a minute must not
    // also end the deadlines of a request under way.
    configuration.clock = GmailClock{gmailClock.uptime(), gmailClock.sleep(), gmailClock.clock()};
    auto client =
        std::make_shared<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")), configuration);
    return std::make_shared<GmailActionProvider>(std::move(client));
}

// Forwards to the Gmail of the moment, so the network can come back under a running queue.
class QueueTestRoutedProvider final : public MailActionProvider {
public:
    // This class does not keep the old provider alive for a call still under way, so the route is
    // changed only while no row is being carried.
    void route(std::shared_ptr<MailActionProvider> to) {
        std::lock_guard lock(mutex_);
        current_ = std::move(to);
    }
    asio::awaitable<void> perform(MailAction action, std::string threadID, ActionContext context) override {
        return current()->perform(std::move(action), std::move(threadID), std::move(context));
    }
    asio::awaitable<void> sendRaw(std::string data) override { return current()->sendRaw(std::move(data)); }
    asio::awaitable<SentMail> send(RawMail mail) override { return current()->send(std::move(mail)); }
    asio::awaitable<std::optional<SentMail>> findSent(std::string messageID) override {
        return current()->findSent(std::move(messageID));
    }

private:
    // Copies the pointer under the lock and lets the lock go before the provider runs, so a slow
    // call cannot block route().
    std::shared_ptr<MailActionProvider> current() {
        std::lock_guard lock(mutex_);
        return current_;
    }
    std::mutex mutex_;
    std::shared_ptr<MailActionProvider> current_;
};

constexpr std::string_view kQueueTestSendPath = "/gmail/v1/users/me/messages/send";
// The question whether a message already went out reaches the server as a GET on this path, so
// counting those requests shows whether the queue asked before it sent.
constexpr std::string_view kQueueTestListPath = "/gmail/v1/users/me/messages";

TEST_F(ActionQueueTest, ASendGivenBackWhileOfflineHadNotReachedGmail) {
    FakeGmailServer gmail;
    // Starts a server and lets it go again to get an address where nothing listens any more. The
    // connection is refused and no byte of the mail can have left.
    const std::string unreachable = [] {
        const FakeGmailServer gone;
        return gone.baseUrl();
    }();
    const JumpingClock gmailClock;
    auto routed = std::make_shared<QueueTestRoutedProvider>();
    routed->route(queueTestGmail(unreachable, gmailClock));
    const std::string id = queueTestSend("draft-offline");
    makeQueue(queueTestSendSteps(), routed)->start();
    runQueueUntil([&] { return queue->hold() == ActionQueue::Hold::offline && rowIs(id, ActionState::queued); });
    EXPECT_EQ(row(id).attempts, 0) << "the refused connection gave the attempt back";

    // The route changes before the hold is lifted, or the woken loop could try the dead address
    // again.
    routed->route(queueTestGmail(gmail.baseUrl(), gmailClock));
    queue->setReachable(true);
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_EQ(gmail.asked("POST", kQueueTestSendPath), 1);
    EXPECT_EQ(gmail.asked("GET", kQueueTestListPath), 0) << "nothing could have arrived: no need to ask";
}

TEST_F(ActionQueueTest, ASendCutOffMidExchangeIsNeverSentAgainWithoutAskingGmail) {
    FakeGmailServer gmail;
    // Gmail takes the message, then the connection breaks before its answer is through.
    gmail.enqueue(FakeAnswer{.method = "POST", .path = std::string(kQueueTestSendPath), .dropAfter = 4, .afterMailbox = true});
    const JumpingClock gmailClock;
    const std::string id = queueTestSend("draft-cut");
    makeQueue(queueTestSendSteps(), queueTestGmail(gmail.baseUrl(), gmailClock))->start();
    // Steps of 1 s match the first back-off, so the clock stands at the moment of the second try
    // when the row is done. The comparison of sentAt below depends on that.
    runQueueThroughSleeps([&] { return rowIs(id, ActionState::done); }, 1s);

    EXPECT_EQ(gmail.asked("POST", kQueueTestSendPath), 1) << "one copy went out";
    EXPECT_EQ(gmail.asked("GET", kQueueTestListPath), 1) << "the retry asked Gmail first";
    // The broken try counts, since Gmail may have the message. Two attempts are what makes the
    // second try ask, and it finds the mail there.
    EXPECT_EQ(row(id).attempts, 2);
    EXPECT_EQ(sendPayload(row(id))->sentAt, Timestamp::fromDate(clock.now()));
}

TEST_F(ActionQueueTest, AnUnsubscribeMailCutOffMidExchangeIsNeverSentAgain) {
    FakeGmailServer gmail;
    gmail.mailbox().addSample();
    // Gmail takes the mail, then the connection breaks before its answer is through.
    gmail.enqueue(FakeAnswer{.method = "POST", .path = std::string(kQueueTestSendPath), .dropAfter = 4, .afterMailbox = true});
    const JumpingClock gmailClock;
    const std::string id = archive({"t1"}, "request-cut").at(0);
    changePayload(id, [](ActionPayload& payload) {
        payload.action = {MailAction::Unsubscribe{}};
        payload.unsubscribe = UnsubscribeMethod{UnsubscribeMethod::Mail{.to = "leave@list.example", .subject = "stop", .body = ""}};
        payload.sender = "ann@example.com";
    });
    makeQueue({}, queueTestGmail(gmail.baseUrl(), gmailClock))->start();
    runQueueThroughSleeps([&] { return rowIs(id, ActionState::done); }, 1s);

    EXPECT_EQ(gmail.asked("POST", kQueueTestSendPath), 1) << "one copy went out";
    EXPECT_EQ(gmail.asked("GET", kQueueTestListPath), 1) << "the retry asked Gmail first";
    int mails = 0;
    // Counts the mails in the mailbox and not the requests, since what the list receives is what
    // matters.
    for (const FakeGmailMessage& message : gmail.mailbox().messages()) {
        for (const auto& header : message.headers) mails += header.first == "To" && header.second == "leave@list.example";
    }
    EXPECT_EQ(mails, 1);
    EXPECT_EQ(actionPayload(row(id))->requestSent, true);
}

// Deadlines this short stand for the shipped seconds of a Gmail that never answers.
GmailCallLimits queueTestStallLimits() {
    return GmailCallLimits{.smallFirstByte = 300ms, .smallWhole = 2s, .largeFirstByte = 300ms, .largeWhole = 2s};
}

// Counts copies by their subject; queueTestSend() gives its drafts the subject "Lunch".
int queueTestSentCopies(FakeGmailServer& gmail, std::string_view subject) {
    int copies = 0;
    for (const FakeGmailMessage& message : gmail.mailbox().messages()) {
        for (const auto& header : message.headers) copies += header.first == "Subject" && header.second == subject;
    }
    return copies;
}

TEST_F(ActionQueueTest, AReplyDoesNotWaitBehindAStalledArchiveOfItsThread) {
    FakeGmailServer gmail;
    gmail.mailbox().addSample();
    // Gmail takes the archive and never answers it while the reply is written and carried.
    gmail.enqueue(FakeAnswer{.method = "POST", .path = "/gmail/v1/users/me/threads/t1/modify", .held = true});
    const JumpingClock gmailClock;
    const std::string archived = archive({"t1"}).at(0);
    // Clears any wait the archive may have, so that the first fetch takes it and its request is
    // under way before the reply exists.
    changeRow(archived, [](PendingAction& stored) {
        stored.notBefore = std::nullopt;
        stored.waitMs = std::nullopt;
    });
    makeQueue(queueTestSendSteps(), queueTestGmail(gmail.baseUrl(), gmailClock))->start();
    // A held answer proves that the request has arrived, so the archive is running from here on.
    runQueueUntil([&] { return gmail.heldAnswers() == 1; });

    // Queued 30 s ago with 10 s to undo, the reply has been due for 20 s. It belongs to the
    // archive's thread, where an action of another kind would have to wait.
    const std::string reply = queueTestSend("draft-reply", std::nullopt, Timestamp{kLocalActionNow.milliseconds - 30'000}, "t1");
    // The row is written straight to the store, so the loop has to be told that there is something
    // new to fetch.
    queue->wake();
    runQueueUntil([&] { return rowIs(reply, ActionState::done); });
    EXPECT_EQ(gmail.heldAnswers(), 1) << "the archive still waited for its answer";
    EXPECT_EQ(row(archived).state, ActionState::running);
    EXPECT_EQ(queueTestSentCopies(gmail, "Lunch"), 1);
    gmail.releaseHeld();
}

TEST_F(ActionQueueTest, ASendThatGmailLeftUnansweredGoesOnceWithinAProbeOfGmailAnsweringAgain) {
    FakeGmailServer gmail;
    // The one try Gmail takes and never answers, nor carries out.
    gmail.enqueue(FakeAnswer{.method = "POST", .path = std::string(kQueueTestSendPath), .held = true});
    const JumpingClock gmailClock;
    const std::string id = queueTestSend("draft-stalled");
    // The standard policy's probe, so the test covers the wait the application itself runs with
    // and not the helper's default.
    const Duration probe = ActionRetryPolicy::standard().offlineProbe;
    makeQueue(queueTestSendSteps(), queueTestGmail(gmail.baseUrl(), gmailClock, queueTestStallLimits()), probe)->start();
    // The client gives up after its short deadline, which passes while the context runs. The queue
    // treats the silence as being offline but, unlike after a refused connection, keeps the
    // attempt.
    runQueueUntil([&] { return queue->hold() == ActionQueue::Hold::offline && rowIs(id, ActionState::queued); });
    EXPECT_EQ(row(id).attempts, 1) << "the unanswered try may have reached Gmail: the next one asks first";

    // Gmail answers again from here on.
    clock.advance(probe);
    runQueueUntil([&] { return rowIs(id, ActionState::done); });
    EXPECT_EQ(gmail.asked("GET", kQueueTestListPath), 1) << "the retry asked Gmail first";
    // Two sends are requested in all, the stalled one and the retry, so only the mailbox can show
    // that one copy exists.
    EXPECT_EQ(queueTestSentCopies(gmail, "Lunch"), 1);
    EXPECT_EQ(queue->hold(), std::nullopt);
    gmail.releaseHeld();
}

}  // namespace
}  // namespace velmo
