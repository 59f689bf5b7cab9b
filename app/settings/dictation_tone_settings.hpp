#pragma once
// The dictation and tone settings under the writing help: whether dictation may use the
// microphone, each account's dictation language, each language's speech model with its install
// button, and each account's tone profile to learn, edit or delete. The tone model is made once,
// when the block first shows. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "core/dictation/dictation_values.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

class AccountNotes;
class ControlButton;
class DictationModel;
class OptionRow;
class SettingsModule;
class StyledButton;
class SwitchRow;
class ToneProfileModel;
class UserDefaults;

class DictationToneSettings : public Gtk::Box {
public:
    struct Environment {
        // None shows no dictation module.
        std::shared_ptr<DictationModel> dictation{};
        std::function<std::shared_ptr<ToneProfileModel>()> makeToneProfiles{};
        // Where the microphone consent is kept; none shows no consent switch.
        std::shared_ptr<UserDefaults> microphoneConsent{};
    };

    DictationToneSettings(std::shared_ptr<SettingsModel> settings, Environment environment);
    ~DictationToneSettings() override;
    DictationToneSettings(const DictationToneSettings&) = delete;
    DictationToneSettings& operator=(const DictationToneSettings&) = delete;

    [[nodiscard]] SettingsModule* dictationModule() noexcept { return dictation_.get(); }
    [[nodiscard]] SwitchRow* microphoneSwitch() noexcept { return microphone_.get(); }
    // One chip per language, by account id.
    [[nodiscard]] std::vector<StyledButton*> chips(const std::string& accountID) const;
    [[nodiscard]] OptionRow* languageRow(DictationLanguage language) const;
    // None while the language's model is not offered for installing.
    [[nodiscard]] ControlButton* installButton(DictationLanguage language) const;
    [[nodiscard]] SettingsModule* toneModule() noexcept { return toneModule_.get(); }
    [[nodiscard]] AccountNotes* toneNotes() noexcept { return toneNotes_.get(); }
    [[nodiscard]] const std::shared_ptr<ToneProfileModel>& tone() const noexcept { return tone_; }

    // Whether the stored consent lets dictation record.
    [[nodiscard]] bool microphoneAllowed() const;

protected:
    void on_map() override;

private:
    struct AccountChips;
    struct LanguageRow;

    void buildDictation();
    // Hides the account chips of languages this computer cannot recognise.
    void showOfferedChips();
    void refreshAccounts();
    void refreshLanguages();
    void refreshTone();
    void dropToneModule();
    void loadTone();

    std::shared_ptr<SettingsModel> settings_;
    Environment environment_;
    std::shared_ptr<ToneProfileModel> tone_;
    std::unique_ptr<SettingsModule> dictation_;
    Gtk::Label dictationLine_;
    std::unique_ptr<SwitchRow> microphone_;
    Gtk::Box accountRows_{Gtk::Orientation::VERTICAL, 0};
    std::vector<std::unique_ptr<AccountChips>> accounts_;
    std::vector<AccountSummary> shownAccounts_;
    std::vector<std::unique_ptr<LanguageRow>> languages_;
    IdleRelease<ControlButton> leavingInstalls_;
    std::unique_ptr<SettingsModule> toneModule_;
    Gtk::Label toneLine_;
    std::unique_ptr<AccountNotes> toneNotes_;
    std::vector<std::string> loadedAccountIDs_;
    std::optional<Task> refreshing_;
    std::optional<Task> loading_;
    std::vector<Subscription> subscriptions_;
    std::vector<Subscription> toneSubscriptions_;
};

}  // namespace velmo
