/*
 * Checks how practice threads reach the reader: the summary row made from messages, the detail
 * with its IDs, dates, bodies and files, and the drawn inline pictures. Most tests shape an inbox
 * through overrides or mutations, then compare its output with written values or with the content
 * that thread returns for the same index. One test runs a whole ThreadPaneModel over a small
 * source backed by the inbox, to see which senders may show remote images. The picture tests
 * decode the PNG with a Python tool and are skipped where it cannot run.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/async/manual_main_executor.hpp"
#include "platform/process/python_tool.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/practice/synthetic_gradient_png.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_quote_style.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono;

// Callers choose the count, since it decides which thread IDs exist; the seed keeps its default
// and the clock is fixed.
SyntheticInbox detailInbox(int count) {
    SyntheticInbox inbox;
    inbox.count = count;
    inbox.gap = 1'860;
    inbox.now = sys_days{year{2026} / 12 / 17} + hours(9);
    return inbox;
}

const Participant kSummaryHolder{std::string(SyntheticInbox::holderName), "noor.halvorsen@example.com"};
const Participant kSummaryAda{"Ada Lind", "ada.lind@example.com"};
const Participant kSummaryBo{"Bo Ek", "bo.ek@example.com"};

// Sets only sender, text and direction. Tests add unread state, preview or files to the result
// where they need them.
SyntheticThread::Message message(Participant from, std::string text, bool isFromMe = false) {
    SyntheticThread::Message m;
    m.from = std::move(from);
    m.isFromMe = isFromMe;
    m.text = std::move(text);
    return m;
}

TEST(SyntheticThreadSummary, AddsReplyPrefixOnceForTwoOrMoreMessages) {
    const auto inbox = detailInbox(10);
    const struct {
        const char* subject;
        std::size_t messages;
        const char* expected;
    } cases[] = {
        {"Plans", 1, "Plans"},
        {"Plans", 2, "Re: Plans"},
        {"Re: Plans", 3, "Re: Plans"},
        {"Plans", 0, "Plans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Makes the given number of equal messages; 0 gives an empty thread, whose subject must
        // stay unchanged.
        const std::vector<SyntheticThread::Message> messages(c.messages, message(kSummaryAda, "Hi"));
        EXPECT_EQ(inbox.summary(c.subject, messages, 4).subject, c.expected);
    }
}

TEST(SyntheticThreadSummary, SnippetIsThePreviewOrTheOwnTextOnOneLineCutAt160Characters) {
    const auto inbox = detailInbox(10);
    auto withPreview = message(kSummaryAda, "body");
    std::string long_;
    // In UTF-8 the composed letter takes 2 bytes and the decomposed one 3, so the 160 characters
    // kept are 80 * 2 + 80 * 3 = 400 bytes. A cut by bytes or code points would end elsewhere.
    for (int j = 0; j < 200; ++j) long_ += j % 2 == 0 ? "é" : "e\u0301";  // composed and decomposed alike
    withPreview.preview = long_;
    const auto cut = inbox.summary("S", {withPreview}, 1).snippet;
    EXPECT_EQ(graphemeCount(cut), 160U);
    // The cut text must be an unbroken beginning of the preview, with nothing such as an ellipsis
    // added.
    EXPECT_TRUE(long_.starts_with(cut));

    const SyntheticQuoteStyle::Quoted earlier{kSummaryBo, {kSummaryAda}, inbox.now - hours(3), "S", "Older words\nstay out"};
    // The reply has stray spaces, a tab and an empty line in its own text and quotes two older
    // lines, so the expected snippet shows both the joining and the cutting of the history.
    const auto reply = message(kSummaryAda, SyntheticQuoteStyle(SyntheticQuoteStyle::gmail).reply("  First line\t\n\n second  ", earlier));
    EXPECT_EQ(inbox.summary("S", {reply}, 1).snippet, "First line second");
    EXPECT_EQ(inbox.summary("S", {}, 1).snippet, "");
}

TEST(SyntheticThreadSummary, PartiesFlagsAndAttachmentsComeFromTheMessages) {
    auto inbox = detailInbox(10);
    auto older = message(kSummaryBo, "a");
    older.isUnread = true;
    auto picture = message(kSummaryAda, "b");
    // The content ID in the last place makes this an inline picture.
    picture.files = {{"logo.png", "image/png", 10, "logo@example.com"}};
    const std::vector<SyntheticThread::Message> messages = {older, message(kSummaryAda, "c"), picture,
                                                            message(kSummaryHolder, "d", true)};
    const auto summary = inbox.summary("S", messages, 3);
    EXPECT_EQ(summary.id.threadID, "thread-3");
    EXPECT_EQ(summary.id.accountID, SyntheticInbox::accountsTable[static_cast<std::size_t>(inbox.profile(3).account)].id);
    // Ada wrote after Bo and twice, so she comes first and once. The holder wrote last but is left
    // out of the list.
    EXPECT_EQ(summary.participants, (std::vector<Participant>{kSummaryAda, kSummaryBo}));
    EXPECT_TRUE(summary.includesMe);
    EXPECT_TRUE(summary.isLastFromMe);
    // One unread message is enough, here the oldest of the four.
    EXPECT_TRUE(summary.isUnread);
    EXPECT_FALSE(summary.hasAttachment) << "inline images are no attachment";
    EXPECT_EQ(summary.messageCount, 4);
    EXPECT_EQ(summary.lastDate, inbox.date(3));
    EXPECT_FALSE(summary.canUnsubscribe);

    auto withFile = messages;
    // The inline picture stays in the thread, so the flag turns on because of this one file
    // without a content ID.
    withFile[0].files = {{"a.pdf", "application/pdf", 10, std::nullopt}};
    EXPECT_TRUE(inbox.summary("S", withFile, 3).hasAttachment);

    // The user's practice actions win over the content: read state, and replies sent.
    SyntheticInbox::Mutation mutation;
    // The oldest message is still marked unread, so a false result can only come from the
    // mutation.
    mutation.isUnread = false;
    mutation.sentCount = 1;
    mutation.sentSnippet = "On my way.";
    inbox.mutations[3] = mutation;
    const auto acted = inbox.summary("S", messages, 3);
    EXPECT_FALSE(acted.isUnread);
    // Four messages in the content and one sent reply.
    EXPECT_EQ(acted.messageCount, 5);
    EXPECT_EQ(acted.snippet, "On my way.");
}

TEST(SyntheticThreadDetail, NamesOnlyThreadsOfTheMailbox) {
    const auto inbox = detailInbox(3);
    // Covers the index just past the end, a negative one, a missing number, trailing letters, a
    // prefix in the wrong case or of another kind, and no text at all.
    for (const char* id : {"thread-3", "thread--1", "thread-", "thread-x", "thread-1a", "Thread-1", "message-1", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(inbox.detail({"account-1", id}), std::nullopt);
        EXPECT_EQ(inbox.inlineImage("hero@example.com", id), std::nullopt);
    }
    // The digits may carry a plus sign, so two different texts can name the same thread.
    EXPECT_EQ(inbox.threadIndex("thread-+2"), 2);
    EXPECT_EQ(inbox.threadIndex("thread-0"), 0);
}

TEST(SyntheticThreadDetail, CarriesIdsDatesBodiesAndFilesOfTheContent) {
    auto inbox = detailInbox(3);
    SyntheticInbox::Override shape;
    // The override fixes the length and the attachment, so the test does not depend on what the
    // generator gives thread 2.
    shape.messageCount = 3;
    shape.hasAttachment = true;
    inbox.overrides[2] = shape;
    const ThreadID id{"account-9", "thread-2"};
    const auto detail = inbox.detail(id);
    ASSERT_TRUE(detail);
    // Fetched separately from the detail; the two can be compared because the same index gives the
    // same content each time.
    const auto content = inbox.thread(2);
    EXPECT_EQ(detail->id, id) << "the account is not checked";
    ASSERT_EQ(detail->messages.size(), 3U);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& summary = detail->messages[k];
        EXPECT_EQ(summary.id, "message-2-" + std::to_string(k));
        EXPECT_EQ(summary.from, content.messages[k].from);
        EXPECT_EQ(summary.to, content.messages[k].to);
        EXPECT_EQ(summary.cc, content.messages[k].cc);
        EXPECT_TRUE(summary.bcc.empty());
        EXPECT_EQ(summary.isFromMe, content.messages[k].isFromMe);
        EXPECT_EQ(summary.bodyState, MessageBodyState::loaded);
        EXPECT_EQ(detail->bodies.at(summary.id), (MessageContent{content.messages[k].html, content.messages[k].text}));
    }
    EXPECT_EQ(detail->messages[2].date, inbox.date(2));
    // The conversion repeats the one in detail, from minutes to seconds to clock ticks, so the
    // dates can be compared exactly.
    EXPECT_EQ(detail->messages[0].date, inbox.date(2) - duration_cast<system_clock::duration>(duration<double>(
                                                             content.messages[0].minutesBeforeNewest * 60.0)));
    ASSERT_EQ(detail->attachments.size(), 1U);
    const auto& file = detail->attachments[0];
    // The file belongs to the newest of the three messages, which has position 2 in thread 2.
    EXPECT_EQ(file.messageID, "message-2-2");
    EXPECT_EQ(file.attachmentID, "file-0");
    EXPECT_EQ(file.filename, content.messages[2].files[0].name);
    EXPECT_EQ(file.size, content.messages[2].files[0].size);
    EXPECT_FALSE(file.isDownloaded);
}

TEST(SyntheticThreadDetail, GivenBodyStatesReplaceTheMessagesOwn) {
    auto inbox = detailInbox(3);
    SyntheticInbox::Override shape;
    shape.messageCount = 3;
    inbox.overrides[1] = shape;
    // The second entry names a message of thread 7 and must leave this thread's states untouched.
    const auto detail = inbox.detail({"account-1", "thread-1"}, {{"message-1-1", MessageBodyState::loading},
                                                                  {"message-7-0", MessageBodyState::failed}});
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->messages[0].bodyState, MessageBodyState::loaded);
    EXPECT_EQ(detail->messages[1].bodyState, MessageBodyState::loading);
    EXPECT_EQ(detail->messages[2].bodyState, MessageBodyState::loaded);
    EXPECT_TRUE(detail->bodies.contains("message-1-0"));
    // A message that is still loading has no body entry, although its summary is present in the
    // detail.
    EXPECT_FALSE(detail->bodies.contains("message-1-1"));
    EXPECT_TRUE(detail->bodies.contains("message-1-2"));

    shape.bodyState = MessageBodyState::none;
    // The inbox holds a copy of the override, so the changed shape has to be stored again.
    inbox.overrides[1] = shape;
    EXPECT_TRUE(inbox.detail({"account-1", "thread-1"})->bodies.empty());
}

TEST(SyntheticThreadDetail, GeneratedThreadsReferenceNoInlineImage) {
    // The count equals the loop's limit, so each ID is a valid thread, and an empty result means
    // the picture was not found there.
    const auto inbox = detailInbox(40);
    for (int index = 0; index < 40; ++index) {
        EXPECT_EQ(inbox.inlineImage("hero-sale@example.com", "thread-" + std::to_string(index)), std::nullopt);
    }
}

// Serves each thread's practice detail, as the practice source does.
class PracticeDetailSource final : public EmptyInboxSource {
public:
    explicit PracticeDetailSource(SyntheticInbox inbox) : inbox_(std::move(inbox)) {}
    InboxStream<ThreadDetail> thread(ThreadID id) override {
        auto made = InboxStream<ThreadDetail>::make();
        // An unknown ID puts nothing in, and the reader gets a stream that ends at once.
        if (auto detail = inbox_.detail(id)) made.second.yield(std::move(*detail));
        // The stream is finished before it is handed out, so a reader never waits for a further
        // detail.
        made.second.finish();
        return std::move(made.first);
    }

private:
    SyntheticInbox inbox_;
};

// Gmail vouches for the sender of the mail it received: a saved sender's remote images show on
// practice mail as on real mail, and the holder's own address vouches for nothing.
TEST(SyntheticThreadDetail, ASavedSendersRemoteImagesShowAsOnRealMail) {
    auto inbox = detailInbox(40);
    SyntheticInbox::Override newsletter;
    // Thread 0 becomes a newsletter, which gives a single message from an outside sender.
    newsletter.kind = SyntheticThreadKind::newsletter;
    inbox.overrides[0] = newsletter;
    ManualMainExecutor main;
    // The source gets its own copy of the inbox, so overrides must be set before this point. The
    // clock given to the pane stands still at the epoch.
    const auto pane = ThreadPaneModel::make(std::make_shared<PracticeDetailSource>(inbox), nullptr,
                                            *Calendar::gregorian("UTC"), *Locale::named("en-US"),
                                            [] { return system_clock::time_point{}; }, main.executor());

    const ThreadDetail letter = *inbox.detail({"account-1", "thread-0"});
    ASSERT_EQ(letter.messages.size(), 1U);
    ASSERT_TRUE(letter.messages[0].from);
    // The address is read from the content, so the saved sender matches whatever the newsletter
    // uses.
    const std::string sender = letter.messages[0].from->email;
    const struct {
        const char* name;
        std::set<std::string> savedSenders;
        RemoteContentPolicy expected;
    } cases[] = {
        {"no sender saved", {}, RemoteContentPolicy::blocked},
        {"the newsletter's sender saved", {sender}, RemoteContentPolicy::allowed},
        {"another sender saved", {"someone@example.org"}, RemoteContentPolicy::blocked},
    };
    ThreadSummary summary;
    summary.id = letter.id;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The permissions are replaced for each case, so a sender saved in one case does not carry
        // over to the next.
        pane->allowedImageSenders.set(RemoteImagePermissions({}, c.savedSenders));
        // The manual executor runs the task to its result here, so the documents are complete
        // before they are checked.
        const auto documents = main.run(pane->prerenderDocuments(summary));
        ASSERT_EQ(documents.size(), 1U);
        ASSERT_EQ(documents[0].messages.size(), 1U);
        EXPECT_EQ(documents[0].messages[0].remoteContent, c.expected);
    }

    int fromMe = 0;
    int fromOthers = 0;
    // Starts at 1 because thread 0 is the newsletter tested above.
    for (int index = 1; index < inbox.count; ++index) {
        const ThreadDetail detail = *inbox.detail({"account-1", "thread-" + std::to_string(index)});
        for (const ThreadMessage& message : ThreadMessageRule::messages(detail, "Plans", "")) {
            SCOPED_TRACE(message.id);
            ASSERT_TRUE(message.summary.from);
            // Only this message's own sender is saved, so the address alone would permit the
            // images and a refusal has to come from the message being the holder's.
            pane->allowedImageSenders.set(RemoteImagePermissions({}, {message.summary.from->email}));
            EXPECT_EQ(pane->allowsRemoteImages(message), !message.summary.isFromMe);
            // The conditional yields one of the two counters itself, so the increment reaches the
            // chosen variable.
            ++(message.summary.isFromMe ? fromMe : fromOthers);
        }
    }
    // Without at least one message of each direction, the comparison above could pass having
    // tested only one of its outcomes.
    EXPECT_GT(fromMe, 0);
    EXPECT_GT(fromOthers, 0);
}

// Decodes with the standard library's zlib from Python, a reader we did not write.
std::optional<nlohmann::json> readPNG(const std::vector<std::uint8_t>& bytes) {
    // Passes the raw bytes as the tool's input; the explicit size matters because PNG data
    // contains zero bytes.
    const auto result = runPythonTool(sourceTreePath("tools/png_read.py"), {},
                                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // No result means that the tool could not be run, which the caller turns into a skipped test.
    if (!result) return std::nullopt;
    EXPECT_EQ(result->exitStatus, 0);
    return nlohmann::json::parse(result->output);
}

TEST(SyntheticGradientPNG, InlineImagesTakeTheSizeOfTheirRoleAndStableColours) {
    // Five base colours as shares of 1; multiplied by 255 they give the channel values the corners
    // are compared with.
    const double colours[5][3] = {
        {0.78, 0.72, 0.64}, {0.62, 0.68, 0.66}, {0.70, 0.62, 0.58}, {0.58, 0.62, 0.70}, {0.74, 0.70, 0.60}};
    const struct {
        const char* contentID;
        int width, height;
    } cases[] = {
        {"hero-sale@example.com", 1200, 480},
        {"logo-dark-mark@example.com", 240, 80},
        {"product-0@example.com", 400, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentID);
        const auto png = syntheticInlineImagePNG(c.contentID);
        ASSERT_TRUE(png);
        EXPECT_EQ(syntheticInlineImagePNG(c.contentID), png) << "the same id gives the same bytes";
        const auto read = readPNG(*png);
        // Skipping leaves the whole test, not just this case; the checks above have run by then.
        if (!read) GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(read->at("width"), c.width);
        EXPECT_EQ(read->at("height"), c.height);
        // The first colour sits at the bottom-left corner, the second at the top right.
        const int seed = utf8ByteSum(c.contentID);
        const auto& first = colours[seed % 5];
        const auto& second = colours[(seed / 7 + 2) % 5];
        const auto& corners = read->at("corners");
        for (int channel = 0; channel < 3; ++channel) {
            // Two steps out of 255 are allowed for rounding and for how the gradient is sampled at
            // the corner.
            EXPECT_NEAR(corners[2][channel].get<int>(), first[channel] * 255, 2.0);
            EXPECT_NEAR(corners[1][channel].get<int>(), second[channel] * 255, 2.0);
        }
        // The fourth channel is alpha, so the picture is fully opaque.
        EXPECT_EQ(corners[0][3], 255);
    }
}

TEST(SyntheticGradientPNG, RefusesSizesItCannotDraw) {
    EXPECT_EQ(syntheticGradientPNG(0, 10, 1), std::nullopt);
    EXPECT_EQ(syntheticGradientPNG(10, -1, 1), std::nullopt);
    EXPECT_EQ(syntheticGradientPNG(10, 10, -1), std::nullopt);
    // Each side is a plausible int, but together they make 10^12 pixels, so the product has to be
    // limited as well.
    EXPECT_EQ(syntheticGradientPNG(1'000'000, 1'000'000, 1), std::nullopt);
    // The smallest accepted input: one pixel and seed 0, next to the refused size 0 and seed -1.
    EXPECT_TRUE(syntheticGradientPNG(1, 1, 0));
    // Bytes are added, not characters, and count as unsigned: 97 + 195 + 169 = 461. Signed values
    // would turn the two bytes of "é" negative and could lead to a negative colour index.
    EXPECT_EQ(utf8ByteSum("aé"), 97 + 0xC3 + 0xA9);
}

}  // namespace
}  // namespace velmo
