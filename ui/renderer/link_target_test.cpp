/*
 * Feeds written links to LinkTarget::fromHref and LinkTarget::cleaned and compares the URL text
 * and host that come back with the expected ones. One table of hrefs serves twice: first against
 * its own expected results, then, together with generated tricky URLs, against the URL parser of
 * Node.js. That last test sends only URLs that were accepted, one a line, and pairs answers with
 * questions by position, so both lists must keep the same order and length. Where Node.js gives no
 * reading, only that comparison is skipped.
 */
#include "ui/renderer/link_target.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/process/python_tool.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

// Holds a target as plain text, so that a case can state its expectation without parsing a URL,
// and one comparison covers both the exact spelling of the URL and the host.
struct Shown {
    std::string url;
    std::optional<std::string> host;
    bool operator==(const Shown&) const = default;
};

// An empty result means the link was refused, while a Shown with an empty host means it was
// accepted without one, as for mailto. The two must stay distinct, or a refused tel link would
// pass for an accepted one. A plain LinkTarget can be passed too, since it converts to the
// optional.
std::optional<Shown> shown(const std::optional<LinkTarget>& target) {
    if (!target) return std::nullopt;
    return Shown{target->url.text(), target->host};
}

struct HrefCase {
    const char* name;
    std::string href;
    // Empty where the href must be refused.
    std::optional<Shown> expected;
};

const HrefCase kHrefCases[] = {
    {"javascript", "javascript:alert(1)", std::nullopt},
    {"javascript in capitals", " JavaScript:alert(1)", std::nullopt},
    {"data", "data:text/html,<b>x</b>", std::nullopt},
    {"file", "file:///etc/passwd", std::nullopt},
    {"bare fragment", "#top", std::nullopt},
    {"relative path", "/inbox", std::nullopt},
    {"protocol-relative", "//example.com/x", std::nullopt},
    {"empty", " \t\n", std::nullopt},
    {"backslash", "https://example.com\\@evil.com/", std::nullopt},
    {"not a URL", "https://example.com/a b", std::nullopt},
    {"empty host", "https:///x", std::nullopt},
    {"no authority", "https:example.com", std::nullopt},
    {"mailto has no host", "mailto:Ann@Example.com", Shown{"mailto:Ann@Example.com", std::nullopt}},
    {"tel has no host", "tel:+15551234", Shown{"tel:+15551234", std::nullopt}},
    {"scheme in capitals", "HTTP://Example.COM/Path", Shown{"HTTP://Example.COM/Path", "example.com"}},
    {"controls around, line break inside", "\x01 https://example.com/a\nb \r\n",
     Shown{"https://example.com/ab", "example.com"}},
    {"escaped ASCII host is rebuilt", "https://ex%61mple.com/a", Shown{"https://example.com/a", "example.com"}},
    {"escaped non-ASCII host", "https://b%C3%BCcher.de/", std::nullopt},
    {"escaped percent in host", "https://a%25b.com/", std::nullopt},
    {"escaped slash in host", "https://evil.com%2Fgood.com/", std::nullopt},
    {"raw non-ASCII host", "https://bücher.de/", std::nullopt},
    {"punycode host", "https://xn--bcher-kva.de/", Shown{"https://xn--bcher-kva.de/", "xn--bcher-kva.de"}},
    {"user name shows the real host", "https://bank.com@evil.com/", Shown{"https://bank.com@evil.com/", "evil.com"}},
    {"IPv6 literal", "https://[2001:db8::1]:8443/", Shown{"https://[2001:db8::1]:8443/", "[2001:db8::1]"}},
    {"IPv6 literal not in canonical form", "https://[0:0::1]/", std::nullopt},
    {"IPv4 address", "http://192.168.0.1/", Shown{"http://192.168.0.1/", "192.168.0.1"}},
    {"IPv4 address in hexadecimal", "http://0x7f.1/", std::nullopt},
    {"IPv4 address as one number", "http://2130706433/", std::nullopt},
    {"port out of range", "https://example.com:65536/", std::nullopt},
    {"link of 8,192 bytes", "https://h/" + std::string(8'182, 'p'),
     Shown{"https://h/" + std::string(8'182, 'p'), "h"}},
    {"link of 8,193 bytes", "https://h/" + std::string(8'183, 'p'), std::nullopt},
};

TEST(LinkTarget, ParsesOnlyLinksThatOpenWhereTheyShow) {
    for (const auto& c : kHrefCases) EXPECT_EQ(shown(LinkTarget::fromHref(c.href)), c.expected) << c.name;
}

const std::string kUnwrappedIDN = "https://www.google.com/url?q=https%3A%2F%2Fb%25C3%25BCcher.de%2F";

TEST(LinkTarget, CleanedRemovesTrackingAndDropsWhatLosesAPlainHost) {
    const auto tracked = LinkTarget::cleaned("https://shop.example/sale?utm_source=mail&id=7");
    ASSERT_TRUE(tracked);
    EXPECT_EQ(shown(tracked->target), (Shown{"https://shop.example/sale?id=7", "shop.example"}));
    EXPECT_TRUE(tracked->wasTracked);

    const auto unwrapped = LinkTarget::cleaned("https://www.google.com/url?q=https%3A%2F%2FNews.example%2Fa");
    ASSERT_TRUE(unwrapped);
    // Unwrapping keeps the capital in the URL text; only the shown host is lower-cased.
    EXPECT_EQ(shown(unwrapped->target), (Shown{"https://News.example/a", "news.example"}));
    EXPECT_TRUE(unwrapped->wasTracked);

    // The wrapper itself passes; what it hides does not, and the link goes rather than stay tracked.
    ASSERT_TRUE(LinkTarget::fromHref(kUnwrappedIDN));
    EXPECT_EQ(LinkTarget::cleaned(kUnwrappedIDN), std::nullopt);

    // The words utm_source stand in a mail's subject here, so the text must come back unchanged
    // and count as untracked.
    const auto mail = LinkTarget::cleaned("mailto:a@b.example?subject=utm_source");
    ASSERT_TRUE(mail);
    EXPECT_EQ(shown(mail->target), (Shown{"mailto:a@b.example?subject=utm_source", std::nullopt}));
    EXPECT_FALSE(mail->wasTracked);
    EXPECT_EQ(LinkTarget::cleaned("javascript:alert(1)"), std::nullopt);
}

TEST(LinkTarget, ScannedLinkShowsItsDestinationButOpensTheScanner) {
    const std::string scanner = "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2FExample.com%2Fdoc";
    const auto cleaned = LinkTarget::cleaned(scanner);
    ASSERT_TRUE(cleaned);
    // The URL stays the scanner's, while the host is taken from its url parameter and lower-cased.
    // As nothing was removed from the URL, wasTracked stays false.
    EXPECT_EQ(shown(cleaned->target), (Shown{scanner, "example.com"}));
    EXPECT_FALSE(cleaned->wasTracked);

    // A destination without a plain host leaves the scanner's own host shown.
    const std::string hidden = "https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2F0x7f.1%2F";
    const auto kept = LinkTarget::cleaned(hidden);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->target.host, "eur01.safelinks.protection.outlook.com");
}

TEST(LinkTarget, EqualityAndHashCoverURLAndHost) {
    const auto url = *Url::parse("https://a.example/");
    const LinkTarget plain(url);
    EXPECT_EQ(plain.host, "a.example");
    const LinkTarget shownElsewhere(url, "b.example");
    const LinkTarget noHost(url, std::nullopt);
    EXPECT_NE(plain, shownElsewhere);
    EXPECT_NE(plain, noHost);
    // The fourth element derives the host a.example from the URL and so equals the first; four
    // insertions leave three elements. This needs equal targets to hash alike as well as compare
    // equal.
    const std::unordered_set<LinkTarget> targets = {plain, shownElsewhere, noHost, LinkTarget(url)};
    EXPECT_EQ(targets.size(), 3u);
}

// Links and image sources built to tell URL readers apart: user names and "@" tricks, ports, IP
// literals, escaped and international hosts, each under a few spellings of the scheme.
std::vector<std::string> trickyURLs() {
    const std::vector<std::string> authorities = {
        "good.com@evil.com", "good.com:pw@evil.com", "good.com%40evil.com", "a@b@evil.com", "@evil.com",
        "evil.com#@good.com", "evil.com?@good.com", "evil.com:443", "evil.com:0", "evil.com:65535",
        "evil.com:65536", "evil.com:", "evil.com:00080", "evil.com:99999999999999999999",
        "127.0.0.1", "127.0.0.1.", "0x7f.0.0.1", "0177.0.0.1", "2130706433", "127.1", "256.1.1.1",
        "1.2.3.04", "example.0x", "example.123", "123.example", "[::1]", "[0:0::1]", "[::FFFF:1.2.3.4]",
        "[::ffff:102:304]", "[2001:DB8::]", "[1:0:0:2:0:0:0:3]", "[v1.x]", "[::1]:8080",
        "ex%61mple.com", "EX%41MPLE.COM", "exa%2Emple.com", "a%2Fb.com", "a%3Ab.com", "%30x7f.1",
        "b%C3%BCcher.de", "%E2%80%AEmoc.evil", "xn--bcher-kva.de", "XN--BCHER-KVA.DE", "bücher.de",
        "a!b.com", "a$b.com", "a&b.com", "a'b.com", "a(b).com", "a*b.com", "a+b.com", "a,b.com", "a;b.com",
        "a=b.com", "a~b.com", "a_b.com", "-a.com", "a..com", ".a.com", "a.com.", "EXAMPLE.com",
    };
    std::vector<std::string> urls;
    for (const char* scheme : {"https://", "HTTP://", "http://"}) {
        for (const auto& authority : authorities) urls.push_back(scheme + authority + "/p?q#f");
    }
    // Without a scheme these are refused as links, but the last test also cuts them at "//" to
    // build mailto links from them.
    for (const auto& authority : authorities) urls.push_back("//" + authority + "/i.png");
    return urls;
}

// The WHATWG URL parser of Node.js, which the browser engine follows, read over each URL: its
// scheme and host, or nothing where it refuses the URL. Empty when Node.js is not installed.
std::optional<std::vector<std::optional<std::pair<std::string, std::string>>>> readByWHATWG(
    const std::vector<std::string>& urls) {
    std::string input;
    // The newline separates the questions, so a URL must not contain one. The caller passes parsed
    // text, from which line breaks are already gone: "a\nb" has become "ab".
    for (const auto& url : urls) input += url + "\n";
    ToolResult result;
    try {
        result = runTool("node", {sourceTreePath("tools/whatwg_url_hosts.js")}, input);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (result.exitStatus != 0) return std::nullopt;
    std::vector<std::optional<std::pair<std::string, std::string>>> read;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            // A line without a tab is a refused URL. It still takes an entry, because dropping it
            // would shift each later answer to the wrong URL.
            read.emplace_back();
        } else {
            // The scheme stands before the tab and the host after it; the host may be empty, as
            // for mailto.
            read.emplace_back(std::pair{line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    return read;
}

TEST(LinkTarget, BrowsersOpenTheHostThatIsShown) {
    struct Checked {
        // The href or image source as it was written, used only to name the case in a failure
        // message.
        std::string written;
        std::string scheme;
        std::string url;
        std::string host;
    };
    std::vector<Checked> checked;
    std::vector<std::string> hrefs = trickyURLs();
    for (auto href : trickyURLs()) hrefs.push_back("mailto:" + href.substr(href.find("//") + 2));
    for (const auto& c : kHrefCases) hrefs.push_back(c.href);
    for (const auto& href : hrefs) {
        const auto target = LinkTarget::fromHref(href);
        // A refused href opens nothing, so there is nothing to compare; refusing more than a
        // browser does is no failure here.
        if (!target) continue;
        checked.push_back({"link " + href, asciiLowercased(*target->url.scheme()), target->url.text(), target->host.value_or("")});
    }
    // Image sources show no host, and keep the looser host rule of their own: the ones the
    // resolver's tests accept are checked.
    for (const std::string source : {"//h/x.png", "http://h/x.png", "HTTPS://h/x.png", " https://h/x\t.png ",
                                     "https://user.example:8443/a/b.png?x=1#f", "//[2001:db8::1]/i.png"}) {
        ResourceResolver resolver(RemoteContentPolicy::allowed, "m0");
        const auto resolution = resolver.resolve(source);
        if (const auto* remote = std::get_if<ResourceResolver::Remote>(&resolution)) {
            const auto url = *Url::parse(remote->url);
            checked.push_back({"image " + source, "https", remote->url, lowercased(*url.host())});
        }
    }
    ASSERT_GT(checked.size(), 100u);  // the generated set reaches the parser, not only the refusals

    std::vector<std::string> urls;
    for (const auto& c : checked) urls.push_back(c.url);
    const auto read = readByWHATWG(urls);
    // Comes after the count check above, which therefore holds on machines without Node.js too.
    if (!read) GTEST_SKIP() << "node is not installed";
    // The loop below indexes both lists with one counter, so a missing answer has to end the test
    // before it reads past the end or blames the wrong URL.
    ASSERT_EQ(read->size(), checked.size());
    for (std::size_t i = 0; i < checked.size(); ++i) {
        const auto& c = checked[i];
        // An accepted link that the WHATWG parser refuses is a failure in itself. The loop must
        // move on here, as the empty entry has no scheme or host to read.
        if (!(*read)[i]) {
            ADD_FAILURE() << c.written << " opens nothing";
            continue;
        }
        EXPECT_EQ((*read)[i]->first, c.scheme) << c.written;
        EXPECT_EQ((*read)[i]->second, c.host) << c.written;
    }
}

}  // namespace
}  // namespace velmo
