#pragma once
// The writing-help section of the settings: the switch with the line on what leaves this computer,
// the row that saves or removes the user's own API key in the keyring, and the writing notes of
// each account and space through their own editor, which saves what is pending when the notes go
// off screen. Below it stand the dictation and tone settings. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/passwordentry.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {

class AssistKeyStore;
class ControlButton;
class FailureLine;
class InboxModel;
class NarrowColumn;
class OptionRow;
class SettingsModule;
class SwitchRow;
class WritingNotesForm;
class WritingNotesStore;

class WritingHelpSection : public Gtk::Box {
public:
    struct Environment {
        std::shared_ptr<InboxModel> inbox{};
        // None shows no notes.
        std::shared_ptr<WritingNotesStore> notesStore{};
        // None shows no key row.
        std::shared_ptr<AssistKeyStore> keyStore{};
    };

    WritingHelpSection(std::shared_ptr<SettingsModel> settings, Environment environment);
    ~WritingHelpSection() override;
    WritingHelpSection(const WritingHelpSection&) = delete;
    WritingHelpSection& operator=(const WritingHelpSection&) = delete;

    [[nodiscard]] SwitchRow& switchRow() noexcept { return *switch_; }
    [[nodiscard]] Gtk::Label& promiseLine() noexcept { return promise_; }
    [[nodiscard]] Gtk::PasswordEntry& keyEntry() noexcept { return keyEntry_; }
    [[nodiscard]] ControlButton* saveKeyButton() noexcept { return saveKey_.get(); }
    [[nodiscard]] ControlButton* removeKeyButton() noexcept { return removeKey_.get(); }
    // None without a key store.
    [[nodiscard]] OptionRow* keyRow() noexcept { return keyRow_.get(); }
    // The key row's failure; none while nothing failed.
    [[nodiscard]] FailureLine* keyFailure() noexcept { return keyFailure_.get(); }
    // None while the notes are not shown.
    [[nodiscard]] SettingsModule* notesModule() noexcept { return notes_.get(); }
    [[nodiscard]] WritingNotesForm* notesForm() noexcept { return form_.get(); }
    [[nodiscard]] const std::shared_ptr<WritingNotesEditor>& editor() const noexcept { return editor_; }

    // Stores the typed key, trimmed; a key that does not validate is refused and nothing stored.
    void saveKey();
    void removeKey();

private:
    void refreshKeyRow();
    void showKeyFailure(std::optional<std::string> text);
    void refreshNotes();
    // Saves every pending note now, without waiting for the brief's pause.
    void flushNotes();
    // Takes the notes module away, saving what is pending first.
    void dropNotes();

    std::shared_ptr<SettingsModel> settings_;
    Environment environment_;
    std::shared_ptr<WritingNotesEditor> editor_;
    std::unique_ptr<SettingsModule> main_;
    std::unique_ptr<SwitchRow> switch_;
    Gtk::Label promise_;
    std::unique_ptr<NarrowColumn> keyControls_;
    Gtk::Box keyButtons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::PasswordEntry keyEntry_;
    std::unique_ptr<ControlButton> saveKey_;
    std::unique_ptr<ControlButton> removeKey_;
    std::unique_ptr<OptionRow> keyRow_;
    std::unique_ptr<FailureLine> keyFailure_;
    Gtk::Label notesText_;
    std::unique_ptr<SettingsModule> notes_;
    std::unique_ptr<WritingNotesForm> form_;
    std::vector<WritingNotesEditor::Target> loadedTargets_;
    std::optional<Task> loading_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
