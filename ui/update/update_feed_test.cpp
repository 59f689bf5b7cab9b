/*
 * Checks the feed reader, the version order and the key decoding on small texts built in place.
 * The helpers at the top assemble JSON by joining strings, so a test can put malformed values
 * where a JSON writer would not let it. One test shows that a well-formed item is read, and the
 * next bends that item to show what is refused. Signature checking is not exercised here.
 */
#include "ui/update/update_feed.hpp"

#include <gtest/gtest.h>

#include "ui/update/update_error.hpp"

namespace velmo {
namespace {

// Both arguments go into the JSON unquoted, so `item` may be several items joined by commas or
// something that is no object at all.
std::string feedWithItem(const std::string& item, const std::string& serial = "3") {
    return R"({"serial": )" + serial + R"(, "items": [)" + item + "]}";
}

// The x delimiter is needed because the display version ends in `)"`, which would close a plain
// raw string. The digest mixes cases so that its folding shows.
const std::string kItem = R"x({"version": "1.5", "displayVersion": "1.5 (42)", "url": "https://example.com/v.tar.xz",)x"
                          R"x( "length": 1200, "sha256": "ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789"})x";

// One item as JSON text, its display version and address fixed.
std::string itemOf(const std::string& version, const std::string& length, const std::string& digest) {
    return R"({"version": ")" + version + R"(", "displayVersion": "x", "url": "https://e/v", "length": )" + length +
           R"(, "sha256": ")" + digest + R"("})";
}

}  // namespace

TEST(UpdateFeed, ReadsTheSerialAndItemsAndPicksTheNewest) {
    const auto older = R"({"version": "1.10", "displayVersion": "1.10", "url": "https://example.com/o", "length": 1,)"
                       R"( "sha256": ")" + std::string(64, 'a') + R"("})";
    const UpdateFeed feed = UpdateFeed::parse(feedWithItem(older + ", " + kItem));
    EXPECT_EQ(feed.serial, 3);
    ASSERT_EQ(feed.items.size(), 2U);
    // The expected digest is all lower case although kItem starts it with capitals.
    EXPECT_EQ(feed.items[1], (UpdateFeedItem{"1.5", "1.5 (42)", "https://example.com/v.tar.xz", 1200,
                                             "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"}));
    // 1.10 is newer than 1.5: versions compare by their numbers, not as text.
    EXPECT_EQ(feed.newest()->version, "1.10");
    // The feed is a temporary, so the pointer may be compared here but not followed.
    EXPECT_EQ(UpdateFeed::parse(R"({"serial": 0, "items": []})").newest(), nullptr);
    // The item the refusals below bend, whole.
    EXPECT_EQ(UpdateFeed::parse(feedWithItem(itemOf("1.5", "1", std::string(64, 'a')))).items.size(), 1U);
}

TEST(UpdateFeed, AnythingButAWellFormedFeedIsRefused) {
    // From the "../1.5" case on, each item has one fault and is otherwise whole, so the refusal
    // can be traced to that field. 2000000000 is past the 1 GiB limit of 1073741824, and 63 digits
    // are one short.
    const std::string bad[] = {
        "", "[]", "{", R"({"items": []})", R"({"serial": -1, "items": []})", R"({"serial": 1.5, "items": []})",
        R"({"serial": 1})", R"({"serial": 1, "items": {}})", feedWithItem("3"),
        feedWithItem(R"({"version": "1.5"})"),
        feedWithItem(itemOf("../1.5", "1", std::string(64, 'a'))),
        feedWithItem(itemOf("1..5", "1", std::string(64, 'a'))),
        feedWithItem(itemOf("1.5", "0", std::string(64, 'a'))),
        feedWithItem(itemOf("1.5", "-4", std::string(64, 'a'))),
        feedWithItem(itemOf("1.5", "2000000000", std::string(64, 'a'))),
        feedWithItem(itemOf("1.5", "1", std::string(63, 'a'))),
        feedWithItem(itemOf("1.5", "1", std::string(64, 'g'))),
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        try {
            (void)UpdateFeed::parse(text);
            // Reached only when parse returned, which means the bad text was accepted. An
            // exception of another type escapes the handler and fails the test too.
            ADD_FAILURE() << "read";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code(), UpdateError::Code::feedUnreadable);
            EXPECT_TRUE(std::string_view(error.what()).starts_with("The update feed is not readable: "));
        }
    }
}

TEST(UpdateFeed, VersionsCompareByPartsWithMissingPartsAsZero) {
    const struct {
        const char* one;
        const char* other;
        int order;
    } cases[] = {
        {"1.4", "1.4.0", 0}, {"1.4", "1.5", -1}, {"1.10", "1.9", 1}, {"2", "1.99.99", 1}, {"1.4.1", "1.4", 1}, {"", "0", 0},
    };
    for (const auto& c : cases) {
        // Equality asks for exactly -1, 0 or 1, which is narrower than the sign the header
        // promises.
        EXPECT_EQ(compareVersions(c.one, c.other), c.order) << c.one << " against " << c.other;
        // Swapping the sides must flip the sign, which catches an order that favours one argument.
        EXPECT_EQ(compareVersions(c.other, c.one), -c.order) << c.other << " against " << c.one;
    }
    EXPECT_TRUE(isDottedVersion("1.4.2"));
    for (const char* bad : {"", ".", "1.", ".1", "1..2", "1.4-beta", "../1", "1 4"}) EXPECT_FALSE(isDottedVersion(bad)) << bad;
}

TEST(UpdateFeed, TheKeyMustBe32BytesOfBase64) {
    EXPECT_TRUE(decodeUpdatePublicKey(" 9KlMCAk+z1gxIHV6WYmiyhP+kcVPUQ8gwWks9U9w6/w=\n"));
    // The same key without its last group of four characters: 40 characters decode to 30 bytes, so
    // the base64 is sound and the length alone refuses it.
    EXPECT_FALSE(decodeUpdatePublicKey("9KlMCAk+z1gxIHV6WYmiyhP+kcVPUQ8gwWks9U9w"));
    EXPECT_FALSE(decodeUpdatePublicKey("$(VELMO_UPDATE_PUBLIC_KEY)"));
    EXPECT_FALSE(decodeUpdatePublicKey(""));
}

}  // namespace velmo
