// Quoted text folded by the whole pass: which quotes fold, where a fold ends, and when the quote
// is the message (nothing read yet, or a forwarded message).
#include <gtest/gtest.h>

#include <string>

#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_sanitizer_checks.hpp"

namespace velmo {
namespace {

// Runs small mails through the whole sanitizer and checks both signs of a fold: the details
// element in bodyHTML and the hasCollapsedQuote flag. The first test compares exact output for
// quotes that fold and lookalikes that do not, the second covers mails whose quote must stay open,
// and the third turns the option off. This literal repeats the opening the sanitizer writes, so
// the two must change together.
const std::string kQuoteFold = "<details class=\"velmo-quote\"><summary></summary>";

SanitizedMessage sanitizedFolded(const std::string& html, bool collapses = true) {
    return HTMLSanitizer({.messageKey = "m0", .collapsesQuotedText = collapses}).sanitize(html);
}

struct QuoteCase {
    const char* name;
    std::string html;
    std::string expected;  // inside the wrapper
};

// The rows also fix where a fold ends. A container's fold closes right after the container, while
// a reply header's runs on to the end of its parent, which is why "after" stands outside the
// details. Class and type are compared without regard to case, yet the class is written back as
// Yahoo_Quoted, and the type attribute is gone from the output although it decided the fold.
TEST(HTMLSanitizerQuotes, FoldsQuotesAfterTextAndEndsEachFoldWhereItsQuoteEnds) {
    const QuoteCase cases[] = {
        {"a reply's quote holds the whole quote div, its inner blockquote not folded again",
         "<div dir='ltr'>Thanks!</div><div class='gmail_quote'>On Monday, A wrote:<blockquote class='gmail_quote'>Hi"
         "</blockquote></div>",
         "<div dir=\"ltr\">Thanks!</div>" + kQuoteFold +
             "<div class=\"gmail_quote\">On Monday, A wrote:<blockquote class=\"gmail_quote\">Hi</blockquote></div>"
             "</details>"},
        {"a class among others, in any case, after any space", "<p>x</p><div class='note\xe2\x80\x83Yahoo_Quoted'>q</div>",
         "<p>x</p>" + kQuoteFold + "<div class=\"note Yahoo_Quoted\">q</div></details>"},
        {"type cite in any case folds", "<p>x</p><blockquote type='CITE'>q</blockquote>",
         "<p>x</p>" + kQuoteFold + "<blockquote>q</blockquote></details>"},
        {"a plain blockquote is not a quote", "<p>x</p><blockquote>q</blockquote>", "<p>x</p><blockquote>q</blockquote>"},
        {"type cite on a div is not a quote", "<p>x</p><div type='cite'>q</div>", "<p>x</p><div>q</div>"},
        {"a reply header folds the rest of its parent",
         "<div><p>Ok</p><div id='divRplyFwdMsg'>From: A</div><div>earlier text</div></div><p>after</p>",
         "<div><p>Ok</p>" + kQuoteFold + "<div id=\"divRplyFwdMsg\">From: A</div><div>earlier text</div></details></div>"
                                    "<p>after</p>"},
        {"a reply header at the top level folds to the end", "<p>Ok</p><div id='appendonsend'></div><p>earlier</p>",
         "<p>Ok</p>" + kQuoteFold + "<div id=\"appendonsend\"></div><p>earlier</p></details>"},
        {"two quotes fold one by one, the nested one inside its fold",
         "<p>x</p><blockquote type=cite>a<blockquote type=cite>b</blockquote></blockquote><p>y</p>"
         "<blockquote type=cite>c</blockquote>",
         "<p>x</p>" + kQuoteFold + "<blockquote>a<blockquote>b</blockquote></blockquote></details><p>y</p>" + kQuoteFold +
             "<blockquote>c</blockquote></details>"},
        {"a quote left open is closed with its fold", "<p>x</p><blockquote type=cite>q",
         "<p>x</p>" + kQuoteFold + "<blockquote>q</blockquote></details>"},
        {"the mail's own details are not folds", "<p>x</p><details><summary>s</summary>d</details>",
         "<p>x</p><div><div>s</div>d</div>"},
    };
    for (const auto& c : cases) {
        const SanitizedMessage message = sanitizedFolded(c.html);
        EXPECT_EQ(insideBodyWrapper(message.bodyHTML), c.expected) << c.name;
        // The expected flag is derived from the expected HTML, so a row cannot ask for a fold and
        // forget the flag.
        EXPECT_EQ(message.hasCollapsedQuote, c.expected.find(kQuoteFold) != std::string::npos) << c.name;
    }
}

TEST(HTMLSanitizerQuotes, LeavesTheQuoteOpenWhenNothingWasReadOrTheMessageIsForwarded) {
    // At 390 bytes the filler stays within the look-ahead of 400, so the text token after it is
    // still read and its marker counts. With 401 bytes, as further down, the next token starts too
    // late and the quote folds.
    const std::string filler(390, 'f');
    // The first two rows have no visible text before the quote; spaces, line feeds and &nbsp; do
    // not count as read. In the third the marker stands before the quote. In the fifth it stands
    // after the quote's end tag, since the look-ahead does not stop where the quote does.
    const std::string cases[] = {
        "<div class='gmail_quote'>On Monday, A wrote:<blockquote>Hi</blockquote></div>",
        " \n&nbsp;<blockquote type=cite>only blank text before</blockquote>",
        "<p>---------- Forwarded message ---------</p><div class='gmail_quote'>From: A</div>",
        "<p>see below</p><blockquote type=cite><b>" + filler + "</b>Begin forwarded message:</blockquote>",
        "<p>see below</p><blockquote type=cite></blockquote><p>Weitergeleitete Nachricht</p>",
        // Lowered as the reader sees it, and found across the tags that split it.
        "<p>see below</p><blockquote type=cite>MESSAGE TRANSF\xc3\x89R\xc3\x89</blockquote>",
        "<p>see below</p><blockquote type=cite>Weiter<b>geleitete</b> <i>N</i>achricht</blockquote>",
        // The token that crosses 400 bytes is read whole.
        "<p>see below</p><blockquote type=cite>" + std::string(399, 'f') + std::string(1000, ' ') +
            "forwarded message</blockquote>",
    };
    for (const auto& html : cases) {
        EXPECT_FALSE(sanitizedFolded(html).hasCollapsedQuote) << html;
        // A details element of the mail's own is written as a div, so a "<details" found here can
        // only be a fold.
        EXPECT_EQ(sanitizedFolded(html).bodyHTML.find("<details"), std::string::npos) << html;
    }
    // A marker past the look-ahead, or only in a tag, does not keep the quote open.
    EXPECT_TRUE(sanitizedFolded("<p>x</p><blockquote type=cite>" + std::string(401, 'f') + "<b>forwarded message</b></blockquote>")
                    .hasCollapsedQuote);
    // The look-ahead joins text tokens only, so an attribute value never reaches the marker
    // search.
    EXPECT_TRUE(sanitizedFolded("<p>x</p><blockquote type=cite title='forwarded message'>q</blockquote>").hasCollapsedQuote);
}

// The mail holds a container and a reply header, both after visible text, so with the option on
// there would be something to fold.
TEST(HTMLSanitizerQuotes, WritesNoFoldWhenAskedNotTo) {
    const std::string html =
        "<div>Thanks!</div><div class='gmail_quote'>On Monday, A wrote:<blockquote type=cite>Hi</blockquote></div>"
        "<p>Ok</p><div id='divRplyFwdMsg'>From: A</div>";
    const SanitizedMessage message = sanitizedFolded(html, false);
    EXPECT_EQ(insideBodyWrapper(message.bodyHTML),
              "<div>Thanks!</div><div class=\"gmail_quote\">On Monday, A wrote:<blockquote>Hi</blockquote></div>"
              "<p>Ok</p><div id=\"divRplyFwdMsg\">From: A</div>");
    EXPECT_FALSE(message.hasCollapsedQuote);
}

}  // namespace
}  // namespace velmo
