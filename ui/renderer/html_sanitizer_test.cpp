// The pass on its own: element rules, nesting repair, text, style elements and the result.
// What a second parser reads back and the hostile corpus are in html_sanitizer_agreement_test.cpp.
#include "ui/renderer/html_sanitizer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/renderer/detail/html_elements.hpp"
#include "ui/renderer/html_tokenizer.hpp"

namespace velmo {
namespace {

// Feeds mail HTML to one shared sanitizer and compares the parts of the SanitizedMessage it
// returns. Two tables carry most cases: one pairs input with the expected body, the other with the
// expected style sheet. The later tests cover the head and body elements, dark scheme detection, a
// Run started from ready tokens, and the two escaping helpers called directly. Remote content is
// blocked here, which the image count further down depends on.
const HTMLSanitizer kSanitizer{{.remoteContent = RemoteContentPolicy::blocked, .messageKey = "m0"}};

// Even an empty mail yields this wrapper. It fits only mails without a class on their body
// element, since such a class is added to the wrapper's own.
std::string body(const std::string& inner) { return "<div class=\"velmo-body\">" + inner + "</div>"; }

// The name is used for the end tags too, so it must be a bare element name without attributes.
// Zero levels give inner alone.
std::string nested(const std::string& name, int levels, const std::string& inner) {
    std::string html;
    for (int i = 0; i < levels; ++i) html += "<" + name + ">";
    html += inner;
    for (int i = 0; i < levels; ++i) html += "</" + name + ">";
    return html;
}

struct SanitizedBodyCase {
    const char* name;
    // A std::string rather than a char pointer, so that the NUL row can carry its zero byte by
    // giving the length.
    std::string html;
    std::string expected;  // inside the wrapper
};

// The rows describe a simpler repair than a browser's. In "<b><i>x</b>y</i>" the end of b closes i
// as well and i is not opened again, so y is left plain and the late end of i is ignored. An
// inline end tag does not reach past an open block: in "<b><div>x</b>y</div>" it is dropped and b
// closes at the end. The depth limit is 256 elements inside the wrapper; the 257th loses its tags
// but keeps its content.
const SanitizedBodyCase kSanitizedBodyCases[] = {
    {"empty", "", ""},
    {"paragraph closes paragraph", "<p>a<p>b", "<p>a</p><p>b</p>"},
    {"misnested inline", "<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
    {"block end closes inline", "<div><span>x</div>", "<div><span>x</span></div>"},
    {"stray inline end after block", "<p><span>x</p></span>", "<p><span>x</span></p>"},
    {"inline end stops at a block", "<b><div>x</b>y</div>", "<b><div>xy</div></b>"},
    {"cell without table", "<td>x</td>", "x"},
    {"table parts without table", "<tr><th>a</th></tr><tbody><caption>c<colgroup><col>", "ac"},
    {"cells close cells", "<table><tr><td>a<td>b</table>", "<table><tr><td>a</td><td>b</td></tr></table>"},
    {"row closes row", "<table><tr><td>a<tr><td>b</table>",
     "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>"},
    {"section closes what lies above the table", "<table><tr><td><b>a<tbody><tr><td>b",
     "<table><tr><td><b>a</b></td></tr><tbody><tr><td>b</td></tr></tbody></table>"},
    {"col stays in its colgroup", "<table><colgroup><col><col></table>",
     "<table><colgroup><col><col></colgroup></table>"},
    {"table in a cell nests", "<table><td>a<table><td>b",
     "<table><td>a<table><td>b</td></table></td></table>"},
    {"table outside a cell closes the table", "<table><table>", "<table></table><table></table>"},
    {"cell end without that cell is ignored", "<table><tr><td>a</th></tr></table>",
     "<table><tr><td>a</td></tr></table>"},
    {"list items close list items", "<ul><li>a<li>b</ul>", "<ul><li>a</li><li>b</li></ul>"},
    {"list item passes over div", "<li>a<div><li>b", "<li>a<div></div></li><li>b</li>"},
    {"list item stops at a nested list", "<ul><li>a<ol><li>b</ol></ul>", "<ul><li>a<ol><li>b</li></ol></li></ul>"},
    {"list item end stops at a list", "<li>a<ul><b>x</li>y", "<li>a<ul><b>xy</b></ul></li>"},
    {"definition items", "<dl><dt>a<dd>b<dt>c</dl>", "<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>"},
    {"link closes link", "<a>a<b><a>b", "<a>a<b></b></a><a>b</a>"},
    {"heading closes heading", "<h2>a<h3>b</h2>", "<h2>a</h2><h3>b</h3>"},
    {"block closes paragraph", "<p>a<div>b</div><p>c<table></table>",
     "<p>a</p><div>b</div><p>c</p><table></table>"},
    {"paragraph in a cell stays", "<p><table><td><p>a<div>b", "<p></p><table><td><p>a</p><div>b</div></td></table>"},
    {"nested svg", "<svg><svg></svg>text</svg>after", "after"},
    {"self-closing svg", "<svg/>after", "after"},
    {"self-closing math inside svg", "<svg><math/></svg>after", "after"},
    {"self-closing object still skips", "<object/>a</object>b", "b"},
    {"math with text", "<math><mi>x</mi><mtext><b>y</b></mtext></math>z", "z"},
    {"dropped with same-name nesting", "<select><select>a</select>b</select>c", "c"},
    {"script", "<script>x</script>", ""},
    {"title", "<title>t</title>", ""},
    {"raw text in a dropped element", "<svg><style>p{color:red}</style><img src=x></svg>", ""},
    {"textarea keeps its tags as raw text", "<textarea><b>x</b></textarea>y", "y"},
    {"replacement", "<section id=x><menu><li>a</menu><listing>b</listing><button>c</button></section>",
     "<div id=\"x\"><ul><li>a</li></ul><pre>b</pre><span>c</span></div>"},
    {"unwrapped", "<form>a</form><noscript><b>x</b></noscript><font-face>y", "a<b>x</b>y"},
    {"line break", "<br>a</br>", "<br>a<br>"},
    {"void elements", "<hr><wbr><img src=x>a<col>", "<hr><wbr>a"},
    {"attributes", "<p onclick='x()' class=a style='color:red'>a</p>", "<p class=\"a\" style=\"color:red\">a</p>"},
    {"unclosed at the end", "<div><p><b>a", "<div><p><b>a</b></p></div>"},
    {"256 open elements", nested("div", 256, "x"), nested("div", 256, "x")},
    {"the 257th loses its tags", nested("div", 257, "x"), nested("div", 256, "x")},
    {"text", "a < b > c", "a &lt; b &gt; c"},
    {"references stay", "&amp;&lt;&nbsp;&#0;", "&amp;&lt;&nbsp;&#0;"},
    {"NUL", std::string("a\0b", 3), "ab"},
    {"comments and doctype", "<!DOCTYPE html><!-- <b> -->a<!--><b>b</b>", "a<b>b</b>"},
};

TEST(HTMLSanitizer, WritesTheExpectedBody) {
    for (const SanitizedBodyCase& row : kSanitizedBodyCases) {
        const SanitizedMessage result = kSanitizer.sanitize(row.html);
        EXPECT_EQ(result.bodyHTML, body(row.expected)) << row.name;
        // No row may leak CSS into the sheet: a style element inside svg is dropped with it, and a
        // style attribute stays on its element in the body.
        EXPECT_EQ(result.styleSheet, "") << row.name;
    }
}

struct SheetCase {
    const char* name;
    std::string html;
    std::string styleSheet;
};

// A media attribute is trimmed and becomes an @media block around its own sheet only. A value with
// a brace could close that block early, so it turns into "not all", which matches nothing. An
// empty first sheet still counts when joining, hence the leading line feed in one row. In the last
// row the element ends at the first "</style>", even inside a CSS string, and the cut-off rule
// yields nothing.
const SheetCase kSheetCases[] = {
    {"plain", "<style>p{color:red}</style>", "p{color:red}"},
    {"media", "<style media=' print '>p{color:red}</style>", "@media print{p{color:red}}"},
    {"media with a brace", "<style media='print}'>p{color:red}</style>", "@media not all{p{color:red}}"},
    {"empty media", "<style media='  '>p{color:red}</style>", "p{color:red}"},
    {"media of one style only", "<style media=print></style><style>p{color:red}</style>", "\np{color:red}"},
    {"sheets joined with a line feed", "<style>p{color:red}</style><b>x</b><style>b{color:blue}</style>",
     "p{color:red}\nb{color:blue}"},
    {"in the head", "<html><head><title>T</title><style>p{color:red}</style></head><body>x</body></html>",
     "p{color:red}"},
    {"inside a dropped element", "<svg><style>p{color:red}</style></svg><template><style>p{x:y}</style>", ""},
    {"a string may not end the element", "<style>p{content:\"</style><b>x</b>\"}</style>", ""},
};

TEST(HTMLSanitizer, CollectsTheStyleElementsThroughTheCSSSanitizer) {
    for (const SheetCase& row : kSheetCases) {
        EXPECT_EQ(kSanitizer.sanitize(row.html).styleSheet, row.styleSheet) << row.name;
    }
}

TEST(HTMLSanitizer, TheHeadIsUnwrappedAndItsTextDropped) {
    const SanitizedMessage result = kSanitizer.sanitize(
        "<html><head><title>T</title><style>p{color:red}</style></head>"
        "<body bgcolor='#ffffff' class='mail'><p onclick='x()'>Hi <b>there</p></body></html>");
    // The mail's class follows the wrapper's own, bgcolor and onclick are gone, and the end of p
    // closes the b left open inside it.
    EXPECT_EQ(result.bodyHTML, "<div class=\"velmo-body mail\"><p>Hi <b>there</b></p></div>");
    EXPECT_EQ(result.styleSheet, "p{color:red}");
}

TEST(HTMLSanitizer, ReportsTheMailsOwnDarkScheme) {
    EXPECT_TRUE(kSanitizer.sanitize("<meta name='color-scheme' content='light dark'><p>x").declaresDarkScheme);
    EXPECT_TRUE(kSanitizer.sanitize("<style>@media (prefers-color-scheme: dark){p{color:#eee}}</style>x")
                    .declaresDarkScheme);
    // Neither the word "dark" in the text nor a colour set by the mail counts as a declaration.
    EXPECT_FALSE(kSanitizer.sanitize("<p style='color:black'>dark</p>").declaresDarkScheme);
}

TEST(HTMLSanitizer, ARunOverGivenTokensGivesWhatSanitizeGives) {
    const std::string html = "<table><tr><td>a<img src='https://x.test/a.png'><td>b</table><style>p{color:red}</style>";
    HTMLSanitizer::Run run(kSanitizer.options, tokenize(html));
    const SanitizedMessage result = run.run();
    // Equality alone would also hold if both paths were wrong in the same way, so the checks below
    // fix actual values: one blocked https image, no links and no inline images.
    EXPECT_EQ(result, kSanitizer.sanitize(html));
    // Equal messages must hash equally for use as keys in unordered containers; the two are
    // computed separately here.
    EXPECT_EQ(std::hash<SanitizedMessage>{}(result), std::hash<SanitizedMessage>{}(kSanitizer.sanitize(html)));
    EXPECT_EQ(result.blockedRemoteImageCount, 1);
    EXPECT_TRUE(result.links.empty());
    EXPECT_TRUE(result.inlineContentIDs.empty());
}

TEST(HTMLSanitizer, EscapesAttributeValuesAndText) {
    std::string value;
    // The explicit length of 23 bytes carries the string past its NUL. Tab and line feed survive,
    // while carriage return, 0x01, 0x7F and NUL are removed, and the two bytes of the accented
    // letter stay together.
    detail::appendEscapedAttributeValue(value, std::string("a\"b&c<d>e\tf\ng\rh\x01i\x7fj\0k\xc3\xa9", 23));
    EXPECT_EQ(value, "a&quot;b&amp;c&lt;d&gt;e\tf\nghijk\xc3\xa9");
    std::string text;
    // Here "&" is left alone, unlike in attribute values: text tokens keep their character
    // references undecoded, so escaping it again would show "&amp;" to the reader. Attribute
    // values arrive decoded and need it.
    detail::appendEscapedText(text, std::string("<a>&amp;\0\xc3\xa9", 11));
    EXPECT_EQ(text, "&lt;a&gt;&amp;\xc3\xa9");
}

}  // namespace
}  // namespace velmo
