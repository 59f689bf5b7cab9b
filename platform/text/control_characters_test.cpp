#include "platform/text/control_characters.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace velmo {
namespace {

TEST(ControlCharacters, OnlyTextThatPrintsNothingCounts) {
    const struct {
        const char* name;
        std::string_view text;
        bool expected;
    } cases[] = {
        {"a letter", "a", false},
        {"Cyrillic", "ж", false},
        {"an emoji beyond the private use area", "😀", false},
        {"an emoji sequence with joiners", "👩\u200D💻", false},
        {"a private-use character", "\uF700", false},
        {"tab", "\t", true},
        {"return", "\r", true},
        {"escape", "\x1b", true},
        {"delete", "\x7f", true},
        {"a C1 control", "\u0085", true},
        {"a bidirectional mark", "a\u202E", true},
        {"ill-formed bytes", "\xC3", true},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasControlCharacters(c.text), c.expected);
    }
}

}  // namespace
}  // namespace velmo
