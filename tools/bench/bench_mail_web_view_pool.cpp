// The web-view pool's two promises on a 200 KB thread page: handing out a prerendered view costs
// under 1 ms and loads nothing, and a load into an idle pooled view (rule lists, scheme handler,
// scripts and all) takes at most 1.2 times a bare WebKit view's load of the same page. Prints the
// median of 21 rounds of each, the bare and pooled loads taking turns going first. Needs a display and a
// session bus; run by hand from the source folder with a release build, through
// tools/xvfb/run_under_xvfb dbus-run-session -- env WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
// followed by the program's path.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/renderer/document_renderer.hpp"

namespace velmo::bench_mail_web_view_pool {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kRounds = 21;
constexpr std::size_t kPageBytes = 200 * 1024;
constexpr double kHandOutBudget = 1.0;
constexpr double kLoadRatioBudget = 1.2;

asio::awaitable<bool> ended(asio::awaitable<void> work) {
    co_await std::move(work);
    co_return true;
}

// The reading pane's type and measures; the colours do not change a load.
RendererTheme benchTheme() {
    RendererTheme theme;
    theme.typography = {"sans-serif", "monospace", 14, 12, 1.45};
    theme.layout = {720, 16, 12, 8, 1};
    return theme;
}

// A thread page of about 200 KB: one message of paragraphs, tables and links.
RenderedDocument largePage(std::int64_t serial) {
    std::string html = "<html><body>";
    for (int row = 0; html.size() < kPageBytes - 400; ++row) {
        html += "<p>Paragraph " + std::to_string(row) +
                " of the weekly report, with <b>figures</b>, a <a href=\"https://example.org/r/" + std::to_string(row) +
                "\">link</a> and some plain words to fill the line out to a realistic length.</p>";
        if (row % 20 == 0) html += "<table><tr><td>Region</td><td>Total</td></tr><tr><td>North</td><td>12</td></tr></table>";
    }
    html += "</body></html>";
    RenderDocument input{"thread-" + std::to_string(serial), {RenderMessage{.id = "message", .html = html, .text = std::nullopt}}};
    return DocumentRenderer{benchTheme(), {"Show quoted text", "Hide quoted text", "Copy link"}}.render(input);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A bare WebKit view's load of the page, from the call to the finished load.
double bareLoad(WebKitWebView* view, const std::string& html) {
    bool finished = false;
    const gulong handler = g_signal_connect(view, "load-changed",
                                            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                                                if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                                            }),
                                            &finished);
    const auto start = Clock::now();
    webkit_web_view_load_html(view, html.c_str(), nullptr);
    while (!finished) g_main_context_iteration(nullptr, TRUE);
    const double elapsed = Milliseconds(Clock::now() - start).count();
    g_signal_handler_disconnect(view, handler);
    return elapsed;
}

int run() {
    gtk_init();
    PolledIoContext loop(1);
    TemporaryDirectory folder;
    WebKitNetworkSession* session = RendererEnvironment::makeEphemeralDataStore();
    auto environment = std::make_shared<RendererEnvironment>(
        nullptr, session, loop.io.get_executor(),
        std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
    auto pool = makeMailWebViewPool(environment, loop.io.get_executor(), 3, 800, 600);
    runOnMainLoop(loop.io, ended(pool->warmUp()));

    WebKitWebView* bare = WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, nullptr)));
    const RenderedDocument warm = largePage(0);
    bareLoad(bare, warm.html);  // both start with their web processes running
    pool->recycle(runOnMainLoop(loop.io, pool->view(warm)));

    std::vector<double> handOuts;
    std::vector<double> bareLoads;
    std::vector<double> pooledLoads;
    bool handedOutWithoutLoad = true;
    for (int round = 0; round < kRounds; ++round) {
        const RenderedDocument page = largePage(round + 1);
        std::printf("page of %zu bytes\r", page.html.size());

        // An idle view, no prerendered one: view(for:) loads the page. The two loads take turns
        // going first, so that neither always meets the engine just after the other.
        const auto pooledLoad = [&] {
            const auto start = Clock::now();
            auto view = runOnMainLoop(loop.io, pool->view(page));
            pooledLoads.push_back(Milliseconds(Clock::now() - start).count());
            pool->recycle(view);
        };
        if (round % 2 == 0) pooledLoad();
        bareLoads.push_back(bareLoad(bare, page.html));
        if (round % 2 == 1) pooledLoad();

        // A prerendered view whose load has finished: handed out at once. Only the coroutines are
        // run, never the main loop, so a hand-out that needed a load could not finish here.
        runOnMainLoop(loop.io, ended(pool->prerender({page})));
        // The caller's copy of the page is made before the clock starts: a copy is the caller's
        // choice (the document view moves its own in), not the pool's work.
        RenderedDocument asked = page;
        std::shared_ptr<MailWebViewing> handed;
        const auto start = Clock::now();
        asio::co_spawn(loop.io, pool->view(std::move(asked)), [&handed](std::exception_ptr, std::shared_ptr<MailWebViewing> got) {
            handed = std::move(got);
        });
        loop.io.restart();
        while (!handed && loop.io.poll() > 0) {
        }
        handOuts.push_back(Milliseconds(Clock::now() - start).count());
        if (!handed) {
            handedOutWithoutLoad = false;
            while (!handed) g_main_context_iteration(nullptr, TRUE);
        }
        pool->recycle(handed);
    }

    const double handOut = median(handOuts);
    const double bareMedian = median(bareLoads);
    const double pooledMedian = median(pooledLoads);
    const double ratio = pooledMedian / bareMedian;
    std::printf("\nview(for:) of a prerendered page: %.3f ms median (budget %.1f ms)%s\n", handOut, kHandOutBudget,
                handedOutWithoutLoad ? "" : ", but some waited for a load");
    std::printf("bare WebKit load: %.1f ms median; pooled idle-view load: %.1f ms median; ratio %.2f (budget %.1f)\n",
                bareMedian, pooledMedian, ratio, kLoadRatioBudget);

    pool.reset();
    environment.reset();
    g_object_unref(bare);
    g_object_unref(session);
    const bool within = handedOutWithoutLoad && handOut < kHandOutBudget && ratio <= kLoadRatioBudget;
    std::printf("%s\n", within ? "within budget" : "OVER BUDGET");
    return within ? 0 : 1;
}

}  // namespace

int benchMain(int, char**) { return run(); }

const BenchRegistration kRegistration{"bench_mail_web_view_pool", benchMain};

}  // namespace velmo::bench_mail_web_view_pool
