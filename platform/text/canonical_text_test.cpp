#include "platform/text/canonical_text.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(CanonicalText, EquatesCanonicallyEquivalentTextOnly) {
    const struct {
        const char* name;
        std::string_view first, second;
        bool equivalent;
    } cases[] = {
        {"precomposed and decomposed e acute", "Caf\xC3\xA9", "Cafe\xCC\x81", true},
        {"hangul syllable and its jamo", "\xEA\xB0\x80", "\xE1\x84\x80\xE1\x85\xA1", true},
        {"letter case matters", "Travel", "travel", false},
        {"compatibility forms stay apart", "\xEF\xAC\x81", "fi", false},
        {"ascii", "Label_1", "Label_1", true},
        {"invalid bytes compare as bytes", "a\xFF", "a\xFF", true},
        {"invalid bytes never equal other text", "a\xFF", "a\xEF\xBF\xBD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonicallyEquivalent(c.first, c.second), c.equivalent);
        EXPECT_EQ(canonicalComposition(c.first) == canonicalComposition(c.second), c.equivalent);
    }
    EXPECT_EQ(canonicalComposition("Cafe\xCC\x81"), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace velmo
