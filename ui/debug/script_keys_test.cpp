/*
 * Checks how key arguments and typed text become `ScriptKey` values. Arguments go through
 * `scriptKey`, whose prefix order and exact names are pinned by accepted and refused examples, and
 * the name table is then fed back through that same parser. Plain text goes through
 * `scriptTextKeys`, where the split into characters matters.
 */
#include "ui/debug/script_keys.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The defaulted equality compares every field, so "k" also demands the character role and no
// modifiers, which its initializer leaves at their defaults.
TEST(ScriptKeys, ReadsThePrefixesOnceEachInTheirOrder) {
    const struct {
        const char* argument;
        std::optional<ScriptKey> expected;
    } cases[] = {
        {"k", ScriptKey{.keyval = 'k', .text = "k"}},
        {"cmd+k", ScriptKey{.keyval = 'k', .text = "k", .control = true}},
        {"ctrl+k", ScriptKey{.keyval = 'k', .text = "k", .control = true}},
        // Both Ctrl prefixes mean Ctrl; Shift leaves the text as it is.
        {"ctrl+cmd+shift+slash", ScriptKey{.keyval = '/', .text = "/", .control = true, .shift = true}},
        {"shift+k", ScriptKey{.keyval = 'k', .text = "k", .shift = true}},
        {"up", ScriptKey{.role = ScriptKeyRole::up, .keyval = 0xff52, .text = ""}},
        {"delete", ScriptKey{.role = ScriptKeyRole::backSpace, .keyval = 0xff08, .text = "\b"}},
        {"return", ScriptKey{.role = ScriptKeyRole::return_, .keyval = 0xff0d, .text = "\r"}},
        {"space", ScriptKey{.role = ScriptKeyRole::space, .keyval = ' ', .text = " "}},
        {"comma", ScriptKey{.keyval = ',', .text = ","}},
        // Out of order, capitals and letters outside the table are no key.
        {"cmd+ctrl+k", std::nullopt},
        {"shift+ctrl+k", std::nullopt},
        {"K", std::nullopt},
        {"b", std::nullopt},
        {"ctrl+", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(scriptKey(c.argument), c.expected);
    }
}

TEST(ScriptKeys, NamesFortyTwoKeysEachTypingItsNameUnlessNamedOtherwise) {
    const auto& names = scriptKeyNames();
    EXPECT_EQ(names.size(), 42u);
    for (const ScriptKeyName& each : names) {
        SCOPED_TRACE(std::string(each.name));
        // Only one-character names type themselves; a longer one such as "comma" types something
        // else.
        if (each.name.size() == 1) EXPECT_EQ(each.text, each.name);
        EXPECT_EQ(scriptKey(each.name)->keyval, each.keyval);
    }
}

TEST(ScriptKeys, TypesOneKeyPerUserPerceivedCharacter) {
    const auto keys = scriptTextKeys("hello");
    // Asserted, not expected, because `keys[1]` below needs the element to exist.
    ASSERT_EQ(keys.size(), 5u);
    for (const ScriptKey& key : keys) {
        EXPECT_FALSE(key.control);
        EXPECT_FALSE(key.shift);
    }
    EXPECT_EQ(keys[1].text, "e");
    // A letter with its combining mark and a flag are one character each.
    const auto marked = scriptTextKeys("e\u0301\U0001F1EB\U0001F1F7!");
    // Five code points make three keys: the letter with its accent, the two regional indicators as
    // one flag, and the exclamation mark.
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[0].text, "e\u0301");
    EXPECT_EQ(marked[2].text, "!");
}

}  // namespace
}  // namespace velmo
