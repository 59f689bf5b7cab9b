// GmailClient's GmailAPI operations over real HTTP to the loopback fake Gmail, on a clock that
// jumps instead of sleeping. The fake's quota runs on the same clock, so its minute and the
// client's pacing measure the same time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/content/mail_builder.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"
#include "core/gmail/detail/gmail_test_support.hpp"
#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_base64url.hpp"
#include "core/gmail/gmail_batch_request_part.hpp"
#include "core/gmail/gmail_batch_response_part.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/sync/gmail_remote_message.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "tools/fake-gmail/fake_gmail_quota.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

// Blocks the test thread until the coroutine has finished on the shared runtime's workers, then
// hands back its value. A GmailError thrown inside comes out here, which is what lets gmailFailure
// catch it around a plain call.
template <class T>
T gmailClientApiRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

using detail::gmailFailure;

// Keeps the order and any repeats of the query parameters, so a comparison with this list fails on
// an extra, missing or moved parameter, not just on a wrong value.
std::vector<std::string> queryNames(const FakeRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.query) names.push_back(name);
    return names;
}

// One canned answer for one request to the path. Once the queued answers are used up, the fake
// goes back to answering from its own mailbox.
FakeAnswer scripted(std::string path, int status, std::string body) {
    return FakeAnswer{.path = std::move(path), .status = status, .body = std::move(body)};
}

// Each test gets its own server, clock and client, with the sample mailbox already in place, so
// labels and messages changed by one test are not seen by another.
class GmailClientOperations : public ::testing::Test {
protected:
    GmailClientOperations() {
        server.mailbox().addSample();
        client = makeClient(server.baseUrl());
    }

    // Builds a client on the shipped configuration with only the test's needs changed. The base
    // must be a valid URL, since the parse result is dereferenced unchecked. A session passed in
    // takes the place of the client's own transport; without one the requests go to the server
    // over HTTP.
    std::unique_ptr<GmailClient> makeClient(const std::string& base, std::shared_ptr<HttpTransport> session = nullptr) {
        auto configuration = GmailClientConfiguration::shipped();
        configuration.baseURL = *Url::parse(base);
        // With no random share in the retry delay, a wait has the same length on every run.
        configuration.retry.jitter = [] { return 0.0; };
        // All three views of time come from the one JumpingClock, so a sleep moves the same time
        // that pacing and retry dates are measured by.
        configuration.clock = GmailClock{clock.uptime(), clock.sleep(), clock.clock()};
        return std::make_unique<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")),
                                             std::move(configuration), std::move(session));
    }

    // Reaches the client through its interface. Tests use the client directly where they need an
    // operation that takes a priority or is not reached through GmailAPI here.
    GmailAPI& api() { return *client; }
    // Returns a copy, so it stays valid when later requests arrive. At least one request must have
    // been made, because back() on an empty list is undefined.
    FakeRequest lastRequest() const { return server.requests().back(); }

    FakeGmailServer server;
    JumpingClock clock;
    // Declared last and so destroyed first, while the server and the clock it was set up with
    // still exist.
    std::unique_ptr<GmailClient> client;
};

TEST_F(GmailClientOperations, SendsInlineUpToTheUploadThresholdAndUploadsAbove) {
    const std::string head = "From: ann@example.com\r\nTo: bea@example.org\r\nSubject: Plans\r\n\r\n";
    // The two sizes sit on either side of the limit: a mail of exactly the threshold still goes
    // inline, and one byte more takes the upload path.
    const struct {
        std::size_t size;
        std::string path;
    } cases[] = {
        {GmailCalls::uploadThreshold, "/gmail/v1/users/me/messages/send"},
        {GmailCalls::uploadThreshold + 1, "/upload/gmail/v1/users/me/messages/send"},
    };
    for (const auto& c : cases) {
        // The limit applies to the whole mail, so the body is padded to what the head leaves. The
        // head is 62 bytes, so the first case has a body of uploadThreshold - 62 characters and
        // the mail comes to exactly uploadThreshold.
        const std::string text(c.size - head.size(), 'x');
        const GmailMessageRef sent = gmailClientApiRun(api().send(head + text, "t1"));
        EXPECT_EQ(lastRequest().path, c.path);
        EXPECT_EQ(sent.threadId, "t1");
        // Read from the mailbox by the returned id, so the check covers what was stored and not
        // only the reply to the send.
        const auto stored = server.mailbox().message(sent.id);
        ASSERT_TRUE(stored) << c.path;
        EXPECT_EQ(stored->text, text) << "the message arrived changed";
        EXPECT_EQ(server.mailbox().sentMails().back(), head + text) << "the bytes kept are the bytes sent";
    }
    // One stored mail per case: neither path delivered its mail twice.
    EXPECT_EQ(server.mailbox().sentMails().size(), 2u);
}

// Mail the application's own writer makes, sent to the loopback Gmail, comes back as Gmail keeps
// it and as the sync reads it: a tree of parts whose text part holds the text and whose file part
// names the file by an id and its size, the file's bytes from the attachments call, the text's
// start as the snippet, and the raw form the bytes sent; a one-part reply stays in its thread.
TEST_F(GmailClientOperations, KeepsASentMailAsGmailDoes) {
    // The explicit length 4 is needed because the first byte is a null, which would otherwise end
    // the string at once. The bytes 0xfe and 0xff cannot occur in UTF-8, so treating the file as
    // text anywhere on the way would change it. The whole is 3,004 bytes.
    const std::string file = std::string("\0\x01\xfe\xff", 4) + std::string(3000, 'p');
    // The subject, text and file name all hold characters outside ASCII, so each has to survive
    // its own encoding in headers and body. The double space and line breaks in the text matter
    // for the snippet checks below.
    const OutgoingMail mail{.messageID = "<sent-1@example.com>",
                            .date = std::chrono::sys_days(std::chrono::year(2026) / 1 / 5),
                            .from = {"Ann", "ann@example.com"},
                            .to = {{"Bea Kim", "bea@example.org"}},
                            .subject = "Grüße aus Köln – Pläne",
                            .text = "Café um zwölf?  Grüße & \"bis\" bald.\nZweite Zeile.\n",
                            .attachments = {{.filename = "Grundriss Küche.bin", .path = "unused"}}};
    // Supplies the file's contents from memory, whatever attachment is asked for, so the path in
    // the mail is never opened by it.
    const auto fileBytes = [&file](const OutgoingAttachment&) { return file; };
    const std::string raw = MailBuilder::build(mail, TimeZone::fixed(std::chrono::hours(1)), std::nullopt, fileBytes);
    const GmailMessageRef sent = gmailClientApiRun(api().send(raw, std::nullopt));

    const GmailMessage full = gmailClientApiRun(api().message(sent.id, GmailMessageFormat::full));
    // The snippet arrives with runs of white space folded to one space and with & and quotes
    // written as HTML entities.
    EXPECT_EQ(full.snippet, "Café um zwölf? Grüße &amp; &quot;bis&quot; bald. Zweite Zeile.");
    // Must be an ASSERT: the lines below reach into the two parts and would dereference empty
    // optionals if the tree had another shape.
    ASSERT_TRUE(full.payload && full.payload->parts && full.payload->parts->size() == 2) << raw;
    EXPECT_EQ(full.payload->mimeType, "multipart/mixed");
    EXPECT_EQ(full.payload->header("Message-ID"), "<sent-1@example.com>");
    const GmailMessagePart& text = full.payload->parts->at(0);
    EXPECT_EQ(text.mimeType, "text/plain");
    ASSERT_TRUE(text.body);
    EXPECT_TRUE(text.body->decodedData().value_or("").starts_with("Café um zwölf?")) << text.body->data.value_or("");
    const GmailMessagePart& attached = full.payload->parts->at(1);
    EXPECT_EQ(attached.filename, "Grundriss Küche.bin");
    ASSERT_TRUE(attached.body && attached.body->attachmentId);
    // The size is that of the decoded file, 3,004 bytes, not the longer base64 form that travels.
    EXPECT_EQ(attached.body->size, static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(attached.body->data, std::nullopt) << "a file comes by its id alone";
    // The id from the full message is the only link to the contents, so this second call shows
    // that it really leads to the same bytes.
    EXPECT_EQ(gmailClientApiRun(api().attachment(sent.id, *attached.body->attachmentId)), file);

    // The same message as the sync sees it. It needs the full form, because body and attachments
    // are read from the payload.
    const std::optional<RemoteMessage> read = remoteMessageFromGmail(full, std::nullopt);
    ASSERT_TRUE(read && read->body);
    // Unlike the wire form checked above, the entities are turned back into & and quotes here,
    // ready to show as plain text.
    EXPECT_EQ(read->snippet, "Café um zwölf? Grüße & \"bis\" bald. Zweite Zeile.");
    EXPECT_EQ(read->subject, mail.subject);
    EXPECT_TRUE(read->body->text.value_or("").starts_with("Café um zwölf?")) << read->body->text.value_or("");
    ASSERT_EQ(read->body->attachments.size(), 1u);
    EXPECT_EQ(read->body->attachments[0].filename, "Grundriss Küche.bin");
    // The sync keeps Gmail's attachment id, the value a later download must pass.
    EXPECT_EQ(read->body->attachments[0].remoteID, attached.body->attachmentId);

    const GmailMessage rawForm = gmailClientApiRun(api().message(sent.id, GmailMessageFormat::raw));
    // The raw field is base64url and has to be decoded before comparing. Equality with the built
    // mail shows that storing it changed no byte.
    EXPECT_EQ(GmailBase64URL::decode(rawForm.raw.value_or("")), raw);

    // Starts from the first mail and replaces what differs. Clearing the attachments is what makes
    // the builder write a single text part, and is also why the build below needs no function for
    // file contents.
    OutgoingMail reply = mail;
    reply.messageID = "<sent-2@example.com>";
    reply.subject = "Re: Lunch on Friday?";
    reply.text = "Yes, see you there.\n";
    reply.attachments.clear();
    const GmailMessageRef answered =
        gmailClientApiRun(api().send(MailBuilder::build(reply, TimeZone::fixed(std::chrono::hours(1))), "t1"));
    const GmailMessage one = gmailClientApiRun(api().message(answered.id, GmailMessageFormat::full));
    // The thread comes from the id given to send. The reply carries no other tie to the thread
    // than its subject.
    EXPECT_EQ(one.threadId, "t1");
    ASSERT_TRUE(one.payload && one.payload->body);
    EXPECT_EQ(one.payload->mimeType, "text/plain");
    // A one-part mail may come with no parts list or with an empty one; both count as zero.
    EXPECT_EQ(one.payload->parts.value_or(std::vector<GmailMessagePart>{}).size(), 0u);
    // The text was written with a bare line feed and comes back with CRLF, the line end of mail.
    EXPECT_EQ(one.payload->body->decodedData(), "Yes, see you there.\r\n");
    EXPECT_EQ(one.snippet, "Yes, see you there.");
}

TEST_F(GmailClientOperations, ListsWithoutTheirKeyAreEmpty) {
    EXPECT_EQ(gmailClientApiRun(api().labels()).size(), 11u) << "the sample's system labels and Projects";
    // An empty object with status 200 is a valid answer: the missing list key must read as an
    // empty list, not as a decoding failure.
    server.enqueue(scripted("/gmail/v1/users/me/labels", 200, "{}"));
    EXPECT_TRUE(gmailClientApiRun(api().labels()).empty());
    server.enqueue(scripted("/gmail/v1/users/me/settings/sendAs", 200, "{}"));
    EXPECT_TRUE(gmailClientApiRun(client->sendAs(GmailPriority::sync)).empty());
}

TEST_F(GmailClientOperations, ReadsTheSignatureFromTheSendAsList) {
    // Bound to the narrow interface, so the calls below go through what a caller that only wants
    // the signature would see.
    GmailSignatureReading& reader = *client;
    // The default alias has a real signature, while the primary address has only a line break. The
    // expected result is the alias's text, with each paragraph on a line of its own and &amp;
    // turned into &.
    server.enqueue(scripted("/gmail/v1/users/me/settings/sendAs", 200, R"({"sendAs":[
        {"sendAsEmail":"alias@example.com","isDefault":true,"signature":"<p>Ann Lee</p><p>Velmo &amp; Co</p>"},
        {"sendAsEmail":"ann@example.com","isPrimary":true,"signature":"<br>"}]})"));
    EXPECT_EQ(gmailClientApiRun(reader.signature()), "Ann Lee\nVelmo & Co");
    EXPECT_EQ(lastRequest().path, "/gmail/v1/users/me/settings/sendAs");

    // No addresses at all gives no signature rather than an error.
    server.enqueue(scripted("/gmail/v1/users/me/settings/sendAs", 200, "{}"));
    EXPECT_EQ(gmailClientApiRun(reader.signature()), std::nullopt);

    // A refusal is not the same as having no signature: the 403 must reach the caller with its
    // reason and message intact.
    server.enqueue(scripted("/gmail/v1/users/me/settings/sendAs", 403,
                            R"({"error":{"code":403,"message":"no","errors":[{"reason":"insufficientPermissions"}]}})"));
    EXPECT_EQ(gmailFailure([&] { (void)gmailClientApiRun(reader.signature()); }), GmailError::api(403, "insufficientPermissions", "no"));
}

TEST_F(GmailClientOperations, AttachmentContentDecodesOrFails) {
    EXPECT_EQ(gmailClientApiRun(api().attachment("m3", "att-1")), "Ground floor: kitchen, hall.\nFirst floor: two rooms.\n");
    const std::string path = "/gmail/v1/users/me/messages/m1/attachments/a1";
    // Base64url is accepted with or without padding, so QUJDRA and QUJDRA== both give ABCD. In -_8
    // the two characters of the URL alphabet are used, giving the bytes FB FF. QUJDR has five
    // characters; the one left over after a group of four carries six bits, too few for a byte, so
    // it fails. A missing data field fails too, whatever size says.
    const struct {
        std::string body;
        std::optional<std::string> bytes;  // absent: fails with "attachment data"
    } cases[] = {
        {R"({"size":4,"data":"QUJDRA"})", "ABCD"},      {R"({"size":4,"data":"QUJDRA=="})", "ABCD"},
        {R"({"size":2,"data":"-_8"})", "\xfb\xff"},     {R"({"size":4})", std::nullopt},
        {R"({"size":4,"data":"QUJDR"})", std::nullopt},
    };
    for (const auto& c : cases) {
        server.enqueue(scripted(path, 200, c.body));
        // Filled only when the call returns. After a failure it stays empty, so a case that
        // expects bytes fails on the comparison instead of passing unnoticed.
        std::optional<std::string> bytes;
        const auto failure = gmailFailure([&] { bytes = gmailClientApiRun(api().attachment("m1", "a1")); });
        if (c.bytes) {
            EXPECT_EQ(bytes, c.bytes) << c.body;
        } else {
            EXPECT_EQ(failure, GmailError::invalidResponse("attachment data")) << c.body;
        }
    }
}

// Without a length from the transfer, progress is measured against the attachment's size in
// base64 and 256 bytes of JSON around it.
TEST_F(GmailClientOperations, AttachmentProgressMeasuresAgainstTheExpectedTransferSize) {
    // Taken from the call itself, so the scripted URL matches the request the client builds.
    const std::string target = GmailCalls::attachment("m1", "a1").target();
    // 300 bytes become 400 base64 characters, and with the 22 characters of JSON around them the
    // body is 422 bytes. That is the numerator of the last report in the first case.
    const std::string threeHundred =
        R"({"size":300,"data":")" + GmailBase64URL::encode(std::string(300, 'v')) + R"("})";
    const std::string one = R"({"size":1,"data":"dg"})";
    // For 300 bytes the expected transfer is 300 / 3 * 4 + 256 = 656, so pieces ending at 328 and
    // 422 report 328/656 and 422/656. One or two bytes hold no whole group of three and add
    // nothing, which leaves 256. Without a size there is nothing to measure against, and the
    // largest 64-bit size must also give no report instead of an overflowed total.
    const struct {
        std::optional<std::int64_t> expectedSize;
        std::string body;
        std::size_t firstPiece;
        std::vector<double> reports;
    } cases[] = {
        {300, threeHundred, 328, {328.0 / 656, 422.0 / 656}},
        {2, one, 16, {16.0 / 256, 22.0 / 256}},
        {1, one, 16, {16.0 / 256, 22.0 / 256}},
        {std::nullopt, one, 16, {}},
        {std::numeric_limits<std::int64_t>::max(), one, 16, {}},
    };
    for (const auto& c : cases) {
        // A new transport for each case, holding just one exchange. The body comes in two pieces
        // and each piece leads to one report.
        auto transport = std::make_shared<ScriptedTransport>();
        transport->append({.method = "GET",
                           .url = "https://gmail.example.test" + target,
                           .pieces = {c.body.substr(0, c.firstPiece), c.body.substr(c.firstPiece)}});
        const auto scriptedClient = makeClient("https://gmail.example.test", transport);
        // The callback may run on a worker thread while the vector belongs to the test thread, so
        // writes are guarded. The comparison below runs after the call has returned.
        std::mutex mutex;
        std::vector<double> reports;
        const auto record = [&](double fraction) {
            std::lock_guard lock(mutex);
            reports.push_back(fraction);
        };
        const std::string bytes =
            gmailClientApiRun(scriptedClient->attachment("m1", "a1", c.expectedSize, GmailPriority::userInitiated, record));
        // The size given is only a hint for progress: the cases that announce 2 bytes, none, or
        // the 64-bit maximum still return the single byte that was sent.
        EXPECT_EQ(bytes.size(), c.expectedSize == 300 ? 300u : 1u);
        EXPECT_EQ(reports, c.reports) << c.expectedSize.value_or(-1);
    }
}

TEST_F(GmailClientOperations, HistoryAsksWithTheStartAndTokenOnly) {
    const std::string start = server.mailbox().historyId();
    const GmailHistoryPage page = gmailClientApiRun(api().history(start, std::nullopt));
    EXPECT_EQ(page.historyId, start);
    // No pageToken may appear, not even an empty one, when the caller has none.
    EXPECT_EQ(queryNames(lastRequest()), (std::vector<std::string>{"startHistoryId", "fields"}));
    EXPECT_EQ(lastRequest().queryValues("startHistoryId"), std::vector<std::string>{start});

    (void)gmailClientApiRun(api().history("1000", "2"));
    // The token of a following page comes in addition to the start, which must be repeated.
    EXPECT_EQ(queryNames(lastRequest()), (std::vector<std::string>{"startHistoryId", "pageToken", "fields"}));
    EXPECT_EQ(lastRequest().queryValues("pageToken"), std::vector<std::string>{"2"});
}

TEST_F(GmailClientOperations, A404IsOldHistoryOnlyForTheHistoryListing) {
    // Makes the fake drop its history, so the start asked for below is no longer known and is
    // answered with 404. Only that listing turns the status into historyTooOld; a missing label or
    // thread stays notFound.
    server.mailbox().forgetHistory();
    EXPECT_EQ(gmailFailure([&] { (void)gmailClientApiRun(api().history("1000", std::nullopt)); }), GmailError::historyTooOld());
    EXPECT_EQ(gmailFailure([&] { (void)gmailClientApiRun(client->label("Label_404", GmailPriority::sync)); }),
              GmailError::notFound());
    EXPECT_EQ(gmailFailure([&] { (void)gmailClientApiRun(api().thread("t404", GmailThreadFormat::minimal)); }),
              GmailError::notFound());
}

TEST_F(GmailClientOperations, AsksForHeaderNamesOnlyInMetadataFormat) {
    for (const auto format : {GmailThreadFormat::minimal, GmailThreadFormat::full, GmailThreadFormat::metadata}) {
        const GmailThread thread = gmailClientApiRun(api().thread("t1", format));
        EXPECT_EQ(thread.messages.value_or(std::vector<GmailMessage>{}).size(), 2u);
        // Minimal and full must send no header names at all; metadata must send the standard list
        // in its own order.
        const auto expected =
            format == GmailThreadFormat::metadata ? GmailMetadataHeaders::standard : std::vector<std::string>{};
        EXPECT_EQ(lastRequest().queryValues("metadataHeaders"), expected) << rawValue(format);
    }
    for (const auto format : {GmailMessageFormat::minimal, GmailMessageFormat::raw, GmailMessageFormat::metadata}) {
        (void)gmailClientApiRun(api().message("m1", format));
        // The single message call follows the same rule. Only the count is compared here.
        EXPECT_EQ(lastRequest().queryValues("metadataHeaders").size(),
                  format == GmailMessageFormat::metadata ? GmailMetadataHeaders::standard.size() : 0u);
    }
}

TEST_F(GmailClientOperations, DeleteLabelIgnoresWhateverSuccessBodyComes) {
    for (const std::string body : {"", "{}", "[1,2]", R"("gone")"}) {
        // The status follows the body: an empty one goes with 204, the others with 200. An array
        // or a bare string would fail if the client tried to read a record from it.
        server.enqueue(scripted("/gmail/v1/users/me/labels/Label_1", body.empty() ? 204 : 200, body));
        EXPECT_NO_THROW(gmailClientApiRun(client->deleteLabel("Label_1", GmailPriority::userInitiated))) << body;
    }
    // The scripted answers are used up, so this deletion reaches the mailbox itself. The lookup
    // that follows finds the label gone, which an ignored body alone would not prove.
    gmailClientApiRun(client->deleteLabel("Label_1", GmailPriority::userInitiated));
    EXPECT_EQ(gmailFailure([&] { (void)gmailClientApiRun(client->label("Label_1", GmailPriority::sync)); }), GmailError::notFound());
}

TEST_F(GmailClientOperations, ChangesLabelsAndTrashOfAThread) {
    GmailLabel created = gmailClientApiRun(api().createLabel("Trips"));
    EXPECT_EQ(created.name, "Trips");
    // The label is looked up again by its id, so the check shows the new name was stored and not
    // merely echoed.
    created = gmailClientApiRun(client->renameLabel(created.id, "Journeys", GmailPriority::userInitiated));
    EXPECT_EQ(gmailClientApiRun(client->label(created.id, GmailPriority::sync)).name, "Journeys");

    (void)gmailClientApiRun(api().modifyThread("t3", {created.id}, {"UNREAD"}));
    // The exact JSON is compared: labels are named by id, not by name, and both lists are present.
    EXPECT_EQ(lastRequest().body, R"({"addLabelIds":[")" + created.id + R"("],"removeLabelIds":["UNREAD"]})");
    (void)gmailClientApiRun(api().trashThread("t3"));
    // UNREAD is gone through the change above and INBOX through the trash. The label added by id
    // stays, and TRASH comes last.
    EXPECT_EQ(server.mailbox().message("m4")->labelIds, (std::vector<std::string>{"IMPORTANT", created.id, "TRASH"}))
        << "the trash takes the thread out of the inbox";
    (void)gmailClientApiRun(api().untrashThread("t3"));
    EXPECT_EQ(server.mailbox().message("m4")->labelIds, (std::vector<std::string>{"IMPORTANT", created.id}))
        << "and the untrash leaves it out";
}

TEST_F(GmailClientOperations, BatchedOperationsAnswerEveryItemInOrder) {
    // With no items there is nothing to ask, so each operation must return an empty list without
    // any request, as the check on the server's list confirms.
    EXPECT_TRUE(gmailClientApiRun(api().threads({}, GmailThreadFormat::minimal)).empty());
    EXPECT_TRUE(gmailClientApiRun(api().messages({}, GmailMessageFormat::minimal)).empty());
    EXPECT_TRUE(gmailClientApiRun(client->modifyThreads({}, GmailPriority::userInitiated)).empty());
    EXPECT_TRUE(server.requests().empty());

    // The unknown id in the middle becomes an error in its own place and fails neither neighbour.
    // The id given twice is answered twice, so results can be matched to ids by position.
    const auto threads = gmailClientApiRun(api().threads({"t1", "t404", "t1"}, GmailThreadFormat::metadata));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(std::get<GmailThread>(threads[0]).id, "t1");
    EXPECT_EQ(std::get<GmailError>(threads[1]), GmailError::notFound());
    EXPECT_EQ(std::get<GmailThread>(threads[2]).id, "t1");

    // Asked for in reverse, so an answer in mailbox order would be noticed.
    const auto messages = gmailClientApiRun(api().messages({"m2", "m1"}, GmailMessageFormat::full));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<GmailMessage>(messages[0]).id, "m2");
    EXPECT_EQ(std::get<GmailMessage>(messages[1]).id, "m1");

    // One change succeeds and one names a missing thread; the star on m1 shows that the first took
    // effect although the other failed.
    const auto changed =
        gmailClientApiRun(client->modifyThreads({{"t1", {"STARRED"}, {}}, {"t404", {}, {}}}, GmailPriority::userInitiated));
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(std::get<GmailThread>(changed[0]).id, "t1");
    EXPECT_EQ(std::get<GmailError>(changed[1]), GmailError::notFound());
    EXPECT_EQ(server.mailbox().message("m1")->labelIds.back(), "STARRED");
}

// The fake's batch endpoint read with the client's own batch format, apart from the runner.
TEST(FakeGmailBatch, AnswersEveryPartInOrderWithItsOwnStatus) {
    FakeGmailServer server;
    server.mailbox().addSample();
    // The parts mix a read, a read of an unknown id, a change and a deletion, so the four expected
    // statuses come from different kinds of call.
    const std::vector<GmailBatchRequestPart> parts = {
        GmailBatchRequestPart(GmailCalls::message("m1", GmailMessageFormat::minimal, {})),
        GmailBatchRequestPart(GmailCalls::message("nope", GmailMessageFormat::minimal, {})),
        GmailBatchRequestPart(GmailCalls::modifyThread("t2", {"STARRED"}, {})),
        GmailBatchRequestPart(GmailCalls::deleteLabel("Label_1")),
    };
    // The same boundary has to go into the body and into the request's header, or the parts cannot
    // be told apart.
    const std::string boundary = GmailBatchRequestPart::makeBoundary();
    // Built by the client's own function but sent directly, without scheduler, retries or token
    // refresh, so a failure here points to the endpoint or the format.
    const HttpRequest request =
        GmailClient::makeBatchRequest(*Url::parse(server.baseUrl() + "/batch/gmail/v1"), "Velmo/0.1.0 (gzip)", boundary,
                                      GmailBatchRequestPart::multipartBody(parts, boundary), "t1",
                                      GmailCallLimits{}.batch({GmailCost::Method::messagesGet}, 0));
    CurlTransport transport;
    const HttpResponse answer = gmailClientApiRun(transport.send(request));
    ASSERT_EQ(answer.head.status, 200);
    // The boundary of the answer is found in its Content-Type, so parsing needs the header as well
    // as the body.
    const auto parsed = GmailBatchResponsePart::parse(answer.body, headerValue(answer.head.headers, "Content-Type"));
    ASSERT_EQ(parsed.size(), 4u);
    // One status per part in request order; 204 is that of the deletion, which has nothing to
    // return.
    const int statuses[] = {200, 404, 200, 204};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        // The index counts from zero and ties an answer to its request.
        EXPECT_EQ(parsed[i].index, static_cast<std::int64_t>(i));
        EXPECT_EQ(parsed[i].status, statuses[i]);
    }
    EXPECT_EQ(decodeGmailRecord<GmailMessage>(parsed[0].body).id, "m1");
    // The change inside the batch really reached the mailbox: m3 belongs to thread t2, which was
    // given the star.
    EXPECT_EQ(server.mailbox().message("m3")->labelIds.back(), "STARRED");
    EXPECT_EQ(server.requests().size(), 1u) << "the parts travelled inside one request";
}

// Google's per-user limit, 15,000 units a minute, enforced by the fake on the client's time.
class GmailClientEndToEnd : public ::testing::Test {
protected:
    // 400 messages over 150 threads leave a remainder of 100, so t0 to t99 hold three messages and
    // t100 to t149 hold two.
    static constexpr int kThreads = 150;
    static constexpr int kMessages = 400;

    GmailClientEndToEnd() {
        for (int i = 0; i < kMessages; ++i) {
            // Message i goes to thread i % 150, so m0, m150 and m300 share t0. The dates rise by
            // one per message and are all different.
            server.mailbox().addMessage({.id = "m" + std::to_string(i),
                                         .threadId = "t" + std::to_string(i % kThreads),
                                         .labelIds = {"INBOX"},
                                         .headers = {{"From", "bea@example.org"},
                                                     {"To", "ann@example.com"},
                                                     {"Subject", "Note " + std::to_string(i)}},
                                         .text = "Body of note " + std::to_string(i) + "\r\n",
                                         .internalDate = 1767225600000 + i,
                                         .attachments = {}});
        }
        // From here on the fake expects the token that the client's provider hands out. The
        // mailbox was filled directly, so the quota has not been touched yet.
        server.requireToken("t1");
        server.enforceQuota(quota);
    }

    // Takes the quota plan as a parameter, which lets one test keep the shipped limits and another
    // break them. Everything else is the same in both.
    std::unique_ptr<GmailClient> makeClient(GmailQuotaPlan plan) {
        auto configuration = GmailClientConfiguration::shipped();
        configuration.baseURL = *Url::parse(server.baseUrl());
        configuration.quota = std::move(plan);
        configuration.retry.jitter = [] { return 0.0; };
        configuration.clock = GmailClock{clock.uptime(), clock.sleep(), clock.clock()};
        return std::make_unique<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")),
                                             std::move(configuration));
    }

    // Gives prefix0 up to prefix(count - 1), matching the ids made in the constructor; ids('t', 3)
    // is t0, t1, t2.
    static std::vector<std::string> ids(char prefix, int count) {
        std::vector<std::string> all;
        for (int i = 0; i < count; ++i) all.push_back(prefix + std::to_string(i));
        return all;
    }

    // The units of the fake's record of its charges, which must come in the order they were made.
    std::int64_t recordedUnits() const {
        std::int64_t units = 0;
        std::chrono::nanoseconds last{0};
        for (const auto& [at, charged] : quota->charges()) {
            // EXPECT and not ASSERT, because the function returns a value and an ASSERT can only
            // be used where the function returns void.
            EXPECT_LE(last, at) << "a charge recorded out of order";
            last = at;
            units += charged;
        }
        return units;
    }

    // Counts every batch request that reached the server, so a repeated batch would raise the
    // number.
    std::size_t batchesSent() const {
        std::size_t count = 0;
        for (const auto& request : server.requests()) count += request.path == "/batch/gmail/v1" ? 1 : 0;
        return count;
    }

    // Members are set up in the order they are declared: the quota takes its time from the clock,
    // so the clock has to come first.
    JumpingClock clock;
    std::shared_ptr<FakeGmailQuota> quota =
        std::make_shared<FakeGmailQuota>(FakeGmailQuota::kUnitsPerUserPerMinute, clock.uptime());
    FakeGmailServer server;
};

TEST_F(GmailClientEndToEnd, ASyncPassStaysInsideGooglesPerUserQuota) {
    const auto client = makeClient(GmailQuota::plan());
    GmailAPI& api = *client;

    const GmailProfile profile = gmailClientApiRun(api.profile());
    EXPECT_EQ(profile.emailAddress, "ann@example.com");
    // Ten here against eleven in the sample mailbox, which adds the label Projects.
    EXPECT_EQ(gmailClientApiRun(api.labels()).size(), 10u);

    const auto threads = gmailClientApiRun(api.threads(ids('t', kThreads), GmailThreadFormat::metadata));
    ASSERT_EQ(threads.size(), static_cast<std::size_t>(kThreads));
    for (int i = 0; i < kThreads; ++i) {
        // A thread that failed would hold an error instead, so the type is checked before the
        // record is used.
        const auto* thread = std::get_if<GmailThread>(&threads[i]);
        ASSERT_TRUE(thread) << i;
        EXPECT_EQ(thread->id, "t" + std::to_string(i));
        // The remainder is taken before the comparison: i < 100 expects three messages, the others
        // two.
        EXPECT_EQ(thread->messages->size(), i < kMessages % kThreads ? 3u : 2u);
    }
    // 150 threads at 18 per batch make eight full batches and a ninth with the last 6.
    EXPECT_EQ(batchesSent(), 9u) << "18 thread gets of 10 units fill a batch at sync priority";

    const GmailMessageRef sent =
        gmailClientApiRun(api.send("From: ann@example.com\r\nTo: bea@example.org\r\nSubject: Re: Note 1\r\n\r\nThanks.\r\n", "t1"));
    // The start is the id read before the send, so the sent mail must be the one change listed.
    const GmailHistoryPage page = gmailClientApiRun(api.history(profile.historyId, std::nullopt));
    ASSERT_TRUE(page.history);
    ASSERT_EQ(page.history->size(), 1u);
    EXPECT_EQ(page.history->front().messagesAdded->front().message.id, sent.id);

    const auto messages = gmailClientApiRun(api.messages(ids('m', kMessages), GmailMessageFormat::full));
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) {
        const auto* message = std::get_if<GmailMessage>(&messages[i]);
        ASSERT_TRUE(message) << i << ": " << std::get<GmailError>(messages[i]).what();
        EXPECT_EQ(message->id, "m" + std::to_string(i));
    }
    // 400 messages at 36 per batch make eleven full batches and a twelfth with the last 4, on top
    // of the nine batches for the threads.
    EXPECT_EQ(batchesSent(), 9u + 12u) << "36 full message gets of 5 units fill a batch";

    EXPECT_EQ(quota->refusals(), 0) << "the client met Google's 429";
    // Every call charged once, by Google's table: nothing was sent twice.
    EXPECT_EQ(quota->chargedUnits(), 1 + 1 + kThreads * 10 + 100 + 2 + kMessages * 5);
    // The parts of the sum are the profile, the labels, 1,500 for the threads, 100 for the send, 2
    // for the history and 2,000 for the messages, 3,604 in all. The single charges must add up to
    // the same total.
    EXPECT_EQ(recordedUnits(), quota->chargedUnits());
}

// The same quota refuses a client that ignores it, so the run above would have shown one.
TEST_F(GmailClientEndToEnd, TheFakeRefusesAClientThatOverspends) {
    // Starts from the real plan and takes away each thing that holds the client back: the units
    // per window, the pace and the size of a batch.
    GmailQuotaPlan unbounded = GmailQuota::plan();
    unbounded.budget.unitsPerWindow = 1'000'000;
    unbounded.budget.pace.reset();
    unbounded.budget.maxUnitsPerBatch = 5000;
    // The client counts 400 units for a round of 400 messages while the fake charges 5 each, 2,000
    // in all. Seven rounds come to 14,000 and an eighth would pass 15,000 within one minute.
    unbounded.costs.messagesGetFull = 1;  // a client that prices its calls wrongly
    const auto client = makeClient(unbounded);
    GmailAPI& api = *client;
    // Ten rounds would overspend the minute several times over; the first refusal shows it.
    for (int round = 0; round < 10 && quota->refusals() == 0; ++round) {
        (void)gmailClientApiRun(api.messages(ids('m', kMessages), GmailMessageFormat::full));
    }
    EXPECT_GT(quota->refusals(), 0);
    EXPECT_EQ(recordedUnits(), quota->chargedUnits()) << "a refused request is not recorded as charged";
}

}  // namespace
}  // namespace velmo
