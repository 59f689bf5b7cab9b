/*
 * Drives a real thread pane model on a manually run executor, with a source whose streams the
 * tests feed by hand. Work moves only when the executor is run, so each test asks, runs until
 * idle, yields a detail and runs again before it looks at the result. The tests cover image
 * permissions, document keys, inline images, tracking reports and prerendering, the last also when
 * cancelled.
 */
#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <map>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/reading/thread_inline_images.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

// Hands out one detail stream per thread for the test to feed, and answers inline-image requests
// with bytes named after what was asked.
class RenderingTestSource final : public EmptyInboxSource {
public:
    struct ImageRequest {
        std::string contentID;
        std::string messageID;
        ThreadID thread;
        bool operator==(const ImageRequest&) const = default;
    };

    // The continuation is kept so that the test decides when the detail arrives. A thread asked
    // for again adds another one, and the helpers feed back(), the newest.
    InboxStream<ThreadDetail> thread(ThreadID thread) override {
        auto made = InboxStream<ThreadDetail>::make();
        feeds[thread.threadID].push_back(std::move(made.second));
        return std::move(made.first);
    }
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID, std::string messageID,
                                                                          ThreadID thread) override {
        // The request is recorded before the answer is made, so a test can tell a refused key,
        // which leaves no record, from one that reached the source.
        imageRequests.push_back({contentID, messageID, thread});
        const std::string bytes = contentID + "@" + messageID;
        co_return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // Filed under the thread id alone; the account is not part of the key.
    std::map<std::string, std::vector<InboxStream<ThreadDetail>::Continuation>> feeds;
    std::vector<ImageRequest> imageRequests;
};

constexpr std::string_view kPage = "<table><tr><td>Sale</td></tr></table>";

// The hour only sets the messages apart in time, counted from a fixed base, so a higher hour means
// a later message. Passing nullopt as the sender leaves the From field empty.
MessageSummary renderedMessage(const std::string& id, int hour, std::optional<std::string> from = "ada@example.com",
                               bool signedBySender = true) {
    MessageSummary made;
    made.id = id;
    if (from) made.from = Participant{"Ada", *from};
    made.date = std::chrono::system_clock::time_point(std::chrono::hours(490000 + hour));
    made.bodyState = MessageBodyState::loaded;
    made.isSignedBySender = signedBySender;
    return made;
}

// A newsletter: shown as a document.
MessageSummary newsletter(const std::string& id, int hour) {
    MessageSummary made = renderedMessage(id, hour);
    made.hasListUnsubscribe = true;
    return made;
}

ThreadMessage built(const MessageSummary& summary, MessageContent content) {
    return ThreadMessageRule::message(summary, 0, 1, content, {}, "News", "");
}

// Counts how often an observable tells its subscribers. The callback holds this object's address,
// so the object must stay where it was made. The subscription is declared last and therefore ends
// first, while the count still exists.
template <class T>
struct TimesTold {
    explicit TimesTold(Observable<T>& property) : subscription(property.subscribe([this] { ++count; })) {}
    int count = 0;
    Subscription subscription;
};

class ThreadPaneRenderingTest : public ::testing::Test {
protected:
    // Closing the pane and draining the executor here lets pending work finish while the source,
    // the clock and the executor still exist; members are destroyed only after this body.
    ~ThreadPaneRenderingTest() override {
        pane->open(std::nullopt);
        main.runUntilIdle();
    }

    static ThreadSummary threadSummary(const std::string& id) {
        ThreadSummary made;
        made.id = ThreadID{"a1", id};
        made.subject = "News";
        return made;
    }
    // The first run lets the pane ask for its stream; without it, at() would throw because no feed
    // exists yet. The second run lets the pane take in the detail.
    void open(const std::string& thread, const ThreadDetail& detail) {
        pane->open(threadSummary(thread));
        main.runUntilIdle();
        source->feeds.at(thread).back().yield(detail);
        main.runUntilIdle();
    }
    // Runs one prerender to its end, with one detail or, given none, with a stream that finishes
    // empty. The result stays nullopt if the coroutine fails or never completes, which keeps both
    // apart from an empty list of documents.
    std::optional<std::vector<RenderDocument>> prerender(const std::string& thread,
                                                         const std::optional<ThreadDetail>& first) {
        std::optional<std::vector<RenderDocument>> result;
        asio::co_spawn(main.executor(), pane->prerenderDocuments(threadSummary(thread)),
                       [&](std::exception_ptr failure, std::vector<RenderDocument> documents) {
                           if (!failure) result = std::move(documents);
                       });
        main.runUntilIdle();
        if (first) {
            source->feeds.at(thread).back().yield(*first);
        } else {
            source->feeds.at(thread).back().finish();
        }
        main.runUntilIdle();
        return result;
    }

    // The executor is declared first because the clock and the pane are built on it, and so it is
    // also destroyed last.
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::shared_ptr<RenderingTestSource> source = std::make_shared<RenderingTestSource>();
    std::shared_ptr<ThreadPaneModel> pane = ThreadPaneModel::make(
        source, nullptr, *Calendar::gregorian("UTC"), *Locale::named("en-US"), time.clock(), main.executor());
};

TEST_F(ThreadPaneRenderingTest, EachPermissionAllowsRemoteImagesOnlyForSignedSendersByAddress) {
    const MessageContent body{std::string(kPage), std::nullopt};
    const ThreadMessage isSigned = built(newsletter("m1", 0), body);
    // Same id and same From address as the signed message; only the signature differs, so any
    // difference in the outcome comes from it.
    MessageSummary forged = newsletter("m1", 0);
    forged.isSignedBySender = false;
    const ThreadMessage unsigned_ = built(forged, body);
    MessageSummary anonymous = newsletter("m1", 0);
    anonymous.from.reset();
    const ThreadMessage noSender = built(anonymous, body);

    const struct {
        const char* name;
        bool loadsAll;
        RemoteImagePermissions settings;
        RemoteImagePermissions granted;
        bool signedAllowed, unsignedAllowed, noSenderAllowed;
    } cases[] = {
        {"nothing allowed", false, {}, {}, false, false, false},
        {"the setting to load all", true, {}, {}, true, true, true},
        {"the settings' message id", false, {{"m1"}, {}}, {}, true, true, true},
        {"a saved sender, capitalised", false, {{}, {"Ada@Example.COM"}}, {}, true, false, false},
        {"a message id granted in the pane", false, {}, {{"m1"}, {}}, true, true, true},
        {"a sender granted in the pane", false, {}, {{}, {"ada@example.com"}}, true, false, false},
        {"another message's id and sender", false, {{"m2"}, {"bo@example.com"}}, {{"m2"}, {"bo@example.com"}},
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pane is shared by all the cases, so each one sets all three properties and nothing
        // carries over from the case before.
        pane->loadsAllRemoteImages.set(c.loadsAll);
        pane->allowedImageSenders.set(c.settings);
        pane->imagePermissions.set(c.granted);
        EXPECT_EQ(pane->allowsRemoteImages(isSigned), c.signedAllowed);
        EXPECT_EQ(pane->allowsRemoteImages(unsigned_), c.unsignedAllowed);
        EXPECT_EQ(pane->allowsRemoteImages(noSender), c.noSenderAllowed);
    }
}

TEST_F(ThreadPaneRenderingTest, RendersADocumentUnderItsKeyAndKeepsAnAllowanceAcrossThreads) {
    const ThreadDetail withDocument{ThreadID{"a1", "t9"},
                                    {renderedMessage("m1", 0), newsletter("m3", 1)},
                                    {{"m1", MessageContent{std::nullopt, "Hello"}},
                                     {"m3", MessageContent{std::string(kPage), "Sale"}}},
                                    {}};
    // The overload without a thread takes the key's account and thread from the open one, so
    // before open() there is no key to build, even for a proper document.
    EXPECT_EQ(pane->renderDocument(built(newsletter("m3", 1), {std::string(kPage), "Sale"})), std::nullopt)
        << "no thread is open";
    open("t9", withDocument);
    ASSERT_EQ(pane->messages->size(), 2U);
    const ThreadMessage conversation = pane->messages.get()[0];
    const ThreadMessage document = pane->messages.get()[1];
    ASSERT_TRUE(document.isDocument());
    // A message shown as conversation text has no document content and so gives nothing to render.
    EXPECT_EQ(pane->renderDocument(conversation), std::nullopt);

    const std::string key = std::string("a1\x1ft9\x1fm3");
    EXPECT_EQ(ThreadPaneModel::messageKey(ThreadID{"a1", "t9"}, "m3"), key);
    EXPECT_EQ(pane->renderDocument(document),
              (RenderDocument{key, {RenderMessage{key, std::string(kPage), "Sale", RemoteContentPolicy::blocked}}}));

    // Subscribed before the first grant, so the count covers exactly the two calls below.
    TimesTold told(pane->imagePermissions);
    pane->allowRemoteImages("m3");
    pane->allowRemoteImages("m3");
    EXPECT_EQ(told.count, 1) << "a second allowance changes nothing";
    EXPECT_EQ(pane->renderDocument(document)->messages.at(0).remoteContent, RemoteContentPolicy::allowed);

    // Moves to another thread and back, which rebuilds the messages; the allowance must still hold
    // because it is kept by message id and not on the message.
    open("t2", ThreadDetail{ThreadID{"a1", "t2"}, {renderedMessage("x", 0)}, {}, {}});
    open("t9", withDocument);
    EXPECT_EQ(pane->renderDocument(pane->messages.get()[1])->messages.at(0).remoteContent,
              RemoteContentPolicy::allowed);
}

// Checks the reverse of messageKey: the image loader splits the key again and asks the source for
// the thread and message it names.
TEST_F(ThreadPaneRenderingTest, InlineImagesAreAskedOfTheThreadTheKeyNames) {
    ThreadInlineImages images(source);
    const std::string bytes = "logo@m3";
    EXPECT_EQ(main.run(images.image(ThreadPaneModel::messageKey(ThreadID{"a1", "t9"}, "m3"), "logo")),
              (InlineImage{{bytes.begin(), bytes.end()}}));
    EXPECT_EQ(source->imageRequests,
              (std::vector<RenderingTestSource::ImageRequest>{{"logo", "m3", ThreadID{"a1", "t9"}}}));

    // Cleared so that the emptiness check below speaks only of the malformed keys.
    source->imageRequests.clear();
    // A key needs exactly three parts; these have two, four and one. The last literal is split
    // before the 3 because "\x1f3" would be read as a single hex escape.
    for (const std::string& key : {std::string("a1\x1fm3"), std::string("a1\x1ft9\x1fm\x1f" "3"), std::string("m3")}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(main.run(images.image(key, "logo")), std::nullopt);
    }
    EXPECT_TRUE(source->imageRequests.empty());
    // Empty parts are parts: the key still names a thread, however odd.
    EXPECT_NE(main.run(images.image(std::string("\x1f\x1fm3"), "logo")), std::nullopt);
    // The key begins with two separators, so the account and the thread are both empty and only
    // the message id "m3" is left.
    EXPECT_EQ(source->imageRequests.back(), (RenderingTestSource::ImageRequest{"logo", "m3", ThreadID{"", ""}}));
}

// A conversation's links are counted from its text, three here, while a document's numbers are
// those reported for its id.
TEST_F(ThreadPaneRenderingTest, TrackingReportsComeFromTheTextOrFromTheRenderer) {
    open("t9", ThreadDetail{ThreadID{"a1", "t9"},
                            {renderedMessage("m1", 0), newsletter("m2", 1)},
                            {{"m1", MessageContent{std::nullopt, "See https://a.example/?utm_source=x and "
                                                                 "https://b.example/?utm_medium=y and "
                                                                 "https://c.example/?utm_campaign=z"}},
                             {"m2", MessageContent{std::string(kPage), std::nullopt}}},
                            {}});
    ASSERT_EQ(pane->messages->size(), 2U);
    const ThreadMessage conversation = pane->messages.get()[0];
    const ThreadMessage document = pane->messages.get()[1];
    ASSERT_EQ(conversation.trackedLinkCount, 3);
    EXPECT_EQ(pane->trackingReport(conversation), TrackingReport(0, 3));
    // Nothing has been reported for m2 yet, so the default report is expected.
    EXPECT_EQ(pane->trackingReport(document), TrackingReport(0, 0));

    TimesTold told(pane->documentTracking);
    // The negative pixel count is taken as 0. That makes the next call, with 0 and 4, an equal
    // report, and the subscriber stays at one notification until the pixels change to 1.
    pane->reportTracking(-2, 4, "m2");
    EXPECT_EQ(pane->trackingReport(document), TrackingReport(0, 4));
    pane->reportTracking(0, 4, "m2");
    EXPECT_EQ(told.count, 1) << "an equal report notifies nobody";
    pane->reportTracking(1, 4, "m2");
    EXPECT_EQ(told.count, 2);
    EXPECT_EQ(pane->trackingReport(document), TrackingReport(1, 4));
}

// Only messages that start open and are documents are prerendered. In t1 that is d3, the last one;
// in t2 the open message is c3, which is plain text, so nothing is left to build.
TEST_F(ThreadPaneRenderingTest, PrerenderingGivesTheDocumentsTheThreadWouldShowOpen) {
    const MessageContent page{std::string(kPage), std::nullopt};
    const MessageContent note{std::nullopt, "Thanks"};
    // Three read messages, the last a document: the earlier line hides the first two.
    const auto lastIsDocument = prerender(
        "t1", ThreadDetail{ThreadID{"a1", "t1"},
                           {renderedMessage("c1", 0), renderedMessage("c2", 1), newsletter("d3", 2)},
                           {{"c1", note}, {"c2", note}, {"d3", page}},
                           {}});
    // No thread is open in the pane, so the key must come from the summary that was passed in.
    const std::string key = ThreadPaneModel::messageKey(ThreadID{"a1", "t1"}, "d3");
    EXPECT_EQ(lastIsDocument, (std::vector<RenderDocument>{
                                  {key, {RenderMessage{key, std::string(kPage), std::nullopt,
                                                       RemoteContentPolicy::blocked}}}}));

    // Documents that are not the last message start folded.
    pane->loadsAllRemoteImages.set(true);
    const auto firstAreDocuments = prerender(
        "t2", ThreadDetail{ThreadID{"a1", "t2"},
                           {newsletter("d1", 0), newsletter("d2", 1), renderedMessage("c3", 2)},
                           {{"d1", page}, {"d2", page}, {"c3", note}},
                           {}});
    EXPECT_EQ(firstAreDocuments, std::vector<RenderDocument>{});

    // Comparing with an empty vector also proves that the coroutine completed, since a failure
    // would have left nullopt.
    EXPECT_EQ(prerender("t3", std::nullopt), std::vector<RenderDocument>{}) << "a stream that ends gives none";
    // Prerendering reads a thread beside the pane and must not open it there.
    EXPECT_FALSE(pane->thread.get()) << "the pane itself stays as it was";
    EXPECT_TRUE(pane->messages->empty());
}

TEST_F(ThreadPaneRenderingTest, ACancelledPrerenderGivesNothing) {
    std::optional<std::vector<RenderDocument>> result;
    // The coroutine's handler is bound to this signal's slot, so the signal has to live until the
    // coroutine is done.
    asio::cancellation_signal cancel;
    asio::co_spawn(main.executor(), pane->prerenderDocuments(threadSummary("t1")),
                   asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr failure,
                                                                   std::vector<RenderDocument> documents) {
                       if (!failure) result = std::move(documents);
                   }));
    // Brings the coroutine to its wait on the stream, so that the cancellation meets a prerender
    // already under way.
    main.runUntilIdle();
    // Terminal is the type that a coroutine started by co_spawn reacts to by default.
    cancel.emit(asio::cancellation_type::terminal);
    // A usable detail is offered after the cancellation, and d1 would be rendered if the prerender
    // still went on.
    source->feeds.at("t1").back().yield(ThreadDetail{ThreadID{"a1", "t1"},
                                                     {newsletter("d1", 0)},
                                                     {{"d1", MessageContent{std::string(kPage), std::nullopt}}},
                                                     {}});
    main.runUntilIdle();
    // An empty list and not nullopt: the cancelled prerender completes normally and passes no
    // exception to its handler.
    EXPECT_EQ(result, std::vector<RenderDocument>{});
}

}  // namespace
}  // namespace velmo
