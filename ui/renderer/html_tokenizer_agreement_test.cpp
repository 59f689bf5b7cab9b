// The tokenizer and the character references against readers we did not write: html5lib's
// tokenizer and Python's copy of the HTML standard's reference table (tools/html_tokens.py).
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/content/character_references.hpp"
#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/html_token_checks.hpp"
#include "ui/renderer/html_tokenizer.hpp"

namespace velmo {
namespace {

// Compares the tokenizer and the reference decoder with answers from a Python script, which takes
// its input as one string and replies in JSON. One test decodes every name in this table; another
// tokenizes generated documents, whose attribute values draw on the same table; the last pins
// hand-written cases, including those where the two readers must differ. Each test gathers its
// whole input first, asks Python once, and skips when no answer comes. A name added here therefore
// has to be known both to the decoder and to the script's table.
constexpr std::string_view kReferenceNames[] = {
    "amp",    "lt",     "gt",     "quot",   "apos",   "nbsp",   "Tab",    "NewLine", "colon",  "semi",   "comma",
    "period", "sol",    "bsol",   "lpar",   "rpar",   "lsqb",   "rsqb",   "lbrace",  "rbrace", "num",    "quest",
    "excl",   "equals", "lowbar", "hyphen", "dash",   "percnt", "dollar", "commat",  "ast",    "plus",   "grave",
    "vert",   "tilde",  "copy",   "reg",    "trade",  "hellip", "mdash",  "ndash",   "lsquo",  "rsquo",  "ldquo",
    "rdquo",  "sbquo",  "bdquo",  "laquo",  "raquo",  "lsaquo", "rsaquo", "bull",    "middot", "deg",    "plusmn",
    "times",  "divide", "euro",   "pound",  "yen",    "cent",   "sect",   "para",    "shy",    "zwj",    "zwnj",
    "lrm",    "rlm",    "ensp",   "emsp",   "thinsp", "larr",   "rarr",   "uarr",    "darr",   "auml",   "ouml",
    "uuml",   "Auml",   "Ouml",   "Uuml",   "szlig",  "eacute", "egrave", "ecirc",   "agrave", "aacute", "acirc",
    "ccedil", "ntilde", "oacute", "iacute", "uacute", "aring",  "oslash", "aelig",   "frac12", "frac14", "frac34",
    "sup2",   "micro",  "iexcl",  "iquest", "check",  "star",   "hearts"};

// The tool's answer as JSON; empty when no Python is installed. A failing tool fails the test.
std::optional<nlohmann::json> askPython(const std::string& mode, const std::string& input) {
    const std::optional<ToolResult> result = runPythonTool(sourceTreePath("tools/html_tokens.py"), {mode}, input);
    if (!result) return std::nullopt;
    // A nonzero exit is recorded as a failure before the empty return, so the skip that follows in
    // the caller cannot hide it: a test that has failed stays failed.
    if (result->exitStatus != 0) {
        ADD_FAILURE() << "tools/html_tokens.py " << mode << " failed: " << result->output;
        return std::nullopt;
    }
    // Malformed output makes parse throw, which GoogleTest reports as a failure of the running
    // test.
    return nlohmann::json::parse(result->output);
}

// Our tokens in the tool's form.
nlohmann::json tokensAsJSON(const std::vector<HTMLToken>& tokens) {
    // Starting from an array makes an empty token list dump as [] and not null. Each push adds one
    // nested array, for example ["text","a"] or ["start","p",[["class","x"]],false].
    nlohmann::json out = nlohmann::json::array();
    for (const HTMLToken& token : tokens) {
        if (const auto* text = std::get_if<HTMLText>(&token)) {
            out.push_back({"text", text->text});
        } else if (const auto* raw = std::get_if<HTMLRawText>(&token)) {
            out.push_back({"raw", raw->text});
        } else if (const auto* end = std::get_if<HTMLEndTag>(&token)) {
            out.push_back({"end", end->name});
        } else {
            // The last branch takes a start tag for granted; std::get throws if the token holds
            // another alternative.
            const auto& start = std::get<HTMLStartTag>(token);
            nlohmann::json attributes = nlohmann::json::array();
            for (const HTMLAttribute& attribute : start.attributes) attributes.push_back({attribute.name, attribute.value});
            out.push_back({"start", start.name, attributes, start.selfClosing});
        }
    }
    return out;
}

// Markup made only of what both tokenizers read alike: tags in mixed case with attributes in the
// three quotings whose values hold the table's references, comments, raw-text elements whose
// content holds no "&" (html5lib decodes title and textarea) and no "<!--" (it escapes scripts),
// text without "&" (html5lib decodes text, we leave it to the sanitizer), no NUL and no CR.
class MarkupGenerator {
public:
    // One build gives the same documents for the same seed. Another standard library may give
    // others, since uniform_int_distribution's results are not fixed by the standard.
    explicit MarkupGenerator(unsigned seed) : random_(seed) {}

    // Joins 1 to 12 pieces, one document in ten opening with a doctype. Nothing separates the
    // pieces, so neighbours can combine: "<<" followed by "Hello" is a text "<" and then the start
    // of a tag that runs to the next >.
    std::string document() {
        std::string html = chance(10) ? "<!DOCTYPE html>" : "";
        const std::size_t pieces = 1 + pick(12);
        for (std::size_t i = 0; i < pieces; ++i) {
            // pick(7) gives 0 to 6, and both 0 and 6 add text, so text is twice as likely as any
            // other piece. Start and end tags are drawn independently, as a tokenizer does not
            // match them up.
            switch (pick(7)) {
                case 0: html += oneOf(kTexts); break;
                case 1: html += startTag(oneOf(kTagNames)); break;
                case 2: html += "</" + mixedCase(oneOf(kTagNames)) + std::string(oneOf({">", " >", "/>"})); break;
                case 3: html += "<!--" + std::string(oneOf(kCommentBodies)) + std::string(oneOf({"-->", "--!>"})); break;
                case 4: html += rawTextElement(); break;
                case 5: html += "<?xml version=\"1.0\"?>"; break;
                default: html += oneOf(kTexts); break;
            }
        }
        // This has to come last: plaintext has no end tag, so whatever followed would be swallowed
        // as its raw text.
        if (chance(10)) html += "<plaintext>" + std::string(oneOf(kRawContents));
        return html;
    }

private:
    static constexpr std::string_view kTexts[] = {"Hello", "a < b", "1<2", "x > y", " ", "\n", "\t", "caf\xC3\xA9",
                                                  "it's \"quoted\"", "=", "/", "<<", "\xE2\x9C\x93 done"};
    // No name here may start raw text, because startTag alone adds no end tag and the rest of the
    // document would become content.
    static constexpr std::string_view kTagNames[] = {"p",   "div", "a",  "b",      "table",  "td",        "tr",
                                                     "img", "br",  "h1", "center", "span",   "blockquote"};
    // With nine names and up to four attributes in a tag, repeats occur, often in different case,
    // which tests that the first one wins.
    static constexpr std::string_view kAttributeNames[] = {"href", "class", "style",  "title", "width",
                                                           "data-x", "alt", "bgcolor", "id"};
    static constexpr std::string_view kValueWords[] = {"x", "Hello", "http://example.com/?a=1", "color:red", "50%",
                                                       "#fff", "&#65;", "&#x263A;", "&#8364;", "caf\xC3\xA9"};
    // Kept out of unquoted values, where a space, a line break or > would end the value early.
    static constexpr std::string_view kQuotedOnly[] = {" ", "a & b", "<", ">", "/", "\n", "=", "`"};
    // A body must not begin with > or ->, since "<!-->" and "<!--->" are already whole comments.
    // The body "--!" does not close by itself: "<!----!-->" ends only at its last three
    // characters.
    static constexpr std::string_view kCommentBodies[] = {" c ", "", "-", " a -- b ", "<p>", "--!", " > "};
    static constexpr std::string_view kRawTextNames[] = {"script", "style",  "title",   "textarea",
                                                         "xmp",    "iframe", "noembed", "noframes"};
    // Holds near misses such as "</scrip " and "x</". No two entries joined may spell the end tag
    // of a raw-text element, or the content would stop early.
    static constexpr std::string_view kRawContents[] = {"if (a<b) x='</div>';", "<b>bold</b>", "p { color: red }",
                                                        "a < b > c", "", "</scrip ", "x</", "\"quoted\"", "</ p>"};

    // Both bounds are inclusive, hence count - 1. A count of 0 would wrap to the largest size and
    // give an index outside the array.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    bool chance(std::size_t oneIn) { return pick(oneIn) == 0; }
    template <std::size_t N>
    std::string_view oneOf(const std::string_view (&choices)[N]) { return choices[pick(N)]; }
    // The list dies with the call, but the returned view points at a string literal and stays
    // valid.
    std::string_view oneOf(std::initializer_list<std::string_view> choices) { return choices.begin()[pick(choices.size())]; }

    // Raises about one lowercase ASCII letter in three; digits, as in h1, stay. Only for tag and
    // attribute names: in reference names case matters, as auml and Auml are different letters.
    std::string mixedCase(std::string_view name) {
        std::string out(name);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z' && chance(3)) c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }

    // Builds a value with its quotes; a quote of 0 means unquoted.
    std::string value(char quote) {
        std::string out;
        // An unquoted value gets 1 to 4 pieces, a quoted one 0 to 3. With none, the tokenizer
        // would skip the white space after = and take the next attribute as the value.
        const std::size_t pieces = (quote == 0 ? 1 : 0) + pick(4);
        for (std::size_t i = 0; i < pieces; ++i) {
            switch (pick(quote == 0 ? 2 : 3)) {
                case 0: out += "&" + std::string(oneOf(kReferenceNames)) + ";"; break;
                case 1: out += oneOf(kValueWords); break;
                default: out += oneOf(kQuotedOnly); break;
            }
        }
        // Each kind of quote may hold the other, never its own, which would close the value.
        if (quote == '"' && chance(4)) out += "'";
        if (quote == '\'' && chance(4)) out += "\"";
        return quote == 0 ? out : quote + out + quote;
    }

    // Writes 0 to 4 attributes in four forms: name alone, double-quoted, single-quoted with spaces
    // around =, and unquoted. Endings with /> set the self-closing flag that is compared too.
    std::string startTag(std::string_view name) {
        std::string tag = "<" + mixedCase(name);
        const std::size_t attributes = pick(5);
        for (std::size_t i = 0; i < attributes; ++i) {
            tag += oneOf({" ", "  ", "\n", " \t"});
            tag += mixedCase(oneOf(kAttributeNames));
            switch (pick(4)) {
                case 0: break;
                case 1: tag += "=" + value('"'); break;
                case 2: tag += " = " + value('\''); break;
                // The trailing space ends the value. Without it, x followed by /> would be read as
                // the value "x/" in a tag that is not self-closing.
                default: tag += "=" + value(0) + " "; break;
            }
        }
        return tag + std::string(oneOf({">", "/>", " />", " >"}));
    }

    // The end tag repeats the start tag's name but gets its own mixed case. The content may be
    // empty, and the start tag may be self-closing, which does not stop raw text from following.
    std::string rawTextElement() {
        const std::string_view name = oneOf(kRawTextNames);
        std::string html = startTag(name);
        const std::size_t pieces = pick(4);
        for (std::size_t i = 0; i < pieces; ++i) html += oneOf(kRawContents);
        return html + "</" + mixedCase(name) + std::string(oneOf({">", " >", "/>"}));
    }

    // Shared by all draws, so adding or reordering one changes every document after it.
    std::mt19937 random_;
};

TEST(HTMLTokenizerAgreement, EachReferenceNameGivesTheStandardsCharacter) {
    std::string names;
    for (const std::string_view name : kReferenceNames) names += std::string(name) + "\n";
    const std::optional<nlohmann::json> standard = askPython("references", names);
    if (!standard) GTEST_SKIP() << "Python 3 is not installed";
    for (const std::string_view name : kReferenceNames) {
        SCOPED_TRACE(std::string(name));
        const nlohmann::json& character = (*standard)[std::string(name)];
        ASSERT_TRUE(character.is_string());
        const std::string reference = "&" + std::string(name) + ";";
        // A name closed by a semicolon must decode alike under both settings of the flag.
        EXPECT_EQ(decodeCharacterReferences(reference, true), character.get<std::string>());
        EXPECT_EQ(decodeCharacterReferences(reference, false), character.get<std::string>());
    }
}

TEST(HTMLTokenizerAgreement, GeneratedMarkupGivesHtml5libsTagsAttributesAndRawText) {
    MarkupGenerator generator(20261217);
    std::vector<std::string> documents;
    for (int i = 0; i < 400; ++i) documents.push_back(generator.document());
    // JSON carries documents that contain line breaks and quotes, and one run serves all 400. dump
    // throws on ill-formed UTF-8, so every piece the generator uses must be well-formed.
    const std::optional<nlohmann::json> theirs = askPython("tokens", nlohmann::json(documents).dump());
    if (!theirs) GTEST_SKIP() << "Python 3 is not installed";
    // Answers are matched to documents by position, so the loop must not start on a short list.
    ASSERT_EQ(theirs->size(), documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::vector<HTMLToken> tokens = tokenize(documents[i]);
        EXPECT_EQ(brokenTokenRule(documents[i], tokens), "") << documents[i];
        // Comparing the dumps makes a failure print both token lists, with the document escaped on
        // one line.
        EXPECT_EQ(tokensAsJSON(tokens).dump(), (*theirs)[i].dump()) << "in: " << nlohmann::json(documents[i]).dump();
    }
}

// Each row fixes our exact tokens and whether html5lib gives the same. For "&#128;" we keep
// U+0080, while the HTML standard maps it to the euro sign, so that row expects a difference.
TEST(HTMLTokenizerAgreement, WhereItReadsOtherwiseOnPurpose) {
    const struct {
        const char* name;
        // A std::string with an explicit length can hold the NUL row: its 5 bytes would otherwise
        // be cut after "<a".
        std::string html;
        std::vector<HTMLToken> tokens;
        // False demands a difference: if both readers come to agree on such a row, the test fails
        // and the row needs another look.
        bool html5libAgrees;
    } cases[] = {
        {"a doctype is dropped, not a token", "<!DOCTYPE html>a", {HTMLText{"a"}}, true},
        {"a bogus comment ends at the first >", "<![CDATA[a>b]]>", {HTMLText{"b]]>"}}, true},
        {"an unterminated bogus comment ends tokenizing, where html5lib reads it to the end",
         "a<!x <p b", {HTMLText{"a"}}, true},
        {"</ p> is dropped as a bogus comment", "</ p>t", {HTMLText{"t"}}, true},
        {"an unterminated tag ends tokenizing", "<p>hi<a href='x", {HTMLStartTag{"p"}, HTMLText{"hi"}}, true},
        {"unknown names stay in values", "<a t='&notin;&AMP;'>", {HTMLStartTag{"a", {{"t", "&notin;&AMP;"}}}}, false},
        {"only seven names go without ;", "<a t='&eacute &copy'>", {HTMLStartTag{"a", {{"t", "&eacute \xC2\xA9"}}}}, false},
        {"0x80 to 0x9F are not remapped", "<a t='&#128;'>", {HTMLStartTag{"a", {{"t", "\xC2\x80"}}}}, false},
        {"text keeps its references for the sanitizer", "a&amp;b", {HTMLText{"a&amp;b"}}, false},
        {"title and textarea keep references as written", "<title>&amp;</title>",
         {HTMLStartTag{"title"}, HTMLRawText{"&amp;"}, HTMLEndTag{"title"}}, false},
        {"a script has no escaped parts", "<script><!--<script></script>x--></script>",
         {HTMLStartTag{"script"}, HTMLRawText{"<!--<script>"}, HTMLEndTag{"script"}, HTMLText{"x-->"},
          HTMLEndTag{"script"}},
         false},
        {"an end tag cut off by the input's end is dropped", "<script>x</script",
         {HTMLStartTag{"script"}, HTMLRawText{"x"}}, false},
        {"NUL bytes leave names", std::string("<a\0b>", 5), {HTMLStartTag{"ab"}}, false},
        {"line breaks stay as written", "a\r\nb", {HTMLText{"a\r\nb"}}, false},
    };
    std::vector<std::string> documents;
    for (const auto& c : cases) documents.push_back(c.html);
    const std::optional<nlohmann::json> theirs = askPython("tokens", nlohmann::json(documents).dump());
    if (!theirs) GTEST_SKIP() << "Python 3 is not installed";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::vector<HTMLToken> tokens = tokenize(cases[i].html);
        EXPECT_EQ(tokens, cases[i].tokens);
        EXPECT_EQ(tokensAsJSON(tokens) == (*theirs)[i], cases[i].html5libAgrees) << (*theirs)[i].dump();
    }
}

}  // namespace
}  // namespace velmo
