/*
 * Checks the CSS sanitiser in two ways: against exact expected output, and through a separate CSS
 * reader in Python that is not given the expected text. The exact tests read their rows with
 * resolvers that no other row shares, and some ask the resolver afterwards what it recorded. The
 * other two tests collect many outputs into one JSON array, run the tool once over it, and use the
 * index of each problem it reports to find the input behind it. Order therefore matters: whatever
 * fills the array must fill the list of inputs or names in step.
 */
#include "ui/renderer/css_sanitizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

// Chooses the entry point: `sheet` goes to sanitize(), `styleAttribute` to sanitizeDeclarations().
enum class CSSInputKind { sheet, styleAttribute };

// One input with the exact text it must become. The last two members have defaults, so a plain row
// gives only three values; a row that needs the allowed policy must also spell out its kind, since
// the members are filled in order.
struct CSSCase {
    const char* name;
    // A std::string rather than a C string, as some inputs hold a NUL, at which a C string would
    // end.
    std::string input;
    std::string expected;
    CSSInputKind kind = CSSInputKind::sheet;
    RemoteContentPolicy policy = RemoteContentPolicy::blocked;
};

// Opens and closes `levels` media blocks around one rule: two levels give "@media screen{@media
// screen{p{color:red}}}". The text can serve as input and as expected output alike, because the
// sanitiser writes such blocks back unchanged up to its depth limit of sixteen.
std::string nestedMedia(int levels) {
    std::string css;
    for (int i = 0; i < levels; ++i) css += "@media screen{";
    css += "p{color:red}";
    for (int i = 0; i < levels; ++i) css += "}";
    return css;
}

std::string sanitized(const CSSCase& row) {
    const CSSSanitizer css(std::make_shared<ResourceResolver>(row.policy, "m0"));
    return row.kind == CSSInputKind::sheet ? css.sanitize(row.input) : css.sanitizeDeclarations(row.input);
}

// Each row through a fresh sanitiser of message "m0".
const std::vector<CSSCase>& rows() {
    // Built once on first use and shared by two tests: one compares the output with `expected`,
    // the other uses only the names and inputs. An empty expected string means that nothing of the
    // input survives. Where a refused part is followed by a plain rule, as in the row with
    // seventeen media blocks, that rule must remain, which shows that reading resumed at the right
    // place.
    static const std::vector<CSSCase> table{
        // Scoping.
        {"body is the body element", "body{color:red}", ".velmo-body{color:red}"},
        {"html and root are the scope", "html, :root{margin:0}", ":scope, :scope{margin:0}"},
        {"a class named body stays", ".body{x:y}", ".body{x:y}"},
        {"body after a combinator, any case", "div > BODY p{margin:0}", "div > .velmo-body p{margin:0}"},
        {"body in attribute selectors stays", "[body]{a:b}a[href^=body]{a:b}", "[body]{a:b}a[href^=body]{a:b}"},
        {"root after two colons stays", "::root{a:b}", "::root{a:b}"},
        {"body inside :is()", ":is(body, html) a{a:b}", ":is(.velmo-body, :scope) a{a:b}"},
        {"braces and semicolons in a selector's string", "a[title=\"}{;\"]{color:red}", "a[title=\"}{;\"]{color:red}"},
        {"selector with an at sign", "a@b{color:red}p{color:blue}", "p{color:blue}"},
        {"selector with a less-than sign in a string", "a[x=\"<\"]{color:red}", ""},
        {"selector with an escaped brace", "a\\{b{color:red}", ""},
        {"selector with a backslash in a string", "a[x=\"\\\"\"]{color:red}", ""},
        {"an escaped space ends a selector", "a\\ {color:red}", "a\\ {color:red}"},
        {"selector with an escaped letter", "a\\62 c{color:red}", "a\\62 c{color:red}"},
        // Dropped at-rules.
        {"import then a rule", "@import url(a.css); p{color:red}", "p{color:red}"},
        {"import in capitals, escaped, as a string", "@IMPORT 'a.css';@\\69mport \"b.css\";@im\\port x;p{color:red}",
         "p{color:red}"},
        {"font face, keyframes and page", "@font-face{font-family:x;src:url(a.woff)}@keyframes x{from{top:0}}"
                                          "@page{margin:0}p{color:red}",
         "p{color:red}"},
        {"empty media block", "@media print{}", ""},
        {"media in capitals", "@MEDIA screen and (max-width:600px){p{margin:0}}",
         "@media screen and (max-width:600px){p{margin:0}}"},
        {"supports and container", "@supports (display:grid){p{display:grid}}@container card (min-width:4em){p{x:y}}",
         "@supports (display:grid){p{display:grid}}@container card (min-width:4em){p{x:y}}"},
        {"escaped media name", "@med\\ia screen{p{color:red}}", "@media screen{p{color:red}}"},
        {"media with a url", "@media url(x){p{color:red}}", ""},
        {"supports with a string", "@supports (x:\"y\"){p{color:red}}", ""},
        {"media naming import", "@media (IMPORT:1){p{color:red}}", ""},
        {"statement at-rule inside media", "@media screen{@import \"x\";p{color:red}}", "@media screen{p{color:red}}"},
        {"sixteen nested media blocks stay", nestedMedia(16), nestedMedia(16)},
        {"a seventeenth nested media block goes", nestedMedia(17) + "q{a:b}", "q{a:b}"},
        // Animation, renderer variables and case.
        {"animation and transitions", "p{animation:spin 1s;color:red;transition-delay:1s;-webkit-animation-name:x}",
         "p{color:red}"},
        {"renderer variables go, others keep their case", "p{--velmo-accent:red;--Brand:Blue}", "p{--Brand:Blue}"},
        {"reading a renderer variable", "p{color:var(--velmo-accent);margin:var(--Brand)}", "p{margin:var(--Brand)}"},
        {"property names lowercased, values not", "p{COLOR:RED}", "p{color:RED}"},
        {"escaped and commented names", "p{c\\olor:red;beh\\avior:url(x.htc);-moz-/**/binding:url(x)}",
         "p{color:red}"},
        {"names that are not identifiers", "p{-5x:1;-:1;a.b:1;1a:1;_a:1}", "p{_a:1}"},
        // Position.
        {"position fixed", "div{position:fixed;top:0}", "div{top:0}"},
        {"position FIXED", "div{position:FIXED;top:0}", "div{top:0}"},
        {"position sticky", "div{position:sticky;top:0}", "div{top:0}"},
        {"position -webkit-sticky", "div{position: -webkit-sticky;top:0}", "div{top:0}"},
        {"position relative", "div{position:relative}", "div{position:relative}"},
        // Values and forbidden functions.
        {"expression", "p{width:expression(alert(1));color:red}", "p{color:red}"},
        {"expression in capitals, element, paint", "p{a:EXPRESSION(1);b:element(#x);c:paint(x);d:-webkit-canvas(x)}", ""},
        {"double slash", "p{x:a//b}", ""},
        {"colon in a value", "p{a:b:c}", ""},
        {"slash and calc stay", "p{font:12px/1.5 serif;width:calc(100% - 2px)}",
         "p{font:12px/1.5 serif;width:calc(100% - 2px)}"},
        {"important stays", "p{color:red !important}", "p{color:red !important}"},
        {"comment in a value is a space", "p{margin:1px/**/2px}", "p{margin:1px 2px}"},
        {"less-than in a value is a space", "p{x:a<b}", "p{x:a b}"},
        {"less-than cannot join a comment", "p{x:a/<*b}q{a:b}", "p{x:a/ *b}q{a:b}"},
        {"less-than cannot join a url", "p{x:ur<l(x.png)}", "p{x:ur l(x.png)}"},
        {"unclosed function", "p{x:a(b}q{a:b}", "q{a:b}"},
        {"bracket closed by a parenthesis", "p{x:[a)}", ""},
        {"stray closing parenthesis", "p{x:a)}", ""},
        // Strings.
        {"single quotes and less-than", "p{content:'a<b'}", "p{content:\"a\\3c b\"}"},
        {"end of a style element in a string", "p{font-family:\"x</style>\"}",
         "p{font-family:\"x\\3c /style\\3e \"}"},
        // A writer that dropped it would join "u" and "rl(" into a url() no check saw.
        {"a NUL reads as U+FFFD, also inside a name", std::string("a{cursor:u") + '\0' + "rl(\"https://x/y\")}",
         "a{cursor:u\xEF\xBF\xBDrl(\"https://x/y\")}"},
        {"a NUL in a style attribute", std::string("--a:u") + '\0' + "rl(\"//x/y\")",
         "--a:u\xEF\xBF\xBDrl(\"//x/y\")", CSSInputKind::styleAttribute},
        // An attribute value drops them: read as it will be written, "u\frl(" is a url().
        {"a style attribute's control characters", "cursor:u\frl(https://x/y);color:r\x01\x7f\x08" "ed\t\r",
         "cursor:url(\"about:invalid\");color:red", CSSInputKind::styleAttribute},
        {"escapes in a string are written again", "p{content:\"\\22\\\\ \\26 \\0 \\\n\"}",
         "p{content:\"\\22 \\5c  \\26 \xEF\xBF\xBD\"}"},
        {"string broken by a line feed", "p{content:\"a\nb;color:red}", "p{color:red}"},
        {"end of a style element in a comment", "p{color:red}/*</style><script>*/q{a:b}", "p{color:red}q{a:b}"},
        // Broken and unterminated blocks.
        {"name without a colon", "p{color red; margin:0}", "p{margin:0}"},
        {"empty declarations", "p{color:red;;color:blue}", "p{color:red;color:blue}"},
        {"unterminated block", "p{color:red", "p{color:red}"},
        {"empty block", "p{}", ""},
        {"stray closing brace spoils its rule", "p{color:red}q}r{a:b}s{c:d}", "p{color:red}s{c:d}"},
        {"block inside a value", "p{a:b{c:d};e:f}", "p{e:f}"},
        {"unterminated media block", "@media screen{p{color:red}", "@media screen{p{color:red}}"},
        {"unterminated comment", "p{color:red}/* q{a:b}", "p{color:red}"},
        {"unterminated string in a prelude", "a[x=\"y{a:b}\np{c:d}", ""},
        {"HTML comment tokens between rules", "<!-- p{color:red} -->", "p{color:red}"},
        {"mismatched brackets in a selector", "a(]{color:red}", ""},
        {"a URL token in a selector", "url(a\"x)\"){color:red}", ""},
        {"an escape's space joins the identifier after it", "\\72 url(a\"x)\"){color:red}",
         "\\72 url(a\"x)\"){color:red}"},
        {"an escaped URL token in a selector", ":u\\72 l(x){color:red}", ""},
        // url() forms.
        {"quoted url with spaces", "a{background:url( 'cid:x.png' )}", "a{background:url(\"velmo-cid://m0/x.png\")}"},
        {"unquoted url with a space", "a{background:url(cid:a b)}", "a{background:url(\"velmo-cid://m0/a%20b\")}"},
        {"url with quotes inside", "a{background:url(a'b')}", "a{background:url(\"about:invalid\")}"},
        {"url with bytes after its string", "a{background:url(\"x\" y)}", "a{background:url(\"about:invalid\")}"},
        {"url to a relative path", "a{background:url(x.png)}", "a{background:url(\"about:invalid\")}"},
        {"url to javascript", "a{background:url(\"javascript:alert(1)\")}", "a{background:url(\"about:invalid\")}"},
        {"url in capitals to a data image", "a{background:URL(data:image/png;base64,iVBO)}",
         "a{background:url(\"data:image/png;base64,iVBO\")}"},
        {"remote url, blocked", "a{background:url(https://example.com/a.png)}", "a{background:url(\"about:invalid\")}"},
        {"remote url, allowed", "a{background:url(//example.com/a.png)}",
         "a{background:url(\"velmo-remote:https://example.com/a.png\")}", CSSInputKind::sheet, RemoteContentPolicy::allowed},
        {"remote url keeps its scheme's case", "a{background:url(htTps://example.com/a.png)}",
         "a{background:url(\"velmo-remote:htTps://example.com/a.png\")}", CSSInputKind::sheet, RemoteContentPolicy::allowed},
        {"unterminated url", "a{background:url(cid:x", "a{background:url(\"velmo-cid://m0/x\")}"},
        // Style attributes.
        {"image-set in a style attribute", "color: red; background-image: image-set(\"a.png\" 1x)",
         "color:red;background-image:image-set(\"about:invalid\" 1x)", CSSInputKind::styleAttribute},
        {"image-set of an inline image", "background-image:-webkit-image-set('cid:a' 1x, \"x\" type(\"image/png\"))",
         "background-image:-webkit-image-set(\"velmo-cid://m0/a\" 1x, \"about:invalid\" type(\"image/png\"))",
         CSSInputKind::styleAttribute},
        {"a style attribute stops at its first brace", "color:red}p{color:blue", "color:red", CSSInputKind::styleAttribute},
    };
    return table;
}

TEST(CSSSanitizer, WritesEachCaseAsExpected) {
    // EXPECT rather than ASSERT, so one run reports each failing row by name.
    for (const CSSCase& row : rows()) EXPECT_EQ(sanitized(row), row.expected) << row.name;
}

TEST(CSSSanitizer, ResolvesEverySourceThroughTheMessagesResolver) {
    // Kept in a variable, as the test asks this resolver below what the sanitiser passed to it.
    const auto resources = std::make_shared<ResourceResolver>(RemoteContentPolicy::blocked, "m0");
    const CSSSanitizer css(resources);
    // Three kinds of source in one pass: an unquoted url(), a quoted string in image(), and a web
    // address that the blocked policy turns away.
    EXPECT_EQ(css.sanitize("a{background:url(cid:logo);b:image(\"cid:mark\")}c{d:url(https://t.example/p.gif)}"),
              "a{background:url(\"velmo-cid://m0/logo\");b:image(\"velmo-cid://m0/mark\")}"
              "c{d:url(\"about:invalid\")}");
    // The IDs come without their "cid:" prefix and in the order in which the sheet names them.
    EXPECT_EQ(resources->contentIDs(), (std::vector<std::string>{"logo", "mark"}));
    // The refused address is recorded although the output shows only about:invalid.
    EXPECT_EQ(resources->blockedRemoteURLs(), (std::set<std::string>{"https://t.example/p.gif"}));
}

TEST(CSSSanitizer, LetsWebSourcesLoadOnlyWhereTheirPropertyPaintsAnImage) {
    constexpr auto allowed = RemoteContentPolicy::allowed;
    constexpr auto sheet = CSSInputKind::sheet;
    // The policy is `allowed` in each row, so an about:invalid here comes from the property and
    // not from the policy. An inline part is still written on a cursor, since it is no web source.
    // Property names are matched without regard to case: MASK is written as mask and keeps its web
    // source.
    const CSSCase cases[] = {
        {"a cursor", "a{cursor:url(https://t.example/c.png), pointer}", "a{cursor:url(\"about:invalid\"), pointer}",
         sheet, allowed},
        {"a cursor in a style attribute", "cursor:URL('//t.example/c.png') 4 4,auto",
         "cursor:url(\"about:invalid\") 4 4,auto", CSSInputKind::styleAttribute, allowed},
        {"a cursor's image set", "a{cursor:-webkit-image-set(\"https://t.example/c.png\" 1x),auto}",
         "a{cursor:-webkit-image-set(\"about:invalid\" 1x),auto}", sheet, allowed},
        {"a custom property, which any property may read", "a{--pointer:url(https://t.example/c.png)}",
         "a{--pointer:url(\"about:invalid\")}", sheet, allowed},
        {"a filter and a clip path", "a{filter:url(https://t.example/f.svg#x);clip-path:url(https://t.example/p.svg#c)}",
         "a{filter:url(\"about:invalid\");clip-path:url(\"about:invalid\")}", sheet, allowed},
        {"an unknown property", "a{behaviour:url(https://t.example/x.png)}", "a{behaviour:url(\"about:invalid\")}",
         sheet, allowed},
        {"an inline part in a cursor still shows", "a{cursor:url(cid:hand),auto}",
         "a{cursor:url(\"velmo-cid://m0/hand\"),auto}", sheet, allowed},
        {"backgrounds", "a{background:url(https://t.example/a.png);background-image:url(https://t.example/b.png)}",
         "a{background:url(\"velmo-remote:https://t.example/a.png\");background-image:url(\"velmo-remote:https://t.example/b.png\")}", sheet,
         allowed},
        {"border images", "a{border-image:url(https://t.example/a.png) 30;-webkit-border-image-source:x}",
         "a{border-image:url(\"velmo-remote:https://t.example/a.png\") 30;-webkit-border-image-source:x}", sheet, allowed},
        {"list markers and generated content",
         "li{list-style-image:url(https://t.example/m.png)}li::before{content:url(https://t.example/n.png)}",
         "li{list-style-image:url(\"velmo-remote:https://t.example/m.png\")}li::before{content:url(\"velmo-remote:https://t.example/n.png\")}",
         sheet, allowed},
        {"masks, prefixed or not", "a{-webkit-mask-image:url(https://t.example/m.png);MASK:image-set('https://t.example/n.png' 1x)}",
         "a{-webkit-mask-image:url(\"velmo-remote:https://t.example/m.png\");mask:image-set(\"velmo-remote:https://t.example/n.png\" 1x)}", sheet,
         allowed},
    };
    for (const CSSCase& row : cases) EXPECT_EQ(sanitized(row), row.expected) << row.name;
}

// The shapes through which a string reaches an image function without standing in one, each as a
// style attribute and inside a style element's rule, on both pages.
TEST(CSSSanitizer, ResolvesEveryStringThatVarOrEnvMayPutIntoAnImage) {
    // Each row states the output for both policies. They differ only where a web address stands on
    // a property that paints an image: a custom property's address becomes about:invalid on either
    // page, as the property that will read it is not known when it is written.
    const struct {
        const char* name;
        std::string declarations;
        std::string blocked;  // what the blocked page writes
        std::string allowed;  // and the allowed one
        // What the resolver must have recorded on the blocked page, in its own spelling: addresses
        // that start with "//" or "http:" both come back as https. Not every replaced string is
        // recorded: of the four in the row on what browsers read as web addresses, only that of
        // `--c` is.
        std::set<std::string> blockedURLs;
    } cases[] = {
        {"a var() fallback in an image set",
         "background-image:image-set(var(--none, 'https://exfil.example/var-fallback') 1x)",
         "background-image:image-set(var(--none, \"about:invalid\") 1x)",
         "background-image:image-set(var(--none, \"velmo-remote:https://exfil.example/var-fallback\") 1x)",
         {"https://exfil.example/var-fallback"}},
        {"an env() fallback", "mask-image:-webkit-image-set(env(x, \"//exfil.example/env\") 1x)",
         "mask-image:-webkit-image-set(env(x, \"about:invalid\") 1x)",
         "mask-image:-webkit-image-set(env(x, \"velmo-remote:https://exfil.example/env\") 1x)", {"https://exfil.example/env"}},
        {"fallbacks within fallbacks and brackets",
         "content:image(var(--a, var(--b, ('http://exfil.example/deep'))))",
         "content:image(var(--a, var(--b, (\"about:invalid\"))))",
         "content:image(var(--a, var(--b, (\"velmo-remote:https://exfil.example/deep\"))))", {"https://exfil.example/deep"}},
        {"an attr() fallback", "background:cross-fade(attr(data-x, 'https://exfil.example/attr'), url(cid:a))",
         "background:cross-fade(attr(data-x, \"about:invalid\"), url(\"velmo-cid://m0/a\"))",
         "background:cross-fade(attr(data-x, \"velmo-remote:https://exfil.example/attr\"), url(\"velmo-cid://m0/a\"))",
         {"https://exfil.example/attr"}},
        {"a fallback where no image paints", "cursor:image-set(var(--none, 'https://exfil.example/cursor') 1x),auto",
         "cursor:image-set(var(--none, \"about:invalid\") 1x),auto",
         "cursor:image-set(var(--none, \"about:invalid\") 1x),auto", {"https://exfil.example/cursor"}},
        {"a custom property's string that an image set reads",
         "--u:'https://exfil.example/custom';background-image:image-set(var(--u) 1x)",
         "--u:\"about:invalid\";background-image:image-set(var(--u) 1x)",
         "--u:\"about:invalid\";background-image:image-set(var(--u) 1x)", {"https://exfil.example/custom"}},
        {"a custom property's fallback and brackets", "--u:var(--v, [\"HTTP://exfil.example/f\"])",
         "--u:var(--v, [\"about:invalid\"])", "--u:var(--v, [\"about:invalid\"])", {"https://exfil.example/f"}},
        // A scheme without its slashes, a backslash for a slash and a scheme broken by a tab all read
        // as web addresses.
        {"custom properties' strings that browsers read as web addresses",
         "--a:\"https:exfil.example/a\";--b:'\\\\\\\\exfil.example/b';--c:\"ht\\9 tps://exfil.example/c\";--d:'ftp://x/d'",
         "--a:\"about:invalid\";--b:\"about:invalid\";--c:\"about:invalid\";--d:\"about:invalid\"",
         "--a:\"about:invalid\";--b:\"about:invalid\";--c:\"about:invalid\";--d:\"about:invalid\"",
         {"https://exfil.example/c"}},
        {"a custom property's inline part and data image still show",
         "--u:'cid:logo' 'data:image/png;base64,iVBO'",
         "--u:\"velmo-cid://m0/logo\" \"data:image/png;base64,iVBO\"",
         "--u:\"velmo-cid://m0/logo\" \"data:image/png;base64,iVBO\"", {}},
        {"a custom property's text, which names nothing, stays", "--font:\"Helvetica Neue\";--mark:'\\2192  '",
         "--font:\"Helvetica Neue\";--mark:\"\xE2\x86\x92 \"", "--font:\"Helvetica Neue\";--mark:\"\xE2\x86\x92 \"",
         {}},
        {"text in an image set's type stays", "background:image-set('cid:a' type('image/png'))",
         "background:image-set(\"velmo-cid://m0/a\" type(\"image/png\"))",
         "background:image-set(\"velmo-cid://m0/a\" type(\"image/png\"))", {}},
        {"an address in a substitution's fallback, also in generated content",
         "content:var(--x,'https://exfil.example/content');list-style:foo(var(--y, '//exfil.example/list'))",
         "content:var(--x,\"about:invalid\");list-style:foo(var(--y, \"about:invalid\"))",
         "content:var(--x,\"velmo-remote:https://exfil.example/content\");list-style:foo(var(--y, \"velmo-remote:https://exfil.example/list\"))",
         {"https://exfil.example/content", "https://exfil.example/list"}},
        // Written out, a string loses its control characters, which then no longer break its scheme.
        {"custom properties' strings whose control characters break a scheme",
         "--a:'ht\\1 tps://exfil.example/a';--b:'ht\\7f tps://exfil.example/b';--c:'ht\x01tps://exfil.example/c';"
         "--d:'ht\x7ftps://exfil.example/d';--e:'ht\x08tps://exfil.example/e';"
         "background-image:image-set(var(--a) 1x)",
         "--a:\"about:invalid\";--b:\"about:invalid\";--c:\"about:invalid\";--d:\"about:invalid\";"
         "--e:\"about:invalid\";background-image:image-set(var(--a) 1x)",
         "--a:\"about:invalid\";--b:\"about:invalid\";--c:\"about:invalid\";--d:\"about:invalid\";"
         "--e:\"about:invalid\";background-image:image-set(var(--a) 1x)",
         {"https://exfil.example/a", "https://exfil.example/b", "https://exfil.example/c", "https://exfil.example/d",
          "https://exfil.example/e"}},
    };
    for (const auto& c : cases) {
        // Two policies and two ways in make four outputs per row, all from the same declarations.
        for (const auto policy : {RemoteContentPolicy::blocked, RemoteContentPolicy::allowed}) {
            const bool blocked = policy == RemoteContentPolicy::blocked;
            const std::string& expected = blocked ? c.blocked : c.allowed;
            SCOPED_TRACE(std::string(c.name) + (blocked ? ", blocked" : ", allowed"));
            // Separate resolvers, so that each way in has to record the addresses by itself; with
            // a shared one, the first would hide an omission in the second.
            const auto attributeResources = std::make_shared<ResourceResolver>(policy, "m0");
            EXPECT_EQ(CSSSanitizer(attributeResources).sanitizeDeclarations(c.declarations), expected);
            const auto sheetResources = std::make_shared<ResourceResolver>(policy, "m0");
            // The "div" selector and its braces are written back unchanged, so one expected text
            // serves both ways in.
            EXPECT_EQ(CSSSanitizer(sheetResources).sanitize("div{" + c.declarations + "}"), "div{" + expected + "}");
            for (const auto& resources : {attributeResources, sheetResources}) {
                // The allowed page must record nothing, even for the custom properties whose
                // addresses were replaced there too.
                EXPECT_EQ(resources->blockedRemoteURLs(), blocked ? c.blockedURLs : std::set<std::string>{});
            }
        }
    }
}

// Random declarations built to bring a web address into an image by every road: url() in its forms,
// strings of addresses as browsers read them (escaped, slashless, backslashed, tab-broken, other
// schemes), var(), env() and attr() with fallbacks, image functions, brackets and other functions,
// comments between the parts, and custom properties that image sets read.
class CSSValueGenerator {
public:
    // std::mt19937 yields the same number sequence for a given seed on every platform, so a
    // failing run can be repeated from its seed.
    explicit CSSValueGenerator(unsigned seed) : random_(seed) {}

    std::string declarations() {
        std::string out;
        // One to four declarations. The 3 passed to value() is the nesting budget: it falls by one
        // with each function, bracket or fallback entered, and ends the recursion at 0.
        for (std::size_t n = 1 + pick(4); n > 0; --n) {
            if (!out.empty()) out += ';';
            out += oneOf(kProperties) + gap() + ':' + gap() + value(3);
        }
        return out;
    }

private:
    // Mixes properties that paint images with some that do not, such as cursor, filter and
    // font-family, and with two custom properties that the var() terms can read.
    static constexpr const char* kProperties[] = {
        "background-image", "background", "mask-image", "-webkit-mask-box-image", "list-style-image",
        "border-image-source", "content", "cursor", "filter", "list-style", "font-family", "--u", "--Image"};
    // `--none` is not among the properties above, so nothing declares it and a var() of it depends
    // on its fallback. The other two may or may not be declared in the same rule.
    static constexpr const char* kVariables[] = {"--u", "--Image", "--none"};
    // Web addresses in plain and in odd spellings stand beside sources that may stay, such as
    // "cid:part" and the PNG data image, and beside text that names no web source, so one value
    // can mix what is kept with what is refused. The tab, the line feed and the outer spaces
    // matter because URL parsers remove them.
    static constexpr const char* kAddresses[] = {
        "https://exfil.example/a", "http://exfil.example/b", "//exfil.example/c", "HTTPS://exfil.example/d",
        "https:exfil.example/e", "https:\\exfil.example/f", "\\\\exfil.example/g", "/\\exfil.example/h",
        " https://exfil.example/i ", "ht\ttps://exfil.example/j", "https://exfil.example/k\n", "ftp://exfil.example/l",
        "wss://exfil.example/m", "file:///etc/passwd", "blob:https://exfil.example/n", "velmo-cid://m1/other",
        "cid:part", "data:image/png;base64,iVBO", "data:image/svg+xml,<svg/>", "pixel.gif", "Helvetica Neue"};
    // The capitals in IMAGE-SET matter, as CSS function names are matched without regard to case.
    static constexpr const char* kImageFunctions[] = {"image-set", "-webkit-image-set", "IMAGE-SET", "image",
                                                      "cross-fade", "-webkit-cross-fade", "src"};
    static constexpr const char* kOtherFunctions[] = {"type", "calc", "counter", "linear-gradient", "format"};
    static constexpr const char* kWords[] = {"1x", "2x", "auto", "none", "red", "50%", "0"};

    std::string value(int depth) {
        std::string out;
        for (std::size_t n = 1 + pick(3); n > 0; --n) {
            // One to three terms are joined by a comma one time in three and otherwise by a space.
            if (!out.empty()) out += chance(3) ? "," + gap() : " ";
            out += term(depth);
        }
        return out;
    }

    std::string term(int depth) {
        // With no budget left only the first three cases can be drawn, and none of them calls
        // value(), so the recursion ends. Otherwise var() and the image functions hold two of the
        // ten cases each, which makes them twice as likely as a plain address or a bracket.
        switch (depth > 0 ? pick(10) : pick(3)) {
            case 0:
                return quoted(oneOf(kAddresses));
            case 1:
                return url();
            case 2:
                return oneOf(kWords);
            case 3:
            case 4:
                return "var(" + gap() + oneOf(kVariables) + fallback(depth) + ")";
            case 5:
                // The parentheses around the conditional make the fallback follow env() and attr()
                // alike; without them it would be added only to the second.
                return (chance(2) ? "env(" + gap() + "safe-area-inset-top" : "attr(" + gap() + "data-x") + fallback(depth) +
                       ")";
            case 6:
            case 7:
                // The "1x" comes after the inner value, so it follows the last term of that value,
                // as in image-set("cid:part" 1x).
                return oneOf(kImageFunctions) + "(" + gap() + value(depth - 1) + gap() + " 1x)";
            case 8:
                return chance(2) ? "(" + value(depth - 1) + ")" : "[" + value(depth - 1) + "]";
            default:
                return oneOf(kOtherFunctions) + "(" + value(depth - 1) + ")";
        }
    }

    // Nothing one time in three, otherwise a comma and a value with one level less. It is called
    // only with a depth of at least 1, so the budget passed on is never negative.
    std::string fallback(int depth) { return chance(3) ? "" : gap() + "," + gap() + value(depth - 1); }

    std::string url() {
        // The unquoted form takes the address as it stands, with its spaces, tabs and backslashes,
        // so it also yields malformed url() tokens; the other two forms pass it through quoted().
        const std::string address = oneOf(kAddresses);
        switch (pick(3)) {
            case 0:
                return "url(" + address + ")";
            case 1:
                return "URL( " + quoted(address) + " )";
            default:
                return "url(" + gap() + quoted(address) + ")";
        }
    }

    // The address as a CSS string in either quote, some of its characters (and all it cannot hold
    // as they stand) written as escapes.
    std::string quoted(std::string_view address) {
        const char quote = chance(2) ? '"' : '\'';
        std::string out(1, quote);
        for (const char c : address) {
            const auto byte = static_cast<unsigned char>(c);
            // The quote, a backslash and control bytes are escaped each time, because a bare quote
            // or line feed would end the string and a bare backslash would start an escape; other
            // characters are escaped one time in eight. "h" (0x68) becomes "\68 " and a tab (0x09)
            // becomes "\9 ". The addresses are ASCII, so two digits are enough.
            if (c == quote || c == '\\' || byte < 0x20 || chance(8)) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += '\\';
                if (byte >= 0x10) out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
                // The space ends the escape. Without it a following hexadecimal digit would be
                // read into the number: "\9" and then "a" would become "\9a".
                out += ' ';
            } else {
                out += c;
            }
        }
        return out + quote;
    }

    std::string gap() {
        // Half of the draws give nothing; the others put a space, a comment or both between two
        // parts. The callers place no gap between a function's name and its "(", where it would
        // leave no function to test.
        switch (pick(6)) {
            case 0:
                return " ";
            case 1:
                return "/**/";
            case 2:
                return "/* x */ ";
            default:
                return "";
        }
    }

    // N comes from the array's type, so the index stays within the list when entries are added or
    // removed.
    template <std::size_t N>
    std::string oneOf(const char* const (&options)[N]) {
        return options[pick(N)];
    }
    // `n` must not be 0. A plain remainder gives the same number with each standard library, which
    // std::uniform_int_distribution does not promise; its slight bias does not matter here.
    std::size_t pick(std::size_t n) { return random_() % n; }
    // True once in `inverse` draws on average, so chance(3) means one in three.
    bool chance(std::size_t inverse) { return pick(inverse) == 0; }

    // Each draw moves it on, so adding or removing one changes the values generated after it.
    std::mt19937 random_;
};

// No string or URL that an image may read names anything but an inline part, a listed data image
// or about:invalid in the blocked page's CSS, as another CSS reader sees it.
TEST(CSSSanitizer, GeneratedValuesLeaveTheBlockedPageNoWebSource) {
    constexpr unsigned kSeed = 2027;
    CSSValueGenerator generator(kSeed);
    // One sanitiser serves all the values; its resolver gathers addresses over the whole run,
    // which this test does not look at.
    const CSSSanitizer css(std::make_shared<ResourceResolver>(RemoteContentPolicy::blocked, "m0"));
    nlohmann::json sheets = nlohmann::json::array();
    std::vector<std::string> inputs;
    for (int i = 0; i < 600; ++i) {
        const std::string declarations = generator.declarations();
        // Each round adds two sheets and, below, two inputs in the same order, so index 7 is the
        // style attribute of value 7 / 2 = 3.
        sheets.push_back({{"css", css.sanitize("div{" + declarations + "}")}, {"remote", false}});
        // The tool is handed style sheets, so the attribute's declarations are put into a rule
        // first.
        sheets.push_back({{"css", "p{" + css.sanitizeDeclarations(declarations) + "}"}, {"remote", false}});
        inputs.push_back("a style element's rule: div{" + declarations + "}");
        inputs.push_back("a style attribute: " + declarations);
    }
    // One run of the tool for all 1200 sheets. The last argument of dump() escapes non-ASCII
    // characters, so the JSON is pure ASCII.
    const auto read = runPythonTool(sourceTreePath("tools/css_confinement.py"), {}, sheets.dump(-1, ' ', true));
    ASSERT_TRUE(read && read->exitStatus == 0);
    // An empty array means that the tool found no problem, and the test passes.
    for (const auto& problem : nlohmann::json::parse(read->output)) {
        const auto index = problem["index"].get<std::size_t>();
        ADD_FAILURE() << "seed " << kSeed << ", value " << index / 2 << ", " << inputs.at(index) << "\n"
                      << problem["problem"].get<std::string>() << " in " << sheets.at(index)["css"].get<std::string>();
    }
}

// A CSS text and the name that a failure shows for it: the row's name or the file's.
struct NamedInput {
    std::string name;
    std::string css;
};

// The table's inputs, the hostile corpus and what fuzzing found, each file whole.
std::vector<NamedInput> confinementInputs() {
    std::vector<NamedInput> inputs;
    // Rows written for a style attribute are taken too, as each text is later read both ways.
    for (const CSSCase& row : rows()) inputs.push_back({row.name, row.input});
    for (const char* folder : {"testdata/renderer/css-hostile", "testdata/fuzz/css-sanitizer"}) {
        std::vector<std::filesystem::path> files;
        // directory_iterator throws when the folder does not exist, so a moved corpus fails the
        // test instead of leaving it with fewer inputs.
        for (const auto& entry : std::filesystem::directory_iterator(sourceTreePath(folder))) files.push_back(entry.path());
        // directory_iterator gives no particular order; sorting keeps the indexes and messages the
        // same from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // Binary, so that line ends and other control bytes reach the sanitiser unchanged on
            // each platform.
            std::ifstream stream(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << stream.rdbuf();
            inputs.push_back({file.filename().string(), bytes.str()});
        }
    }
    return inputs;
}

TEST(CSSSanitizer, KeepsEveryOutputInsideTheMessagesScopeAsAnotherCSSReaderSeesIt) {
    const std::vector<NamedInput> inputs = confinementInputs();
    nlohmann::json sheets = nlohmann::json::array();
    std::vector<std::string> names;
    for (const NamedInput& input : inputs) {
        // Each input gives four sheets, two per policy: index 5 is the second input, blocked, as a
        // style attribute. A name is pushed straight after each sheet, and the two lists must stay
        // in step, since a problem points to its sheet by index alone.
        for (const auto policy : {RemoteContentPolicy::blocked, RemoteContentPolicy::allowed}) {
            // Sent along with each sheet, so that the tool is told under which policy it was
            // written.
            const bool remote = policy == RemoteContentPolicy::allowed;
            // Made anew for each input and policy, as a resolver serves one message and keeps what
            // it has recorded.
            const CSSSanitizer css(std::make_shared<ResourceResolver>(policy, "m0"));
            sheets.push_back({{"css", css.sanitize(input.css)}, {"remote", remote}});
            names.push_back(input.name + " as a sheet");
            sheets.push_back({{"css", "p{" + css.sanitizeDeclarations(input.css) + "}"}, {"remote", remote}});
            names.push_back(input.name + " as a style attribute");
        }
    }
    const auto read = runPythonTool(sourceTreePath("tools/css_confinement.py"), {}, sheets.dump(-1, ' ', true));
    ASSERT_TRUE(read && read->exitStatus == 0);
    const auto problems = nlohmann::json::parse(read->output);
    for (const auto& problem : problems) {
        const auto index = problem["index"].get<std::size_t>();
        // Does not stop the test, so all problems are listed, each with the sanitised CSS that
        // shows it.
        ADD_FAILURE() << names.at(index) << ": " << problem["problem"].get<std::string>() << "\n"
                      << sheets.at(index)["css"].get<std::string>();
    }
}

}  // namespace
}  // namespace velmo
