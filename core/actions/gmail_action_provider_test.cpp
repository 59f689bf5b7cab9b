/*
 * Checks which Gmail calls the provider makes for queued mail work and how Gmail's errors come
 * back as ActionFailure values. A scripted GmailAPI turns each supported call into a text line,
 * then throws or answers as the test arranged. A test therefore sets up the script, runs the
 * provider's coroutine to its end on the worker threads, and compares the recorded lines. The last
 * test goes further: it writes actions to the local store, hands the queued payloads to the
 * provider, and checks that patch, calls and sync protection name the same labels.
 */
#include "core/actions/gmail_action_provider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/local_action_fixture.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_protection.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using Labels = std::vector<std::string>;

// An answer with nothing but the id is enough here, because the provider discards the thread that
// a modify, trash or untrash call returns.
GmailThread providerThread(std::string id) {
    return {.id = std::move(id), .historyId = std::nullopt, .snippet = std::nullopt, .messages = std::nullopt};
}

// The provider reads only the id of a listed thread, so the other fields stay absent.
GmailThreadRef providerThreadRef(std::string id) {
    return {.id = std::move(id), .snippet = std::nullopt, .historyId = std::nullopt};
}

// Keeps order and repeats, so a test can pin both: {"L", "L"} becomes "[L,L]" and an empty list
// "[]". agreementListed parses this form back, so the two must change together.
std::string listed(const Labels& labels) {
    std::string out = "[";
    for (std::size_t i = 0; i < labels.size(); ++i) out += (i == 0 ? "" : ",") + labels[i];
    return out + "]";
}

// Absent values are written out as "none", and an absent maxResults as 0, so a field the provider
// forgot to set shows up in the compared line.
std::string describedQuery(const GmailListQuery& query) {
    return listed(query.labelIDs) + " q=" + query.query.value_or("none") +
           " max=" + std::to_string(query.maxResults.value_or(0)) + " page=" + query.pageToken.value_or("none") +
           (query.includeSpamTrash ? " spamTrash" : "");
}

// A Gmail that writes one line per call and answers from a script: an error queued for an
// operation's name is thrown by its next call; otherwise the scripted answer comes back.
class ProviderRecordingGmail final : public GmailAPI {
public:
    // In call order, and including calls that were made to fail.
    std::vector<std::string> calls;
    // Keyed by the name each override passes to enter. Holding exception_ptr rather than
    // GmailError lets a test also throw errors the provider must not translate.
    std::map<std::string, std::deque<std::exception_ptr>> failures;
    // Each listThreads call uses up one page, so a test has to script at least as many pages as
    // the provider will ask for; front() on an empty deque is undefined.
    std::deque<GmailThreadPage> threadPages;
    // Unlike threadPages this is not used up: each listMessages call returns it again until the
    // test changes it.
    GmailMessagePage messagePage;
    // The thread T9 differs from the T1 that the tests send with, which shows whose thread id ends
    // up in the SentMail.
    GmailMessageRef sendAnswer{.id = "M9", .threadId = "T9", .labelIds = std::nullopt};
    // Answers both label and renameLabel, whatever id was asked for. Its absent threadsTotal
    // counts as zero when the provider decides whether the label may be deleted.
    GmailLabel labelAnswer{.id = "L1", .name = "Old", .type = "user", .messageListVisibility = std::nullopt,
                           .labelListVisibility = std::nullopt, .threadsTotal = std::nullopt};
    // Matched to the batch by position; items past the end of this list succeed too.
    std::vector<std::optional<GmailError>> modifyOutcomes;  // absent: that item succeeds

    // Errors for one operation wait in line, one per call. The name must match the one given to
    // enter exactly, or the error is never thrown and the call succeeds.
    void failNext(const std::string& operation, std::exception_ptr error) { failures[operation].push_back(error); }

    // Operations the provider does not use end in refuse. Its logic_error is neither a GmailError
    // nor an ActionFailure, so it passes through translated and providerFailure and fails the
    // test.
    asio::awaitable<GmailProfile> profile(GmailPriority) override { co_return refuse<GmailProfile>("profile"); }
    asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority) override {
        co_return refuse<std::vector<GmailLabel>>("labels");
    }
    asio::awaitable<GmailLabel> createLabel(std::string, GmailPriority) override {
        co_return refuse<GmailLabel>("createLabel");
    }
    asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) override {
        enter("label", "label " + id, priority);
        co_return labelAnswer;
    }
    asio::awaitable<GmailLabel> renameLabel(std::string id, std::string name, GmailPriority priority) override {
        enter("renameLabel", "renameLabel " + id + " " + name, priority);
        co_return labelAnswer;
    }
    asio::awaitable<void> deleteLabel(std::string id, GmailPriority priority) override {
        enter("deleteLabel", "deleteLabel " + id, priority);
        co_return;
    }
    // The page is taken only after enter returns, so a scripted failure leaves it in place for the
    // next call.
    asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query, GmailPriority priority) override {
        enter("listThreads", "listThreads " + describedQuery(query), priority);
        GmailThreadPage page = threadPages.front();
        threadPages.pop_front();
        co_return page;
    }
    asio::awaitable<GmailThread> thread(std::string, GmailThreadFormat, GmailPriority) override {
        co_return refuse<GmailThread>("thread");
    }
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string>, GmailThreadFormat,
                                                                    GmailPriority) override {
        co_return refuse<std::vector<GmailOutcome<GmailThread>>>("threads");
    }
    // The additions come before the removals in the line, and agreementRequestMoves relies on that
    // order when it cuts the line apart.
    asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string> add,
                                              std::vector<std::string> remove, GmailPriority priority) override {
        enter("modifyThread", "modify " + id + " +" + listed(add) + " -" + listed(remove), priority);
        co_return providerThread(id);
    }
    // The whole batch is one line, and an empty batch is the bare word "modifyThreads". There are
    // two ways to fail: an error queued under "modifyThreads" fails the call as a whole, while
    // modifyOutcomes fails single items inside a call that succeeds.
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> modifyThreads(std::vector<GmailThreadModify> items,
                                                                          GmailPriority priority) override {
        std::string line = "modifyThreads";
        for (const GmailThreadModify& item : items) {
            line += " " + item.threadID + " +" + listed(item.add) + " -" + listed(item.remove);
        }
        enter("modifyThreads", line, priority);
        std::vector<GmailOutcome<GmailThread>> outcomes;
        // One outcome per item in the order of the items. With three items and outcomes {absent,
        // notFound}, the first succeeds, the second carries the error and the third succeeds
        // because the list has ended.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i < modifyOutcomes.size() && modifyOutcomes[i]) {
                outcomes.emplace_back(*modifyOutcomes[i]);
            } else {
                outcomes.emplace_back(providerThread(items[i].threadID));
            }
        }
        co_return outcomes;
    }
    asio::awaitable<GmailThread> trashThread(std::string id, GmailPriority priority) override {
        enter("trashThread", "trash " + id, priority);
        co_return providerThread(id);
    }
    asio::awaitable<GmailThread> untrashThread(std::string id, GmailPriority priority) override {
        enter("untrashThread", "untrash " + id, priority);
        co_return providerThread(id);
    }
    asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query, GmailPriority priority) override {
        enter("listMessages", "listMessages " + describedQuery(query), priority);
        co_return messagePage;
    }
    asio::awaitable<GmailMessage> message(std::string, GmailMessageFormat, GmailPriority) override {
        co_return refuse<GmailMessage>("message");
    }
    asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(std::vector<std::string>, GmailMessageFormat,
                                                                      GmailPriority) override {
        co_return refuse<std::vector<GmailOutcome<GmailMessage>>>("messages");
    }
    // The thread is part of the line, so a send outside any thread reads "thread=none".
    asio::awaitable<GmailMessageRef> send(std::string raw, std::optional<std::string> threadID,
                                          GmailPriority priority) override {
        enter("send", "send " + raw + " thread=" + threadID.value_or("none"), priority);
        co_return sendAnswer;
    }
    asio::awaitable<std::string> attachment(std::string, std::string, GmailPriority) override {
        co_return refuse<std::string>("attachment");
    }
    asio::awaitable<GmailHistoryPage> history(std::string, std::optional<std::string>, GmailPriority) override {
        co_return refuse<GmailHistoryPage>("history");
    }
    asio::awaitable<GmailWatchResponse> watch(std::string, std::vector<std::string>, GmailPriority) override {
        co_return refuse<GmailWatchResponse>("watch");
    }

private:
    // Every call of the provider is one a person waits on; any other priority shows in the line.
    void enter(const std::string& operation, std::string line, GmailPriority priority) {
        // The tests compare whole lines, so this suffix makes a call at another priority fail its
        // test without a separate check.
        if (priority != GmailPriority::userInitiated) line += " (not userInitiated)";
        // Recorded before the failure check, so that a call which throws still appears; the failed
        // untrash and the label deletion rows depend on it.
        calls.push_back(std::move(line));
        // Looking up an operation nobody scripted creates an empty queue, which means the call
        // goes on to its normal answer.
        auto& queued = failures[operation];
        if (queued.empty()) return;
        // The pointer is copied out first because pop_front destroys the queued element; the copy
        // keeps the exception alive for the rethrow.
        const std::exception_ptr error = queued.front();
        queued.pop_front();
        std::rethrow_exception(error);
    }
    // It never returns, yet it is declared to yield T so that the overrides can write it after
    // co_return. Without that co_return they would not be coroutines and could not produce an
    // awaitable.
    template <class T>
    [[noreturn]] T refuse(const std::string& operation) {
        throw std::logic_error("the provider has no business calling " + operation);
    }
};

// The provider and the test share one recorder, so the test can script it before a call and read
// it afterwards. The order of the members matters: they are initialized in declaration order, and
// provider is built from gmail.
struct ProviderUnderTest {
    std::shared_ptr<ProviderRecordingGmail> gmail = std::make_shared<ProviderRecordingGmail>();
    GmailActionProvider provider{gmail};
};

// Blocks the test thread until the coroutine has finished on the shared workers. An exception from
// the coroutine surfaces here, which is what providerFailure and EXPECT_THROW build on.
template <class T>
T runProviderCall(asio::awaitable<T> call) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(call));
}

// Overload resolution prefers this non-template over the template above, so calls without a result
// come here.
void runProviderCall(asio::awaitable<void> call) { blockOn(AsyncRuntime::shared().workers(), std::move(call)); }

// The ActionFailure the call ends with; none when it succeeds.
std::optional<ActionFailure> providerFailure(const std::function<void()>& call) {
    // Only ActionFailure is caught. A GmailError that escaped translation leaves this function and
    // fails the test, instead of being mistaken for a success.
    try {
        call();
    } catch (const ActionFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

// The parameter's static type becomes the type of the stored exception, so the rethrown error
// matches the provider's catch of GmailError.
std::exception_ptr gmailError(GmailError error) { return std::make_exception_ptr(std::move(error)); }

// Each row gives an action, the context recorded with it and the exact calls expected. The archive
// of {"L", "INBOX", "L"} shows the patch at work: INBOX goes first, then L once, giving
// -[INBOX,L]. A move to the inbox skips that tidying and sends the recorded list as it is, so
// {"L", "L"} gives +[L,L]. A restore into the inbox does not take the recorded labels and adds
// INBOX.
TEST(GmailActionProvider, MapsEachThreadActionToItsGmailCalls) {
    using A = MailAction;
    // No recorded inbox labels: the unsubscribe row then removes INBOX alone, like a plain
    // archive.
    const std::optional<Labels> absent;
    const struct {
        const char* name;
        MailAction action;
        ActionContext context;
        // Order counts: untrash has to come before the modify that adds INBOX.
        std::vector<std::string> calls;
    } cases[] = {
        {"archive without inbox labels", {A::Archive{}}, {}, {"modify T1 +[] -[INBOX]"}},
        {"archive removes inbox, then each inbox label once",
         {A::Archive{}}, {.inboxLabelIDs = Labels{"L", "INBOX", "L"}}, {"modify T1 +[] -[INBOX,L]"}},
        {"move to inbox adds the recorded labels as they are",
         {A::MoveToInbox{}}, {.inboxLabelIDs = Labels{"L", "L"}}, {"modify T1 +[L,L] -[]"}},
        {"move to inbox without recorded labels", {A::MoveToInbox{}}, {}, {"modify T1 +[INBOX] -[]"}},
        {"trash", {A::Trash{}}, {}, {"trash T1"}},
        {"restore from trash only", {A::RestoreFromTrash{.toInbox = false}}, {.inboxLabelIDs = Labels{"L"}}, {"untrash T1"}},
        {"restore into the inbox ignores the recorded labels",
         {A::RestoreFromTrash{.toInbox = true}}, {.inboxLabelIDs = Labels{"L"}}, {"untrash T1", "modify T1 +[INBOX] -[]"}},
        {"mark read", {A::MarkRead{}}, {}, {"modify T1 +[] -[UNREAD]"}},
        {"mark unread", {A::MarkUnread{}}, {}, {"modify T1 +[UNREAD] -[]"}},
        {"add label", {A::AddLabel{"Label_7"}}, {}, {"modify T1 +[Label_7] -[]"}},
        {"remove label", {A::RemoveLabel{"Label_7"}}, {}, {"modify T1 +[] -[Label_7]"}},
        {"snooze moves to the snooze label",
         {A::Snooze{Timestamp{5}}}, {.snoozeLabelID = "S", .inboxLabelIDs = Labels{"L"}}, {"modify T1 +[S] -[INBOX,L]"}},
        {"unsnooze without a snooze label",
         {A::Unsnooze{}}, {.inboxLabelIDs = Labels{"INBOX", "L"}}, {"modify T1 +[INBOX,L] -[]"}},
        {"unsnooze with a snooze label", {A::Unsnooze{}}, {.snoozeLabelID = "S"}, {"modify T1 +[INBOX] -[S]"}},
        {"unsubscribe only archives", {A::Unsubscribe{}}, {.inboxLabelIDs = absent}, {"modify T1 +[] -[INBOX]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each row, so its calls hold nothing from the rows before.
        ProviderUnderTest test;
        runProviderCall(test.provider.perform(c.action, "T1", c.context));
        EXPECT_EQ(test.gmail->calls, c.calls);
    }
}

// Covers the two refusals that are decided before Gmail is asked: a snooze whose context names no
// snooze label, and a label merge. The empty call list is the point of the test, since a refusal
// after a call would leave Gmail changed.
TEST(GmailActionProvider, RefusesWithoutCallingWhatItCannotCarryOut) {
    ProviderUnderTest snooze;
    EXPECT_EQ(providerFailure([&] {
                  runProviderCall(snooze.provider.perform({MailAction::Snooze{Timestamp{5}}}, "T1", {}));
              }),
              ActionFailure::permanent());
    EXPECT_TRUE(snooze.gmail->calls.empty());

    ProviderUnderTest merge;
    EXPECT_EQ(providerFailure([&] {
                  runProviderCall(merge.provider.applyLabelChange({LabelChange::Merge{"L1", "L2"}}));
              }),
              ActionFailure::permanent());
    EXPECT_TRUE(merge.gmail->calls.empty());
}

// When untrash succeeds, this action goes on to "modify T1 +[INBOX] -[]". Here the first call
// throws offline, the coroutine ends there, and only the untrash line is recorded.
TEST(GmailActionProvider, AFailedUntrashEndsTheRestoreBeforeTheInboxCall) {
    ProviderUnderTest test;
    test.gmail->failNext("untrashThread", gmailError(GmailError::offline()));
    EXPECT_EQ(providerFailure([&] {
                  runProviderCall(test.provider.perform({MailAction::RestoreFromTrash{.toInbox = true}}, "T1", {}));
              }),
              ActionFailure::offline());
    EXPECT_EQ(test.gmail->calls, std::vector<std::string>{"untrash T1"});
}

// Each error is thrown by one modifyThread call and must arrive as the expected ActionFailure.
// Status alone does not decide: a 403 without a reason is permanent, while a 403 with
// dailyLimitExceeded is retryable after one hour. A throttling wait of 30 seconds is carried over,
// and a missing wait stays missing.
TEST(GmailActionProvider, TranslatesGmailErrorsForTheQueue) {
    using std::chrono::seconds;
    const struct {
        const char* name;
        GmailError error;
        ActionFailure expected;
    } cases[] = {
        {"throttled with a wait", GmailError::rateLimited(seconds(30)), ActionFailure::retryable(seconds(30))},
        {"throttled without a wait", GmailError::rateLimited(std::nullopt), ActionFailure::retryable()},
        {"server", GmailError::server(503), ActionFailure::retryable()},
        {"transport", GmailError::transport(UrlError::Code::timedOut), ActionFailure::retryable()},
        {"bad answer", GmailError::invalidResponse("decode GmailThread"), ActionFailure::retryable()},
        {"token", GmailError::tokenUnavailable("KeychainError"), ActionFailure::retryable()},
        {"refusal", GmailError::api(400, "invalidArgument", "Invalid label"), ActionFailure::permanent()},
        {"refusal without reason", GmailError::api(403, std::nullopt, std::nullopt), ActionFailure::permanent()},
        // A used-up daily quota renews: the change waits for it instead of being rolled back.
        {"daily limit", GmailError::api(403, "dailyLimitExceeded", "quota"), ActionFailure::retryable(std::chrono::hours(1))},
        {"quota", GmailError::api(429, "quotaExceeded", "quota"), ActionFailure::retryable(std::chrono::hours(1))},
        {"history", GmailError::historyTooOld(), ActionFailure::permanent()},
        {"sign-in", GmailError::needsReauth(), ActionFailure::needsReauth()},
        {"missing thread", GmailError::notFound(), ActionFailure::gone()},
        {"offline", GmailError::offline(), ActionFailure::offline()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        // Marking read makes exactly one modifyThread call, so the queued error is sure to be the
        // one the provider meets.
        test.gmail->failNext("modifyThread", gmailError(c.error));
        EXPECT_EQ(providerFailure([&] { runProviderCall(test.provider.perform({MailAction::MarkRead{}}, "T1", {})); }),
                  c.expected);
    }
}

// The translation catches GmailError only, so a runtime_error from the client reaches the caller
// with its type intact.
TEST(GmailActionProvider, PassesOtherErrorsThroughUnchanged) {
    ProviderUnderTest test;
    test.gmail->failNext("trashThread", std::make_exception_ptr(std::runtime_error("disk on fire")));
    EXPECT_THROW(runProviderCall(test.provider.perform({MailAction::Trash{}}, "T1", {})), std::runtime_error);
}

// Gmail's thread id wins when there is one: sent with T1 and answered T9, the result says T9. The
// fallback to T1 works because the provider copies the thread id before moving it into the call.
TEST(GmailActionProvider, SendsMailAndKeepsItsOwnThreadWhenGmailNamesNone) {
    ProviderUnderTest test;
    const SentMail sent = runProviderCall(test.provider.send({.data = "raw-1", .threadID = "T1", .messageID = "m@x"}));
    EXPECT_EQ(sent, (SentMail{.id = "M9", .threadID = "T9"}));

    test.gmail->sendAnswer.threadId = std::nullopt;
    EXPECT_EQ(runProviderCall(test.provider.send({.data = "raw-2", .threadID = "T1", .messageID = "m@x"})),
              (SentMail{.id = "M9", .threadID = "T1"}));
    // Raw data is sent without a thread, hence "thread=none" in the last line below.
    runProviderCall(test.provider.sendRaw("raw-3"));
    EXPECT_EQ(test.gmail->calls,
              (std::vector<std::string>{"send raw-1 thread=T1", "send raw-2 thread=T1", "send raw-3 thread=none"}));
}

// Brackets and spaces are stripped from both ends, so "  <A1B2C3> " is searched as
// rfc822msgid:A1B2C3.
TEST(GmailActionProvider, FindsASentMessageByItsBareMessageID) {
    ProviderUnderTest test;
    // Two messages come back although one was asked for. The provider must take the first and
    // leave its thread absent, not borrow T2 from the second.
    test.gmail->messagePage.messages = std::vector<GmailMessageRef>{{.id = "M1", .threadId = std::nullopt, .labelIds = {}},
                                                                    {.id = "M2", .threadId = "T2", .labelIds = {}}};
    EXPECT_EQ(runProviderCall(test.provider.findSent("  <A1B2C3> ")), (SentMail{.id = "M1", .threadID = std::nullopt}));
    EXPECT_EQ(test.gmail->calls, std::vector<std::string>{"listMessages [] q=rfc822msgid:A1B2C3 max=1 page=none spamTrash"});

    // The search above is cleared away so that the check for no calls below covers only the two
    // ids that follow.
    test.gmail->calls.clear();
    // Nothing is left of "<>" or of blanks after trimming, so the provider answers "not found"
    // without searching for an empty id.
    EXPECT_EQ(runProviderCall(test.provider.findSent("<>")), std::nullopt);
    EXPECT_EQ(runProviderCall(test.provider.findSent("  ")), std::nullopt);
    EXPECT_TRUE(test.gmail->calls.empty());

    // An empty list and an absent list both mean that no such message was found.
    test.gmail->messagePage.messages = std::vector<GmailMessageRef>{};
    EXPECT_EQ(runProviderCall(test.provider.findSent("A1B2C3")), std::nullopt);
    test.gmail->messagePage.messages = std::nullopt;
    EXPECT_EQ(runProviderCall(test.provider.findSent("A1B2C3")), std::nullopt);
}

// The order of the recorded lines follows the three changes. Both threads of the relabel travel in
// one batch call, and T2 shows an item that only removes a label.
TEST(GmailActionProvider, RenamesAndRelabels) {
    ProviderUnderTest test;
    runProviderCall(test.provider.applyLabelChange({LabelChange::Rename{"L1", "New name"}}));
    runProviderCall(test.provider.applyLabelChange({LabelChange::Relabel{{{"T1", {"A"}, {"B"}}, {"T2", {}, {"B"}}}}}));
    // A relabel without threads is not skipped: the provider still makes the batch call, with no
    // items in it.
    runProviderCall(test.provider.applyLabelChange({LabelChange::Relabel{}}));
    EXPECT_EQ(test.gmail->calls, (std::vector<std::string>{"renameLabel L1 New name",
                                                           "modifyThreads T1 +[A] -[B] T2 +[] -[B]", "modifyThreads"}));
}

// The outcomes are read in the order of the threads, and the first error other than notFound
// decides. With success, throttled, refused the result is retryable, because the throttling stands
// before the refusal. With refused, notFound it is permanent, and T3, which has no scripted
// outcome, succeeds.
TEST(GmailActionProvider, ARelabelPassesOverVanishedThreadsAndStopsAtTheFirstOtherFailure) {
    // applyLabelChange takes its change by value and moves the threads out of it, so each row
    // works on a copy and this one stays whole.
    const LabelChange change{LabelChange::Relabel{{{"T1", {"A"}, {}}, {"T2", {"A"}, {}}, {"T3", {"A"}, {}}}}};
    const struct {
        const char* name;
        std::vector<std::optional<GmailError>> outcomes;
        std::optional<ActionFailure> expected;
    } cases[] = {
        {"a vanished thread", {std::nullopt, GmailError::notFound(), std::nullopt}, std::nullopt},
        {"throttled, then refused",
         {std::nullopt, GmailError::rateLimited(std::nullopt), GmailError::api(400, std::nullopt, std::nullopt)},
         ActionFailure::retryable()},
        {"refused first", {GmailError::api(400, std::nullopt, std::nullopt), GmailError::notFound()},
         ActionFailure::permanent()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        test.gmail->modifyOutcomes = c.outcomes;
        EXPECT_EQ(providerFailure([&] { runProviderCall(test.provider.applyLabelChange(change)); }), c.expected);
        // One batch in all rows: a failing item leads to no second call from the provider.
        EXPECT_EQ(test.gmail->calls.size(), 1u);
    }
}

// The provider fetches the label first and deletes it only if the thread count is zero or absent.
// With a count of 3 it stops after "label L1" and refuses for good. A label missing at either step
// counts as done, but the steps differ on an API error with status 404: at the fetch it means the
// label is gone, at the delete it is a permanent refusal.
TEST(GmailActionProvider, DeletesOnlyALabelWithoutThreads) {
    const struct {
        const char* name;
        // Present: the fetch throws this error, and the count below is not reached.
        std::optional<GmailError> fetchFailure;
        // Absent stands for an answer without a count, which the provider treats like 0.
        std::optional<std::int64_t> threadsTotal;
        std::optional<GmailError> deleteFailure;
        std::optional<ActionFailure> expected;
        // A lone "label L1" proves that no deletion was tried.
        std::vector<std::string> calls;
    } cases[] = {
        {"already gone at the fetch", GmailError::notFound(), std::nullopt, std::nullopt, std::nullopt, {"label L1"}},
        {"a 404 refusal at the fetch", GmailError::api(404, "notFound", "Not Found"), std::nullopt, std::nullopt,
         std::nullopt, {"label L1"}},
        {"no count", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"label L1", "deleteLabel L1"}},
        {"empty", std::nullopt, 0, std::nullopt, std::nullopt, {"label L1", "deleteLabel L1"}},
        {"still has threads", std::nullopt, 3, std::nullopt, ActionFailure::permanent(), {"label L1"}},
        {"gone at the delete", std::nullopt, 0, GmailError::notFound(), std::nullopt, {"label L1", "deleteLabel L1"}},
        {"a 404 refusal at the delete is a refusal", std::nullopt, 0, GmailError::api(404, std::nullopt, std::nullopt),
         ActionFailure::permanent(), {"label L1", "deleteLabel L1"}},
        {"the fetch fails otherwise", GmailError::server(500), std::nullopt, std::nullopt, ActionFailure::retryable(),
         {"label L1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        test.gmail->labelAnswer.threadsTotal = c.threadsTotal;
        // An error is queued only where the row has one; otherwise the call gets its normal
        // answer.
        if (c.fetchFailure) test.gmail->failNext("label", gmailError(*c.fetchFailure));
        if (c.deleteFailure) test.gmail->failNext("deleteLabel", gmailError(*c.deleteFailure));
        EXPECT_EQ(providerFailure([&] { runProviderCall(test.provider.applyLabelChange({LabelChange::Delete{"L1"}})); }),
                  c.expected);
        EXPECT_EQ(test.gmail->calls, c.calls);
    }
}

// The listing goes on as long as a page names a next one, not as long as pages hold threads.
TEST(GmailActionProvider, ListsTheThreadsOfEveryPage) {
    ProviderUnderTest test;
    // The middle page has a token but no threads, so stopping at it would lose T3. T1 comes back
    // on the last page to show that repeats are kept.
    test.gmail->threadPages = {
        {.threads = std::vector<GmailThreadRef>{providerThreadRef("T1"), providerThreadRef("T2")}, .nextPageToken = "p2", .resultSizeEstimate = std::nullopt},
        {.threads = std::nullopt, .nextPageToken = "p3", .resultSizeEstimate = std::nullopt},
        {.threads = std::vector<GmailThreadRef>{providerThreadRef("T3"), providerThreadRef("T1")}, .nextPageToken = std::nullopt, .resultSizeEstimate = std::nullopt},
    };
    EXPECT_EQ(runProviderCall(test.provider.threadIDs({"A", "B"})), (std::vector<std::string>{"T1", "T2", "T3", "T1"}));
    // Only the page token changes between the requests; the labels, the page size and the spam and
    // trash flag stay the same.
    EXPECT_EQ(test.gmail->calls, (std::vector<std::string>{"listThreads [A,B] q=none max=500 page=none spamTrash",
                                                           "listThreads [A,B] q=none max=500 page=p2 spamTrash",
                                                           "listThreads [A,B] q=none max=500 page=p3 spamTrash"}));
}

// A provider with only the required operations: what every provider gets unless it says otherwise.
class ProviderWithoutExtras final : public MailActionProvider {
public:
    // These three overrides just finish. The test below calls only the operations inherited from
    // MailActionProvider.
    asio::awaitable<void> perform(MailAction, std::string, ActionContext) override { co_return; }
    asio::awaitable<void> sendRaw(std::string) override { co_return; }
    asio::awaitable<SentMail> send(RawMail) override { co_return SentMail{}; }
};

// A provider that does not override the lookups reports "nothing found" without an error, while a
// label change it does not support is refused for good. A caller therefore can't tell a missing
// lookup from an empty result.
TEST(MailActionProvider, DefaultsFindNothingAndRefuseLabelChanges) {
    ProviderWithoutExtras provider;
    EXPECT_EQ(runProviderCall(provider.findSent("m@x")), std::nullopt);
    EXPECT_TRUE(runProviderCall(provider.threadIDs({"L1"})).empty());
    EXPECT_EQ(providerFailure([&] { runProviderCall(provider.applyLabelChange({LabelChange::Delete{"L1"}})); }),
              ActionFailure::permanent());
}

// The wait is part of the value: one second, two seconds and no wait are three different failures,
// and leaving the argument out equals passing nullopt.
TEST(ActionFailure, EqualityAndHashFollowTheCaseAndTheWait) {
    using std::chrono::seconds;
    const std::hash<ActionFailure> hash;
    EXPECT_EQ(ActionFailure::retryable(), ActionFailure::retryable(std::nullopt));
    EXPECT_NE(ActionFailure::retryable(seconds(1)), ActionFailure::retryable());
    EXPECT_NE(ActionFailure::retryable(seconds(1)), ActionFailure::retryable(seconds(2)));
    EXPECT_NE(ActionFailure::gone(), ActionFailure::permanent());
    EXPECT_EQ(hash(ActionFailure::retryable(seconds(1))), hash(ActionFailure::retryable(seconds(1))));
    // Equal hashes for unequal values would be legal for std::hash; this line pins that the wait
    // enters the hash as well.
    EXPECT_NE(hash(ActionFailure::retryable(seconds(1))), hash(ActionFailure::retryable()));
}

// Label moves as sets: what a thread patch, the Gmail calls or a protection say of one thread.
struct AgreementMoves {
    // Sets drop order and repeats, which the exact call lines already check, and leave only the
    // question of which labels move.
    std::set<std::string> add{};
    std::set<std::string> remove{};
};

// What applying the patch does to the labels: the inbox and unread flags carry their system labels.
AgreementMoves agreementPatchMoves(const ThreadPatch& patch, const ActionLabels& labels) {
    AgreementMoves moves{.add = {patch.addLabelIDs.begin(), patch.addLabelIDs.end()},
                         .remove = {patch.removeLabelIDs.begin(), patch.removeLabelIDs.end()}};
    // An absent inInbox leaves the inbox alone, and false removes the system label. True adds it
    // unless setsInboxLabel is false; then only the labels listed in the patch count. So {"INBOX",
    // "L1"} with setsInboxLabel false adds INBOX because it is listed, not because of the flag.
    if (patch.inInbox) {
        if (!*patch.inInbox) moves.remove.insert(labels.inbox);
        else if (patch.setsInboxLabel.value_or(true)) moves.add.insert(labels.inbox);
    }
    // The conditional yields a reference to one of the two sets, so the insert changes moves
    // itself.
    if (patch.isUnread) (*patch.isUnread ? moves.add : moves.remove).insert(labels.unread);
    return moves;
}

// Reads the bracketed form that listed writes: "[INBOX,L1]" becomes {INBOX, L1}. The text must
// include both brackets, since the first and last characters are cut off unseen.
std::set<std::string> agreementListed(const std::string& text) {
    std::set<std::string> ids;
    std::string id;
    for (const char c : text.substr(1, text.size() - 2)) {
        if (c != ',') {
            id += c;
            continue;
        }
        ids.insert(id);
        id.clear();
    }
    // The last id has no comma after it and is still pending here. The check keeps "[]" from
    // producing an empty id.
    if (!id.empty()) ids.insert(id);
    return ids;
}

// What the recorded calls do to the thread's labels at Gmail: its trash call takes the thread out
// of the inbox into the trash, and untrash takes it out of the trash alone.
AgreementMoves agreementRequestMoves(const std::vector<std::string>& calls, const ActionLabels& labels) {
    // The moves of all calls are merged: "untrash T" followed by "modify T +[INBOX] -[]" gives
    // INBOX added and TRASH removed.
    AgreementMoves moves;
    for (const std::string& call : calls) {
        // "untrash T" does not match, because the prefix has to stand at the start of the line.
        if (call.starts_with("trash ")) {
            moves.add.insert(labels.trash);
            moves.remove.insert(labels.inbox);
        } else if (call.starts_with("untrash ")) {
            moves.remove.insert(labels.trash);
        } else {
            // Any other line is read as a single modify. In "modify T +[INBOX] -[L1]" the marks
            // are found at 8 and 17; skipping two characters lands on each opening bracket, and
            // the length 17 - 8 - 2 = 7 covers "[INBOX]" exactly.
            const auto plus = call.find(" +[");
            const auto minus = call.find(" -[");
            const std::set<std::string> added = agreementListed(call.substr(plus + 2, minus - plus - 2));
            const std::set<std::string> removed = agreementListed(call.substr(minus + 2));
            moves.add.insert(added.begin(), added.end());
            moves.remove.insert(removed.begin(), removed.end());
        }
    }
    return moves;
}

// Adds two readers to the local store fixture, both for account a1: one for the work queued for a
// thread, one for what the sync must leave alone on it.
class GmailActionAgreement : public LocalActionFixture {
protected:
    // The one queued row of the thread, its payload decoded.
    ActionPayload queuedPayload(const std::string& threadID) {
        const std::vector<PendingAction> rows =
            read([&](Connection& db) { return PendingAction::fetchOpen(db, "a1", threadID); });
        // ASSERT_EQ can't be used in a function that returns a value, so a wrong count is only
        // noted here, and the next line returns early because front() on no rows is undefined.
        EXPECT_EQ(rows.size(), 1u);
        if (rows.empty()) return {};
        const std::optional<ActionPayload> payload = actionPayload(rows.front());
        EXPECT_TRUE(payload.has_value());
        return payload.value_or(ActionPayload{});
    }

    // Loads the protections of the whole account and picks out one thread. A thread that is not in
    // the map is unprotected, which a default ThreadProtection expresses.
    ThreadProtection protection(const std::string& threadID) {
        const ThreadProtections all =
            write([](Connection& db) { return ThreadProtection::load(db, "a1", SystemLabels::gmail()); });
        const auto found = all.find(threadID);
        return found == all.end() ? ThreadProtection{} : found->second;
    }
};

// Each action's meaning is stated three times: the local patch, the Gmail calls and the sync's
// protection. Every row states all three, and the calls and the protection must move and shield
// exactly the labels and flags the patch changes.
TEST_F(GmailActionAgreement, TheGmailCallsAndTheSyncProtectionDoWhatTheLocalPatchDoes) {
    using A = MailAction;
    using P = ThreadPatch;
    using Labels = std::vector<std::string>;
    // The provider uses the same label set by default, so patch and calls name the inbox, trash
    // and unread labels alike.
    const ActionLabels& labels = ActionLabels::gmail();
    const std::string snoozed = "Label_Snoozed";
    const Timestamp until{1'800'000'000'000};
    // In the first row the thread holds INBOX, L1 and L3. The archive removes INBOX and L1 but not
    // L3, so the patch, the call "modify T +[] -[INBOX,L1]" and the protection must all name those
    // two labels and leave L3 out.
    const struct {
        // Serves as the trace text and also as the stored thread's id. All rows share one store,
        // so it must be unique, or a row would find the queued work of another.
        const char* thread;
        MailAction action;
        // This flag, the held labels and the unread flag describe the thread as stored before the
        // action.
        bool inInbox;
        Labels held;
        bool isUnread;
        std::optional<Labels> snoozeRestores;  // present: the thread is snoozed, waking into these
        std::optional<Labels> given;           // the labels an undo gives back
        ThreadPatch patch;
        // The provider is given the plain id T, not the row's thread name.
        std::vector<std::string> calls;
        ThreadProtection protection;
    } cases[] = {
        {"archive from the inbox labels", {A::Archive{}}, true, {"INBOX", "L1", "L3"}, false, {}, {},
         P{.inInbox = false, .removeLabelIDs = {"INBOX", "L1"}},
         {"modify T +[] -[INBOX,L1]"},
         {.inbox = true, .labelIDs = {"INBOX", "L1"}}},
        {"archive from the system inbox", {A::Archive{}}, true, {"INBOX"}, false, {}, {},
         P{.inInbox = false}, {"modify T +[] -[INBOX]"}, {.inbox = true}},
        {"unsubscribe", {A::Unsubscribe{}}, true, {"INBOX", "L1"}, false, {}, {},
         P{.inInbox = false, .removeLabelIDs = {"INBOX", "L1"}},
         {"modify T +[] -[INBOX,L1]"},
         {.inbox = true, .labelIDs = {"INBOX", "L1"}}},
        {"move to inbox", {A::MoveToInbox{}}, false, {"L3"}, false, {}, {},
         P{.inInbox = true}, {"modify T +[INBOX] -[]"}, {.inbox = true}},
        {"move back to the inbox labels", {A::MoveToInbox{}}, false, {"L3"}, false, {}, Labels{"INBOX", "L1"},
         P{.inInbox = true, .addLabelIDs = {"INBOX", "L1"}, .setsInboxLabel = false},
         {"modify T +[INBOX,L1] -[]"},
         {.inbox = true, .labelIDs = {"INBOX", "L1"}}},
        {"trash", {A::Trash{}}, true, {"INBOX", "L3"}, false, {}, {},
         P{.inInbox = false, .addLabelIDs = {"TRASH"}}, {"trash T"}, {.inbox = true, .labelIDs = {"TRASH"}}},
        {"restore from trash", {A::RestoreFromTrash{.toInbox = false}}, false, {"TRASH", "L3"}, false, {}, {},
         P{.removeLabelIDs = {"TRASH"}}, {"untrash T"}, {.labelIDs = {"TRASH"}}},
        {"restore into the inbox", {A::RestoreFromTrash{.toInbox = true}}, false, {"TRASH"}, false, {}, {},
         P{.inInbox = true, .removeLabelIDs = {"TRASH"}},
         {"untrash T", "modify T +[INBOX] -[]"},
         {.inbox = true, .labelIDs = {"TRASH"}}},
        {"mark read", {A::MarkRead{}}, true, {"INBOX", "UNREAD"}, true, {}, {},
         P{.isUnread = false}, {"modify T +[] -[UNREAD]"}, {.unread = true}},
        {"mark unread", {A::MarkUnread{}}, true, {"INBOX"}, false, {}, {},
         P{.isUnread = true}, {"modify T +[UNREAD] -[]"}, {.unread = true}},
        {"add label", {A::AddLabel{.labelID = "L3"}}, true, {"INBOX"}, false, {}, {},
         P{.addLabelIDs = {"L3"}}, {"modify T +[L3] -[]"}, {.labelIDs = {"L3"}}},
        {"remove label", {A::RemoveLabel{.labelID = "L3"}}, true, {"INBOX", "L3"}, false, {}, {},
         P{.removeLabelIDs = {"L3"}}, {"modify T +[] -[L3]"}, {.labelIDs = {"L3"}}},
        {"snooze", {A::Snooze{.until = until}}, true, {"INBOX", "L1"}, false, {}, {},
         P{.inInbox = false, .addLabelIDs = {snoozed}, .removeLabelIDs = {"INBOX", "L1"}, .wake = P::Wake::at(until)},
         {"modify T +[Label_Snoozed] -[INBOX,L1]"},
         {.inbox = true, .labelIDs = {"INBOX", "L1", snoozed}}},
        {"unsnooze into the inbox labels", {A::Unsnooze{}}, false, {snoozed}, false, Labels{"INBOX", "L1"}, {},
         P{.inInbox = true, .addLabelIDs = {"INBOX", "L1"}, .removeLabelIDs = {snoozed}, .wake = P::Wake::never(),
           .setsInboxLabel = false},
         {"modify T +[INBOX,L1] -[Label_Snoozed]"},
         {.inbox = true, .labelIDs = {"INBOX", "L1", snoozed}}},
        {"unsnooze into the system inbox", {A::Unsnooze{}}, false, {snoozed}, false, Labels{}, {},
         P{.inInbox = true, .removeLabelIDs = {snoozed}, .wake = P::Wake::never()},
         {"modify T +[INBOX] -[Label_Snoozed]"},
         {.inbox = true, .labelIDs = {snoozed}}},
    };

    // Collects the variant index of each action tried, for the check after the loop.
    std::set<std::size_t> actionsCovered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        actionsCovered.insert(c.action.value.index());
        // The thread, and any message or snooze record, must be stored before writeAction runs,
        // because the action is written against that state.
        storeThread("a1", c.thread, c.inInbox, c.held, c.isUnread);
        if (std::holds_alternative<A::Unsubscribe>(c.action.value)) {
            storeMessage("a1", c.thread, std::string("m-") + c.thread, {{"List-Unsubscribe", "<mailto:leave@list.example>"}});
        }
        // Present but empty differs from absent: a snooze record is still stored, and with no
        // labels to restore the thread wakes into the system inbox, giving +[INBOX].
        if (c.snoozeRestores) {
            write([&](Connection& db) {
                MailRecords::insert(db, SnoozeRecord{.accountID = "a1", .threadID = c.thread, .wakeAt = until,
                                                     .restoreLabelIDs = c.snoozeRestores});
            });
        }
        (void)writeAction(c.action, {ThreadRef{.accountID = "a1", .threadID = c.thread}}, "request-1", c.given);
        // Read back from the queued row, not taken from the table, so the provider below works
        // from what was really stored.
        const ActionPayload payload = queuedPayload(c.thread);
        EXPECT_EQ(payload.forward, c.patch);

        ProviderUnderTest gmail;
        // The context is filled from the payload, so a snooze label or inbox labels missing in the
        // queued row would change the calls.
        runProviderCall(gmail.provider.perform(
            payload.action, "T",
            ActionContext{.snoozeLabelID = payload.snoozeLabelID, .inboxLabelIDs = payload.inboxLabelIDs}));
        EXPECT_EQ(gmail.gmail->calls, c.calls);

        // The provider talks only to the recorder, so the queued row is still open and its
        // protection still in force.
        const ThreadProtection shield = protection(c.thread);
        EXPECT_EQ(shield, c.protection);

        // Gmail gets exactly the label moves of the patch.
        const AgreementMoves patched = agreementPatchMoves(payload.forward, labels);
        const AgreementMoves requested = agreementRequestMoves(gmail.gmail->calls, labels);
        EXPECT_EQ(requested.add, patched.add);
        EXPECT_EQ(requested.remove, patched.remove);

        // The sync keeps exactly what the patch changed: the flags it sets (each with its system
        // label) and the labels it moves.
        EXPECT_EQ(shield.inbox, payload.forward.inInbox.has_value());
        // Whether a flag is shielded depends on the patch setting it at all, not on the value:
        // marking read and marking unread both shield it.
        EXPECT_EQ(shield.unread, payload.forward.isUnread.has_value());
        // Shielding all labels would also cover the moved ones, but would keep the sync from
        // updating labels the action did not touch.
        EXPECT_FALSE(shield.allLabels);
        // A protection does not tell added labels from removed ones, so both directions are
        // joined. The system labels of shielded flags are then put into both sets, since the
        // protection holds them as flags. For the trash row both sides come to {INBOX, TRASH}.
        std::set<std::string> moved = patched.add;
        moved.insert(patched.remove.begin(), patched.remove.end());
        if (shield.inbox) moved.insert(labels.inbox);
        if (shield.unread) moved.insert(labels.unread);
        std::set<std::string> shielded = shield.labelIDs;
        if (shield.inbox) shielded.insert(labels.inbox);
        if (shield.unread) shielded.insert(labels.unread);
        EXPECT_EQ(shielded, moved);
    }
    // Fails when MailAction gains an alternative that has no row above, so a new action can't skip
    // the agreement check.
    EXPECT_EQ(actionsCovered.size(), std::variant_size_v<decltype(MailAction::value)>);
}

}  // namespace
}  // namespace velmo
