/*
 * Checks the synced record's JSON form, including missing, null, mistyped and unknown keys, and
 * the normalizing of addresses.
 */
#include "ui/settings/synced_settings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using nlohmann::json;

TEST(SyncedSettings, ReadsDefaultsForMissingOrNullKeysAndRoundTrips) {
    EXPECT_EQ(json::object().get<SyncedSettings>(), SyncedSettings());
    EXPECT_EQ(json::parse(R"({"asksForReadReceipts": null, "signatures": null})").get<SyncedSettings>(), SyncedSettings());
    const SyncedSettings settings{.signatures = {{"ann@example.com", "Ann\n-- sent from home"}},
                                  .accountNames = {{"ann@example.com", "Home"}},
                                  .asksForReadReceipts = true};
    // Both sides are parsed values, so key order and white space do not matter.
    EXPECT_EQ(json(settings), json::parse(R"({"signatures": {"ann@example.com": "Ann\n-- sent from home"},
        "accountNames": {"ann@example.com": "Home"}, "asksForReadReceipts": true})"));
    EXPECT_EQ(json(settings).get<SyncedSettings>(), settings);
}

TEST(SyncedSettings, AnUnreadableFieldKeepsTheOthers) {
    // The number makes the whole signatures map fall back to empty, "no" is not a boolean and
    // leaves the default false, and the unknown "theme" is ignored. The readable account names
    // survive between them.
    const auto decoded = json::parse(R"({"signatures": {"ann@example.com": 4},
        "accountNames": {"ann@example.com": "Home"}, "asksForReadReceipts": "no", "theme": 1})").get<SyncedSettings>();
    EXPECT_EQ(decoded, (SyncedSettings{.signatures = {}, .accountNames = {{"ann@example.com", "Home"}}, .asksForReadReceipts = false}));
}

TEST(SyncedSettings, NormalizesAddressesByTrimmingAndLowerCasing) {
    EXPECT_EQ(normalizedAddress(" \tAnn.Lee@Example.COM\n"), "ann.lee@example.com");
    // Trimming must know the line separator and the no-break space, and lower-casing must reach
    // beyond ASCII to turn É into é.
    EXPECT_EQ(normalizedAddress("\u2028ÉLODIE@EXAMPLE.FR\u00A0"), "élodie@example.fr");
}

}  // namespace
}  // namespace velmo
