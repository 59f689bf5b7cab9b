// Tokenizing speed on a generated newsletter of about 2 MB: nested layout tables with inline
// styles, 2,000 tracked links, 500 images, conditional comments and references in the text.
// Prints the best of 20 runs of tokenizing alone and of tokenizing and sanitising. Run by hand from
// a release build folder: bench_html_tokenizer
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_tokenizer.hpp"

namespace velmo::bench_html_tokenizer {
namespace {

using Clock = std::chrono::steady_clock;

// A floor, not an exact size: stories are topped up in whole paragraphs, so the finished page runs
// somewhat over it.
constexpr std::size_t kTargetBytes = 2'000'000;
// Divides the target into shares of 2,000,000 / 500 = 4,000 bytes a story. Changing it also
// changes the link and image counts to expect in the output.
constexpr int kStories = 500;  // each with one image and four links
// Used by both timing loops. It must be at least 1, since the speeds are divided by a best time
// that stays 0 if no run happens.
constexpr int kRuns = 20;

// Builds one story as a fixed head, as many filler paragraphs as its share needs, and a fixed
// tail. The index goes into the links, the image address and the title, so no two stories are
// identical. The ampersands in the links are written as references, which gives the tokenizer
// decoding work inside attribute values too.
std::string story(int index) {
    const std::string n = std::to_string(index);
    const std::string link = "https://news.example.com/story/" + n +
                             "?utm_source=newsletter&amp;utm_medium=email&amp;utm_campaign=weekly&amp;id=" + n;
    std::string html =
        "<!--[if mso]><table role=\"presentation\" width=\"600\"><tr><td><![endif]-->\n"
        "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
        "style=\"max-width:600px;margin:0 auto;background-color:#ffffff;border-collapse:collapse;\">\n"
        "<tr><td align=\"left\" valign=\"top\" style=\"padding:24px 24px 8px 24px;font-family:Helvetica,Arial,"
        "sans-serif;font-size:16px;line-height:24px;color:#333333;\">\n"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0 0 12px 0;\">"
        "<a href=\"" + link + "&amp;pos=image\" target=\"_blank\" style=\"text-decoration:none;\">"
        "<img src=\"https://img.example.com/newsletter/2026/12/story-" + n + ".jpg\" width=\"552\" height=\"276\" "
        "alt=\"Story " + n + " &mdash; picture\" border=\"0\" style=\"display:block;width:100%;max-width:552px;"
        "height:auto;border:0;outline:none;\"></a></td></tr></table>\n"
        "<h2 style=\"margin:0 0 8px 0;font-size:22px;line-height:28px;font-weight:bold;color:#111111;\">"
        "<a href=\"" + link + "&amp;pos=title\" style=\"color:#111111;text-decoration:none;\">Story " + n +
        ": what changed this week &amp; why it matters</a></h2>\n";
    // Filler paragraphs bring each story to its share of the target size.
    const std::string paragraph =
        "<p style=\"margin:0 0 12px 0;\">Lorem ipsum dolor sit amet, consectetur adipiscing elit&nbsp;&mdash; sed do "
        "eiusmod tempor incididunt ut labore et dolore magna aliqua. It&rsquo;s &ldquo;quoted&rdquo; text with "
        "<b>bold</b>, <i>italic</i> and <span style=\"color:#1a73e8;\">coloured</span> words.</p>\n";
    // Made before the filler is added because its length counts towards the 4,000 bytes. The loop
    // stops at the first paragraph that reaches the share, so a story exceeds it by less than one
    // paragraph. The filler holds no links or images and leaves those counts alone.
    const std::string tail =
        "<p style=\"margin:0;\"><a href=\"" + link + "&amp;pos=more\" style=\"color:#1a73e8;\">Read more &rarr;</a>"
        " &middot; <a href=\"" + link + "&amp;pos=share\" style=\"color:#1a73e8;\">Share</a></p>\n"
        "</td></tr></table>\n<!--[if mso]></td></tr></table><![endif]-->\n";
    while (html.size() + tail.size() < kTargetBytes / kStories) html += paragraph;
    return html + tail;
}

// Wraps the stories in one outer centred table, so each story's own tables are nested inside it.
std::string newsletter() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Weekly</title><style>"
        "body{margin:0;padding:0}table{border-collapse:collapse}@media (max-width:600px){.col{width:100%!important}}"
        "</style></head><body style=\"margin:0;padding:0;background-color:#f4f4f4;\">\n"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"background-color:#f4f4f4;\">"
        "<tr><td align=\"center\">\n";
    for (int i = 0; i < kStories; ++i) html += story(i);
    return html + "</td></tr></table></body></html>\n";
}

// The page is built once, before any clock starts, and both loops read the same text.
int run() {
    const std::string html = newsletter();
    std::size_t links = 0;
    std::size_t images = 0;
    std::size_t tokenCount = 0;
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        const std::vector<HTMLToken> tokens = tokenize(html);
        // Read while the tokens are still alive, so neither freeing them nor the counting below is
        // part of the time.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The first run replaces the starting 0, which no later time could beat.
        best = run == 0 ? seconds : std::min(best, seconds);
        tokenCount = tokens.size();
        // Reset on each run, or 20 runs would report 40,000 links instead of 2,000.
        links = 0;
        images = 0;
        for (const HTMLToken& token : tokens) {
            // Only start tags count, so a link's closing tag does not count it twice. The totals
            // should be 4 x 500 = 2,000 links and 500 images.
            if (const auto* tag = std::get_if<HTMLStartTag>(&token)) {
                links += tag->name == "a" ? 1 : 0;
                images += tag->name == "img" ? 1 : 0;
            }
        }
    }
    std::printf("newsletter: %zu bytes, %zu tokens, %zu links, %zu images\n", html.size(), tokenCount, links, images);
    // A best of 0.010 s over 2,000,000 bytes would print as 10.000 ms and 200.0 MB/s.
    std::printf("tokenize, best of %d: %.3f ms, %.1f MB/s (MB = 10^6 bytes)\n", kRuns, best * 1e3,
                static_cast<double>(html.size()) / best / 1e6);

    // The page builder's work per message: tokens, then the sanitiser's one pass over them.
    const HTMLSanitizer sanitizer{{.messageKey = "m0", .collapsesQuotedText = true}};
    std::size_t bodyBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        // Takes the raw text rather than the tokens from the loop above, so this time covers both
        // steps.
        const SanitizedMessage result = sanitizer.sanitize(html);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Run 0 also discards the tokenizing time still held in this variable, which would
        // otherwise win as the smaller one.
        best = run == 0 ? seconds : std::min(best, seconds);
        bodyBytes = result.bodyHTML.size() + result.styleSheet.size();
    }
    std::printf("tokenize and sanitise, best of %d: %.3f ms, %.1f MB/s, %zu bytes out\n", kRuns, best * 1e3,
                static_cast<double>(html.size()) / best / 1e6, bodyBytes);
    // The status is 0 whatever the speed or the counts, so the printed lines have to be read.
    return 0;
}

}  // namespace

// Sits outside the unnamed namespace; the benchmark's own namespace keeps it apart from the other
// functions of this name.
int benchMain(int, char**) { return run(); }

const BenchRegistration kRegistration{"bench_html_tokenizer", benchMain};

}  // namespace velmo::bench_html_tokenizer
