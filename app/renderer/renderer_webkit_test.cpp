// The renderer's WebKit parts against the real engine: the filter store on disk, and pages under
// each rule list fetching from loopback servers on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "app/renderer/webkit_inline_image_scheme.hpp"
#include "platform/async/resumer.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/fake-gmail/self_signed_server.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/renderer/images/" + name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Coroutines on the GLib main loop: an io_context polled from it.
class LoopExecutor {
public:
    LoopExecutor()
        : source_(g_timeout_add(
              2,
              [](gpointer data) -> gboolean {
                  auto& io = *static_cast<asio::io_context*>(data);
                  io.restart();
                  io.poll();
                  return G_SOURCE_CONTINUE;
              },
              &io)) {}
    ~LoopExecutor() { g_source_remove(source_); }

    template <class T>
    T run(asio::awaitable<T> work) {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        asio::co_spawn(io, std::move(work), [&](std::exception_ptr e, T v) {
            error = e;
            if (!e) value = std::move(v);
            done = true;
        });
        EXPECT_TRUE(iterateMainLoopUntil([&] { return done; }));
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }

    asio::io_context io;

private:
    guint source_;
};

// Passes everything to WebKit's store and counts what was asked of it.
class CountingStore final : public ContentRuleListStore {
public:
    explicit CountingStore(const std::string& folder) : store(folder) {}
    void lookUp(const std::string& identifier, Completion completion) override {
        ++lookUps;
        store.lookUp(identifier, std::move(completion));
    }
    void compile(const std::string& identifier, const std::string& json, Completion completion) override {
        ++compiles;
        store.compile(identifier, json, std::move(completion));
    }
    WebKitContentRuleListStore store;
    int lookUps = 0;
    int compiles = 0;
};

struct RendererWebKitTest : ::testing::Test {
    GtkStarted gtk;
    LoopExecutor loop;
    TemporaryDirectory folder;
};

TEST_F(RendererWebKitTest, StoreCompilesOnceAndLaterOnlyLooksUp) {
    const std::string rules = folder.file("content-rules").string();
    CountingStore first(rules);
    const auto compiled = loop.run(ContentRules::compile(&first));
    EXPECT_EQ(first.lookUps, 2);
    EXPECT_EQ(first.compiles, 2);
    EXPECT_EQ(compiled.blockEverything->identifier(), ContentRules::identifier("block", ContentRules::blockJSON()));

    CountingStore second(rules);  // the next launch
    const auto again = loop.run(ContentRules::compile(&second));
    EXPECT_EQ(second.lookUps, 2);
    EXPECT_EQ(second.compiles, 0);
    EXPECT_NE(dynamic_cast<const WebKitContentRuleList&>(*again.allowImages).filter(), nullptr);

    std::string changed = ContentRules::imagesJSON();
    changed[changed.size() - 2] = ' ';  // the line feed before the closing bracket
    loop.run(ContentRules::loadOrCompile("images", changed, second));
    EXPECT_EQ(second.compiles, 1);

    // A list WebKit refuses: its own error, and nothing kept under that identifier.
    const std::string refused = R"([{"trigger": {"url-filter": "("}, "action": {"type": "block"}}])";
    EXPECT_THROW(loop.run(ContentRules::loadOrCompile("block", refused, second)), WebKitRuleListError);
    EXPECT_EQ(second.compiles, 2);
    CountingStore third(rules);
    EXPECT_THROW(loop.run(ContentRules::loadOrCompile("block", refused, third)), WebKitRuleListError);
    EXPECT_EQ(third.compiles, 1);  // not found, so compiled (and refused) again
}

// What a loopback server was asked: paths and whether a cookie came along.
struct Recorded {
    std::mutex mutex;
    std::vector<std::string> paths;
    int withCookie = 0;

    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return paths;
    }
};

void serve(httplib::Server& server, Recorded& recorded, const std::string& png) {
    server.Get(".*", [&recorded, png](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(recorded.mutex);
            recorded.paths.push_back(request.path);
            if (request.has_header("Cookie")) ++recorded.withCookie;
        }
        response.set_header("Set-Cookie", "seen=1; Path=/; Max-Age=3600");
        if (request.path.ends_with(".png")) {
            response.set_content(png, "image/png");
        } else if (request.path.ends_with(".css")) {
            response.set_content("body { color: red }", "text/css");
        } else {
            response.set_content("wOFF", "font/woff");
        }
    });
}

// Answers "logo" of every message with the PNG fixture, and notes who asked.
class FixtureImages final : public InlineImageProviding {
public:
    asio::awaitable<std::optional<InlineImage>> image(std::string messageID, std::string contentID) override {
        asked.push_back(messageID);
        if (contentID != "logo") co_return std::nullopt;
        const std::string png = fixture("dot.png");
        co_return InlineImage{{png.begin(), png.end()}};
    }
    std::vector<std::string> asked;
};

// Keeps every answer (none) until the test lets them go.
class HeldImages final : public InlineImageProviding {
public:
    asio::awaitable<std::optional<InlineImage>> image(std::string, std::string) override {
        std::function<void(std::shared_ptr<Resumer<std::optional<InlineImage>>>)> registration =
            [this](std::shared_ptr<Resumer<std::optional<InlineImage>>> resumer) { pending.push_back(resumer); };
        co_return co_await park<std::optional<InlineImage>>(std::move(registration));
    }
    void release() {
        for (auto& resumer : std::exchange(pending, {})) resumer->resume(std::nullopt);
    }
    std::vector<std::shared_ptr<Resumer<std::optional<InlineImage>>>> pending;
};

class RulePagesTest : public RendererWebKitTest {
protected:
    void SetUp() override {
        const std::string png = fixture("dot.png");
        serve(http, httpRequests, png);
        auto tls = selfSignedServer();
        https = std::move(tls.server);
        serve(*https, httpsRequests, png);
        httpPort = http.bind_to_any_port("127.0.0.1");
        httpsPort = https->bind_to_any_port("127.0.0.1");
        httpThread = std::thread([this] { http.listen_after_bind(); });
        httpsThread = std::thread([this] { https->listen_after_bind(); });
        session = RendererEnvironment::makeEphemeralDataStore();
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_pem(tls.certificatePem.c_str(), -1, &error);
        ASSERT_NE(certificate, nullptr);
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, "127.0.0.1");
        g_object_unref(certificate);
        environment.emplace(images, session, loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(
                                                                          folder.file("content-rules").string()));
        rules = loop.run(environment->compiledRules());
    }
    void TearDown() override {
        for (auto* view : views) g_object_unref(view);
        http.stop();
        https->stop();
        httpThread.join();
        httpsThread.join();
        environment.reset();
        g_object_unref(session);
    }

    WebKitWebView* makeView(const ContentRuleList& list, std::map<std::string, std::string> messageIDs) {
        auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                                                    environment->dataStore(), nullptr)));
        auto handler = std::make_shared<InlineImageSchemeHandler>(loop.io.get_executor());
        handler->provider = environment->inlineImages;
        handler->messageIDs = std::move(messageIDs);
        WebKitInlineImageScheme::of(webkit_web_view_get_context(view)).attach(view, handler);
        installContentRules(view, list);
        views.push_back(view);
        handlers.push_back(handler);
        return view;
    }

    void show(WebKitWebView* view, const std::string& body) {
        bool finished = false;
        const gulong handler = g_signal_connect(
            view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
            }),
            &finished);
        const std::string page = "<!DOCTYPE html><html><head>" + body + "</html>";
        webkit_web_view_load_html(view, page.c_str(), "about:blank");
        ASSERT_TRUE(iterateMainLoopUntil([&] { return finished; }));
        g_signal_handler_disconnect(view, handler);
    }

    std::string evaluate(WebKitWebView* view, const std::string& script) {
        std::optional<std::string> answer;
        webkit_web_view_evaluate_javascript(
            view, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                auto& out = *static_cast<std::optional<std::string>*>(data);
                if (value == nullptr) {
                    out = std::string("error: ") + error->message;
                    g_error_free(error);
                    return;
                }
                char* text = jsc_value_to_string(value);
                out = text;
                g_free(text);
                g_object_unref(value);
            },
            &answer);
        EXPECT_TRUE(iterateMainLoopUntil([&] { return answer.has_value(); }));
        return answer.value_or("");
    }

    std::string http_(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(httpPort) + path; }
    std::string https_(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(httpsPort) + path;
    }

    httplib::Server http;
    std::unique_ptr<httplib::Server> https;
    Recorded httpRequests;
    Recorded httpsRequests;
    int httpPort = 0;
    int httpsPort = 0;
    std::thread httpThread;
    std::thread httpsThread;
    WebKitNetworkSession* session = nullptr;
    std::shared_ptr<FixtureImages> images = std::make_shared<FixtureImages>();
    std::optional<RendererEnvironment> environment;
    ContentRules::Compiled rules;
    std::vector<WebKitWebView*> views;
    std::vector<std::shared_ptr<InlineImageSchemeHandler>> handlers;
};

constexpr const char* kShown =
    "[...document.images].map(i => i.id + '=' + i.naturalWidth).join(' ')";

TEST_F(RulePagesTest, BlockListSendsNothingButInlineAndDataImagesShow) {
    const std::string png = fixture("dot.png");
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    const std::string dataPNG = std::string("data:image/png;base64,") + encoded;
    g_free(encoded);
    const std::string page = "<link rel=\"stylesheet\" href=\"" + http_("/sheet.css") + "\"><link rel=\"stylesheet\" href=\"" +
                             https_("/sheet.css") + "\"><style>@font-face { font-family: f; src: url(" +
                             https_("/font.woff") + "); } body { font-family: f; background: url(" +
                             http_("/ground.png") + "); }</style></head><body>text<img id=\"http\" src=\"" +
                             http_("/a.png") + "\"><img id=\"https\" src=\"" + https_("/b.png") +
                             "\"><img id=\"cid\" src=\"velmo-cid://m0/logo\"><img id=\"data\" src=\"" + dataPNG +
                             "\"></body>";
    // Two views both showing key m0, each for its own message.
    auto* first = makeView(*rules.blockEverything, {{"m0", "msg-a"}});
    auto* second = makeView(*rules.blockEverything, {{"m0", "msg-b"}});
    show(first, page);
    show(second, page);
    EXPECT_EQ(evaluate(first, kShown), "http=0 https=0 cid=2 data=2");
    EXPECT_EQ(evaluate(second, kShown), "http=0 https=0 cid=2 data=2");
    std::sort(images->asked.begin(), images->asked.end());
    EXPECT_EQ(images->asked, (std::vector<std::string>{"msg-a", "msg-b"}));
    EXPECT_TRUE(httpRequests.take().empty());
    EXPECT_TRUE(httpsRequests.take().empty());
}

TEST_F(RulePagesTest, ImagesListLetsHttpsImagesThroughWithoutCookies) {
    const std::string page = "<link rel=\"stylesheet\" href=\"" + https_("/sheet.css") +
                             "\"></head><body><img id=\"https\" src=\"" + https_("/b.png") +
                             "\"><img id=\"http\" src=\"" + http_("/a.png") + "\"></body>";
    auto* view = makeView(*rules.allowImages, {});
    show(view, page);
    EXPECT_EQ(evaluate(view, kShown), "https=2 http=0");
    // Shown again: the first answer's cookie was not kept, so none is sent.
    show(view, page.substr(0, page.size() - 7) + "<img id=\"again\" src=\"" + https_("/c.png") + "\"></body>");
    EXPECT_EQ(evaluate(view, kShown), "https=2 http=0 again=2");
    const auto asked = httpsRequests.take();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/c.png"), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "/sheet.css"), asked.end());
    EXPECT_EQ(httpsRequests.withCookie, 0);
    EXPECT_TRUE(httpRequests.take().empty());
}

TEST_F(RulePagesTest, RequestsOfAPageLeftBehindEnd) {
    auto held = std::make_shared<HeldImages>();
    environment->inlineImages = held;
    auto* view = makeView(*rules.blockEverything, {{"m0", "msg-a"}});
    const auto& handler = handlers.back();
    const std::string waiting = "<!DOCTYPE html><html><body><img src=\"velmo-cid://m0/logo\"></body></html>";

    webkit_web_view_load_html(view, waiting.c_str(), "about:blank");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return handler->activeCount() == 1; }));
    show(view, "</head><body>next</body>");  // another page: the first one's request is over
    EXPECT_EQ(handler->activeCount(), 0U);
    held->release();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return loop.io.poll() == 0 && held->pending.empty(); }));
    EXPECT_EQ(evaluate(view, "document.body.textContent"), "next");

    // A view that goes away ends its open requests too.
    webkit_web_view_load_html(view, waiting.c_str(), "about:blank");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return handler->activeCount() == 1; }));
    views.pop_back();
    g_object_unref(view);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return handler->activeCount() == 0; }));
    held->release();
}

}  // namespace
}  // namespace velmo
