/*
 * Checks the decisions behind the mail web view as plain values in and out, with no web view
 * created: which navigations proceed, which link a click or hover stands for, which menu items
 * survive and how script answers are read. The tests that need a page share the document from
 * twoMessages(), whose single link m0/0 tells known links from unknown ones, and pass a null
 * document where no page is shown. A refusal appears as nullopt, an empty container, zero, false
 * or a default value, not as an error.
 */
#include "ui/renderer/mail_web_view_rules.hpp"

#include <gtest/gtest.h>

#include "ui/renderer/document_renderer.hpp"

namespace velmo {
namespace {

namespace ViewRules = MailWebViewRules;
using ViewRules::MenuItemKind;
using ViewRules::NavigationType;

// Dereferenced unchecked while the program starts, so the address has to be one that fromHref
// accepts.
const LinkTarget kExample = *LinkTarget::fromHref("https://example.com/a");

// Ids and keys differ on purpose: links and page answers speak of "m0" and "m1", callers of
// "msg-a" and "msg-b", so a mix-up of the two fails a test. The second message has no link, which
// makes "m1/0" well formed but unknown.
RenderedDocument twoMessages() {
    RenderedDocument document;
    document.messages = {{.id = "msg-a", .key = "m0"}, {.id = "msg-b", .key = "m1"}};
    document.links.emplace("m0/0", kExample);
    return document;
}

// In the expected decisions the first flag is set for the own load and the anchor, the second for
// the own load alone, and the last value carries the link to open. An empty {} refuses the
// navigation and opens nothing.
TEST(MailWebViewRules, LetsOnlyOwnLoadsAndPageAnchorsNavigate) {
    const RenderedDocument shown = twoMessages();
    const struct {
        const char* name;
        ViewRules::NavigationRequest request;
        // The same about:blank request passes with 1 here and is refused with 0, so the address
        // alone does not identify an own load.
        int expectedLoads;
        const RenderedDocument* document;
        ViewRules::NavigationDecision decision;
    } cases[] = {
        {"own load", {NavigationType::other, "about:blank", true}, 1, &shown, {true, true, std::nullopt}},
        {"blank nobody expected", {NavigationType::other, "about:blank", true}, 0, &shown, {}},
        {"own load in a sub-frame", {NavigationType::other, "about:blank", false}, 1, &shown, {}},
        {"reload of the page", {NavigationType::reload, "about:blank", true}, 1, &shown, {}},
        {"blank by a link", {NavigationType::linkActivated, "about:blank", true}, 1, &shown, {}},
        {"anchor", {NavigationType::linkActivated, "about:blank#x", true}, 0, &shown, {true, false, std::nullopt}},
        {"anchor in a sub-frame", {NavigationType::linkActivated, "about:blank#x", false}, 0, &shown, {}},
        {"known link", {NavigationType::linkActivated, "velmo-link://m0/0", true}, 0, &shown, {false, false, kExample}},
        {"known link in a sub-frame", {NavigationType::linkActivated, "velmo-link://m0/0", false}, 0, &shown,
         {false, false, kExample}},
        {"unknown link", {NavigationType::linkActivated, "velmo-link://m0/9", true}, 0, &shown, {}},
        {"raw web link", {NavigationType::linkActivated, "https://example.com/a", true}, 0, &shown, {}},
        {"known link, no page", {NavigationType::linkActivated, "velmo-link://m0/0", true}, 0, nullptr, {}},
        {"link without address", {NavigationType::linkActivated, std::nullopt, true}, 0, &shown, {}},
        {"form", {NavigationType::formSubmitted, "velmo-link://m0/0", true}, 1, &shown, {}},
        {"meta refresh", {NavigationType::other, "http://127.0.0.1/", true}, 1, &shown, {}},
    };
    for (const auto& c : cases) {
        // Puts the row's name into the failure message, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewRules::decideNavigation(c.request, c.expectedLoads, c.document), c.decision);
    }
}

TEST(MailWebViewRules, NewWindowsOpenOnlyKnownLinksAndResponsesOnlyTheBlankPage) {
    const RenderedDocument shown = twoMessages();
    EXPECT_EQ(ViewRules::newWindowLink({NavigationType::linkActivated, "velmo-link://m0/0", true}, &shown), kExample);
    // The address is the known link again and only the navigation type differs, so a new window
    // needs an activated link as well as a known one.
    EXPECT_EQ(ViewRules::newWindowLink({NavigationType::other, "velmo-link://m0/0", true}, &shown), std::nullopt);
    EXPECT_EQ(ViewRules::newWindowLink({NavigationType::linkActivated, "velmo-link://m1/0", true}, &shown), std::nullopt);
    EXPECT_EQ(ViewRules::newWindowLink({NavigationType::linkActivated, "velmo-link://m0/0", true}, nullptr), std::nullopt);

    EXPECT_TRUE(ViewRules::allowsResponse("about:blank"));
    // Near misses of the blank page. The anchor about:blank#x may navigate in the table above, yet
    // as a response it is refused, because only the exact address passes.
    for (const auto& url : {std::optional<std::string>("about:blank#x"), std::optional<std::string>("https://a.b/"),
                            std::optional<std::string>("about:srcdoc"), std::optional<std::string>()}) {
        EXPECT_FALSE(ViewRules::allowsResponse(url)) << url.value_or("(none)");
    }
}

// Rows list the original menu, and the plan answers with indexes into it. In the first row the
// separator at 2 stays because copy link comes before it and copy at 4 follows; without copy link
// nothing precedes it, so only 4 is left.
TEST(MailWebViewRules, ContextMenuKeepsCopyingWithCopyLinkFirstAndTidySeparators) {
    constexpr auto sep = MenuItemKind::separator;
    constexpr auto copy = MenuItemKind::copy;
    constexpr auto all = MenuItemKind::selectAll;
    constexpr auto other = MenuItemKind::other;
    constexpr int link = ViewRules::kCopyLinkItem;
    const struct {
        const char* name;
        std::vector<MenuItemKind> items;
        bool offerCopyLink;
        // Indexes into items in menu order, with kCopyLinkItem standing for the added entry, so
        // its value has to differ from every index. In {copy, sep, other, sep, all} dropping 2
        // would leave two separators side by side, and the plan keeps 1 but not 3.
        std::vector<int> kept;
    } cases[] = {
        {"a link's menu", {other, other, sep, other, copy}, true, {link, 2, 4}},
        {"no hovered link", {other, other, sep, other, copy}, false, {4}},
        {"separators between kept items", {copy, sep, other, sep, all}, false, {0, 1, 4}},
        {"separator at the start", {sep, copy, all}, false, {1, 2}},
        {"copy link before a separator", {sep, other, all}, true, {link, 0, 2}},
        {"separator at the end", {copy, sep, other}, false, {0}},
        {"only separators", {sep, sep}, false, {}},
        {"nothing kept", {other, sep, other}, false, {}},
        {"only copy link", {other}, true, {link}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewRules::contextMenuPlan(c.items, c.offerCopyLink), c.kept);
    }
}

TEST(MailWebViewRules, PassesOnOnlyHeightsAndLinksOfAShownPage) {
    const RenderedDocument shown = twoMessages();
    // A height passes only as a number above zero from a shown page; the text "12" is not
    // converted.
    EXPECT_EQ(ViewRules::reportedHeight({12.0}, true), 12.0);
    EXPECT_EQ(ViewRules::reportedHeight({12.0}, false), std::nullopt);
    EXPECT_EQ(ViewRules::reportedHeight({0.0}, true), std::nullopt);
    EXPECT_EQ(ViewRules::reportedHeight({-4.0}, true), std::nullopt);
    EXPECT_EQ(ViewRules::reportedHeight({std::string("12")}, true), std::nullopt);

    EXPECT_EQ(ViewRules::hoveredLink("velmo-link://m0/0", &shown), kExample);
    EXPECT_EQ(ViewRules::hoveredLink("velmo-link://m0/0", nullptr), std::nullopt);
    EXPECT_EQ(ViewRules::hoveredLink("", &shown), std::nullopt);
    // A well-formed link that the document does not hold gives the same nothing as text that is no
    // address at all.
    EXPECT_EQ(ViewRules::hoveredLink("velmo-link://m1/0", &shown), std::nullopt);
    EXPECT_EQ(ViewRules::hoveredLink("not a url", &shown), std::nullopt);
}

// A report is a list of name, expanded state and kind. The state arrives as a number: 0 is
// collapsed, 1 is expanded and -1 means the control has no such state, which becomes nullopt.
TEST(MailWebViewRules, AFocusReportNamesAControlOnlyWithANameAndAKnownState) {
    using List = ScriptValue::List;
    using Control = ViewRules::PageControl;
    using Kind = Control::Kind;
    const auto report = [](std::string name, double expanded, std::string kind) {
        return ScriptValue{List{{std::move(name)}, {expanded}, {std::move(kind)}}};
    };
    EXPECT_EQ(ViewRules::focusedControl(report("Show quoted text", 0, "button")),
              (Control{"Show quoted text", false, Kind::button}));
    EXPECT_EQ(ViewRules::focusedControl(report("Hide quoted text", 1, "button")),
              (Control{"Hide quoted text", true, Kind::button}));
    EXPECT_EQ(ViewRules::focusedControl(report("Read the story", -1, "link")),
              (Control{"Read the story", std::nullopt, Kind::link}));
    // A kind that is neither "button" nor "link" still names a control, as Kind::other; only a
    // missing name or a wrong shape discards the report.
    EXPECT_EQ(ViewRules::focusedControl(report("Search", -1, "")), (Control{"Search", std::nullopt, Kind::other}));
    EXPECT_EQ(ViewRules::focusedControl(report("", -1, "")), std::nullopt);
    // Wrong shapes from here on: too few entries, a number as the name, a number as the kind, and
    // a bare text instead of a list.
    EXPECT_EQ(ViewRules::focusedControl({List{{std::string("one")}, {-1.0}}}), std::nullopt);
    EXPECT_EQ(ViewRules::focusedControl({List{{1.0}, {0.0}, {std::string("link")}}}), std::nullopt);
    EXPECT_EQ(ViewRules::focusedControl({List{{std::string("one")}, {-1.0}, {1.0}}}), std::nullopt);
    EXPECT_EQ(ViewRules::focusedControl({std::string("one")}), std::nullopt);
}

ScriptValue list(ScriptValue::List items) { return {std::move(items)}; }

TEST(MailWebViewRules, ReadsPageQueryAnswersAndEmptyOnAnythingElse) {
    EXPECT_EQ(ViewRules::contentHeight(ScriptValue{240.0}), 240.0);
    EXPECT_EQ(ViewRules::contentHeight(ScriptValue{std::string("240")}), 0.0);
    EXPECT_EQ(ViewRules::contentHeight(std::nullopt), 0.0);
    // A size takes exactly two numbers. A third entry or a boolean gives the empty size, so true
    // is not read as 1.
    EXPECT_EQ(ViewRules::contentSize(list({{800.0}, {600.0}})), (ContentSize{800, 600}));
    EXPECT_EQ(ViewRules::contentSize(list({{800.0}, {600.0}, {1.0}})), ContentSize{});
    EXPECT_EQ(ViewRules::contentSize(list({{800.0}, {true}})), ContentSize{});

    const RenderedDocument shown = twoMessages();
    const ScriptValue frames = list({
        list({{std::string("m1")}, {10.0}, {50.0}}),
        list({{std::string("m7")}, {60.0}, {20.0}}),  // a key the page does not hold
        list({{std::string("m0")}, {80.0}}),          // too short
        list({{7.0}, {80.0}, {5.0}}),                 // a key that is no text
        list({{std::string("m0")}, {90.0}, {30.0}}),
    });
    // The frames keep the order of the answer, not that of the document, and carry message ids in
    // place of page keys. The three unusable lists are skipped without losing the two good ones.
    EXPECT_EQ(ViewRules::messageFrames(frames, &shown),
              (std::vector<MessageFrame>{{"msg-b", 10, 50}, {"msg-a", 90, 30}}));
    const std::hash<MessageFrame> hash;
    EXPECT_EQ(hash({"msg-b", 10, 50}), hash({"msg-b", 10, 50}));
    // Swapping the two numbers must change the hash here, which a plain sum or XOR of the fields
    // would not do.
    EXPECT_NE(hash({"msg-b", 10, 50}), hash({"msg-b", 50, 10}));
    EXPECT_TRUE(ViewRules::messageFrames(frames, nullptr).empty());
    // An entry that is no list at all discards the whole answer, even the good frame before it,
    // whereas a malformed list above costs only itself.
    EXPECT_TRUE(ViewRules::messageFrames(list({list({{std::string("m0")}, {1.0}, {2.0}}), {3.0}}), &shown).empty());
    EXPECT_TRUE(ViewRules::messageFrames(ScriptValue{4.0}, &shown).empty());
}

TEST(MailWebViewRules, ScrollsOnlyToMessagesOfTheShownPage) {
    const RenderedDocument shown = twoMessages();
    EXPECT_EQ(ViewRules::scrollToMessageScript(&shown, "msg-x", true), std::nullopt);
    EXPECT_EQ(ViewRules::scrollToMessageScript(nullptr, "msg-b", true), std::nullopt);
    // The caller names the message by id and the script looks for its page key, here m1. The whole
    // text is compared, so a change of spacing in the script fails too.
    EXPECT_EQ(ViewRules::scrollToMessageScript(&shown, "msg-b", false),
              "(function () {\n"
              "  var article = document.querySelector('article[data-velmo-message=\"m1\"]');\n"
              "  if (article) { article.scrollIntoView({ block: 'start', behavior: 'instant' }); }\n"
              "  return 0;\n"
              "})()");
    EXPECT_NE(ViewRules::scrollToMessageScript(&shown, "msg-b", true)->find("'smooth'"), std::string::npos);
}

TEST(MailWebViewRules, ForwardsMostlyVerticalScrollsOnlyWhenAsked) {
    // The last two arguments are compared by size without their sign: 2 and -2 tie and are
    // forwarded, while -3 against 2 is mostly sideways and stays.
    EXPECT_TRUE(ViewRules::forwardsScroll(true, 2, -2));  // a tie goes out
    EXPECT_TRUE(ViewRules::forwardsScroll(true, 0, 1));
    EXPECT_FALSE(ViewRules::forwardsScroll(true, -3, 2));
    EXPECT_FALSE(ViewRules::forwardsScroll(false, 0, 1));
}

}  // namespace
}  // namespace velmo
