// What the sanitiser writes, read back by a parser we did not write (html5lib, as a body fragment,
// as the web view reads it; tools/html_sanitized_tree.py), over the hostile corpus of
// testdata/renderer/xss-vectors.txt and over generated markup. The rules that later image, link,
// attribute and quote rules must keep live here too.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/process/python_tool.hpp"
#include "tools/test-main/test_size.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_sanitizer_checks.hpp"
#include "ui/renderer/html_tokenizer.hpp"

namespace velmo {
namespace {

std::vector<std::string> hostileCorpus() {
    std::ifstream file(sourceTreePath("testdata/renderer/xss-vectors.txt"), std::ios::binary);
    return readHostileCorpus(file);
}

// Random markup made to hit the pass's decisions: allowed, replaced, dropped, raw-text and unknown
// elements in mixed case, table and list parts in and out of place, misnested and stray end tags,
// handlers and URLs in every quoting, comments, text with "<", ">", "&" and NUL, and cut-off ends.
class HostileMarkupGenerator {
public:
    explicit HostileMarkupGenerator(unsigned seed) : random_(seed) {}

    std::string document() {
        std::string html;
        const std::size_t pieces = 1 + pick(30);
        for (std::size_t i = 0; i < pieces; ++i) {
            switch (pick(10)) {
                case 0:
                case 1:
                    html += oneOf(kTexts);
                    if (chance(8)) html.push_back('\0');
                    break;
                case 2:
                case 3:
                case 4: html += startTag(); break;
                case 5:
                case 6: html += "</" + cased(oneOf(kNames)) + ">"; break;
                case 7: html += oneOf(kSpecials); break;
                case 8: html += "<" + cased(oneOf(kRawNames)) + ">" + oneOf(kTexts) + startTag() + "</" + oneOf(kRawNames) + ">"; break;
                default: {
                    const std::string name = oneOf(kNames);
                    for (std::size_t depth = 1 + pick(4); depth > 0; --depth) html += "<" + name + ">";
                }
            }
        }
        if (chance(10)) html.resize(pick(html.size() + 1));
        return html;
    }

private:
    static constexpr const char* kNames[] = {
        "p",     "div",  "b",     "i",    "a",      "span",  "table", "tr",     "td",      "th",    "tbody",
        "thead", "tfoot", "caption", "colgroup", "col", "ul", "ol",    "li",     "dl",      "dd",    "dt",
        "h1",    "h2",   "h3",    "br",   "hr",     "img",   "font",  "nobr",   "pre",     "blockquote", "center",
        "section", "menu", "listing", "button", "details", "summary", "form", "input", "html", "body", "head",
        "svg",   "math", "object", "template", "select", "option", "video", "mtext", "mglyph", "foreignobject",
        "noscript", "wbr", "em", "strong", "u", "s", "small", "sub", "q", "ruby", "rt", "time", "x-custom"};
    static constexpr const char* kRawNames[] = {"script", "style", "title", "textarea", "xmp", "iframe",
                                                "noembed", "noframes", "plaintext"};
    static constexpr const char* kAttributes[] = {
        " onclick=alert(1)", " ONERROR='x()'", "/onload=\"y\"", " href=javascript:alert(1)",
        " href=\"https://example.com/?utm_source=x\"", " src=x", " src=\"cid:part1\"", " style=\"color:red\"",
        " style='background:url(javascript:x)'", " class=velmo-body", " id=x", " name=body", " title=\"a<b>&amp;\"",
        " bgcolor=#ffffff", " width=1 height=1", " media=\"print}\"", "\tdata-x=1", " x=\"</div><script>\"",
        " bgcolor=FFCC00", " color=red text=#333", " background=cid:logo", " face=\"Arial;x:y\"",
        " class=\"a VELMO-quote b\"", " id=' velmo-x '", " dir=RTL lang=de-CH", " data-velmo-bg=fff",
        " style='background:#fff;color:red;position:fixed'", " title=\"</p>\\\"\"", " src=https://img.example/a.png",
        " src=//img.example/b.png width=600 height=300 alt=\"<Sale>\"", " style='opacity:0'", " class=gmail_quote",
        " type=cite", " id=divRplyFwdMsg", " href='#top'", " href=mailto:a@example.com"};
    static constexpr const char* kTexts[] = {
        "text", " ", "a < b", "x > y", "&amp;", "&lt;script&gt;", "&nbsp;", "caf\xc3\xa9", "\n\t", "p{color:red}",
        "</", "<>", "& ", "\xe2\x80\xa8", "Forwarded message"};
    static constexpr const char* kSpecials[] = {
        "<!-- c -->", "<!-->", "<!--x--!>", "<![CDATA[x]]>", "<!DOCTYPE html>", "<?php x ?>", "<a href='x",
        "<svg/>", "<math/>", "<br/>", "</br>", "<p/>", "<img src=x onerror=alert(1)>"};

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool chance(std::size_t oneIn) { return pick(oneIn) == 0; }
    template <std::size_t N>
    std::string oneOf(const char* const (&list)[N]) {
        return list[pick(N)];
    }

    std::string cased(std::string name) {
        if (chance(4)) {
            for (char& c : name) c = (c >= 'a' && c <= 'z' && chance(2)) ? static_cast<char>(c - 32) : c;
        }
        return name;
    }

    std::string startTag() {
        std::string tag = "<" + cased(oneOf(kNames));
        for (std::size_t n = pick(3); n > 0; --n) tag += oneOf(kAttributes);
        return tag + (chance(8) ? "/>" : ">");
    }

    std::mt19937 random_;
};

// Heavy: html5lib reads ten thousand bodies in the release pass; the sanitizer passes read fewer.
std::size_t generatedInputs() { return bySize<std::size_t>(10'000, 1'500); }

// Where html5lib's tree may differ from the one we wrote, and why: each a rule of HTML parsing
// that re-parents well-nested markup, with a small input that shows it. `adds`: elements the
// parser may insert. A closer inside an open element of `closed`: the parser closes that element
// there (or runs its adoption steps), so what lies inside it may move out.
struct ReparentingRule {
    const char* name;
    const char* example;
    std::set<std::string> adds;
    std::set<std::string> closed{};
    std::set<std::string> closers{};
};

const std::string kFosterRule = "content in a table outside a cell moves before the table";

const ReparentingRule kReparentingRules[] = {
    {"a row outside a section gets an implied tbody", "<table><tr><td>x</table>", {"tbody"}},
    {"a cell outside a row gets an implied tr", "<table><thead><td>x</table>", {"tr"}},
    {"a col outside a colgroup gets an implied colgroup", "<table><col></table>", {"colgroup"}},
    {"li, dd or dt closes an open p, whose own end tag then opens an empty p", "<p>a<li>b</li>c</p><p>d</p>", {"p"},
     {"p"}, {"li", "dd", "dt"}},
    {"a formatting element closed by a re-parenting is reopened", "<p><b>a<li>b</li>c</b></p>",
     {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}},
    {"nobr inside nobr closes the outer one", "<nobr>a<h1>b<nobr>c", {}, {"nobr"}, {"nobr"}},
    // Attributes tell formatting elements apart: of four alike only the last three stay listed as
    // active, so the end tag meant for the first closes an outer one with other attributes, which
    // is then reopened as above.
    {"a fourth alike formatting element makes an end tag close an outer one",
     "<b title=x><p><b><b><b><b></b></b></b></b></p></b>",
     {},
     {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"},
     {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}},
    {"rt or rp closes an open rt or rp", "<ruby>a<rt>b<rp>(</rp><rt>c</ruby>", {}, {"rt", "rp"}, {"rt", "rp"}},
};

struct Element {
    std::string tag;
    std::ptrdiff_t parent = -1;
};

std::vector<Element> writtenElements(std::string_view body) {
    std::vector<Element> elements;
    std::vector<std::ptrdiff_t> open;
    for (const HTMLToken& token : tokenize(body)) {
        if (const auto* start = std::get_if<HTMLStartTag>(&token)) {
            elements.push_back({start->name, open.empty() ? -1 : open.back()});
            const std::string& name = start->name;
            if (name != "br" && name != "hr" && name != "img" && name != "col" && name != "wbr") {
                open.push_back(static_cast<std::ptrdiff_t>(elements.size()) - 1);
            }
        } else if (std::holds_alternative<HTMLEndTag>(token) && !open.empty()) {
            open.pop_back();
        }
    }
    return elements;
}

// The rule that lets element `index` of ours sit elsewhere in html5lib's tree: an ancestor (or the
// element itself) that holds one of the rule's closers.
const ReparentingRule* reparentingRule(const std::vector<Element>& written, std::ptrdiff_t index) {
    for (std::ptrdiff_t ancestor = index; ancestor >= 0; ancestor = written[ancestor].parent) {
        for (const auto& rule : kReparentingRules) {
            if (!rule.closed.contains(written[ancestor].tag)) continue;
            for (std::size_t inside = static_cast<std::size_t>(ancestor) + 1; inside < written.size(); ++inside) {
                std::ptrdiff_t up = written[inside].parent;
                while (up > ancestor) up = written[up].parent;
                if (up != ancestor) break;  // past the ancestor's subtree
                if (rule.closers.contains(written[inside].tag)) return &rule;
            }
        }
    }
    return nullptr;
}

// Ours embedded in html5lib's elements in order, each matched to the first (or, backwards, the
// last) element of its tag; the two differ where the parser added an element of the same tag.
std::vector<std::ptrdiff_t> embedding(const std::vector<Element>& written, const std::vector<Element>& read,
                                      bool backwards) {
    std::vector<std::ptrdiff_t> match(written.size(), -1);
    const auto n = static_cast<std::ptrdiff_t>(written.size());
    const auto m = static_cast<std::ptrdiff_t>(read.size());
    std::ptrdiff_t j = backwards ? m - 1 : 0;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const std::ptrdiff_t i = backwards ? n - 1 - k : k;
        while (j >= 0 && j < m && read[j].tag != written[i].tag) j += backwards ? -1 : 1;
        if (j < 0 || j >= m) return {};
        match[i] = j;
        j += backwards ? -1 : 1;
    }
    return match;
}

// Empty when every element of ours sits under the element its parent matched, once the parser's
// added elements are passed over, or a re-parenting rule explains why not.
std::string parentDisagreement(const std::vector<Element>& written, const std::vector<Element>& read,
                               const std::vector<std::ptrdiff_t>& match, std::map<std::string, int>& rulesUsed) {
    std::vector<bool> matched(read.size(), false);
    for (const std::ptrdiff_t j : match) matched[j] = true;
    std::map<std::string, int> used;
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::ptrdiff_t parent = read[match[i]].parent;
        while (parent >= 0 && !matched[parent]) parent = read[parent].parent;
        const std::ptrdiff_t expected = written[i].parent < 0 ? -1 : match[written[i].parent];
        if (parent == expected) continue;
        const ReparentingRule* rule = reparentingRule(written, static_cast<std::ptrdiff_t>(i));
        if (rule == nullptr) return "a " + written[i].tag + " under another parent";
        ++used[rule->name];
    }
    for (const auto& [name, count] : used) rulesUsed[name] += count;
    return {};
}

// Empty when html5lib's tree agrees, else what differs.
std::string disagreement(std::string_view body, const nlohmann::json& tree, std::map<std::string, int>& rulesUsed) {
    if (tree.at("roots") != nlohmann::json::array({"div"}) || !tree.at("rootText").get<std::string>().empty()) {
        return "not everything is inside the wrapper";
    }
    if (tree.at("foreign").get<bool>()) return "an svg or math node";
    const auto& elements = tree.at("elements");
    std::vector<Element> read;
    bool fostered = false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string tag = elements[i].at(0);
        HTMLStartTag start{.name = tag};
        for (const auto& [name, value] : elements[i].at(1).items()) start.attributes.push_back({name, value});
        const std::string wrapperClass = elements[i].at(1).value("class", "");
        if (i == 0 && (tag != "div" || (wrapperClass != "velmo-body" && !wrapperClass.starts_with("velmo-body ")))) {
            return "the first element is not the wrapper";
        }
        if (!isSanitizedElement(tag)) return "element " + tag;
        if (std::string own = brokenOwnNameRule(start, i == 0); !own.empty()) return own;
        for (const auto& [name, value] : elements[i].at(1).items()) {
            const std::string text = value;
            if (!isSanitizedAttribute(name) || name.starts_with("on")) return "attribute " + name;
            if (name == "href" && !text.starts_with("velmo-link://") && !text.starts_with("#")) return "href " + text;
            if (name == "src" && !isSanitizedSource(text, RemoteContentPolicy::blocked)) return "src " + text;
        }
        fostered = fostered || elements[i].at(2).get<bool>();
        read.push_back({tag, elements[i].at(3).get<std::ptrdiff_t>()});
    }
    const std::vector<Element> written = writtenElements(body);
    std::map<std::string, int> extra;
    for (const auto& element : read) ++extra[element.tag];
    for (const auto& element : written) {
        if (--extra[element.tag] < 0) return "html5lib lost a " + element.tag;
    }
    for (const auto& [tag, count] : extra) {
        if (count == 0) continue;
        const ReparentingRule* rule = nullptr;
        for (const auto& candidate : kReparentingRules) {
            if (candidate.adds.contains(tag)) rule = &candidate;
        }
        if (rule == nullptr) return "html5lib added a " + tag;
        rulesUsed[rule->name] += count;
    }
    if (fostered || tree.at("textFostered").get<bool>()) {
        ++rulesUsed[kFosterRule];
        return {};
    }
    // Without content moved out of a table, what we wrote comes in the same order.
    const std::vector<std::ptrdiff_t> forwards = embedding(written, read, false);
    if (forwards.empty()) return "the elements come in another order";
    const std::string first = parentDisagreement(written, read, forwards, rulesUsed);
    if (first.empty()) return {};
    const std::vector<std::ptrdiff_t> backwards = embedding(written, read, true);
    return parentDisagreement(written, read, backwards, rulesUsed).empty() ? std::string() : first;
}

// The distinct https URLs a page loads: image sources and url() arguments, in the body and its
// style sheet.
std::set<std::string> loadedRemoteURLs(const SanitizedMessage& message) {
    constexpr std::string_view kRemotePrefix = "velmo-remote:";
    constexpr std::string_view kWebScheme = "https://";
    std::set<std::string> urls;
    const auto addFromCSS = [&urls, kWebScheme](std::string_view css) {
        constexpr std::string_view kOpening = "url(\"velmo-remote:https://";
        for (std::size_t at = css.find(kOpening); at != std::string_view::npos; at = css.find(kOpening, at + 1)) {
            const std::size_t start = at + kOpening.size() - kWebScheme.size();
            const std::size_t end = css.find("\")", start);
            if (end != std::string_view::npos) urls.insert(std::string(css.substr(start, end - start)));
        }
    };
    for (const HTMLToken& token : tokenize(message.bodyHTML)) {
        const auto* start = std::get_if<HTMLStartTag>(&token);
        if (start == nullptr) continue;
        for (const HTMLAttribute& attribute : start->attributes) {
            if (attribute.name == "src" && attribute.value.starts_with("velmo-remote:https://")) {
                urls.insert(attribute.value.substr(kRemotePrefix.size()));
            }
            if (attribute.name == "style") addFromCSS(attribute.value);
        }
    }
    addFromCSS(message.styleSheet);
    return urls;
}

TEST(HTMLSanitizerAgreement, EveryHostileVectorKeepsTheBodyRules) {
    const std::vector<std::string> corpus = hostileCorpus();
    ASSERT_GE(corpus.size(), 300U);
    // Every style attribute and sheet goes to a CSS reader we did not write, as the page holds them.
    nlohmann::json sheets = nlohmann::json::array();
    std::vector<std::string> sources;
    int blockedImages = 0;
    for (const std::string& vector : corpus) {
        // What the blocked policy counts is what the allowed one would load: trackers are removed
        // under both, and every other remote image is loaded or counted.
        const HTMLSanitizer allowing{
            {.remoteContent = RemoteContentPolicy::allowed, .messageKey = "m0", .collapsesQuotedText = true}};
        const HTMLSanitizer blocking{{.messageKey = "m0", .collapsesQuotedText = true}};
        const int blocked = blocking.sanitize(vector).blockedRemoteImageCount;
        EXPECT_EQ(static_cast<std::size_t>(blocked), loadedRemoteURLs(allowing.sanitize(vector)).size()) << vector;
        blockedImages += blocked;
        for (const auto policy : {RemoteContentPolicy::blocked, RemoteContentPolicy::allowed}) {
            const bool remote = policy == RemoteContentPolicy::allowed;
            const HTMLSanitizer sanitizer{{.remoteContent = policy, .messageKey = "m0", .collapsesQuotedText = true}};
            const SanitizedMessage result = sanitizer.sanitize(vector);
            EXPECT_EQ(brokenSanitizedBodyRule(result.bodyHTML, policy), "") << vector << "\n" << result.bodyHTML;
            EXPECT_EQ(result.styleSheet.find("</"), std::string::npos) << vector;
            sheets.push_back({{"css", result.styleSheet}, {"remote", remote}});
            sources.push_back(vector);
            for (const std::string& style : sanitizedStyleAttributes(result.bodyHTML)) {
                sheets.push_back({{"css", "p{" + style + "}"}, {"remote", remote}});
                sources.push_back(vector);
            }
        }
    }
    EXPECT_GT(blockedImages, 0);
    const auto read = runPythonTool(sourceTreePath("tools/css_confinement.py"), {}, sheets.dump(-1, ' ', true));
    ASSERT_TRUE(read && read->exitStatus == 0);
    for (const auto& problem : nlohmann::json::parse(read->output)) {
        const auto index = problem["index"].get<std::size_t>();
        ADD_FAILURE() << sources.at(index) << ": " << problem["problem"].get<std::string>() << "\n"
                      << sheets.at(index)["css"].get<std::string>();
    }
}

TEST(HTMLSanitizerAgreement, HTML5ParserReadsTheSameElementsInsideTheWrapper) {
    std::vector<std::string> inputs = hostileCorpus();
    for (const auto& rule : kReparentingRules) inputs.emplace_back(rule.example);
    inputs.emplace_back("<table><b>x</b><tr><td>y</table>");
    inputs.emplace_back("<table><colgroup>text<col></table>");
    HostileMarkupGenerator generator(149);
    for (std::size_t i = 0, n = generatedInputs(); i < n; ++i) inputs.push_back(generator.document());
    const HTMLSanitizer sanitizer{{.messageKey = "m0", .collapsesQuotedText = true}};
    std::vector<std::string> bodies;
    std::string lines;
    const HTMLSanitizer allowing{
        {.remoteContent = RemoteContentPolicy::allowed, .messageKey = "m0", .collapsesQuotedText = true}};
    for (const auto& input : inputs) {
        const SanitizedMessage message = sanitizer.sanitize(input);
        bodies.push_back(message.bodyHTML);
        EXPECT_EQ(brokenSanitizedBodyRule(bodies.back(), RemoteContentPolicy::blocked), "") << input;
        EXPECT_EQ(static_cast<std::size_t>(message.blockedRemoteImageCount),
                  loadedRemoteURLs(allowing.sanitize(input)).size())
            << input;
        lines += nlohmann::json(bodies.back()).dump() + "\n";
    }
    const auto result = runPythonTool(sourceTreePath("tools/html_sanitized_tree.py"), {}, lines);
    ASSERT_TRUE(result.has_value()) << "python3 is not installed (scripts/setup installs it)";
    ASSERT_EQ(result->exitStatus, 0) << "tools/html_sanitized_tree.py failed (scripts/setup installs "
                                        "python3-html5lib): "
                                     << result->output;

    std::istringstream read(result->output);
    std::map<std::string, int> rulesUsed;
    std::size_t index = 0;
    for (std::string line; std::getline(read, line); ++index) {
        ASSERT_LT(index, bodies.size());
        EXPECT_EQ(disagreement(bodies[index], nlohmann::json::parse(line), rulesUsed), "")
            << "input: " << inputs[index] << "\nbody: " << bodies[index];
    }
    EXPECT_EQ(index, bodies.size());
    // Each re-parenting rule stands for real cases of the inputs, not only for a possibility.
    for (const auto& rule : kReparentingRules) EXPECT_GT(rulesUsed[rule.name], 0) << rule.name;
    EXPECT_GT(rulesUsed[kFosterRule], 0);
}

}  // namespace
}  // namespace velmo
