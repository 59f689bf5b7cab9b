/*
 * Tests the image sniffing, the reading of request URLs and the life of requests in the handler.
 * The handler tests run on a manually driven executor with an inline provider that parks each
 * answer until the test releases it. That gives a moment, with the request open, in which to stop
 * it, drop the handler or change its fields. A recording task counts the calls it gets, so a test
 * can tell one answer from two or from none.
 */
#include "ui/renderer/inline_image_scheme.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/resumer.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

// Takes a view, so a std::string built with an explicit length keeps its zero bytes.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A file that cannot be opened reads as an empty vector rather than an error, so callers that need
// real bytes have to check the size.
std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/renderer/images/" + name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ImageMIMETypeTest, RealFilesAndTheirTruncatedCopies) {
    struct Case {
        const char* file;
        std::size_t keep;  // bytes kept of the file; 0 keeps it whole
        std::optional<std::string_view> type;
    };
    // The cuts sit on either side of the last byte a type needs. PNG is known by 8 bytes and not
    // by 7. WebP needs 12, because "WEBP" fills bytes 8 to 11, and AVIF needs 12 because its brand
    // ends there: cut to 11, the brand reads "avi".
    const Case cases[] = {
        {"dot.png", 0, "image/png"},   {"dot.png", 8, "image/png"},   {"dot.png", 7, std::nullopt},
        {"dot.jpg", 0, "image/jpeg"},  {"dot.jpg", 3, "image/jpeg"},  {"dot.jpg", 2, std::nullopt},
        {"dot.gif", 0, "image/gif"},   {"dot87.gif", 0, "image/gif"}, {"dot.gif", 5, std::nullopt},
        {"dot.webp", 0, "image/webp"}, {"dot.webp", 12, "image/webp"}, {"dot.webp", 11, std::nullopt},
        {"dot.bmp", 0, "image/bmp"},   {"dot.bmp", 2, "image/bmp"},   {"dot.bmp", 1, std::nullopt},
        {"dot.tiff", 0, "image/tiff"}, {"dot.tiff", 4, "image/tiff"}, {"dot.tiff", 3, std::nullopt},
        {"dot.avif", 0, "image/avif"}, {"dot.avif", 12, "image/avif"}, {"dot.avif", 11, std::nullopt},
    };
    for (const auto& c : cases) {
        auto data = fixture(c.file);
        // A missing fixture is empty and stops the test here. At 16 bytes or more, a whole file
        // also fills the window that is looked at, and each cut below really shortens it.
        ASSERT_GE(data.size(), 16U) << c.file;
        if (c.keep != 0) data.resize(c.keep);
        EXPECT_EQ(imageMIMEType(data), c.type) << c.file << " cut to " << c.keep;
    }
}

TEST(ImageMIMETypeTest, LookalikesAreNotImages) {
    // Strings with zero bytes that matter are given a length, or they would end at the first zero.
    // The literals are split after \x18 because the f of "ftyp" is a hex digit and would be read
    // as part of the escape.
    const std::pair<std::string, std::optional<std::string_view>> cases[] = {
        {"", std::nullopt},
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), std::nullopt},
        {"GIF88a\x01\0\x01\0", std::nullopt},
        {std::string("\0\0\0\x18" "ftypisom\0\0\0\0", 16), std::nullopt},
        {std::string("\0\0\0\x18" "ftypmif1\0\0\0\0", 16), "image/heic"},
        {std::string("\0\0\0\x18" "ftyphevc", 12), "image/heic"},
        {std::string("\0\0\0\x18" "ftypav", 10), std::nullopt},
        // An unlisted ftyp brand falls through to the later rows, which look at the first bytes only.
        {std::string("II*\0ftypisom", 12), "image/tiff"},
        // Only the first 16 bytes count.
        {std::string(16, ' ') + "\x89PNG\r\n\x1a\n", std::nullopt},
    };
    for (const auto& [data, type] : cases) EXPECT_EQ(imageMIMEType(bytes(data)), type) << data;
}

TEST(InlineImageRequestTest, DecidesWhatCanBeServed) {
    // The id contains control characters to show that it is handed on unchanged; only the key "m0"
    // appears in the URL.
    const std::map<std::string, std::string> ids = {{"m0", "acct\x1ft1\x1fmsg1"}};
    EXPECT_EQ(InlineImageRequest::decide("velmo-cid://m0/part%401.x", ids, true),
              (InlineImageRequest{"acct\x1ft1\x1fmsg1", "part@1.x"}));
    EXPECT_EQ(InlineImageRequest::decide("velmo-cid://m0", ids, true), (InlineImageRequest{"acct\x1ft1\x1fmsg1", ""}));
    // In order: no URL, another scheme, no host, a key not in the map, the scheme in capitals, and
    // a raw space in the path.
    for (const std::optional<std::string>& url :
         {std::optional<std::string>(), std::optional<std::string>("https://m0/a"),
          std::optional<std::string>("velmo-cid:/a"), std::optional<std::string>("velmo-cid://m1/a"),
          std::optional<std::string>("VELMO-CID://m0/a"), std::optional<std::string>("velmo-cid://m0/a b")}) {
        EXPECT_FALSE(InlineImageRequest::decide(url, ids, true)) << url.value_or("(none)");
    }
    // The same URL is refused when the map is empty, and on the next line when only the provider
    // is lacking.
    EXPECT_FALSE(InlineImageRequest::decide("velmo-cid://m0/a", {}, true));
    EXPECT_FALSE(InlineImageRequest::decide("velmo-cid://m0/a", ids, false));
}

// A request as a view would make it, recording what the handler sends.
class RecordingTask final : public URLSchemeTask {
public:
    explicit RecordingTask(std::string url) : url_(std::move(url)) {}
    std::optional<std::string> url() const override { return url_; }
    void respond(const InlineImageResponse& response) override {
        ++calls;
        answered = response;
    }
    void fail() override {
        ++calls;
        failed = true;
    }

    // Both respond and fail count here, so a value of 1 proves a single answer and 0 proves
    // silence.
    int calls = 0;
    bool failed = false;
    std::optional<InlineImageResponse> answered;

private:
    std::string url_;
};

// Answers with the bytes kept under "<message id>/<content id>", when the test releases them.
class HeldImages final : public InlineImageProviding {
public:
    // The answer is looked up when the request is made, not when it is released, so images must be
    // filled in before the request starts.
    asio::awaitable<std::optional<InlineImage>> image(std::string messageID, std::string contentID) override {
        const auto found = images.find(messageID + "/" + contentID);
        std::optional<InlineImage> answer;
        // A missing key leaves the answer without an image, while a key with no bytes gives an
        // image of size zero. The handler meets these on different paths, though both end in fail.
        if (found != images.end()) answer = InlineImage{found->second};
        std::function<void(std::shared_ptr<Resumer<std::optional<InlineImage>>>)> registration =
            [this, answer](std::shared_ptr<Resumer<std::optional<InlineImage>>> resumer) {
                // Each parked request adds one closure, which holds its own copy of the answer and
                // resumes the waiting coroutine when called.
                pending.emplace_back([resumer, answer] { resumer->resume(answer); });
            };
        co_return co_await park<std::optional<InlineImage>>(std::move(registration));
    }
    void release() {
        // The list is emptied before the closures run, so a request parked during the release
        // waits for the next one and does not disturb the loop.
        for (auto& answer : std::exchange(pending, {})) answer();
    }

    std::map<std::string, std::vector<std::uint8_t>> images;
    std::vector<std::function<void()>> pending;
};

class InlineImageSchemeHandlerTest : public ::testing::Test {
protected:
    std::shared_ptr<InlineImageSchemeHandler> makeHandler(std::map<std::string, std::string> ids) {
        // The handler has to be owned by a shared_ptr, because begin takes a weak pointer to
        // itself from it.
        auto handler = std::make_shared<InlineImageSchemeHandler>(main.executor());
        handler->provider = images;
        handler->messageIDs = std::move(ids);
        return handler;
    }
    std::shared_ptr<RecordingTask> request(InlineImageSchemeHandler& handler, std::string url) {
        auto task = std::make_shared<RecordingTask>(std::move(url));
        handler.start(task);
        // Runs the serving task up to the point where the provider parks it. On return the request
        // has either failed already or is waiting for an answer.
        main.runUntilIdle();
        return task;
    }
    void answer() {
        images->release();
        // Releasing only resumes the coroutines; the executor has to run before the tasks hear
        // their answer.
        main.runUntilIdle();
    }

    ManualMainExecutor main;
    std::shared_ptr<HeldImages> images = std::make_shared<HeldImages>();
    const std::vector<std::uint8_t> png = fixture("dot.png");
};

TEST_F(InlineImageSchemeHandlerTest, ServesTheImageWithExactlyItsHeaders) {
    images->images["msg-1/logo"] = png;
    auto handler = makeHandler({{"m0", "msg-1"}});
    auto task = request(*handler, "velmo-cid://m0/logo");
    // The request counts as active while the provider holds its answer, and the count is back to
    // zero once it is served.
    EXPECT_EQ(handler->activeCount(), 1U);
    answer();
    // An assertion, not an expectation, since the lines below dereference the answer.
    ASSERT_TRUE(task->answered);
    EXPECT_EQ(task->calls, 1);
    EXPECT_EQ(task->answered->status, 200);
    EXPECT_EQ(task->answered->body, png);
    const std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "image/png"},
                                                                      {"Content-Length", std::to_string(png.size())},
                                                                      {"X-Content-Type-Options", "nosniff"},
                                                                      {"Cache-Control", "no-store"}};
    EXPECT_EQ(task->answered->headers, headers);
    EXPECT_EQ(handler->activeCount(), 0U);
}

TEST_F(InlineImageSchemeHandlerTest, UnservableRequestsEndAsMissingFiles) {
    images->images["msg-1/text"] = bytes("plain words, not a picture");
    images->images["msg-1/empty"] = {};
    auto handler = makeHandler({{"m0", "msg-1"}});
    // Failed at once: unknown key; then with an empty map; then with no provider.
    const auto unknown = request(*handler, "velmo-cid://m9/logo");
    // A handler of its own for each setup, so that the first one keeps its key and provider for
    // the requests that must reach the provider.
    auto emptyMap = makeHandler({});
    const auto noKeys = request(*emptyMap, "velmo-cid://m0/logo");
    auto noProvider = makeHandler({{"m0", "msg-1"}});
    noProvider->provider = nullptr;
    const auto unprovided = request(*noProvider, "velmo-cid://m0/logo");
    // Failed once the provider answers: nothing, not an image, zero bytes.
    const auto missing = request(*handler, "velmo-cid://m0/logo");
    const auto text = request(*handler, "velmo-cid://m0/text");
    const auto empty = request(*handler, "velmo-cid://m0/empty");
    answer();
    // However a request becomes unservable, the task sees the same thing: one call to fail and no
    // response.
    for (const auto& task : {unknown, noKeys, unprovided, missing, text, empty}) {
        EXPECT_TRUE(task->failed) << *task->url();
        EXPECT_EQ(task->calls, 1) << *task->url();
        EXPECT_FALSE(task->answered) << *task->url();
    }
}

TEST_F(InlineImageSchemeHandlerTest, StoppedRequestsHearNothingMore) {
    images->images["msg-1/logo"] = png;
    auto handler = makeHandler({{"m0", "msg-1"}});
    const auto stopped = request(*handler, "velmo-cid://m0/logo");
    // The three requests have the same URL but are separate tasks. The handler tells them apart by
    // address, so stopping one leaves the other two open.
    const auto movedOn = request(*handler, "velmo-cid://m0/logo");
    const auto kept = request(*handler, "velmo-cid://m0/logo");
    handler->stop(*stopped);
    handler->stop(*stopped);  // a second stop finds nothing
    EXPECT_EQ(handler->activeCount(), 2U);
    handler->stopAll();  // the view loads another page
    // Stopping everything does not close the handler: a request started afterwards is served as
    // usual.
    const auto next = request(*handler, "velmo-cid://m0/logo");
    answer();
    for (const auto& task : {stopped, movedOn, kept}) EXPECT_EQ(task->calls, 0);
    EXPECT_TRUE(next->answered);

    // A handler that went away leaves its requests without any call.
    const auto orphan = request(*handler, "velmo-cid://m0/logo");
    // This drops the only strong reference, so the handler is destroyed with a request open. The
    // serving task holds it weakly and does not delay that.
    handler.reset();
    answer();
    EXPECT_EQ(orphan->calls, 0);
}

TEST_F(InlineImageSchemeHandlerTest, EachViewServesItsOwnMessage) {
    images->images["msg-a/logo"] = png;
    images->images["msg-b/logo"] = fixture("dot.gif");
    auto first = makeHandler({{"m0", "msg-a"}});
    // Both handlers use the key "m0" for different messages, which shows that keys mean something
    // only within their own handler.
    auto second = makeHandler({{"m0", "msg-b"}});
    const auto a = request(*first, "velmo-cid://m0/logo");
    const auto b = request(*second, "velmo-cid://m0/logo");
    // A started request keeps the message id it began with.
    first->messageIDs = {{"m0", "msg-b"}};
    answer();
    ASSERT_TRUE(a->answered && b->answered);
    // The PNG belongs to "msg-a", the id in the map when the request started; the new id would
    // have brought the GIF.
    EXPECT_EQ(a->answered->body, png);
    EXPECT_EQ(b->answered->body, fixture("dot.gif"));
}

// Answers each web address with the bytes kept for it, and notes what was asked.
class WebImages final : public RemoteImageProviding {
public:
    asio::awaitable<std::optional<InlineImage>> image(std::string url) override {
        // Noted before the lookup, so the list shows each address that got as far as this source,
        // whether it has an image or not.
        asked.push_back(url);
        const auto found = images.find(url);
        if (found == images.end()) co_return std::nullopt;
        co_return InlineImage{found->second};
    }
    std::map<std::string, std::vector<std::uint8_t>> images;
    std::vector<std::string> asked;
};

TEST_F(InlineImageSchemeHandlerTest, RemoteRequestsGoToTheRemoteSourceOnlyWithAnHttpsAddress) {
    auto web = std::make_shared<WebImages>();
    web->images["https://shop.example/a.png?x=1"] = png;
    web->images["https://shop.example/page.html"] = bytes("<html>not a picture</html>");
    auto handler = makeHandler({{"m0", "msg-1"}});
    handler->remoteImages = web;
    // This source answers without parking, so the request is complete when the helper returns and
    // no release is needed.
    const auto shown = request(*handler, "velmo-remote:https://shop.example/a.png?x=1");
    ASSERT_TRUE(shown->answered);
    EXPECT_EQ(shown->answered->body, png);
    const auto notAnImage = request(*handler, "velmo-remote:https://shop.example/page.html");
    EXPECT_TRUE(notAnImage->failed);
    // In order: plain http, a file address, the other private scheme nested inside, nothing after
    // the colon, and the prefix in capitals.
    for (const std::string url : {"velmo-remote:http://shop.example/a.png", "velmo-remote:file:///etc/passwd",
                                  "velmo-remote:velmo-cid://m0/logo", "velmo-remote:", "VELMO-REMOTE:https://shop.example/a.png"}) {
        EXPECT_TRUE(request(*handler, url)->failed) << url;
    }
    // Only the two https addresses are listed, with prefix removed and query kept, so the refused
    // ones never reached the source.
    EXPECT_EQ(web->asked, (std::vector<std::string>{"https://shop.example/a.png?x=1", "https://shop.example/page.html"}));
    // A page that does not allow remote images has no such source.
    handler->remoteImages = nullptr;
    EXPECT_TRUE(request(*handler, "velmo-remote:https://shop.example/a.png?x=1")->failed);
    // Still two: with the source gone, the request failed without asking it.
    EXPECT_EQ(web->asked.size(), 2U);
}

}  // namespace
}  // namespace velmo
