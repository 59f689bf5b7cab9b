/*
 * Keeps a bounded list of the posts put on the desktop, oldest first, and decides from it which
 * activations count. An entry enters through record, gets its daemon and number later through
 * showAs, and is found again by id through find or by that pair through shownAs; accept builds on
 * find and target to turn an activation into a response with its target. toJson and fromJson carry
 * the list through storage. Both record and fromJson drop an equal id before appending and trim at
 * the end, so ids stay unique and at most kLimit entries remain. Pointers from find and shownAs
 * point into the vector, so a change to the list can leave them dangling.
 */
#include "ui/notifications/delivered_notifications.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

#include "ui/notifications/desktop_notification.hpp"

namespace velmo {
namespace {

// Reads one stored object whole or not at all. Types are checked before each get, because get
// throws on a mismatch and the caller, fromJson, is noexcept: an exception leaving it would end
// the program.
std::optional<DeliveredNotification> readEntry(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    // A missing key and a value that is not a string both come back as none, so the test below
    // covers the two cases at once.
    const auto text = [&json](const char* key) -> std::optional<std::string> {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    const auto identifier = text("id"), group = text("group"), category = text("category");
    const auto userInfo = json.find("userInfo");
    const auto buttons = json.find("buttons");
    if (!identifier || !group || !category || userInfo == json.end() || !userInfo->is_object() ||
        buttons == json.end() || !buttons->is_array()) {
        return std::nullopt;
    }
    DeliveredNotification entry{.identifier = *identifier, .group = *group, .category = *category};
    for (const auto& [key, value] : userInfo->items()) {
        if (!value.is_string()) return std::nullopt;
        entry.userInfo.emplace(key, value.get<std::string>());
    }
    for (const auto& button : *buttons) {
        if (!button.is_string()) return std::nullopt;
        entry.buttons.push_back(button.get<std::string>());
    }
    const auto desktop = json.find("desktop");
    const auto desktopID = json.find("desktopID");
    // The daemon and its number are written as a pair, so one without the other marks the entry as
    // damaged.
    if ((desktop == json.end()) != (desktopID == json.end())) return std::nullopt;
    if (desktop != json.end()) {
        // A negative or fractional number is not unsigned and fails here. The range is tested on
        // the 64-bit value before narrowing: 4294967296 would otherwise wrap to 0, which stands
        // for an entry no daemon shows.
        if (!desktop->is_string() || !desktopID->is_number_unsigned() || desktopID->get<std::uint64_t>() == 0 ||
            desktopID->get<std::uint64_t>() > UINT32_MAX) {
            return std::nullopt;
        }
        entry.desktop = desktop->get<std::string>();
        entry.desktopID = desktopID->get<std::uint32_t>();
    }
    return entry;
}

}  // namespace

// A repeated id moves to the end and loses its daemon and number, since the new entry starts with
// the defaults. showAs therefore has to follow record, not precede it.
void DeliveredNotifications::record(const NotificationPost& post) {
    remove(post.identifier);
    DeliveredNotification entry{.identifier = post.identifier,
                                .userInfo = post.target.userInfo(),
                                .group = post.groupID,
                                .category = std::string(notificationCategory(post.actions()))};
    // The order of the post's actions is kept, and the raw strings are what accept compares an
    // activation with.
    for (const NotificationAction action : post.actions()) entry.buttons.emplace_back(rawValue(action));
    entries_.push_back(std::move(entry));
    trim();
}

bool DeliveredNotifications::remove(std::string_view identifier) {
    return std::erase_if(entries_, [identifier](const DeliveredNotification& entry) {
               return entry.identifier == identifier;
           }) > 0;
}

bool DeliveredNotifications::contains(std::string_view identifier) const {
    return std::ranges::any_of(entries_, [identifier](const auto& entry) { return entry.identifier == identifier; });
}

const DeliveredNotification* DeliveredNotifications::find(std::string_view identifier) const {
    const auto entry = std::ranges::find(entries_, identifier, &DeliveredNotification::identifier);
    return entry == entries_.end() ? nullptr : &*entry;
}

// Changes the entry in place: its age in the list stays the same, and an earlier daemon and number
// are overwritten.
bool DeliveredNotifications::showAs(std::string_view identifier, std::string desktop, std::uint32_t desktopID) {
    const auto entry = std::ranges::find(entries_, identifier, &DeliveredNotification::identifier);
    if (entry == entries_.end()) return false;
    entry->desktop = std::move(desktop);
    entry->desktopID = desktopID;
    return true;
}

const DeliveredNotification* DeliveredNotifications::shownAs(std::string_view desktop, std::uint32_t desktopID) const {
    // Entries without a daemon hold an empty name and 0, so without this guard a query for that
    // pair would match the first of them.
    if (desktop.empty() || desktopID == 0) return nullptr;
    const auto entry = std::ranges::find_if(entries_, [&](const DeliveredNotification& each) {
        return each.desktopID == desktopID && each.desktop == desktop;
    });
    return entry == entries_.end() ? nullptr : &*entry;
}

// Entries with no daemon stay whatever is passed. With an empty `desktop`, the second test holds
// for each entry that has one, so those all go.
bool DeliveredNotifications::forgetOtherDesktops(std::string_view desktop) {
    return std::erase_if(entries_, [desktop](const DeliveredNotification& entry) {
               return !entry.desktop.empty() && entry.desktop != desktop;
           }) > 0;
}

// The target is rebuilt from the stored strings at each call, so none can mean an unknown id as
// well as user info that does not parse.
std::optional<NotificationTarget> DeliveredNotifications::target(std::string_view identifier) const {
    const DeliveredNotification* entry = find(identifier);
    if (!entry) return std::nullopt;
    return NotificationTarget::fromUserInfo(nlohmann::json(entry->userInfo));
}

std::set<std::string> DeliveredNotifications::identifiers() const {
    std::set<std::string> identifiers;
    for (const auto& entry : entries_) identifiers.insert(entry.identifier);
    return identifiers;
}

// Reads only: the entry stays, so the same activation is accepted again until the id is removed.
std::optional<std::pair<NotificationResponse, NotificationTarget>> DeliveredNotifications::accept(
    std::string_view identifier, std::optional<std::string_view> action) const {
    const DeliveredNotification* entry = find(identifier);
    if (!entry) return std::nullopt;
    NotificationResponse response{NotificationResponse::Open{}};
    if (action) {
        // Checked against this entry's own buttons, not against the actions that exist:
        // "velmo.archive" is a real action, yet a summary recorded without buttons refuses it.
        if (std::ranges::find(entry->buttons, *action) == entry->buttons.end()) return std::nullopt;
        // Entries read from storage may list any string as a button, so a listed one can still
        // fail to name an action.
        const auto known = fromRaw<NotificationAction>(*action);
        if (!known) return std::nullopt;
        response = NotificationResponse{NotificationResponse::Action{*known}};
    }
    // Even a plain click is refused when the target cannot be rebuilt.
    auto recorded = target(identifier);
    if (!recorded) return std::nullopt;
    return std::pair{response, std::move(*recorded)};
}

nlohmann::json DeliveredNotifications::toJson() const {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& entry : entries_) {
        nlohmann::json each{{"id", entry.identifier},
                            {"userInfo", entry.userInfo},
                            {"group", entry.group},
                            {"category", entry.category},
                            {"buttons", entry.buttons}};
        // Both keys are left out for 0, because readEntry rejects an entry whose number is 0 and
        // would lose it on the next read.
        if (entry.desktopID != 0) {
            each["desktop"] = entry.desktop;
            each["desktopID"] = entry.desktopID;
        }
        all.push_back(std::move(each));
    }
    return all;
}

DeliveredNotifications DeliveredNotifications::fromJson(const nlohmann::json& json) noexcept {
    DeliveredNotifications read;
    if (!json.is_array()) return read;
    for (const auto& each : json) {
        auto entry = readEntry(each);
        // Skipping comes before the removal, so a damaged repeat does not cost the earlier,
        // readable entry of that id.
        if (!entry) continue;
        // A hand-edited file may repeat an id; the later entry is the newer one.
        read.remove(entry->identifier);
        read.entries_.push_back(std::move(*entry));
    }
    // Trimming waits until repeats are gone: 600 stored entries of which 150 repeat an earlier id
    // come to 450, and none is cut.
    read.trim();
    return read;
}

std::string DeliveredNotifications::statusReport() const {
    std::vector<std::string> lines;
    for (const auto& entry : entries_) {
        lines.push_back("  " + entry.identifier + "  group " + entry.group + "  category " + entry.category);
    }
    // Each line begins with its id after the indent, so the report does not depend on the order of
    // arrival.
    std::ranges::sort(lines);
    std::string report = "permission: authorized\non the desktop: " + std::to_string(entries_.size());
    for (const auto& line : lines) report += "\n" + line;
    return report;
}

void DeliveredNotifications::trim() {
    // With 502 entries the range ends two past the beginning, so the two oldest go. The size test
    // is needed because end() - kLimit would point before a shorter list.
    if (entries_.size() > kLimit) entries_.erase(entries_.begin(), entries_.end() - kLimit);
}

}  // namespace velmo
