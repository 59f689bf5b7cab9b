#include "platform/url/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {
namespace {

using namespace std::string_view_literals;

using Text = std::optional<std::string>;

TEST(Url, SplitsComponentsExactlyAsWritten) {
    const struct {
        const char* name;
        std::string text;
        UrlComponents expected;
    } cases[] = {
        {"every component", "HTTPS://ann:pw@Example.COM:8080/a%20b/c?x=1&y#frag",
         {"HTTPS", "ann:pw", "Example.COM", "8080", "/a%20b/c", "x=1&y", "frag"}},
        {"no authority", "mailto:ann@example.com?subject=Hi", {"mailto", {}, {}, {}, "ann@example.com", "subject=Hi", {}}},
        {"empty host", "file:///tmp/x", {"file", {}, "", {}, "/tmp/x", {}, {}}},
        {"empty port", "http://a:/", {"http", {}, "a", "", "/", {}, {}}},
        {"network-path reference", "//example.com/p", {{}, {}, "example.com", {}, "/p", {}, {}}},
        {"IPv6 literal", "http://[2001:db8::7]:80/", {"http", {}, "[2001:db8::7]", "80", "/", {}, {}}},
        {"IPvFuture literal", "http://[v1.fe80::a+en1]/", {"http", {}, "[v1.fe80::a+en1]", {}, "/", {}, {}}},
        {"empty query and fragment", "/p?#", {{}, {}, {}, {}, "/p", "", ""}},
        {"colon after the first segment", "a/b:c", {{}, {}, {}, {}, "a/b:c", {}, {}}},
        {"empty reference", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->components(), c.expected);
        EXPECT_EQ(url->text(), c.text);
        EXPECT_EQ(Url::fromComponents(c.expected), url);
    }
}

TEST(Url, RefusesTextOutsideTheGrammar) {
    const struct {
        const char* name;
        std::string_view text;
    } cases[] = {
        {"surrounding space", " https://example.com/"},
        {"inner space", "https://example.com/a b"},
        {"line break", "https://example.com/\n"},
        {"non-ASCII host", "https://b\xC3\xBC" "cher.example/"},
        {"angle brackets", "https://example.com/<x>"},
        {"malformed escape", "https://example.com/%zz"},
        {"cut escape", "https://example.com/%4"},
        {"scheme starting with a digit", "1http://example.com/"},
        {"colon in a relative first segment", ":path"},
        {"port with a letter", "http://example.com:8o/"},
        {"two at signs", "http://a@b@example.com/"},
        {"unclosed IP literal", "http://[::1/"},
        {"bad IPv6 literal", "http://[1:2:3]/"},
        {"text after an IP literal", "http://[::1]x/"},
        {"NUL ending an IP literal", "http://[::\0]/"sv},
        {"NUL hiding markup in an IP literal", "http://[::1\0<img src=x onerror=alert(1)>]/"sv},
        {"second number sign", "https://example.com/#a#b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Url::parse(c.text).has_value());
    }
}

TEST(Url, DecodesHostPathAndQueryItems) {
    const auto url = Url::parse("https://ex%61mple.com/a%20b%2Fc/%FF?n%61me=v%20w&flag&=x&e=&plus=a+b");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->percentEncodedHost(), "ex%61mple.com");
    EXPECT_EQ(url->path(), "/a b/c/\xEF\xBF\xBD");  // a byte that is not UTF-8 is repaired
    EXPECT_EQ(url->percentEncodedPath(), "/a%20b%2Fc/%FF");
    const std::vector<UrlQueryItem> encoded = {
        {"n%61me", "v%20w"}, {"flag", std::nullopt}, {"", "x"}, {"e", ""}, {"plus", "a+b"}};
    EXPECT_EQ(url->percentEncodedQueryItems(), encoded);
    const std::vector<UrlQueryItem> decoded = {
        {"name", "v w"}, {"flag", std::nullopt}, {"", "x"}, {"e", ""}, {"plus", "a+b"}};
    EXPECT_EQ(url->queryItems(), decoded);
    EXPECT_EQ(Url::parse("https://example.com/a&&b")->percentEncodedQueryItems().size(), 0u);
    EXPECT_EQ(Url::parse("https://example.com/?a&&b")->percentEncodedQueryItems().size(), 3u);
    EXPECT_EQ(Url::parse("https://example.com/?")->percentEncodedQueryItems().size(), 0u);
}

TEST(Url, PercentDecodesOnlyWellFormedUtf8) {
    const struct {
        const char* name;
        const char* text;
        Text expected;
    } cases[] = {
        {"escapes and plain text", "a%20b%2fc", "a b/c"},
        {"two-byte character", "caf%C3%A9", "caf\xC3\xA9"},
        {"four-byte character", "%F0%9F%93%A7", "\xF0\x9F\x93\xA7"},
        {"plus is no space", "a+b", "a+b"},
        {"malformed escape", "%zz", std::nullopt},
        {"lone percent", "100%", std::nullopt},
        {"stray continuation byte", "%80", std::nullopt},
        {"cut sequence", "%C3", std::nullopt},
        {"overlong form", "%C0%AF", std::nullopt},
        {"surrogate", "%ED%A0%80", std::nullopt},
        {"beyond U+10FFFF", "%F4%90%80%80", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(percentDecoded(c.text), c.expected);
    }
}

TEST(Url, RebuildsTheQueryWithoutReencodingItems) {
    const auto url = Url::parse("https://example.com/p?keep=%2F%20x+y&drop=1&flag#part");
    ASSERT_TRUE(url.has_value());
    const auto items = url->percentEncodedQueryItems();

    const auto kept = url->withPercentEncodedQueryItems({items[0], items[2]});
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->text(), "https://example.com/p?keep=%2F%20x+y&flag#part");

    const auto none = url->withPercentEncodedQueryItems({});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->text(), "https://example.com/p#part");
    EXPECT_FALSE(none->percentEncodedQuery().has_value());

    const struct {
        const char* name;
        UrlQueryItem item;
    } refused[] = {
        {"ampersand in a value", {"a", "b&c"}},
        {"ampersand in a name", {"a&b", std::nullopt}},
        {"equals sign in a name", {"a=b", "c"}},
        {"space in a value", {"a", "b c"}},
        {"number sign in a value", {"a", "b#c"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(url->withPercentEncodedQueryItems({c.item}).has_value());
    }
}

TEST(Url, RefusesComponentsThatCannotStandTogether) {
    const struct {
        const char* name;
        UrlComponents components;
    } cases[] = {
        {"port without a host", {"http", {}, {}, "80", "/", {}, {}}},
        {"user without a host", {"http", "ann", {}, {}, "/", {}, {}}},
        {"relative path after a host", {"http", {}, "example.com", {}, "p", {}, {}}},
        {"double slash without a host", {"http", {}, {}, {}, "//p", {}, {}}},
        {"colon in a relative first segment", {{}, {}, {}, {}, "a:b", {}, {}}},
        {"empty scheme", {"", {}, "example.com", {}, "/", {}, {}}},
        {"space in a host", {"http", {}, "exa mple.com", {}, "/", {}, {}}},
        {"NUL in an IP literal", {"http", {}, std::string("[::1\0x]", 7), {}, "/", {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Url::fromComponents(c.components).has_value());
    }
}

}  // namespace
}  // namespace velmo
