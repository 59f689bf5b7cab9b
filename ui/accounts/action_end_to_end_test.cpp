// The mail actions end to end: an account's whole stack (its runtime, the inbox source with its
// action engine, mail actions and queue) over a mail database in a file, its Gmail the loopback
// fake reached over HTTP. Each action reaches Gmail exactly once, an undo within its window
// leaves Gmail as it was, and actions taken offline wait and then go out in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_receipt.hpp"
#include "core/actions/label_receipt.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/unfinished_action.hpp"
#include "core/content/time_zone.hpp"
#include "core/sending/queued_mail.hpp"
#include "core/sending/send_limits.hpp"
#include "core/store/draft.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/action-kill/action_kill_rounds.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"
#include "tools/action-kill/leading_action_clock.hpp"
#include "tools/fake-gmail/fake_gmail_relay.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The request counters below append to this prefix. It ends in a slash, so the pieces follow
// without one, and the upload path is formed by putting "/upload" in front of it.
constexpr std::string_view kEndToEndUserPath = "/gmail/v1/users/me/";
// The tests pass this span by moving the fixture's clock ahead, not by waiting. They step by it
// plus one second, so 11 s in all, which puts an action clearly past its due time instead of right
// on it.
constexpr std::chrono::milliseconds kEndToEndWindow = 10s;  // the undo window and the send delay
// What a wait for the queue or for Gmail allows, however slow the machine.
constexpr std::chrono::milliseconds kEndToEndBound = 60s;

// Gmail as the actions change it: each thread's labels, the label names and the sent mails.
struct EndToEndGmail {
    // Keyed by thread id, each entry is the union of the labels on the thread's messages that are
    // not sent mail. A thread holding nothing but sent mail has no entry, so `at` throws for it,
    // while `[]` gives an empty set.
    std::map<std::string, std::set<std::string>> threadLabels{};
    std::map<std::string, std::string> labelNames{};
    std::vector<FakeGmailMessage> sent{};

    // Lets a test take a snapshot before an action and compare the whole mailbox after its undo.
    // Sent mails are compared by number alone, which is enough to notice a mail that slipped out:
    // one sent before and two after are unequal, but two snapshots with one different mail each
    // would be equal.
    bool operator==(const EndToEndGmail& other) const {
        return threadLabels == other.threadLabels && labelNames == other.labelNames && sent.size() == other.sent.size();
    }
};

// Gives the first header whose name matches exactly, case included. A missing header and an empty
// one both come back as an empty string, so callers cannot tell them apart.
std::string endToEndHeader(const FakeGmailMessage& message, std::string_view name) {
    for (const auto& header : message.headers) {
        if (header.first == name) return header.second;
    }
    return {};
}

// Builds a new snapshot from the fake's mailbox on each call, so a result kept in a variable does
// not follow later changes. Because labels are merged per thread, "INBOX" is absent from a thread
// only when none of its unsent messages still carries it.
EndToEndGmail endToEndGmail(FakeGmailServer& server) {
    EndToEndGmail gmail;
    gmail.labelNames = server.mailbox().labelNames();
    for (const FakeGmailMessage& message : server.mailbox().messages()) {
        const auto& labels = message.labelIds;
        // Sent mail is kept out of the thread labels. Otherwise a mail sent into an existing
        // thread would add "SENT" to that thread and blur the checks on what an action did to it.
        if (std::find(labels.begin(), labels.end(), "SENT") != labels.end()) {
            gmail.sent.push_back(message);
        } else {
            gmail.threadLabels[message.threadId].insert(labels.begin(), labels.end());
        }
    }
    return gmail;
}

// The requests that reached Gmail for one thread: its changes and moves to and from the trash,
// alone or in a batch.
int endToEndThreadRequests(const FakeGmailServer& server, const std::string& thread) {
    // The count runs over the server's whole life, which here is one test. An action that goes out
    // once gives 1, and its undo brings the total to 2, so tests compare against these totals and
    // never reset them.
    const std::string base = std::string(kEndToEndUserPath) + "threads/" + thread + "/";
    return server.asked("POST", base + "modify") + server.asked("POST", base + "trash") +
           server.asked("POST", base + "untrash");
}

// A mail can leave by the plain path or by the upload path. The sum lets a test demand exactly one
// send without fixing which path carries it.
int endToEndSends(const FakeGmailServer& server) {
    return server.asked("POST", std::string(kEndToEndUserPath) + "messages/send") +
           server.asked("POST", "/upload" + std::string(kEndToEndUserPath) + "messages/send");
}

// Each comparison adds 0 or 1. A mail without the header compares as an empty string, so the count
// means something only for a value that is not empty.
int endToEndSentWith(const EndToEndGmail& gmail, std::string_view header, const std::string& value) {
    int count = 0;
    for (const FakeGmailMessage& message : gmail.sent) count += endToEndHeader(message, header) == value;
    return count;
}

// The thread bodies of the facade calls, compiled once here rather than in every test.
ActionReceipt endToEndPerform(FakeGmailAccountStack& stack, MailAction action, const std::string& thread) {
    // Blocks until the facade call is done, which is not the moment Gmail has the change: the
    // offline test gets its receipts back with the relay unplugged. Callers therefore wait for the
    // request on the server separately.
    return blockOn(AsyncRuntime::shared().workers(), stack.actions().perform(std::move(action), stack.accountID(), {thread}));
}
void endToEndUndo(FakeGmailAccountStack& stack, ActionReceipt receipt) {
    blockOn(AsyncRuntime::shared().workers(), stack.actions().undo(std::move(receipt)));
}
SendReceipt endToEndSend(FakeGmailAccountStack& stack, const std::string& draftID, std::optional<Timestamp> at) {
    // A fixed zone with no offset keeps the outcome independent of the time zone set on the
    // machine. With a time given the draft is scheduled for it; without one it goes through the
    // ordinary send, which holds it for the undo delay.
    const TimeZone zone = TimeZone::fixed(0s);
    if (at) return blockOn(AsyncRuntime::shared().workers(), stack.actions().schedule(draftID, *at, SendLimits::gmail, zone));
    return blockOn(AsyncRuntime::shared().workers(), stack.actions().send(draftID, SendLimits::gmail, zone));
}
Draft endToEndUndoSend(FakeGmailAccountStack& stack, const SendReceipt& receipt) {
    return blockOn(AsyncRuntime::shared().workers(), stack.actions().undoSend(receipt.id));
}

// GoogleTest builds a new fixture for each test, so every test has its own server, mailbox,
// database folder and clock, and request counts start from nothing. Tests may therefore reuse a
// thread number that another test has already changed.
class ActionEndToEndTest : public ::testing::Test {
protected:
    static constexpr std::string_view kTravel = ActionKillNames::kLabelToAdd;

    // Labels and threads go into the mailbox before the stack signs in and syncs, so that the one
    // sync at the end stores all of them. Anything added to the mailbox later would need another
    // sync before the stack could know of it.
    ActionEndToEndTest() {
        server.mailbox().addLabel(std::string(kTravel), "Travel");
        server.mailbox().addLabel("Label_rename", "Rename me");
        server.mailbox().addLabel("Label_into", "Into");
        server.mailbox().addLabel("Label_merge", "Merge me");
        server.mailbox().addLabel("Label_merge2", "Merge me too");
        // Threads 0 to 11 all start in the inbox and unread, so that archiving and marking read
        // have a label to remove. Only 9 and 10 carry a label to be merged, one each, so a merge
        // relabels a single thread. The sync test expects this count of 12.
        for (int index = 0; index < 12; ++index) {
            std::vector<std::string> labels{"INBOX", "UNREAD"};
            if (index == 9) labels.push_back("Label_merge");
            if (index == 10) labels.push_back("Label_merge2");
            addActionKillThread(server.mailbox(), index, std::move(labels));
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before any draft attaches it.
        std::ofstream(attachment, std::ios::binary) << "Quarterly figures, all of them.\n";
        // The stack reaches the fake through the relay, not directly, which is what lets a test
        // cut the connection. Retries start at 50 ms, are capped at 1 s and have no jitter, so
        // that repeated tries fit well inside the bound on waiting.
        stack = std::make_unique<FakeGmailAccountStack>(FakeGmailAccountStack::Options{
            .gmailBaseUrl = relay.baseUrl(),
            .folder = folder.path(),
            .email = std::string(ActionKillNames::kEmail),
            .actionClock = clock.clock(),
            .undoWindow = kEndToEndWindow,
            .undoSendDelay = kEndToEndWindow,
            .retry = ActionRetryPolicy{.maxAttempts = 8, .baseDelay = 50ms, .maxDelay = 1s, .maxJitter = 0ms,
                                       .offlineProbe = ActionRetryPolicy::standard().offlineProbe,
                                       .jitter = [] { return 0.0; }},
            // A stalled call is told after its first-byte deadline; the fake answers far sooner.
            .gmailLimits = {.smallFirstByte = 3s}});
        stack->signIn();
        stack->sync();
    }

    // Polls until `reached` holds, at most kEndToEndBound.
    static bool eventually(const std::function<bool()>& reached) {
        // The deadline uses the steady clock, so moving the fixture's clock ahead does not shorten
        // it. The condition is tested before the deadline is looked at, so it is evaluated at
        // least once.
        const auto end = std::chrono::steady_clock::now() + kEndToEndBound;
        while (!reached()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    // The label is looked up by its name because the fixture does not add it and so has no id for
    // it. As long as no such label exists the result is empty.
    std::string snoozedLabel() {
        for (const auto& label : server.mailbox().labelNames()) {
            if (label.second == "Snoozed") return label.first;
        }
        return {};
    }
    // Until the queue has carried everything whose time has come.
    void carried() { ASSERT_TRUE(stack->waitUntilIdle(kEndToEndBound)) << "the queue did not finish"; }

    // The order of these members matters. The relay needs the server's port and the attachment
    // path needs the folder, so each follows what it is built from. The stack comes last and is
    // thus destroyed first, while the server, relay, folder and clock it works with still exist.
    FakeGmailServer server;
    FakeGmailRelay relay{server.port()};  // unplugged, Gmail is out of reach
    TemporaryDirectory folder;
    std::filesystem::path attachment = folder.path() / "report.txt";
    LeadingActionClock clock;
    std::unique_ptr<FakeGmailAccountStack> stack;
};

TEST_F(ActionEndToEndTest, TheAccountSyncsAndEachThreadActionReachesGmailOnceAndItsUndoLeavesGmailAsBefore) {
    const auto storedThreads = stack->store().readSync([](Connection& db) {
        return db.fetchInt64("SELECT count(*) FROM thread").value_or(0);
    });
    EXPECT_EQ(storedThreads, 12) << "the sync stored the inbox";

    // Each case has a thread of its own, so one case's requests never count towards another's.
    // `taken` looks at the labels the fake holds afterwards, not at what the stack believes. The
    // snooze time is 3,600,000 ms ahead, which is one hour.
    const struct {
        const char* name;
        int thread;
        MailAction action;
        std::function<bool(const std::set<std::string>&)> taken;
    } cases[] = {
        {"archive", 1, {MailAction::Archive{}}, [](const auto& labels) { return !labels.contains("INBOX"); }},
        {"label", 2, {MailAction::AddLabel{std::string(kTravel)}},
         [](const auto& labels) { return labels.contains(std::string(kTravel)); }},
        {"mark read", 3, {MailAction::MarkRead{}}, [](const auto& labels) { return !labels.contains("UNREAD"); }},
        {"trash", 4, {MailAction::Trash{}},
         [](const auto& labels) { return labels.contains("TRASH") && !labels.contains("INBOX"); }},
        {"snooze", 5, {MailAction::Snooze{Timestamp{clock.now().milliseconds + 3'600'000}}},
         [this](const auto& labels) { return !labels.contains("INBOX") && labels.contains(snoozedLabel()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string thread = ActionKillNames::thread(c.thread);
        const EndToEndGmail before = endToEndGmail(server);
        const ActionReceipt receipt = endToEndPerform(*stack, c.action, thread);
        // Waiting for at least one request and only then for an idle queue gives a duplicate the
        // chance to arrive. The exact count is checked after both; waiting for exactly one would
        // pass before a second request showed up.
        ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, thread) >= 1; }));
        carried();
        EXPECT_EQ(endToEndThreadRequests(server, thread), 1) << "once";
        EXPECT_TRUE(c.taken(endToEndGmail(server).threadLabels[thread]));

        endToEndUndo(*stack, receipt);  // well within the window: its clock has not moved
        ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, thread) >= 2; }));
        carried();
        // The comparison covers the whole mailbox, label names included, so an undo that disturbed
        // another thread or left an extra label behind would fail here too.
        EXPECT_EQ(endToEndGmail(server), before) << "the undo took it back in Gmail";
    }
}

TEST_F(ActionEndToEndTest, ASnoozedThreadWakesInGmailWhenItsTimeComes) {
    const std::string thread = ActionKillNames::thread(5);
    const EndToEndGmail before = endToEndGmail(server);
    (void)endToEndPerform(*stack, {MailAction::Snooze{Timestamp{clock.now().milliseconds + 3'600'000}}}, thread);
    ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, thread) == 1; }));
    // The server logs a request before it answers it: the label lands a moment later.
    EXPECT_TRUE(eventually([&] { return endToEndGmail(server).threadLabels[thread].contains(snoozedLabel()); }));

    // The snooze was set for one hour after the clock's time, so this step brings the clock to the
    // wake time. The second request counted next is the wake, the first having been the snooze.
    clock.moveAhead(1h);
    ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, thread) == 2; })) << "the wake went out";
    carried();
    EXPECT_EQ(endToEndGmail(server), before) << "back in the inbox, the snooze label gone";
    EXPECT_EQ(endToEndThreadRequests(server, thread), 2);
}

// An unsubscribe and every send wait out their window: undone within it, nothing reaches Gmail;
// left alone, each reaches it once.
TEST_F(ActionEndToEndTest, UnsubscribesAndSendsLeaveOnceAfterTheirWindowAndNeverWhenUndone) {
    // `take` acts and hands back a closure that undoes it, so each case can run twice: `take()()`
    // acts and undoes, while dropping the closure leaves the action to go out. The closures hold
    // their receipt by value because they outlive the call that made it.
    const struct {
        const char* name;
        std::function<std::function<void()>()> take;  // takes the action; gives its undo
        std::function<bool(const EndToEndGmail&)> reached;
        Duration wait;  // until the action is due
    } cases[] = {
        {"mailto unsubscribe",
         [&]() -> std::function<void()> {
             const ActionReceipt receipt = endToEndPerform(*stack, {MailAction::Unsubscribe{}}, ActionKillNames::thread(6));
             return [this, receipt] { endToEndUndo(*stack, receipt); };
         },
         [](const EndToEndGmail& gmail) {
             // An unsubscribe has two effects, a mail to the list's address and the thread leaving
             // the inbox, and both must show. `at` throws if the thread is missing, so a lost
             // thread cannot pass as an archived one.
             return endToEndSentWith(gmail, "To", ActionKillNames::listAddress(6)) == 1 &&
                    !gmail.threadLabels.at(ActionKillNames::thread(6)).contains("INBOX");
         },
         kEndToEndWindow},
        {"send with an attachment",
         [&]() -> std::function<void()> {
             // The draft is made inside `take`, so the undone round and the round that goes out
             // each have their own. Exactly one mail with this subject may arrive, though two
             // drafts were written.
             const std::string draft = stack->draftMail("bob@example.org", "Report", attachment);
             const SendReceipt receipt = endToEndSend(*stack, draft, std::nullopt);
             return [this, receipt] { EXPECT_EQ(endToEndUndoSend(*stack, receipt).subject, "Report"); };
         },
         [](const EndToEndGmail& gmail) {
             for (const FakeGmailMessage& mail : gmail.sent) {
                 if (endToEndHeader(mail, "Subject") != "Report") continue;
                 return endToEndSentWith(gmail, "Subject", "Report") == 1 &&
                       std::any_of(mail.attachments.begin(), mail.attachments.end(),
                                   [](const FakeGmailAttachment& file) { return file.filename == "report.txt"; });
             }
             return false;
         },
         kEndToEndWindow},
        {"scheduled send",
         [&]() -> std::function<void()> {
             const std::string draft = stack->draftMail("bob@example.org", "Later", std::nullopt);
             // The time is worked out on each call from the clock as it then stands. The second
             // round, taken after the clock has moved by an hour and a second, is again due a full
             // hour later.
             const SendReceipt receipt = endToEndSend(*stack, draft, Timestamp{clock.now().milliseconds + 3'600'000});
             return [this, receipt] { EXPECT_EQ(endToEndUndoSend(*stack, receipt).sendAt.has_value(), true); };
         },
         [](const EndToEndGmail& gmail) { return endToEndSentWith(gmail, "Subject", "Later") == 1; },
         1h},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EndToEndGmail before = endToEndGmail(server);
        const int sends = endToEndSends(server);
        c.take()();  // undone at once
        // Moving past the due time is what gives the undo its test: 11 s for the first two cases,
        // an hour and a second for the scheduled one. Without this step an action that was still
        // queued would look the same as one that was withdrawn.
        clock.moveAhead(c.wait + 1s);
        carried();
        EXPECT_EQ(endToEndGmail(server), before) << "undone within its window, it never left";
        EXPECT_EQ(endToEndSends(server), sends);

        (void)c.take();
        carried();  // nothing is due yet: the queue waits for its time
        EXPECT_EQ(endToEndSends(server), sends);
        clock.moveAhead(c.wait + 1s);
        ASSERT_TRUE(eventually([&] { return endToEndSends(server) > sends; }));
        carried();
        EXPECT_EQ(endToEndSends(server), sends + 1) << "once";
        EXPECT_TRUE(c.reached(endToEndGmail(server)));
    }
}

TEST_F(ActionEndToEndTest, ALabelRenameAndAMergeReachGmailOnceAndTheirUndoWithinTheWindowRestoresThem) {
    const std::string labels = std::string(kEndToEndUserPath) + "labels/";
    const EndToEndGmail before = endToEndGmail(server);
    const auto workers = AsyncRuntime::shared().workers();
    MailActions& actions = stack->actions();

    const LabelReceipt rename = blockOn(workers, actions.renameLabel(stack->accountID(), "Label_rename", "Renamed"));
    // A rename goes out at once, without waiting for the window, and its undo is a second PATCH on
    // the same label. The totals of 1 and then 2 separate the two.
    ASSERT_TRUE(eventually([&] { return server.asked("PATCH", labels + "Label_rename") == 1; }));
    carried();
    EXPECT_EQ(server.mailbox().labelNames().at("Label_rename"), "Renamed");
    blockOn(workers, actions.undoLabelAction(rename));
    ASSERT_TRUE(eventually([&] { return server.asked("PATCH", labels + "Label_rename") == 2; }));
    carried();
    EXPECT_EQ(endToEndGmail(server), before) << "the old name is back";

    // The merge relabels at once; the merged label is deleted only after the window.
    const std::string merged = ActionKillNames::thread(9);
    const LabelReceipt merge = blockOn(workers, actions.mergeLabel(stack->accountID(), "Label_merge", "Label_into", true));
    ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, merged) == 1; }));
    carried();  // the delete waits for its time
    EXPECT_TRUE(endToEndGmail(server).threadLabels[merged].contains("Label_into"));
    EXPECT_EQ(server.asked("DELETE", labels + "Label_merge"), 0);
    blockOn(workers, actions.undoLabelAction(merge));
    ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, merged) == 2; }));
    // The clock passes the time at which the label would have been deleted. If the undo had only
    // put the thread's label back and left the delete queued, the delete would go out now.
    clock.moveAhead(kEndToEndWindow + 1s);
    carried();
    EXPECT_EQ(endToEndGmail(server), before) << "the thread has its label back, and the label is still there";
    EXPECT_EQ(server.asked("DELETE", labels + "Label_merge"), 0);

    // A second label and thread are used because the first pair already has requests counted
    // against it. Here the count for the thread must be 1, so a single request has to add the new
    // label and remove the old one.
    const std::string second = ActionKillNames::thread(10);
    (void)blockOn(workers, actions.mergeLabel(stack->accountID(), "Label_merge2", "Label_into", true));
    clock.moveAhead(kEndToEndWindow + 1s);
    ASSERT_TRUE(eventually([&] { return server.asked("DELETE", labels + "Label_merge2") == 1; }));
    carried();
    const EndToEndGmail after = endToEndGmail(server);
    EXPECT_EQ(endToEndThreadRequests(server, second), 1) << "one relabel";
    EXPECT_TRUE(after.threadLabels.at(second).contains("Label_into"));
    EXPECT_FALSE(after.threadLabels.at(second).contains("Label_merge2"));
    EXPECT_FALSE(after.labelNames.contains("Label_merge2"));
    EXPECT_EQ(server.asked("DELETE", labels + "Label_merge2"), 1);
}

TEST_F(ActionEndToEndTest, ActionsTakenOfflineWaitShownAsWaitingAndGoOutInOrderPerThreadOnceOnline) {
    const std::string thread = ActionKillNames::thread(7);
    const std::string other = ActionKillNames::thread(8);
    const auto workers = AsyncRuntime::shared().workers();
    // Two things are switched: the relay cuts the route to the fake, and the stack is told that it
    // is offline.
    relay.unplug();
    stack->setOnline(false);
    // What the actions would send; the sync's own fetches in flight at the unplug do not count.
    const auto actionRequests = [&] {
        return endToEndThreadRequests(server, thread) + endToEndThreadRequests(server, other) + endToEndSends(server);
    };
    const int requests = actionRequests();
    (void)endToEndPerform(*stack, {MailAction::MarkRead{}}, thread);
    (void)endToEndPerform(*stack, {MailAction::AddLabel{std::string(kTravel)}}, thread);
    (void)endToEndPerform(*stack, {MailAction::Archive{}}, thread);
    (void)endToEndPerform(*stack, {MailAction::Archive{}}, other);
    const SendReceipt sent = endToEndSend(*stack, stack->draftMail("bob@example.org", "Offline", std::nullopt), std::nullopt);
    // This puts the mail past its send delay, so that being offline is the only thing still
    // holding it back.
    clock.moveAhead(kEndToEndWindow + 1s);

    // Actions on threads and mails to send are listed apart: the four actions appear here and the
    // one mail in the outbox below. The sizes are asserted before indexing, so a short list ends
    // the test instead of being read past its end.
    const std::vector<UnfinishedAction> waiting = blockOn(workers, stack->actions().unfinishedActions());
    ASSERT_EQ(waiting.size(), 4u) << "shown as waiting";
    EXPECT_EQ(waiting[0].target.threadID, thread);
    const std::vector<QueuedMail> outbox = blockOn(workers, stack->actions().queuedMail());
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].id, sent.id);
    EXPECT_EQ(actionRequests(), requests) << "nothing left while offline";

    // The route is restored before the stack hears that it is online, so its first tries already
    // find the fake reachable.
    relay.plug();
    stack->setOnline(true);
    ASSERT_TRUE(eventually([&] { return endToEndThreadRequests(server, thread) == 3 && endToEndSends(server) == 1; }));
    carried();
    // The thread's changes in the order they were taken.
    std::vector<nlohmann::json> changes;
    // The fake's request log is read in order, so the position in `changes` is the order of
    // arrival. A request without a body is parsed as an empty object, which then fails the label
    // checks instead of throwing in the parser.
    for (const FakeRequest& request : server.requests()) {
        if (request.path == std::string(kEndToEndUserPath) + "threads/" + thread + "/modify") {
            changes.push_back(nlohmann::json::parse(request.body.value_or("{}")));
        }
    }
    ASSERT_EQ(changes.size(), 3u);
    // Each change must hold just its own label, so the three actions have to arrive as separate
    // requests: read, then label, then archive.
    EXPECT_EQ(changes[0].value("removeLabelIds", nlohmann::json::array()), nlohmann::json::array({"UNREAD"}));
    EXPECT_EQ(changes[1].value("addLabelIds", nlohmann::json::array()), nlohmann::json::array({std::string(kTravel)}));
    EXPECT_EQ(changes[2].value("removeLabelIds", nlohmann::json::array()), nlohmann::json::array({"INBOX"}));
    EXPECT_EQ(endToEndThreadRequests(server, other), 1);
    EXPECT_EQ(endToEndSentWith(endToEndGmail(server), "Subject", "Offline"), 1);
    EXPECT_TRUE(blockOn(workers, stack->actions().unfinishedActions()).empty());
}

TEST_F(ActionEndToEndTest, AGmailThatStallsIsToldAsARefusalAndTheSendGoesOnceWhenItAnswersAgain) {
    const std::string thread = ActionKillNames::thread(5);
    const int sends = endToEndSends(server);
    // Unlike the offline test, the connection stays up and the stack is not told of any trouble.
    // It can learn of the stall only from answers that do not come.
    server.stall();
    (void)endToEndPerform(*stack, {MailAction::Archive{}}, thread);
    (void)endToEndSend(*stack, stack->draftMail("bob@example.org", "Stalled", std::nullopt), std::nullopt);
    clock.moveAhead(kEndToEndWindow + 1s);

    // Gmail takes every request and answers none: a pass ends as it does when Gmail refuses.
    std::optional<SyncError::Case> failed;
    // The optional stays empty if the sync does not throw, so the check after it fails both for a
    // sync that succeeded and for one that failed in another way.
    try {
        stack->sync();
    } catch (const SyncError& error) {
        failed = error.which();
    }
    EXPECT_EQ(failed, SyncError::Case::offline);
    EXPECT_EQ(endToEndSentWith(endToEndGmail(server), "Subject", "Stalled"), 0);

    server.answerAgain();
    // The archive is judged by the thread's labels and the mail by its number. Removing "INBOX"
    // again changes nothing, whereas a mail sent again would be a second mail.
    ASSERT_TRUE(eventually([&] {
        return endToEndSentWith(endToEndGmail(server), "Subject", "Stalled") == 1 &&
               !endToEndGmail(server).threadLabels.at(thread).contains("INBOX");
    }));
    carried();
    EXPECT_EQ(endToEndSentWith(endToEndGmail(server), "Subject", "Stalled"), 1) << "once";
    EXPECT_EQ(endToEndSends(server), sends + 1) << "no try during the stall reached Gmail";
    // The tries lost to the stall must count as delays: neither the archive nor the mail may have
    // been given up as failed.
    EXPECT_TRUE(stack->failedActions().empty());
}

}  // namespace
}  // namespace velmo
