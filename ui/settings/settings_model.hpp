#pragma once
// The model behind the settings window: the section shown, this computer's and the synced
// settings, the accounts and spaces of the sidebar with each space's rules, the window's failure
// notice and confirmation tray, each account's writing-help memory, the signature imports, the
// send-as aliases and the notification state as last read. Main thread only; every task it starts
// runs on the main executor and holds the model weakly.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/accounts/account_capabilities.hpp"
#include "core/dictation/dictation_values.hpp"
#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_settings.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"
#include "ui/observation/observable.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/renderer/remote_image_permissions.hpp"
#include "ui/settings/device_settings.hpp"
#include "ui/settings/synced_settings.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/space_rule_summary.hpp"
#include "ui/mailbox/space_summary.hpp"

namespace velmo {

class AccountManaging;
class NotificationControlling;
class SettingsStorage;
class SpaceRulesProviding;
class WorkspaceMemoryStore;
struct ComposeSender;

class SettingsModel final : public std::enable_shared_from_this<SettingsModel> {
public:
    // The window's sections, in the order it lists them and the next and previous moves go.
    enum class Section { accounts, spaces, privacy, notifications, signature, writingHelp, shortcuts, appearance, view };
    static constexpr std::array<Section, 9> kSections{
        Section::accounts,  Section::spaces,     Section::privacy,    Section::notifications, Section::signature,
        Section::writingHelp, Section::shortcuts, Section::appearance, Section::view};

    // The confirmation tray open in the window: removing an account (by its id), or the action
    // tray of one Gmail label (by the identifier the labels list gives it).
    struct Tray {
        enum class Kind { removeAccount, label };
        Kind kind = Kind::removeAccount;
        std::string id{};

        [[nodiscard]] static Tray removeAccount(std::string accountID) {
            return {Kind::removeAccount, std::move(accountID)};
        }
        [[nodiscard]] static Tray label(std::string labelID) { return {Kind::label, std::move(labelID)}; }
        bool operator==(const Tray&) const = default;
    };

    // The failure notice of the window; each has its text.
    // `unsentMail`: a removal kept the account, since a mail of it has not reached Gmail.
    enum class Failure { save, memory, memoryRead, addAccount, signIn, removeAccount, unsentMail };

    enum class SignatureImport { running, nothingFound, failed };

    using Announcer = std::function<void(std::string)>;

    struct Options {
        std::shared_ptr<SettingsStorage> storage;
        std::shared_ptr<NotificationControlling> notificationControl{};
        // Quiet time before an edited memory text is saved.
        Duration memorySaveDelay{};
        asio::any_io_executor main;
        Sleep sleep{};  // the monotonic clock's when empty
        // The user's languages in the order they prefer them; this computer's when empty.
        std::function<std::vector<std::string>()> preferredLanguages{};
    };

    // Loads both settings records from the storage; starts no task.
    [[nodiscard]] static std::shared_ptr<SettingsModel> make(Options options);

    [[nodiscard]] static std::string_view title(Section section) noexcept;
    [[nodiscard]] static std::string_view detail(Section section) noexcept;
    [[nodiscard]] static std::string_view text(Failure failure) noexcept;

    // Observed fields. Every write compares first; only a change is told.
    [[nodiscard]] Observable<bool>& isOpen() noexcept { return isOpen_; }
    [[nodiscard]] Observable<Section>& section() noexcept { return section_; }
    [[nodiscard]] Observable<DeviceSettings>& device() noexcept { return device_; }
    [[nodiscard]] const Observable<DeviceSettings>& device() const noexcept { return device_; }
    [[nodiscard]] Observable<SyncedSettings>& synced() noexcept { return synced_; }
    [[nodiscard]] const Observable<SyncedSettings>& synced() const noexcept { return synced_; }
    // Announced when it changes to a present value.
    [[nodiscard]] Observable<std::optional<Failure>>& failure() noexcept { return failure_; }
    [[nodiscard]] Observable<std::optional<Tray>>& tray() noexcept { return tray_; }
    [[nodiscard]] Observable<std::vector<AccountSummary>>& accounts() noexcept { return accounts_; }
    [[nodiscard]] const Observable<std::vector<AccountSummary>>& accounts() const noexcept { return accounts_; }
    [[nodiscard]] Observable<std::vector<SpaceSummary>>& spaces() noexcept { return spaces_; }
    // The rules of each space by its id; a space whose rules could not be read has no entry.
    [[nodiscard]] Observable<std::map<std::string, std::vector<SpaceRuleSummary>>>& spaceRules() noexcept {
        return spaceRules_;
    }
    [[nodiscard]] Observable<AccountCapabilities>& accountCapabilities() noexcept { return capabilities_; }
    // The account being removed or signed in again; one such operation at a time.
    [[nodiscard]] Observable<std::optional<std::string>>& busyAccount() noexcept { return busyAccount_; }
    [[nodiscard]] Observable<bool>& isAddingAccount() noexcept { return isAddingAccount_; }
    [[nodiscard]] Observable<std::map<std::string, std::string>>& memory() noexcept { return memory_; }
    [[nodiscard]] Observable<std::map<std::string, SignatureImport>>& signatureImports() noexcept {
        return signatureImports_;
    }
    [[nodiscard]] Observable<std::map<std::string, std::vector<std::string>>>& aliases() noexcept { return aliases_; }
    [[nodiscard]] Observable<std::optional<NotificationSettings>>& notifications() noexcept { return notifications_; }
    [[nodiscard]] Observable<std::optional<NotificationAuthorization>>& notificationAccess() noexcept {
        return notificationAccess_;
    }
    [[nodiscard]] Observable<bool>& showsFocusRing() noexcept { return showsFocusRing_; }
    [[nodiscard]] Observable<std::shared_ptr<WorkspaceMemoryStore>, Announce::always>& memoryStore() noexcept {
        return memoryStore_;
    }
    [[nodiscard]] Observable<std::shared_ptr<AccountManaging>, Announce::always>& accountManager() noexcept {
        return accountManager_;
    }
    [[nodiscard]] Observable<std::shared_ptr<SpaceRulesProviding>, Announce::always>& rulesProvider() noexcept {
        return rulesProvider_;
    }
    // The session's word that the updater's last check failed; the Privacy section shows it.
    [[nodiscard]] Observable<bool>& lastUpdateCheckFailed() noexcept { return lastUpdateCheckFailed_; }

    // Speaks a text to assistive technologies; the main window sets it when it is shown.
    void setAnnounce(Announcer announce) { announce_ = std::move(announce); }
    // Runs the update check again; none while the updater is off. Not observed.
    void setRetryUpdateCheck(std::function<void()> retry) { retryUpdateCheck_ = std::move(retry); }
    [[nodiscard]] const std::function<void()>& retryUpdateCheck() const noexcept { return retryUpdateCheck_; }
    [[nodiscard]] const asio::any_io_executor& mainExecutor() const noexcept { return main_; }

    // Wiring. Every connect replaces all three collaborators and empties `memory`.
    void connect(std::shared_ptr<AccountManaging> accountManager, std::shared_ptr<SpaceRulesProviding> rulesProvider,
                 std::shared_ptr<WorkspaceMemoryStore> memoryStore);
    // Follows the storage's synced-settings changes; only the first call has an effect.
    void startSyncing();
    // Every sidebar snapshot. The space rules are read again only when the space ids change.
    void update(std::vector<AccountSummary> accounts, std::vector<SpaceSummary> spaces);

    // The window.
    void open(std::optional<Section> section = std::nullopt);
    void close();
    void toggle();
    void select(Section section);
    // No wrap-around: nothing happens past the first or the last section.
    void moveSection(bool forward);
    [[nodiscard]] asio::awaitable<void> refresh();
    [[nodiscard]] asio::awaitable<void> refreshNotifications();
    // Reads the memory of the accounts without an entry and without unsaved edits.
    [[nodiscard]] asio::awaitable<void> loadMemory();
    // Saves every account's unsaved memory edit at once.
    [[nodiscard]] asio::awaitable<void> flushUnsavedMemory();

    // Writing-help memory edits: shown at once, saved after the quiet time.
    [[nodiscard]] bool hasMemoryStore() const noexcept { return memoryStore_.get() != nullptr; }
    [[nodiscard]] std::string memory(const std::string& accountID) const;
    void setMemory(std::string text, const std::string& accountID);
    [[nodiscard]] asio::awaitable<void> saveMemoryNow(std::string accountID);

    // The notification settings and the desktop's permission, through the notification control.
    // Without a control, or before the settings were read, the reads are false and the changes do
    // nothing.
    [[nodiscard]] bool hasNotificationControl() const noexcept { return notificationControl_ != nullptr; }
    // The settings are read, switched on, and the desktop allows notifications.
    [[nodiscard]] bool notificationsAreOn() const;
    [[nodiscard]] bool notificationsDenied() const;
    // Whether new mail of the stack notifies in the space (Must see alone for a space without an
    // entry).
    [[nodiscard]] bool notifies(Stack stack, std::string_view spaceID) const;
    // Switching on asks the desktop for permission first unless it is given; a refusal changes
    // nothing. The new settings are applied even when they equal the current ones.
    [[nodiscard]] asio::awaitable<void> setNotificationsEnabled(bool enabled);
    // Adds the stack to or removes it from the space's; a set equal to the default is no entry.
    [[nodiscard]] asio::awaitable<void> setSpaceNotifies(bool notifies, Stack stack, std::string spaceID);
    // Any other change; one that alters nothing applies nothing.
    [[nodiscard]] asio::awaitable<void> updateNotifications(std::function<void(NotificationSettings&)> change);
    [[nodiscard]] asio::awaitable<void> openNotificationSettings();

    // The tray and the accounts.
    void toggleTray(Tray tray);
    void closeTray();
    // Removes the account of a remove tray; nothing for a label tray or none.
    [[nodiscard]] asio::awaitable<void> confirmTray();
    [[nodiscard]] asio::awaitable<void> removeAccount(std::string accountID);
    // Adds an account through the account manager when it can and no add runs.
    [[nodiscard]] asio::awaitable<void> addAccount();
    // Signs the account in again, marking it busy meanwhile, when it can and no account is busy.
    [[nodiscard]] asio::awaitable<void> reauthorize(std::string accountID);

    // This computer's settings. Every setter is one device-setting change: the new record is
    // compared first (an equal one saves nothing), saved whole through the storage and kept only
    // when that succeeded; a failed save keeps the old value and shows the save failure, and a
    // later successful save of either record clears it.
    [[nodiscard]] AppearanceSetting appearance() const noexcept { return device_->appearance; }
    void setAppearance(AppearanceSetting appearance) { setDeviceField(&DeviceSettings::appearance, appearance); }
    [[nodiscard]] AppIconSetting appIcon() const noexcept { return device_->appIcon; }
    void setAppIcon(AppIconSetting icon) { setDeviceField(&DeviceSettings::appIcon, icon); }
    [[nodiscard]] Layout::RowDensity rowDensity() const noexcept { return device_->rowDensity; }
    void setRowDensity(Layout::RowDensity density) { setDeviceField(&DeviceSettings::rowDensity, density); }
    [[nodiscard]] bool showsListBesideThread() const noexcept { return device_->showsListBesideThread; }
    void setShowsListBesideThread(bool shows) { setDeviceField(&DeviceSettings::showsListBesideThread, shows); }
    [[nodiscard]] bool playsSounds() const noexcept { return device_->playsSounds; }
    void setPlaysSounds(bool plays) { setDeviceField(&DeviceSettings::playsSounds, plays); }
    [[nodiscard]] bool playsHaptics() const noexcept { return device_->playsHaptics; }
    void setPlaysHaptics(bool plays) { setDeviceField(&DeviceSettings::playsHaptics, plays); }
    [[nodiscard]] bool swipesOnRows() const noexcept { return device_->swipesOnRows; }
    void setSwipesOnRows(bool swipes) { setDeviceField(&DeviceSettings::swipesOnRows, swipes); }
    [[nodiscard]] bool loadsRemoteImages() const noexcept { return device_->loadsRemoteImages; }
    void setLoadsRemoteImages(bool loads) { setDeviceField(&DeviceSettings::loadsRemoteImages, loads); }
    // Only the switch changes: the record's screenSharingDefaultIsOff stays true, so the hiding
    // survives the next load.
    [[nodiscard]] bool hidesFromScreenSharing() const noexcept { return device_->hidesFromScreenSharing; }
    void setHidesFromScreenSharing(bool hides) { setDeviceField(&DeviceSettings::hidesFromScreenSharing, hides); }
    [[nodiscard]] bool checksForUpdates() const noexcept { return device_->checksForUpdates; }
    void setChecksForUpdates(bool checks) { setDeviceField(&DeviceSettings::checksForUpdates, checks); }
    [[nodiscard]] bool isWritingHelpEnabled() const noexcept { return device_->isWritingHelpEnabled; }
    void setWritingHelpEnabled(bool enabled) { setDeviceField(&DeviceSettings::isWritingHelpEnabled, enabled); }
    // The release whose notes the user has seen, its numbers joined by full stops.
    [[nodiscard]] const std::optional<std::string>& whatsNewSeenVersion() const noexcept {
        return device_->whatsNewSeenVersion;
    }
    void setWhatsNewSeenVersion(std::optional<std::string> version) {
        setDeviceField(&DeviceSettings::whatsNewSeenVersion, std::move(version));
    }
    // The main window's committed sidebar style and column widths, in one save.
    void setWindowLayout(std::optional<WindowLayout::Sidebar> sidebar, WindowLayout::ColumnWidths columns);
    // Adds the normalized address at the end of the image senders; nothing for a blank or listed one.
    void allowRemoteImages(std::string_view sender);
    // Removes the normalized address from the image senders.
    void disallowRemoteImages(std::string_view sender);
    // Appends the writing help's disclosure key, compared exactly, when it is not listed.
    void markWritingHelpDisclosed(std::string key);
    [[nodiscard]] bool hasDisclosedWritingHelp(std::string_view key) const;
    // Stores the language's code under the account id; nothing without an id.
    void setDictationLanguage(DictationLanguage language, const std::optional<std::string>& accountID);
    // The account's stored language, else the first of the user's preferred languages that
    // dictation speaks, else English.
    [[nodiscard]] DictationLanguage dictationLanguage(const std::optional<std::string>& accountID) const;
    // The image senders, no message ids: what the reading pane lets load for every message.
    [[nodiscard]] RemoteImagePermissions remoteImagePermissions() const;
    // Everything when remote images load for every sender; else only mail from a listed sender,
    // whatever its letter case, and never without a sender.
    [[nodiscard]] bool allowsRemoteImages(std::string_view messageID, const std::optional<std::string>& sender) const;
    // Shown under the screen-sharing switch while it is on.
    static constexpr std::string_view screenSharingSelfNote = "Also hides Velmo from your own screenshots.";

    // The synced settings. Every change is one synced-setting change, kept by the rules of the
    // device-setting change. Addresses are normalized before they are read or written.
    void setAsksForReadReceipts(bool asks);
    // The name stored for the account's address, else its own short name, else empty.
    [[nodiscard]] std::string displayName(const AccountSummary& account) const;
    // Stores the name trimmed; a name equal to the account's own short name (empty without one)
    // removes the stored one.
    void setDisplayName(std::string_view name, const AccountSummary& account);
    // The stored names of the listed accounts, by account id; accounts without one are absent.
    [[nodiscard]] std::map<std::string, std::string> accountNamesByID() const;
    // Removes the signatures of the address and of each alias, and the address's name. The
    // addresses are normalized by the caller.
    void forgetAccount(std::string_view address, const std::vector<std::string>& aliases);
    // The composer's senders other than their account's own address, by listed account, in order.
    void updateAliases(const std::vector<ComposeSender>& senders);
    // An account manager is attached and reads the account's Gmail signatures.
    [[nodiscard]] bool canImportSignature(const AccountSummary& account) const;
    // Reads the account's signature from Gmail and stores it; one import per account at a time.
    // An import that fails or finds nothing is shown only in `signatureImports`.
    [[nodiscard]] asio::awaitable<void> importSignature(AccountSummary account);

    // The signature for mail from the account: the sender address's own when one is given that
    // is not the account's address and has a non-blank signature, else the account's; empty when
    // none is kept.
    [[nodiscard]] std::string signature(const AccountSummary& account,
                                        const std::optional<std::string>& from = std::nullopt) const;
    // The signature stored for the address, whatever its letter case and surrounding white space.
    [[nodiscard]] std::string signature(std::string_view address) const;
    // Stores the text as it stands (a blank one removes the entry) under the account's address;
    // it also ends what an import of the account showed.
    void setSignature(std::string_view text, const AccountSummary& account);
    // The same for an address; the imports are left as they are.
    void setSignature(std::string_view text, std::string_view address);
    [[nodiscard]] bool asksForReadReceipts() const noexcept { return synced_->asksForReadReceipts; }

    // The palette's settings commands: "settings.open" with the settings shortcut's key, then one
    // per section in section order. Each holds the model weakly: run after it is gone, nothing.
    [[nodiscard]] std::vector<PaletteCommand> paletteCommands();

    struct Private {};
    SettingsModel(Private, Options options);
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

private:
    void reloadSpaceRules();
    template <class T>
    void setDeviceField(T DeviceSettings::*field, T value) {
        changeDevice([&](DeviceSettings& next) { next.*field = std::move(value); });
    }
    // The device-setting change: edits a copy and keeps it only when the storage saved it.
    void changeDevice(const std::function<void(DeviceSettings&)>& edit);
    // The synced-setting change; false when the save failed, true when it was kept or nothing
    // changed.
    bool changeSynced(const std::function<void(SyncedSettings&)>& edit);
    static asio::awaitable<void> importSignatureOf(std::weak_ptr<SettingsModel> weak, AccountSummary account);
    // Awaits the manager's operation and notes how it ended; a cancellation is no failure.
    static asio::awaitable<void> settle(std::weak_ptr<SettingsModel> weak, asio::awaitable<void> operation,
                                        Failure kind);
    static asio::awaitable<void> loadMemoryOf(std::weak_ptr<SettingsModel> weak);
    static asio::awaitable<void> flushMemoryOf(std::weak_ptr<SettingsModel> weak);
    static asio::awaitable<void> saveMemoryOf(std::weak_ptr<SettingsModel> weak, std::string accountID);
    static asio::awaitable<void> refreshNotificationsOf(std::weak_ptr<SettingsModel> weak);
    // The notification change: applies the edit to a copy and hands the copy to the control when
    // it differs.
    static asio::awaitable<void> changeNotificationsOf(std::weak_ptr<SettingsModel> weak,
                                                       std::function<void(NotificationSettings&)> change);
    static asio::awaitable<void> removeAccountOf(std::weak_ptr<SettingsModel> weak, std::string accountID);

    Observable<bool> isOpen_{false};
    Observable<Section> section_{Section::accounts};
    Observable<DeviceSettings> device_;
    Observable<SyncedSettings> synced_;
    Observable<std::optional<Failure>> failure_{};
    Observable<std::optional<Tray>> tray_{};
    Observable<std::vector<AccountSummary>> accounts_{};
    Observable<std::vector<SpaceSummary>> spaces_{};
    Observable<std::map<std::string, std::vector<SpaceRuleSummary>>> spaceRules_{};
    Observable<AccountCapabilities> capabilities_{AccountCapabilities::none()};
    Observable<std::optional<std::string>> busyAccount_{};
    Observable<bool> isAddingAccount_{false};
    Observable<std::map<std::string, std::string>> memory_{};
    Observable<std::map<std::string, SignatureImport>> signatureImports_{};
    Observable<std::map<std::string, std::vector<std::string>>> aliases_{};
    Observable<std::optional<NotificationSettings>> notifications_{};
    Observable<std::optional<NotificationAuthorization>> notificationAccess_{};
    Observable<bool> showsFocusRing_{false};
    Announcer announce_{};
    std::shared_ptr<SettingsStorage> storage_;
    Observable<std::shared_ptr<WorkspaceMemoryStore>, Announce::always> memoryStore_{};
    Observable<std::shared_ptr<AccountManaging>, Announce::always> accountManager_{};
    Observable<std::shared_ptr<SpaceRulesProviding>, Announce::always> rulesProvider_{};
    std::shared_ptr<NotificationControlling> notificationControl_;
    Duration memorySaveDelay_;
    Sleep sleep_;
    std::function<std::vector<std::string>()> preferredLanguages_;
    asio::any_io_executor main_;
    std::map<std::string, Task> memoryTasks_;
    std::set<std::string> unsavedMemory_;
    // Accounts whose stored memory could not be read: their saves wait for a read that succeeds,
    // so an empty field never overwrites the note the store still holds.
    std::set<std::string> unreadMemory_;
    std::optional<Task> syncTask_;
    std::optional<Task> rulesTask_;
    Observable<bool> lastUpdateCheckFailed_{false};
    std::function<void()> retryUpdateCheck_{};
};

template <>
struct RawNames<SettingsModel::Section> {
    using S = SettingsModel::Section;
    static constexpr std::pair<S, std::string_view> table[] = {
        {S::accounts, "accounts"},       {S::spaces, "spaces"},         {S::privacy, "privacy"},
        {S::notifications, "notifications"}, {S::signature, "signature"}, {S::writingHelp, "writingHelp"},
        {S::shortcuts, "shortcuts"},     {S::appearance, "appearance"}, {S::view, "view"}};
};

}  // namespace velmo

template <>
struct std::hash<velmo::SettingsModel::Tray> {
    std::size_t operator()(const velmo::SettingsModel::Tray& tray) const noexcept {
        return velmo::hashFields(static_cast<int>(tray.kind), tray.id);
    }
};
