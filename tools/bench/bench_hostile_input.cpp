// Hostile inputs for the parsers that read what arrives from the network, the store or the search
// box, each built at about 10 KB, 100 KB, 1 MB and 4 MB: every one must take time and memory linear
// in its size. Prints the best of three runs in milliseconds and the spread of time per byte. Run
// by hand from the build folder:
//   bench_hostile_input [case name ...]   (every case when none is named)
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/actions/action_payload.hpp"
#include "core/assist/quoted_history.hpp"
#include "core/assist/tone_sample_stripper.hpp"
#include "core/content/flowed_lines.hpp"
#include "core/content/html_plain_text.hpp"
#include "core/content/link_tracking.hpp"
#include "core/content/mime_decoding.hpp"
#include "core/content/mime_part.hpp"
#include "core/content/parsed_body.hpp"
#include "core/gmail/gmail_batch_response_part.hpp"
#include "core/queries/search_query.hpp"
#include "core/store/json_column.hpp"
#include "core/sync/change_set.hpp"
#include "core/sync/gmail_search_query.hpp"
#include "platform/url/url.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/size_spread.hpp"
#include "ui/palette/fuzzy_score.hpp"
#include "ui/renderer/css_sanitizer.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_tokenizer.hpp"
#include "ui/renderer/mail_color_scheme.hpp"
#include "ui/renderer/resource_resolver.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/search/search_input.hpp"

namespace velmo::bench_hostile_input {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSizes[] = {10'000, 100'000, 1'000'000, 4'000'000};
constexpr int kRuns = 3;
constexpr std::chrono::duration<double, std::milli> kShortestRun{20};

std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

// The tokens' count and their bytes, so no build drops the work.
std::size_t tokenizedSize(std::string_view html) {
    std::size_t size = 0;
    for (const HTMLToken& token : tokenize(html)) {
        size += 1 + std::visit(
                        [](const auto& part) {
                            if constexpr (requires { part.text; }) {
                                return part.text.size();
                            } else {
                                return part.name.size();
                            }
                        },
                        token);
    }
    return size;
}

// The sheet's and a style attribute's sanitised sizes, through a fresh resolver as a message has.
std::size_t sanitizedCSSSize(std::string_view css) {
    const CSSSanitizer sanitizer(std::make_shared<ResourceResolver>(RemoteContentPolicy::blocked, "m0"));
    return sanitizer.sanitize(css).size() + sanitizer.sanitizeDeclarations(css).size();
}

// Mail HTML through the tokenizer and the sanitiser, as the page builder runs them.
std::function<std::size_t()> sanitizingHTML(std::string html, RemoteContentPolicy policy = RemoteContentPolicy::blocked) {
    return [html = std::move(html), policy] {
        const HTMLSanitizer sanitizer{{.remoteContent = policy, .messageKey = "m0", .collapsesQuotedText = true}};
        return sanitizer.sanitize(html).bodyHTML.size();
    };
}

// Pieces numbered from 0 until the text has the given size.
std::string numbered(std::size_t bytes, const std::function<std::string(const std::string&)>& piece) {
    std::string out;
    for (std::size_t i = 0; out.size() < bytes; ++i) out += piece(std::to_string(i));
    return out;
}

std::function<std::size_t()> sanitizingCSS(std::string css) {
    return [css = std::move(css)] { return sanitizedCSSSize(css); };
}

std::function<std::size_t()> withoutQuotedHistory(std::string text) {
    return [text = std::move(text)] { return removingQuotedHistory(text).size(); };
}

// A sent mail cleaned for tone learning; the result is the sample's size.
std::function<std::size_t()> cleaningToneSample(std::string body, std::vector<MailAddress> recipients = {}) {
    return [body = std::move(body), recipients = std::move(recipients)] {
        return ToneSampleStripper::clean(body, recipients, {"Ann Berg\nSales, ACME"}).value_or("").size();
    };
}

// Twenty recipients, each named by a first and a family name.
std::vector<MailAddress> twentyRecipients() {
    std::vector<MailAddress> recipients;
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        recipients.push_back({.name = "First" + n + " Family" + n, .email = "r" + n + "@example.com"});
    }
    return recipients;
}

// A case makes its input once per size and returns the work to time; the work returns a number
// taken from its result (printed for the largest size, to compare builds by).
struct Case {
    const char* name;
    std::function<std::function<std::size_t()>(std::size_t bytes)> prepare;
};

const Case kCases[] = {
    {"payload-depth",
     [](std::size_t bytes) {
         // A stored payload whose raw-JSON member nests one level per two bytes.
         const std::size_t levels = bytes / 2;
         std::string text = R"({"action":)" + std::string(levels, '[') + std::string(levels, ']') +
                            R"(,"forward":{},"group":"g","inverse":{}})";
         return std::function<std::size_t()>([text] { return decodeActionPayloadColumn(text).has_value() ? 1u : 0u; });
     }},
    {"html-empty-blocks",
     [](std::size_t bytes) {
         const std::string html = "<p>Hello</p>" + repeated("<tr><td>&nbsp;</td></tr>\n", bytes);
         return std::function<std::size_t()>([html] { return plainText(html).size(); });
     }},
    {"address-colons",
     [](std::size_t bytes) {
         const std::string value = repeated("a", bytes / 2) + "@example.com" + std::string(bytes / 2, ':');
         return std::function<std::size_t()>(
             [value] { return MIMEDecoding::parseAddressList(std::string_view(value)).size(); });
     }},
    {"link-query-items",
     [](std::size_t bytes) {
         const auto link = *Url::parse("https://example.com/?" + repeated("a=1&", bytes) + "utm_source=x");
         return std::function<std::size_t()>([link] { return LinkTracking::clean(link).url.text().size(); });
     }},
    {"batch-boundary",
     [](std::size_t bytes) {
         // Every position of the body starts a near match of the long delimiter.
         const std::string boundary = std::string(bytes / 2, '-') + "b";
         const std::string contentType = "multipart/mixed; boundary=" + boundary;
         const std::string body = std::string(bytes / 2, '-') + "--" + boundary +
                                  "\r\nContent-Type: application/http\r\n\r\nHTTP/1.1 200 OK\r\n\r\n{}\r\n--" +
                                  boundary + "--";
         return std::function<std::size_t()>(
             [contentType, body] { return GmailBatchResponsePart::parse(body, contentType).size(); });
     }},
    {"cid-attachments",
     [](std::size_t bytes) {
         // Half the bytes HTML, half attachments of about 100 bytes each, none referred to.
         MIMEPart root{.mimeType = "multipart/related"};
         root.parts.push_back(MIMEPart{.mimeType = "text/html", .data = repeated("<img src=\"cid:x\">", bytes / 2)});
         for (std::size_t i = 0; i < bytes / 200; ++i) {
             root.parts.push_back(MIMEPart{.mimeType = "image/png",
                                           .headers = {{"content-id", "<image" + std::to_string(i) + "@example.com>"}},
                                           .data = std::string(64, 'p')});
         }
         return std::function<std::size_t()>([root] { return ParsedBody(root).attachments.size(); });
     }},
    {"html-attributes",
     [](std::size_t bytes) {
         // One tag of distinct attributes (about 100,000 at 1 MB): the first-wins test must not scan.
         std::string html = "<p";
         for (std::size_t i = 0; html.size() < bytes; ++i) html += " a" + std::to_string(i) + "=1";
         html += " a0=2>";
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    {"html-open-angles",
     [](std::size_t bytes) {
         const std::string html = std::string(bytes, '<');
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    {"html-open-comments",
     [](std::size_t bytes) {
         const std::string html = "a" + repeated("<!--", bytes);
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    {"html-open-cdata",
     [](std::size_t bytes) {
         const std::string html = "a" + repeated("<![CDATA[", bytes);
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    {"html-script-near-misses",
     [](std::size_t bytes) {
         const std::string html = "<script>" + repeated("</scrip", bytes) + "</script>";
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    {"html-reference-value",
     [](std::size_t bytes) {
         // 200,000 references at 1 MB.
         const std::string html = "<a title=\"" + repeated("&amp;", bytes) + "\">";
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    {"html-nested-tags",
     [](std::size_t bytes) {
         // 200,000 open tags at 1 MB.
         const std::string html = repeated("<div>", bytes) + "x";
         return std::function<std::size_t()>([html] { return tokenizedSize(html); });
     }},
    // The sanitiser's open-element stack under adversarial nesting: about 100,000 open tags at 1 MB.
    {"sanitize-nested-divs", [](std::size_t bytes) { return sanitizingHTML(repeated("<div>", bytes) + "x"); }},
    {"sanitize-nested-links", [](std::size_t bytes) { return sanitizingHTML(repeated("<a>", bytes) + "x"); }},
    {"sanitize-nested-cells",
     [](std::size_t bytes) { return sanitizingHTML(repeated("<table><td>", bytes) + "x"); }},
    {"sanitize-nested-items", [](std::size_t bytes) { return sanitizingHTML(repeated("<li>", bytes) + "x"); }},
    {"sanitize-misnested-b-i", [](std::size_t bytes) { return sanitizingHTML(repeated("<b><i>x</b></i>", bytes)); }},
    {"sanitize-open-svg", [](std::size_t bytes) { return sanitizingHTML(repeated("<svg>", bytes) + "x"); }},
    {"sanitize-stray-ends",
     [](std::size_t bytes) { return sanitizingHTML(repeated("</td></tr></table></li></b></div>", bytes)); }},
    // Attribute values: 100,000 classes on one tag at 1 MB, of which only the first 64 are read,
    // and one style attribute of the whole size, on an element and on the body.
    {"sanitize-many-classes",
     [](std::size_t bytes) { return sanitizingHTML("<p class=\"" + repeated("velmo-a b ", bytes) + "\">x"); }},
    {"sanitize-style-attribute",
     [](std::size_t bytes) { return sanitizingHTML("<p style=\"" + repeated("color:red;", bytes) + "\">x"); }},
    {"sanitize-body-style",
     [](std::size_t bytes) {
         return sanitizingHTML("<body bgcolor=#fff style=\"" + repeated("background:#fff;color:red;", bytes) + "\">x");
     }},
    // Quote starts, each folded and each looking ahead for a forwarded marker: about 28,000 at
    // 1 MB with no text after them, or with all the text in one token after the last.
    {"sanitize-adjacent-quotes",
     [](std::size_t bytes) { return sanitizingHTML("Hi" + repeated("<blockquote type=cite></blockquote>", bytes)); }},
    {"sanitize-quotes-then-text",
     [](std::size_t bytes) {
         return sanitizingHTML("Hi" + repeated("<blockquote type=cite></blockquote>", bytes / 2) +
                               std::string(bytes / 2, 'a'));
     }},
    // Distinct remote images and links, each resolved, counted and numbered: about 25,000 of each at 1 MB.
    {"sanitize-images-links",
     [](std::size_t bytes) {
         return sanitizingHTML(numbered(bytes, [](const std::string& n) {
             return "<img src=//i.example/" + n + " width=60 height=20><a href=https://l.example/?utm_source=" + n + ">x</a>";
         }));
     }},
    // Lengths no whole number can hold, on images and on cells with an allowed remote background.
    {"sanitize-style-lengths",
     [](std::size_t bytes) {
         return sanitizingHTML(
             "<table>" + repeated("<img src=//i.example/a style='width:nan;height:inf'><td style='width:1e300;"
                                  "height:-1e300;background:url(//i.example/b)'><td style='width:1e-300;"
                                  "height:1e-300;background:url(//i.example/c)'>",
                                  bytes),
             RemoteContentPolicy::allowed);
     }},
    {"css-color-schemes",
     [](std::size_t bytes) {
         // A style sheet of "color-scheme" names, each looked past with its 64-byte window.
         const std::string css = repeated("color-scheme color-scheme:light;", bytes);
         return std::function<std::size_t()>(
             [css] { return static_cast<std::size_t>(MailColorSchemeRule::declaresDark(css)); });
     }},
    {"html-style-attributes",
     [](std::size_t bytes) {
         // One style attribute per element, each tested on its own.
         const std::string html = repeated("<p style=\"color-scheme:light\">", bytes);
         return std::function<std::size_t()>(
             [html] { return static_cast<std::size_t>(MailColorSchemeRule::detect(html)); });
     }},
    {"css-nested-media",
     // About 70,000 open "@media screen{" at 1 MB: deeper than the accepted nesting, skipped whole.
     [](std::size_t bytes) { return sanitizingCSS(repeated("@media screen{", bytes) + "p{color:red}"); }},
    {"css-value-parentheses",
     // A million "(" in one value at 1 MB.
     [](std::size_t bytes) { return sanitizingCSS("p{width:" + std::string(bytes, '(') + "1px}"); }},
    {"css-selector-brackets",
     [](std::size_t bytes) { return sanitizingCSS("a" + std::string(bytes, '[') + "{color:red}"); }},
    {"css-open-comments",
     [](std::size_t bytes) { return sanitizingCSS("p{color:red}" + repeated("/* a ", bytes)); }},
    {"css-open-string",
     [](std::size_t bytes) { return sanitizingCSS("p{content:'" + repeated("a\\'", bytes)); }},
    {"css-open-url",
     [](std::size_t bytes) { return sanitizingCSS("p{background:url(" + repeated("cid:a ", bytes)); }},
    {"flowed-deep-quote",
     [](std::size_t bytes) {
         const std::string text = std::string(bytes / 2, '>') + " " + repeated("ab ", bytes / 2);
         return std::function<std::size_t()>([text] { return flowedLines(text, 72).size(); });
     }},
    {"search-colons",
     [](std::size_t bytes) {
         // A pasted word followed by colons: each colon asks whether the word so far is a key.
         const std::string text = std::string(bytes / 2, 'a') + std::string(bytes / 2, ':');
         return std::function<std::size_t()>([text] { return SearchQuery(text).terms.size(); });
     }},
    {"search-filters",
     [](std::size_t bytes) {
         // Distinct from:, to: and in: values, each checked for a canonically equal earlier one.
         std::string text;
         for (std::size_t i = 0; text.size() < bytes; ++i) {
             const std::string n = std::to_string(i);
             text += "from:a" + n + " to:b" + n + " in:c" + n + " ";
         }
         return std::function<std::size_t()>([text] { return gmailSearchQuery(SearchQuery(text)).size(); });
     }},
    // A pasted text of distinct words (about 110,000 at 1 MB): each becomes a highlight term, the
    // terms are kept once each, and a shown text of the same words is marked with them.
    {"search-summary",
     [](std::size_t bytes) {
         const SearchQuery query(numbered(bytes, [](const std::string& n) { return "w" + n + " "; }));
         return std::function<std::size_t()>([query] { return SearchHighlight::terms(query.terms, query.from).size(); });
     }},
    {"search-highlight",
     [](std::size_t bytes) {
         const std::string text = numbered(bytes, [](const std::string& n) { return "w" + n + " "; });
         const SearchQuery query(text);
         const std::vector<std::string> terms = SearchHighlight::terms(query.terms, query.from);
         return std::function<std::size_t()>([terms, text] { return SearchHighlight::ranges(terms, text).size(); });
     }},
    // The list's filter chips over a text holding their filter once per word.
    {"search-chip-unread",
     [](std::size_t bytes) {
         const SearchInput input{numbered(bytes, [](const std::string& n) { return "is:unread w" + n + " "; })};
         return std::function<std::size_t()>([input] {
             SearchInput edited = input;
             edited.setUnread(true);
             return edited.text.size();
         });
     }},
    {"search-chip-from",
     [](std::size_t bytes) {
         const SearchInput input{numbered(bytes, [](const std::string& n) { return "from:a" + n + " w" + n + " "; })};
         return std::function<std::size_t()>([input] {
             SearchInput edited = input;
             edited.setFrom("ann@example.com");
             return edited.text.size();
         });
     }},
    // The account switcher's match: a pasted query that misses, and a title of one letter over and
    // over that a query of the same letter matches almost everywhere.
    {"fuzzy-query",
     [](std::size_t bytes) {
         const std::string query = repeated("qz", bytes);
         return std::function<std::size_t()>([query] {
             return static_cast<std::size_t>(1e6 * FuzzyScore::score(query, "Ann Example", {"ann@example.com"}));
         });
     }},
    {"fuzzy-title",
     [](std::size_t bytes) {
         const std::string title = std::string(bytes, 'a');
         return std::function<std::size_t()>([title] {
             return static_cast<std::size_t>(1e6 * FuzzyScore::score(std::string(200, 'a') + "b", title, {}));
         });
     }},
    {"history-labels",
     [](std::size_t bytes) {
         // One message's label changes from a history listing, one new id each, about 8 bytes an id.
         ChangeSet::Change change{.messageID = "m", .threadID = "t"};
         for (std::size_t i = 0; i < bytes / 8; ++i) {
             change.labelChanges.push_back({.add = true, .labelIDs = {"L" + std::to_string(i)}});
         }
         return std::function<std::size_t()>([change] { return change.finalLabelIDs().size(); });
     }},
    {"quoted-history-quotes", [](std::size_t bytes) { return withoutQuotedHistory(repeated("> x\n", bytes)); }},
    {"quoted-history-blank-lines", [](std::size_t bytes) { return withoutQuotedHistory(repeated("\n", bytes)); }},
    {"quoted-history-one-line", [](std::size_t bytes) { return withoutQuotedHistory(repeated("x", bytes)); }},
    // A pasted key or log: every letter could start an address's local part, and none has an "@".
    {"tone-sample-no-at", [](std::size_t bytes) { return cleaningToneSample(repeated("a", bytes)); }},
    // One "@" whose domain runs on in "a." without a two-letter ending: every dot is a candidate.
    {"tone-sample-domain-dots", [](std::size_t bytes) { return cleaningToneSample("a@" + repeated("a.", bytes)); }},
    {"tone-sample-names",
     [](std::size_t bytes) {
         const std::string body =
             numbered(bytes, [](const std::string& n) { return "First" + std::to_string(std::stoul(n) % 23) + " w" + n + " "; });
         return cleaningToneSample(body, twentyRecipients());
     }},
};

// A run repeats the work until it has taken kShortestRun, so that a case done in microseconds is
// timed by its work rather than by the clock's grain; its time is the mean of its repeats.
double bestMilliseconds(const std::function<std::size_t()>& work, std::size_t& result) {
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        int repeats = 0;
        double elapsed = 0;
        const auto start = Clock::now();
        do {
            result = work();
            ++repeats;
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        } while (elapsed < kShortestRun.count());
        const double each = elapsed / repeats;
        best = run == 0 ? each : std::min(best, each);
    }
    return best;
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> wanted(argv + 1, argv + argc);
    // spread: the slowest size's time per byte over the fastest's; linear work stays near 1.
    std::printf("%-24s %12s %12s %12s %12s %10s %7s\n", "case", "10 KB ms", "100 KB ms", "1 MB ms", "4 MB ms", "result",
                "spread");
    for (const Case& c : kCases) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        std::printf("%-24s", c.name);
        std::fflush(stdout);
        std::size_t result = 0;
        const double spread =
            printTimesBySize(kSizes, [&](std::size_t bytes) { return bestMilliseconds(c.prepare(bytes), result); });
        std::printf(" %10zu %7.2f\n", result, spread);
    }
    return 0;
}

}  // namespace

int benchMain(int argc, char** argv) {
    // The best of three runs is meant to compare warm runs at every size.
    keepAllocationsOnTheHeap();
    return run(argc, argv);
}

const BenchRegistration kRegistration{"bench_hostile_input", benchMain};

}  // namespace velmo::bench_hostile_input
