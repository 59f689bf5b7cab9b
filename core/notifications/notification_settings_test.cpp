/*
 * Checks how NotificationSettings decodes from and encodes to JSON, how it finds a space's stacks,
 * and how it compares and hashes. Expected values come from settingsWith, which changes a few
 * fields of a default value, so a case states only what differs. A decode either gives a whole
 * value or throws; no case expects a partly read one.
 */
#include "core/notifications/notification_settings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

// Fields the callback leaves alone keep the struct's defaults, so these expectations follow a
// changed default by themselves.
NotificationSettings settingsWith(const std::function<void(NotificationSettings&)>& change) {
    NotificationSettings settings;
    change(settings);
    return settings;
}

TEST(NotificationSettings, DecodesEachStoredForm) {
    // Null is judged by level: a null top-level key gives that field's default, but null under a
    // space's "stacks" fails the decode. An empty set there is a choice of its own, so an
    // unreadable one may not pass for it.
    const struct {
        const char* name;
        const char* json;
        std::optional<NotificationSettings> expected;  // none: the decode fails
    } cases[] = {
        {"an empty object", R"({})", NotificationSettings()},
        {"every key null",
         R"({"isEnabled": null, "showsContent": null, "playsSound": null, "badge": null, "spaces": null,
             "notifiesScheduledSend": null, "notifiesSendFailure": null, "notifiesFollowUp": null,
             "notifiesTodos": null})",
         NotificationSettings()},
        {"only isEnabled false", R"({"isEnabled": false})",
         settingsWith([](NotificationSettings& s) { s.isEnabled = false; })},
        {"only playsSound true", R"({"playsSound": true})",
         settingsWith([](NotificationSettings& s) { s.playsSound = true; })},
        {"badge none", R"({"badge": "none"})",
         settingsWith([](NotificationSettings& s) { s.badge = NotificationSettings::Badge::none; })},
        {"a badge that names no case", R"({"badge": "x"})", std::nullopt},
        {"a badge of the wrong kind", R"({"badge": 1})", std::nullopt},
        {"isEnabled as a text", R"({"isEnabled": "yes"})", std::nullopt},
        {"notifiesTodos as a number", R"({"notifiesTodos": 0})", std::nullopt},
        {"a space entry without stacks", R"({"spaces": {"s": {}}})", std::nullopt},
        {"a space entry with null stacks", R"({"spaces": {"s": {"stacks": null}}})", std::nullopt},
        {"a stack that names no case", R"({"spaces": {"s": {"stacks": ["urgent"]}}})", std::nullopt},
        {"spaces as an array", R"({"spaces": []})", std::nullopt},
        {"an entry that is no object", R"({"spaces": {"s": ["fyi"]}})", std::nullopt},
        {"an empty stack list", R"({"spaces": {"s": {"stacks": []}}})",
         settingsWith([](NotificationSettings& s) { s.spaces["s"] = {}; })},
        {"a stack named twice", R"({"spaces": {"s": {"stacks": ["fyi", "fyi"]}}})",
         settingsWith([](NotificationSettings& s) { s.spaces["s"] = {.stacks = {Stack::fyi}}; })},
        {"unknown keys", R"({"sound": "chime", "spaces": {"s": {"stacks": ["low"], "muted": true}}})",
         settingsWith([](NotificationSettings& s) { s.spaces["s"] = {.stacks = {Stack::low}}; })},
        {"no object at all", R"(true)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing stands outside the expectations, so a row with malformed text fails the test
        // here instead of passing as an expected decode failure.
        const auto json = nlohmann::json::parse(c.json);
        if (c.expected) {
            EXPECT_EQ(json.get<NotificationSettings>(), *c.expected);
        } else {
            // The base class of the library's errors is expected, so a row holds for a wrong kind
            // and for a missing key alike.
            EXPECT_THROW((void)json.get<NotificationSettings>(), nlohmann::json::exception);
        }
    }
}

TEST(NotificationSettings, AnEmptyEntryMutesItsSpaceAndAMissingOneGivesMustSee) {
    // "quiet" has an entry, so its empty set is returned as it is; "other" has none and gets the
    // default. A lookup that took empty for missing would give mustSee for both.
    const auto settings = nlohmann::json::parse(R"({"spaces": {"quiet": {"stacks": []}}})").get<NotificationSettings>();
    EXPECT_TRUE(settings.stacks("quiet").empty());
    EXPECT_EQ(settings.stacks("other"), std::set<Stack>{Stack::mustSee});
    EXPECT_EQ(SpaceNotificationSettings::defaultStacks(), std::set<Stack>{Stack::mustSee});
}

TEST(NotificationSettings, EncodesAllNineKeysAndReadsBackEqual) {
    const nlohmann::json encoded = NotificationSettings();
    // Whole objects are compared, so a missing key or a tenth one fails too. Key order plays no
    // part, as nlohmann::json keeps object keys sorted.
    EXPECT_EQ(encoded, nlohmann::json::parse(R"({
        "isEnabled": true, "showsContent": true, "playsSound": false, "badge": "unreadMustSee", "spaces": {},
        "notifiesScheduledSend": false, "notifiesSendFailure": true, "notifiesFollowUp": true,
        "notifiesTodos": true})"));
    EXPECT_EQ(encoded.get<NotificationSettings>(), NotificationSettings());

    // Each field set here moves off its default, so a key lost in writing or reading would come
    // back as the default and break the final comparison.
    const auto edited = settingsWith([](NotificationSettings& s) {
        s.isEnabled = false;
        s.badge = NotificationSettings::Badge::none;
        s.spaces["work"] = {.stacks = {Stack::fyi, Stack::mustSee}};
        s.spaces["quiet"] = {};
        s.notifiesScheduledSend = true;
        s.notifiesTodos = false;
    });
    const nlohmann::json editedJSON = edited;
    // JSON arrays compare in order. The set was filled as fyi, mustSee but is written as mustSee,
    // fyi: the set's own order decides, not the order of insertion.
    EXPECT_EQ(editedJSON.at("spaces"), nlohmann::json::parse(R"({"quiet": {"stacks": []},
                                                               "work": {"stacks": ["mustSee", "fyi"]}})"));
    EXPECT_EQ(editedJSON.get<NotificationSettings>(), edited);
}

TEST(NotificationSettings, ValuesThatDifferInOneSpacesStacksDiffer) {
    const auto fyi = settingsWith([](NotificationSettings& s) { s.spaces["s"] = {.stacks = {Stack::fyi}}; });
    const auto low = settingsWith([](NotificationSettings& s) { s.spaces["s"] = {.stacks = {Stack::low}}; });
    EXPECT_NE(fyi, low);
    // Equal values must hash alike. Nothing is asserted about the hashes of fyi and low, since
    // different values may collide.
    EXPECT_EQ(std::hash<NotificationSettings>{}(fyi),
              std::hash<NotificationSettings>{}(settingsWith([](NotificationSettings& s) {
                  s.spaces["s"] = {.stacks = {Stack::fyi}};
              })));
    EXPECT_EQ(fromRaw<NotificationSettings::Badge>("unreadMustSee"), NotificationSettings::Badge::unreadMustSee);
    // Raw texts match by exact letter case: "None" is not "none" and gives no value.
    EXPECT_EQ(fromRaw<NotificationSettings::Badge>("None"), std::nullopt);
}

}  // namespace
}  // namespace velmo
