// The attribute rules, the dark-mode colour markers and the wrapper, through the whole pass.
#include <gtest/gtest.h>

#include <string>

#include "ui/renderer/detail/attribute_filters.hpp"
#include "ui/renderer/html_sanitizer.hpp"

namespace velmo {
namespace {

// Runs small HTML snippets through the complete sanitiser and compares the resulting body, style
// sheet and image bookkeeping with exact strings. The helper builds a new HTMLSanitizer for every
// call, so link numbers and colour rules do not carry over between cases. Its fixed message key is
// why expected addresses contain "m0", and remote content is blocked unless a test passes another
// policy. Two tests walk tables of AttributeCase rows, one calls the white-background filter
// directly, and the rest spell out their expectations one by one.
SanitizedMessage sanitizedWithAttributes(const std::string& html, RemoteContentPolicy policy = RemoteContentPolicy::blocked) {
    return HTMLSanitizer({.remoteContent = policy, .messageKey = "m0"}).sanitize(html);
}

// Fits only input without body or html attributes that survive, since the opening tag is fixed.
// Tests of the wrapper itself spell out the whole tag.
std::string wrappedWithAttributes(const std::string& inner) { return "<div class=\"velmo-body\">" + inner + "</div>"; }

std::string repeatedWords(const std::string& word, int count) {
    std::string words;
    // The space goes before every word but the first, so the result has no trailing separator and
    // equals what the class rule writes back.
    for (int i = 0; i < count; ++i) words += (i == 0 ? "" : " ") + word;
    return words;
}

// html is a std::string, not a pointer, because one row contains a NUL byte that would end a C
// string early.
struct AttributeCase {
    const char* name;
    std::string html;
    std::string expected;  // inside the wrapper
};

// Most rows leave their tags unclosed; the pass closes them, so the expected text has end tags the
// input lacks.
TEST(HTMLSanitizerAttributes, WritesEachAttributeByItsRule) {
    const std::string title5000(5000, 't');
    // Exactly at the identifier limit; the row that appends one more 'i' reaches 129 bytes and
    // loses the whole attribute, with no cutting.
    const std::string id128(128, 'i');
    // Two details of the literals matter. A string split after \x83 or \x7f stops the following
    // 'd' or 'e' from being read as another hex digit. The row with \0 passes its length, 79,
    // explicitly, so that number must change whenever its text does.
    const AttributeCase cases[] = {
        {"handler, own class and own id dropped", "<div onclick='x()' class='velmo-body note' id='velmo-x'>",
         "<div class=\"note\"></div>"},
        {"own names in any case; order and duplicates kept",
         "<p class=' b VELMO-quote a b\tc\xe2\x80\x83" "d'>", "<p class=\"b a b c d\"></p>"},
        {"only the first 64 classes are read", "<p class='" + repeatedWords("c", 64) + " sixty-fifth'>",
         "<p class=\"" + repeatedWords("c", 64) + "\"></p>"},
        {"a class of 129 bytes", "<p class='" + std::string(129, 'k') + " k'>", "<p class=\"k\"></p>"},
        {"nothing but own classes", "<p class='velmo-body'>", "<p></p>"},
        {"own names spelled with controls the writer drops",
         std::string("<div class='velm\0o-quote a' id='velm\x01o-root'><a name='\x1fvelmo-x' class='v\x7f" "elmo'>", 79),
         "<div class=\"a\"><a></a></div>"},
        {"id trimmed", "<p id=' a '>", "<p id=\"a\"></p>"},
        {"id with inner space", "<p id='a b'>", "<p></p>"},
        {"id of 128 bytes", "<p id='" + id128 + "'>", "<p id=\"" + id128 + "\"></p>"},
        {"id of 129 bytes", "<p id='" + id128 + "i'>", "<p></p>"},
        {"name on a", "<a name='top'>", "<a name=\"top\"></a>"},
        {"name elsewhere", "<div name='top'>", "<div></div>"},
        {"href through the link rules", "<a href='https://example.com/'>x</a>", "<a href=\"velmo-link://m0/0\">x</a>"},
        {"lengths", "<table width='600px' height=' 50% '><hr width='1.5'>",
         "<table width=\"600\" height=\"50%\"><hr width=\"1.5\"></table>"},
        {"lengths refused", "<table width='auto' height='12345678'><hr width='1.2.3'><hr width='%'><hr width='5\n'>",
         "<table><hr><hr><hr></table>"},
        {"nowrap and colspan", "<table><td colspan='2' nowrap>", "<table><td colspan=\"2\" nowrap=\"\"></td></table>"},
        {"small numbers", "<table border='12345' cellpadding='+1' cellspacing='0'>",
         "<table cellspacing=\"0\"></table>"},
        {"list type", "<ol type='I'><li type='square'></ol><ul type='x'></ul><div type='a'>",
         "<ol type=\"I\"><li type=\"square\"></li></ol><ul></ul><div></div>"},
        {"font attributes", "<font face='Arial, sans-serif;x:y' size='+1' color='#00f'>",
         "<font face=\"Arial, sans-serifxy\" size=\"+1\" data-velmo-fg=\"0000ff\"></font>"},
        {"font face of any script", "<font face='\xe5\xae\x8b\xe4\xbd\x93\"<>'>",
         "<font face=\"\xe5\xae\x8b\xe4\xbd\x93\"></font>"},
        {"font face with nothing left", "<font face='\"\";'>", "<font></font>"},
        {"size elsewhere or too long", "<p size='1'><hr size='+100'><hr size='2'>", "<p></p><hr><hr size=\"2\">"},
        {"align lower-cased, not trimmed", "<table><td align='CENTER'><td align='middle '><td valign=Top>",
         "<table><td align=\"center\"></td><td></td><td valign=\"top\"></td></table>"},
        {"dir, lang, role, scope, aria-hidden",
         "<table><th scope=COL><th scope=cell></table><p dir=RTL lang='zh-Hant-TW' role=Presentation "
         "aria-hidden=true><span dir=up lang='en_GB' role=button aria-hidden=TRUE>",
         "<table><th scope=\"col\"></th><th></th></table><p dir=\"rtl\" lang=\"zh-Hant-TW\" role=\"presentation\" "
         "aria-hidden=\"true\"><span></span></p>"},
        {"text attributes", "<abbr title='a&quot;b' aria-label='<x>'>",
         "<abbr title=\"a&quot;b\" aria-label=\"&lt;x&gt;\"></abbr>"},
        {"title cut at 2000 characters", "<p title='" + title5000 + "'>",
         "<p title=\"" + title5000.substr(0, 2000) + "\"></p>"},
        {"boolean attributes", "<ol reversed='reversed'><hr noshade='x' hidden>",
         "<ol reversed=\"\"><hr noshade=\"\" hidden=\"\"></ol>"},
        {"style through the CSS sanitiser", "<p style='color:red;position:fixed'>", "<p style=\"color:red\"></p>"},
        {"unknown attributes", "<p target=_blank rel=x src=y data-x=1 data-velmo-bg=fff>", "<p></p>"},
        {"the html example", "<section id=x>a</section>", "<div id=\"x\">a</div>"},
    };
    for (const AttributeCase& row : cases) {
        // Adds the row's name to a failure message, as the loop would otherwise not show which row
        // failed.
        SCOPED_TRACE(row.name);
        // Compares the complete body, so an attribute that should have been dropped fails the row
        // just as a missing one does.
        EXPECT_EQ(sanitizedWithAttributes(row.html).bodyHTML, wrappedWithAttributes(row.expected));
    }
}

TEST(HTMLSanitizerAttributes, BackgroundAttributesBecomeImagesTheResolverAllows) {
    const SanitizedMessage inlined = sanitizedWithAttributes("<table background='cid:logo'><tr><td background='cid:logo'>");
    EXPECT_EQ(inlined.bodyHTML,
              wrappedWithAttributes("<table style=\"background-image:url(&quot;velmo-cid://m0/logo&quot;)\"><tr>"
                      "<td style=\"background-image:url(&quot;velmo-cid://m0/logo&quot;)\"></td></tr></table>"));
    // Two elements use the same content ID, yet it is listed once.
    EXPECT_EQ(inlined.inlineContentIDs, std::vector<std::string>{"logo"});

    const std::string remote = "<table background='https://t.example/a.png' style='color:red'>";
    const SanitizedMessage blocked = sanitizedWithAttributes(remote);
    EXPECT_EQ(blocked.bodyHTML, wrappedWithAttributes("<table style=\"color:red\"></table>"));
    // The blocked image leaves no declaration behind but is still counted, while the element's own
    // style is kept.
    EXPECT_EQ(blocked.blockedRemoteImageCount, 1);
    // Same input under the other policy: the image's declaration appears, placed before the one
    // from the style attribute.
    EXPECT_EQ(sanitizedWithAttributes(remote, RemoteContentPolicy::allowed).bodyHTML,
              wrappedWithAttributes("<table style=\"background-image:url(&quot;velmo-remote:https://t.example/a.png&quot;);color:red\"></table>"));
    // background has no rule on a div, and a td outside a table does not reach the output.
    EXPECT_EQ(sanitizedWithAttributes("<div background='cid:logo'><td background='javascript:x'>").bodyHTML, wrappedWithAttributes("<div></div>"));
}

TEST(HTMLSanitizerAttributes, MarksLegacyColoursWithOneRulePerColour) {
    // Cells a and b spell one colour with and without '#', and both end up as ffcc00. Cells c and
    // d are not fully opaque and e is no colour, so those three stay unmarked. The span's color is
    // ignored because only font has that rule.
    const SanitizedMessage cells =
        sanitizedWithAttributes("<table><tr><td bgcolor='#FFCC00'>a<td bgcolor='FFCC00'>b<td bgcolor=transparent>c"
                  "<td bgcolor='#ffcc0080'>d<td bgcolor='nope'>e</table><font color=red>f</font><span color=red>g");
    EXPECT_EQ(cells.bodyHTML, wrappedWithAttributes("<table><tr><td data-velmo-bg=\"ffcc00\">a</td><td data-velmo-bg=\"ffcc00\">b</td>"
                                      "<td>c</td><td>d</td><td>e</td></tr></table>"
                                      "<font data-velmo-fg=\"ff0000\">f</font><span>g</span>"));
    // Two marked cells still give a single background rule, and the rules follow the order in
    // which the colours were first met.
    EXPECT_EQ(cells.styleSheet,
              ":where([data-velmo-bg=\"ffcc00\"]){background-color:#ffcc00}"
              ":where([data-velmo-fg=\"ff0000\"]){color:#ff0000}");

    // The same colour as foreground and background makes two rules; rules come before the sheets.
    EXPECT_EQ(sanitizedWithAttributes("<style>p{color:red}</style><font color=red bgcolor=red>").styleSheet,
              ":where([data-velmo-fg=\"ff0000\"]){color:#ff0000}"
              ":where([data-velmo-bg=\"ff0000\"]){background-color:#ff0000}p{color:red}");
}

TEST(HTMLSanitizerAttributes, TheMailsWhitePageGivesWayToTheRenderersBackground) {
    // The expected text here is only the start of the output, the wrapper's opening tag. The
    // threshold lies between fb and fc: 252 in each channel counts as near-white and disappears,
    // 251 is kept as a marker.
    const AttributeCase cases[] = {
        {"white hex", "<body bgcolor='#ffffff'>", "<div class=\"velmo-body\">"},
        {"white name", "<body bgcolor=' White '>", "<div class=\"velmo-body\">"},
        {"near-white", "<body bgcolor='#fcfcfc'>", "<div class=\"velmo-body\">"},
        {"just below near-white", "<body bgcolor='#fbfbfb'>", "<div data-velmo-bg=\"fbfbfb\" class=\"velmo-body\">"},
        {"black", "<body bgcolor='#000'>", "<div data-velmo-bg=\"000000\" class=\"velmo-body\">"},
        {"unreadable", "<body bgcolor='#ffffff80'>", "<div class=\"velmo-body\">"},
        {"text colour", "<body text='#333'>", "<div data-velmo-fg=\"333333\" class=\"velmo-body\">"},
        {"white background declarations",
         "<body style='background-color:#FFF !important;color:red;background: rgb(252,252,252)'>",
         "<div class=\"velmo-body\" style=\"color:red\">"},
        {"a background that is more than a colour", "<body style='background:#fff url(cid:x);background:#eee'>",
         "<div class=\"velmo-body\" style=\"background:#fff url(&quot;velmo-cid://m0/x&quot;);background:#eee\">"},
    };
    for (const AttributeCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A prefix check, as the wrapper's content and end tag follow. The body is streamed
        // because EXPECT_TRUE alone would report only that the condition was false.
        EXPECT_TRUE(sanitizedWithAttributes(row.html).bodyHTML.starts_with(row.expected)) << sanitizedWithAttributes(row.html).bodyHTML;
    }

    const SanitizedMessage dark = sanitizedWithAttributes("<body bgcolor='#000'><table><td bgcolor='#ffcc00'>x</table>");
    // The wrapper's colour is recorded before those of the content, so its rule comes first.
    EXPECT_EQ(dark.styleSheet,
              ":where([data-velmo-bg=\"000000\"]){background-color:#000000}"
              ":where([data-velmo-bg=\"ffcc00\"]){background-color:#ffcc00}");
}

TEST(HTMLSanitizerAttributes, RemovesOnlyPlainNearWhiteBodyBackgrounds) {
    // Neither the short hex form nor !important keeps a white background from being recognised.
    EXPECT_EQ(detail::removingWhiteBodyBackgrounds("background-color:#FFF !important;color:red"), "color:red");
    // Property and colour match in any case and with spaces around them; the empty declarations do
    // not survive either.
    EXPECT_EQ(detail::removingWhiteBodyBackgrounds(";; BACKGROUND : white ;margin:0;;"), "margin:0");
    // A shorthand that also names an image is more than a colour and stays, and fbfbfb is just too
    // dark to be removed.
    EXPECT_EQ(detail::removingWhiteBodyBackgrounds("background:#fff url(x.png);background:#fbfbfb"),
              "background:#fff url(x.png);background:#fbfbfb");
    // Nothing here qualifies: a translucent white, an empty value, a missing property name and a
    // piece without a colon. The text comes back unchanged, its empty value included.
    EXPECT_EQ(detail::removingWhiteBodyBackgrounds("background:rgba(255,255,255,.5);background:;:#fff;x"),
              "background:rgba(255,255,255,.5);background:;:#fff;x");
}

TEST(HTMLSanitizerAttributes, TheWrapperCarriesTheBodysAndHtmlsAttributes) {
    // Even an empty mail gets the wrapper, so the body is never an empty string here.
    EXPECT_EQ(sanitizedWithAttributes("").bodyHTML, "<div class=\"velmo-body\"></div>");
    EXPECT_EQ(sanitizedWithAttributes("<html><body>x").bodyHTML, "<div class=\"velmo-body\">x</div>");
    // Both elements give a lang and the body's wins, although the html element comes first in the
    // source.
    EXPECT_EQ(sanitizedWithAttributes("<html lang='en'><body class='x' dir='RTL' lang='de-CH' style='color:red'>x").bodyHTML,
              "<div dir=\"rtl\" lang=\"de-CH\" class=\"velmo-body x\" style=\"color:red\">x</div>");
    // The body has no dir or lang, so both come from the html element and follow the body's id.
    // The event handlers and the renderer's own class name are dropped, and the background image
    // precedes the margin.
    EXPECT_EQ(sanitizedWithAttributes("<html dir=ltr lang='en' onload=x><body id=' top ' class='velmo-quote a' onload=x "
                        "background='cid:bg' style='margin:0'>x")
                  .bodyHTML,
              "<div id=\"top\" dir=\"ltr\" lang=\"en\" class=\"velmo-body a\" "
              "style=\"background-image:url(&quot;velmo-cid://m0/bg&quot;);margin:0\">x</div>");
    // Only the first body counts, and a later body's attributes go nowhere else.
    EXPECT_EQ(sanitizedWithAttributes("<body class=a><p>x</p><body class=b>").bodyHTML,
              "<div class=\"velmo-body a\"><p>x</p></div>");
}

}  // namespace
}  // namespace velmo
