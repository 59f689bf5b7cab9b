/*
 * Runs small mails through the tokenizer and the detection together and checks which of them count
 * as dark. The cases pair each place that can declare a dark design with a near miss, such as
 * another meta name, a light query or the same words in plain text. Others pin the limit of the
 * 64-byte window from both sides of the name's colon.
 */
#include "ui/renderer/mail_color_scheme.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(MailColorScheme, FindsADarkDesignOnlyWhereHTMLDeclaresOne) {
    // One more than the 64-byte window, so the window behind "color-scheme" holds nothing but
    // spaces and the colon is never reached.
    const std::string spaces(65, ' ');
    // The two cases with 70 spaces belong together: an unclosed query is passed over, yet the
    // search goes on, so the dark query after it still counts. The "darker" case records that any
    // value containing "dark" is enough.
    const struct {
        const char* name;
        std::string html;
        MailColorScheme scheme;
    } cases[] = {
        {"meta, light dark", R"h(<meta name="color-scheme" content="light dark">)h", MailColorScheme::ownDark},
        {"meta in capitals", R"h(<META NAME="Color-Scheme" CONTENT="Light DARK">)h", MailColorScheme::ownDark},
        {"meta, light only", R"h(<meta name="color-scheme" content="light">)h", MailColorScheme::lightOnly},
        {"meta, content first", R"h(<meta content="dark" name="color-scheme">)h", MailColorScheme::ownDark},
        {"meta, supported", R"h(<meta name="supported-color-schemes" content="light dark">)h", MailColorScheme::ownDark},
        {"meta, other name", R"h(<meta name="theme" content="dark">)h", MailColorScheme::lightOnly},
        {"style text, dark query", "<style>@media (prefers-color-scheme: dark) { a {} }</style>",
         MailColorScheme::ownDark},
        {"style text, light query", "<style>@media (prefers-color-scheme: light) { a {} }</style>",
         MailColorScheme::lightOnly},
        {"style media, empty text", R"h(<style media="(prefers-color-scheme: dark)"></style>)h", MailColorScheme::ownDark},
        {"style attribute property", R"h(<div style="color-scheme: light dark">x</div>)h", MailColorScheme::ownDark},
        {"style attribute plural", R"h(<div style="color-schemes : dark">x</div>)h", MailColorScheme::ownDark},
        {"light-dark in a style attribute", R"h(<p style="color: light-dark(#000, #fff)">x</p>)h",
         MailColorScheme::ownDark},
        {"query not closed within 64", "<style>@media (prefers-color-scheme:" + std::string(70, ' ') + "dark)</style>",
         MailColorScheme::lightOnly},
        {"a later query still counts",
         "<style>@media (prefers-color-scheme:" + std::string(70, ' ') + "light) {} @media (prefers-color-scheme:dark) {}</style>",
         MailColorScheme::ownDark},
        {"65 spaces before the colon", "<div style=\"color-scheme" + spaces + ":dark\">x</div>", MailColorScheme::lightOnly},
        {"white space before the colon", "<div style=\"color-scheme \t\r\n :dark\">x</div>", MailColorScheme::ownDark},
        {"words in text", "<p>color-scheme: dark, light-dark(</p>", MailColorScheme::lightOnly},
        {"words in a script", "<script>var s = 'color-scheme: dark';</script>", MailColorScheme::lightOnly},
        {"darker counts", R"h(<div style="color-scheme: darker">x</div>)h", MailColorScheme::ownDark},
        {"empty", "", MailColorScheme::lightOnly},
    };
    // The name tells which row failed, as the loop goes on after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(MailColorSchemeRule::detect(c.html), c.scheme) << c.name;
    // Calls the token overload directly; the type is spelled out because bare braces would fit
    // both overloads.
    EXPECT_EQ(MailColorSchemeRule::detect(std::vector<HTMLToken>{}), MailColorScheme::lightOnly);
}

}  // namespace
}  // namespace velmo
