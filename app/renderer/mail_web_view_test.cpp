// The mail web view on the real engine under Xvfb: its loads, its navigation answers, its defences
// behind the sanitiser, its page process ending, its reports and its context menu.
#include "app/renderer/mail_web_view.hpp"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <asio/co_spawn.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Before the X11 headers, whose macros would take some of its names.
#include "app/renderer/webkit_test_support.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "tools/fake-gmail/remote_image_server.hpp"
#include "app/gtk/main_loop_context.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/x11_window.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "platform/net/host_resolver.hpp"
#include "ui/renderer/document_renderer.hpp"
#include "ui/renderer/renderer_theme.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using webkit_test::HeldImages;
using webkit_test::LoopbackServers;
using webkit_test::LoopExecutor;

// How a load started in the background ended.
struct LoadOutcome {
    bool done = false;
    std::exception_ptr error;

    [[nodiscard]] std::optional<MailWebViewLoadError::Case> failure() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const MailWebViewLoadError& failed) {
            return failed.which();
        } catch (...) {
            ADD_FAILURE() << "not a load error";
            return std::nullopt;
        }
    }
};

// A page of the given body whose "m0" is message "msg-a" (and "m1" "msg-b"), with the cleaned
// target of a tracked link as its link "m0/0".
RenderedDocument page(const std::string& body, bool allowsRemoteImages = false) {
    RenderedDocument document;
    document.documentID = "thread";
    document.html = "<!DOCTYPE html><html><head><title>calm</title></head><body style=\"margin:0\">" + body +
                    "</body></html>";
    document.messages = {{.id = "msg-a", .key = "m0"}, {.id = "msg-b", .key = "m1"}};
    document.allowsRemoteImages = allowsRemoteImages;
    document.links.emplace("m0/0", LinkTarget::cleaned("https://example.com/a?utm_source=mail")->target);
    return document;
}

void runFor(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

class MailWebViewTest : public ::testing::Test {
protected:
    // The rule lists are compiled once for the suite; later views find them in WebKit's store.
    static void SetUpTestSuite() { rulesFolder = new TemporaryDirectory(); }
    static void TearDownTestSuite() {
        delete rulesFolder;
        rulesFolder = nullptr;
    }

    void SetUp() override {
        session = RendererEnvironment::makeEphemeralDataStore();
        servers.trustIn(session);
        environment = std::make_shared<RendererEnvironment>(
            held, session, loop.io.get_executor(),
            std::make_shared<WebKitContentRuleListStore>(rulesFolder->file("content-rules").string()));
        environment->remoteImages = servers.remoteImages();
        view = MailWebView::create(environment, loop.io.get_executor());
        view->onOpenLink = [this](const LinkTarget& target) { opened.push_back(target); };
        view->onContentProcessFailure = [this](const RenderedDocument& lost) { handedBack.push_back(lost.html); };
        // Connected after the view's own handler, so a count that rose has reached the view too.
        g_signal_connect(view->webView(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             auto* test = static_cast<MailWebViewTest*>(data);
                             if (event == WEBKIT_LOAD_STARTED) ++test->pagesStarted;
                             if (event == WEBKIT_LOAD_FINISHED) ++test->pagesFinished;
                         }),
                         this);
    }
    void TearDown() override {
        held->release();
        window.reset();
        view.reset();
        environment.reset();
        g_object_unref(session);
    }

    std::shared_ptr<LoadOutcome> startLoad(RenderedDocument document, MailWebView* shownBy = nullptr) {
        auto outcome = std::make_shared<LoadOutcome>();
        asio::co_spawn(loop.io, (shownBy ? shownBy : view.get())->load(std::move(document)),
                       [outcome](std::exception_ptr error) {
            outcome->error = error;
            outcome->done = true;
        });
        return outcome;
    }
    void load(RenderedDocument document, MailWebView* shownBy = nullptr) {
        const auto outcome = startLoad(std::move(document), shownBy);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return outcome->done; }));
        ASSERT_EQ(outcome->failure(), std::nullopt);
    }

    // A script's value as text, run in the view's own world.
    std::string evaluate(const std::string& script) {
        const auto value = loop.run(view->evaluate(script));
        if (!value) return "(nothing)";
        if (const auto* text = std::get_if<std::string>(&value->value)) return *text;
        if (const auto* number = std::get_if<double>(&value->value)) return std::to_string(static_cast<long>(*number));
        return "(other)";
    }

    // Shows the view in a window of its own, 400 by 300 at the screen's corner.
    void showInWindow() {
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(400, 300);
        gtk_window_set_child(window->gobj(), GTK_WIDGET(view->webView()));
        window->present();
        ASSERT_TRUE(iterateMainLoopUntil(
            [&] { return window->get_mapped() && gtk_widget_get_width(GTK_WIDGET(view->webView())) > 0; }));
    }

    // Presses `key` and runs the main loop until the page's control holding the keyboard is `wanted`.
    bool keyReaches(const char* key, const MailWebViewRules::PageControl& wanted) {
        return xdotool(std::string("key ") + key) && iterateMainLoopUntil([&] { return view->pageControl() == wanted; });
    }

    // Moves the pointer to a point of the view, in its own coordinates.
    bool pointAt(int x, int y) {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window->gobj()));
        double frameX = 0;
        double frameY = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(window->gobj()), &frameX, &frameY);
        const unsigned long xid = x11WindowID(surface).value_or(0);
        return xdotool("mousemove --window " + std::to_string(xid) + " " + std::to_string(x + int(frameX)) + " " +
                       std::to_string(y + int(frameY)));
    }

    GtkStarted gtk;
    LoopExecutor loop;
    static inline TemporaryDirectory* rulesFolder = nullptr;
    LoopbackServers servers;
    std::shared_ptr<HeldImages> held = std::make_shared<HeldImages>();
    WebKitNetworkSession* session = nullptr;
    std::shared_ptr<RendererEnvironment> environment;
    std::shared_ptr<MailWebView> view;
    std::unique_ptr<Gtk::Window> window;
    std::vector<LinkTarget> opened;
    std::vector<std::string> handedBack;
    int pagesStarted = 0;
    int pagesFinished = 0;
};

const LinkTarget kCleaned = *LinkTarget::fromHref("https://example.com/a");

// A sleep on the real clock that counts the sleeps under way.
asio::awaitable<void> countedSleep(std::shared_ptr<std::atomic<int>> sleeping, Sleep sleep, Duration duration) {
    ++*sleeping;
    struct Leave {
        std::atomic<int>& sleeping;
        ~Leave() { --sleeping; }
    } leave{*sleeping};
    co_await sleep(duration);
}

TEST_F(MailWebViewTest, ALoadAndItsScriptsLeaveNoTimeOutRunningOnceAnswered) {
    auto sleeping = std::make_shared<std::atomic<int>>(0);
    const auto counted = MailWebView::create(environment, loop.io.get_executor(),
                                             [sleeping, sleep = systemUptimeSleep()](Duration duration) {
                                                 return countedSleep(sleeping, sleep, duration);
                                             });
    // Limits no wait below reaches: a time-out still sleeping is one left behind by its answer.
    counted->loadTimeout = std::chrono::hours(1);
    counted->scriptTimeout = std::chrono::hours(1);
    load(page("<p>answered</p>"), counted.get());
    EXPECT_GT(loop.run(counted->contentHeight()), 0);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return sleeping->load() == 0; }))
        << sleeping->load() << " time-outs still sleep after their load and scripts answered";
}

TEST_F(MailWebViewTest, ANewerLoadSupersedesAndOnlyTheCurrentLoadTimesOut) {
    const std::size_t tracedBefore = SignpostRecorder::shared().intervals("load").size();
    const auto first = startLoad(page("<p>first</p>"));
    const auto second = startLoad(page("<p>second</p>"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->failure(), MailWebViewLoadError::Case::superseded);
    EXPECT_EQ(second->failure(), std::nullopt);
    EXPECT_EQ(evaluate("document.body.textContent"), "second");
    EXPECT_EQ(SignpostRecorder::shared().intervals("load").size(), tracedBefore + 2);  // each load, however it ended

    // The first load's time-out ends while the next one waits on an inline image that never comes.
    view->loadTimeout = 300ms;
    const auto quick = startLoad(page("<p>quick</p>"));
    // Long enough that the stuck load cannot end during the wait below on a busy machine.
    view->loadTimeout = 3s;
    const auto stuck = startLoad(page("<img src=\"velmo-cid://m0/logo\">"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return quick->done; }));
    EXPECT_EQ(quick->failure(), MailWebViewLoadError::Case::superseded);
    runFor(700ms);
    EXPECT_FALSE(stuck->done);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return stuck->done; }));
    EXPECT_EQ(stuck->failure(), MailWebViewLoadError::Case::timedOut);
    ASSERT_TRUE(view->rendered().has_value());
    EXPECT_EQ(view->rendered()->html, page("<img src=\"velmo-cid://m0/logo\">").html);
}

TEST_F(MailWebViewTest, EachPageGetsOnlyItsOwnRuleList) {
    const std::string shown = "[...document.images].map(i => i.naturalWidth).join(' ')";
    load(page("<img src=\"velmo-remote:" + servers.httpsURL("/allowed.png") + "\">", true));
    EXPECT_EQ(evaluate(shown), "2");
    load(page("<img src=\"velmo-remote:" + servers.httpsURL("/blocked.png") + "\">", false));
    EXPECT_EQ(evaluate(shown), "0");
    EXPECT_EQ(servers.httpsRequests.take(), (std::vector<std::string>{"/allowed.png"}));
}

// Counts the fetches that have ended, however they ended.
class CountedFetches final : public RemoteImageProviding {
public:
    explicit CountedFetches(std::shared_ptr<RemoteImageProviding> fetcher) : fetcher_(std::move(fetcher)) {}
    asio::awaitable<std::optional<InlineImage>> image(std::string url) override {
        std::optional<InlineImage> image = co_await fetcher_->image(std::move(url));
        ++finished;
        co_return image;
    }
    int finished = 0;

private:
    std::shared_ptr<RemoteImageProviding> fetcher_;
};

// A page whose remote images the reader allowed reaches no listener of this machine: not through
// the image server's redirects to loopback, not through names of this machine, nor through names
// whose addresses are loopback. Accepts are counted, not requests, since a connection alone
// reaches a local service. The engine's own requests, were it to make any, go through a proxy
// that resolves as the system would, the two test names included.
TEST_F(MailWebViewTest, AnAllowedPageConnectsToNoListenerOfThisMachine) {
    RemoteImageServer remote(webkit_test::fixture("dot.png"));
    CountingListener v4(AF_INET);
    std::optional<CountingListener> v6;
    try {
        v6.emplace(AF_INET6);
    } catch (const std::runtime_error&) {
        // A machine without IPv6 loopback has no such listener to reach.
    }
    const std::string port = ":" + std::to_string(v4.port());
    const std::string port6 = v6 ? ":" + std::to_string(v6->port()) : port;
    // What a hostile name server, or multicast DNS, answers with loopback.
    const auto namesLoopback = [](const std::string& host) { return host == "loopback.test" || host == "printer.local"; };

    webkit_test::LoopbackProxy proxy(0, 0, [&](const std::string& target) {
        const auto colon = target.rfind(':');
        const std::string host = target.substr(0, colon);
        const int to = std::stoi(target.substr(colon + 1));
        if (host == "remote.test") return webkit_test::resolvedDestination(RemoteImageServer::kAddress, to);
        return webkit_test::resolvedDestination(namesLoopback(host) ? "127.0.0.1" : host, to);
    });
    const std::string proxyURI = "http://127.0.0.1:" + std::to_string(proxy.port());
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxyURI.c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(remote.certificatePem.c_str(), -1, nullptr);
    ASSERT_NE(certificate, nullptr);
    webkit_network_session_allow_tls_certificate_for_host(session, certificate, "remote.test");
    g_object_unref(certificate);

    HostResolver resolver = [namesLoopback](std::string host) -> asio::awaitable<std::vector<std::string>> {
        if (host == "remote.test") co_return std::vector<std::string>{RemoteImageServer::kAddress};
        if (namesLoopback(host)) co_return std::vector<std::string>{"127.0.0.1"};
        co_return co_await systemHostResolver()(std::move(host));
    };
    auto curl = std::make_shared<CurlTransport>(CurlTransport::Configuration{.trustedCertificates = remote.certificatePem});
    auto fetches = std::make_shared<CountedFetches>(std::make_shared<RemoteImageFetcher>(RemoteImageFetcher::Configuration{
        .transport = curl,
        .resolver = std::move(resolver),
        .allowsAddress = [](std::string_view address) { return address == RemoteImageServer::kAddress; }}));
    environment->remoteImages = fetches;

    const std::string here = thisHostName();
    const std::vector<std::string> redirects = {
        "https://127.0.0.1" + port + "/x.png", "https://localhost" + port + "/", "https://[::1]" + port6 + "/",
        "https://" + here + port + "/",        "https://printer.local" + port + "/", "https://loopback.test" + port + "/",
    };
    std::string html = "<p>allowed</p><img id=\"ok\" src=\"" + remote.url("/ok.png") + "\">";
    for (std::size_t i = 0; i < redirects.size(); ++i) {
        const std::string path = "/redirect" + std::to_string(i) + ".png";
        remote.redirect(path, i % 2 == 0 ? 302 : 307, redirects[i]);
        html += "<img src=\"" + remote.url(path) + "\">";
    }
    remote.redirect("/background.png", 302, "https://127.0.0.1" + port + "/background.png");
    html += "<div style=\"width:20px;height:20px;background-image:url(" + remote.url("/background.png") + ")\">b</div>";
    for (const std::string& host : {here, std::string("_gateway"), std::string("printer.local"),
                                   std::string("localhost.localdomain"), std::string("ip6-localhost"),
                                   std::string("ip6-loopback"), std::string("localhost6"),
                                   std::string("host.docker.internal"), std::string("localhost.."),
                                   std::string("127.0.0.1.."), std::string("loopback.test")}) {
        html += "<img src=\"https://" + host + port + "/named.png\">";
    }
    const DocumentRenderer renderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}};
    const RenderedDocument document =
        renderer.render({"thread", {{"msg-a", html, std::nullopt, RemoteContentPolicy::allowed}}});
    load(document);

    // The shown image, each redirect and the one name the sanitiser keeps (loopback.test).
    const int fetched = 1 + static_cast<int>(redirects.size()) + 1 + 1;
    EXPECT_TRUE(iterateMainLoopUntil([&] { return fetches->finished == fetched; })) << fetches->finished;
    EXPECT_EQ(evaluate("document.getElementById('ok').naturalWidth"), "2");
    EXPECT_EQ(v4.accepted, 0);
    if (v6) EXPECT_EQ(v6->accepted, 0);
    const auto asked = remote.asked();
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(fetched - 1)) << "every redirect was asked for";
    EXPECT_TRUE(proxy.hosts.take().empty()) << "the engine itself connected";
    // A blocked page lets go of the fetcher, whose transport then closes the connection it keeps
    // to the image server, which stops at once rather than after its keep-alive wait.
    load(page("<p>done</p>"));
    environment->remoteImages = nullptr;
    fetches.reset();
    curl.reset();
}

TEST_F(MailWebViewTest, ViewsOfOneEnvironmentShareOneProcessEachUnderItsOwnRules) {
    const auto second = MailWebView::create(environment, loop.io.get_executor());
    const auto third = MailWebView::create(environment, loop.io.get_executor());
    const auto valueIn = [&](MailWebView& shownBy, const std::string& script) {
        const auto value = loop.run(shownBy.evaluate(script));
        const auto* text = value ? std::get_if<std::string>(&value->value) : nullptr;
        return text != nullptr ? *text : std::string("(not text)");
    };
    const std::string widths = "[...document.images].map(i => String(i.naturalWidth)).join(' ')";
    load(page("<img src=\"velmo-remote:" + servers.httpsURL("/allowed.png") + "\">", true));
    load(page("<img src=\"velmo-remote:" + servers.httpsURL("/blocked.png") + "\">", false), second.get());
    load(page("<p id=\"t\">calm</p><script>document.getElementById('t').textContent = 'ran'</script>"), third.get());

    EXPECT_TRUE(iterateMainLoopUntil([] { return webkit_test::webProcessesBelowThisOne() == 1; }))
        << webkit_test::webProcessesBelowThisOne() << " web processes for three views";
    // Sharing the process widens nothing: each page keeps its own rule list and scripts stay off.
    EXPECT_EQ(valueIn(*view, widths), "2");
    EXPECT_EQ(valueIn(*second, widths), "0");
    EXPECT_EQ(valueIn(*third, "document.getElementById('t').textContent"), "calm");
    EXPECT_EQ(servers.httpsRequests.take(), (std::vector<std::string>{"/allowed.png"}));
}

TEST_F(MailWebViewTest, AnswersEveryNavigationFromItsTable) {
    int windowsAsked = 0;
    g_signal_connect(view->webView(), "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer count) -> GtkWidget* {
                         ++*static_cast<int*>(count);
                         return nullptr;
                     }),
                     &windowsAsked);
    load(page("<a id=\"anchor\" href=\"#x\">jump</a><p id=\"x\">there</p>"
              "<a id=\"known\" href=\"velmo-link://m0/0\">known</a>"
              "<a id=\"unknown\" href=\"velmo-link://m0/9\">unknown</a>"
              "<a id=\"window\" href=\"velmo-link://m0/0\" target=\"_blank\">window</a>"));
    const auto click = [&](const std::string& id) { evaluate("document.getElementById('" + id + "').click(); 0"); };

    // Each decision is waited for by what it brings; the page's process asks them in click order,
    // so the window's open arriving second shows the unknown link opened nothing.
    click("known");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<LinkTarget>{kCleaned});
    click("unknown");
    click("window");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return opened.size() >= 2; }));
    runFor(300ms);
    EXPECT_EQ(opened, (std::vector<LinkTarget>{kCleaned, kCleaned}));
    EXPECT_EQ(windowsAsked, 0);
    EXPECT_EQ(evaluate("location.href"), "about:blank");

    click("anchor");
    std::string address;
    for (int attempt = 0; attempt < 100 && (address = evaluate("location.href")) != "about:blank#x"; ++attempt) {
        runFor(100ms);
    }
    EXPECT_EQ(address, "about:blank#x");

    // An "about:blank" the view did not ask for is refused: the page stays.
    webkit_web_view_load_uri(view->webView(), "about:blank");
    runFor(300ms);
    EXPECT_EQ(evaluate("document.getElementById('x').textContent"), "there");
    EXPECT_EQ(opened.size(), 2U);
}

TEST_F(MailWebViewTest, AHostilePageLoadedRawStaysInertAndSilent) {
    const std::string http = servers.httpURL("");
    const std::string https = servers.httpsURL("");
    RenderedDocument hostile = page("");
    hostile.html =
        "<!DOCTYPE html><html><head><title>calm</title>"
        "<meta http-equiv=\"refresh\" content=\"0;url=" + http + "/refresh.html\">"
        "<link rel=\"stylesheet\" href=\"" + https + "/sheet.css\">"
        "<style>@import url(" + http + "/import.css); body { background: url(" + https + "/ground.png); }"
        " p { background-image: url(" + http + "/p.png); }</style>"
        "<script>document.title = 'script';</script></head>"
        "<body onload=\"document.title = 'onload'\"><p>text</p>"
        "<img src=\"velmo-cid://m0/missing\" onerror=\"document.title = 'onerror'\">"
        "<a id=\"js\" href=\"javascript:document.title = 'javascript'\">js</a>"
        "<iframe src=\"" + http + "/frame.html\"></iframe>"
        "<form id=\"form\" action=\"" + http + "/form.html\" method=\"post\"><input name=\"q\" value=\"1\">"
        "<button id=\"send\" type=\"submit\">send</button></form></body></html>";
    environment->inlineImages = nullptr;  // the inline image is missing
    load(hostile);
    evaluate("document.getElementById('js').click(); document.getElementById('send').click(); 0");
    runFor(1500ms);

    EXPECT_EQ(evaluate("document.title"), "calm");
    EXPECT_STREQ(webkit_web_view_get_title(view->webView()), "calm");
    EXPECT_EQ(evaluate("location.href"), "about:blank");
    EXPECT_TRUE(servers.httpRequests.take().empty());
    EXPECT_TRUE(servers.httpsRequests.take().empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(MailWebViewTest, APageSurvivesOneProcessEndPerLoad) {
    const RenderedDocument shown = page("<p>kept</p>");
    load(shown);
    // The reload counts once it has finished: a second end while it still loads would only fail it.
    const int finished = pagesFinished;
    webkit_web_view_terminate_web_process(view->webView());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pagesFinished > finished; }));
    EXPECT_EQ(evaluate("document.body ? document.body.textContent : ''"), "kept");
    EXPECT_TRUE(handedBack.empty());

    webkit_web_view_terminate_web_process(view->webView());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !handedBack.empty(); }));
    EXPECT_EQ(handedBack, std::vector<std::string>{shown.html});
    EXPECT_FALSE(view->rendered().has_value());

    runFor(300ms);
    webkit_web_view_terminate_web_process(view->webView());
    runFor(500ms);
    EXPECT_EQ(handedBack.size(), 1U);
    EXPECT_FALSE(view->rendered().has_value());

    // A new load may be recovered once again.
    load(shown);
    const int again = pagesFinished;
    webkit_web_view_terminate_web_process(view->webView());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pagesFinished > again; }));
    runFor(300ms);
    EXPECT_EQ(handedBack.size(), 1U);
    EXPECT_TRUE(view->rendered().has_value());
}

// WebKit aborts the whole program when a web process it starts dies at once, as one that cannot
// reach the display does: where none can start, no view, load or recovery asks for one.
TEST_F(MailWebViewTest, AsksForNoWebProcessWhereNoneCanStart) {
    bool canStart = true;
    environment->webProcessCanStart = [&canStart] { return canStart; };
    const RenderedDocument shown = page("<p>kept</p>");
    load(shown);

    canStart = false;
    const int started = pagesStarted;
    webkit_web_view_terminate_web_process(view->webView());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !handedBack.empty(); }));
    EXPECT_EQ(handedBack, std::vector<std::string>{shown.html}) << "the one recovery could not start";
    EXPECT_FALSE(view->rendered().has_value());
    const auto outcome = startLoad(shown);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->failure(), MailWebViewLoadError::Case::contentProcessCannotStart);
    try {
        (void)MailWebView::create(environment, loop.io.get_executor());
        ADD_FAILURE() << "a view was made";
    } catch (const MailWebViewLoadError& error) {
        EXPECT_EQ(error.which(), MailWebViewLoadError::Case::contentProcessCannotStart);
    }
    runFor(300ms);
    EXPECT_EQ(pagesStarted, started);

    canStart = true;
    load(shown);
    EXPECT_EQ(evaluate("document.body ? document.body.textContent : ''"), "kept");
}

TEST_F(MailWebViewTest, AProcessEndDuringALoadFailsItWithoutReloading) {
    const auto outcome = startLoad(page("<img src=\"velmo-cid://m0/logo\">"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return held->pending.size() == 1; }));
    const int started = pagesStarted;
    webkit_web_view_terminate_web_process(view->webView());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->failure(), MailWebViewLoadError::Case::contentProcessEnded);
    runFor(500ms);
    EXPECT_EQ(pagesStarted, started);
    EXPECT_TRUE(handedBack.empty());
    EXPECT_TRUE(view->rendered().has_value());
}

TEST_F(MailWebViewTest, ALoadInFlightWhenItsLoopGoesEndsWithTheLoop) {
    ToolkitComplaints complaints({"Gtk", "GLib", "GLib-GObject", nullptr});
    loop.run(environment->compiledRules());  // so that the load waits on the page alone
    auto context = std::make_optional<MainLoopContext>();
    auto doomed = MailWebView::create(environment, context->executor());
    const std::weak_ptr<MailWebView> watched = doomed;
    bool ended = false;
    asio::co_spawn(context->executor(), doomed->load(page("<img src=\"velmo-cid://m0/logo\">")),
                   [&ended](std::exception_ptr) { ended = true; });
    ASSERT_TRUE(iterateMainLoopUntil([&] { return held->pending.size() == 1; }));
    doomed.reset();

    context.reset();
    // The load ended with its loop and let its view go, so the engine's late answers reach no one.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(watched.expired());
    held->release();
    runFor(300ms);
    EXPECT_EQ(complaints.count(), 0);
}

TEST_F(MailWebViewTest, PassesOnHeightsOfAShownPageAndAnswersPageQueries) {
    std::vector<double> heights;
    view->onContentHeightChange = [&](double height) { heights.push_back(height); };
    load(page("<article data-velmo-message=\"m0\" style=\"height:120px\">a</article>"
              "<article data-velmo-message=\"m7\" style=\"height:40px\">stray</article>"
              "<article data-velmo-message=\"m1\" style=\"height:900px\">b</article>"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !heights.empty(); }));
    EXPECT_EQ(heights.back(), 1060);
    EXPECT_EQ(loop.run(view->contentHeight()), 1060);

    heights.clear();
    for (const char* body : {"0", "-5", "'300'"}) {
        evaluate(std::string("window.webkit.messageHandlers.velmoSize.postMessage(") + body + "); 0");
    }
    evaluate("window.webkit.messageHandlers.velmoSize.postMessage(77); 0");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !heights.empty(); }));
    EXPECT_EQ(heights, std::vector<double>{77});

    EXPECT_EQ(loop.run(view->messageFrames()),
              (std::vector<MessageFrame>{{"msg-a", 0, 120}, {"msg-b", 160, 900}}));

    view->reset();
    runFor(300ms);
    heights.clear();
    evaluate("window.webkit.messageHandlers.velmoSize.postMessage(88); 0");
    runFor(300ms);
    EXPECT_TRUE(heights.empty());
    EXPECT_TRUE(loop.run(view->messageFrames()).empty());
}

TEST_F(MailWebViewTest, ScrollsToAKnownMessage) {
    showInWindow();
    load(page("<article data-velmo-message=\"m0\" style=\"height:1000px\">a</article>"
              "<article data-velmo-message=\"m1\" style=\"height:1000px\">b</article>"));
    view->scrollToMessage("msg-b", false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return evaluate("window.scrollY") == "1000"; }));
}

TEST_F(MailWebViewTest, HandsVerticalScrollingToTheEnclosingViewWhenAsked) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(400, 300);
    Gtk::ScrolledWindow scroller;
    gtk_widget_set_size_request(GTK_WIDGET(view->webView()), 380, 1000);
    gtk_scrolled_window_set_child(scroller.gobj(), GTK_WIDGET(view->webView()));
    window->set_child(scroller);
    window->present();
    load(page("<p style=\"height:3000px\">tall</p>"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return scroller.get_vadjustment()->get_upper() >= 1000; }));
    ASSERT_TRUE(pointAt(100, 100));

    view->setScrollsWithEnclosingView(true);
    ASSERT_TRUE(xdotool("click 5"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return scroller.get_vadjustment()->get_value() > 0; }));
    EXPECT_EQ(evaluate("window.scrollY"), "0");

    view->setScrollsWithEnclosingView(false);
    const double enclosing = scroller.get_vadjustment()->get_value();
    ASSERT_TRUE(xdotool("click 5"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return evaluate("window.scrollY") != "0"; }));
    EXPECT_EQ(scroller.get_vadjustment()->get_value(), enclosing);
    window->unset_child();
}

// Tab goes through the page's links and on to the control after the view, and Shift+Tab back
// through them to the control before it, as between any two controls of a window: once, not into
// the view's own hidden helpers and not a second step on past the next control.
TEST_F(MailWebViewTest, TabGoesThroughThePagesLinksAndOnPastTheViewBothWays) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(400, 300);
    Gtk::Box box(Gtk::Orientation::VERTICAL);
    Gtk::Button before("before");
    Gtk::Button after("after");
    Gtk::Button last("last");
    gtk_widget_set_vexpand(GTK_WIDGET(view->webView()), TRUE);
    box.append(before);
    gtk_box_append(box.gobj(), GTK_WIDGET(view->webView()));
    box.append(after);
    box.append(last);
    window->set_child(box);
    // The presses the window has seen, so each step waits for its own key.
    int presses = 0;
    auto keys = Gtk::EventControllerKey::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [&presses](guint keyval, guint, Gdk::ModifierType) {
            if (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab) ++presses;
            return false;
        },
        false);
    window->add_controller(keys);
    ASSERT_TRUE(presentForInput(*window, box));
    load(page("<p><a href=\"velmo-link://m0/0\">one</a> and <a href=\"velmo-link://m0/0\">two</a></p>"));
    before.grab_focus();

    const auto focused = [&]() -> std::string {
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window->gobj()));
        if (focus == GTK_WIDGET(view->webView())) {
            return "page:" + evaluate("document.activeElement.tagName == 'A' ? document.activeElement.textContent : ''");
        }
        if (focus == nullptr) return "nothing";
        if (GTK_IS_BUTTON(focus)) return gtk_button_get_label(GTK_BUTTON(focus));
        return G_OBJECT_TYPE_NAME(focus);
    };
    // One press, and where the keyboard is once the page has answered it (a script's answer
    // comes after the page's answer to the key) and the events it gave back have run.
    const auto press = [&](const char* key) -> std::string {
        const int seen = presses;
        if (!xdotool(std::string("key ") + key) || !iterateMainLoopUntil([&] { return presses > seen; })) return "no key";
        evaluate("0");
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return focused();
    };
    // The page hands a Tab that runs off its end back to the window in a message of its own, which
    // a loaded machine can bring after the script's answer: a step not yet where it should be waits
    // for it, then drains again, so a second move on past it still shows.
    const auto pressTo = [&](const char* key, const std::string& wanted) -> std::string {
        std::string at = press(key);
        if (at == wanted || at == "no key") return at;
        (void)iterateMainLoopUntil([&] { return focused() == wanted; });
        evaluate("0");
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return focused();
    };
    const auto walk = [&](const char* key, const std::vector<std::string>& stops) {
        std::vector<std::string> reached;
        for (const auto& stop : stops) reached.push_back(pressTo(key, stop));
        return reached;
    };
    const std::vector<std::string> forward{"page:", "page:one", "page:two", "after"};
    EXPECT_EQ(walk("Tab", forward), forward);
    EXPECT_EQ(pressTo("shift+Tab", "page:"), "page:");
    const std::vector<std::string> back{"page:two", "page:one", "before"};
    EXPECT_EQ(walk("shift+Tab", back), back);
    window->unset_child();
}

// The page's control that holds the keyboard, as the view reports it.
using Control = MailWebViewRules::PageControl;
using Kind = Control::Kind;

// The page's own account of its controls never joins the window's accessible tree, so the view
// names the one holding the keyboard: a quoted-text toggle by the words it shows, with whether it
// is open, following Space; a link by its text; nothing once the keyboard is on no control.
TEST_F(MailWebViewTest, NamesThePagesControlThatHoldsTheKeyboard) {
    showInWindow();
    ASSERT_TRUE(focusForKeys(*window));
    const std::string sheet = RendererTheme::standard().styleSheet("Show quoted text", "Hide quoted text");
    load(page("<style>" + sheet + "</style><p>Thanks.</p><details class=\"velmo-quote\"><summary></summary>"
              "<div>Earlier words</div></details><p><a href=\"velmo-link://m0/0\">the <b>plan</b></a></p>"));
    gtk_widget_grab_focus(GTK_WIDGET(view->webView()));
    EXPECT_TRUE(keyReaches("Tab", Control{"Show quoted text", false, Kind::button}))
        << view->pageControl().value_or(Control{}).name;
    EXPECT_TRUE(keyReaches("space", Control{"Hide quoted text", true, Kind::button}));
    EXPECT_EQ(evaluate("document.querySelector('details').open ? 'open' : 'shut'"), "open");
    EXPECT_TRUE(keyReaches("Tab", Control{"the plan", std::nullopt, Kind::link}));
    EXPECT_TRUE(keyReaches("shift+Tab", Control{"Hide quoted text", true, Kind::button}));
    EXPECT_TRUE(keyReaches("space", Control{"Show quoted text", false, Kind::button}));
    evaluate("document.activeElement.blur(), 0");
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !view->pageControl(); }));
}

// What a screen reader reads of the toggle over the accessibility bus: its words, its kind and
// whether it is open, on the node that holds the keyboard.
TEST_F(MailWebViewTest, AQuotedTextTogglesNameAndOpenStateReachTheAccessibilityBus) {
    expectInAccessibleProcess(
        [this] {
            showInWindow();
            if (!focusForKeys(*window)) return false;
            const std::string sheet = RendererTheme::standard().styleSheet("Show quoted text", "Hide quoted text");
            load(page("<style>" + sheet + "</style><details class=\"velmo-quote\"><summary></summary>"
                      "<div>Earlier words</div></details>"));
            gtk_widget_grab_focus(GTK_WIDGET(view->webView()));
            if (!keyReaches("Tab", Control{"Show quoted text", false, Kind::button})) return false;
            const std::string shut = readOwnAccessibility("states", {"document text", "Show quoted text, button"});
            if (!keyReaches("space", Control{"Hide quoted text", true, Kind::button})) return false;
            const std::string open = readOwnAccessibility("states", {"document text", "Hide quoted text, button"});
            std::cerr << "shut: " << shut << "open: " << open;
            const auto has = [](const std::string& states, const std::string& state) {
                return (" " + states + " ").find(" " + state + " ") != std::string::npos;
            };
            return has(shut, "expandable") && has(shut, "focused") && !has(shut, "expanded") &&
                   has(open, "expanded") && has(open, "focused");
        },
        "atspi");
}

// The node's role is made once, as a document, and named as its host names the page; what a reader
// hears of the page's link is the focused node's name, which says that it is a link, and the
// page's own name again once the keyboard is off its controls.
TEST_F(MailWebViewTest, APagesLinkReachesTheBusNamedAsALinkOnTheDocument) {
    expectInAccessibleProcess(
        [this] {
            showInWindow();
            if (!focusForKeys(*window)) return false;
            load(page("<p><a href=\"velmo-link://m0/0\">Read the story</a></p>"));
            view->setAccessibleName("Message from News");
            gtk_widget_grab_focus(GTK_WIDGET(view->webView()));
            const std::string before = readOwnAccessibility("focused");
            const Control link{"Read the story", std::nullopt, Kind::link};
            if (!keyReaches("Tab", link)) return false;
            const std::string first = readOwnAccessibility("focused");
            evaluate("document.activeElement.blur(), 0");
            if (!iterateMainLoopUntil([&] { return !view->pageControl(); })) return false;
            const std::string after = readOwnAccessibility("focused");
            std::cerr << "before: " << before << "first: " << first << "after: " << after;
            return before.rfind("document text\tMessage from News\t", 0) == 0 &&
                   first.rfind("document text\tRead the story, link\t", 0) == 0 &&
                   after.rfind("document text\tMessage from News\t", 0) == 0;
        },
        "atspi");
}

// The items of a context menu as the view left it, read before it would open.
struct SeenMenu {
    std::vector<std::string> labels;  // a separator is "-"
    std::vector<WebKitContextMenuAction> actions;
    GAction* first = nullptr;
    int opened = 0;
};

TEST_F(MailWebViewTest, HoveredLinksAndTheContextMenuOfALink) {
    std::vector<std::optional<LinkTarget>> hovered;
    view->onHoverLink = [&](const std::optional<LinkTarget>& link) { hovered.push_back(link); };
    RendererStrings strings;
    strings.copyLink = "Copy link";
    view->strings = strings;
    SeenMenu menu;
    g_signal_connect_after(view->webView(), "context-menu",
                           G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* shown, WebKitHitTestResult*,
                                          gpointer data) -> gboolean {
                               auto& seen = *static_cast<SeenMenu*>(data);
                               const int opened = seen.opened + 1;
                               seen = SeenMenu{};
                               seen.opened = opened;
                               for (GList* node = webkit_context_menu_get_items(shown); node; node = node->next) {
                                   auto* item = static_cast<WebKitContextMenuItem*>(node->data);
                                   seen.actions.push_back(webkit_context_menu_item_get_stock_action(item));
                                   if (webkit_context_menu_item_is_separator(item)) {
                                       seen.labels.emplace_back("-");
                                       continue;
                                   }
                                   GAction* action = webkit_context_menu_item_get_gaction(item);
                                   if (seen.first == nullptr && node == webkit_context_menu_get_items(shown)) {
                                       seen.first = action;
                                   }
                                   seen.labels.emplace_back(action != nullptr ? g_action_get_name(action) : "");
                               }
                               return TRUE;  // read, not shown
                           }),
                           &menu);
    showInWindow();
    load(page("<a href=\"velmo-link://m0/0\" style=\"display:block;height:200px\">"
              "<span style=\"display:block;height:200px\">link</span></a><p style=\"height:400px\">text</p>"));

    ASSERT_TRUE(pointAt(100, 50));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !hovered.empty(); }));
    ASSERT_TRUE(pointAt(150, 120));  // still inside the same link
    runFor(300ms);
    EXPECT_EQ(hovered, std::vector<std::optional<LinkTarget>>{kCleaned});

    ASSERT_TRUE(xdotool("click 3"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return menu.opened == 1; }));
    ASSERT_FALSE(menu.labels.empty());
    EXPECT_EQ(menu.labels.front(), "copy-link");
    for (const auto action : menu.actions) {
        EXPECT_TRUE(action == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM || action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION ||
                    action == WEBKIT_CONTEXT_MENU_ACTION_COPY || action == WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL)
            << "kept WebKit's item " << action;
    }
    EXPECT_NE(menu.labels.back(), "-");
    ASSERT_NE(menu.first, nullptr);
    g_action_activate(menu.first, nullptr);
    GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
    std::optional<std::string> copied;
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            *static_cast<std::optional<std::string>*>(data) = text != nullptr ? text : "";
            g_free(text);
        },
        &copied);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return copied.has_value(); }));
    EXPECT_EQ(copied, "https://example.com/a");

    // Leaving the page reports no link, once; text outside a link offers no copy item.
    ASSERT_TRUE(xdotool("mousemove 1000 700"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return hovered.size() == 2; }));
    runFor(300ms);
    EXPECT_EQ(hovered, (std::vector<std::optional<LinkTarget>>{kCleaned, std::nullopt}));
    ASSERT_TRUE(pointAt(100, 250));
    runFor(300ms);
    ASSERT_TRUE(xdotool("click 3"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return menu.opened == 2; }));
    EXPECT_EQ(std::find(menu.labels.begin(), menu.labels.end(), "copy-link"), menu.labels.end());
    for (std::size_t index = 0; index < menu.labels.size(); ++index) {
        if (menu.labels[index] != "-") continue;
        EXPECT_NE(index, 0U);
        EXPECT_NE(index + 1, menu.labels.size());
        if (index > 0) {
            EXPECT_NE(menu.labels[index - 1], "-");
        }
    }
}

}  // namespace
}  // namespace velmo
