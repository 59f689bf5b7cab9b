/*
 * Builds the writing-help settings: a switch, an optional row for the user's API key, and notes
 * for accounts and spaces that come and go with the data. The key actions go to the key store and
 * then read it again, so the row shows what is stored rather than what was typed. Notes follow the
 * accounts and the sidebar through refreshNotes(), which builds or drops their module and starts a
 * load when the targets differ. Loads and saves run as tasks on the settings model's main executor
 * and share ownership of the editor, so a save can finish after the section is gone.
 */
#include "app/settings/writing_help_section.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/writinghelp/writing_notes_form.hpp"
#include "core/assist/assist_key_store.hpp"
#include "platform/log/logger.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/settings/writing_help_settings.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {
namespace {

// Made on the first call and reused after that.
const Logger& writingSettingsLog() {
    static const Logger log("velmo", "Settings");
    return log;
}

// A secondary metadata line that wraps, at most 520 wide.
void explanationLine(Gtk::Label& label, const std::string& text) {
    label.set_text(text);
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_max_width_chars(80);
    label.set_size_request(-1, -1);
}

// Coroutines of their own, taking their values by copy: a capturing lambda's frame would refer to
// a closure the task does not keep.
asio::awaitable<void> loadNotes(std::shared_ptr<WritingNotesEditor> editor,
                                std::vector<WritingNotesEditor::Target> targets) {
    // Read when the coroutine runs, and handed to the load so that a reload can keep the level the
    // user had selected.
    const std::optional<WritingNoteLevel> selecting = editor->selected.get();
    co_await editor->load(std::move(targets), false, selecting);
}

asio::awaitable<void> flushEditor(std::shared_ptr<WritingNotesEditor> editor) { co_await editor->flush(); }

std::vector<SpaceSummary> sectionSpaces(const std::shared_ptr<InboxModel>& inbox) {
    // Without an inbox there are no spaces, but the accounts alone can still give targets for
    // notes.
    return inbox ? inbox->sidebar->spaces : std::vector<SpaceSummary>{};
}

}  // namespace

WritingHelpSection::WritingHelpSection(std::shared_ptr<SettingsModel> settings, Environment environment)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), settings_(std::move(settings)), environment_(std::move(environment)) {
    // Made whether or not there is a notes store. refreshNotes() decides whether it gets a form.
    editor_ = WritingNotesEditor::make(environment_.notesStore, WritingNotesEditor::kBriefDelay,
                                       settings_->mainExecutor());

    main_ = std::make_unique<SettingsModule>();
    switch_ = std::make_unique<SwitchRow>(
        std::string(WritingHelpSettingsWording::switchTitle), std::string(WritingHelpSettingsWording::switchDetail),
        settings_->isWritingHelpEnabled(), std::nullopt,
        [settings = std::weak_ptr<SettingsModel>(settings_)](bool on) {
            // A flip after the settings model is gone does nothing.
            if (const auto held = settings.lock()) held->setWritingHelpEnabled(on);
        });
    main_->content().append(*switch_);
    // This build asks Anthropic with the user's own key, from this computer.
    explanationLine(promise_, std::string(WritingHelpWording::relayPromise));
    promise_.set_margin_bottom(12);
    main_->content().append(promise_);

    // Without a key store the row, its controls and both buttons stay null, so later code has to
    // check for the store or for these pointers.
    if (environment_.keyStore) {
        keyEntry_.set_show_peek_icon(true);
        keyEntry_.set_hexpand(false);
        // About 220 points wide where there is room, down to eight characters where there is less.
        gtk_editable_set_width_chars(GTK_EDITABLE(keyEntry_.gobj()), 8);
        gtk_editable_set_max_width_chars(GTK_EDITABLE(keyEntry_.gobj()), 28);
        keyEntry_.property_placeholder_text() = std::string(WritingHelpSettingsWording::keyPrompt);
        gtk_accessible_update_property(GTK_ACCESSIBLE(keyEntry_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       std::string(WritingHelpSettingsWording::keyTitle).c_str(), -1);
        // gtkmm wraps no "activate" of the password entry: Return saves the key as the button does.
        g_signal_connect(keyEntry_.gobj(), "activate", G_CALLBACK(+[](GtkPasswordEntry*, gpointer section) {
                             // The lambda captures nothing so that it can become a plain C
                             // callback. The section reaches it as the signal's user data.
                             static_cast<WritingHelpSection*>(section)->saveKey();
                         }),
                         this);
        saveKey_ = std::make_unique<ControlButton>(ControlButtonRole::outline, [this] { saveKey(); },
                                                   std::string(WritingHelpSettingsWording::saveKey));
        removeKey_ = std::make_unique<ControlButton>(ControlButtonRole::quiet, [this] { removeKey(); },
                                                     std::string(WritingHelpSettingsWording::removeKey));
        // The buttons go under the field while the window is narrow, where the field keeps its
        // placeholder whole.
        keyControls_ = std::make_unique<NarrowColumn>(8);
        keyControls_->append(keyEntry_);
        keyButtons_.append(*saveKey_);
        keyButtons_.append(*removeKey_);
        keyControls_->append(keyButtons_);
        keyRow_ = std::make_unique<OptionRow>(std::string(WritingHelpSettingsWording::keyTitle),
                                              std::string(WritingHelpSettingsWording::noKey), true, *keyControls_);
        main_->content().append(*keyRow_);
        // Called once keyRow_ is in the module, because a failed read inserts its message right
        // after that row.
        refreshKeyRow();
    }
    append(*main_);

    explanationLine(notesText_, std::string(WritingHelpSettingsWording::notesText));
    notesText_.set_margin_top(8);
    notesText_.set_margin_bottom(8);

    // Keeps the switch right when the setting is changed somewhere else.
    subscriptions_.push_back(settings_->device().subscribe([this] { switch_->setOn(settings_->isWritingHelpEnabled()); }));
    subscriptions_.push_back(settings_->accounts().subscribe([this] { refreshNotes(); }));
    if (environment_.inbox) subscriptions_.push_back(environment_.inbox->sidebar.subscribe([this] { refreshNotes(); }));
    refreshNotes();
}

// Takes the widgets apart by hand, from the inside of the ownership outwards. They are members of
// the section and not owned by the boxes that show them, so each leaves its box before it or the
// box is destroyed. Subscriptions end first, so that no change brings the notes back halfway
// through.
WritingHelpSection::~WritingHelpSection() {
    subscriptions_.clear();
    if (loading_) loading_->cancel();
    // Also starts the save of a brief that is still pending. That task keeps the editor alive by
    // itself.
    dropNotes();
    if (keyRow_) main_->content().remove(*keyRow_);
    // The row shows keyControls_, so it goes before the controls are emptied and destroyed.
    keyRow_.reset();
    if (keyControls_) {
        keyControls_->remove(keyEntry_);
        keyControls_->remove(keyButtons_);
    }
    if (saveKey_) keyButtons_.remove(*saveKey_);
    if (removeKey_) keyButtons_.remove(*removeKey_);
    if (keyFailure_) main_->content().remove(*keyFailure_);
    keyFailure_.reset();
    main_->content().remove(promise_);
    main_->content().remove(*switch_);
    remove(*main_);
}

// Needs the key store and the key row. A read that fails counts as no key: the message appears,
// the detail says there is none and the remove button is disabled.
void WritingHelpSection::refreshKeyRow() {
    bool saved = false;
    try {
        saved = environment_.keyStore->read().has_value();
    } catch (const AssistKeyStoreError& error) {
        writingSettingsLog().error("The writing help's key could not be read: %{public}s", std::string_view(error.what()));
        showKeyFailure(std::string(WritingHelpSettingsWording::keyringFailed));
    }
    if (Gtk::Label* detail = keyRow_->text().detailLabel()) {
        detail->set_text(std::string(saved ? WritingHelpSettingsWording::keySaved : WritingHelpSettingsWording::noKey));
    }
    removeKey_->set_sensitive(saved);
}

// Removes the old message before adding a new one, so there is at most one. Passing nullopt just
// clears it.
void WritingHelpSection::showKeyFailure(std::optional<std::string> text) {
    if (keyFailure_) {
        main_->content().remove(*keyFailure_);
        keyFailure_.reset();
    }
    if (!text) return;
    keyFailure_ = std::make_unique<FailureLine>(*text);
    keyFailure_->set_margin_bottom(8);
    main_->content().insert_child_after(*keyFailure_, *keyRow_);
}

void WritingHelpSection::saveKey() {
    if (!environment_.keyStore) return;
    const std::string typed = keyEntry_.get_text();
    // Surrounding spaces are trimmed and a space inside is refused: "  sk-test-1  " gives
    // "sk-test-1", while "sk-te st" gives nothing. After a refusal the field keeps the text, so it
    // can be corrected.
    const std::optional<std::string> key = validatedAssistKey(typed);
    if (!key) {
        showKeyFailure(std::string(WritingHelpSettingsWording::invalidKey));
        return;
    }
    try {
        // If this throws, the function returns before the field is cleared, and the user can try
        // again without typing the key a second time.
        environment_.keyStore->write(*key);
    } catch (const AssistKeyStoreError& error) {
        writingSettingsLog().error("The writing help's key could not be saved: %{public}s", std::string_view(error.what()));
        showKeyFailure(std::string(WritingHelpSettingsWording::keyringFailed));
        return;
    }
    // The key leaves the field once it is kept.
    keyEntry_.set_text("");
    // Cleared before refreshKeyRow(), not after: that call may show a failure of its own, which
    // this would wipe away.
    showKeyFailure(std::nullopt);
    refreshKeyRow();
}

void WritingHelpSection::removeKey() {
    if (!environment_.keyStore) return;
    try {
        environment_.keyStore->remove();
    } catch (const AssistKeyStoreError& error) {
        writingSettingsLog().error("The writing help's key could not be removed: %{public}s",
                                   std::string_view(error.what()));
        showKeyFailure(std::string(WritingHelpSettingsWording::keyringFailed));
        return;
    }
    // The old message goes first here too, so that a failed read in refreshKeyRow() stays visible.
    showKeyFailure(std::nullopt);
    refreshKeyRow();
}

void WritingHelpSection::refreshNotes() {
    const std::vector<WritingNotesEditor::Target> targets =
        writingNoteTargets(settings_->accounts().get(), sectionSpaces(environment_.inbox));
    // Notes need both a place to be stored and at least one account or space to belong to.
    const bool shows = environment_.notesStore && !targets.empty();
    if (!shows) {
        dropNotes();
        // Forgotten so that the same targets coming back count as new. Going from one account to
        // none and back to that account then loads its notes again.
        loadedTargets_.clear();
        return;
    }
    // Built once and kept while there are targets. A change of targets only loads the editor
    // again, and the form stays in place.
    if (!notes_) {
        notes_ = std::make_unique<SettingsModule>(std::string(WritingHelpSettingsWording::notesTitle));
        form_ = std::make_unique<WritingNotesForm>(editor_, false);
        form_->set_margin_bottom(12);
        notes_->content().append(notesText_);
        notes_->content().append(*form_);
        // Leaving the section or closing the settings unmaps the notes: a brief typed just before
        // is saved then rather than lost with the pause.
        notes_->signal_unmap().connect([this] { flushNotes(); });
        append(*notes_);
    }
    // A sidebar or account change that leaves the targets equal ends here and does not load the
    // notes again.
    if (targets == loadedTargets_) return;
    loadedTargets_ = targets;
    // An earlier load may still be running for the old targets.
    if (loading_) loading_->cancel();
    // Captures the editor and a copy of the targets but not this, so the load does not depend on
    // the section.
    loading_ = Task::spawn(settings_->mainExecutor(), [editor = editor_, targets] { return loadNotes(editor, targets); });
}

// The pending save starts before the form goes. The explanation label is a member that is used
// again if the notes return, so it is taken out of the module before the module is destroyed.
void WritingHelpSection::dropNotes() {
    flushNotes();
    if (!notes_) return;
    notes_->content().remove(notesText_);
    notes_->content().remove(*form_);
    remove(*notes_);
    form_.reset();
    notes_.reset();
}

void WritingHelpSection::flushNotes() {
    // With nothing unsaved no task is started, so calling this more than once on the way out costs
    // little.
    if (!editor_ || editor_->unsaved->empty()) return;
    // Held by the task: the section may go before the saves end.
    Task::spawn(settings_->mainExecutor(), [editor = editor_] { return flushEditor(editor); });
}

}  // namespace velmo
