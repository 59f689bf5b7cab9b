/*
 * Tests how the Gmail mail source turns Gmail answers and errors into the types the sync engine
 * works with. A test fills the answer fields of a scripted Gmail, runs one source operation on the
 * shared worker pool while the test thread blocks, then compares the result and the recorded
 * calls. The quota plan handed to the harness decides whether the inbox head is listed by thread
 * or by message. Answers must be set before an operation starts, because the coroutines read them
 * on pool threads. The last test swaps the scripted Gmail for the in-memory practice mailbox.
 */
#include "core/sync/gmail_source.hpp"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/in_memory_gmail_fixture.hpp"
#include "core/queries/search_query.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_source_error.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using GmailSourceStrings = std::vector<std::string>;

// A GmailAPI that answers from what the test put in and writes down what it was asked. Batches
// answer their scripted outcomes whatever the ids; a set `failure` is thrown by every call.
// Calls may arrive on several pool threads at once, so everything sits under one mutex.
class SourceScriptedGmail final : public GmailAPI {
public:
    // One recorded request. `ids` holds the string arguments in the order of the call, whatever
    // they mean there: thread ids for a batch, but message id and attachment id for an attachment.
    // `query` is filled by the two list calls only, so elsewhere it stays empty.
    struct Call {
        std::string what;  // "threads:metadata", "listMessages", ...
        GmailPriority priority = GmailPriority::sync;
        GmailSourceStrings ids{};
        std::optional<GmailListQuery> query{};
    };

    GmailProfile profileAnswer{};
    std::vector<GmailLabel> labelAnswer{};
    std::vector<GmailSendAs> sendAsAnswer{};
    GmailThreadPage threadPage{};
    GmailMessagePage messagePage{};
    std::vector<GmailOutcome<GmailThread>> threadOutcomes{};
    std::vector<GmailOutcome<GmailMessage>> messageOutcomes{};
    GmailHistoryPage historyPage{};
    std::optional<GmailError> failure{};
    // Batches in the full format fail with this instead of answering, when set.
    std::optional<GmailError> fullMessagesFailure{};
    // Full thread batches wait this long first; a cancelled wait is counted.
    std::optional<Duration> fullThreadsDelay{};
    // Atomic because a pool thread raises it outside the mutex, while the test thread reads it.
    std::atomic<int> cancelledWaits{0};

    // Hands out a copy taken under the lock, so a test can walk the calls without holding the
    // mutex. The result is a temporary: a reference to one of its elements must not outlive the
    // expression.
    [[nodiscard]] std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    [[nodiscard]] GmailSourceStrings callNames() const {
        GmailSourceStrings names;
        for (const Call& call : calls()) names.push_back(call.what);
        return names;
    }

    // The answering methods are coroutines, and an asio awaitable starts only when it is awaited.
    // A call is therefore recorded when the source awaits it, not when it creates the awaitable.
    asio::awaitable<GmailProfile> profile(GmailPriority priority) override {
        enter({"profile", priority});
        co_return profileAnswer;
    }
    asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority priority) override {
        enter({"labels", priority});
        co_return labelAnswer;
    }
    asio::awaitable<GmailLabel> createLabel(std::string name, GmailPriority priority) override {
        // The name is copied into the record because the next statement moves it into the label.
        enter({"createLabel", priority, {name}});
        co_return GmailLabel{.id = "Label_9", .name = std::move(name), .type = "user", .messageListVisibility = {},
                             .labelListVisibility = {}, .threadsTotal = {}};
    }
    // Looks the id up in the same list that `labels` answers with, so one scripted list serves
    // both calls. An unknown id ends like a label Gmail does not have.
    asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) override {
        enter({"label", priority, {id}});
        for (const GmailLabel& label : labelAnswer) {
            if (label.id == id) co_return label;
        }
        throw GmailError::notFound();
    }
    asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query, GmailPriority priority) override {
        // The page below is returned whatever the query asks for: page size and token are only
        // recorded, so cutting the result to size is left to the source.
        enter({"listThreads", priority, {}, std::move(query)});
        co_return threadPage;
    }
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(GmailSourceStrings ids, GmailThreadFormat format,
                                                                    GmailPriority priority) override {
        // Recorded before the wait, so a batch that is cancelled later still shows up among the
        // calls.
        enter({"threads:" + std::string(rawValue(format)), priority, ids});
        if (format == GmailThreadFormat::full && fullThreadsDelay) {
            asio::steady_timer timer(co_await asio::this_coro::executor, *fullThreadsDelay);
            // Cancelling the operation makes the timer wait throw a system_error. It is counted
            // and thrown again, because swallowing it would let the batch go on and answer as if
            // it had never been cancelled.
            try {
                co_await timer.async_wait(asio::use_awaitable);
            } catch (const std::system_error&) {
                ++cancelledWaits;
                throw;
            }
        }
        co_return threadOutcomes;
    }
    asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(GmailSourceStrings ids, GmailMessageFormat format,
                                                                      GmailPriority priority) override {
        enter({"messages:" + std::string(rawValue(format)), priority, ids});
        // Affects this one format only, so a test can fail the message batch while the thread
        // batch of the same operation carries on.
        if (format == GmailMessageFormat::full && fullMessagesFailure) throw *fullMessagesFailure;
        co_return messageOutcomes;
    }
    asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query, GmailPriority priority) override {
        enter({"listMessages", priority, {}, std::move(query)});
        co_return messagePage;
    }
    asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID,
                                            GmailPriority priority) override {
        enter({"attachment", priority, {messageID, attachmentID}});
        // The length is given because the first byte is zero: built from the literal alone, the
        // string would end there and be empty. The five bytes are 00, ff, P, D and F, the P ending
        // the hex escape.
        co_return std::string("\x00\xffPDF", 5);
    }
    asio::awaitable<GmailHistoryPage> history(std::string startHistoryID, std::optional<std::string> pageToken,
                                              GmailPriority priority) override {
        // A missing page token is recorded as "-", which keeps the list at two entries and tells
        // "no token" from a token.
        enter({"history", priority, {startHistoryID, pageToken.value_or("-")}});
        co_return historyPage;
    }
    asio::awaitable<std::vector<GmailSendAs>> sendAs(GmailPriority priority) override {
        enter({"sendAs", priority});
        co_return sendAsAnswer;
    }

    // Not used by the source.
    asio::awaitable<GmailThread> thread(std::string, GmailThreadFormat, GmailPriority) override { throw unscripted(); }
    asio::awaitable<GmailThread> modifyThread(std::string, GmailSourceStrings, GmailSourceStrings, GmailPriority) override {
        throw unscripted();
    }
    asio::awaitable<GmailThread> trashThread(std::string, GmailPriority) override { throw unscripted(); }
    asio::awaitable<GmailMessage> message(std::string, GmailMessageFormat, GmailPriority) override {
        throw unscripted();
    }
    asio::awaitable<GmailMessageRef> send(std::string, std::optional<std::string>, GmailPriority) override {
        throw unscripted();
    }
    asio::awaitable<GmailWatchResponse> watch(std::string, GmailSourceStrings, GmailPriority) override { throw unscripted(); }

private:
    // Returns the error and leaves the throwing to the callers. Those overrides contain no
    // co_await or co_return, so they are plain functions that throw as soon as they are called,
    // before anything is awaited.
    static GmailError unscripted() { return GmailError::invalidResponse("not scripted"); }

    // The order matters: the call is written down first and the failure thrown after it, so
    // refused calls are recorded too. The lock guard frees the mutex when the throw leaves the
    // function.
    void enter(Call call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        if (failure) throw *failure;
    }

    // Mutable so that the const `calls()` can lock it. It guards the list of calls and the check
    // of `failure` in `enter`; the answer fields are read without it, so they may change only
    // while no operation runs.
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// A message without a payload, as a metadata batch answers it. Passing no thread id makes one that
// cannot be placed in a thread; labels and date are open because filtering and sorting depend on
// them.
GmailMessage sourceWireMessage(std::string id, std::optional<std::string> threadID, GmailSourceStrings labels = {"INBOX"},
                               std::int64_t date = 1767225600000) {
    return GmailMessage{.id = std::move(id), .threadId = std::move(threadID), .labelIds = std::move(labels),
                        .snippet = {}, .historyId = {}, .internalDate = date, .sizeEstimate = {}, .payload = {},
                        .raw = {}};
}

// A message as the full format answers it: with a payload, here one of no content.
GmailMessage sourceFullMessage(std::string id, std::optional<std::string> threadID) {
    GmailMessage message = sourceWireMessage(std::move(id), std::move(threadID));
    // What counts is that the payload is there at all. The source takes a full message without one
    // as not delivered, even if everything else is present.
    message.payload = GmailMessagePart{.partId = {}, .mimeType = "text/plain", .filename = {}, .headers = {},
                                       .body = GmailPartBody{.attachmentId = {}, .size = 0, .data = {}}, .parts = {}};
    return message;
}

// The history id is the same for every thread built here; the thread fetch test expects it back as
// "77".
GmailThread sourceWireThread(std::string id, std::vector<GmailMessage> messages) {
    return GmailThread{.id = std::move(id), .historyId = "77", .snippet = {}, .messages = std::move(messages)};
}

GmailMessageRef sourceMessageRef(std::string id, std::optional<std::string> threadID) {
    return GmailMessageRef{.id = std::move(id), .threadId = std::move(threadID), .labelIds = {}};
}

// A 403 whose reason is the only varying part, because the source picks the sync problem from that
// reason.
GmailError sourceRefusal(std::string reason) { return GmailError::api(403, std::move(reason), "refused"); }

// A source wired to a fresh scripted Gmail. The standard plan lists the inbox head by thread, the
// conservative plan by message; `headCount` is the most threads the head may hold.
struct SourceHarness {
    explicit SourceHarness(const GmailQuotaPlan& quota = GmailQuota::standard(), std::int64_t headCount = 200)
        : gmail(std::make_shared<SourceScriptedGmail>()),
          source(gmail, GmailSyncPlan(quota, SyncConfiguration::standard(std::nullopt)), headCount) {}

    template <class T>
    T run(asio::awaitable<T> work) {
        // Blocks the test thread until the coroutine has ended on the pool. An error it throws
        // comes out here and fails the test, so operations expected to fail go through
        // `sourceOutcome` instead.
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }

    // Must stay declared before `source`: members are initialised in declaration order, and the
    // source is built from this pointer.
    std::shared_ptr<SourceScriptedGmail> gmail;
    GmailSource source;
};

// Awaits the operation and drops its value, so `sourceOutcome` can treat operations of any result
// type alike. The awaitable is taken by value and so lives in this coroutine's own frame until it
// is done.
template <class T>
asio::awaitable<void> sourceDiscarding(asio::awaitable<T> work) {
    co_await std::move(work);
}

// How the operation ended: "ok", "SyncError <case>", "SyncSourceError <case>" or "GmailError <label>".
template <class T>
std::string sourceOutcome(asio::awaitable<T> work) {
    try {
        blockOn(AsyncRuntime::shared().workers(), sourceDiscarding(std::move(work)));
        return "ok";
    } catch (const SyncError& error) {
        // The case is written as its number. `syncErrorOutcome` builds the same text for the
        // expected side, so the two must keep the same form.
        return "SyncError " + std::to_string(static_cast<int>(error.which()));
    } catch (const SyncSourceError& error) {
        return error.which() == SyncSourceError::Case::cursorExpired ? "SyncSourceError cursorExpired"
                                                                     : "SyncSourceError changesExpired";
    } catch (const GmailError& error) {
        return "GmailError " + error.logLabel();
    }
}

std::string syncErrorOutcome(SyncError::Case which) { return "SyncError " + std::to_string(static_cast<int>(which)); }

// Each row sets one error that every Gmail call throws and names the outcome the source must turn
// it into. Offline and reauthentication become engine errors, an expired position becomes a source
// error, and other Gmail errors pass through unchanged.
TEST(GmailSource, MapsGmailFailuresToTheEngineErrors) {
    using Operation = std::function<std::string(const GmailSource&)>;
    const Operation profile = [](const GmailSource& s) { return sourceOutcome(s.profile(SyncPriority::sync)); };
    const Operation changes = [](const GmailSource& s) {
        return sourceOutcome(s.changes("100", std::nullopt, SyncPriority::sync));
    };
    // Differs from the operation after it only in carrying a page token. With a token, a 400 means
    // the token no longer works and listing must start again; without one, the same 400 has no
    // such meaning and stays a Gmail error.
    const Operation refsWithToken = [](const GmailSource& s) {
        return sourceOutcome(s.threadRefs(ThreadScope{ThreadScope::All{}}, "page-3", 100, SyncPriority::background));
    };
    const Operation refsFromStart = [](const GmailSource& s) {
        return sourceOutcome(s.threadRefs(ThreadScope{ThreadScope::All{}}, std::nullopt, 100, SyncPriority::background));
    };
    const Operation fetch = [](const GmailSource& s) {
        return sourceOutcome(s.fetchThreads({"t1"}, SyncPriority::sync));
    };
    // One thread with a single message and one with two, so both the message batch and the thread
    // batch run and both throw. The caller must still see just one error.
    const Operation bodies = [](const GmailSource& s) {
        return sourceOutcome(s.fetchBodies({{"t1", {"m1"}}, {"t2", {"m2", "m3"}}}, SyncPriority::userInitiated));
    };
    // The operations are held as std::function because each lambda has its own type and the table
    // needs one. Rows with a 404 or an offline error next to a page token show that the token
    // alone does not make a cursor expired.
    const struct {
        const char* name;
        Operation operation;
        GmailError thrown;
        std::string expected;
    } cases[] = {
        {"offline", profile, GmailError::offline(), syncErrorOutcome(SyncError::Case::offline)},
        {"needs reauth", fetch, GmailError::needsReauth(), syncErrorOutcome(SyncError::Case::needsReauth)},
        {"other errors unchanged", fetch, GmailError::server(503), "GmailError 503"},
        {"400 with a page token", refsWithToken, GmailError::api(400, "invalid", "bad token"),
         "SyncSourceError cursorExpired"},
        {"400 without a page token", refsFromStart, GmailError::api(400, "invalid", "bad"), "GmailError 400 invalid"},
        {"another status with a page token", refsWithToken, GmailError::api(404, "notFound", "gone"),
         "GmailError 404 notFound"},
        {"offline with a page token", refsWithToken, GmailError::offline(), syncErrorOutcome(SyncError::Case::offline)},
        {"history too old", changes, GmailError::historyTooOld(), "SyncSourceError changesExpired"},
        {"changes offline", changes, GmailError::offline(), syncErrorOutcome(SyncError::Case::offline)},
        {"bodies offline", bodies, GmailError::offline(), syncErrorOutcome(SyncError::Case::offline)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row, so the failure set for one row cannot reach the next.
        SourceHarness harness;
        harness.gmail->failure = c.thrown;
        EXPECT_EQ(c.operation(harness.source), c.expected);
    }
}

TEST(GmailSource, ReadsProfileLabelsAndInboxCountWithTheCallersPriority) {
    SourceHarness harness;
    harness.gmail->profileAnswer = GmailProfile{
        .emailAddress = "ann@example.com", .messagesTotal = 12, .threadsTotal = std::nullopt, .historyId = "4711"};
    // The types differ on purpose: only the exact text "system" marks a system label. A missing
    // type and "System" with a capital both give a user label.
    harness.gmail->labelAnswer = {
        GmailLabel{.id = "INBOX", .name = "INBOX", .type = "system", .messageListVisibility = {},
                   .labelListVisibility = {}, .threadsTotal = 42},
        GmailLabel{.id = "Label_1", .name = "Trips", .type = "user", .messageListVisibility = {},
                   .labelListVisibility = {}, .threadsTotal = {}},
        GmailLabel{.id = "Label_2", .name = "Old", .type = std::nullopt, .messageListVisibility = {},
                   .labelListVisibility = {}, .threadsTotal = {}},
        GmailLabel{.id = "Label_3", .name = "Odd", .type = "System", .messageListVisibility = {},
                   .labelListVisibility = {}, .threadsTotal = {}},
    };

    EXPECT_EQ(harness.run(harness.source.profile(SyncPriority::sync)),
              (RemoteProfile{.email = "ann@example.com", .historyID = "4711", .threadsTotal = std::nullopt}));
    EXPECT_EQ(harness.run(harness.source.labels(SyncPriority::background)),
              (std::vector<RemoteLabel>{{"INBOX", "INBOX", true},
                                        {"Label_1", "Trips", false},
                                        {"Label_2", "Old", false},
                                        {"Label_3", "Odd", false}}));
    // The count comes from asking for the single label INBOX, not from the label list, which is
    // why the third recorded call below carries that id.
    EXPECT_EQ(harness.run(harness.source.inboxThreadCount(SyncPriority::background)), 42);
    EXPECT_EQ(harness.run(harness.source.createLabel("Spaces/Work", SyncPriority::userInitiated)),
              (RemoteLabel{"Label_9", "Spaces/Work", false}));

    const std::vector<SourceScriptedGmail::Call> calls = harness.gmail->calls();
    // The operations ran one after another, so the indexes are fixed: profile, labels, label,
    // createLabel.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].priority, GmailPriority::sync);
    EXPECT_EQ(calls[1].priority, GmailPriority::background);
    EXPECT_EQ(calls[2].ids, GmailSourceStrings{"INBOX"});
    EXPECT_EQ(calls[3].priority, GmailPriority::userInitiated);

    // Without a total the count is unknown and comes back empty rather than as zero, which would
    // claim an empty inbox.
    harness.gmail->labelAnswer[0].threadsTotal = std::nullopt;
    EXPECT_EQ(harness.run(harness.source.inboxThreadCount(SyncPriority::sync)), std::nullopt);
}

// An address is verified if it is the primary one or if its status is exactly "accepted". Being
// primary wins over the status: the first identity is "pending" and still counts as verified.
TEST(GmailSource, TurnsSendAsIdentitiesIntoAddressesVerifiedByGmail) {
    SourceHarness harness;
    const auto identity = [](std::string email, std::optional<bool> primary, std::optional<std::string> status) {
        return GmailSendAs{.sendAsEmail = std::move(email), .displayName = "Ann", .signature = "<b>Ann</b>",
                           .isPrimary = primary, .isDefault = std::nullopt, .replyToAddress = std::nullopt,
                           .verificationStatus = std::move(status)};
    };
    // The five identities cover primary with "pending", "accepted", "pending", no status, and
    // "Accepted" with a capital. Only the first two come out verified, in line with
    // `expectedVerified` below.
    harness.gmail->sendAsAnswer = {
        identity("ann@example.com", true, "pending"),  identity("alias@example.com", false, "accepted"),
        identity("pending@example.com", std::nullopt, "pending"), identity("bare@example.com", false, std::nullopt),
        identity("case@example.com", false, "Accepted"),
    };
    harness.gmail->sendAsAnswer[1].isDefault = true;
    harness.gmail->sendAsAnswer[1].replyToAddress = "desk@example.com";

    const std::vector<SendAsAddress> addresses =
        harness.run(harness.source.sendAsAddresses("acct-1", SyncPriority::sync));
    ASSERT_EQ(addresses.size(), 5u);
    // The account id comes from the caller, not from Gmail, and an absent default flag reads as
    // false.
    EXPECT_EQ(addresses[0], (SendAsAddress{.accountID = "acct-1", .email = "ann@example.com", .displayName = "Ann",
                                           .replyTo = std::nullopt, .isPrimary = true, .isDefault = false,
                                           .isVerified = true, .position = 0}));
    EXPECT_EQ(addresses[1], (SendAsAddress{.accountID = "acct-1", .email = "alias@example.com", .displayName = "Ann",
                                           .replyTo = "desk@example.com", .isPrimary = false, .isDefault = true,
                                           .isVerified = true, .position = 0}));
    const bool expectedVerified[] = {true, true, false, false, false};
    for (std::size_t index = 0; index < addresses.size(); ++index) {
        SCOPED_TRACE(addresses[index].email);
        EXPECT_EQ(addresses[index].isVerified, expectedVerified[index]);
        // The position stays 0 for all five, so it does not carry Gmail's order; that order is
        // kept by the vector alone.
        EXPECT_EQ(addresses[index].position, 0);
    }
}

// With the standard plan one thread listing is enough: the head size, here 3, is passed straight
// on as the page size, and the ids keep the order of the answer.
TEST(GmailSource, ListsTheInboxHeadAsThreads) {
    SourceHarness harness(GmailQuota::standard(), 3);
    harness.gmail->threadPage.threads = std::vector<GmailThreadRef>{{"t9", {}, "5"}, {"t4", {}, "3"}};
    EXPECT_EQ(harness.run(harness.source.inboxHead(SyncPriority::sync)),
              (GmailSource::InboxHead{.ids = {"t9", "t4"}, .byMessage = false}));
    const GmailListQuery expected{.labelIDs = {"INBOX"}, .query = {}, .maxResults = 3, .pageToken = {}};
    EXPECT_EQ(harness.gmail->calls().at(0).query, expected);

    // A page without a thread list is an empty inbox, not an error.
    harness.gmail->threadPage = {};
    EXPECT_EQ(harness.run(harness.source.inboxHead(SyncPriority::sync)), GmailSource::InboxHead{});
}

// With the conservative plan the head is found through messages. The list comes newest first, so
// the first message seen of each thread stands for it, and its message id is what the head keeps.
TEST(GmailSource, ListsTheInboxHeadByNewestMessageOfEachThread) {
    SourceHarness harness(GmailQuota::conservative(), 3);
    // Walking the list: m9 opens t1, m8 and m6 repeat it, m7 has no thread and is skipped, m5
    // opens t2 and m4 opens t3. The head of 3 is then full, so m3 of t4 is left out.
    harness.gmail->messagePage.messages = std::vector<GmailMessageRef>{
        sourceMessageRef("m9", "t1"), sourceMessageRef("m8", "t1"), sourceMessageRef("m7", std::nullopt),
        sourceMessageRef("m6", "t1"), sourceMessageRef("m5", "t2"), sourceMessageRef("m4", "t3"),
        sourceMessageRef("m3", "t4"),
    };
    EXPECT_EQ(harness.run(harness.source.inboxHead(SyncPriority::sync)),
              (GmailSource::InboxHead{.ids = {"m9", "m5", "m4"}, .byMessage = true}));
    // The page asks for 500 messages although the head holds 3 threads, because many messages can
    // fall into one thread. A page of 3 would have given t1 alone here.
    const GmailListQuery expected{.labelIDs = {"INBOX"}, .query = {}, .maxResults = 500, .pageToken = {}};
    EXPECT_EQ(harness.gmail->calls().at(0).query, expected);

    // Fewer threads than the head holds give fewer ids.
    harness.gmail->messagePage.messages->resize(4);
    // The refs left are m9, m8, m7 and m6: three of t1 and one without a thread, so only m9
    // remains.
    EXPECT_EQ(harness.run(harness.source.inboxHead(SyncPriority::sync)).ids, GmailSourceStrings{"m9"});
}

TEST(GmailSource, FetchesThreadsKeepingMissingFailedAndThrottledApart) {
    SourceHarness harness;
    // Outcomes belong to the requested ids by position. Four outcomes for five ids: t1 is read, t2
    // is not found, t3 is throttled, t4 fails on the server and t5 gets nothing.
    harness.gmail->threadOutcomes = {
        sourceWireThread("t1", {sourceWireMessage("m2", "t1", {"INBOX"}, 2000), sourceWireMessage("m1", "t1", {}, 1000),
                                sourceWireMessage("d1", "t1", {"DRAFT"}, 3000)}),
        GmailError::notFound(),
        GmailError::rateLimited(std::nullopt),
        GmailError::server(500),
    };
    const FetchedThreads fetched =
        harness.run(harness.source.fetchThreads({"t1", "t2", "t3", "t4", "t5"}, SyncPriority::sync));

    ASSERT_EQ(fetched.threads.size(), 1u);
    EXPECT_EQ(fetched.threads[0].id, "t1");
    EXPECT_EQ(fetched.threads[0].historyID, "77");
    EXPECT_TRUE(fetched.threads[0].isComplete);
    ASSERT_EQ(fetched.threads[0].messages.size(), 2u);  // the draft is not kept, the rest oldest first
    EXPECT_EQ(fetched.threads[0].messages[0].id, "m1");
    // A thread Gmail no longer has is reported apart from failures, so a caller can tell "gone"
    // from "try again".
    EXPECT_EQ(fetched.missing, GmailSourceStrings{"t2"});
    EXPECT_EQ(fetched.failed, 2);  // t5 had no result: neither missing nor failed
    // A throttled thread is counted twice over: listed here and included in `failed`, where t3 and
    // t4 make the 2.
    EXPECT_EQ(fetched.rateLimited, GmailSourceStrings{"t3"});
    EXPECT_EQ(fetched.problem, SyncProblem::rateLimited);
    EXPECT_EQ(harness.gmail->calls().at(0).what, "threads:metadata");
}

TEST(GmailSource, FetchesMessagesMergingTheMostSevereProblem) {
    SourceHarness harness;
    // Only m1 is kept. m2 has no thread and m3 is spam, so both are dropped silently; m4 is not
    // found and does not count as failed. The 502 for m5 is the one failure, and a server error
    // raises no problem.
    harness.gmail->messageOutcomes = {
        sourceWireMessage("m1", "t1"),
        sourceWireMessage("m2", std::nullopt),
        sourceWireMessage("m3", "t3", {"SPAM"}),
        GmailError::notFound(),
        GmailError::server(502),
    };
    const GmailSource::FetchedMessages fetched =
        harness.run(harness.source.fetchMessages({"m1", "m2", "m3", "m4", "m5"}, SyncPriority::sync));
    ASSERT_EQ(fetched.messages.size(), 1u);
    EXPECT_EQ(fetched.messages[0].threadID, "t1");
    EXPECT_EQ(fetched.failed, 1);
    EXPECT_EQ(fetched.problem, std::nullopt);
    EXPECT_EQ(harness.gmail->calls().at(0).what, "messages:metadata");

    // A batch reports one problem, the most severe of its failures. Rank decides before order: a
    // refusal listed first beats throttling after it, while a daily limit listed second beats
    // throttling before it. Only between equals does the later one win.
    const struct {
        const char* name;
        std::vector<GmailError> failures;
        std::optional<SyncProblem> expected;
    } cases[] = {
        {"equal severity, the later one", {sourceRefusal("insufficientPermissions"), sourceRefusal("domainPolicy")},
         SyncProblem::blockedByAdmin},
        {"refused outranks throttling", {sourceRefusal("somethingElse"), GmailError::rateLimited(3s)},
         SyncProblem::refused},
        {"daily limit outranks throttling", {GmailError::rateLimited(std::nullopt), sourceRefusal("dailyLimitExceeded")},
         SyncProblem::dailyLimit},
        {"a refusal other than 403 is no problem", {GmailError::api(400, "badRequest", "no")}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the outcomes left by the previous row. The request then repeats the id "m" once
        // per failure, since an outcome without a matching id would not be looked at: two failures
        // need two ids.
        harness.gmail->messageOutcomes.assign(c.failures.begin(), c.failures.end());
        const GmailSource::FetchedMessages failed =
            harness.run(harness.source.fetchMessages(GmailSourceStrings(c.failures.size(), "m"), SyncPriority::sync));
        EXPECT_EQ(failed.failed, static_cast<int>(c.failures.size()));
        EXPECT_EQ(failed.problem, c.expected);
    }
}

// With nothing to fetch, each operation returns its empty result without a request, so no quota is
// spent. A thread with an empty message list and a query without text count as nothing too.
TEST(GmailSource, EmptyBatchesAskGmailNothing) {
    SourceHarness harness;
    EXPECT_EQ(harness.run(harness.source.fetchThreads({}, SyncPriority::sync)), FetchedThreads{});
    EXPECT_EQ(harness.run(harness.source.fetchMessages({}, SyncPriority::sync)), GmailSource::FetchedMessages{});
    EXPECT_EQ(harness.run(harness.source.fetchInboxHead({}, true, SyncPriority::sync)),
              GmailSource::FetchedInboxHead{});
    EXPECT_EQ(harness.run(harness.source.fetchBodies({{"t1", {}}}, SyncPriority::sync)), GmailSource::FetchedBodies{});
    EXPECT_EQ(harness.run(harness.source.searchThreads(SearchQuery{}, 10, SyncPriority::userInitiated)),
              std::vector<RemoteThreadRef>{});
    EXPECT_TRUE(harness.gmail->calls().empty());
}

// The flag passed to `fetchInboxHead` says what the ids are and must match `byMessage` of the head
// they came from: true for message ids, false for thread ids.
TEST(GmailSource, FetchesTheInboxHeadByMessageAsIncompleteThreads) {
    SourceHarness harness;
    harness.gmail->messageOutcomes = {sourceWireMessage("m9", "t1"), GmailError::rateLimited(std::nullopt),
                                      sourceWireMessage("m4", "t3")};
    const GmailSource::FetchedInboxHead head =
        harness.run(harness.source.fetchInboxHead({"m9", "m5", "m4"}, true, SyncPriority::sync));
    // The throttled m5 is counted as failed and leaves no gap, so m4 becomes the second thread.
    ASSERT_EQ(head.threads.size(), 2u);
    EXPECT_EQ(head.failed, 1);
    EXPECT_EQ(head.threads[0].id, "t1");
    // One message does not show the state of its whole thread, so there is no history id and the
    // thread is marked incomplete. Code using it must not take the other messages as deleted.
    EXPECT_EQ(head.threads[0].historyID, std::nullopt);
    EXPECT_FALSE(head.threads[0].isComplete);
    ASSERT_EQ(head.threads[0].messages.size(), 1u);
    EXPECT_EQ(head.threads[0].messages[0].id, "m9");
    EXPECT_EQ(head.threads[1].id, "t3");

    // By thread the answers are whole. The missing t2 does not count as failed, so only the 500
    // for t3 makes up the 1.
    harness.gmail->threadOutcomes = {sourceWireThread("t1", {sourceWireMessage("m9", "t1")}), GmailError::notFound(),
                                     GmailError::server(500)};
    const GmailSource::FetchedInboxHead whole =
        harness.run(harness.source.fetchInboxHead({"t1", "t2", "t3"}, false, SyncPriority::sync));
    ASSERT_EQ(whole.threads.size(), 1u);
    EXPECT_TRUE(whole.threads[0].isComplete);
    EXPECT_EQ(whole.failed, 1);
}

// A scope becomes either a label filter or a search text, never both; "all" uses neither. The
// caller's page size and token are passed on as they are.
TEST(GmailSource, ListsThreadRefsOfEachScope) {
    const struct {
        const char* name;
        ThreadScope scope;
        GmailListQuery expected;
    } cases[] = {
        {"label", {ThreadScope::Label{"Label_7"}}, {{"Label_7"}, std::nullopt, 50, "page-2", false}},
        {"recent", {ThreadScope::Recent{30}}, {{}, "newer_than:30d", 50, "page-2", false}},
        {"inbox", {ThreadScope::Inbox{}}, {{"INBOX"}, std::nullopt, 50, "page-2", false}},
        {"all", {ThreadScope::All{}}, {{}, std::nullopt, 50, "page-2", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceHarness harness;
        // The second thread has no history id, which must stay empty in the result. The page token
        // of the answer is returned so that the caller can ask for the next page.
        harness.gmail->threadPage = GmailThreadPage{
            .threads = std::vector<GmailThreadRef>{{"t2", "hi", "12"}, {"t1", {}, {}}},
            .nextPageToken = "page-3",
            .resultSizeEstimate = {}};
        const GmailSource::ThreadRefPage page =
            harness.run(harness.source.threadRefs(c.scope, "page-2", 50, SyncPriority::background));
        EXPECT_EQ(page, (GmailSource::ThreadRefPage{.refs = {{"t2", "12"}, {"t1", std::nullopt}},
                                                    .nextPageToken = "page-3"}));
        EXPECT_EQ(harness.gmail->calls().at(0).query, c.expected);
        EXPECT_EQ(harness.gmail->calls().at(0).priority, GmailPriority::background);
    }
}

TEST(GmailSource, SearchesOnePageOfMessagesForDistinctThreads) {
    const SearchQuery query("\"train times\" is:unread");
    // Messages are searched but threads are wanted, so the page is larger than the limit. These
    // sizes fit twice the limit held between 50 and 500: 20 is raised to 50, 200 stays, and 600 is
    // cut to 500.
    const struct {
        std::int64_t limit;
        std::int64_t pageSize;
    } sizes[] = {{10, 50}, {100, 200}, {300, 500}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.limit);
        SourceHarness harness;
        harness.run(harness.source.searchThreads(query, size.limit, SyncPriority::userInitiated));
        // Copied, not bound by reference, because the vector it is taken from is gone after this
        // statement.
        const SourceScriptedGmail::Call call = harness.gmail->calls().at(0);
        EXPECT_EQ(call.query, (GmailListQuery{{}, "\"train times\" is:unread", size.pageSize, std::nullopt, false}));
        EXPECT_EQ(call.priority, GmailPriority::userInitiated);
    }

    SourceHarness harness;
    // With a limit of 2: m1 gives t5, m2 has no thread, m3 repeats t5, and m4 gives t2 and fills
    // the limit, so t8 is left out. Message refs carry no thread history id, hence the empty ones
    // in the result.
    harness.gmail->messagePage.messages =
        std::vector<GmailMessageRef>{sourceMessageRef("m1", "t5"), sourceMessageRef("m2", std::nullopt),
                                     sourceMessageRef("m3", "t5"), sourceMessageRef("m4", "t2"),
                                     sourceMessageRef("m5", "t8")};
    EXPECT_EQ(harness.run(harness.source.searchThreads(query, 2, SyncPriority::userInitiated)),
              (std::vector<RemoteThreadRef>{{"t5", std::nullopt}, {"t2", std::nullopt}}));
    // A limit of zero is answered without asking Gmail, so the call count below is still 1.
    EXPECT_TRUE(harness.run(harness.source.searchThreads(query, 0, SyncPriority::userInitiated)).empty());
    EXPECT_EQ(harness.gmail->calls().size(), 1u);
}

// Threads wanting one message share a message batch, and threads wanting several are fetched
// whole. Here m1, m2 and m3 go by message and t4, t5 and t6 by thread, while t0 wants nothing and
// is left out of both.
TEST(GmailSource, FetchesBodiesOfSingleMessagesFirstThenOfWholeThreads) {
    SourceHarness harness;
    GmailMessage spam = sourceFullMessage("m1", "t1");
    spam.labelIds = {"SPAM"};
    harness.gmail->messageOutcomes = {spam, GmailError::rateLimited(1s), GmailError::notFound()};
    // The first message of t4 names no thread and takes the id of the thread it came in, hence
    // "m40@t4" below. m41 was not asked for and is dropped.
    harness.gmail->threadOutcomes = {
        sourceWireThread("t4", {sourceFullMessage("m40", std::nullopt), sourceFullMessage("m41", "t4"),
                                sourceFullMessage("m42", "t4")}),
        sourceRefusal("insufficientPermissions"),
        GmailError::rateLimited(std::nullopt),
    };
    const GmailSource::FetchedBodies bodies = harness.run(harness.source.fetchBodies(
        {{"t1", {"m1"}}, {"t4", {"m42", "m40"}}, {"t0", {}}, {"t2", {"m2"}}, {"t5", {"m50", "m51"}}, {"t3", {"m3"}},
         {"t6", {"m60", "m61"}}},
        SyncPriority::userInitiated));

    GmailSourceStrings ids;
    for (const RemoteMessage& message : bodies.messages) ids.push_back(message.id + "@" + message.threadID);
    // Spam is kept here; thread messages come in the thread's order, the unwanted one left out.
    EXPECT_EQ(ids, (GmailSourceStrings{"m1@t1", "m40@t4", "m42@t4"}));
    // Throttling is reported by message id even when a whole thread was refused: t6 stands for
    // both m60 and m61. The missing m3 and the refused messages of t5 are not listed.
    EXPECT_EQ(bodies.rateLimited, (std::set<std::string>{"m2", "m60", "m61"}));
    // Both batches feed one problem: the refusal outranks the later throttling.
    EXPECT_EQ(bodies.problem, SyncProblem::missingPermission);

    const std::vector<SourceScriptedGmail::Call> calls = harness.gmail->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The two batches run at the same time, so either may be recorded first. The loop tells them
    // apart by name instead of by index.
    for (const SourceScriptedGmail::Call& call : calls) {
        if (call.what == "messages:full") {
            EXPECT_EQ(call.ids, (GmailSourceStrings{"m1", "m2", "m3"}));
        } else {
            EXPECT_EQ(call.what, "threads:full");
            EXPECT_EQ(call.ids, (GmailSourceStrings{"t4", "t5", "t6"}));
        }
        EXPECT_EQ(call.priority, GmailPriority::userInitiated);
    }
}

// What a thread's answer lacks is not delivered, so the loader retries it: a message without its
// payload, and a thread whose answer could not be read at all, whose messages are asked for one
// by one so that the readable ones still come.
TEST(GmailSource, BodiesAThreadAnswerLacksAreNotDeliveredAndAnUnreadableThreadIsAskedByMessage) {
    SourceHarness harness;
    harness.gmail->threadOutcomes = {GmailError::invalidResponse("GmailThread at messages[1].payload"),
                                     sourceWireThread("t2", {sourceFullMessage("m20", "t2"), sourceWireMessage("m21", "t2")})};
    harness.gmail->messageOutcomes = {sourceFullMessage("m10", "t1"), GmailError::invalidResponse("GmailMessage")};
    const GmailSource::FetchedBodies bodies =
        harness.run(harness.source.fetchBodies({{"t1", {"m11", "m10"}}, {"t2", {"m21", "m20"}}}, SyncPriority::sync));

    GmailSourceStrings ids;
    for (const RemoteMessage& message : bodies.messages) ids.push_back(message.id);
    // Messages from the thread batch come before those from the second, message by message
    // attempt. The unreadable answers leave neither a throttled id nor a problem behind.
    EXPECT_EQ(ids, (GmailSourceStrings{"m20", "m10"}));
    EXPECT_TRUE(bodies.rateLimited.empty());
    EXPECT_EQ(bodies.problem, std::nullopt);
    const std::vector<SourceScriptedGmail::Call> calls = harness.gmail->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The indexes are fixed here: both threads want two messages, so no message batch runs
    // alongside, and the message request for t1 can follow only once its thread answer has proved
    // unreadable.
    EXPECT_EQ(calls[0].what, "threads:full");
    EXPECT_EQ(calls[0].ids, (GmailSourceStrings{"t1", "t2"}));
    EXPECT_EQ(calls[1].what, "messages:full");
    EXPECT_EQ(calls[1].ids, (GmailSourceStrings{"m11", "m10"}));
}

// t1 goes into the message batch, which fails at once, while t2 goes into the thread batch, which
// would wait a minute. The error reported must be that of the failed batch, not the cancellation
// it causes in the other.
TEST(GmailSource, AFailedBodyBatchCancelsTheOtherAndThrowsItsError) {
    SourceHarness harness;
    harness.gmail->fullMessagesFailure = GmailError::needsReauth();
    harness.gmail->fullThreadsDelay = 60s;
    EXPECT_EQ(sourceOutcome(harness.source.fetchBodies({{"t1", {"m1"}}, {"t2", {"m2", "m3"}}}, SyncPriority::sync)),
              syncErrorOutcome(SyncError::Case::needsReauth));
    // Read directly after the operation has ended, so it is 1 only if the cancelled batch was
    // unwound before the error came out. Nothing of the operation may keep running behind the
    // caller.
    EXPECT_EQ(harness.gmail->cancelledWaits.load(), 1);
}

TEST(GmailSource, ReadsChangePagesAndAttachments) {
    SourceHarness harness;
    const auto record = [](std::string id) {
        return GmailHistoryRecord{.id = std::move(id),
                                  .messagesAdded = std::vector<GmailHistoryMessage>{{sourceMessageRef("m" + id, "t1")}},
                                  .messagesDeleted = {}, .labelsAdded = {}, .labelsRemoved = {}};
    };
    harness.gmail->historyPage = GmailHistoryPage{
        .history = std::vector<GmailHistoryRecord>{record("101"), record("105")}, .nextPageToken = "next",
        .historyId = "120"};
    // While more pages follow, the marker is the id of the last record on this page, 105, and not
    // the 120 of the whole answer. Saving 120 here would skip the changes on the pages still to
    // come.
    const ChangePage middle = harness.run(harness.source.changes("100", "cursor-1", SyncPriority::sync));
    EXPECT_EQ(middle.nextCursor, "next");
    EXPECT_EQ(middle.marker, "105");
    EXPECT_EQ(harness.gmail->calls().at(0).ids, (GmailSourceStrings{"100", "cursor-1"}));

    // On the last page nothing is left to skip, so the marker moves on to 120.
    harness.gmail->historyPage.nextPageToken = std::nullopt;
    EXPECT_EQ(harness.run(harness.source.changes("100", std::nullopt, SyncPriority::sync)).marker, "120");
    // An answer without records, token or history id gives no marker, leaving the caller without a
    // new position to store.
    harness.gmail->historyPage = GmailHistoryPage{};
    const ChangePage empty = harness.run(harness.source.changes("100", std::nullopt, SyncPriority::sync));
    EXPECT_EQ(empty.marker, std::nullopt);
    EXPECT_EQ(empty.nextCursor, std::nullopt);

    // Compared with its explicit length, so that the leading zero byte and everything after it
    // must survive.
    EXPECT_EQ(harness.run(harness.source.fetchAttachment("m1", "att-1", SyncPriority::userInitiated)),
              std::string("\x00\xffPDF", 5));
}

// The practice mailbox answers through the live client's decoding; the source reads it unchanged.
TEST(GmailSource, ReadsThePracticeMailboxOnBothHeadPaths) {
    auto gmail = std::make_shared<InMemoryGmail>("ann@example.com", nullptr, systemClock());
    // t1 has two inbox messages, t2 has one, and t3 has only a sent message. The inbox thus holds
    // two threads, although the newest message of all, m4, belongs to the third.
    gmail->load({detail::fixtureMessage("m1", "t1", {"INBOX"}, 1000), detail::fixtureMessage("m2", "t1", {"INBOX"}, 2000),
                 detail::fixtureMessage("m3", "t2", {"INBOX"}, 3000), detail::fixtureMessage("m4", "t3", {"SENT"}, 4000)});
    const SyncConfiguration configuration = SyncConfiguration::standard(std::nullopt);
    // The harness always builds the scripted Gmail, so this test needs its own way onto the pool.
    // The generic parameter accepts awaitables of every result type.
    const auto runOnPool = [](auto work) { return blockOn(AsyncRuntime::shared().workers(), std::move(work)); };

    const GmailSource byThreads(gmail, GmailSyncPlan(GmailQuota::standard(), configuration), 5);
    const GmailSource::InboxHead threadHead = runOnPool(byThreads.inboxHead(SyncPriority::sync));
    EXPECT_FALSE(threadHead.byMessage);
    EXPECT_EQ(threadHead.ids.size(), 2u);
    const GmailSource::FetchedInboxHead threads =
        runOnPool(byThreads.fetchInboxHead(threadHead.ids, false, SyncPriority::sync));
    EXPECT_EQ(threads.failed, 0);
    ASSERT_EQ(threads.threads.size(), 2u);

    // Same mailbox and configuration as above; only the quota plan differs, and that alone
    // switches the head to messages.
    const GmailSource byMessages(gmail, GmailSyncPlan(GmailQuota::conservative(), configuration), 5);
    const GmailSource::InboxHead messageHead = runOnPool(byMessages.inboxHead(SyncPriority::sync));
    EXPECT_TRUE(messageHead.byMessage);
    // Newest first: m3 at 3000 stands for t2 and m2 at 2000 for t1. m1 is an older message of t1
    // and is passed over.
    EXPECT_EQ(messageHead.ids, (GmailSourceStrings{"m3", "m2"}));
    const GmailSource::FetchedInboxHead messages =
        runOnPool(byMessages.fetchInboxHead(messageHead.ids, true, SyncPriority::sync));
    ASSERT_EQ(messages.threads.size(), 2u);
    EXPECT_EQ(messages.threads[1].id, "t1");
    EXPECT_EQ(messages.threads[1].messages.at(0).id, "m2");

    // The mailbox never gave out this token and refuses it, and the source reports that as an
    // expired cursor, as it does for a 400 from the scripted Gmail.
    EXPECT_EQ(sourceOutcome(byThreads.threadRefs(ThreadScope{ThreadScope::All{}}, "stale", 10, SyncPriority::background)),
              "SyncSourceError cursorExpired");
}

}  // namespace
}  // namespace velmo
