// The mail corpus's figures. `render`: the page builder (sanitising included) over the two large
// hostile shapes, a 5 MB newsletter and 10,000 unclosed nested elements, each also at four times
// its size: the time must grow linearly (four times the input, at most about four times the
// time). `open`: every mail of tests/mail-corpus synced from the loopback fake Gmail into a store
// file and opened in the reading pane's message body in a window, from the thread's open to the
// first paint after its body is shown (a page loaded and measured, or the text laid out): median
// and worst, after one untimed open that starts the web process. Needs python3 (the corpus reader); `open` also a display and a session bus. Run by
// hand from the source folder with a release build:
//   bench_mail_corpus render
//   tools/xvfb/run_under_xvfb dbus-run-session -- env WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 \
//     <build>/tools/bench_mail_corpus open
#include <gdkmm/frameclock.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "app/reading/message_bodies.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/renderer/mail_document_view.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/renderer/document_renderer.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo::bench_mail_corpus {
namespace {

using CorpusBenchClock = std::chrono::steady_clock;

constexpr int kCorpusRenderRuns = 3;

double corpusBenchMilliseconds(CorpusBenchClock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double corpusBenchQuantile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The shapes tools/mail_corpus.py makes for the corpus, at any size.
std::string corpusBigHTML(std::size_t bytes) {
    std::string html = "<html><head><style>.cell{font-family:Arial}@media (max-width:600px){.cell{display:block}}"
                       "</style></head><body><table id=\"catalogue\">";
    for (int index = 0; html.size() < bytes; ++index) {
        const std::string number = std::to_string(index);
        html += "<tr><td class=\"cell\" style=\"color:#333333;padding:4px\"><p>Item " + number +
                ": seasonal seeds, bulbs and tools at the winter price, while stocks last.</p>"
                "<a href=\"https://shop.example.org/item/" + number + "?utm_source=mail\">Buy</a></td></tr>\n";
    }
    return html + "</table><p id=\"last\">End of the catalogue.</p></body></html>";
}

std::string corpusDeepNesting(int depth) {
    std::string html = "<html><body><p id=\"first\">Deep.</p>";
    for (int level = 0; level < depth / 2; ++level) html += "<div><span>";
    return html + "<p id=\"inner\">Inside.</p>";
}

// The best of a few runs of building the page of one message with this HTML.
double corpusRenderMilliseconds(const std::string& html) {
    const DocumentRenderer renderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}};
    const RenderDocument document{"bench", {RenderMessage{.id = "m", .html = html}}};
    double best = 1e300;
    for (int run = 0; run < kCorpusRenderRuns; ++run) {
        const auto start = CorpusBenchClock::now();
        const RenderedDocument page = renderer.render(document);
        best = std::min(best, corpusBenchMilliseconds(CorpusBenchClock::now() - start));
        if (page.html.empty()) std::printf("(empty page)\n");
    }
    return best;
}

int corpusRender() {
    struct Shape {
        const char* name;
        std::function<std::string(int scale)> make;
    };
    const std::vector<Shape> shapes = {
        {"5 MB newsletter", [](int scale) { return corpusBigHTML(static_cast<std::size_t>(scale) * 5'000'000); }},
        {"10,000-deep nesting", [](int scale) { return corpusDeepNesting(scale * 10'000); }},
    };
    bool linear = true;
    for (const auto& shape : shapes) {
        double onceMs = 0;
        double fourMs = 0;
        for (const int scale : {1, 2, 4}) {
            const std::string html = shape.make(scale);
            const double ms = corpusRenderMilliseconds(html);
            std::printf("%-22s x%d %9zu bytes %9.1f ms\n", shape.name, scale, html.size(), ms);
            if (scale == 1) onceMs = ms;
            if (scale == 4) fourMs = ms;
        }
        const double ratio = fourMs / std::max(onceMs, 0.001);
        std::printf("%-22s ratio x4/x1 %.2f\n", shape.name, ratio);
        // "About four times": allow for caches and the allocator at the larger size.
        if (ratio > 5.0) linear = false;
    }
    std::printf(linear ? "linear\n" : "NOT LINEAR\n");
    return linear ? 0 : 1;
}

int corpusOpen() {
    initGtkForTests();
    const auto read = runPythonTool(sourceTreePath("tools/mail_corpus.py"),
                                    {sourceTreePath("tests/mail-corpus"), "--deep", "--big"}, "");
    if (!read || read->exitStatus != 0) {
        std::fprintf(stderr, "tools/mail_corpus.py failed (python3 is needed)\n");
        return 2;
    }
    FakeGmailServer server;
    std::vector<std::string> ids;
    std::istringstream lines(read->output);
    for (std::string line; std::getline(lines, line);) {
        const auto record = nlohmann::json::parse(line);
        std::string id = record["name"].get<std::string>();
        std::replace(id.begin(), id.end(), '/', '-');
        FakeGmailMessage message{.id = id,
                                 .threadId = "t-" + id,
                                 .labelIds = {"INBOX"},
                                 .text = record["text"].get<std::string>(),
                                 .internalDate = record["internalDate"].get<std::int64_t>(),
                                 .mime = Base64::decodeStrict(record["mime"].get<std::string>()),
                                 .payload = record["payload"].dump()};
        for (const auto& header : record["headers"]) {
            message.headers.emplace_back(header[0].get<std::string>(), header[1].get<std::string>());
        }
        for (const auto& attachment : record["attachments"]) {
            message.attachments.push_back({.id = attachment["id"].get<std::string>(),
                                           .filename = attachment["filename"].get<std::string>(),
                                           .mimeType = attachment["mimeType"].get<std::string>(),
                                           .data = Base64::decodeStrict(attachment["data"].get<std::string>()).value_or("")});
        }
        server.mailbox().addMessage(std::move(message));
        ids.push_back(std::move(id));
    }
    TemporaryDirectory folder;
    auto stack = std::make_unique<FakeGmailAccountStack>(
        FakeGmailAccountStack::Options{.gmailBaseUrl = server.baseUrl(), .folder = folder.path()});
    stack->signIn();
    stack->sync();

    PolledIoContext main;
    auto pane = ThreadPaneModel::make(stack->source(), nullptr, *Calendar::gregorian("UTC"), *Locale::named("en-US"),
                                      [] { return WallTime::clock::now(); }, main.io.get_executor());
    auto rendering = std::make_shared<PaneRendering>(
        main.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
    rendering->start(*pane);
    Observable<std::optional<LinkTarget>> hovered;
    // The pane scrolls its bodies: a 5 MB page is far taller than any window.
    Gtk::Window window;
    Gtk::ScrolledWindow scroller;
    window.set_default_size(900, 800);
    window.set_child(scroller);
    window.present();
    if (!iterateMainLoopUntil([&] { return window.get_frame_clock() != nullptr; })) return 2;
    int paints = 0;
    const gulong painted = g_signal_connect_swapped(window.get_frame_clock()->gobj(), "after-paint",
                                                    G_CALLBACK(+[](int* count) { ++*count; }), &paints);

    std::vector<double> times;
    // The first page starts the web process and compiles the content rules: one untimed round
    // over the first mail.
    std::vector<std::string> rounds = ids;
    if (!ids.empty()) rounds.insert(rounds.begin(), ids.front());
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        const std::string& id = rounds[round];
        const bool timed = round > 0;
        ThreadSummary summary;
        summary.id = ThreadID{stack->accountID(), "t-" + id};
        summary.subject = id;
        const auto start = CorpusBenchClock::now();
        pane->open(summary);
        const bool arrived = iterateMainLoopUntil([&] {
            return !pane->messages->empty() && pane->messages.get()[0].id == id && pane->messages.get()[0].hasBody();
        });
        if (!arrived) {
            std::printf("%-28s body never arrived\n", id.c_str());
            continue;
        }
        const ThreadMessage message = pane->messages.get()[0];
        std::unique_ptr<Gtk::Widget> body = messageBody(message, *pane, hovered, rendering->rendering);
        scroller.set_child(*body);
        auto* document = dynamic_cast<DocumentBody*>(body.get());
        const bool shown = iterateMainLoopUntil([&] {
            return document == nullptr || (document->page() && document->page()->coordinator().current &&
                                           document->height().has_value());
        });
        const int before = paints;
        const bool paintedAfter = shown && iterateMainLoopUntil([&] { return paints > before; });
        const double elapsed = corpusBenchMilliseconds(CorpusBenchClock::now() - start);
        if (timed) {
            std::printf("%-28s %-12s %8.1f ms%s\n", id.c_str(), document ? "page" : "text", elapsed,
                        paintedAfter ? "" : " (not painted)");
            if (paintedAfter) times.push_back(elapsed);
        }
        scroller.unset_child();
        body.reset();
    }
    std::printf("open to body painted, %zu mails: median %.1f ms, worst %.1f ms\n", times.size(),
                corpusBenchQuantile(times, 0.5), corpusBenchQuantile(times, 1.0));
    g_signal_handler_disconnect(window.get_frame_clock()->gobj(), painted);
    const auto reading = pane->task.get();
    pane->open(std::nullopt);
    if (reading) iterateMainLoopUntil([&] { return reading->isFinished(); });
    return times.size() == ids.size() ? 0 : 1;
}

}  // namespace

int benchMain(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "render") == 0) return corpusRender();
    if (argc == 2 && std::strcmp(argv[1], "open") == 0) return corpusOpen();
    std::fprintf(stderr, "usage: bench_mail_corpus render|open\n");
    return 2;
}

const BenchRegistration kRegistration{"bench_mail_corpus", benchMain};

}  // namespace velmo::bench_mail_corpus
