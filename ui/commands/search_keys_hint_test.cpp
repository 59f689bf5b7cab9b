/*
 * Runs the three hint functions against the real shortcut table, a lookup that finds nothing and
 * one that finds F9 for whatever it is asked.
 */
#include "ui/commands/search_keys_hint.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo {
namespace {

std::optional<KeyStroke> bindsNothing(const ShortcutAction&) { return std::nullopt; }

std::optional<KeyStroke> bindsF9(const ShortcutAction&) { return KeyStroke{InboxKey::special(InboxKey::Special::f9)}; }

TEST(SearchKeysHint, ShowsTheTablesStrokeElseTheFixedText) {
    const struct {
        const char* name;
        std::string (*hint)(SearchKeysHint::StrokeLookup);
        const char* bound;
    } cases[] = {
        {"search", &SearchKeysHint::search, "/"},
        {"all mail", &SearchKeysHint::allMail, "Ctrl+0"},
        {"provider", &SearchKeysHint::provider, "Ctrl+G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null reads the real table, so this also fails if that table's first stroke for the
        // action changes; search has to list "/" ahead of Ctrl+F.
        EXPECT_EQ(c.hint(nullptr), c.bound);
        EXPECT_EQ(c.hint(&bindsNothing), c.bound);
        EXPECT_EQ(c.hint(&bindsF9), "F9");
    }
}

}  // namespace
}  // namespace velmo
