#include "core/content/link_tracking.hpp"
#include "tools/test-main/test_size.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {
namespace {

using namespace std::string_view_literals;

// Percent-encodes everything but unreserved characters, as a redirector writes its target.
std::string encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return out;
}

Url linkTrackingLink(const std::string& text) {
    auto url = Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(Url{});
}

const std::string kSafeLink =
    "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fexample.com%2Fdoc%3Fa%3D1"
    "&data=05%7C01&reserved=0&utm_source=x";
const std::string kFinal = "https://example.com/final";
// The innermost of five nested redirectors, and the four around it.
const std::string kFifth = "https://out.reddit.com/t3_x?url=" + encoded(kFinal) + "&utm_campaign=c";
const std::string kFourth = "https://l.instagram.com/?u=" + encoded(kFifth);
const std::string kThird = "https://www.youtube.com/redirect?q=" + encoded(kFourth);
const std::string kSecond = "https://slack-redir.net/link?url=" + encoded(kThird);
const std::string kFirst = "https://www.google.com/url?q=" + encoded(kSecond);

struct LinkTrackingCase {
    const char* name = "";
    std::string link = {};
    std::string url = {};  // the expected cleaned link; empty when the link comes back unchanged
    std::vector<std::string> removed = {};
    std::vector<std::string> unwrapped = {};
    std::optional<std::string> scanned = {};
    bool pixel = false;
};

TEST(LinkTracking, CleansAndRecognisesEachCase) {
    const std::string target = encoded("https://example.com/a");
    const LinkTrackingCase cases[] = {
        // Tracking parameters
        {.name = "campaign parameters removed, others kept",
         .link = "https://shop.example.com/item?id=7&utm_source=news&utm_medium=mail",
         .url = "https://shop.example.com/item?id=7",
         .removed = {"utm_source", "utm_medium"}},
        {.name = "names reported in their own spelling",
         .link = "https://example.com/?UTM_Source=a&x=1&FBCLID=b",
         .url = "https://example.com/?x=1",
         .removed = {"UTM_Source", "FBCLID"}},
        {.name = "percent-encoded name compared decoded",
         .link = "https://example.com/?%75tm_%43ampaign=a&ref=b",
         .url = "https://example.com/?ref=b",
         .removed = {"utm_Campaign"}},
        {.name = "name prefixes",
         .link = "https://example.com/?pk_campaign_x=1&mtm_kwd=2&pk_cid=3",
         .url = "https://example.com/?pk_cid=3",
         .removed = {"pk_campaign_x", "mtm_kwd"}},
        {.name = "newsletter tool names, repeated names repeated",
         .link = "https://example.com/?_hsenc=p&a=b&mc_eid=1&_hsenc=q&ck_subscriber_id=5",
         .url = "https://example.com/?a=b",
         .removed = {"_hsenc", "mc_eid", "_hsenc", "ck_subscriber_id"}},
        {.name = "kept items stay exactly as encoded",
         .link = "https://example.com/s?q=caf%C3%A9+au%20lait&gclid=9&sort=a%2Cb&flag",
         .url = "https://example.com/s?q=caf%C3%A9+au%20lait&sort=a%2Cb&flag",
         .removed = {"gclid"}},
        {.name = "only tracking items leave no question mark",
         .link = "https://example.com/page?utm_source=x&fbclid=y#top",
         .url = "https://example.com/page#top",
         .removed = {"utm_source", "fbclid"}},
        {.name = "near-miss names kept", .link = "https://example.com/?utm=1&gclid_x=2&xfbclid=3&id=4"},
        {.name = "mailto without tracking unchanged", .link = "mailto:ann@example.com?subject=Hello%20there"},
        {.name = "javascript link unchanged", .link = "javascript:alert(1)"},

        // Redirectors: every rule and host
        {.name = "google: unusable q, usable url",
         .link = "https://www.google.com/url?q=javascript:alert(1)&url=" + target + "&sa=D",
         .url = "https://example.com/a",
         .unwrapped = {"www.google.com"}},
        {.name = "google: nothing usable keeps the link, stripped",
         .link = "https://www.google.com/url?q=javascript:alert(1)&utm_source=x",
         .url = "https://www.google.com/url?q=javascript:alert(1)",
         .removed = {"utm_source"}},
        {.name = "google: only the first item of a name is tried",
         .link = "https://www.google.com/url?q=notalink&q=" + target},
        {.name = "google: regional host, target stripped after unwrapping",
         .link = "https://www.google.co.uk/url?q=" + encoded("https://example.com/?id=1&utm_source=g"),
         .url = "https://example.com/?id=1",
         .removed = {"utm_source"},
         .unwrapped = {"www.google.co.uk"}},
        {.name = "google: host without www, /link, upper case",
         .link = "https://Google.COM.AU/link?url=" + target,
         .url = "https://example.com/a",
         .unwrapped = {"google.com.au"}},
        {.name = "google: label too long", .link = "https://www.google.evil.com/url?q=" + target},
        {.name = "google: another subdomain", .link = "https://mail.google.com/url?q=" + target},
        {.name = "google: path not a redirect", .link = "https://www.google.com/search?q=" + target},
        {.name = "facebook", .link = "https://l.facebook.com/l.php?u=" + target + "&h=AT0",
         .url = "https://example.com/a", .unwrapped = {"l.facebook.com"}},
        {.name = "facebook mobile", .link = "https://lm.facebook.com/l.php?u=" + target,
         .url = "https://example.com/a", .unwrapped = {"lm.facebook.com"}},
        {.name = "facebook: other path", .link = "https://l.facebook.com/other?u=" + target},
        {.name = "instagram", .link = "https://l.instagram.com/?u=" + target + "&e=AT1",
         .url = "https://example.com/a", .unwrapped = {"l.instagram.com"}},
        {.name = "threads", .link = "https://l.threads.net/?u=" + target,
         .url = "https://example.com/a", .unwrapped = {"l.threads.net"}},
        {.name = "threads, second host", .link = "https://l.threads.com/?u=" + target,
         .url = "https://example.com/a", .unwrapped = {"l.threads.com"}},
        {.name = "linkedin", .link = "https://www.linkedin.com/redir/redirect?url=" + target,
         .url = "https://example.com/a", .unwrapped = {"www.linkedin.com"}},
        {.name = "linkedin without www, trailing slash", .link = "https://linkedin.com/redir/redirect/?url=" + target,
         .url = "https://example.com/a", .unwrapped = {"linkedin.com"}},
        {.name = "youtube", .link = "https://www.youtube.com/redirect?event=x&q=" + target,
         .url = "https://example.com/a", .unwrapped = {"www.youtube.com"}},
        {.name = "youtube without www", .link = "https://youtube.com/redirect?q=" + target,
         .url = "https://example.com/a", .unwrapped = {"youtube.com"}},
        {.name = "youtube: path only beginning like the redirect", .link = "https://www.youtube.com/redirects?q=" + target},
        {.name = "slack", .link = "https://slack-redir.net/link?url=" + target,
         .url = "https://example.com/a", .unwrapped = {"slack-redir.net"}},
        {.name = "reddit", .link = "https://out.reddit.com/t3_abc?url=" + target + "&token=z",
         .url = "https://example.com/a", .unwrapped = {"out.reddit.com"}},
        {.name = "steam, url", .link = "https://steamcommunity.com/linkfilter/?url=" + target,
         .url = "https://example.com/a", .unwrapped = {"steamcommunity.com"}},
        {.name = "steam, u", .link = "https://steamcommunity.com/linkfilter?u=" + target,
         .url = "https://example.com/a", .unwrapped = {"steamcommunity.com"}},
        {.name = "skimlinks", .link = "https://go.skimresources.com/?id=1X2&url=" + target,
         .url = "https://example.com/a", .unwrapped = {"go.skimresources.com"}},
        {.name = "awin, ued", .link = "https://www.awin1.com/cread.php?awinmid=1&awinaffid=2&ued=" + target,
         .url = "https://example.com/a", .unwrapped = {"www.awin1.com"}},
        {.name = "awin, p", .link = "https://www.awin1.com/cread.php?awinmid=1&p=" + target,
         .url = "https://example.com/a", .unwrapped = {"www.awin1.com"}},

        // Redirect targets
        {.name = "target with surrounding space and line break",
         .link = "https://l.facebook.com/l.php?u=%20" + target + "%0A",
         .url = "https://example.com/a",
         .unwrapped = {"l.facebook.com"}},
        {.name = "ftp target refused",
         .link = "https://l.facebook.com/l.php?u=" + encoded("ftp://files.example.com/a")},
        {.name = "target without host refused", .link = "https://out.reddit.com/x?url=" + encoded("https:/example.com")},
        {.name = "target with empty host refused", .link = "https://out.reddit.com/x?url=" + encoded("https:///a")},
        {.name = "target whose IP literal hides markup behind a NUL refused",
         .link = "https://out.reddit.com/x?url=" + encoded("https://[::1\0<img src=x onerror=alert(1)>]/"sv)},
        {.name = "five nested redirectors: four unwrapped, the fifth stripped",
         .link = kFirst,
         .url = "https://out.reddit.com/t3_x?url=" + encoded(kFinal),
         .removed = {"utm_campaign"},
         .unwrapped = {"www.google.com", "slack-redir.net", "www.youtube.com", "l.instagram.com"}},

        // Security scanners
        {.name = "safe link kept whole with its destination",
         .link = kSafeLink,
         .scanned = "https://example.com/doc?a=1"},
        {.name = "safe link without a destination kept whole",
         .link = "https://nam02.safelinks.protection.outlook.com/?data=1&utm_source=x"},
        {.name = "redirector to a safe link",
         .link = "https://www.google.com/url?q=" + encoded(kSafeLink),
         .url = kSafeLink,
         .unwrapped = {"www.google.com"},
         .scanned = "https://example.com/doc?a=1"},
        {.name = "fourth unwrap reaching a safe link reads no destination",
         .link = "https://www.google.com/url?q=" +
                 encoded("https://slack-redir.net/link?url=" +
                         encoded("https://www.youtube.com/redirect?q=" +
                                 encoded("https://l.instagram.com/?u=" + encoded(kSafeLink)))),
         .url = kSafeLink,
         .unwrapped = {"www.google.com", "slack-redir.net", "www.youtube.com", "l.instagram.com"}},
        {.name = "url defense v3",
         .link = "https://urldefense.com/v3/__https://example.com/report?id=4__;!!AbC!xYz$",
         .scanned = "https://example.com/report?id=4"},
        {.name = "url defense v3 with replaced characters",
         .link = "https://urldefense.com/v3/__https://example.com/a*b__;JQ!!AbC$"},
        {.name = "url defense v2",
         .link = "https://urldefense.proofpoint.com/v2/url?u=https-3A__example.com_path_page-3Fx-3D1&d=DwMFaQ&utm_source=x",
         .scanned = "https://example.com/path/page?x=1"},
        {.name = "url defense v2 with a broken escape", .link = "https://urldefense.proofpoint.com/v2/url?u=https-3A__example.com-ZZ"},

        // Open-tracking pixels
        {.name = "pixel path in any case on any host", .link = "https://news.example.org/email/OPEN?id=3", .pixel = true},
        {.name = "pixel path percent-encoded", .link = "https://news.example.org/img/pixel%2Egif", .pixel = true},
        {.name = "pixel path fragment mid-path", .link = "https://m.example.net/e/o/abc", .pixel = true},
        {.name = "tracking host", .link = "https://t.yesware.com/t/abc/123.png", .pixel = true},
        {.name = "tracking host in upper case", .link = "https://MAILFOOGAE.appspot.com/t?sender=a", .pixel = true},
        {.name = "subdomain of a tracking host", .link = "https://eu.mailtrack.io/trace/mail/abc.png", .pixel = true},
        {.name = "host ending in a tracker's name without a dot", .link = "https://notmailtrack.io/logo.png"},
        {.name = "ordinary image", .link = "https://cdn.example.com/images/logo.png"},
        {.name = "image without host", .link = "data:image/gif;base64,R0lGODlhAQABAAAAACw="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Url input = linkTrackingLink(c.link);
        const LinkTracking::Cleaned cleaned = LinkTracking::clean(input);
        EXPECT_EQ(cleaned.url.text(), c.url.empty() ? c.link : c.url);
        EXPECT_EQ(cleaned.removedParameters, c.removed);
        EXPECT_EQ(cleaned.unwrapped, c.unwrapped);
        EXPECT_EQ(cleaned.scannedDestination ? std::optional(cleaned.scannedDestination->text()) : std::nullopt,
                  c.scanned);
        EXPECT_EQ(LinkTracking::isTrackingPixel(input), c.pixel);
    }
}

TEST(LinkTracking, RemovesAParameterAmongAMillionItems) {
    std::string kept = "a=1";
    const int items = bySize(1'200'000, 20'000);
    for (int i = 1; i < items; ++i) kept += "&a=1";
    const LinkTracking::Cleaned cleaned = LinkTracking::clean(linkTrackingLink("https://example.com/?" + kept + "&utm_source=x"));
    EXPECT_EQ(cleaned.url.text(), "https://example.com/?" + kept);
    EXPECT_EQ(cleaned.removedParameters, std::vector<std::string>{"utm_source"});
}

TEST(LinkTracking, CountsOnlyRemovedOrUnwrappedAsChange) {
    EXPECT_TRUE(LinkTracking::clean(linkTrackingLink("https://example.com/?id=7&utm_source=news")).isChanged());
    EXPECT_TRUE(LinkTracking::clean(linkTrackingLink("https://out.reddit.com/x?url=https%3A%2F%2Fexample.com%2F")).isChanged());
    const auto scanned = LinkTracking::clean(linkTrackingLink(kSafeLink));
    EXPECT_TRUE(scanned.scannedDestination.has_value());
    EXPECT_FALSE(scanned.isChanged());
    EXPECT_FALSE(LinkTracking::clean(linkTrackingLink("https://example.com/?id=7")).isChanged());
}

}  // namespace
}  // namespace velmo
