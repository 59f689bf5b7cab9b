/*
 * Builds the settings model from the launch options and holds the samples that the filled state
 * shows. makeSettingsModel() picks a storage in one of three ways: the synced or standard one when
 * nothing is overridden, a copy of the stored settings for a density alone, and fresh settings in
 * memory for a fixture. The notification control is settled beforehand, and only the fixture
 * branch may replace it.
 */
#include "ui/session/settings_fixture.hpp"

#include <utility>

#include "ui/notifications/mail_notifications.hpp"
#include "ui/session/launch_options.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/session/settings_cloud.hpp"
#include "ui/settings/cloud_settings_storage.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/engine_notification_control.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// The quiet time before a writing note typed in the settings is saved.
constexpr std::chrono::milliseconds kSettingsMemorySaveDelay{400};

}  // namespace

// The list is a local static, so the returned reference stays valid for the rest of the run; the
// other samples work the same way.
const std::vector<std::string>& SettingsFixtureSamples::imageSenders() {
    static const std::vector<std::string> senders{"news@example.org", "studio@example.net", "friends@example.com"};
    return senders;
}

const std::map<std::string, std::string>& SettingsFixtureSamples::signatures() {
    static const std::map<std::string, std::string> signatures{
        {"alex@example.com", "Alex"},
        {"alex.work@example.net", "Alex Brook\nDesign lead\nBrook Studio"},
        {"hello@brook.example", "Brook Studio\nhello@brook.example\n+49 30 1234567"},
        {"alex.private@example.org", "All the best,\nAlex\nSent from this computer"},
    };
    return signatures;
}

// Names only two of the four addresses that have a signature, so the filled state has addresses
// both with and without a name.
const std::map<std::string, std::string>& SettingsFixtureSamples::accountNames() {
    static const std::map<std::string, std::string> names{
        {"alex@example.com", "Private"},
        {"alex.work@example.net", "Studio"},
    };
    return names;
}

const std::map<std::string, std::string>& SettingsFixtureSamples::accountBriefs() {
    static const std::map<std::string, std::string> briefs{
        {"account-1", "Personal mail. Warm and short, first names."},
        {"account-2", "I run a small design studio. Clients get clear next steps and dates."},
    };
    return briefs;
}

const std::vector<SettingsFixtureSamples::Note>& SettingsFixtureSamples::notes() {
    // The briefs are looked up with at(), which throws for an unknown id, so the account ids used
    // here must be keys of accountBriefs().
    static const std::vector<Note> notes{
        {WritingNoteLevel::account("account-1"), WritingNote(accountBriefs().at("account-1"), {"personal"}, WritingTone::warm)},
        {WritingNoteLevel::account("account-2"),
         WritingNote(accountBriefs().at("account-2"), {"client", "studio"}, WritingTone::direct)},
        {WritingNoteLevel::space("space-1"),
         WritingNote("Clients and suppliers. Full sentences, no jokes.", {"client", "invoice"}, WritingTone::formal)},
    };
    return notes;
}

std::shared_ptr<SettingsModel> makeSettingsModel(const LaunchOptions& options,
                                                 const std::shared_ptr<MailNotifications>& notifications,
                                                 std::shared_ptr<NotificationControlling> control,
                                                 std::shared_ptr<CloudSettingsStorage> cloud,
                                                 const SettingsModelPlace& place) {
    std::shared_ptr<NotificationControlling> usual = control;
    // The engine's control is asked for only when the caller gave none. It may be null as well,
    // and the model is then made without a control.
    if (!usual) usual = engineControl(notifications, place.main);

    std::shared_ptr<SettingsStorage> storage;
    std::shared_ptr<NotificationControlling> chosen = usual;
    if (!options.settingsFixture && !options.density) {
        // The cloud storage was already built over the standard one, so the model's saves pass
        // through the same object that the sync engine has as its target.
        if (cloud) storage = std::move(cloud);
        else storage = standardSettingsStorage(options, place.defaults);
    } else if (!options.settingsFixture) {
        // The stored settings show with the forced density; what the run changes stays in memory.
        DefaultsSettingsStorage stored(place.defaults);
        DeviceSettings device = stored.loadDevice();
        // Only the copy gets the forced density; the stored one is still there for the next run.
        device.rowDensity = *options.density;
        storage = std::make_shared<InMemorySettingsStorage>(std::move(device), stored.loadSynced());
    } else {
        const SettingsFixture fixture = *options.settingsFixture;
        // Starts from default values: this branch does not read the stored settings, so a canned
        // state looks the same whatever the user has saved.
        DeviceSettings device;
        // A density given together with a fixture still applies, on top of the canned state.
        if (options.density) device.rowDensity = *options.density;
        SyncedSettings synced;
        if (fixture == SettingsFixture::filled) {
            device.imageSenders = SettingsFixtureSamples::imageSenders();
            synced.signatures = SettingsFixtureSamples::signatures();
            synced.accountNames = SettingsFixtureSamples::accountNames();
        }
        // The last argument is true only for the failing state and makes every save fail.
        storage = std::make_shared<InMemorySettingsStorage>(std::move(device), std::move(synced),
                                                            fixture == SettingsFixture::failing);
        if (fixture == SettingsFixture::systemOff) {
            // The desktop's answer is what this state shows, whatever control the session chose.
            auto base = engineControl(notifications, place.main);
            // The wrapper needs an engine control to stand on. Without one the result is null,
            // even if the caller passed a control of its own.
            chosen = base ? std::make_shared<SystemOffNotificationControl>(std::move(base)) : nullptr;
        }
    }
    return SettingsModel::make({.storage = std::move(storage),
                                .notificationControl = std::move(chosen),
                                .memorySaveDelay = kSettingsMemorySaveDelay,
                                .main = place.main});
}

}  // namespace velmo
