// The renderer's WebKit parts against the real engine: the filter store on disk, and pages under
// each rule list fetching from loopback servers on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "app/renderer/webkit_inline_image_scheme.hpp"
#include "app/renderer/webkit_test_support.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/renderer/css_sanitizer.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

using webkit_test::fixture;
using webkit_test::HeldImages;
using webkit_test::LoopbackServers;
using webkit_test::LoopExecutor;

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

TEST_F(RendererWebKitTest, MakesTheViewsWebContextADocumentViewer) {
    WebKitNetworkSession* session = RendererEnvironment::makeEphemeralDataStore();
    auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr)));
    {
        RendererEnvironment environment(nullptr, session, loop.io.get_executor(),
                                        std::make_shared<WebKitContentRuleListStore>(folder.file("rules").string()));
        environment.noteView(view);
        EXPECT_EQ(webkit_web_context_get_cache_model(webkit_web_view_get_context(view)),
                  WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    }
    g_object_unref(view);
    g_object_unref(session);
}

class RulePagesTest : public RendererWebKitTest {
protected:
    void SetUp() override {
        session = RendererEnvironment::makeEphemeralDataStore();
        servers.trustIn(session);
        environment.emplace(images, session, loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(
                                                                          folder.file("content-rules").string()));
        environment->remoteImages = servers.remoteImages();
        rules = loop.run(environment->compiledRules());
    }
    void TearDown() override {
        for (auto* view : views) g_object_unref(view);
        environment.reset();
        g_object_unref(session);
    }

    WebKitWebView* makeView(const ContentRuleList& list, std::map<std::string, std::string> messageIDs) {
        auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                                                    environment->dataStore(), nullptr)));
        auto handler = std::make_shared<InlineImageSchemeHandler>(loop.io.get_executor());
        handler->provider = environment->inlineImages;
        // Under either list, so that the list alone keeps the blocked page's requests from it.
        handler->remoteImages = environment->remoteImages;
        handler->messageIDs = std::move(messageIDs);
        WebKitInlineImageScheme::of(webkit_web_view_get_context(view)).attach(view, handler);
        installContentRules(view, list);
        views.push_back(view);
        handlers.push_back(handler);
        return view;
    }

    void show(WebKitWebView* view, const std::string& body) {
        // A page left while it still loads reports its own end once the next load starts, so only
        // an end after this page's commit is this page's.
        struct Progress {
            bool committed = false;
            bool finished = false;
        } progress;
        const gulong handler = g_signal_connect(
            view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                auto& seen = *static_cast<Progress*>(data);
                if (event == WEBKIT_LOAD_COMMITTED) seen.committed = true;
                if (event == WEBKIT_LOAD_FINISHED && seen.committed) seen.finished = true;
            }),
            &progress);
        const std::string page = "<!DOCTYPE html><html><head>" + body + "</html>";
        webkit_web_view_load_html(view, page.c_str(), "about:blank");
        ASSERT_TRUE(iterateMainLoopUntil([&] { return progress.finished; }));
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

    std::string http_(const std::string& path) const { return servers.httpURL(path); }
    std::string https_(const std::string& path) const { return servers.httpsURL(path); }

    LoopbackServers servers;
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
                             "\"><img id=\"remote\" src=\"velmo-remote:" + https_("/c.png") + "\"></body>";
    // Two views both showing key m0, each for its own message.
    auto* first = makeView(*rules.blockEverything, {{"m0", "msg-a"}});
    auto* second = makeView(*rules.blockEverything, {{"m0", "msg-b"}});
    show(first, page);
    show(second, page);
    EXPECT_EQ(evaluate(first, kShown), "http=0 https=0 cid=2 data=2 remote=0");
    EXPECT_EQ(evaluate(second, kShown), "http=0 https=0 cid=2 data=2 remote=0");
    std::sort(images->asked.begin(), images->asked.end());
    EXPECT_EQ(images->asked, (std::vector<std::string>{"msg-a", "msg-b"}));
    EXPECT_TRUE(servers.httpRequests.take().empty());
    EXPECT_TRUE(servers.httpsRequests.take().empty());
}

TEST_F(RulePagesTest, ImagesListLetsOnlyTheApplicationsOwnFetchesThroughWithoutCookies) {
    const std::string page = "<link rel=\"stylesheet\" href=\"" + https_("/sheet.css") +
                             "\"></head><body><img id=\"remote\" src=\"velmo-remote:" + https_("/b.png") +
                             "\"><img id=\"https\" src=\"" + https_("/d.png") + "\"><img id=\"http\" src=\"" +
                             http_("/a.png") + "\"></body>";
    auto* view = makeView(*rules.allowImages, {});
    show(view, page);
    EXPECT_EQ(evaluate(view, kShown), "remote=2 https=0 http=0");
    // Shown again: the first answer's cookie was not kept, so none is sent.
    show(view, page.substr(0, page.size() - 7) + "<img id=\"again\" src=\"velmo-remote:" + https_("/c.png") + "\"></body>");
    EXPECT_EQ(evaluate(view, kShown), "remote=2 https=0 http=0 again=2");
    // The engine itself connects nowhere: the one web request is the application's.
    const auto asked = servers.httpsRequests.take();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/c.png"), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "/sheet.css"), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "/d.png"), asked.end());
    EXPECT_TRUE(servers.proxy->hosts.take().empty());
    EXPECT_EQ(servers.httpsRequests.withCookie, 0);
    EXPECT_TRUE(servers.httpRequests.take().empty());
}

TEST_F(RulePagesTest, AllowedPagesFetchOnlyTheImagesTheirSanitizedStylesPaint) {
    // The list lets every https image through, a cursor's too: only the sanitiser keeps it home.
    const CSSSanitizer css(std::make_shared<ResourceResolver>(RemoteContentPolicy::allowed, "m0"));
    const std::string sheet = css.sanitize("div{cursor:url(" + https_("/cursor.png") + "),auto;background:url(" +
                                           https_("/ground.png") + ")}li{--marker:url(" + https_("/custom.png") +
                                           ");list-style-image:var(--marker)}");
    auto* view = makeView(*rules.allowImages, {});
    show(view, "<style>" + sheet + "</style></head><body><div>text<ul><li>item</li></ul></div></body>");
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        const auto asked = servers.httpsRequests.take();
        return std::find(asked.begin(), asked.end(), "/ground.png") != asked.end();
    }));
    // The styles are read again, after the background's answer, and name no web address.
    const std::string computed = evaluate(view, "getComputedStyle(document.querySelector('div')).cursor + ' ' + "
                                                "getComputedStyle(document.querySelector('li')).listStyleImage");
    EXPECT_EQ(computed.find("https:"), std::string::npos) << computed;
    const auto asked = servers.httpsRequests.take();
    for (const std::string path : {"/cursor.png", "/custom.png"}) {
        EXPECT_EQ(std::count(asked.begin(), asked.end(), path), 0) << path;
    }
}

TEST_F(RulePagesTest, AllowedPagesFetchNoSourceThatVarBringsWhereNoImageMayLoad) {
    const HTMLSanitizer sanitizer({.remoteContent = RemoteContentPolicy::allowed, .messageKey = "m0"});
    const SanitizedMessage message = sanitizer.sanitize(
        "<style>li{--u:'" + https_("/custom.png") + "';list-style-image:image-set(var(--u) 1x)}</style>"
        "<div style=\"height:20px;background-image:image-set(var(--none, '" + https_("/fallback.png") + "') 1x)\">a</div>"
        "<p style=\"cursor:image-set(var(--none, '" + https_("/cursor.png") + "') 1x),auto\">b</p>"
        "<div style=\"width:1px;height:1px;background-image:image-set(env(x, '" + https_("/pixel.png") + "') 1x)\"></div>"
        "<ul><li>item</li></ul>");
    auto* view = makeView(*rules.allowImages, {});
    show(view, "<style>" + message.styleSheet + "</style></head><body>" + message.bodyHTML + "</body>");
    // The engine fetches a var() fallback: the background that may load shows it.
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        const auto asked = servers.httpsRequests.take();
        return std::find(asked.begin(), asked.end(), "/fallback.png") != asked.end();
    }));
    const std::string computed = evaluate(view, "getComputedStyle(document.querySelector('li')).listStyleImage");
    EXPECT_EQ(computed.find("https:"), std::string::npos) << computed;
    EXPECT_EQ(message.removedTrackerCount, 1);
    const auto asked = servers.httpsRequests.take();
    for (const std::string path : {"/custom.png", "/cursor.png", "/pixel.png"}) {
        EXPECT_EQ(std::count(asked.begin(), asked.end(), path), 0) << path;
    }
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
    // The image's waiter may register only once the loop runs it, after its page was left: each
    // turn releases whatever waits, until a turn runs nothing and nothing waits.
    EXPECT_TRUE(iterateMainLoopUntil([&] {
        held->release();
        return loop.io.poll() == 0 && held->pending.empty();
    }));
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
