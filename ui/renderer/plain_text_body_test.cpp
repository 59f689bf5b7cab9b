/*
 * Checks the plain text renderer on three levels: exact HTML for a table of texts, the link list
 * with its tracking count, and the repair of broken UTF-8. A last test sends the table's output
 * and two hostile texts through an external HTML parser and compares the text that comes back. The
 * table is therefore used twice, once with each row's own collapse setting and once with
 * collapsing always on.
 */
#include "ui/renderer/plain_text_body.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

const std::string kOpen = R"(<div class="velmo-body velmo-plain">)";
// The fold strings have to stand before kBodyCases, whose rows are built from them: objects in one
// source file are initialized in the order they are written.
const std::string kFold = R"(<details class="velmo-quote"><summary></summary><div>)";
const std::string kFoldEnd = "</div></details>";

// The key m0 is fixed, so texts compared with this must be rendered under that key. The address
// goes in unescaped, which suits only those without markup characters.
std::string link(int index, std::string_view text) {
    return R"(<a href="velmo-link://m0/)" + std::to_string(index) + R"(">)" + std::string(text) + "</a>";
}

// folds is what the result should report, while collapses is what render() is asked to do; a row
// can ask for folding and still expect none.
struct BodyCase {
    const char* name;
    std::string text;
    std::string body;  // between the opening div and its end
    bool folds = false;
    bool collapses = true;
};

const BodyCase kBodyCases[] = {
    {"empty text", "", ""},
    {"line ends and trailing blank lines", "a\r\nb\rc\r\n\r\n \t\r\n", "a\nb\nc"},
    {"leading blank lines stay", "\n\nHi", "\n\nHi"},
    {"fold from the attribution line", "Thanks!\n\nOn Monday, Ann wrote:\n\n> one\n> two",
     "Thanks!\n" + kFold + "On Monday, Ann wrote:\n\n&gt; one\n&gt; two" + kFoldEnd, true},
    {"fold from the quote under a reply line", "Sure\n> earlier\n  > text",
     "Sure" + kFold + "&gt; earlier\n  &gt; text" + kFoldEnd, true},
    {"blank lines after the quote do not stop the fold", "Hi\n> a\n  \n\t\n", "Hi" + kFold + "&gt; a" + kFoldEnd, true},
    {"a quote alone stays open", "> a\n\n> b", "&gt; a\n\n&gt; b"},
    {"a quote under blank lines stays open", "\n \n> a", "\n \n&gt; a"},
    {"a quote under only its attribution stays open", "Ann wrote:\n> a", "Ann wrote:\n&gt; a"},
    {"a middle quote stays open", "Hi\n> a\nmore", "Hi\n&gt; a\nmore"},
    {"no fold when not asked", "Hi\n> a", "Hi\n&gt; a", false, false},
    {"address before sentence punctuation", "(see https://a.b/x).", "(see " + link(0, "https://a.b/x") + ")."},
    {"address holding a parenthesis", "(see https://a.b/x_(y)).", "(see " + link(0, "https://a.b/x_(y))") + "."},
    {"address in capitals; other schemes stay text", "HTTPS://A.B/X ftp://a.b www.a.b",
     link(0, "HTTPS://A.B/X") + " ftp://a.b www.a.b"},
    {"address between angle brackets and quotes", "<https://a.b/c> \"http://d.e/'f'\"",
     "&lt;" + link(0, "https://a.b/c") + "&gt; \"" + link(1, "http://d.e/") + "'f'\""},
    {"address ends at a no-break space, not at a vertical tab", "https://a.b/x\u00A0y https://c.d/\v",
     link(0, "https://a.b/x") + "\u00A0y " + link(1, "https://c.d/\v")},
    {"one index per target", "https://a.b/x, https://c.d/ and https://a.b/x!",
     link(0, "https://a.b/x") + ", " + link(1, "https://c.d/") + " and " + link(0, "https://a.b/x") + "!"},
    {"refused addresses stay text", "http:// x https://0x7f.1/ https://a.b/\\c",
     "http:// x https://0x7f.1/ https://a.b/\\c"},
    {"markup characters escaped, NUL removed", std::string("<&> \"q\" 'a'\0!", 13), "&lt;&amp;&gt; \"q\" 'a'!"},
    {"links in the fold share the numbering", "See https://a.b/\nOn Tue, Bo wrote:\n> https://c.d/ https://a.b/",
     "See " + link(0, "https://a.b/") + kFold + "On Tue, Bo wrote:\n&gt; " + link(1, "https://c.d/") + " " +
         link(0, "https://a.b/") + kFoldEnd,
     true},
};

TEST(PlainTextBody, RendersEscapedLinkedAndFoldedText) {
    for (const auto& c : kBodyCases) {
        const auto message = PlainTextBody::render(c.text, "m0", c.collapses);
        EXPECT_EQ(message.bodyHTML, kOpen + c.body + "</div>") << c.name;
        EXPECT_EQ(message.hasCollapsedQuote, c.folds) << c.name;
        // Plain text brings no styles and no inline images of its own, whatever the row.
        EXPECT_TRUE(message.styleSheet.empty() && message.inlineContentIDs.empty()) << c.name;
    }
}

// Five web addresses lead to two targets: the four on s.example become one once their tracking is
// gone. The mailto address is not recognized and stays text.
TEST(PlainTextBody, ListsEachTargetOnceAndCountsTrackedTextsOnce) {
    const auto message = PlainTextBody::render(
        "https://s.example/a?utm_source=x and https://s.example/a?utm_source=x\n"
        "https://s.example/a?utm_source=y https://s.example/a mailto:a@b.c https://other.example/",
        "m2", true);
    // Stops the test here on a wrong count, as the next lines index into the list.
    ASSERT_EQ(message.links.size(), 2u);
    EXPECT_EQ(message.links[0].url.text(), "https://s.example/a");
    EXPECT_EQ(message.links[1].host, "other.example");
    EXPECT_EQ(message.trackedLinkCount, 2);  // two distinct tracked texts
    // Numbers 0 and 1 are taken, so a 2 would mean that a repeated target had been given a new
    // number.
    EXPECT_EQ(message.bodyHTML.find("velmo-link://m2/2"), std::string::npos);
    EXPECT_NE(message.bodyHTML.find(R"(<a href="velmo-link://m2/0">https://s.example/a?utm_source=y</a>)"),
              std::string::npos);
    EXPECT_EQ(message.blockedRemoteImageCount + message.removedTrackerCount, 0);
    EXPECT_FALSE(message.declaresDarkScheme);
}

TEST(PlainTextBody, RepairsTextThatIsNotUTF8) {
    // 0xFF can never occur in UTF-8, and 0xC3 at the end lacks its second byte. Each becomes one
    // U+FFFD, written EF BF BD, and the address between them is still linked.
    const auto message = PlainTextBody::render("a\xff https://a.b/ \xc3", "m0", true);
    EXPECT_EQ(message.bodyHTML, kOpen + "a\xEF\xBF\xBD " + link(0, "https://a.b/") + " \xEF\xBF\xBD</div>");
}

// Rendering drops trailing blank lines and NULs and rewrites line breaks, so input and output can
// only be compared without these characters.
std::string withoutWhiteSpace(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0') kept.push_back(c);
    }
    return kept;
}

// A parser we did not write reads every output back as only our four elements, each link pointing
// into the page, and finds the text as written.
TEST(PlainTextBody, HTML5ParserReadsOnlyOurElementsAndTheText) {
    std::vector<std::string> texts;
    for (const auto& c : kBodyCases) texts.push_back(c.text);
    // Holds text that already looks escaped, such as "&amp;"; it has to come back letter for
    // letter rather than decoded.
    texts.push_back("</div><script>alert(1)</script><a href='javascript:x'>&amp;&#0;<!-- https://a.b/<x>");
    texts.push_back("https://a.b/\"onmouseover=\"x https://a.b/<img/src=x> <details open>");
    std::string input;
    // One JSON string per line: dump() escapes the line breaks inside a body, so the tool's output
    // lines can be matched to the texts by position.
    for (const auto& text : texts) input += nlohmann::json(PlainTextBody::render(text, "m0", true).bodyHTML).dump() + "\n";
    const auto result = runPythonTool(sourceTreePath("tools/html_fragment_elements.py"), {}, input);
    // A missing parser skips the test instead of failing it, so it proves something only where the
    // tool is installed.
    if (!result) GTEST_SKIP() << "python3 is not installed";
    if (result->exitStatus != 0) GTEST_SKIP() << "python3-html5lib is not installed";

    std::istringstream lines(result->output);
    std::size_t index = 0;
    const std::set<std::string> allowed = {"div", "details", "summary", "a"};
    for (std::string line; std::getline(lines, line); ++index) {
        // Guards the access to texts[index] below; the check after the loop catches the opposite
        // case of too few lines.
        ASSERT_LT(index, texts.size());
        const auto read = nlohmann::json::parse(line);
        for (const auto& element : read.at("elements")) {
            const std::string tag = element.at(0);
            EXPECT_TRUE(allowed.contains(tag)) << tag << " in output " << index;
            // An element is read as a pair of tag and attribute map. Links may carry only href and
            // the others only class, so an event handler that slipped through would fail here.
            for (const auto& [name, value] : element.at(1).items()) {
                if (tag == "a") {
                    EXPECT_EQ(name, "href") << index;
                    EXPECT_TRUE(value.get<std::string>().starts_with("velmo-link://m0/")) << value << " in " << index;
                } else {
                    EXPECT_EQ(name, "class") << index;
                }
            }
        }
        EXPECT_EQ(withoutWhiteSpace(read.at("text").get<std::string>()), withoutWhiteSpace(texts[index])) << index;
    }
    EXPECT_EQ(index, texts.size());
}

}  // namespace
}  // namespace velmo
