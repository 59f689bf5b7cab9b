// Mail made of quoted blocks nested as deep as the text goes, rendered as the reading pane renders a
// message, at 10 KB, 100 KB, 1 MB and 20 MB: the time per byte must stay flat, since a 20 MB
// message holds the pane until its page is built. Prints each size's best thread CPU time and the
// spread (the slowest size's time per byte over the fastest's; linear work stays near 1).
// Run by hand from the build folder:
//   bench_quoted_blocks [case name ...]   (every case when none is named)
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "tools/bench/size_spread.hpp"
#include "tools/bench/thread_cpu_best.hpp"
#include "ui/renderer/document_renderer.hpp"

namespace velmo::bench_quoted_blocks {
namespace {

constexpr std::size_t kSizes[] = {10'000, 100'000, 1'000'000, 20'000'000};

std::string repeated(std::string_view head, std::string_view piece, std::size_t bytes) {
    std::string out(head);
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

struct Case {
    const char* name;
    std::function<RenderMessage(std::size_t bytes)> message;
};

RenderMessage htmlMessage(std::string html) { return {.id = "m", .html = std::move(html)}; }

const Case kCases[] = {
    {"nested-blockquotes",
     [](std::size_t bytes) {
         return htmlMessage(repeated("<p>Thanks</p>", "<blockquote type=\"cite\"><p>On Monday Ann wrote:</p>", bytes));
     }},
    {"nested-quote-classes",
     [](std::size_t bytes) {
         return htmlMessage(repeated("<p>Thanks</p>", "<div class=\"gmail_quote\">On Monday Ann wrote:<br>", bytes));
     }},
    {"nested-unfolded-quotes",
     [](std::size_t bytes) {
         // No text before the first quote: no quote folds, each is looked at.
         return htmlMessage(repeated("", "<blockquote type=\"cite\">On Monday Ann wrote:", bytes));
     }},
    {"closed-quotes-in-turn",
     [](std::size_t bytes) {
         return htmlMessage(repeated("<p>Thanks</p>", "<blockquote type=\"cite\">Ann wrote:</blockquote>x", bytes));
     }},
    {"quotes-of-a-word-then-forward",
     [](std::size_t bytes) {
         // Every quote looks ahead over 400 one-byte texts, the most its look-ahead reads.
         return htmlMessage(repeated("Thanks", "<blockquote type=\"cite\">a</blockquote>", bytes) +
                            "---------- Forwarded message ---------");
     }},
    {"plain-text-quotes",
     [](std::size_t bytes) {
         return RenderMessage{.id = "m", .text = repeated("Thanks\n\nOn Monday Ann wrote:\n", "> > > earlier\n", bytes)};
     }},
};

int run(int argc, char** argv) {
    const std::vector<std::string_view> wanted(argv + 1, argv + argc);
    const DocumentRenderer renderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}};
    std::printf("%-30s %12s %12s %12s %12s %7s\n", "case", "10 KB ms", "100 KB ms", "1 MB ms", "20 MB ms", "spread");
    for (const Case& c : kCases) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        std::printf("%-30s", c.name);
        std::fflush(stdout);
        const double spread = printTimesBySize(kSizes, [&](std::size_t bytes) {
            const RenderDocument document{"thread", {c.message(bytes)}};
            std::size_t page = 0;
            return bestMilliseconds([&] { return renderer.render(document).html.size(); }, page);
        });
        std::printf(" %7.2f\n", spread);
    }
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv) {
    keepAllocationsOnTheHeap();
    return run(argc, argv);
}

const BenchRegistration kRegistration{"bench_quoted_blocks", benchMain};

}  // namespace velmo::bench_quoted_blocks
