/*
 * Pins how document names map to cloud keys and back, and checks entry keys against the
 * `sha256sum` tool, so the expected digest is computed outside the code under test.
 */
#include "core/settingssync/settings_sync_key.hpp"

#include <gtest/gtest.h>

#include "platform/process/python_tool.hpp"

namespace velmo {

TEST(SettingsSyncKey, NamesDocumentsUnderThePrefix) {
    EXPECT_EQ(SettingsSyncKey::key("spaces"), "velmo.v1.spaces");
    EXPECT_EQ(SettingsSyncKey::kPrefix.size(), 9u);
    EXPECT_EQ(SettingsSyncKey::document("velmo.v1.labels.ab12"), "labels.ab12");
    EXPECT_EQ(SettingsSyncKey::document("velmo.v1."), "");
    EXPECT_EQ(SettingsSyncKey::document("velmo.v2.spaces"), std::nullopt);
    // One character short: the prefix has nine with its final dot, so this key has no document,
    // while the full prefix alone names the empty one.
    EXPECT_EQ(SettingsSyncKey::document("velmo.v1"), std::nullopt);
}

TEST(SettingsSyncKey, HashesTheTrimmedLowerCasedText) {
    // An independent SHA-256 over the domain and the normalised text.
    const auto reference = runTool("sha256sum", {}, "velmo-settings:a@b.com");
    ASSERT_EQ(reference.exitStatus, 0);
    const std::string expected = reference.output.substr(0, 20);
    EXPECT_EQ(SettingsSyncKey::entryKey(" A@B.com\n"), expected);
    EXPECT_EQ(SettingsSyncKey::entryKey("a@b.com"), expected);
    // The ends hold a tab, U+2028, U+0085, a carriage return and U+3000. The literal is split
    // because the hex escape would otherwise swallow the A.
    EXPECT_EQ(SettingsSyncKey::entryKey("\t\xe2\x80\xa8" "A@B.COM\xc2\x85\r\xe3\x80\x80"), expected);
    EXPECT_NE(SettingsSyncKey::entryKey("a@b.co m"), expected);
    // Unicode lower-casing, not ASCII's alone.
    EXPECT_EQ(SettingsSyncKey::entryKey("\xc3\x89VA@X.DE"), SettingsSyncKey::entryKey("\xc3\xa9va@x.de"));
    EXPECT_EQ(SettingsSyncKey::entryKey("").size(), 20u);
}

}  // namespace velmo
