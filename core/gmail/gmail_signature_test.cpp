#include "core/gmail/gmail_signature.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/html_plain_text.hpp"
#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

TEST(GmailSignature, ConvertsHTMLToPlainText) {
    const struct {
        const char* name;
        std::string_view html;
        std::string_view expected;
    } cases[] = {
        {"paragraphs are lines", "<p>Dudu</p><p>Team</p>", "Dudu\nTeam"},
        {"a line break between paragraphs is one blank line", "<p>Dudu</p><br><p>Team</p>", "Dudu\n\nTeam"},
        {"tags in any case, self-closing br", "<DIV>Dudu<BR/>Team</Div>", "Dudu\nTeam"},
        {"opening block tags add nothing", "Dudu<div>Team", "DuduTeam"},
        {"other tags vanish", "<b>Du</b><span style=\"x\">du</span>", "Dudu"},
        {"entities", "x&amp;y&nbsp;z &#x41;&#66; &#X43;&#+68;", "x&y z AB CD"},
        {"named entities are case-sensitive", "&AMP; &hellip; &mdash;", "&AMP; \u2026 \u2014"},
        {"unknown entity stays as written", "Tom &bogus; Jerry", "Tom &bogus; Jerry"},
        {"no semicolon within ten characters", "AT&T and so on;", "AT&T and so on;"},
        {"a name of nine characters still decodes", "&#x0000041;", "A"},
        {"one character further it does not", "&#x00000041;", "&#x00000041;"},
        {"surrogate and out-of-range references", "&#xD800; &#x110000; &#; &#x;", "&#xD800; &#x110000; &#; &#x;"},
        {"style and script are dropped with their content",
         "<style>p{color:red}</style>Hi<SCRIPT type=x>alert(1)</script >!", "Hi!"},
        {"a skipped tag that is never closed drops only itself", "<title>Sig", "Sig"},
        {"each skipped element ends at the next closing tag", "<style>x</style>y<STYLE>z</Style>w<style>a<style>b</style>c",
         "ywc"},
        {"skipped elements of different names", "<style>a<title>b</title>c", "ac"},
        {"a closing tag without its >", "<style>a</style", "a"},
        {"an unclosed < ends the text", "Dudu <b class=", "Dudu"},
        {"line breaks in the source are spaces", "Dudu\r\nTeam\nand\u2028co", "Dudu Team and co"},
        {"white space folds within a line", "  a \t\u00A0 b  ", "a b"},
        {"runs of blank lines become one, none at the ends",
         "<br><br>Dudu<br><br><br><br>Team<br><br>", "Dudu\n\nTeam"},
        {"text outside ASCII is kept", "<p>Gr\u00FC\u00DFe</p>&copy; Ren\u00E9", "Gr\u00FC\u00DFe\n\u00A9 Ren\u00E9"},
        {"ill-formed UTF-8 is repaired", "A\xFF" "B", "A\uFFFDB"},
        {"only tags give empty text", "<div><br></div>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailSignature::plainText(c.html), c.expected);
    }
}

// A signature reads references by the one table the stored text of a message reads them by.
TEST(GmailSignature, DecodesTheNamesStoredTextDecodes) {
    const struct {
        std::string_view html;
        std::string_view expected;
    } cases[] = {
        {"caf&eacute; &aacute;rbol &check; &times;", "caf\u00E9 \u00E1rbol \u2713 \u00D7"},
        {"&frac12;&rarr;&euro;&hellip;", "\u00BD\u2192\u20AC\u2026"},
        {"a&nbsp;&nbsp;b&emsp;c", "a b\u2003c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(GmailSignature::plainText(c.html), c.expected);
        EXPECT_EQ(plainText(c.html), c.expected);
    }
}

GmailSendAs signatureIdentity(std::string email, bool primary, bool isDefault, std::optional<std::string> signature) {
    return GmailSendAs{.sendAsEmail = std::move(email), .displayName = std::nullopt, .signature = std::move(signature),
                       .isPrimary = primary, .isDefault = isDefault, .replyToAddress = std::nullopt,
                       .verificationStatus = std::nullopt};
}

TEST(GmailSignature, PicksThePrimaryThenTheDefaultIdentityWithText) {
    const struct {
        const char* name;
        std::vector<GmailSendAs> identities;
        std::optional<std::string> expected;
    } cases[] = {
        {"primary of only tags, default with text",
         {signatureIdentity("ann@example.com", true, false, "<div><br></div>"),
          signatureIdentity("alias@example.com", false, true, "<p>Ann &amp; Co</p>")},
         "Ann & Co"},
        {"primaries before defaults whatever the order",
         {signatureIdentity("alias@example.com", false, true, "Alias"),
          signatureIdentity("ann@example.com", true, true, "Ann")},
         "Ann"},
        {"identities neither primary nor default are not asked",
         {signatureIdentity("other@example.com", false, false, "Other"),
          signatureIdentity("ann@example.com", true, false, std::nullopt)},
         std::nullopt},
        {"no identities", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailSignature::plainText(c.identities), c.expected);
    }
}

TEST(GmailSignature, AnIdentityIsVerifiedWhenPrimaryOrAccepted) {
    const auto bare = decodeGmailRecord<GmailSendAs>(R"({"sendAsEmail":"ann@example.com"})");
    EXPECT_EQ(bare, (GmailSendAs{.sendAsEmail = "ann@example.com", .displayName = {}, .signature = {}, .isPrimary = {},
                                 .isDefault = {}, .replyToAddress = {}, .verificationStatus = {}}));
    EXPECT_FALSE(bare.isVerified());
    EXPECT_TRUE(decodeGmailRecord<GmailSendAs>(R"({"sendAsEmail":"a@x","isPrimary":true,"verificationStatus":"pending"})")
                    .isVerified());
    EXPECT_TRUE(decodeGmailRecord<GmailSendAs>(R"({"sendAsEmail":"a@x","verificationStatus":"accepted"})").isVerified());
    EXPECT_FALSE(decodeGmailRecord<GmailSendAs>(R"({"sendAsEmail":"a@x","isPrimary":false,"verificationStatus":"Accepted"})")
                     .isVerified());
}

}  // namespace
}  // namespace velmo
