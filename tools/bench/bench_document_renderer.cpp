// A thread page of 50 newsletter messages, 2 MB of HTML in all: building the page may cost at most
// 1.2 times what its messages' tokenizer and sanitiser runs cost alone, since the page builder
// itself parses nothing and only appends. Times are the thread's CPU time, best of five runs, so a
// busy machine does not pass for a slow renderer. Exits non-zero when the bound is broken.
// Run by hand from the build folder: bench_document_renderer
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "tools/bench/thread_cpu_best.hpp"
#include "ui/renderer/document_renderer.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_tokenizer.hpp"

namespace velmo::bench_document_renderer {
namespace {

// Just over 40 KB of newsletter markup: its own style sheet, layout tables, coloured cells, remote
// images, tracked links and a quoted reply.
std::string newsletter(std::size_t index) {
    const std::string n = std::to_string(index);
    std::string html = "<html><head><style>.hero{color:#223344;background:#fafafa}td.cell{padding:8px;"
                       "font-family:Georgia,serif}@media (max-width:600px){.hero{font-size:18px}}</style></head>"
                       "<body bgcolor=\"#ffffff\"><table width=\"600\" align=\"center\">";
    for (std::size_t row = 0; html.size() < 40'000; ++row) {
        const std::string r = std::to_string(row);
        html += "<tr><td class=\"cell\" bgcolor=\"#f0f0f0\"><font color=\"#333333\">Issue " + n + ", item " + r +
                ": fresh picks &amp; offers for this week, chosen for you.</font> <a href=\"https://news.example/" +
                n + "/" + r + "?utm_source=mail&amp;utm_medium=news\">Read more</a></td><td><img src=\"https://"
                "img.example/" + n + "/" + r + ".png\" width=\"120\" height=\"80\" alt=\"Item " + r +
                "\"></td></tr>";
    }
    html += "</table><blockquote type=\"cite\"><p>On Monday someone wrote:</p><p>Earlier text.</p></blockquote>"
            "</body></html>";
    return html;
}

}  // namespace

int benchMain(int, char**) {
    RenderDocument document{"thread", {}};
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < 50; ++i) {
        document.messages.push_back(
            {"message" + std::to_string(i), newsletter(i), std::nullopt, RemoteContentPolicy::blocked});
        bytes += document.messages.back().html->size();
    }
    const DocumentRenderer renderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}};

    std::size_t parts = 0;
    const double passes = bestMilliseconds(
        [&] {
            std::size_t written = 0;
            for (std::size_t i = 0; i < document.messages.size(); ++i) {
                HTMLSanitizer::Run run({.remoteContent = RemoteContentPolicy::blocked,
                                        .messageKey = "m" + std::to_string(i),
                                        .collapsesQuotedText = true},
                                       tokenize(*document.messages[i].html));
                written += run.run().bodyHTML.size();
            }
            return written;
        },
        parts);
    std::size_t page = 0;
    const double rendering = bestMilliseconds([&] { return renderer.render(document).html.size(); }, page);

    const double ratio = rendering / passes;
    std::printf("%zu messages, %.2f MB of HTML\n", document.messages.size(), static_cast<double>(bytes) / 1e6);
    std::printf("tokenizer and sanitiser runs %9.2f ms (%zu bytes of bodies)\n", passes, parts);
    std::printf("page rendering               %9.2f ms (%zu bytes of page)\n", rendering, page);
    const bool ok = ratio <= 1.2 && bytes >= 2'000'000;
    std::printf("rendering / runs: %.3f %s\n", ratio, ok ? "ok" : "OVER 1.2");
    return ok ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_document_renderer", benchMain};

}  // namespace velmo::bench_document_renderer
