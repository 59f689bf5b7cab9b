// The stored notification ledger and a delivered notification's user info, as another run or the
// desktop handed them back: a ledger reads whole or fails with the JSON library's error and writes
// back to text that reads back the same; reconciling it only drops entries and names strays of its
// own kinds in order; user info yields a target or none, never an error, and a target reads back
// from the user info it writes. Stored settings and state load from the defaults without an error:
// what reads whole loads as read, settings that do not keep what their fields give, a state that
// does not is the initial one, and whatever loads is saved and loaded back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/notifications/defaults_notification_storage.hpp"
#include "core/notifications/notification_ledger.hpp"
#include "core/notifications/notification_target.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

void checkLedger(const nlohmann::json& json) {
    velmo::NotificationLedger ledger;
    try {
        ledger = json.get<velmo::NotificationLedger>();
    } catch (const nlohmann::json::exception&) {
        return;  // not a ledger: refused whole, as documented
    }
    const std::string written = nlohmann::json(ledger).dump();
    VELMO_FUZZ_EXPECT(nlohmann::json::parse(written).get<velmo::NotificationLedger>() == ledger);

    // Every time the ledger holds serves as the moment of a reconcile, the extremes included.
    std::set<std::string> delivered;
    for (const auto& [ref, posted] : ledger.posted) {
        delivered.insert("thread/" + ref.accountID + "/" + ref.threadID);
        delivered.insert("thread/" + ref.accountID + "/" + ref.threadID + "x");
    }
    for (const auto& [key, summary] : ledger.summaries) delivered.insert("summary/" + key);
    delivered.insert("sent/x");
    const velmo::NotificationLedger before = ledger;
    const std::vector<std::string> strays =
        ledger.reconcile(delivered, ledger.floors.empty() ? velmo::Timestamp{} : ledger.floors.begin()->second);
    VELMO_FUZZ_EXPECT(std::is_sorted(strays.begin(), strays.end()));
    for (const std::string& stray : strays) {
        VELMO_FUZZ_EXPECT(delivered.contains(stray));
        VELMO_FUZZ_EXPECT(stray.starts_with("thread/") || stray.starts_with("summary/"));
    }
    VELMO_FUZZ_EXPECT(ledger.floors == before.floors && ledger.decided == before.decided);
    for (const auto& [ref, posted] : ledger.posted) VELMO_FUZZ_EXPECT(before.posted.at(ref) == posted);
    for (const auto& [key, summary] : ledger.summaries) VELMO_FUZZ_EXPECT(before.summaries.at(key) == summary);
}

void checkUserInfo(const nlohmann::json& json) {
    const auto target = velmo::NotificationTarget::fromUserInfo(json);
    if (!target) return;
    VELMO_FUZZ_EXPECT(velmo::NotificationTarget::fromUserInfo(nlohmann::json(target->userInfo())) == target);
}

void checkStoredNotificationValues(const nlohmann::json& json) {
    auto defaults = std::make_shared<velmo::InMemoryUserDefaults>();
    velmo::DefaultsNotificationStorage storage(defaults);
    defaults->setValue(std::string(velmo::DefaultsNotificationStorage::settingsKey), json);
    defaults->setValue(std::string(velmo::DefaultsNotificationStorage::stateKey), json);

    const velmo::NotificationSettings settings = storage.loadSettings();
    try {
        VELMO_FUZZ_EXPECT(json.get<velmo::NotificationSettings>() == settings);
    } catch (const nlohmann::json::exception&) {
        VELMO_FUZZ_EXPECT(json.is_object() || settings == velmo::NotificationSettings());
    }
    const velmo::NotificationState state = storage.loadState();
    try {
        VELMO_FUZZ_EXPECT(json.get<velmo::NotificationState>() == state);
    } catch (const nlohmann::json::exception&) {
        VELMO_FUZZ_EXPECT(state == velmo::NotificationState());
    }

    storage.saveSettings(settings);
    storage.saveState(state);
    VELMO_FUZZ_EXPECT(storage.loadSettings() == settings);
    VELMO_FUZZ_EXPECT(storage.loadState() == state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json json = nlohmann::json::parse(velmo::fuzz::text(data, size), nullptr, false);
    if (json.is_discarded()) return 0;
    checkLedger(json);
    checkUserInfo(json);
    checkStoredNotificationValues(json);
    return 0;
}
