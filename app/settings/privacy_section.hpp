#pragma once
// The Privacy section: what this computer loads and what leaves it. The remote-images and update
// switches with the line of a failed update check, the senders whose images load, the sync folder
// in use with what it holds, and what the writing help sends. It keeps nothing of its own: every
// control shows the model and calls it. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observable.hpp"

namespace velmo {

class ControlButton;
class EmptyLine;
class SettingsModel;
class SettingsModule;
class SettingsSync;
class SwitchRow;
class SyncFolderSetting;
class UserDefaults;

// "The last update could not be checked.", with "Try again" when there is a way to retry.
class UpdateFailedLine : public Gtk::Box {
public:
    explicit UpdateFailedLine(std::function<void()> retry);
    ~UpdateFailedLine() override;

    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }
    // None without a retry.
    [[nodiscard]] ControlButton* retryButton() noexcept { return button_.get(); }

private:
    std::function<void()> retry_;
    Gtk::Label text_;
    Gtk::Box spacer_;
    std::unique_ptr<ControlButton> button_;
};

// One sender whose mail may load its images: the address, cut in the middle when too long, and
// "Remove" at the trailing edge.
class ImageSenderRow : public Gtk::Box {
public:
    ImageSenderRow(const std::string& address, std::function<void()> remove);
    ~ImageSenderRow() override;

    [[nodiscard]] Gtk::Label& address() noexcept { return address_; }
    [[nodiscard]] ControlButton& removeButton() noexcept { return *button_; }

private:
    Gtk::Label address_;
    Gtk::Box spacer_;
    std::unique_ptr<ControlButton> button_;
};

class PrivacySection : public Gtk::Box {
public:
    struct Environment {
        // Where the sync folder is named; none shows no sync module.
        std::shared_ptr<UserDefaults> defaults{};
        // The running settings sync, whose over-limit problem shows; none while sync is off.
        std::shared_ptr<SettingsSync> sync{};
        // Called once a folder is chosen or sync is stopped, to move the sync onto it; answers the
        // settings sync that then runs (none: off).
        std::function<std::shared_ptr<SettingsSync>()> followSyncFolder{};
        // The host the update check asks; empty while updates are off in this build.
        std::string updateHost{};
        // Why parts of the to-do cloud could not be read, one line each; empty while to-do sync is off.
        std::function<std::vector<std::string>()> todoSyncProblems{};
    };

    static constexpr const char* kEmptySenders =
        "No senders yet. Choosing Load images for a sender in a mail adds them here.";

    PrivacySection(std::shared_ptr<SettingsModel> settings, Environment environment);
    ~PrivacySection() override;

    [[nodiscard]] SwitchRow& remoteImagesRow() noexcept { return *remoteImages_; }
    [[nodiscard]] SwitchRow& updatesRow() noexcept { return *updates_; }
    // None while the last check did not fail.
    [[nodiscard]] UpdateFailedLine* updateFailedLine() noexcept { return updateFailed_.get(); }
    // None while senders are listed.
    [[nodiscard]] EmptyLine* emptySenders() noexcept { return emptySenders_.get(); }
    [[nodiscard]] std::vector<ImageSenderRow*> senderRows() const;
    // None without defaults.
    [[nodiscard]] SettingsModule* syncModule() noexcept { return syncModule_.get(); }
    [[nodiscard]] Gtk::Label* syncFolderLabel() noexcept { return syncFolder_.get(); }
    [[nodiscard]] ControlButton* stopSyncingButton() noexcept { return stopSyncing_.get(); }
    [[nodiscard]] Gtk::Label* syncProblemLabel() noexcept { return syncProblem_.get(); }
    // None unless the last folder chosen was refused.
    [[nodiscard]] Gtk::Label* syncRefusedLabel() noexcept { return syncRefused_.get(); }
    [[nodiscard]] Gtk::Label* syncText() noexcept { return syncText_.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Gtk::Label>>& todoSyncProblemLabels() const noexcept {
        return todoSyncProblems_;
    }
    [[nodiscard]] Gtk::Label& writingHelpText() noexcept { return writingHelp_; }
    // What "Choose folder…" does with the chosen folder; the folder chooser calls it.
    void useSyncFolder(const std::string& folder);
    void stopSyncing();

    // The texts, for the checks that read them.
    [[nodiscard]] static std::string updatesDetail(const std::string& host);
    [[nodiscard]] static std::string writingHelpStatement(bool syncs);

private:
    [[nodiscard]] bool hasUpdateFeed() const noexcept;
    [[nodiscard]] bool showsChecksForUpdates() const;
    void refresh();
    void buildSenders();
    void buildSync();
    void followSyncFolder();
    void chooseFolder();
    // The chooser's answer: the folder taken, or none when it was cancelled.
    void folderAnswered(const std::optional<std::string>& folder);

    std::shared_ptr<SettingsModel> settings_;
    Environment environment_;
    std::unique_ptr<SyncFolderSetting> syncFolderSetting_;
    std::unique_ptr<SettingsModule> switches_;
    std::unique_ptr<SwitchRow> remoteImages_;
    std::unique_ptr<SwitchRow> updates_;
    std::unique_ptr<UpdateFailedLine> updateFailed_;
    std::unique_ptr<SettingsModule> senders_;
    std::unique_ptr<EmptyLine> emptySenders_;
    std::vector<std::unique_ptr<ImageSenderRow>> senderRows_;
    std::vector<std::string> shownSenders_;
    std::unique_ptr<SettingsModule> syncModule_;
    std::unique_ptr<Gtk::Label> syncText_;
    std::unique_ptr<Gtk::Label> syncFolder_;
    std::unique_ptr<Gtk::Label> syncProblem_;
    bool folderRefused_ = false;
    std::unique_ptr<Gtk::Label> syncRefused_;
    std::vector<std::unique_ptr<Gtk::Label>> todoSyncProblems_;
    std::unique_ptr<Gtk::Box> syncButtons_;
    std::unique_ptr<ControlButton> chooseFolder_;
    std::unique_ptr<ControlButton> stopSyncing_;
    // The folder chooser answers later; a section gone by then is left alone.
    std::shared_ptr<PrivacySection*> self_;
    std::unique_ptr<SettingsModule> writingHelpModule_;
    Gtk::Label writingHelp_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
