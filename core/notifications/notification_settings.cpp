/*
 * Converts the notification settings to and from JSON, and hashes them. One table of keys and
 * readers drives both ways of reading: the strict one stops at the first value that does not read,
 * while the salvaging one keeps what it can and reports the keys it could not use. Both fill a
 * fresh settings value, so whatever is absent keeps its default. Writing does not use the table
 * and lists the fields itself.
 */
#include "core/notifications/notification_settings.hpp"

#include <nlohmann/json.hpp>

#include "core/notifications/detail/notification_settings_salvage.hpp"
#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

namespace {

using ReadSettingsField = void (*)(const nlohmann::json& value, NotificationSettings& settings);

// Pairs a JSON key with the function that reads its value. A plain function pointer is enough
// because the readers capture nothing, which also lets the table be constexpr.
struct NotificationSettingsField {
    const char* key;
    ReadSettingsField read;
};

// Strict: one entry that does not read throws and the whole map is given up. The salvaging reader
// then goes over the entries again one by one.
std::map<std::string, SpaceNotificationSettings> readSpaceEntries(const nlohmann::json& value) {
    std::map<std::string, SpaceNotificationSettings> spaces;
    for (const auto& [id, entry] : JSONFields::object(value).items()) {
        spaces.emplace(id, entry.get<SpaceNotificationSettings>());
    }
    return spaces;
}

// One space's entry that does not read takes that space back to the default stacks; the others
// keep theirs.
std::map<std::string, SpaceNotificationSettings> salvagedSpaceEntries(const nlohmann::json& value,
                                                                      std::vector<std::string>& unreadableKeys) {
    std::map<std::string, SpaceNotificationSettings> spaces;
    for (const auto& [id, entry] : value.items()) {
        try {
            spaces.emplace(id, entry.get<SpaceNotificationSettings>());
        } catch (const nlohmann::json::exception&) {
            // Reports the entry as a path, so a bad entry for the space "work" becomes
            // "spaces.work".
            unreadableKeys.push_back("spaces." + id);
        }
    }
    return spaces;
}

// Field order, which is the order the fields are declared and written in.
constexpr NotificationSettingsField kNotificationSettingsFields[] = {
    {"isEnabled", [](const nlohmann::json& v, NotificationSettings& s) { s.isEnabled = JSONFields::boolean(v); }},
    {"showsContent", [](const nlohmann::json& v, NotificationSettings& s) { s.showsContent = JSONFields::boolean(v); }},
    {"playsSound", [](const nlohmann::json& v, NotificationSettings& s) { s.playsSound = JSONFields::boolean(v); }},
    {"badge",
     [](const nlohmann::json& v, NotificationSettings& s) {
         s.badge = readRawText<NotificationSettings::Badge>(v, "notification badge");
     }},
    {"spaces", [](const nlohmann::json& v, NotificationSettings& s) { s.spaces = readSpaceEntries(v); }},
    {"notifiesScheduledSend",
     [](const nlohmann::json& v, NotificationSettings& s) { s.notifiesScheduledSend = JSONFields::boolean(v); }},
    {"notifiesSendFailure",
     [](const nlohmann::json& v, NotificationSettings& s) { s.notifiesSendFailure = JSONFields::boolean(v); }},
    {"notifiesFollowUp",
     [](const nlohmann::json& v, NotificationSettings& s) { s.notifiesFollowUp = JSONFields::boolean(v); }},
    {"notifiesTodos",
     [](const nlohmann::json& v, NotificationSettings& s) { s.notifiesTodos = JSONFields::boolean(v); }},
};

}  // namespace

// Built on first use and kept until the program ends, so the reference stays valid for callers.
const std::set<Stack>& SpaceNotificationSettings::defaultStacks() {
    static const std::set<Stack> stacks{Stack::mustSee};
    return stacks;
}

// An entry with an empty set is returned as empty, which differs from having no entry: only the
// latter falls back to the must-see default.
std::set<Stack> NotificationSettings::stacks(std::string_view forSpace) const {
    if (const auto entry = spaces.find(std::string(forSpace)); entry != spaces.end()) return entry->second.stacks;
    return SpaceNotificationSettings::defaultStacks();
}

void to_json(nlohmann::ordered_json& json, const SpaceNotificationSettings& settings) {
    nlohmann::ordered_json stacks = nlohmann::ordered_json::array();
    // The set iterates in sorted order, so equal settings are written with their stacks in the
    // same order.
    for (const Stack stack : settings.stacks) stacks.push_back(rawValue(stack));
    json = nlohmann::ordered_json{{"stacks", std::move(stacks)}};
}

void to_json(nlohmann::json& json, const SpaceNotificationSettings& settings) {
    // Goes through the ordered overload so the fields are listed in one place. The plain JSON type
    // then keeps its keys sorted by name, not in written order.
    json = nlohmann::ordered_json(settings);
}

void from_json(const nlohmann::json& json, SpaceNotificationSettings& settings) {
    // Filled apart and moved over at the end, so a stack that does not read leaves the caller's
    // settings as they were. A stack listed twice is kept once.
    SpaceNotificationSettings read;
    for (const nlohmann::json& stack : JSONFields::array(JSONFields::member(JSONFields::object(json), "stacks"))) {
        read.stacks.insert(stack.get<Stack>());
    }
    settings = std::move(read);
}

void to_json(nlohmann::json& json, const NotificationSettings& settings) { json = nlohmann::ordered_json(settings); }

// A new field has to be added here, in the reader table and in the hash; nothing ties the three
// together.
void to_json(nlohmann::ordered_json& json, const NotificationSettings& settings) {
    nlohmann::ordered_json spaces = nlohmann::ordered_json::object();
    for (const auto& [id, entry] : settings.spaces) spaces[id] = entry;
    json = nlohmann::ordered_json{{"isEnabled", settings.isEnabled},
                          {"showsContent", settings.showsContent},
                          {"playsSound", settings.playsSound},
                          {"badge", rawValue(settings.badge)},
                          {"spaces", std::move(spaces)},
                          {"notifiesScheduledSend", settings.notifiesScheduledSend},
                          {"notifiesSendFailure", settings.notifiesSendFailure},
                          {"notifiesFollowUp", settings.notifiesFollowUp},
                          {"notifiesTodos", settings.notifiesTodos}};
}

void from_json(const nlohmann::json& json, NotificationSettings& settings) {
    const nlohmann::json& object = JSONFields::object(json);
    NotificationSettings read;
    for (const NotificationSettingsField& field : kNotificationSettingsFields) {
        // Keys the table does not know are ignored, so they are lost when the settings are written
        // again.
        if (const nlohmann::json* value = JSONFields::optionalMember(object, field.key)) field.read(*value, read);
    }
    // Reached only when each value present has read, so a throw above leaves the caller's settings
    // unchanged.
    settings = std::move(read);
}

NotificationSettings detail::salvagedNotificationSettings(const nlohmann::json& stored,
                                                          std::vector<std::string>& unreadableKeys) {
    NotificationSettings read;
    // Anything but an object gives plain defaults, with nothing added to unreadableKeys.
    if (!stored.is_object()) return read;
    for (const NotificationSettingsField& field : kNotificationSettingsFields) {
        const nlohmann::json* value = JSONFields::optionalMember(stored, field.key);
        if (!value) continue;
        // Each reader assigns its field only once the value has read whole.
        try {
            field.read(*value, read);
        } catch (const nlohmann::json::exception&) {
            // Spaces are salvaged entry by entry: with a good "home" and a bad "work", "home" is
            // kept and only "spaces.work" is reported. If the value is not an object at all, the
            // key "spaces" itself is reported.
            if (std::string_view(field.key) == "spaces" && value->is_object()) {
                read.spaces = salvagedSpaceEntries(*value, unreadableKeys);
            } else {
                unreadableKeys.emplace_back(field.key);
            }
        }
    }
    return read;
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceNotificationSettings>::operator()(
    const velmo::SpaceNotificationSettings& settings) const noexcept {
    // Equal sets iterate in the same order, so they mix the same values in the same sequence and
    // hash alike.
    std::size_t seed = velmo::hashFields(settings.stacks.size());
    for (const velmo::Stack stack : settings.stacks) velmo::hashInto(seed, stack);
    return seed;
}

std::size_t std::hash<velmo::NotificationSettings>::operator()(
    const velmo::NotificationSettings& settings) const noexcept {
    // Leaving out a field would keep equal settings hashing alike, but settings that differ only
    // in that field would collide.
    return velmo::hashFields(settings.isEnabled, settings.showsContent, settings.playsSound, settings.badge,
                             settings.spaces, settings.notifiesScheduledSend, settings.notifiesSendFailure,
                             settings.notifiesFollowUp, settings.notifiesTodos);
}
