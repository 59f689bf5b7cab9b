/*
 * Checks how Gmail's change markers compare, first through MarkerOrder directly and then through
 * the copy that MailboxTraits holds. A table gives pairs of markers with the expected answer,
 * covering absent, malformed, signed, padded and very large values.
 */
#include "core/sync/marker_order.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/sync/mailbox_traits.hpp"

namespace velmo {
namespace {

// Malformed markers are paired with values that a laxer reading would get wrong: "5a" cut off at
// the letter would be 5 and so older than 6. Likewise "10" sorts before "9" as text, and
// 18446744073709551615 read as a signed number would be -1, older than 1.
TEST(MarkerOrder, GmailComparesHistoryIDsAsUnsigned64BitNumbers) {
    using M = std::optional<std::string>;
    const M none;
    const struct {
        const char* name;
        M a, b;
        bool older;
    } cases[] = {
        {"absent first marker", none, M("6"), false},
        {"absent second marker", M("5"), none, false},
        {"empty second marker", M("5"), M(""), false},
        {"empty first marker", M(""), M("6"), false},
        {"letter in the first marker", M("5a"), M("6"), false},
        {"letter in the second marker", M("5"), M("6a"), false},
        {"smaller", M("5"), M("6"), true},
        {"equal", M("6"), M("6"), false},
        {"larger", M("7"), M("6"), false},
        {"leading plus", M("+5"), M("6"), true},
        {"leading plus on the second", M("5"), M("+6"), true},
        {"a lone plus", M("+"), M("6"), false},
        {"two pluses", M("++5"), M("6"), false},
        {"minus sign", M("-5"), M("6"), false},
        {"white space", M(" 5"), M("6"), false},
        {"numeric, not textual", M("9"), M("10"), true},
        {"leading zeros", M("0005"), M("6"), true},
        {"largest unsigned 64-bit value", M("18446744073709551615"), M("1"), false},
        {"just below the largest", M("18446744073709551614"), M("18446744073709551615"), true},
        {"20 digits past 64 bits as first", M("18446744073709551616"), M("99999999999999999999"), false},
        {"20 digits past 64 bits as second", M("1"), M("18446744073709551616"), false},
    };
    const MarkerOrder& order = MarkerOrder::gmail();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order.isOlder(c.a, c.b), c.older);
    }
}

TEST(MailboxTraits, GmailHoldsGmailLabelsAndMarkerOrder) {
    const MailboxTraits& traits = MailboxTraits::gmail();
    EXPECT_EQ(traits.labels, SystemLabels::gmail());
    EXPECT_TRUE(traits.markers.isOlder("41", "42"));
    // The leading zero does not count: "041" is 41, so 42 is not older than it.
    EXPECT_FALSE(traits.markers.isOlder("42", "041"));
}

}  // namespace
}  // namespace velmo
