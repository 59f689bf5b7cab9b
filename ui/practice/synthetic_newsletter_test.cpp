/*
 * Checks the generated mail page and the fixed newsletters through their public functions. The
 * page tests search for exact pieces of markup, so changing a style string in the builder can fail
 * them. The newsletter tests walk allCases and need the HTML pages to be present as resources of
 * the library. They also tie the table, the attachments and the pages to each other, which are
 * kept in separate places.
 */
#include "ui/practice/synthetic_newsletter.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view piece) {
    std::size_t found = 0;
    for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) ++found;
    return found;
}

TEST(SyntheticMailHTML, EscapesNameSubjectAndSnippetWhereverTheyStand) {
    // Variant 13 lies beyond the ten colours and wraps to index 3, which is the "#5a3e85" expected
    // below. Name, subject and snippet each hold characters that need escaping.
    const std::string page =
        syntheticMailHTML("Tom & \"Jerry\" <Co>", "news@tj.example.org", 13, "1 < 2 & \"3\"", "Snip <b>", true);
    const std::string name = "Tom &amp; &quot;Jerry&quot; &lt;Co&gt;";
    const std::string subject = "1 &lt; 2 &amp; &quot;3&quot;";
    // The style before the name and the cell end after it pin the match to this one place, as the
    // same name also occurs in the footer.
    EXPECT_NE(page.find("color:#5a3e85;\">" + name + "</td></tr>"), std::string::npos) << "kicker";
    EXPECT_NE(page.find("You receive this because you signed up at " + name + ". <a href=\"https://tj.example.org/"
                        "unsubscribe\""),
              std::string::npos)
        << "footer";
    EXPECT_NE(page.find("<title>" + subject + "</title>"), std::string::npos);
    EXPECT_NE(page.find("serif;color:#1d1d1f;\">" + subject + "</td>"), std::string::npos) << "headline";
    EXPECT_NE(page.find("<img src=\"https://img.tj.example.org/issue/hero.jpg\" width=\"504\" height=\"220\" alt=\"" +
                        subject + "\""),
              std::string::npos);
    EXPECT_NE(page.find("Snip &lt;b&gt;"), std::string::npos);
    // The raw form must be gone from the whole page; a single unescaped use of the name would be
    // found here.
    EXPECT_EQ(page.find("Tom & "), std::string::npos);
    EXPECT_EQ(occurrences(page, "#5a3e85"), 2U) << "kicker and button take the accent";
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"));
    EXPECT_TRUE(page.ends_with("</td></tr></table></td></tr></table></body></html>"));
}

TEST(SyntheticMailHTML, ServicePageHasNoHeroAndNoUnsubscribeLink) {
    const std::string page = syntheticMailHTML("Bank", "alerts@bank.example.com", 0, "Statement", "Ready.", false);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    // The search is case-sensitive and aims at the lower-case path of the link, not at its label
    // "Unsubscribe".
    EXPECT_EQ(page.find("unsubscribe"), std::string::npos);
    EXPECT_NE(page.find("This is a service message from Bank about your account."), std::string::npos);
    // Variant 0 takes the first accent colour, here as the button's background.
    EXPECT_NE(page.find("<a href=\"https://bank.example.com/view\" style=\"display:inline-block;background:#1f5f8b;"),
              std::string::npos);
    EXPECT_NE(page.find(">View details</a>"), std::string::npos);
}

TEST(SyntheticMailHTML, DomainIsTheLastPieceOfTheAddressOrTheExampleDomain) {
    // Covers a plain address, several "@" with one at the end, two inputs without any non-empty
    // piece, and a text without "@", which counts as its own domain.
    const struct {
        const char* address;
        const char* domain;
    } cases[] = {
        {"a@b.example.net", "b.example.net"},
        {"a@b@c.example.net@", "c.example.net"},
        {"", "example.com"},
        {"@@", "example.com"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Asks for a newsletter because a service page has no hero image, and the image host is
        // one of the two places checked.
        const std::string page = syntheticMailHTML("N", c.address, 0, "S", "T", true);
        EXPECT_NE(page.find(std::string("<a href=\"https://") + c.domain + "/view\""), std::string::npos);
        EXPECT_NE(page.find(std::string("https://img.") + c.domain + "/issue/hero.jpg"), std::string::npos);
    }
}

TEST(SyntheticNewsletter, RawValuesRoundTripAndOtherTextsNameNone) {
    for (const auto newsletter : SyntheticNewsletters::allCases) {
        EXPECT_EQ(fromRaw<SyntheticNewsletter>(rawValue(newsletter)), newsletter);
    }
    EXPECT_EQ(fromRaw<SyntheticNewsletter>("04-missing"), std::nullopt);
    // The whole text must match a raw value; the resource's file name with its extension does not.
    EXPECT_EQ(fromRaw<SyntheticNewsletter>("01-retail-sale-remote.html"), std::nullopt);
}

TEST(SyntheticNewsletter, EveryPageIsBuiltIntoTheLibraryWithItsSubject) {
    const auto& pages = SyntheticNewsletters::htmlFixtures();
    for (const auto newsletter : SyntheticNewsletters::allCases) {
        SCOPED_TRACE(rawValue(newsletter));
        const auto page = pages.find(newsletter);
        // Stops the test here when a page is absent, since the next line dereferences the
        // iterator.
        ASSERT_NE(page, pages.end());
        // The subject is searched as it stands in the table, so a page must hold it character for
        // character, and editing one means editing the other.
        EXPECT_NE(page->second.find(SyntheticNewsletters::subject(newsletter)), std::string::npos);
    }
    // The inline page shows every inline file by its content id; the remote one loads from the web.
    const std::string& inlinePage = pages.at(SyntheticNewsletter::saleInline);
    for (const auto& file : SyntheticNewsletters::files(SyntheticNewsletter::saleInline)) {
        // The content id is dereferenced without a check because the files of saleInline are all
        // made by inlineImage(), which sets one.
        EXPECT_NE(inlinePage.find("cid:" + *file.contentID), std::string::npos) << file.name;
    }
    EXPECT_EQ(pages.at(SyntheticNewsletter::saleRemote).find("cid:"), std::string::npos);
    EXPECT_NE(pages.at(SyntheticNewsletter::ownDarkScheme).find("prefers-color-scheme: dark"), std::string::npos);
}

TEST(SyntheticNewsletter, MessageCarriesTheTableRow) {
    const Participant me{"Noor Halvorsen", "noor@example.com"};
    // 12.5 has an exact binary form, so the plain equality check below holds.
    const auto remote = SyntheticNewsletters::message(SyntheticNewsletter::saleRemote, me, 12.5, true);
    const auto inlined = SyntheticNewsletters::message(SyntheticNewsletter::saleInline, me, 0, false);
    EXPECT_EQ(remote.from, inlined.from);
    EXPECT_EQ(remote.text, "Mid-season sale: 30% off everything\n\n30% off everything until Sunday.");
    EXPECT_EQ(remote.text, inlined.text);
    EXPECT_EQ(remote.preview, inlined.preview);
    EXPECT_EQ(remote.to, std::vector<Participant>{me});
    // cc, isFromMe and bodyState are not set by message(), so these checks cover the defaults it
    // relies on.
    EXPECT_TRUE(remote.cc.empty());
    EXPECT_EQ(remote.minutesBeforeNewest, 12.5);
    EXPECT_TRUE(remote.isUnread);
    EXPECT_FALSE(remote.isFromMe);
    EXPECT_EQ(remote.bodyState, MessageBodyState::loaded);
    EXPECT_TRUE(remote.files.empty());
    // Also fails when neither page was read, as both bodies would then be empty and equal.
    EXPECT_NE(remote.html, inlined.html);

    // Must hold before the entries are indexed, so it ends the test on failure.
    ASSERT_EQ(inlined.files.size(), 5U);
    EXPECT_EQ(inlined.files[0], (SyntheticThread::File{"hero-sale.png", "image/png", 48000, "hero-sale@example.com"}));
    EXPECT_TRUE(inlined.files[1].name.starts_with("logo-"));
    EXPECT_EQ(inlined.files[4].contentID, "product-2@example.com");

    const auto invitation = SyntheticNewsletters::message(SyntheticNewsletter::invitation, me, 0, false);
    EXPECT_EQ(invitation.files, (std::vector<SyntheticThread::File>{{"invite.ics", "text/calendar", 1840, std::nullopt}}));
    const auto dark = SyntheticNewsletters::message(SyntheticNewsletter::ownDarkScheme, me, 0, false);
    ASSERT_EQ(dark.files.size(), 2U);
    EXPECT_EQ(dark.files[1], (SyntheticThread::File{"logo-dark-mark.png", "image/png", 6000, "logo-dark-mark@example.com"}));

    for (const auto newsletter : SyntheticNewsletters::allCases) {
        // Lists the newsletters without an unsubscribe header. A newly added one is expected to
        // have the header unless it is named here.
        const bool service = newsletter == SyntheticNewsletter::receipt || newsletter == SyntheticNewsletter::invitation ||
                             newsletter == SyntheticNewsletter::itinerary;
        EXPECT_EQ(SyntheticNewsletters::message(newsletter, me, 0, false).hasListUnsubscribe, !service)
            << rawValue(newsletter);
    }
}

}  // namespace
}  // namespace velmo
