/*
 * Runs the requests of InMemoryGmail from call to answer through the GmailAPI interface and checks
 * answers, errors and the call log. Service supplies a small known mailbox and runs a coroutine to
 * its end on the test's own thread, with virtual time, so dates and waits come out exact. Many
 * expected numbers follow from its starting point: the history id is 1003 after loading, and each
 * change to the mail adds one. The last test does without Service and uses real threads and the
 * system clock, because it is about the order in which concurrent callers pass the gate.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/gmail/gmail_error.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/in_memory_gmail_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using InMemoryGmailRequestsStrings = std::vector<std::string>;
using InMemoryGmailRequestsMessage = InMemoryGmail::Message;

// A service on virtual time, with requests run to their end on the test's thread. Its mailbox:
// thread t1 with m1 (inbox, unread, one file) and m2, thread t2 with m3 (archived).
class Service {
public:
    // Only m2 gets a date of its own, a minute past kFixtureDate. That gives the newest-first
    // lists a definite head: m2 among the messages and t1 among the threads.
    Service() {
        InMemoryGmailRequestsMessage first = detail::fixtureMessage("m1", "t1", {"INBOX", "UNREAD"});
        first.files = {InMemoryGmail::File{"Agenda.txt", "text/plain", "09:00 Welcome\n", std::nullopt}};
        gmail.load({std::move(first), detail::fixtureMessage("m2", "t1", {"INBOX"}, detail::kFixtureDate + 60'000),
                    detail::fixtureMessage("m3", "t2", {"CATEGORY_UPDATES"})});
    }

    template <class T>
    T run(asio::awaitable<T> request) {
        return main.run(std::move(request));
    }

    // The order of these members matters: the clock is built on the executor's context, the
    // service takes its time and sleep from the clock, and api refers to the service. Destruction
    // runs the other way round, so the service goes before what it uses.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    InMemoryGmail gmail{"ann@example.com", nullptr, clock.clock(), clock.sleep()};
    // The tests call through the interface, so its overloads and default arguments are exercised
    // as a client would use them.
    GmailAPI& api = gmail;
};

GmailListQuery listQuery(std::optional<std::string> pageToken = std::nullopt) {
    return GmailListQuery{.labelIDs = {}, .query = std::nullopt, .maxResults = std::nullopt, .pageToken = pageToken};
}

// ADD_FAILURE records the error's label but does not stop the test; std::get then throws and ends
// it. The reference points into the outcome, which must stay alive while it is used.
template <class Record>
const Record& success(const GmailOutcome<Record>& outcome) {
    if (const auto* error = std::get_if<GmailError>(&outcome)) ADD_FAILURE() << "failed: " << error->logLabel();
    return std::get<Record>(outcome);
}

TEST(InMemoryGmailRequests, AnswersEveryOperationThroughTheLiveDecodingAndLogsItsText) {
    Service service;
    GmailAPI& api = service.api;

    const GmailProfile profile = service.run(api.profile());
    // Address, three messages, two threads, and the history id that loading left behind.
    EXPECT_EQ(profile, (GmailProfile{"ann@example.com", 3, 2, "1003"}));
    const auto labels = service.run(api.labels());
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels.front().id, "INBOX");
    EXPECT_TRUE(labels.front().isSystem());

    const GmailLabel created = service.run(api.createLabel("Trips"));
    EXPECT_EQ(created.id, "Label_1");
    EXPECT_EQ(created.type, "user");
    // Two messages are in the inbox, but both belong to t1, so the label counts one thread.
    EXPECT_EQ(service.run(api.label("INBOX", GmailPriority::sync)).threadsTotal, 1);
    EXPECT_EQ(service.run(api.renameLabel("Label_1", "Travel", GmailPriority::userInitiated)).name, "Travel");
    service.run(api.deleteLabel("Label_1", GmailPriority::userInitiated));

    const GmailThreadPage threads = service.run(api.listThreads(listQuery()));
    EXPECT_EQ(threads.resultSizeEstimate, 2);
    EXPECT_EQ(threads.threads->front().id, "t1");
    const GmailThread thread = service.run(api.thread("t1", GmailThreadFormat::full));
    ASSERT_EQ(thread.messages->size(), 2u);
    EXPECT_EQ(thread.messages->front().payload->header("Subject"), "Train times");
    // The same id twice gives two outcomes; a batch does not merge repeated ids.
    EXPECT_EQ(service.run(api.threads({"t2", "t2"}, GmailThreadFormat::minimal)).size(), 2u);
    EXPECT_EQ(service.run(api.modifyThread("t2", {"STARRED"}, {})).messages->front().labelIds,
              (InMemoryGmailRequestsStrings{"CATEGORY_UPDATES", "STARRED"}));
    // Takes back the star set just before, so t2 has its first label alone again before it goes to
    // the trash.
    EXPECT_EQ(service.run(api.modifyThreads({{"t2", {}, {"STARRED"}}}, GmailPriority::userInitiated)).size(), 1u);
    EXPECT_EQ(service.run(api.trashThread("t2")).messages->front().labelIds, (InMemoryGmailRequestsStrings{"CATEGORY_UPDATES", "TRASH"}));
    // Untrashing removes only TRASH and keeps the labels the thread had.
    EXPECT_EQ(service.run(api.untrashThread("t2")).messages->front().labelIds, InMemoryGmailRequestsStrings{"CATEGORY_UPDATES"});

    const GmailMessagePage page = service.run(api.listMessages(listQuery()));
    EXPECT_EQ(page.messages->front().id, "m2");
    const GmailMessage raw = service.run(api.message("m1", GmailMessageFormat::raw));
    // The raw format fills no raw field here; it answers with the headers, as metadata does.
    EXPECT_FALSE(raw.raw.has_value());
    EXPECT_EQ(raw.payload->header("Message-ID"), "<m1@example.com>");
    EXPECT_EQ(service.run(api.messages({"m3"}, GmailMessageFormat::metadata)).size(), 1u);
    EXPECT_EQ(service.run(api.send("Subject: Hi\r\n\r\nHello\r\n", std::nullopt)).id, "sent-1");
    EXPECT_EQ(service.run(api.attachment("m1", "file-m1-0")), "09:00 Welcome\n");
    std::vector<double> reports;
    const auto record = [&reports](double fraction) { reports.push_back(fraction); };
    // The overload with an expected size (the file has 14 bytes) and a progress callback gives the
    // same bytes and reports once, at the end, with 1.0.
    EXPECT_EQ(service.run(api.attachment("m1", "file-m1-0", 14, GmailPriority::background, record)),
              "09:00 Welcome\n");
    EXPECT_EQ(reports, std::vector<double>{1.0});
    // The five records since 1003 are the two star changes, the trashing, the untrashing and the
    // sent mail. The label requests added none. That is why the current id below is 1008.
    EXPECT_EQ(service.run(api.history("1003", std::nullopt)).history->size(), 5u);

    const GmailWatchResponse watch = service.run(api.watch("projects/p/topics/t", {"INBOX"}));
    EXPECT_EQ(watch.historyId, "1008");
    // The virtual clock has not moved since the start, so the expiration is exactly seven days
    // after the fixture date.
    EXPECT_EQ(watch.expiration, detail::kFixtureDate + 7 * 86'400'000);
    const auto identities = service.run(api.sendAs(GmailPriority::sync));
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities.front(), (GmailSendAs{"ann@example.com", std::nullopt, std::nullopt, true, true, std::nullopt,
                                               std::nullopt}));

    // Batches log their size rather than their ids, and modifyThreads adds a line for its one
    // item, so that request accounts for two entries. Both attachment overloads log the same text.
    EXPECT_EQ(service.gmail.calls(), (InMemoryGmailRequestsStrings{
                                         "profile",
                                         "labels",
                                         "createLabel:Trips",
                                         "label:INBOX",
                                         "renameLabel:Label_1:Travel",
                                         "deleteLabel:Label_1",
                                         "listThreads",
                                         "thread:t1",
                                         "threads:2",
                                         "modify:t2:+[STARRED]-[]",
                                         "modifyThreads:1",
                                         "modify:t2:+[]-[STARRED]",
                                         "trash:t2",
                                         "untrash:t2",
                                         "listMessages",
                                         "message:m1",
                                         "messages:1",
                                         "send",
                                         "attachment:file-m1-0",
                                         "attachment:file-m1-0",
                                         "history",
                                         "watch",
                                         "sendAs",
                                     }));
}

TEST(InMemoryGmailRequests, FailsBadInputsAfterTheGateLoggedThem) {
    using Request = std::function<asio::awaitable<void>(GmailAPI&)>;
    const GmailError invalidArgument = GmailError::api(400, "invalidArgument", std::nullopt);
    // Each case gives the request, its one log line and the error it must end in. The limits lie
    // close to valid input: "page-3" is well formed but past the end of a list of two threads, "2"
    // lacks only the prefix, and 18446744073709551616 is one more than the largest unsigned 64-bit
    // number.
    const struct {
        const char* name;
        Request request;
        std::string logged;
        GmailError expected;
    } cases[] = {
        {"unknown thread", [](GmailAPI& api) -> asio::awaitable<void> { co_await api.thread("t9", GmailThreadFormat::full); },
         "thread:t9", GmailError::notFound()},
        {"modify an unknown thread",
         [](GmailAPI& api) -> asio::awaitable<void> {
             const std::vector<std::string> none;
             co_await api.modifyThread("t9", none, none);
         }, "modify:t9:+[]-[]",
         GmailError::notFound()},
        {"trash an unknown thread", [](GmailAPI& api) -> asio::awaitable<void> { co_await api.trashThread("t9"); },
         "trash:t9", GmailError::notFound()},
        {"untrash an unknown thread", [](GmailAPI& api) -> asio::awaitable<void> { co_await api.untrashThread("t9"); },
         "untrash:t9", GmailError::notFound()},
        {"unknown message",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.message("m9", GmailMessageFormat::full); },
         "message:m9", GmailError::notFound()},
        {"attachment of an unknown message",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.attachment("m9", "file-m9-0"); },
         "attachment:file-m9-0", GmailError::notFound()},
        {"position beyond the files",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.attachment("m1", "file-m1-1"); },
         "attachment:file-m1-1", GmailError::notFound()},
        {"attachment id of another message",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.attachment("m2", "file-m1-0"); },
         "attachment:file-m1-0", GmailError::notFound()},
        {"unknown label", [](GmailAPI& api) -> asio::awaitable<void> { co_await api.label("Label_9", GmailPriority::sync); },
         "label:Label_9", GmailError::api(404, "notFound", std::nullopt)},
        {"rename an unknown label",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.renameLabel("Label_9", "X", GmailPriority::sync); },
         "renameLabel:Label_9:X", GmailError::notFound()},
        {"delete an unknown label",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.deleteLabel("Label_9", GmailPriority::sync); },
         "deleteLabel:Label_9", GmailError::notFound()},
        {"create an existing name", [](GmailAPI& api) -> asio::awaitable<void> { co_await api.createLabel("INBOX"); },
         "createLabel:INBOX", GmailError::api(409, "aborted", std::nullopt)},
        {"rename to a name in other case",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.renameLabel("Label_1", "inbox", GmailPriority::sync); },
         "renameLabel:Label_1:inbox", GmailError::api(409, "aborted", std::nullopt)},
        {"thread page token past the end",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.listThreads(listQuery("page-3")); }, "listThreads",
         invalidArgument},
        {"message page token without the prefix",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.listMessages(listQuery("2")); }, "listMessages",
         invalidArgument},
        {"history id of letters",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.history("abc", std::nullopt); }, "history",
         invalidArgument},
        {"empty history id", [](GmailAPI& api) -> asio::awaitable<void> { co_await api.history("", std::nullopt); },
         "history", invalidArgument},
        {"negative history id",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.history("-5", std::nullopt); }, "history",
         invalidArgument},
        {"history id beyond 64 bits",
         [](GmailAPI& api) -> asio::awaitable<void> { co_await api.history("18446744073709551616", std::nullopt); },
         "history", invalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for every case, so that its log holds this one request and no label from
        // an earlier case.
        Service service;
        // Becomes Label_1, which the case that renames to "inbox" needs in order to fail on the
        // name and not on an unknown id. Adding it this way is not logged as a request.
        service.gmail.addUserLabel("Trips");
        try {
            service.run(c.request(service.api));
            // Reached only when nothing was thrown; without it a request that wrongly succeeds
            // would pass the error check unnoticed.
            ADD_FAILURE() << "the request succeeded";
        } catch (const GmailError& error) {
            EXPECT_EQ(error, c.expected);
        }
        // The entry is there although the request failed, which shows that inputs are checked
        // after the gate and not before it.
        EXPECT_EQ(service.gmail.calls(), InMemoryGmailRequestsStrings{c.logged});
    }
}

TEST(InMemoryGmailRequests, ReadsHistoryFromAnyUnsignedStartID) {
    // Loading ends at 1003 and the delivery is 1004. A start id itself is excluded, so 1003 gives
    // the one record and 1004 gives none. Starting from zero also gives just one, because loading
    // the mailbox leaves no history records.
    const struct {
        const char* name;
        std::string start;
        std::size_t records;
    } cases[] = {{"the delivery's predecessor", "1003", 1}, {"with a plus sign", "+1003", 1}, {"the current id", "1004", 0},
                 {"minus zero", "-0", 1},                  {"zero", "0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Service service;
        service.gmail.deliver(detail::fixtureMessage("m4", "t3"));
        // The page token has no effect: the answer is complete and names no next page.
        const GmailHistoryPage page = service.run(service.api.history(c.start, "ignored-token"));
        EXPECT_EQ(page.historyId, "1004");
        // A page without records may lack the history list altogether, so a missing list counts as
        // zero.
        EXPECT_EQ(page.history.value_or(std::vector<GmailHistoryRecord>{}).size(), c.records);
        EXPECT_FALSE(page.nextPageToken.has_value());
    }
}

TEST(InMemoryGmailRequests, ForgottenHistoryAnswersOnlyFromTheCurrentIDOn) {
    Service service;
    service.gmail.deliver(detail::fixtureMessage("m4", "t3"));
    // The current id is 1004 at this point. A start at 1003 would need the forgotten record 1004
    // and is too old, while a start at 1004 needs nothing that was forgotten and still works after
    // the next delivery, 1005.
    service.gmail.forgetHistory();
    try {
        service.run(service.api.history("1003", std::nullopt));
        ADD_FAILURE() << "an expired start id was answered";
    } catch (const GmailError& error) {
        EXPECT_EQ(error, GmailError::historyTooOld());
    }
    service.gmail.deliver(detail::fixtureMessage("m5", "t3"));
    const GmailHistoryPage page = service.run(service.api.history("1004", std::nullopt));
    ASSERT_EQ(page.history.value_or(std::vector<GmailHistoryRecord>{}).size(), 1u);
    EXPECT_EQ(page.history->front().id, "1005");
}

TEST(InMemoryGmailRequests, RefusedBodiesFailEveryEntryOfAFullBatchOnly) {
    Service service;
    // Sets no latency but refuses bodies.
    service.gmail.setBodyBehaviour(std::nullopt, true);
    // t9 does not exist, yet it gets the same 403 as t1, because the refusal comes before any id
    // is looked up.
    const auto refused = service.run(service.api.threads({"t1", "t9"}, GmailThreadFormat::full));
    ASSERT_EQ(refused.size(), 2u);
    for (const auto& outcome : refused) {
        EXPECT_EQ(std::get<GmailError>(outcome), GmailError::api(403, "forbidden", std::nullopt));
    }
    // A single thread is served in full even while bodies are refused; only full batches are
    // affected.
    EXPECT_EQ(service.run(service.api.thread("t1", GmailThreadFormat::full)).messages->size(), 2u);
    // A metadata batch does not pass the body gate. It keeps the order and the repeated m1, and
    // the unknown m9 fails in its own place without touching its neighbours.
    const auto metadata = service.run(service.api.messages({"m1", "m9", "m3", "m1"}, GmailMessageFormat::metadata));
    ASSERT_EQ(metadata.size(), 4u);
    EXPECT_EQ(success(metadata[0]).id, "m1");
    EXPECT_EQ(std::get<GmailError>(metadata[1]), GmailError::notFound());
    EXPECT_EQ(success(metadata[2]).id, "m3");
    EXPECT_EQ(success(metadata[3]).id, "m1");
    EXPECT_EQ(service.gmail.calls(), (InMemoryGmailRequestsStrings{"threads:2", "thread:t1", "messages:4"}));

    // Once bodies are served again, the unknown id gets its own notFound and the other one its
    // body.
    service.gmail.setBodyBehaviour(std::nullopt, false);
    const auto served = service.run(service.api.threads({"t9", "t2"}, GmailThreadFormat::full));
    EXPECT_EQ(std::get<GmailError>(served[0]), GmailError::notFound());
    EXPECT_EQ(success(served[1]).messages->front().payload->body->decodedData(), "The 8:14 is gone.");
    // An empty full batch is not an error and gives an empty answer.
    EXPECT_TRUE(service.run(service.api.messages({}, GmailMessageFormat::full)).empty());
}

TEST(InMemoryGmailRequests, WaitsTheBodyLatencyOnceForAFullBatch) {
    Service service;
    service.gmail.setBodyBehaviour(3s, false);
    std::optional<std::size_t> answered;
    // Started with co_spawn rather than Service::run, because the test must look at the request
    // while it is still waiting. The result stays empty until the batch has answered.
    auto request = [&service, &answered]() -> asio::awaitable<void> {
        InMemoryGmailRequestsStrings ids{"m1", "m2"};
        answered = (co_await service.api.messages(std::move(ids), GmailMessageFormat::full)).size();
    };
    asio::co_spawn(service.main.context(), request, asio::detached);
    // Lets the request reach its sleep before the clock moves. If the clock moved first, the three
    // seconds would be counted from a later moment.
    service.main.runUntilIdle();
    service.clock.advance(2s);
    service.main.runUntilIdle();
    EXPECT_FALSE(answered.has_value());
    // Now three seconds have passed in all. A latency charged per message would need six for the
    // two ids, and the answer would still be missing.
    service.clock.advance(1s);
    service.main.runUntilIdle();
    EXPECT_EQ(answered, 2u);
}

TEST(InMemoryGmailRequests, StoresSentMailAsOnlySentInTheGivenOrANewThread) {
    Service service;
    // This mail has CRLF line ends and no thread; the second one uses bare line feeds and joins
    // t1. Both must be parsed alike.
    const GmailMessageRef first = service.run(service.api.send(
        "From: Ann Lee <ann@example.com>\r\nSubject: Lunch\r\n\r\nAt noon?\r\n", std::nullopt));
    EXPECT_EQ(first, (GmailMessageRef{"sent-1", "thread-sent-1", InMemoryGmailRequestsStrings{"SENT"}}));
    const GmailMessageRef second =
        service.run(service.api.send("To: ann@example.com\nMessage-ID: <x1@example.org>\n\nSelf", "t1"));
    EXPECT_EQ(second.id, "sent-2");
    EXPECT_EQ(second.threadId, "t1");

    // Copies the whole map out of the critical section, so the references taken below stay valid
    // while more requests run.
    const auto stored = service.gmail.withState([](const InMemoryGmail::State& state) { return state.messages; });
    const InMemoryGmailRequestsMessage& lunch = stored.at("sent-1");
    EXPECT_EQ(lunch.from, "Ann Lee <ann@example.com>");
    // A missing To header gives an empty recipient.
    EXPECT_EQ(lunch.to, "");
    EXPECT_EQ(lunch.subject, "Lunch");
    EXPECT_EQ(lunch.snippet, "At noon?");
    EXPECT_EQ(lunch.text, "At noon?");
    EXPECT_EQ(lunch.date, detail::kFixtureDate);
    // Gmail would put mail to oneself in the inbox too; the service files it as sent only.
    const InMemoryGmailRequestsMessage& self = stored.at("sent-2");
    // The mail has no From header, so the account's own address takes its place.
    EXPECT_EQ(self.from, "ann@example.com");
    EXPECT_EQ(self.labelIDs, InMemoryGmailRequestsStrings{"SENT"});
    EXPECT_EQ(self.messageID, "x1@example.org");
    // The brackets dropped on storing come back in the rendered header, so the round trip keeps
    // the original value.
    EXPECT_EQ(service.run(service.api.message("sent-2", GmailMessageFormat::metadata)).payload->header("Message-ID"),
              "<x1@example.org>");

    EXPECT_EQ(service.gmail.sent().size(), 2u);
    const GmailHistoryPage history = service.run(service.api.history("1003", std::nullopt));
    // Each sent mail adds a history record, here 1004 and 1005, with the older one first.
    ASSERT_EQ(history.history->size(), 2u);
    EXPECT_EQ(history.history->front().messagesAdded->front().message.id, "sent-1");
    // The first mail opened a thread of its own and the second joined t1, so the two threads
    // became three.
    EXPECT_EQ(service.gmail.threadCount(), 3u);
}

TEST(InMemoryGmailRequests, ParsesRawMessagesWithoutMIMEDecoding) {
    using Parsed = std::map<std::string, std::string>;
    // The entry with the empty name is the body and is expected in every case, even for empty
    // input. In the "lines without a colon" case the headers end at the first blank line; the rest
    // is trimmed at both ends only, so the two blank lines between x and y stay. The byte 0xFF is
    // not valid UTF-8 and becomes the replacement character, EF BF BD.
    const struct {
        const char* name;
        std::string raw;
        Parsed expected;
    } cases[] = {
        {"no blank line is all header", "Subject: Hi\r\nTo: bo@example.com", {{"subject", "Hi"}, {"to", "bo@example.com"}, {"", ""}}},
        {"a leading blank line has no headers", "\r\n\r\nSubject: Hi\r\n\r\nBody", {{"", "Subject: Hi\n\nBody"}}},
        {"folded lines are dropped", "Subject: Part one\r\n  and two\r\n\r\nx", {{"subject", "Part one"}, {"", "x"}}},
        {"the last of a repeated header", "To: a@example.com\nTO:  b@example.com \n\nx", {{"to", "b@example.com"}, {"", "x"}}},
        {"lines without a colon", "Garbage\nX-Tag:\n\n\n  x\n\n\ny  \n", {{"x-tag", ""}, {"", "x\n\n\ny"}}},
        {"encoded words stay", "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n\nx", {{"subject", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?="}, {"", "x"}}},
        {"bad bytes are replaced", "Subject: a\xff\n\nb", {{"subject", "a\xef\xbf\xbd"}, {"", "b"}}},
        {"empty", "", {{"", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InMemoryGmail::parseRawMessage(c.raw), c.expected);
    }
}

TEST(InMemoryGmailRequests, AnswersTheStoredSendAsIdentities) {
    Service service;
    const GmailSendAs alias{"ann@example.org", "Ann", std::nullopt, false, false, std::nullopt, "accepted"};
    // Stored identities replace the built-in answer completely: the account's own address is not
    // added beside the alias, although no entry is marked primary or default.
    service.gmail.setSendAs({alias});
    EXPECT_EQ(service.run(service.api.sendAs(GmailPriority::sync)), std::vector<GmailSendAs>{alias});
}

TEST(InMemoryGmailRequests, ADownloadThatFailsReportsNoProgress) {
    Service service;
    int reports = 0;
    try {
        // m1 has one file, at position 0, so position 7 matches nothing. The closing report of 1.0
        // belongs to a finished download and must not come either.
        service.run(service.api.attachment("m1", "file-m1-7", std::nullopt, GmailPriority::userInitiated,
                                           [&reports](double) { ++reports; }));
        ADD_FAILURE() << "an unknown attachment was served";
    } catch (const GmailError& error) {
        EXPECT_EQ(error, GmailError::notFound());
    }
    EXPECT_EQ(reports, 0);
}

TEST(InMemoryGmailRequests, ListsThreadsNewerThanDaysBeforeTheClock) {
    Service service;
    // Loading adds to the mailbox, so t1 and t2 are still there beside the thread that is eight
    // days older.
    service.gmail.load({detail::fixtureMessage("old", "t-old", {"INBOX"}, detail::kFixtureDate - 8 * 86'400'000)});
    // After a day the seven-day window starts six days before the fixture date. The two fixture
    // threads are one day old and inside it; the old one is nine days old and outside.
    service.clock.advance(24h);
    GmailListQuery week = listQuery();
    week.query = "newer_than:7d";
    const auto refs = *service.run(service.api.listThreads(week)).threads;
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].id, "t1");
    EXPECT_EQ(refs[1].id, "t2");
}

// Eight callers on their own threads arrive at a held service in an order only the arrivals
// decide; each notes its arrival on one strand just before it parks there, so the release must
// let them through in exactly that order.
TEST(InMemoryGmailRequests, ReleasesHeldRequestsFirstInFirstOutUnderEightConcurrentCallers) {
    constexpr int kCallers = 8;
    InMemoryGmail gmail("ann@example.com", nullptr, systemClock());
    GmailAPI& api = gmail;
    // The gate is closed before any caller starts, so none can slip through without queueing.
    gmail.hold();
    asio::thread_pool pool(4);
    // The pool has four threads, but all coroutines run on this strand, one at a time. That is why
    // the two lists below need no lock.
    auto strand = asio::make_strand(pool);
    InMemoryGmailRequestsStrings arrived;   // written on the strand only
    InMemoryGmailRequestsStrings admitted;  // written on the strand only
    std::vector<std::future<void>> done(kCallers);
    std::vector<std::thread> spawners;
    std::mutex doneMutex;
    for (int caller = 0; caller < kCallers; ++caller) {
        spawners.emplace_back([&, caller] {
            const std::string name = "Caller " + std::to_string(caller);
            // The lambda object ends with its spawner thread, possibly while its coroutine is
            // still parked. co_spawn keeps a copy of its own, and the name is captured by value
            // for the same reason.
            auto call = [&api, &arrived, &admitted, name]() -> asio::awaitable<void> {
                arrived.push_back("createLabel:" + name);
                const GmailLabel label = co_await api.createLabel(name);
                admitted.push_back(label.name);
            };
            auto future = asio::co_spawn(strand, call, asio::use_future);
            std::lock_guard lock(doneMutex);
            done[static_cast<std::size_t>(caller)] = std::move(future);
        });
    }
    // After the joins every future is in its place in done, so the loop further down can read the
    // vector without the mutex.
    for (auto& spawner : spawners) spawner.join();
    // Waits until all eight are parked. Releasing earlier would let a late caller meet an open
    // gate, and the test would no longer be about the queue.
    while (gmail.withState([](const InMemoryGmail::State& state) { return state.waiters.size(); }) < kCallers) {
        std::this_thread::yield();
    }
    // A held request is not in the log yet; it is logged when it passes the gate, which is what
    // makes the log a record of admission.
    EXPECT_TRUE(gmail.calls().empty());
    gmail.release();
    // get() also rethrows whatever a caller's request threw. Once all futures are done, nothing
    // appends to the two lists any more and they can be read here.
    for (auto& future : done) future.get();
    pool.join();

    EXPECT_EQ(gmail.calls(), arrived);
    ASSERT_EQ(admitted.size(), static_cast<std::size_t>(kCallers));
    const auto labels = gmail.labelNames();
    for (int i = 0; i < kCallers; ++i) {
        // Labels are numbered in the order the requests passed the gate.
        EXPECT_EQ(labels.at("Label_" + std::to_string(i + 1)), admitted[static_cast<std::size_t>(i)]);
        // The callers must also resume in the order they arrived, not only be logged and numbered
        // in it.
        EXPECT_EQ("createLabel:" + admitted[static_cast<std::size_t>(i)], arrived[static_cast<std::size_t>(i)]);
    }
}

}  // namespace
}  // namespace velmo
