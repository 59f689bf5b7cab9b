/*
 * Checks the JSON form of DeviceSettings, its tolerance of incomplete or damaged records, and its
 * hash. Most cases compare whole records through operator==, so a change to a field that a case
 * does not mention fails it too. A helper supplies a record with non-default values, which makes a
 * field that was lost or reset visible in the comparison.
 */
#include "ui/settings/device_settings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

using nlohmann::json;

// Every field away from its default.
DeviceSettings changedDeviceSettings() {
    DeviceSettings settings;
    settings.appearance = AppearanceSetting::dark;
    settings.appIcon = AppIconSetting::stampBurgundy;
    settings.rowDensity = Layout::RowDensity::compact;
    settings.showsListBesideThread = false;
    settings.loadsRemoteImages = true;
    settings.imageSenders = {"ann@example.com", "news@shop.example"};
    // Comes back as true only because the marker screenSharingDefaultIsOff, left at true here, is
    // written along with it.
    settings.hidesFromScreenSharing = true;
    settings.isWritingHelpEnabled = false;
    settings.writingHelpDisclosed = {"relay"};
    settings.sidebar = WindowLayout::Sidebar::compact;
    // One width has a fraction and one is whole, so the round trip covers both kinds of number.
    settings.columns = {.sidebar = 212.5, .list = 380};
    settings.playsSounds = false;
    settings.playsHaptics = false;
    settings.swipesOnRows = false;
    settings.dictationLanguages = {{"composer", "de"}};
    settings.checksForUpdates = false;
    settings.whatsNewSeenVersion = "2.4";
    return settings;
}

TEST(DeviceSettings, DefaultsEncodeWithoutTheirAbsentKeysAndReadBackEqual) {
    const auto expected = json::parse(R"({
        "appearance": "system", "appIcon": "system", "rowDensity": "twoLine",
        "showsListBesideThread": true, "loadsRemoteImages": false, "imageSenders": [],
        "hidesFromScreenSharing": false, "screenSharingDefaultIsOff": true,
        "isWritingHelpEnabled": true, "writingHelpDisclosed": [], "columns": {},
        "playsSounds": true, "playsHaptics": true, "swipesOnRows": true,
        "dictationLanguages": {}, "checksForUpdates": true})");
    // JSON objects compare key by key, so this also fails if "sidebar" or "whatsNewSeenVersion"
    // were written as null.
    EXPECT_EQ(json(DeviceSettings()), expected);
    EXPECT_EQ(expected.get<DeviceSettings>(), DeviceSettings());
    // An empty object is still a record, so it decodes without an exception and every field keeps
    // its default.
    EXPECT_EQ(json::object().get<DeviceSettings>(), DeviceSettings());
}

TEST(DeviceSettings, EveryFieldSurvivesAnEncodeAndDecode) {
    const auto settings = changedDeviceSettings();
    // A key that is written but not read, or spelled differently in the two directions, would come
    // back as the default and differ from the changed value.
    EXPECT_EQ(json(settings).get<DeviceSettings>(), settings);
}

TEST(DeviceSettings, NullKeepsDefaultsAndUnknownKeysAreIgnored) {
    // The nulls cover optional fields as well as plain ones such as playsSounds, and the one
    // readable key shows that decoding goes on past them.
    const auto decoded = json::parse(R"({"sidebar": null, "columns": null, "playsSounds": null,
        "whatsNewSeenVersion": null, "appearance": "light", "futureSwitch": true})").get<DeviceSettings>();
    DeviceSettings expected;
    expected.appearance = AppearanceSetting::light;
    EXPECT_EQ(decoded, expected);
    // The widths are independent: with only "list" stored, the sidebar width stays empty instead
    // of becoming zero.
    EXPECT_EQ(json::parse(R"({"columns": {"list": 300}})").get<DeviceSettings>().columns,
              (WindowLayout::ColumnWidths{.sidebar = std::nullopt, .list = 300}));
}

TEST(DeviceSettings, HidesFromScreenSharingOnlyWhenStoredSinceItBecameOptIn) {
    const struct {
        const char* name;
        const char* stored;
        bool hides;
    } cases[] = {
        {"hiding without the opt-in marker", R"({"hidesFromScreenSharing": true})", false},
        {"hiding with the marker", R"({"hidesFromScreenSharing": true, "screenSharingDefaultIsOff": true})", true},
        {"hiding with the marker false", R"({"hidesFromScreenSharing": true, "screenSharingDefaultIsOff": false})", false},
        {"hiding null", R"({"hidesFromScreenSharing": null, "screenSharingDefaultIsOff": true})", false},
        {"not hiding", R"({"hidesFromScreenSharing": false, "screenSharingDefaultIsOff": true})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = json::parse(c.stored).get<DeviceSettings>();
        EXPECT_EQ(decoded.hidesFromScreenSharing, c.hides);
        // Holds in every row, even where the marker is stored as false or is missing, because
        // decoding sets it regardless of the input.
        EXPECT_TRUE(decoded.screenSharingDefaultIsOff);
    }
}

// Each row replaces one key of a valid record with a value its field cannot take, and `reset` puts
// that field back to its default in the expected record. In the "imageSenders" row the number 7
// spoils the whole list, so the valid address before it is dropped too.
TEST(DeviceSettings, AnUnreadableFieldTakesItsDefaultAndKeepsTheOthers) {
    const struct {
        const char* key;
        json stored;
        void (*reset)(DeviceSettings&);
    } cases[] = {
        {"appIcon", "neon-secret", [](DeviceSettings& s) { s.appIcon = AppIconSetting::system; }},
        {"rowDensity", 2, [](DeviceSettings& s) { s.rowDensity = Layout::RowDensity::twoLine; }},
        {"playsSounds", "yes", [](DeviceSettings& s) { s.playsSounds = true; }},
        {"imageSenders", json::array({"ann@example.com", 7}), [](DeviceSettings& s) { s.imageSenders.clear(); }},
        {"sidebar", "left", [](DeviceSettings& s) { s.sidebar.reset(); }},
        {"columns", json{{"sidebar", "wide"}}, [](DeviceSettings& s) { s.columns = {}; }},
        {"dictationLanguages", json::array({"de"}), [](DeviceSettings& s) { s.dictationLanguages.clear(); }},
        {"hidesFromScreenSharing", 1, [](DeviceSettings& s) { s.hidesFromScreenSharing = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Starting from changed values matters: if one bad field discarded the whole record, the
        // other fields would fall back to defaults and the comparison would fail.
        auto stored = json(changedDeviceSettings());
        stored[c.key] = c.stored;
        auto expected = changedDeviceSettings();
        c.reset(expected);

        // Created anew for each row, right before the decoding, so that messages of earlier rows
        // are not counted.
        LogCapture log;
        EXPECT_EQ(stored.get<DeviceSettings>(), expected);
        const auto messages = log.messages();
        // Stops the test here on a mismatch, since the next lines index messages[0].
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.key), std::string::npos);
        // Strings are searched for without quotes. dump() would turn yes into "yes" with its
        // quotes, and a message that leaked the bare word would go unnoticed.
        const auto value = c.stored.is_string() ? c.stored.get<std::string>() : c.stored.dump();
        EXPECT_EQ(messages[0].find(value), std::string::npos);
    }
}

// 0.0 and -0.0 compare equal but differ in their sign bit, so a hash over the raw bytes would
// break the rule that equal values hash alike.
TEST(DeviceSettings, WidthsCompareAndHashAsNumbers) {
    DeviceSettings positive, negative;
    positive.columns.sidebar = 0.0;
    negative.columns.sidebar = -0.0;
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(std::hash<DeviceSettings>{}(positive), std::hash<DeviceSettings>{}(negative));
    // A width of zero is a chosen width and must stay distinct from no width at all.
    EXPECT_NE(positive, DeviceSettings());
}

}  // namespace
}  // namespace velmo
