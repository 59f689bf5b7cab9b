#pragma once
// The settings screen the main window lays over its columns while the settings are open: a header
// with "Back", the nine sections in a list, and the chosen section's content with the failure line
// under it, in a pane that opens scrolled to the top; the trays of the settings stand over it all.
// It keeps nothing but the keyboard focus: the section, the tray, the failure and the focus ring
// are the model's. Its keys are the window's keyboard monitor's. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/accounts/account_row_state.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"

namespace Gtk {
class EventControllerFocus;
}

namespace velmo {

class AccountsSection;
class AppearanceSection;
class ApplicationActivity;
class AssistKeyStore;
class ChevronView;
class ControlButton;
class DictationModel;
class DictationToneSettings;
class FailureLine;
class GmailLabelsModel;
class InboxModel;
class LabelUndoPill;
class NotificationsSection;
class PrivacySection;
class SectionHeader;
class SettingsSync;
class TrayHost;
class ShortcutsSection;
class SignatureSection;
class SpacesSection;
class StyledButton;
class ToneProfileModel;
class UserDefaults;
class ViewSection;
class WritingHelpSection;
class WritingNotesStore;

// One row of the section list: the section's title on a row ground, selected or not, ringed only
// while its list has the keyboard and the window shows focus. The selected row is the list's
// keyboard stop; the others only take clicks.
class SectionRow : public Gtk::Box {
public:
    SectionRow(std::string title, bool isSelected, bool showsFocusRing, std::function<void()> action);
    ~SectionRow() override;

    void show(bool isSelected, bool showsFocusRing);
    [[nodiscard]] bool isSelected() const noexcept { return isSelected_; }
    [[nodiscard]] bool showsFocusRing() const noexcept { return showsFocusRing_; }
    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    bool isSelected_ = false;
    bool showsFocusRing_ = false;
    Gtk::Label title_;
    std::unique_ptr<StyledButton> button_;
};

class SettingsView : public Gtk::Widget {
public:
    struct Environment {
        // Whether an account can be signed in, for the accounts section's add line.
        SignInSetup signInSetup = SignInSetup::ready;
        // The window's inbox model, whose trays and space editing the spaces section uses; none
        // lists the spaces without the editing.
        std::shared_ptr<InboxModel> inbox{};
        // Tells the notifications section when the application becomes active again.
        std::shared_ptr<ApplicationActivity> activity{};
        // The desktop has notification settings the notifications section can open.
        bool opensNotificationSettings = false;
        // The Privacy section's sync folder (none: not shown), the running sync whose problem it
        // shows, and the host the update check asks.
        std::shared_ptr<UserDefaults> defaults{};
        std::shared_ptr<SettingsSync> sync{};
        // Moves the sync onto the folder just chosen (or off) and answers the settings sync then running.
        std::function<std::shared_ptr<SettingsSync>()> followSyncFolder{};
        std::string updateHost{};
        // Why parts of the to-do cloud could not be read, one line each; empty while to-do sync is off.
        std::function<std::vector<std::string>()> todoSyncProblems{};
        // The writing-help section's (with `inbox` for its spaces): its notes, key, dictation and
        // tone profiles; each absent one leaves its part out.
        std::shared_ptr<WritingNotesStore> writingNotes{};
        std::shared_ptr<AssistKeyStore> ownKey{};
        std::shared_ptr<DictationModel> dictation{};
        std::function<std::shared_ptr<ToneProfileModel>()> makeToneProfiles{};
        std::shared_ptr<UserDefaults> microphoneConsent{};
        // The Gmail labels manager of the accounts section and its undo pill; none shows neither.
        std::shared_ptr<GmailLabelsModel> labels{};
    };

    SettingsView(std::shared_ptr<SettingsModel> settings, Environment environment);
    ~SettingsView() override;
    SettingsView(const SettingsView&) = delete;
    SettingsView& operator=(const SettingsView&) = delete;

    [[nodiscard]] bool isNarrow() const noexcept { return isNarrow_; }
    [[nodiscard]] Gtk::Box& sectionList() noexcept { return list_; }
    [[nodiscard]] std::vector<SectionRow*> sectionRows() const;
    [[nodiscard]] ControlButton& backButton() noexcept { return *back_; }
    [[nodiscard]] Gtk::ScrolledWindow& contentPane() noexcept { return *pane_; }
    [[nodiscard]] Gtk::Box& contentColumn() noexcept { return *column_; }
    [[nodiscard]] SectionHeader& sectionHeader() noexcept { return *sectionHeader_; }
    // None outside the accounts section.
    [[nodiscard]] AccountsSection* accountsSection() noexcept { return accounts_.get(); }
    // Each none outside its own section.
    [[nodiscard]] SpacesSection* spacesSection() noexcept { return spaces_.get(); }
    [[nodiscard]] NotificationsSection* notificationsSection() noexcept { return notifications_.get(); }
    [[nodiscard]] SignatureSection* signatureSection() noexcept { return signature_.get(); }
    // Each none outside its section.
    [[nodiscard]] PrivacySection* privacySection() noexcept { return privacy_.get(); }
    [[nodiscard]] AppearanceSection* appearanceSection() noexcept { return appearance_.get(); }
    [[nodiscard]] ViewSection* viewSection() noexcept { return view_.get(); }
    [[nodiscard]] ShortcutsSection* shortcutsSection() noexcept { return shortcuts_.get(); }
    // None outside the writing-help section.
    [[nodiscard]] WritingHelpSection* writingHelpSection() noexcept { return writingHelp_.get(); }
    [[nodiscard]] DictationToneSettings* dictationToneSettings() noexcept { return dictationTone_.get(); }
    // None while the model reports no failure.
    [[nodiscard]] FailureLine* failureLine() noexcept { return failure_.get(); }
    [[nodiscard]] TrayHost& trayHost() noexcept { return *trayHost_; }
    // The offer to undo the last Gmail label action: shown in the accounts section only.
    [[nodiscard]] LabelUndoPill* labelUndoPill() noexcept { return undoPill_.get(); }
    [[nodiscard]] bool listHasFocus() const noexcept { return listHasFocus_; }
    // How many content panes were made: one per section shown.
    [[nodiscard]] int paneBuilds() const noexcept { return paneBuilds_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    void setNarrow(bool isNarrow);
    void buildPane();
    // Lets go of the shown section and the pane that holds it.
    void dropSections();
    void refreshRows();
    void keyboardToSelectedRow();
    void refreshFailure();
    void refreshUndoPill();

    std::shared_ptr<SettingsModel> settings_;
    Environment environment_;
    bool isNarrow_ = false;
    bool listHasFocus_ = false;
    int paneBuilds_ = 0;
    Gtk::Overlay overlay_;
    Gtk::Box whole_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, 0};
    std::unique_ptr<ChevronView> backChevron_;
    std::unique_ptr<ControlButton> back_;
    Gtk::Box body_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 2};
    std::vector<std::unique_ptr<SectionRow>> rows_;
    std::unique_ptr<Gtk::ScrolledWindow> pane_;
    void revealFocusWithRing();
    std::unique_ptr<Gtk::Box> column_;
    std::unique_ptr<SectionHeader> sectionHeader_;
    std::unique_ptr<AccountsSection> accounts_;
    std::unique_ptr<SpacesSection> spaces_;
    std::unique_ptr<NotificationsSection> notifications_;
    std::unique_ptr<SignatureSection> signature_;
    std::unique_ptr<PrivacySection> privacy_;
    std::unique_ptr<AppearanceSection> appearance_;
    std::unique_ptr<ViewSection> view_;
    std::unique_ptr<ShortcutsSection> shortcuts_;
    std::unique_ptr<WritingHelpSection> writingHelp_;
    std::unique_ptr<DictationToneSettings> dictationTone_;
    std::unique_ptr<FailureLine> failure_;
    Gtk::Box failureSlot_{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<LabelUndoPill> undoPill_;
    std::unique_ptr<TrayHost> trayHost_;
    Glib::RefPtr<Gtk::EventControllerFocus> listFocus_;
    sigc::connection focusing_;
    // The window's focus, followed while shown: the pane scrolls the control holding it into view
    // with its ring.
    sigc::connection paneFocus_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
