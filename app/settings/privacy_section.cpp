/*
 * Builds a settings page whose switches, sender rows and sync folder notices mirror a shared
 * settings model, and passes clicks back to it. The constructor appends the modules in page order,
 * subscribes to two of the model's observables and calls refresh() once; later changes come back
 * through refresh(), which replaces the failed-update line and rebuilds the sender rows when their
 * list differs. The sync module takes a separate path: useSyncFolder() and stopSyncing() change
 * the stored folder, followSyncFolder() swaps the running sync, and buildSync() remakes the module
 * from both. The folder chooser answers after chooseFolder() has returned, so its handler reaches
 * the section through a weak pointer.
 */
#include "app/settings/privacy_section.hpp"

#include <gtk/gtk.h>
#include <gtkmm/root.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/settings/settings_blocks.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "platform/log/logger.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/sync_folder_setting.hpp"

namespace velmo {
namespace {

// Minimum height of a failed-update line and of a sender row; a wrapped text can still make the
// line taller.
constexpr int kPrivacyLineHeight = 36;
constexpr int kStatementWidth = 520;

// With `wraps`, a word too long for the line may break inside, so it cannot force the page wider,
// while the natural width is still measured with breaks between words. Without it the label stays
// on one line and the caller decides how it is cut.
void styleText(Gtk::Label& label, const TextStyle& style, ColorToken color, bool wraps) {
    label.set_xalign(0);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    if (wraps) {
        label.set_wrap(true);
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        label.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
    }
}

// Sets the name a screen reader speaks without changing the visible text. The call takes a
// variable list of property and value pairs, and the closing -1 ends it.
void nameFor(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

// The button's own toolkit button is what assistive technologies meet.
void nameButton(ControlButton& button, const std::string& label) { nameFor(button.button().button(), label); }

const Logger& privacyLog() {
    static const Logger logger("velmo", "Settings");
    return logger;
}

// What the sync folder holds, named so that nobody mistakes it for a private place.
constexpr const char* kSyncHolds =
    "Velmo writes these to the sync folder for your other computers, as plain files anyone with the folder can "
    "read: the sender addresses you sorted and their stacks, threads moved to another stack, label names that "
    "count as inbox, your spaces and their rules, snoozes, your writing notes, signatures and account names, and "
    "your to-dos with their steps, notes, due times and the mail they link to.";
// Stands in place of kSyncHolds while no folder is set.
constexpr const char* kSyncOff =
    "Off. Choose a folder your other computers share, such as the cloud folder, to keep your spaces and settings "
    "the same on each.";
constexpr const char* kSyncFolderRefused =
    "Velmo cannot sync to the chosen folder: its path must be a full path whose name is valid UTF-8 text. Sync "
    "stays as it was.";
constexpr const char* kSyncOverLimit =
    "The sync folder refused the last change as too large. Remove spaces or rules you no longer need.";

}  // namespace

// An empty `retry` leaves button_ null and shows the text alone.
UpdateFailedLine::UpdateFailedLine(std::function<void()> retry)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12), retry_(std::move(retry)), text_("The last update could not be checked.") {
    styleText(text_, TextStyle::rowSubject, ColorToken::textSecondary, true);
    text_.set_valign(Gtk::Align::CENTER);
    append(text_);
    // The empty box takes all the spare width and so pushes the button to the trailing edge.
    spacer_.set_hexpand(true);
    append(spacer_);
    if (retry_) {
        button_ = std::make_unique<ControlButton>(ControlButtonRole::outline, [this] {
            // If retrying changes an observable the section follows, refresh() destroys this line,
            // and with it the button, this closure and retry_. The local copy keeps the function
            // alive until the call has ended.
            const auto retry = retry_;
            withoutAnimation(retry);
        }, "Try again");
        // "Try again" heard on its own does not say what is tried.
        nameButton(*button_, "Check for updates again");
        button_->set_valign(Gtk::Align::CENTER);
        append(*button_);
    }
    set_size_request(-1, kPrivacyLineHeight);
}

// Defined here because the header only forward-declares ControlButton, and deleting it through the
// unique_ptr needs the complete type.
UpdateFailedLine::~UpdateFailedLine() = default;

ImageSenderRow::ImageSenderRow(const std::string& address, std::function<void()> remove)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12), address_(address) {
    styleText(address_, TextStyle::rowSubject, ColorToken::textPrimary, false);
    // The beginning and the domain stay visible; the button keeps its place.
    address_.set_single_line_mode(true);
    // The label does not expand, so a long address is shortened inside its own space instead of
    // pushing "Remove" out of the row.
    address_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    address_.set_valign(Gtk::Align::CENTER);
    address_.set_hexpand(false);
    append(address_);
    spacer_.set_hexpand(true);
    append(spacer_);
    button_ = std::make_unique<ControlButton>(ControlButtonRole::outline, [remove = std::move(remove)] {
        withoutAnimation(remove);
    }, "Remove");
    // The buttons of all rows read "Remove"; the address in the spoken name tells them apart.
    nameButton(*button_, "Stop loading images from " + address);
    button_->set_valign(Gtk::Align::CENTER);
    button_->set_halign(Gtk::Align::END);
    append(*button_);
    set_size_request(-1, kPrivacyLineHeight);
}

ImageSenderRow::~ImageSenderRow() = default;

std::string PrivacySection::updatesDetail(const std::string& host) {
    if (host.empty()) return "Updates are off in this build of Velmo: it never asks for a new version.";
    return "Once a day Velmo asks " + host + " for a new version. Nothing from your mail is sent.";
}

// `syncs` changes the last sentence alone: with a sync folder in use, the plain claim that nothing
// else leaves the computer would be untrue. "Above" relies on the sync module standing before this
// text on the page.
std::string PrivacySection::writingHelpStatement(bool syncs) {
    std::string text =
        "Rewrite and Draft send your draft, the thread you are answering and your writing notes to Anthropic with "
        "your own API key, only when you ask. Learning your tone sends recent sent mail, without quotes or "
        "addresses, once, when you ask.";
    text += syncs ? " Apart from what the sync folder above holds, nothing else in your mail leaves this computer."
                  : " Nothing else in your mail leaves this computer.";
    return text;
}

PrivacySection::PrivacySection(std::shared_ptr<SettingsModel> settings, Environment environment)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      settings_(std::move(settings)),
      environment_(std::move(environment)),
      self_(std::make_shared<PrivacySection*>(this)) {
    // Reads the member, since the `environment` parameter has already been moved from. Without
    // defaults syncFolderSetting_ stays null, no sync module is built, and useSyncFolder() and
    // stopSyncing() return at once.
    if (environment_.defaults) syncFolderSetting_ = std::make_unique<SyncFolderSetting>(environment_.defaults);
    // The screen-sharing switch is not shown: no window of this desktop can be kept out of a
    // capture, so the switch could only promise what it cannot keep. The setting stays stored.
    switches_ = std::make_unique<SettingsModule>();
    remoteImages_ = std::make_unique<SwitchRow>(
        "Load remote images", "Off, a sender can\u2019t tell when you open their mail. One mail can still load its images.",
        settings_->loadsRemoteImages(), std::nullopt, [this](bool on) { settings_->setLoadsRemoteImages(on); });
    // A build without an update feed never checks, so its switch says off and cannot be turned on.
    std::function<void(bool)> setChecks;
    if (hasUpdateFeed()) setChecks = [this](bool on) { settings_->setChecksForUpdates(on); };
    updates_ = std::make_unique<SwitchRow>("Check for updates automatically", updatesDetail(environment_.updateHost),
                                           showsChecksForUpdates(), std::nullopt, std::move(setChecks));
    updates_->control().set_sensitive(hasUpdateFeed());
    switches_->content().append(*remoteImages_);
    switches_->content().append(*updates_);
    append(*switches_);

    // Must be appended before buildSync() runs, which places its module directly after this one.
    // The rows themselves come from the first refresh().
    senders_ = std::make_unique<SettingsModule>("Senders whose images load");
    append(*senders_);

    if (syncFolderSetting_) buildSync();

    writingHelpModule_ = std::make_unique<SettingsModule>("Writing help");
    // buildSync() sets this text too, but it does not run without defaults, so the text is also
    // set here.
    writingHelp_.set_text(writingHelpStatement(syncFolderSetting_ && syncFolderSetting_->folder()));
    styleText(writingHelp_, TextStyle::rowSubject, ColorToken::textSecondary, true);
    writingHelp_.set_halign(Gtk::Align::START);
    writingHelp_.set_margin_top(8);
    writingHelp_.set_margin_bottom(8);
    // At most about 520 wide: a wrapping label's width is bounded by its natural width in
    // characters, at the rowSubject size about seven points each.
    writingHelp_.set_max_width_chars(kStatementWidth / 7);
    writingHelpModule_->content().append(writingHelp_);
    append(*writingHelpModule_);

    // Both callbacks capture `this`. subscriptions_ is the last member declared, so it is
    // destroyed before the widgets that refresh() touches.
    subscriptions_.push_back(settings_->device().subscribe([this] { refresh(); }));
    subscriptions_.push_back(settings_->lastUpdateCheckFailed().subscribe([this] { refresh(); }));
    refresh();
}

// Clears the pointer that the chooser's handler tests, so an answer that comes after this finds no
// section to call.
PrivacySection::~PrivacySection() { *self_ = nullptr; }

bool PrivacySection::hasUpdateFeed() const noexcept { return !environment_.updateHost.empty(); }

// The stored setting may be on in a build without an update feed; the switch then still shows off,
// and the stored value is left as it is.
bool PrivacySection::showsChecksForUpdates() const { return hasUpdateFeed() && settings_->checksForUpdates(); }

// The pointers are borrowed from senderRows_ and dangle after the next buildSenders().
std::vector<ImageSenderRow*> PrivacySection::senderRows() const {
    std::vector<ImageSenderRow*> rows;
    for (const auto& row : senderRows_) rows.push_back(row.get());
    return rows;
}

// Runs on every change of either observable, so it has to be repeatable: it sets the switches from
// the model and leaves the sync module alone, which has its own rebuild.
void PrivacySection::refresh() {
    remoteImages_->setOn(settings_->loadsRemoteImages());
    updates_->setOn(showsChecksForUpdates());
    const bool failed = settings_->lastUpdateCheckFailed().get();
    // The old line goes even when the check has failed again, so that the new one carries the
    // retry function the model gives now. It leaves its parent before it is destroyed.
    if (updateFailed_) {
        switches_->content().remove(*updateFailed_);
        updateFailed_.reset();
    }
    if (failed) {
        updateFailed_ = std::make_unique<UpdateFailedLine>(settings_->retryUpdateCheck());
        switches_->content().append(*updateFailed_);
    }
    // An unchanged list keeps its rows. The second condition is for the first run: with no
    // senders, the model's list and shownSenders_ are both empty and compare equal, yet neither
    // rows nor the empty line exist. Once buildSenders() has made the empty line, the condition is
    // false.
    if (settings_->device()->imageSenders != shownSenders_ || (!emptySenders_ && senderRows_.empty())) buildSenders();
}

// Remakes the whole list in the model's order and leaves either the empty line or rows, never
// both. shownSenders_ is the copy that the next refresh() compares against.
void PrivacySection::buildSenders() {
    shownSenders_ = settings_->device()->imageSenders;
    auto& content = senders_->content();
    if (emptySenders_) content.remove(*emptySenders_);
    emptySenders_.reset();
    for (const auto& row : senderRows_) content.remove(*row);
    senderRows_.clear();
    if (shownSenders_.empty()) {
        emptySenders_ = std::make_unique<EmptyLine>(kEmptySenders);
        content.append(*emptySenders_);
        return;
    }
    for (const auto& address : shownSenders_) {
        // The address is captured by value, because shownSenders_ is replaced at the next rebuild.
        senderRows_.push_back(std::make_unique<ImageSenderRow>(address, [this, address] {
            settings_->disallowRemoteImages(address);
        }));
        content.append(*senderRows_.back());
    }
}

// Remakes the module from the stored folder, the last refusal and the sync's problems. Needs
// syncFolderSetting_, which every path here has checked. Parts that do not apply stay null, as
// their accessors in the header promise: without a folder there is no path label and no "Stop
// syncing". Pointers taken from those accessors earlier no longer hold.
void PrivacySection::buildSync() {
    if (syncModule_) remove(*syncModule_);
    syncModule_ = std::make_unique<SettingsModule>("Sync folder");
    syncText_.reset();
    syncFolder_.reset();
    syncProblem_.reset();
    syncRefused_.reset();
    chooseFolder_.reset();
    stopSyncing_.reset();
    syncButtons_.reset();
    const auto folder = syncFolderSetting_->folder();
    auto& content = syncModule_->content();
    if (folder) {
        syncFolder_ = std::make_unique<Gtk::Label>(folder->string());
        styleText(*syncFolder_, TextStyle::rowSubject, ColorToken::textPrimary, false);
        syncFolder_->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
        syncFolder_->set_margin_top(8);
        content.append(*syncFolder_);
    }
    syncText_ = std::make_unique<Gtk::Label>(folder ? kSyncHolds : kSyncOff);
    styleText(*syncText_, TextStyle::rowSubject, ColorToken::textSecondary, true);
    syncText_->set_margin_top(8);
    content.append(*syncText_);
    // Shown beside the folder still in use, and kept through rebuilds until a folder is accepted
    // or syncing is stopped.
    if (folderRefused_) {
        syncRefused_ = std::make_unique<Gtk::Label>(kSyncFolderRefused);
        styleText(*syncRefused_, TextStyle::metadata, ColorToken::danger, true);
        content.append(*syncRefused_);
    }
    // Read when the module is built, so the notice shows the state at that moment.
    if (environment_.sync && environment_.sync->problem() == SettingsSync::Problem::overLimit) {
        syncProblem_ = std::make_unique<Gtk::Label>(kSyncOverLimit);
        styleText(*syncProblem_, TextStyle::metadata, ColorToken::danger, true);
        content.append(*syncProblem_);
    }
    todoSyncProblems_.clear();
    if (folder && environment_.todoSyncProblems) {
        // Each file another computer wrote that cannot be read, named with why; never its content.
        for (const auto& problem : environment_.todoSyncProblems()) {
            auto line = std::make_unique<Gtk::Label>("To-do sync skipped " + problem + ".");
            styleText(*line, TextStyle::metadata, ColorToken::danger, true);
            content.append(*line);
            todoSyncProblems_.push_back(std::move(line));
        }
    }
    syncButtons_ = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    syncButtons_->set_margin_top(8);
    syncButtons_->set_margin_bottom(8);
    chooseFolder_ = std::make_unique<ControlButton>(ControlButtonRole::outline, [this] { chooseFolder(); },
                                                    "Choose folder\u2026");
    syncButtons_->append(*chooseFolder_);
    if (folder) {
        stopSyncing_ = std::make_unique<ControlButton>(ControlButtonRole::outline, [this] {
            withoutAnimation([this] { stopSyncing(); });
        }, "Stop syncing");
        syncButtons_->append(*stopSyncing_);
    }
    content.append(*syncButtons_);
    // The module stands between the senders and the writing help.
    insert_child_after(*syncModule_, *senders_);
    // Keeps the writing help's claim in step with the folder just shown. The label is a plain
    // member, so this also works during construction, before its module exists.
    writingHelp_.set_text(writingHelpStatement(folder.has_value()));
}

void PrivacySection::useSyncFolder(const std::string& folder) {
    if (!syncFolderSetting_) return;
    // A refusal leaves the running sync untouched and rebuilds only to show the notice. An
    // accepted folder clears an earlier refusal and goes on to followSyncFolder().
    folderRefused_ = !syncFolderSetting_->choose(folder);
    if (folderRefused_) {
        privacyLog().error("The chosen sync folder was refused (no absolute path, or not UTF-8); the folder in use "
                           "stays.");
        buildSync();
        return;
    }
    followSyncFolder();
}

void PrivacySection::stopSyncing() {
    if (!syncFolderSetting_) return;
    folderRefused_ = false;
    // The stored folder has to be cleared before followSyncFolder(), which moves the sync to
    // whatever is stored and then rebuilds from it.
    syncFolderSetting_->stop();
    followSyncFolder();
}

void PrivacySection::followSyncFolder() {
    // The new sync is put in place before the rebuild, which asks it for its problem; the other
    // order would show the state of the sync just left. Without the callback the present one
    // stays.
    if (environment_.followSyncFolder) environment_.sync = environment_.followSyncFolder();
    buildSync();
}

void PrivacySection::folderAnswered(const std::optional<std::string>& folder) {
    // Comes before the focus is moved, since taking a folder replaces the button. A cancelled
    // chooser changes nothing but still gets the focus back.
    if (folder) useSyncFolder(*folder);
    // The keyboard back on "Choose folder…" (remade when a folder was taken), in the window the
    // chooser stood over: without a window manager handing it back, the closed chooser leaves the
    // window inactive and nothing in it holding the keyboard for a screen reader.
    if (!chooseFolder_) return;
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) window->present();
    (void)chooseFolder_->button().button().grab_focus();
}

// Shows the chooser and returns at once. A section that is not inside a window opens it without a
// parent.
void PrivacySection::chooseFolder() {
    GtkWindow* parent = nullptr;
    if (auto* root = get_root(); root != nullptr && GTK_IS_WINDOW(root->gobj())) parent = GTK_WINDOW(root->gobj());
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new("Choose the sync folder", parent,
                                                                GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Choose", nullptr);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
    // The handler owns this heap copy and frees it on the response. It is weak, so an open chooser
    // does not keep self_ alive, and a section that is gone is noticed instead of called.
    auto* held = new std::weak_ptr<PrivacySection*>(self_);
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                         std::unique_ptr<std::weak_ptr<PrivacySection*>> weak(
                             static_cast<std::weak_ptr<PrivacySection*>*>(data));
                         std::optional<std::string> chosen;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                                 // A chosen place without a local path gives null here; `chosen`
                                 // then stays empty and counts as cancelled. The path is copied
                                 // into the string before it is freed, and the file reference is
                                 // released as well.
                                 if (char* path = g_file_get_path(file)) {
                                     chosen = path;
                                     g_free(path);
                                 }
                                 g_object_unref(file);
                             }
                         }
                         if (const auto self = weak->lock(); self && *self) (*self)->folderAnswered(chosen);
                         gtk_native_dialog_destroy(dialog);
                         // Gives up the reference that gtk_file_chooser_native_new() returned,
                         // which had kept the chooser alive until its answer.
                         g_object_unref(dialog);
                     }),
                     held);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace velmo
