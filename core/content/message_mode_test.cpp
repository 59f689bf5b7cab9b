#include "core/content/message_mode.hpp"
#include "platform/text/repeated_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

using MessageModeRule::Input;

TEST(MessageMode, RawValuesAndCaseOrder) {
    EXPECT_EQ(rawValue(MessageMode::conversation), "conversation");
    EXPECT_EQ(rawValue(MessageMode::document), "document");
    EXPECT_EQ(fromRaw<MessageMode>("document"), MessageMode::document);
    EXPECT_EQ(fromRaw<MessageMode>("Document"), std::nullopt);
    const auto cases = allCases<MessageMode>();
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0], MessageMode::conversation);
    EXPECT_EQ(cases[1], MessageMode::document);
}

TEST(MessageModeRule, RecognisesAutomatedSenders) {
    const struct {
        const char* address;
        bool expected;
    } cases[] = {
        {"no-reply@example.com", true},
        {"Do_Not_Reply@example.com", true},
        {"mailer-daemon@example.com", true},
        {"news@example.com", true},
        {"Nicht.Antworten@example.de", true},
        {"dudu.bounce@example.com", true},
        {"NEWSLETTER+promo@example.com", true},
        {"team.updates@example.com", true},
        {"keine-antwort@example.de", true},
        {"newsroom@example.com", false},
        {"info@example.com", false},
        {"ann@noreply.example.com", false},
        {"@noreply@example.com", true},
        {"noreply", true},
        {"no reply", false},
        {"", false},
        {"@@", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(MessageModeRule::isAutomatedSender(c.address), c.expected);
    }
}

TEST(MessageModeRule, DecidesTheModeInRuleOrder) {
    const Input personal{"ann@example.com", 1, false, std::nullopt, std::nullopt};
    const auto with = [&](auto change) {
        Input input = personal;
        change(input);
        return input;
    };
    const struct {
        const char* name;
        Input input;
        MessageMode expected;
    } cases[] = {
        {"personal note without html", personal, MessageMode::conversation},
        {"list-unsubscribe beats a personal sender and plain html",
         with([](Input& i) { i.hasListUnsubscribe = true; i.html = "<p>Hi</p>"; }), MessageMode::document},
        {"precedence bulk, padded", with([](Input& i) { i.precedence = " Bulk "; }), MessageMode::document},
        {"precedence first-class decides nothing", with([](Input& i) { i.precedence = "first-class"; }),
         MessageMode::conversation},
        {"automated sender", with([](Input& i) { i.sender = "no-reply@shop.example"; }), MessageMode::document},
        {"no sender", with([](Input& i) { i.sender = ""; }), MessageMode::conversation},
        {"ten recipients", with([](Input& i) { i.recipientCount = 10; }), MessageMode::conversation},
        {"eleven recipients", with([](Input& i) { i.recipientCount = 11; }), MessageMode::document},
        {"plain html", with([](Input& i) { i.html = "<p>Hi</p>"; }), MessageMode::conversation},
        {"html with a table", with([](Input& i) { i.html = "<p>Hi</p><table><tr><td>1</td></tr></table>"; }),
         MessageMode::document},
        {"empty html counts as none", with([](Input& i) { i.html = ""; }), MessageMode::conversation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageModeRule::mode(c.input), c.expected);
    }
}

TEST(MessageModeRule, ScansHtmlOutsideQuotedHistory) {
    const std::string gmailReply =
        "<div dir=\"ltr\">Thanks!</div><div class=\"gmail_quote\"><div>On Monday Ann wrote:</div>"
        "<div><table><tr><td><img src=\"https://cdn.example.com/logo.png\"></td></tr></table></div></div>"
        "<p>One more thing.</p>";
    const struct {
        const char* name;
        std::string html;
        bool expected;
    } cases[] = {
        {"empty", "", true},
        {"paragraph", "<p>Hi</p>", true},
        {"table outside any quote", "<p>Hi</p><table><tr><td>x</td></tr></table>", false},
        {"upper-case rich element", "<VIDEO SRC=x></VIDEO>", false},
        {"table and remote image inside a gmail quote", gmailReply, true},
        {"table after the gmail quote closes",
         "<div class=\"gmail_quote\"><div><div>old</div></div></div><table></table>", false},
        {"quote class among several classes", "<span class=\"x  gmail_signature\"><table></table></span>Hi", true},
        {"quote class as part of a longer class", "<div class=\"gmail_quote_x\"><table></table></div>", false},
        {"a div quote ends at its own closing tag, not at others",
         "<div class=\"yahoo_quoted\"><blockquote></div><svg></svg>", false},
        {"nested blockquotes around a remote image",
         "<blockquote><blockquote><img src=\"https://x.example/a.png\"></blockquote>"
         "<img src=\"https://x.example/b.png\"></blockquote><p>Own text</p>",
         true},
        {"region ends at the second closing blockquote",
         "<blockquote><blockquote>old</blockquote></blockquote><img src=\"https://x.example/b.png\">", false},
        {"reply marker id ends the scan", "<p>Hi</p><div id=\"divRplyFwdMsg\"></div><table></table>", true},
        {"reply marker id on a span", "<span id='appendonsend'></span><iframe></iframe>", true},
        {"reply marker id on another element decides nothing", "<p id=\"divrplyfwdmsg\"></p><table></table>", false},
        {"data-id is not id", "<div data-id=\"divrplyfwdmsg\"><table></table></div>", false},
        {"width is not id", "<div width=\"divrplyfwdmsg\"><table></table></div>", false},
        {"cid image", "<img src=\"cid:logo\">", true},
        {"protocol-relative image", "<img src=\"//cdn.example.com/x.png\">", false},
        {"http image in capitals", "<IMG SRC=\"HTTP://cdn.example.com/x.png\">", false},
        {"image without source", "<img alt=\"x\">", true},
        {"background image in a style", "<div style=\"background-image: url(a.png)\">Hi</div>", false},
        {"background colour", "<div style=\"background-color: #fff\">Hi</div>", true},
        {"background attribute", "<body background=\"paper.png\">Hi</body>", false},
        {"url( more than 60 characters after background",
         "<div style=\"background-color: red;" + repeatedText(" ", 50) + "x: url(a.png)\">", true},
        {"url( within 60 characters counted as characters, not bytes",
         "<div style=\"background:" + repeatedText("\u00e9", 50) + "url(a.png)\">", false},
        {"url( beyond 60 multi-byte characters",
         "<div style=\"background:" + repeatedText("\u00e9", 61) + "url(a.png)\">", true},
        {"comment hides a table", "<p>Hi</p><!-- <table> -->", true},
        {"unclosed comment ends the scan", "<p>Hi</p><!-- <table>", true},
        {"quoted attribute holds a >", "<div title=\"a>b\" class=\"gmail_quote\"><table></table></div>", true},
        {"unterminated tag runs to the end", "<p>Hi <img src=\"https://x.example/a.png\"", false},
        {"invalid UTF-8 inside a tag", "<p title=\"\xff\xfe\">Hi</p>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageModeRule::isConversationalHTML(c.html), c.expected);
    }
}

TEST(MessageModeRule, ReadsAttributeValues) {
    const struct {
        const char* name;
        std::string_view attribute;
        std::string_view tag;
        std::optional<std::string> expected;
    } cases[] = {
        {"double quoted", "id", "div id=\"x\"", "x"},
        {"single quoted and trimmed", "class", "div class=' a b '", "a b"},
        {"unquoted up to whitespace", "id", "div id=x class=y", "x"},
        {"spaces around the equals sign", "id", "div id = x", "x"},
        {"newline before the name", "id", "div\nid=x", "x"},
        {"nothing after the equals sign", "id", "div id=", ""},
        {"unterminated quote runs to the end", "id", "div id=\"  x  ", "x"},
        {"name without a value", "id", "div id", std::nullopt},
        {"inside a longer name only", "id", "div data-id=\"x\"", std::nullopt},
        {"after a longer name", "id", "div data-id=\"x\" id='y'", "y"},
        {"name at the tag start without equals sign, then a real one", "id", "idiom id=z", "z"},
        {"absent", "src", "img alt=x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageModeRule::attributeValue(c.attribute, c.tag), c.expected);
    }
}

}  // namespace
}  // namespace velmo
