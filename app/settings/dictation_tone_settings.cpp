/*
 * Builds the dictation module, with its microphone switch, language chips per account and model
 * row per language, and the tone module, with its notes per account. Clicks call the models, and
 * subscriptions to the models bring changes back to the refresh methods and to
 * `ToneAccessory::show`, which restyle or rebuild the widgets. The dictation module is made in the
 * constructor when there is a dictation model; the tone module waits for the first map and then
 * comes and goes with the accounts. Buttons that may vanish within their own click are handed to
 * an `IdleRelease` instead of being destroyed on the spot.
 */
#include "app/settings/dictation_tone_settings.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <utility>

#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/idle_release.hpp"
#include "app/settings/note_editors.hpp"
#include "app/settings/settings_blocks.hpp"
#include "core/dictation/consent_microphone_access.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/format/locale.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/settings/writing_help_settings.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/dictation_wording.hpp"
#include "ui/writinghelp/tone_profile_model.hpp"
#include "ui/writinghelp/tone_wording.hpp"

namespace velmo {
namespace {

// Fixes the order of the chips and of the model rows. Each account's `buttons` are read by index
// against it.
constexpr std::array kDictationLanguages{DictationLanguage::german, DictationLanguage::english};

// Adds the color class without taking an earlier one away, so a label is meant to keep the one
// color it is given. The limit of 80 characters caps the natural width, which makes long text wrap
// instead of asking for one long line.
void toneSettingsLine(Gtk::Label& label, const std::string& text, ColorToken color) {
    label.set_text(text);
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_max_width_chars(80);
}

// The name replaces the visible title for assistive technologies, which lets equal buttons of
// different accounts be told apart.
void nameToneControl(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// A free function because a coroutine copies its by-value parameters into its frame: the model
// then lives as long as the work does. A coroutine lambda would leave its captures in the lambda
// object, which may be gone when it resumes.
asio::awaitable<void> refreshStates(std::shared_ptr<DictationModel> dictation) {
    co_await dictation->refreshModelStates();
}

asio::awaitable<void> loadProfiles(std::shared_ptr<ToneProfileModel> tone, std::vector<std::string> accountIDs) {
    co_await tone->load(std::move(accountIDs));
}

asio::awaitable<void> deleteProfile(std::shared_ptr<ToneProfileModel> tone, std::string accountID) {
    co_await tone->deleteProfile(std::move(accountID));
}

// One account's lines and buttons under its tone profile, redrawn from the model's plan whenever
// the profiles, samples, phases or notices change.
class ToneAccessory : public Gtk::Box {
public:
    ToneAccessory(std::shared_ptr<ToneProfileModel> tone, AccountSummary account, asio::any_io_executor main)
        : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
          tone_(std::move(tone)),
          account_(std::move(account)),
          main_(std::move(main)) {
        // The four subscriptions run one slot with a bare `this`; the destructor drops them before
        // it touches the widgets, so none can redraw a box that is being taken apart.
        const auto redraw = [this] { show(); };
        subscriptions_.push_back(tone_->profiles.subscribe(redraw));
        subscriptions_.push_back(tone_->sampleCounts.subscribe(redraw));
        subscriptions_.push_back(tone_->phases.subscribe(redraw));
        subscriptions_.push_back(tone_->notices.subscribe(redraw));
        show();
    }
    ~ToneAccessory() override {
        subscriptions_.clear();
        clear();
    }

private:
    // Empties the box for the next drawing. The controls leave `buttons_` before it leaves itself,
    // since they and the box are released separately and neither may still hold the other.
    void clear() {
        for (auto& part : parts_) remove(*part);
        parts_.clear();
        if (buttons_) {
            remove(*buttons_);
            if (learn_) buttons_->remove(*learn_);
            if (delete_) buttons_->remove(*delete_);
            if (reading_) buttons_->remove(*reading_);
        }
        // The button being clicked may be the one that goes: learning starts within its click.
        leaving_.release(std::move(learn_));
        leaving_.release(std::move(delete_));
        reading_.reset();
        leavingBox_.release(std::move(buttons_));
    }

    // `parts_` owns the line while the box shows it, so `clear` has to remove it from the box
    // before dropping it.
    void addLine(const std::string& text, ColorToken color) {
        auto line = std::make_unique<Gtk::Label>();
        toneSettingsLine(*line, text, color);
        append(*line);
        parts_.push_back(std::move(line));
    }

    void show() {
        const ToneAccessoryPlan plan =
            toneAccessoryPlan(*tone_, account_, Calendar::current(Locale::current().identifier()), Locale::current());
        // A change for another account also ends up here, but leaves this plan equal, so the
        // buttons and the keyboard focus stay. The test of `buttons_` lets the first drawing
        // through even if the plan equals the default one in `shown_`.
        if (plan == shown_ && buttons_) return;
        shown_ = plan;
        clear();
        if (plan.learnedLine) addLine(*plan.learnedLine, ColorToken::textTertiary);
        addLine(plan.sampleLine, ColorToken::textSecondary);
        // Made even when the plan has nothing to put in it, because its presence marks the box as
        // drawn.
        buttons_ = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
        if (plan.readingLine) {
            reading_ = std::make_unique<Gtk::Label>();
            toneSettingsLine(*reading_, *plan.readingLine, ColorToken::textSecondary);
            applyTextStyle(*reading_, TextStyle::metadata, true);
            gtk_accessible_update_property(GTK_ACCESSIBLE(reading_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           plan.readingLine->c_str(), -1);
            buttons_->append(*reading_);
        }
        if (plan.showsLearn) {
            learn_ = std::make_unique<ControlButton>(
                ControlButtonRole::outline,
                [weak = std::weak_ptr<ToneProfileModel>(tone_), id = account_.id] {
                    if (const auto held = weak.lock()) held->startLearning(id);
                },
                std::string(ToneWording::learnTitle));
            nameToneControl(learn_->button(), plan.learnLabel);
            // The sample line is given as the button's description too, so a screen reader hears
            // it together with the button.
            gtk_accessible_update_property(GTK_ACCESSIBLE(learn_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                           plan.sampleLine.c_str(), -1);
            // The plan decides separately whether the button is shown and whether it can be used,
            // so it may stand there disabled.
            learn_->set_sensitive(plan.learnEnabled);
            buttons_->append(*learn_);
        }
        if (plan.showsDelete) {
            delete_ = std::make_unique<ControlButton>(
                ControlButtonRole::quiet,
                [tone = std::weak_ptr<ToneProfileModel>(tone_), id = account_.id, main = main_] {
                    const auto held = tone.lock();
                    if (!held) return;
                    // The handler returns at once and the deletion runs on the main executor.
                    // `held` is captured strongly here, which carries the model over until the
                    // coroutine has its own share.
                    Task::spawn(main, [held, id] { return deleteProfile(held, id); });
                },
                std::string(ToneWording::deleteTitle));
            nameToneControl(delete_->button(), plan.deleteLabel);
            buttons_->append(*delete_);
        }
        append(*buttons_);
        if (plan.failure) {
            auto failure = std::make_unique<FailureLine>(*plan.failure);
            append(*failure);
            // Kept with the text lines although it stands below the buttons, so that `clear`
            // removes it along with them.
            parts_.push_back(std::move(failure));
        }
    }

    std::shared_ptr<ToneProfileModel> tone_;
    AccountSummary account_;
    asio::any_io_executor main_;
    // The plan drawn last, against which `show` compares the next one.
    ToneAccessoryPlan shown_;
    std::vector<std::unique_ptr<Gtk::Widget>> parts_;
    std::unique_ptr<Gtk::Box> buttons_;
    std::unique_ptr<ControlButton> learn_;
    std::unique_ptr<ControlButton> delete_;
    std::unique_ptr<Gtk::Label> reading_;
    // These two outlive the click that removed their contents, which is why `clear` moves the
    // widgets here.
    IdleRelease<ControlButton> leaving_;
    IdleRelease<Gtk::Box> leavingBox_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace

// One account's language chips in their row.
struct DictationToneSettings::AccountChips {
    std::string accountID;
    Gtk::Box chips{Gtk::Orientation::HORIZONTAL, 4};
    // Declared before the buttons that show them, and so destroyed after them.
    std::vector<std::unique_ptr<Gtk::Label>> labels;
    // One per entry of `kDictationLanguages`, in that order, hidden ones included.
    std::vector<std::unique_ptr<StyledButton>> buttons;
    // Declared last, so the row goes before the `chips` box it shows.
    std::unique_ptr<OptionRow> row;
};

// One language's speech-model row and its install button.
struct DictationToneSettings::LanguageRow {
    DictationLanguage language;
    Gtk::Box control{Gtk::Orientation::HORIZONTAL, 0};
    // Null while the model row has nothing to install.
    std::unique_ptr<ControlButton> install;
    std::unique_ptr<OptionRow> row;
};

// Without a dictation model the first module is never built and `refreshAccounts` returns at once.
// An account change can affect both modules, a device change only the chosen languages.
DictationToneSettings::DictationToneSettings(std::shared_ptr<SettingsModel> settings, Environment environment)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), settings_(std::move(settings)), environment_(std::move(environment)) {
    if (environment_.dictation) buildDictation();
    subscriptions_.push_back(settings_->accounts().subscribe([this] {
        refreshAccounts();
        refreshTone();
    }));
    subscriptions_.push_back(settings_->device().subscribe([this] { refreshAccounts(); }));
}

// Subscriptions and tasks end first, so that nothing refreshes a half-dismantled block. Then each
// widget is taken out of its parent before its owner drops it, working from the inner rows to the
// module itself.
DictationToneSettings::~DictationToneSettings() {
    subscriptions_.clear();
    toneSubscriptions_.clear();
    if (refreshing_) refreshing_->cancel();
    if (loading_) loading_->cancel();
    dropToneModule();
    for (auto& account : accounts_) accountRows_.remove(*account->row);
    accounts_.clear();
    if (dictation_) {
        for (auto& language : languages_) {
            dictation_->content().remove(*language->row);
            if (language->install) language->control.remove(*language->install);
        }
        languages_.clear();
        dictation_->content().remove(dictationLine_);
        if (microphone_) dictation_->content().remove(*microphone_);
        dictation_->content().remove(accountRows_);
        remove(*dictation_);
    }
}

// Only a stored boolean true counts: a missing value, a false one or the text "true" all read as
// not allowed.
bool DictationToneSettings::microphoneAllowed() const {
    if (!environment_.microphoneConsent) return false;
    const auto stored = environment_.microphoneConsent->value(std::string(ConsentMicrophoneAccess::kDefaultsKey));
    return stored && stored->is_boolean() && stored->get<bool>();
}

// Empty for an unknown account. The pointers last until `refreshAccounts` rebuilds the rows.
std::vector<StyledButton*> DictationToneSettings::chips(const std::string& accountID) const {
    std::vector<StyledButton*> found;
    for (const auto& account : accounts_) {
        if (account->accountID != accountID) continue;
        for (const auto& chip : account->buttons) found.push_back(chip.get());
    }
    return found;
}

OptionRow* DictationToneSettings::languageRow(DictationLanguage language) const {
    for (const auto& row : languages_) {
        if (row->language == language) return row->row.get();
    }
    return nullptr;
}

// Null both for a language without a row and for one whose model is not on offer now.
ControlButton* DictationToneSettings::installButton(DictationLanguage language) const {
    for (const auto& row : languages_) {
        if (row->language == language) return row->install.get();
    }
    return nullptr;
}

void DictationToneSettings::buildDictation() {
    dictation_ = std::make_unique<SettingsModule>(std::string(WritingHelpSettingsWording::dictationTitle));
    toneSettingsLine(dictationLine_, DictationWording::privacyNote, ColorToken::textSecondary);
    dictationLine_.set_margin_top(8);
    dictationLine_.set_margin_bottom(8);
    dictation_->content().append(dictationLine_);
    if (environment_.microphoneConsent) {
        // The composer's link to the microphone settings leads here.
        microphone_ = std::make_unique<SwitchRow>(
            std::string(WritingHelpSettingsWording::microphoneTitle),
            std::string(WritingHelpSettingsWording::microphoneDetail), microphoneAllowed(), std::nullopt,
            [this](bool allowed) {
                environment_.microphoneConsent->setValue(std::string(ConsentMicrophoneAccess::kDefaultsKey), allowed);
                // Read back from the store, so the switch shows what was kept and not what was
                // asked for.
                microphone_->setOn(microphoneAllowed());
            });
        dictation_->content().append(*microphone_);
    }
    // Appended while still empty to hold its place: account rows filled in later stay above the
    // language rows.
    dictation_->content().append(accountRows_);
    for (const DictationLanguage language : kDictationLanguages) {
        auto row = std::make_unique<LanguageRow>();
        row->language = language;
        // The text is a placeholder, which the `refreshLanguages` call at the end of this method
        // overwrites.
        row->row = std::make_unique<OptionRow>(std::string(displayName(language)), std::string("Checking"), false,
                                               row->control);
        dictation_->content().append(*row->row);
        languages_.push_back(std::move(row));
    }
    append(*dictation_);
    const auto refresh = [this] { refreshLanguages(); };
    // Subscribed after the rows are made, as the callback fills them in; one slot serves all three
    // because the row's line depends on all three.
    subscriptions_.push_back(environment_.dictation->modelStates.subscribe(refresh));
    subscriptions_.push_back(environment_.dictation->downloads.subscribe(refresh));
    subscriptions_.push_back(environment_.dictation->failedDownloads.subscribe(refresh));
    refreshAccounts();
    refreshLanguages();
}

// Has two ways through: with the same accounts it only restyles the chips, otherwise it makes all
// rows anew.
void DictationToneSettings::refreshAccounts() {
    if (!dictation_) return;
    const std::vector<AccountSummary>& accounts = settings_->accounts().get();
    // Whole summaries are compared in order, so a changed address or a new order also rebuilds.
    // With no accounts at first both lists are empty, and the loop below has nothing to do.
    bool same = accounts.size() == accounts_.size() && accounts == shownAccounts_;
    if (same) {
        // Restyled in place: the chip being clicked stays alive.
        for (auto& made : accounts_) {
            const DictationLanguage current = settings_->dictationLanguage(made->accountID);
            for (std::size_t index = 0; index < kDictationLanguages.size(); ++index) {
                const bool isOn = kDictationLanguages[index] == current;
                made->buttons[index]->setStyle(ChipButtonStyle{isOn});
                made->buttons[index]->setToggled(isOn);
            }
        }
        showOfferedChips();
        return;
    }
    shownAccounts_ = accounts;
    // The rows are owned by `accounts_`, so they leave the box before the list is emptied.
    for (auto& account : accounts_) accountRows_.remove(*account->row);
    accounts_.clear();
    for (const AccountSummary& account : accounts) {
        auto made = std::make_unique<AccountChips>();
        made->accountID = account.id;
        const DictationLanguage current = settings_->dictationLanguage(account.id);
        for (const DictationLanguage language : kDictationLanguages) {
            const bool isOn = language == current;
            // A toggle, so that assistive technologies hear the current language as pressed.
            auto label = std::make_unique<Gtk::Label>(std::string(displayName(language)));
            auto chip = std::make_unique<StyledButton>(ChipButtonStyle{isOn}, *label, StyledButton::Kind::toggle);
            made->labels.push_back(std::move(label));
            chip->setToggled(isOn);
            // A click with the pointer leaves the keyboard focus where it was.
            chip->button().set_focus_on_click(false);
            // Every account has a chip of each language: its name says whose it is.
            nameToneControl(chip->button(), WritingHelpSettingsWording::languageChipLabel(language, account.email));
            chip->signalClicked().connect(
                [settings = std::weak_ptr<SettingsModel>(settings_), language, id = account.id] {
                    if (const auto held = settings.lock()) held->setDictationLanguage(language, id);
                });
            made->chips.append(*chip);
            made->buttons.push_back(std::move(chip));
        }
        gtk_accessible_update_property(GTK_ACCESSIBLE(made->chips.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       std::string(WritingHelpSettingsWording::languageGroup).c_str(), -1);
        // Stacked when narrow: beside the chips, a long address would break inside itself.
        made->row = std::make_unique<OptionRow>(accountRowTitle(account),
                                                std::string(WritingHelpSettingsWording::languageDetail), true,
                                                made->chips);
        accountRows_.append(*made->row);
        accounts_.push_back(std::move(made));
    }
    showOfferedChips();
}

// Needs a dictation model, so its callers run only where the dictation module is in use. An
// account set to German while only English is offered shows both chips; once English is stored,
// the next call hides the German one.
void DictationToneSettings::showOfferedChips() {
    const auto& states = environment_.dictation->modelStates.get();
    for (auto& made : accounts_) {
        const DictationLanguage current = settings_->dictationLanguage(made->accountID);
        for (std::size_t index = 0; index < kDictationLanguages.size(); ++index) {
            // The account's own choice stays in sight, so that it can be changed to one offered.
            const DictationLanguage language = kDictationLanguages[index];
            made->buttons[index]->set_visible(language == current || offersDictationLanguage(states, language));
        }
    }
}

void DictationToneSettings::refreshLanguages() {
    showOfferedChips();
    const DictationModel& dictation = *environment_.dictation;
    for (auto& row : languages_) {
        const std::string line =
            dictationModelLine(row->language, dictation.downloads.get(), dictation.failedDownloads.get(),
                               dictation.modelStates.get());
        if (Gtk::Label* detail = row->row->text().detailLabel()) detail->set_text(line);
        const bool offers = offersModelInstall(row->language, dictation.downloads.get(), dictation.modelStates.get());
        // Acts only when the offer and the button disagree. A button that is still wanted is left
        // as it is, which keeps its focus and any click in progress.
        if (offers && !row->install) {
            row->install = std::make_unique<ControlButton>(
                ControlButtonRole::outline,
                [weak = std::weak_ptr<DictationModel>(environment_.dictation), language = row->language] {
                    if (const auto held = weak.lock()) held->downloadModel(language);
                },
                std::string(DictationWording::download));
            nameToneControl(row->install->button(), WritingHelpSettingsWording::installLabel(row->language));
            row->control.append(*row->install);
        } else if (!offers && row->install) {
            row->control.remove(*row->install);
            // The install starts within the button's own click.
            leavingInstalls_.release(std::move(row->install));
        }
    }
}

void DictationToneSettings::on_map() {
    // The base class maps the box first; the work below is done on each showing.
    Gtk::Box::on_map();
    if (environment_.dictation) {
        // A refresh left from an earlier showing is cancelled, so that only the newest one runs
        // on.
        if (refreshing_) refreshing_->cancel();
        refreshing_ = Task::spawn(settings_->mainExecutor(),
                                  [dictation = environment_.dictation] { return refreshStates(dictation); });
    }
    // Made once, the first time the block shows.
    if (!tone_ && environment_.makeToneProfiles) {
        // A factory that returns null leaves `tone_` empty, and the next map asks again.
        tone_ = environment_.makeToneProfiles();
        if (tone_) toneSubscriptions_.push_back(tone_->texts.subscribe([this] {
            // The subscription outlasts the tone module, which goes when the accounts do, so the
            // notes may be null here.
            if (toneNotes_) toneNotes_->refresh();
        }));
    }
    // Emptied so that `loadTone` loads again on each showing; otherwise unchanged IDs would make
    // it return early.
    loadedAccountIDs_.clear();
    refreshTone();
}

// Does nothing when there is no module. `toneLine_` is a member used again by the next module, so
// it is only taken out, while the notes and the module are destroyed. The model in `tone_` stays,
// and a new module can be made from it.
void DictationToneSettings::dropToneModule() {
    if (!toneModule_) return;
    toneModule_->content().remove(toneLine_);
    toneModule_->content().remove(*toneNotes_);
    remove(*toneModule_);
    toneNotes_.reset();
    toneModule_.reset();
}

void DictationToneSettings::refreshTone() {
    const std::vector<AccountSummary>& accounts = settings_->accounts().get();
    // Before the first map `tone_` is null, so an account change arriving early ends in
    // `dropToneModule` with nothing to drop.
    const bool shows = tone_ && tone_->canLearn() && !accounts.empty();
    if (!shows) {
        dropToneModule();
        return;
    }
    if (!toneModule_) {
        toneModule_ = std::make_unique<SettingsModule>(std::string(ToneWording::learnTitle));
        toneSettingsLine(toneLine_, std::string(ToneWording::explanation), ColorToken::textSecondary);
        toneLine_.set_margin_top(8);
        toneLine_.set_margin_bottom(8);
        toneModule_->content().append(toneLine_);
        // The callbacks below hold the model weakly. Once it is gone the text reads as empty, an
        // edit is dropped and no accessory is made.
        const std::weak_ptr<ToneProfileModel> weak = tone_;
        const asio::any_io_executor main = settings_->mainExecutor();
        toneNotes_ = std::make_unique<AccountNotes>(AccountNotes::Options{
            .label = std::string(WritingHelpSettingsWording::toneLabel),
            .prompt = std::string(ToneWording::placeholder),
            .emptyPreview = std::string(WritingHelpSettingsWording::toneEmptyPreview),
            .height = 112,
            .text = [weak](const AccountSummary& account) {
                const auto held = weak.lock();
                return held ? held->text(account.id) : std::string();
            },
            .setText = [weak](const std::string& text, const AccountSummary& account) {
                if (const auto held = weak.lock()) held->setText(text, account.id);
            },
            .accessory = [weak, main](const AccountSummary& account) -> std::unique_ptr<Gtk::Widget> {
                const auto held = weak.lock();
                if (!held) return nullptr;
                return std::make_unique<ToneAccessory>(held, account, main);
            }});
        toneNotes_->set_margin_bottom(8);
        toneModule_->content().append(*toneNotes_);
        append(*toneModule_);
    }
    // Done for a new module and an existing one alike, so the notes follow each change of
    // accounts.
    toneNotes_->setAccounts(accounts);
    loadTone();
}

void DictationToneSettings::loadTone() {
    std::vector<std::string> ids;
    for (const AccountSummary& account : settings_->accounts().get()) ids.push_back(account.id);
    // Compares IDs alone, in order: a changed address does not load again, a new account does.
    if (ids == loadedAccountIDs_) return;
    // Noted before the load has finished, so another account change with the same IDs does not
    // start it a second time.
    loadedAccountIDs_ = ids;
    // Going from accounts a and b to a, b and c cancels the first load and starts one for all
    // three.
    if (loading_) loading_->cancel();
    loading_ = Task::spawn(settings_->mainExecutor(), [tone = tone_, ids] { return loadProfiles(tone, ids); });
}

}  // namespace velmo
