/*
 * Runs the label step through a real action queue and a local store, then checks the provider
 * calls, the final row and the threads. Most tests write a row with an encoded payload, drain the
 * queue and compare what a scripted provider recorded; one uses the Gmail provider over an
 * in-memory Gmail, and one lets the planner queue the row. The fixture's script is shared with the
 * provider, so it has to be filled before a drain. Time comes from a jumping clock, so retries run
 * inside the drain that met the error.
 */
#include "core/actions/label_action_step.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/gmail_action_provider.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/actions/label_action_planner.hpp"
#include "core/actions/local_action_fixture.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/store/json_column.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// What the label step's provider answers and records. Label calls fail by their number (from 1);
// a relabel records its first and last thread and the `done` stored in the running label row when
// the call arrives, so a test sees that progress was saved before each batch.
struct LabelStepScript {
    // Held while the provider records a call and while recorded() copies the list, so a test gets
    // a whole snapshot.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, std::vector<std::string>> labelled;  // label ids joined by ' ' to threads
    // The keys match labelCalls, which thread lookups do not raise: for a merge, number 1 is its
    // first relabel batch, not its first lookup.
    std::map<int, ActionFailure> failAt;
    int labelCalls = 0;

    std::vector<std::string> recorded() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// Stands in for the mail server. It changes no labels; it writes each label call down as a line of
// text, throws the scripted failure if that call has one, and answers thread lookups from the
// script.
class LabelStepProvider final : public MailActionProvider {
public:
    LabelStepProvider(std::shared_ptr<LabelStepScript> script, Store store)
        : script_(std::move(script)), store_(std::move(store)) {}

    // The label step has no use for these three calls, so each one throws. They contain no
    // co_await or co_return and are therefore plain functions that throw when called, not when
    // awaited.
    asio::awaitable<void> perform(MailAction, std::string, ActionContext) override { throw ActionFailure::permanent(); }
    asio::awaitable<void> sendRaw(std::string) override { throw ActionFailure::permanent(); }
    asio::awaitable<SentMail> send(RawMail) override { throw ActionFailure::permanent(); }

    asio::awaitable<void> applyLabelChange(LabelChange change) override {
        std::string call;
        if (const auto* rename = std::get_if<LabelChange::Rename>(&change.value)) {
            call = "rename " + rename->labelID + " " + rename->name;
        } else if (const auto* removal = std::get_if<LabelChange::Delete>(&change.value)) {
            call = "delete " + removal->labelID;
        } else if (const auto* relabel = std::get_if<LabelChange::Relabel>(&change.value)) {
            // The query names no row id, so it relies on a single label row running at a time. A
            // result of -1 means that no running row with a readable payload was found, which
            // differs from 0, a row without saved progress.
            auto savedDone = [](Connection& db) {
                const std::optional<std::string> payload = db.fetchText(
                    "SELECT payload FROM pending_action WHERE kind = 'label' AND state = 'running'", {});
                const std::optional<LabelActionPayload> decoded =
                    payload ? decodeLabelActionPayloadColumn(*payload) : std::nullopt;
                return decoded ? decoded->done.value_or(0) : -1;
            };
            // The store is read before the lock is taken, so the mutex is not held while the
            // coroutine is suspended.
            const std::int64_t done = co_await store_.read(savedDone);
            call = "relabel " + relabel->threads.front().threadID + "-" + relabel->threads.back().threadID +
                   " after " + std::to_string(done);
        } else {
            // The step turns a merge into relabels before it calls the provider, so this text in
            // the recorded list would make a comparison fail.
            call = "merge";
        }
        std::optional<ActionFailure> failure;
        {
            std::lock_guard lock(script_->mutex);
            script_->calls.push_back(call);
            // The counter is raised before the lookup, which makes the first call number 1. The
            // call is already in the list by then, so a failed batch shows up there as well.
            const auto found = script_->failAt.find(++script_->labelCalls);
            if (found != script_->failAt.end()) failure = found->second;
        }
        if (failure) throw *failure;
    }

    asio::awaitable<std::vector<std::string>> threadIDs(std::vector<std::string> labelIDs) override {
        std::string key;
        for (const std::string& id : labelIDs) key += (key.empty() ? "" : " ") + id;
        std::lock_guard lock(script_->mutex);
        script_->calls.push_back("threadIDs " + key);
        // A key that the script does not hold yields an empty list, so tests leave out labels
        // without threads.
        co_return script_->labelled[key];
    }

private:
    std::shared_ptr<LabelStepScript> script_;
    Store store_;
};

// "t001" to "t<count>", each moved from L1 to L2.
std::vector<ThreadLabelChange> labelStepMoves(int first, int last) {
    std::vector<ThreadLabelChange> moves;
    for (int i = first; i <= last; ++i) {
        char id[8];
        // The number is padded to three digits so that text order equals number order up to t999.
        // The comparisons with t010 and the ORDER BY id in the tests below need this.
        std::snprintf(id, sizeof id, "t%03d", i);
        moves.push_back(ThreadLabelChange{.threadID = id, .add = {"L2"}, .remove = {"L1"}});
    }
    return moves;
}

// Adds to the local store fixture a main executor, a clock that jumps instead of waiting and the
// provider script, with helpers to queue, drain and read label rows.
class LabelActionStepTest : public LocalActionFixture {
protected:
    // Work still waiting on the executor is run here, while the members it may use are alive; they
    // are destroyed only after this body ends.
    ~LabelActionStepTest() override { main.runUntilNoWork(); }

    // Carries the account's label rows until none is due (retries wait on the jumping clock) or
    // the queue holds.
    void drainLabels(std::shared_ptr<MailActionProvider> provider = nullptr) {
        // The scripted provider is made anew for each drain, so it takes the script that the test
        // has set by then. Replacing the script after this point would not reach it.
        if (!provider) provider = std::make_shared<LabelStepProvider>(script, store);
        ActionQueue::Steps steps;
        steps.label = LabelActionStep(store, provider);
        // Jitter is fixed at zero, so the waits are the same on each run. The queue's time and its
        // sleep come from the same jumping clock; a sleep on another clock would not bring a retry
        // any nearer to being due.
        ActionQueue::Configuration configuration{
            .retry = {.maxAttempts = 8, .baseDelay = 1s, .maxDelay = 60s, .maxJitter = 0s, .offlineProbe = 15s,
                      .jitter = [] { return 0.0; }},
            .maxConcurrentThreads = 4,
            .clock = {.now = [clock = jumping.clock()] { return Timestamp::fromDate(clock()); }, .sleep = jumping.sleep()}};
        // Each drain builds a new queue, so a second drain knows only what the store holds, much
        // as after a restart.
        auto queue = ActionQueue::make(main.executor(), "a1", store, provider, nullptr, ActionLabels::gmail(),
                                       SystemLabels::gmail(), configuration, {}, std::move(steps));
        main.run(queue->drain());
    }

    // The payload is taken as text, not as a value, so a test can also store one that does not
    // decode.
    void queueLabelRow(const std::string& id, std::string payload) {
        write([&](Connection& db) {
            MailRecords::insert(db, PendingAction{.id = id, .accountID = "a1", .kind = ActionKind::label,
                                                  .payload = std::move(payload), .createdAt = kLocalActionNow});
        });
    }
    // The row has to exist, since the result of the fetch is used without a check.
    PendingAction labelRow(const std::string& id) {
        return read([&](Connection& db) { return *MailRecords::fetchByKey<PendingAction>(db, {id}); });
    }

    ManualMainExecutor main;
    // The clock starts at the same moment that queueLabelRow gives its rows as their creation
    // time.
    JumpingClock jumping{kLocalActionNow.date()};
    std::shared_ptr<LabelStepScript> script = std::make_shared<LabelStepScript>();
};

TEST_F(LabelActionStepTest, CarriesEachKindOfChange) {
    const LabelChange merge{LabelChange::Merge{"L1", "L2"}};
    // Each entry gives the payload before the try, the script, and the calls and row expected
    // afterwards. In the last one a stored list of three threads with done 1 starts at t002; the
    // script would answer t009 if it were asked, so a repeated lookup would show. Its undo stays
    // empty because the step sets one only while resolving.
    const struct {
        const char* name;
        LabelChange change;
        std::map<std::string, std::vector<std::string>> labelled;
        std::map<int, ActionFailure> failAt;
        std::optional<std::vector<ThreadLabelChange>> resolved;  // stored before the try
        std::optional<std::int64_t> done;                        // likewise
        std::vector<std::string> calls;
        ActionState state;
        std::optional<ActionFailureReason> failure;
        std::optional<std::int64_t> doneAfter;
        std::optional<std::vector<ThreadLabelChange>> resolvedAfter;
        std::optional<LabelChange> undoAfter;
    } cases[] = {
        {"a rename is one call", LabelChange{LabelChange::Rename{"L1", "Trips"}}, {}, {}, std::nullopt, std::nullopt,
         {"rename L1 Trips"}, ActionState::done, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a delete is one call", LabelChange{LabelChange::Delete{"L3"}}, {}, {}, std::nullopt, std::nullopt,
         {"delete L3"}, ActionState::done, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a rename answered gone is done", LabelChange{LabelChange::Rename{"L1", "Trips"}}, {},
         {{1, ActionFailure::gone()}}, std::nullopt, std::nullopt, {"rename L1 Trips"}, ActionState::done,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a refused rename fails", LabelChange{LabelChange::Rename{"L1", "Trips"}}, {},
         {{1, ActionFailure::permanent()}}, std::nullopt, std::nullopt, {"rename L1 Trips"}, ActionState::failed,
         ActionFailureReason::refused, std::nullopt, std::nullopt, std::nullopt},
        {"a relabel of 120 threads goes in batches of 50, 50 and 20",
         LabelChange{LabelChange::Relabel{labelStepMoves(1, 120)}}, {}, {}, std::nullopt, std::nullopt,
         {"relabel t001-t050 after 0", "relabel t051-t100 after 50", "relabel t101-t120 after 100"},
         ActionState::done, std::nullopt, 120, std::nullopt, std::nullopt},
        // t002 carried both labels: it gets only L1 back on the way back.
        {"a merge resolves its threads once, then relabels them", merge,
         {{"L1", {"t001", "t002", "t003"}}, {"L1 L2", {"t002"}}}, {}, std::nullopt, std::nullopt,
         {"threadIDs L1", "threadIDs L1 L2", "relabel t001-t003 after 0"}, ActionState::done, std::nullopt, 3,
         labelStepMoves(1, 3),
         LabelChange{LabelChange::Relabel{{{"t001", {"L1"}, {"L2"}}, {"t002", {"L1"}, {}}, {"t003", {"L1"}, {"L2"}}}}}},
        {"a merge of a label without threads makes no relabel call", merge, {}, {}, std::nullopt, std::nullopt,
         {"threadIDs L1", "threadIDs L1 L2"}, ActionState::done, std::nullopt, 0, std::vector<ThreadLabelChange>{},
         LabelChange{LabelChange::Relabel{{}}}},
        {"a merge resolved on an earlier try asks for no threads again", merge, {{"L1", {"t009"}}}, {},
         labelStepMoves(1, 3), 1, {"relabel t002-t003 after 1"}, ActionState::done, std::nullopt, 3,
         labelStepMoves(1, 3), std::nullopt},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rounds use one store, where the rows of earlier rounds stay, so each needs an id of
        // its own.
        const std::string id = "label-" + std::to_string(++round);
        // A new script also starts the call counter again, so the failure numbers of each case
        // count from 1.
        script = std::make_shared<LabelStepScript>();
        script->labelled = c.labelled;
        script->failAt = c.failAt;
        // The kind is merge in each round, whatever the change is: the step picks its path by the
        // change alone.
        queueLabelRow(id, encodeLabelActionPayloadColumn(LabelActionPayload{.kind = LabelActionKind::merge,
                                                                             .change = c.change,
                                                                             .labelName = "L1",
                                                                             .labelIDs = {"L1"},
                                                                             .resolved = c.resolved,
                                                                             .done = c.done}));
        drainLabels();

        EXPECT_EQ(script->recorded(), c.calls);
        const PendingAction stored = labelRow(id);
        EXPECT_EQ(stored.state, c.state);
        // All batches of one claim count as one attempt, so the relabel sent in three calls ends
        // with 1 too.
        EXPECT_EQ(stored.attempts, 1);
        const std::optional<LabelActionPayload> payload = labelPayload(stored);
        // The lines below dereference the payload, so the test has to stop here if it does not
        // decode.
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->failure, c.failure);
        EXPECT_EQ(payload->done, c.doneAfter);
        EXPECT_EQ(payload->resolved, c.resolvedAfter);
        EXPECT_EQ(payload->undo, c.undoAfter);
    }
}

TEST_F(LabelActionStepTest, APayloadThatDoesNotDecodeFailsWithoutACall) {
    // The text is valid JSON with a known kind but without a change, so it is the decoding of the
    // payload that fails, not the parsing.
    queueLabelRow("broken", "{\"kind\":\"merge\"}");
    drainLabels();
    EXPECT_TRUE(script->recorded().empty());
    EXPECT_EQ(labelRow("broken").state, ActionState::failed);
}

// Progress saved before a failure survives it: the next try sends the interrupted batch again and
// never the finished ones.
TEST_F(LabelActionStepTest, ALaterTryGoesOnAfterTheLastSavedBatch) {
    // Both failures hit the second batch but are counted differently. A retryable one uses up an
    // attempt and is tried again within the drain, ending at 2. An offline one puts the row back
    // in the queue with 0 attempts, and the second drain brings it to 1.
    const struct {
        const char* name;
        ActionFailure failure;
        int drains;  // a hold ends the drain; a retry waits inside it
        std::int64_t attempts;
    } cases[] = {
        {"retried after a wait", ActionFailure::retryable(), 1, 2},
        {"given back while offline", ActionFailure::offline(), 2, 1},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "relabel-" + std::to_string(++round);
        script = std::make_shared<LabelStepScript>();
        // Call 2 carries t051 to t100, so the first 50 threads are already saved when it fails.
        // The new try is call 3, which has no entry and succeeds.
        script->failAt = {{2, c.failure}};
        queueLabelRow(id, encodeLabelActionPayloadColumn(LabelActionPayload{
                              .kind = LabelActionKind::merge, .change = LabelChange{LabelChange::Relabel{labelStepMoves(1, 120)}}}));
        drainLabels();
        if (c.drains == 2) {
            const PendingAction held = labelRow(id);
            EXPECT_EQ(held.state, ActionState::queued);
            EXPECT_EQ(held.attempts, 0);
            EXPECT_EQ(labelPayload(held)->done, 50);
            // The script is kept between the drains, so its counter goes on from 2 and the failure
            // does not strike again.
            drainLabels();
        }
        // The same four calls are expected on both ways. The second batch appears twice, each time
        // after 50, because its failure left the saved count alone.
        EXPECT_EQ(script->recorded(),
                  (std::vector<std::string>{"relabel t001-t050 after 0", "relabel t051-t100 after 50",
                                            "relabel t051-t100 after 50", "relabel t101-t120 after 100"}));
        const PendingAction stored = labelRow(id);
        EXPECT_EQ(stored.state, ActionState::done);
        EXPECT_EQ(stored.attempts, c.attempts);
        EXPECT_EQ(labelPayload(stored)->done, 120);
    }
}

// The whole road through the Gmail provider: Gmail is asked once which threads move, then moves
// them in three batch requests.
TEST_F(LabelActionStepTest, AMergeMovesEveryThreadOfTheLabelOnTheServer) {
    auto gmail = std::make_shared<InMemoryGmail>("ann@example.com", nullptr, jumping.clock(), jumping.sleep());
    const std::string travel = gmail->addUserLabel("Travel");
    const std::string work = gmail->addUserLabel("Work");
    std::vector<InMemoryGmail::Message> messages;
    for (const ThreadLabelChange& move : labelStepMoves(1, 120)) {
        // The first ten threads carry both labels and the other 110 only Travel, so both forms of
        // the undo entry occur.
        const bool carriesWork = move.threadID <= "t010";
        messages.push_back(InMemoryGmail::Message{
            .id = "m" + move.threadID, .threadID = move.threadID,
            .labelIDs = carriesWork ? std::vector<std::string>{travel, work} : std::vector<std::string>{travel},
            .date = 1'000, .from = "Cat <cat@example.com>", .to = "ann@example.com", .subject = "Trip",
            .snippet = "Trip", .text = "Trip", .html = std::nullopt, .listUnsubscribe = std::nullopt});
    }
    gmail->load(std::move(messages));
    queueLabelRow("merge", encodeLabelActionPayloadColumn(LabelActionPayload{
                               .kind = LabelActionKind::merge, .change = LabelChange{LabelChange::Merge{travel, work}}}));
    // The Gmail provider takes the place of the scripted one, so the calls are read from the
    // in-memory Gmail at the end.
    drainLabels(std::make_shared<GmailActionProvider>(gmail));

    const PendingAction stored = labelRow("merge");
    EXPECT_EQ(stored.state, ActionState::done);
    const LabelActionPayload payload = *labelPayload(stored);
    EXPECT_EQ(payload.done, 120);
    // The undo was built by the step, since the queued payload had none; std::get would throw if
    // it were anything but a relabel.
    const auto& back = std::get<LabelChange::Relabel>(payload.undo->value).threads;
    ASSERT_EQ(back.size(), 120U);
    for (const ThreadLabelChange& change : back) {
        SCOPED_TRACE(change.threadID);
        EXPECT_EQ(change.add, std::vector<std::string>{travel});
        // For t005 the way back adds Travel and removes nothing, so it keeps Work; for t011 it
        // adds Travel and removes Work.
        EXPECT_EQ(change.remove, change.threadID <= "t010" ? std::vector<std::string>{} : std::vector<std::string>{work});
        // On the server each thread ends with Work alone, also the ten that carried it before.
        EXPECT_EQ(gmail->labelIDs(change.threadID), std::set<std::string>{work});
    }
    std::vector<std::string> batches;
    for (const std::string& call : gmail->calls()) {
        // Only the requests that move threads are compared; other calls, such as the lookups, are
        // passed over.
        if (call.starts_with("modifyThreads:")) batches.push_back(call);
    }
    EXPECT_EQ(batches, (std::vector<std::string>{"modifyThreads:50", "modifyThreads:50", "modifyThreads:20"}));
}

// The rollback puts every thread back under the merged label, but the server has already moved
// the first hundred: those lose their history id, so the sync fetches them again.
TEST_F(LabelActionStepTest, AFinalFailureMarksTheThreadsTheServerAlreadyMovedForRefetch) {
    std::vector<std::string> threadIDs;
    for (const ThreadLabelChange& move : labelStepMoves(1, 120)) threadIDs.push_back(move.threadID);
    const std::vector<std::string> merged{"L1"};
    // Each thread starts with a history id and the label L1, so a cleared id can be told from one
    // that was never set.
    write([&](Connection& db) {
        for (const std::string& threadID : threadIDs) {
            MailRecords::insert(db, MailThread{.accountID = "a1", .id = threadID, .lastDate = Timestamp{1'000},
                                               .messageCount = 1, .historyID = "900"});
            ThreadLabel::replaceLabels(db, "a1", threadID, merged);
        }
    });
    // The planner changes the local threads and queues the row in this one write, so the check
    // below sees L2 before anything has been sent.
    const LabelReceipt receipt = write([](Connection& db) {
        return LabelActionPlanner::merge(db, "a1", "L1", "L2", false, SystemLabels::gmail(), kLocalActionNow,
                                         kLocalActionWindow);
    });
    ASSERT_EQ(threadLabels("a1", "t001"), std::vector<std::string>{"L2"});
    script->labelled["L1"] = threadIDs;
    // Call 3 is the batch of t101 to t120. The two before it succeed, which leaves done at 100.
    script->failAt = {{3, ActionFailure::permanent()}};
    drainLabels();

    const PendingAction stored = labelRow(receipt.entries.at(0).actionID);
    EXPECT_EQ(stored.state, ActionState::failed);
    EXPECT_EQ(labelPayload(stored)->failure, ActionFailureReason::refused);
    EXPECT_EQ(labelPayload(stored)->done, 100);
    // A cleared history id is read as none, so each line is either t001=none or t101=900 in form.
    const auto histories = read([](Connection& db) {
        return db.fetchAll("SELECT id, history_id FROM thread WHERE account_id = 'a1' ORDER BY id", {},
                           [](const Row& row) { return row.text(0) + "=" + row.optionalText(1).value_or("none"); });
    });
    ASSERT_EQ(histories.size(), 120U);
    for (std::size_t i = 0; i < histories.size(); ++i) {
        SCOPED_TRACE(histories[i]);
        // The rows are sorted by id, so index 99 is t100, the last thread moved, and index 100 is
        // t101, which keeps its history id.
        EXPECT_EQ(histories[i].ends_with("=none"), i < 100);
    }
    // The rollback covers the whole merge: t001, which the server had moved, and t120, which it
    // had not, both carry L1 again.
    EXPECT_EQ(threadLabels("a1", "t001"), std::vector<std::string>{"L1"}) << "the local change is rolled back";
    EXPECT_EQ(threadLabels("a1", "t120"), std::vector<std::string>{"L1"});
}

}  // namespace
}  // namespace velmo
