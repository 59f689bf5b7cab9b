/*
 * Pins the tokenizer's output row by row: each case gives input bytes and the full list of tokens
 * expected, in order. A shared helper tokenizes each row, compares the lists and also runs the
 * general token checks on the result. A second test sends the same references through an attribute
 * value, the reference decoder and the plain-text converter, to keep display and stored text in
 * step. No test depends on another or on anything outside the process.
 */
#include "ui/renderer/html_tokenizer.hpp"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/content/character_references.hpp"
#include "core/content/html_plain_text.hpp"
#include "ui/renderer/html_token_checks.hpp"

namespace velmo {
namespace {

using Tokens = std::vector<HTMLToken>;

// One table row. The name appears in failure messages, and html is a std::string so that a row can
// contain NUL bytes.
struct TokenizerCase {
    const char* name;
    std::string html;
    Tokens tokens;
};

// Uses EXPECT throughout, so one failing row does not hide the rows after it; the trace names the
// row at fault.
void expectTokens(const std::vector<TokenizerCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Tokens tokens = tokenize(c.html);
        EXPECT_EQ(tokens, c.tokens);
        // An empty string means no rule was broken. This runs besides the exact comparison, so a
        // wrong expectation in the table can be caught as well.
        EXPECT_EQ(brokenTokenRule(c.html, tokens), "");
    }
}

// Forty distinct attributes, so the repeats that follow are found through the table a long tag
// keeps, after it has grown once.
std::string manyAttributes() {
    std::string html = "<p";
    for (int i = 0; i < 40; ++i) html += " a" + std::to_string(i) + "=" + std::to_string(i);
    // Both repeats must lose. A0 is lowered to a0 and meets the first attribute stored; a39 meets
    // the last one. Were either lookup to miss, a value "late" would show up as a forty-first
    // attribute.
    return html + " A0=late a39='late'>";
}

// The tag expected for manyAttributes: a0="0" to a39="39" in input order, without either "late".
// The loop bound has to match the one there.
HTMLStartTag manyAttributesTag() {
    HTMLStartTag tag{"p"};
    for (int i = 0; i < 40; ++i) tag.attributes.push_back({"a" + std::to_string(i), std::to_string(i)});
    return tag;
}

// Some rows show order or precedence. In "?x=1&copy=2&amp;copy" the first &copy stays because =
// follows it, and &amp; becomes & without being decoded again, giving "?x=1&copy=2&copy". The two
// bytes E2 82, a cut-off three-byte sequence, become a single U+FFFD. In "<a x=1/y=2>" the slash
// belongs to the unquoted value, so there is one attribute, x, with the value "1/y=2".
TEST(HTMLTokenizer, GivesTheTokensOfEachCase) {
    // A row with NUL bytes must pass its length: the 15 bytes counted there include the last NUL,
    // which becomes a text token of its own. An ordinary tag with nothing after it adds no text
    // token, but a raw-text start tag is followed by a raw token even when that is empty, as
    // "<style>" shows. Dropped markup still splits text: "a</>t" gives two text tokens, not one.
    expectTokens({
        // Text and tags.
        {"empty input", "", {}},
        {"plain text", "plain", {HTMLText{"plain"}}},
        {"a lone < before a space", "a < b", {HTMLText{"a < b"}}},
        {"< before a digit or another <", "1<2 <<p>", {HTMLText{"1<2 <"}, HTMLStartTag{"p"}}},
        {"< as the last byte", "x<", {HTMLText{"x<"}}},
        {"</ as the last bytes", "x</", {HTMLText{"x</"}}},
        {"tags between text", "a<p>b</p>c",
         {HTMLText{"a"}, HTMLStartTag{"p"}, HTMLText{"b"}, HTMLEndTag{"p"}, HTMLText{"c"}}},
        {"names are lowered, the first attribute of a name wins", "<B CLASS=x Class=y>",
         {HTMLStartTag{"b", {{"class", "x"}}}}},
        {"the first wins in a tag of many attributes too", manyAttributes(), {manyAttributesTag()}},
        {"self-closing", "<br/>", {HTMLStartTag{"br", {}, true}}},
        {"a slash apart from > is skipped", "<br / >", {HTMLStartTag{"br"}}},
        {"an unquoted value keeps its slash", "<a href=x/>", {HTMLStartTag{"a", {{"href", "x/"}}}}},
        {"a value-less attribute and a quoted >", "<input disabled value='a>b'>",
         {HTMLStartTag{"input", {{"disabled", ""}, {"value", "a>b"}}}}},
        {"the three quotings", "<a x=\"1 '\" y='2 \"' z=3\"'=`>",
         {HTMLStartTag{"a", {{"x", "1 '"}, {"y", "2 \""}, {"z", "3\"'=`"}}}}},
        {"whitespace around =", "<a x \t=\n 'v' y>", {HTMLStartTag{"a", {{"x", "v"}, {"y", ""}}}}},
        {"= right before > gives an empty value", "<a x=>t", {HTMLStartTag{"a", {{"x", ""}}}, HTMLText{"t"}}},
        {"a name may hold quotes, < and =", "<a\"b<c= =d 'e>", {HTMLStartTag{"a\"b<c=", {{"=d", ""}, {"'e", ""}}}}},
        {"attributes right after a quoted value", "<a x='1'y=2>", {HTMLStartTag{"a", {{"x", "1"}, {"y", "2"}}}}},
        {"a slash between attributes", "<a x=1/y=2>", {HTMLStartTag{"a", {{"x", "1/y=2"}}}}},
        {"a slash before a name", "<a /y=2 / z>", {HTMLStartTag{"a", {{"y", "2"}, {"z", ""}}}}},
        {"references decode in values only", "&lt;b&gt;<a title='&lt;b&gt;'>",
         {HTMLText{"&lt;b&gt;"}, HTMLStartTag{"a", {{"title", "<b>"}}}}},
        {"values decode with the attribute rule", "<a href='?x=1&copy=2&amp;copy'>",
         {HTMLStartTag{"a", {{"href", "?x=1&copy=2&copy"}}}}},
        {"NUL bytes leave names and stay in values and text", std::string("<A\0B X\0Y='1\0'>\0", 15),
         {HTMLStartTag{"ab", {{"xy", std::string("1\0", 2)}}}, HTMLText{std::string("\0", 1)}}},
        {"an end tag drops its attributes", "</b x='1'>", {HTMLEndTag{"b"}}},
        {"an end tag self-closing", "</B/>", {HTMLEndTag{"b"}}},
        {"ill-formed UTF-8 becomes U+FFFD", "\xC3<a t='\xFF'>\xE2\x82",
         {HTMLText{"\xEF\xBF\xBD"}, HTMLStartTag{"a", {{"t", "\xEF\xBF\xBD"}}}, HTMLText{"\xEF\xBF\xBD"}}},
        {"only ASCII letters are lowered", "<A\xC3\x84 \xC3\x96=1>", {HTMLStartTag{"a\xC3\x84", {{"\xC3\x96", "1"}}}}},
        {"a tag starts only at an ASCII letter", "<\xC3\x84>", {HTMLText{"<\xC3\x84>"}}},
        // An unterminated tag ends tokenizing.
        {"unterminated inside a quoted value", "<p>hi<a href='x", {HTMLStartTag{"p"}, HTMLText{"hi"}}},
        {"unterminated inside the name", "a<p", {HTMLText{"a"}}},
        {"unterminated after a name", "a<p ", {HTMLText{"a"}}},
        {"unterminated inside an attribute name", "<p x", {}},
        {"unterminated after =", "<p x= ", {}},
        {"unterminated inside an unquoted value", "<p x=1", {}},
        {"unterminated at an opening quote", "<p x='", {}},
        {"unterminated after a closed value", "<p x='1'", {}},
        {"unterminated at a slash", "<br/", {}},
        {"an unterminated end tag", "x</b y", {HTMLText{"x"}}},
        {"after an unterminated tag the rest is dropped, tags and text alike", "<p x='1>a</p>b<i>", {}},
        // Comments and bogus comments are dropped.
        {"a comment between text", "a<!-- c -->b", {HTMLText{"a"}, HTMLText{"b"}}},
        {"<!--> is a whole comment", "<!-->x", {HTMLText{"x"}}},
        {"<!---> is a whole comment", "<!--->x", {HTMLText{"x"}}},
        {"<!----> ends at its own -->", "<!---->x", {HTMLText{"x"}}},
        {"--!> ends a comment", "<!-- a --!>x", {HTMLText{"x"}}},
        {"-- > does not", "<!-- a -- > b -->x", {HTMLText{"x"}}},
        {"tags inside a comment", "<!--<p>--><i>", {HTMLStartTag{"i"}}},
        {"an unterminated comment runs to the end", "a<!-- open", {HTMLText{"a"}}},
        {"<!-- as the last bytes", "a<!--", {HTMLText{"a"}}},
        {"<!- is a bogus comment", "<!-x>t", {HTMLText{"t"}}},
        {"a doctype", "<!DOCTYPE html><p>", {HTMLStartTag{"p"}}},
        {"CDATA is a bogus comment to the first >", "<![CDATA[a>b]]>", {HTMLText{"b]]>"}}},
        {"a processing instruction", "<?xml v?>t", {HTMLText{"t"}}},
        {"a space after </", "</ p>t", {HTMLText{"t"}}},
        {"</>", "a</>t", {HTMLText{"a"}, HTMLText{"t"}}},
        {"an unterminated bogus comment ends tokenizing", "a<!x <p>", {HTMLText{"a"}}},
        {"<! at the end ends tokenizing", "a<!", {HTMLText{"a"}}},
        {"<? without > ends tokenizing", "a<?x", {HTMLText{"a"}}},
        {"</ and a digit without > ends tokenizing", "a</1", {HTMLText{"a"}}},
        // Raw-text elements are read unparsed.
        {"script up to its end tag", "<script>if (a<b) x='</div>'</script>",
         {HTMLStartTag{"script"}, HTMLRawText{"if (a<b) x='</div>'"}, HTMLEndTag{"script"}}},
        {"an empty raw text still counts", "<style>", {HTMLStartTag{"style"}, HTMLRawText{""}}},
        {"the end tag in any case, then whitespace", "<SCRIPT>x</Script >y",
         {HTMLStartTag{"script"}, HTMLRawText{"x"}, HTMLEndTag{"script"}, HTMLText{"y"}}},
        {"a longer name is no end tag", "<script>x</scripts>",
         {HTMLStartTag{"script"}, HTMLRawText{"x</scripts>"}}},
        {"a near miss, then the end", "<style>a</styl</style/>",
         {HTMLStartTag{"style"}, HTMLRawText{"a</styl"}, HTMLEndTag{"style"}}},
        {"an end tag cut off by the input's end", "<title>x</title",
         {HTMLStartTag{"title"}, HTMLRawText{"x"}}},
        {"references stay as written", "<textarea>&amp;<b></textarea>",
         {HTMLStartTag{"textarea"}, HTMLRawText{"&amp;<b>"}, HTMLEndTag{"textarea"}}},
        {"self-closing changes nothing", "<iframe/>a</iframe>",
         {HTMLStartTag{"iframe", {}, true}, HTMLRawText{"a"}, HTMLEndTag{"iframe"}}},
        {"attributes are kept", "<xmp id=1>a", {HTMLStartTag{"xmp", {{"id", "1"}}}, HTMLRawText{"a"}}},
        {"noembed and noframes", "<noembed>x</noembed><noframes></noframes>",
         {HTMLStartTag{"noembed"}, HTMLRawText{"x"}, HTMLEndTag{"noembed"}, HTMLStartTag{"noframes"}, HTMLRawText{""},
          HTMLEndTag{"noframes"}}},
        {"noscript is an ordinary element", "<noscript><b>", {HTMLStartTag{"noscript"}, HTMLStartTag{"b"}}},
        {"plaintext takes the rest", "<plaintext><b></plaintext>",
         {HTMLStartTag{"plaintext"}, HTMLRawText{"<b></plaintext>"}}},
        {"plaintext at the end", "a<plaintext>", {HTMLText{"a"}, HTMLStartTag{"plaintext"}, HTMLRawText{""}}},
    });
}

// What the renderer shows of a reference and what the store keeps and searches are read by one
// table; they differ only where plain text means to, so that its white space collapses.
TEST(HTMLTokenizer, DecodesReferencesAsStoredPlainTextDoes) {
    const struct {
        const char* name;
        std::string html;
        std::string shown;
        // Differs from shown in two ways: two no-break spaces become ordinary white space and
        // collapse, so "a&nbsp;&nbsp;b" is stored as "a b", and the joiner, soft hyphen and
        // direction mark vanish, leaving "abcd".
        std::string stored;
    } cases[] = {
        {"letters and signs", "caf&eacute; &aacute;rbol &check; &times;", "caf\u00E9 \u00E1rbol \u2713 \u00D7",
         "caf\u00E9 \u00E1rbol \u2713 \u00D7"},
        {"punctuation, fractions and arrows", "&bdquo;&frac34;&rarr;&lsaquo;&star;", "\u201E\u00BE\u2192\u2039\u2606",
         "\u201E\u00BE\u2192\u2039\u2606"},
        {"numeric forms", "&#233;&#x2713;", "\u00E9\u2713", "\u00E9\u2713"},
        {"a name outside the table, or in the wrong case", "&notin; &AMP;", "&notin; &AMP;",
         "&notin; &AMP;"},
        {"a no-break space is stored as a space", "a&nbsp;&nbsp;b", "a\u00A0\u00A0b", "a b"},
        {"invisible marks are not stored", "a&zwj;b&shy;c&rlm;d", "a\u200Db\u00ADc\u200Fd", "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row sits between double quotes, so its html must not contain one. References in the
        // rows end in a semicolon, because without it a value and text may decode differently.
        const std::vector<HTMLToken> tokens = tokenize("<p title=\"" + c.html + "\">");
        // Stops before tokens[0] is read from an empty list; std::get then throws if the one token
        // is not a start tag.
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(std::get<HTMLStartTag>(tokens[0]).attributes, (std::vector<HTMLAttribute>{{"title", c.shown}}));
        // The same expected string is checked by a second path, straight through the decoder with
        // the flag off, so a mismatch in just one of the two checks tells which path changed.
        EXPECT_EQ(decodeCharacterReferences(c.html, false), c.shown);
        // plainText gets the bare row without the tag, as the title attribute serves only the
        // tokenizer's path.
        EXPECT_EQ(plainText(c.html), c.stored);
    }
}

}  // namespace
}  // namespace velmo
