/*
 * Checks the page renderer from four sides: its exact output against golden files, the facts and
 * lookups it keeps for each message, the fingerprint's answer to changed inputs, and the page's
 * shape as outside parsers read it. Three small fixed messages feed the first three tests, each
 * taking a different path through rendering. One helper supplies the same theme and strings
 * throughout, and the golden files have that theme's style sheet filled in before they are
 * compared. The last test reads a corpus from the source tree and needs python3 with its parser
 * packages; it fails rather than skips without them.
 */
#include "ui/renderer/document_renderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/process/python_tool.hpp"
#include "platform/url/url.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_sanitizer_checks.hpp"

namespace velmo {
namespace {

// Written out in full instead of shared with the renderer, so a change to any piece of the policy
// there shows up as a failure here.
constexpr std::string_view kBlockedPolicy =
    "default-src 'none'; img-src velmo-cid: data:; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";
constexpr std::string_view kAllowedPolicy =
    "default-src 'none'; img-src velmo-cid: data: velmo-remote:; style-src 'unsafe-inline'; base-uri 'none'; "
    "form-action 'none'";

DocumentRenderer renderer() {
    return DocumentRenderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}};
}

// A light newsletter with its own CSS, a tracked link and a remote image.
const RenderMessage kPaper{
    "paper",
    "<html><head><style>p{color:#336699}</style></head><body><p>Hello <a "
    "href=\"https://example.com/a?utm_source=news\">there</a> <img src=\"https://img.example/i.png\" width=\"40\" "
    "height=\"30\" alt=\"Logo\"></p></body></html>",
    std::nullopt, RemoteContentPolicy::blocked};
// A mail that brings its own dark design.
const RenderMessage kOwnDark{"dark",
                             "<html><head><meta name=\"color-scheme\" content=\"light dark\"></head><body><p>Night "
                             "<a href=\"https://a.example/\">a</a></p></body></html>",
                             std::nullopt, RemoteContentPolicy::blocked};
// Empty HTML falls back to the text, which allows remote content for the whole page.
const RenderMessage kTextWithLinks{
    "text", "", "See https://one.example/ and https://two.example/x then https://three.example/?utm_source=news\n",
    RemoteContentPolicy::allowed};

// The order matters to the tests below: the HTML mail becomes m0 and the text mail m1. Only m1
// allows remote content, which is enough to give the whole page the wider policy.
const RenderDocument kTwoMessages{"two", {kOwnDark, kTextWithLinks}};

// The golden file with the theme's style sheet, pinned by its own golden, in place of its marker.
std::string goldenPage(const std::string& name) {
    // Read as binary so that line endings are compared as stored. A file that cannot be opened
    // yields an empty string, which then fails the comparison.
    std::ifstream file(sourceTreePath("testdata/renderer/pages/" + name + ".xhtml"), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::string golden = text.str();
    // The page ends at its closing html tag with no line break, so the one an editor leaves at the
    // end of the file is dropped.
    if (golden.ends_with("\n")) golden.pop_back();
    const std::string marker = "{page style}";
    const auto at = golden.find(marker);
    if (at != std::string::npos) {
        // The two texts must equal those in renderer(), since they are written into the sheet.
        // Only the first marker is replaced.
        golden.replace(at, marker.size(), renderer().theme.styleSheet("Show quoted text", "Hide quoted text"));
    }
    return golden;
}

TEST(DocumentRenderer, WritesThePagesOfTheGoldenFiles) {
    const struct {
        const char* name;
        RenderDocument document;
    } cases[] = {
        {"no-messages", {"none", {}}},
        {"paper-message", {"one", {kPaper}}},
        {"own-dark-and-text", kTwoMessages},
        {"neither-html-nor-text", {"neither", {{"empty", std::nullopt, std::nullopt, RemoteContentPolicy::blocked}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderer().render(c.document).html, goldenPage(c.name));
    }
}

TEST(DocumentRenderer, DescribesEachMessageAndAnswersForItsKeysAndLinks) {
    const RenderedDocument none = renderer().render({"none", {}});
    EXPECT_TRUE(none.messages.empty());
    EXPECT_TRUE(none.links.empty());
    EXPECT_FALSE(none.allowsRemoteImages);
    EXPECT_NE(none.html.find(kBlockedPolicy), std::string::npos);

    const RenderedDocument empty =
        renderer().render({"neither", {{"empty", std::nullopt, std::nullopt, RemoteContentPolicy::blocked}}});
    // The fields not named keep their defaults: with neither HTML nor text, every count is 0 and
    // the message is not on paper.
    EXPECT_EQ(empty.messages, (std::vector<RenderedDocument::Message>{{.id = "empty", .key = "m0"}}));

    const RenderedDocument two = renderer().render(kTwoMessages);
    EXPECT_EQ(two.documentID, "two");
    EXPECT_TRUE(two.allowsRemoteImages);
    EXPECT_NE(two.html.find(kAllowedPolicy), std::string::npos);
    ASSERT_EQ(two.messages.size(), 2U);
    // It has HTML, yet stays off paper because it declares a dark scheme of its own.
    EXPECT_EQ(two.messages[0],
              (RenderedDocument::Message{.id = "dark", .key = "m0", .declaresDarkScheme = true, .isOnPaper = false}));
    // Of the three links in the text only the last carries utm_source, hence a count of 1. The
    // empty HTML does not make this an HTML message, so it is not on paper.
    EXPECT_EQ(two.messages[1], (RenderedDocument::Message{.id = "text", .key = "m1", .trackedLinkCount = 1}));
    const RenderedDocument paper = renderer().render({"one", {kPaper}});
    EXPECT_EQ(paper.messages.at(0), (RenderedDocument::Message{.id = "paper",
                                                               .key = "m0",
                                                               .blockedRemoteImageCount = 1,
                                                               .trackedLinkCount = 1,
                                                               .isOnPaper = true}));

    EXPECT_EQ(two.messageID("m0"), "dark");
    // Two messages have the keys m0 and m1, so m2 is one past the end.
    EXPECT_EQ(two.messageID("m2"), std::nullopt);
    EXPECT_EQ(two.key("text"), "m1");
    // A key is not accepted in place of a message id.
    EXPECT_EQ(two.key("m1"), std::nullopt);

    // Percent escapes are decoded before the lookup: m%31 and %32 read as m1 and 2. Index 3 is one
    // past the three links of m1, the scheme must be in lower case, and the forms with one or
    // three slashes have no host. The target of m1/2 is expected without its utm_source parameter.
    const struct {
        const char* url;
        std::optional<std::string> target;
    } links[] = {
        {"velmo-link://m1/2", "https://three.example/"},
        {"velmo-link://m0/0", "https://a.example/"},
        {"velmo-link://m%31/%32", "https://three.example/"},
        {"velmo-link://m1/3", std::nullopt},
        {"velmo-link://m9/0", std::nullopt},
        {"https://m1/2", std::nullopt},
        {"VELMO-LINK://m1/2", std::nullopt},
        {"velmo-link:/m1/2", std::nullopt},
        {"velmo-link:///m1/2", std::nullopt},
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.url);
        // The parse result is dereferenced unchecked, so even the URLs meant to find nothing must
        // be ones that parse.
        const std::optional<LinkTarget> found = two.link(*Url::parse(c.url));
        EXPECT_EQ(found ? std::optional(found->url.text()) : std::nullopt, c.target);
    }
    EXPECT_EQ(none.link(*Url::parse("velmo-link://m0/0")), std::nullopt);
}

TEST(DocumentRenderer, TheFingerprintFollowsEveryInput) {
    const DocumentRenderer base = renderer();
    const RenderedDocument first = base.render(kTwoMessages);
    // A second renderer built from scratch must agree with the first, so the fingerprint may not
    // depend on addresses or on earlier calls.
    const RenderedDocument again = renderer().render(kTwoMessages);
    EXPECT_EQ(again.fingerprint, first.fingerprint);
    EXPECT_EQ(again.html, first.html);

    using Change = std::function<void(RenderDocument&, DocumentRenderer&)>;
    // Some of these leave the page's HTML as it was, such as turning m1's empty HTML into absent
    // HTML, since both fall back to the text; the fingerprint must still move. The changes
    // dereference optionals, so message 0 needs HTML and message 1 needs a text.
    std::vector<std::pair<std::string, Change>> changes = {
        {"document id", [](RenderDocument& d, DocumentRenderer&) { d.id = "other"; }},
        {"one more message", [](RenderDocument& d, DocumentRenderer&) { d.messages.push_back(kPaper); }},
        {"message id", [](RenderDocument& d, DocumentRenderer&) { d.messages[0].id = "x"; }},
        {"html text", [](RenderDocument& d, DocumentRenderer&) { *d.messages[0].html += " "; }},
        {"html absent", [](RenderDocument& d, DocumentRenderer&) { d.messages[1].html.reset(); }},
        {"text present", [](RenderDocument& d, DocumentRenderer&) { d.messages[0].text = ""; }},
        {"text text", [](RenderDocument& d, DocumentRenderer&) { *d.messages[1].text += "."; }},
        {"policy", [](RenderDocument& d, DocumentRenderer&) { d.messages[0].remoteContent = RemoteContentPolicy::allowed; }},
        {"show quoted text", [](RenderDocument&, DocumentRenderer& r) { r.strings.showQuotedText += "!"; }},
        {"hide quoted text", [](RenderDocument&, DocumentRenderer& r) { r.strings.hideQuotedText += "!"; }},
        {"copy link", [](RenderDocument&, DocumentRenderer& r) { r.strings.copyLink += "!"; }},
        {"font family", [](RenderDocument&, DocumentRenderer& r) { r.theme.typography.fontFamily += ","; }},
        {"line height", [](RenderDocument&, DocumentRenderer& r) { r.theme.typography.lineHeight += 0.01; }},
        {"hairline", [](RenderDocument&, DocumentRenderer& r) { r.theme.layout.hairline += 0.5; }},
        {"paper brightness", [](RenderDocument&, DocumentRenderer& r) { r.theme.paper.brightness -= 0.01; }},
        {"paper surface", [](RenderDocument&, DocumentRenderer& r) { r.theme.paper.surface.green -= 0.01; }},
    };
    // Two palettes, six colours and two channels add 24 changes to the 16 listed above.
    for (const auto palette : {&RendererTheme::light, &RendererTheme::dark}) {
        for (const auto colour : {&RendererTheme::Palette::surface, &RendererTheme::Palette::sunken,
                                  &RendererTheme::Palette::textPrimary, &RendererTheme::Palette::textSecondary,
                                  &RendererTheme::Palette::accent, &RendererTheme::Palette::separator}) {
            for (const auto channel : {&RendererColor::red, &RendererColor::alpha}) {
                // Captures by value, because the change runs after these loop variables are gone.
                changes.emplace_back("a palette colour", [=](RenderDocument&, DocumentRenderer& r) {
                    double& value = (r.theme.*palette).*colour.*channel;
                    // Steps towards the middle, so a channel between 0 and 1 stays in that range:
                    // 1.0 becomes 0.996 and 0.0 becomes 0.004.
                    value = value > 0.5 ? value - 0.004 : value + 0.004;
                });
            }
        }
    }
    // Starts with the unchanged fingerprint, so a change that has no effect fails, as does one
    // that collides with an earlier change.
    std::set<std::int64_t> seen{first.fingerprint};
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Fresh copies for each round keep the changes from adding up.
        RenderDocument document = kTwoMessages;
        DocumentRenderer changed = base;
        change(document, changed);
        EXPECT_TRUE(seen.insert(changed.render(document).fingerprint).second);
    }
}

// Every page, whatever its mail, keeps the shape the web view relies on when a real HTML parser and a
// real CSS parser read it: the head as written, each message's CSS inside its own scope rule, and
// nothing in the body but the articles.
TEST(DocumentRenderer, HTMLAndCSSReadersFindThePageShapeOverHostileMail) {
    std::ifstream corpus(sourceTreePath("testdata/renderer/xss-vectors.txt"), std::ios::binary);
    std::vector<std::string> mails = readHostileCorpus(corpus);
    for (const auto& entry : std::filesystem::directory_iterator(sourceTreePath("testdata/renderer/css-hostile"))) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream css;
        css << file.rdbuf();
        // Each style file is tried in a style element and again in a style attribute. It is
        // inserted unescaped, so a double quote in it ends the attribute and the rest is read as
        // markup.
        mails.push_back("<style>" + css.str() + "</style><p>after</p>");
        mails.push_back("<p style=\"" + css.str() + "\">inline</p><style>p{color:red}</style>");
    }
    // Guards against a corpus that was not found or has shrunk, with which the test would pass
    // while checking little.
    ASSERT_GT(mails.size(), 600U);

    nlohmann::json pages = nlohmann::json::array();
    for (std::size_t i = 0; i < mails.size(); ++i) {
        // Odd positions allow remote content, so both policies are met across the corpus, though
        // each mail is tried with only one.
        const bool remote = i % 2 == 1;
        // The same mail goes in as HTML, as plain text, and as HTML behind a harmless style rule.
        // Only the first can allow remote content, so it alone decides the page's policy.
        const RenderDocument document{
            "d", {{"h", mails[i], std::nullopt, remote ? RemoteContentPolicy::allowed : RemoteContentPolicy::blocked},
                  {"t", std::nullopt, mails[i], RemoteContentPolicy::blocked},
                  {"k", "<style>a{color:blue}</style>" + mails[i], std::nullopt, RemoteContentPolicy::blocked}}};
        const RenderedDocument page = renderer().render(document);
        nlohmann::json styled = nlohmann::json::array();
        for (std::size_t m = 0; m < document.messages.size(); ++m) {
            const RenderMessage& message = document.messages[m];
            // Plain text is never expected to have a style of its own. The position still counts,
            // so the keys left are m0 and m2.
            if (!message.html) continue;
            const std::string key = "m" + std::to_string(m);
            // The options must match those render uses, or the list of styled messages would not
            // describe the page being checked.
            const HTMLSanitizer sanitizer{{.remoteContent = message.remoteContent, .messageKey = key, .collapsesQuotedText = true}};
            if (!sanitizer.sanitize(*message.html).styleSheet.empty()) styled.push_back(key);
        }
        pages.push_back({{"html", page.html},
                         {"policy", remote ? kAllowedPolicy : kBlockedPolicy},
                         {"styled", styled},
                         {"articles", {"m0", "m1", "m2"}}});
    }
    // All pages go to the tool in one run. The last argument escapes everything outside ASCII;
    // dump throws on invalid UTF-8, so the pages must be valid UTF-8 whatever the mail held.
    const auto read = runPythonTool(sourceTreePath("tools/html_page_structure.py"), {}, pages.dump(-1, ' ', true));
    ASSERT_TRUE(read.has_value()) << "python3 is not installed (scripts/setup installs it)";
    // Checked before parsing, as the output of a failed run need not be JSON.
    ASSERT_EQ(read->exitStatus, 0) << "tools/html_page_structure.py failed (scripts/setup installs python3-html5lib "
                                      "and python3-tinycss2): "
                                   << read->output;
    for (const auto& problem : nlohmann::json::parse(read->output)) {
        // One page was pushed for each mail in order, so the index of a page also finds the mail
        // that caused the problem. An empty list means success.
        const auto index = problem["index"].get<std::size_t>();
        ADD_FAILURE() << mails.at(index) << ": " << problem["problem"].get<std::string>();
    }
}

}  // namespace
}  // namespace velmo
