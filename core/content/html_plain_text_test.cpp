/*
 * Pins the text that plainText and plainTextReadAgain give for chosen HTML, through the public
 * functions, so the tag reader and tidyPlainText are checked together. Small cases sit in tables
 * run by a loop, while two inputs built by repetition guard the output's size and long runs of
 * empty blocks. Because tidyPlainText runs last, an expected text shows collapsed white space, not
 * what the reader first wrote. The tests share no state and can run in any order.
 */
#include "core/content/html_plain_text.hpp"
#include "tools/test-main/test_size.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmo {
namespace {

// A block tag tops up the line feeds already at the end rather than adding its own. After "two",
// </li> writes one, </ul> needs two and adds one more, and <div> needs one and adds none, which
// gives "two\n\nthree".
TEST(PlainTextFromHTML, TurnsBlockStructureIntoLineBreaks) {
    const struct {
        const char* name;
        std::string_view html, expected;
    } cases[] = {
        {"paragraphs", "<p>Hello</p><p>World</p>", "Hello\n\nWorld"},
        {"breaks collapse to one blank line", "a<br><br><br>b", "a\n\nb"},
        {"table cells", "<table><tr><td>a</td><td>b</td></tr></table>", "a b"},
        {"rows and list items end lines", "<ul><li>one</li><li>two</li></ul><div>three</div>", "one\ntwo\n\nthree"},
        {"headings with attributes", "<H1 class=\"x\">Title</H1>text", "Title\n\ntext"},
        {"no blank lines at either end", "<p><br></p><div>x</div><p></p><br>", "x"},
        {"source whitespace collapses", "  a \t\r\n\f  b  ", "a b"},
        {"unknown elements add nothing", "a<span>b</span><b>c</b>", "abc"},
        {"a quoted > ends the tag early", "<a title=\"x>y\">link</a>", "y\">link"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ does not stop the loop, so the trace is what tells which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainText(c.html), c.expected);
    }
}

// Marks are written when a line's first text arrives, at the depth of that moment: "One" is read
// at depth 2 and gets "> > ", and "Mine" at depth 0 gets none. An unopened closing tag leaves the
// depth at 0, so the next quote still starts at one mark.
TEST(PlainTextFromHTML, MarksQuotedLinesWithTheirDepth) {
    const struct {
        const char* name;
        std::string_view html, expected;
    } cases[] = {
        {"a reply above its quote", "<div>Yes.</div><div>On Mon, Ann wrote:</div><blockquote>Shall we?<br>Soon?</blockquote>",
         "Yes.\nOn Mon, Ann wrote:\n\n> Shall we?\n> Soon?"},
        {"nested quotes", "<blockquote><p>Two</p><blockquote><p>One</p></blockquote></blockquote><p>Mine</p>",
         "> Two\n\n> > One\n\nMine"},
        {"text after a quote closes", "<blockquote>q</blockquote>after", "> q\n\nafter"},
        {"an unopened closing quote", "</blockquote>a<blockquote>b", "a\n\n> b"},
        {"a line feed reference inside", "<blockquote>a&#10;b</blockquote>", "> a\n> b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainText(c.html), c.expected);
    }
}

TEST(PlainTextFromHTML, DeepQuotesShowAtMostEightMarksALine) {
    // Hostile nesting must not make the text grow with depth times lines.
    std::string html;
    const int depth = bySize(10'000, 1'000);
    for (int level = 0; level < depth; ++level) html += "<blockquote>x<br>";
    const std::string text = plainText(html);
    // A level adds at most 19 bytes: eight marks of two bytes, the "x", the line feed of <br> and
    // one more from the next <blockquote>. Without the limit, 1,000 levels would need about a
    // million bytes for marks alone.
    EXPECT_LT(text.size(), static_cast<std::size_t>(depth) * 20);
    // The tidied text has no line feed at its end, so the last one stands just before the deepest
    // line.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "> > > > > > > > x");
}

// Table cells add spaces but no line feeds, so counting back from the end at each block would
// reread a growing run. No time is asserted; quadratic work would show as a very slow run.
TEST(PlainTextFromHTML, ReadsMegabytesOfEmptyBlocks) {
    // Newsletters lay out with rows of empty cells and runs of empty blocks.
    for (const std::string_view piece : {"<tr><td>&nbsp;</td></tr>\n", "<div> </div>", "<p> <br>\n</p>"}) {
        SCOPED_TRACE(piece);
        std::string html = "<p>Hello</p>";
        const std::size_t size = bySize<std::size_t>(8'000'000, 100'000);
        while (html.size() < size) html += piece;
        EXPECT_EQ(plainText(html + "<p>World</p>"), "Hello\n\nWorld");
    }
}

// The semicolon must come within 11 bytes after the "&", leaving room for ten characters between
// them. "#999999999" just fits, so that case reaches the check against 0x110000. A failed
// reference gives up just its "&" and reading resumes at the next byte, which is how "&xx&amp;"
// still decodes its second half.
TEST(PlainTextFromHTML, DecodesCharacterReferences) {
    const struct {
        const char* name;
        std::string_view html, expected;
    } cases[] = {
        {"amp", "AT&amp;T", "AT&T"},
        {"names are case-sensitive", "&AMP;", "&AMP;"},
        {"numeric forms", "&#65;&#x42;&#X43;", "ABC"},
        {"named table entries", "&euro;&hellip;&Auml;&szlig;&lt;&gt;&quot;&apos;", "€…Äß<>\"'"},
        {"surrogate stays literal", "&#xD800;", "&#xD800;"},
        {"beyond unicode stays literal", "&#x110000;", "&#x110000;"},
        {"nbsp and 160 become collapsing spaces", "a&nbsp;&nbsp;b&#160;c", "a b c"},
        {"raw no-break space separates words", "a\u00A0\u00A0b", "a b"},
        {"invisible marks vanish", "a&zwj;b&shy;c&lrm;", "abc"},
        {"lone ampersand", "a & b", "a & b"},
        {"name too long stays literal", "&averyveryverylongname;", "&averyveryverylongname;"},
        {"empty reference", "&;", "&;"},
        {"no digits", "&#;&#x;", "&#;&#x;"},
        {"bad digits", "&#12a;&#xZ1;", "&#12a;&#xZ1;"},
        {"overflowing digits", "&#999999999;", "&#999999999;"},
        {"failed reference rescanned as text", "&xx&amp;", "&xx&"},
        {"nul reference becomes the replacement character", "a&#0;b&#x0;c", "a\uFFFDb\uFFFDc"},
        {"line feed reference breaks the line", "a&#10;b", "a\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainText(c.html), c.expected);
    }
}

TEST(PlainTextFromHTML, ReadsNamedWhiteSpaceAsItsNumericForm) {
    const struct {
        const char* name;
        std::string_view html, expected;
    } cases[] = {
        {"a named line feed breaks a quoted line", "<blockquote>a&NewLine;b</blockquote>", "> a\n> b"},
        {"named tabs collapse", "a&Tab;&Tab;b", "a b"},
        {"an em space is no space that collapses", "a&emsp;b", "a\u2003b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainText(c.html), c.expected);
    }
}

TEST(PlainTextFromHTML, ReadsAgainOnlyTextAnEarlierReadingOfTheHTMLMade) {
    const struct {
        const char* name;
        std::string_view html, stored;
        std::optional<std::string> readAgain;
    } cases[] = {
        {"names the earlier reader left", "<p>caf&eacute; &aacute;rbol &check; &times;</p>",
         "caf\u00E9 &aacute;rbol &check; &times;", "caf\u00E9 \u00E1rbol \u2713 \u00D7"},
        {"an escaped reference stays as written", "<p>&amp;check; gives &check;</p>", "&check; gives &check;",
         "&check; gives \u2713"},
        {"a text that reads the same now", "<p>caf&eacute;</p>", "caf\u00E9", std::nullopt},
        {"the message's own plain-text part", "<p>&aacute;rbol</p>", "See &aacute;rbol in the source", std::nullopt},
        {"a stored text without a name of the table", "<p>&aacute;rbol</p>", "arbol", std::nullopt},
        {"a name the HTML holds both escaped and decoded", "&eacute; &amp;eacute; &aacute;",
         "\u00E9 &eacute; &aacute;", std::nullopt},
        {"references in tags and comments change nothing", "<a title=\"&check;\"><!-- &check; -->&check;</a>",
         "&check;", "\u2713"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals keeps "leave the stored text" distinct from an empty new text.
        EXPECT_EQ(plainTextReadAgain(c.html, c.stored), c.readAgain);
    }
}

// Inside a skipped element just "</" plus its name counts, so "a<b" opens nothing. The name is
// compared as a prefix, which lets "</scripts>" end a script.
TEST(PlainTextFromHTML, DropsScriptsStylesCommentsAndDeclarations) {
    const struct {
        const char* name;
        std::string_view html, expected;
    } cases[] = {
        {"script with markup inside", "<script>if (a<b) x()</script>Text", "Text"},
        {"closing tag in other case", "<STYLE>p{}</style>Text", "Text"},
        {"unclosed script drops the rest", "<p>Before</p><script>never closed", "Before"},
        {"unclosed script alone", "<script>never closed", ""},
        {"closing tag without its >", "<script>x</script", ""},
        {"a longer name still closes", "<script>x</scripts>Text", "Text"},
        {"stray closing tag of a skipped element", "a</script>b", "ab"},
        {"head and title", "<html><head><title>T</title></head><body>Body</body></html>", "Body"},
        {"comment", "<!-- note -->x", "x"},
        {"unclosed comment", "<!-- open", ""},
        {"doctype", "<!DOCTYPE html><html>Hi</html>", "Hi"},
        {"processing instruction", "<?xml version=\"1.0\"?>x", "x"},
        {"less-than in text", "1 < 2", "1 < 2"},
        {"no closing > at all", "x <y", "x <y"},
        {"empty tag and spaced tag", "<> and < p>", "<> and < p>"},
        {"invalid UTF-8 repaired", "a\xFF<b>c</b>", "a\uFFFDc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plainText(c.html), c.expected);
    }
}

}  // namespace
}  // namespace velmo
