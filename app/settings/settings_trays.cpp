#include "app/settings/settings_trays.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/settings/label_action_tray.hpp"
#include "app/trays/tray_triggers.hpp"
#include "platform/async/task.hpp"
#include "ui/design/motion.hpp"
#include "ui/settings/settings_window_layout.hpp"

namespace velmo {
namespace {

using Tray = SettingsModel::Tray;

GQuark settingsAnchorQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-settings-tray-anchor");
    return quark;
}

void collect(GtkWidget* widget, std::unordered_map<Tray, Gtk::Widget*>& found) {
    if (const auto* marks = static_cast<std::vector<Tray>*>(g_object_get_qdata(G_OBJECT(widget), settingsAnchorQuark()))) {
        for (const Tray& tray : *marks) found.insert_or_assign(tray, Glib::wrap(widget, false));
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        collect(child, found);
    }
}

}  // namespace

void settingsTrayAnchor(Gtk::Widget& widget, const Tray& tray) {
    GObject* object = G_OBJECT(widget.gobj());
    auto* marks = static_cast<std::vector<Tray>*>(g_object_get_qdata(object, settingsAnchorQuark()));
    if (marks == nullptr) {
        marks = new std::vector<Tray>;
        g_object_set_qdata_full(object, settingsAnchorQuark(), marks, +[](gpointer data) { delete static_cast<std::vector<Tray>*>(data); });
    }
    if (std::find(marks->begin(), marks->end(), tray) == marks->end()) marks->push_back(tray);
    widget.queue_allocate();
}

std::unordered_map<Tray, Gtk::Widget*> collectSettingsTrayAnchors(Gtk::Widget& within) {
    std::unordered_map<Tray, Gtk::Widget*> found;
    collect(within.gobj(), found);
    return found;
}

std::string RemoveAccountTray::detail(const AccountSummary& account) {
    // The to-dos are not the account's: they stay, and the words say so.
    return account.email +
           ", its mail and its drafts leave this computer; its to-dos stay. Mail on its way out is sent first, and "
           "everything else stays in Gmail.";
}

RemoveAccountTray::RemoveAccountTray(const AccountSummary& account, std::shared_ptr<SettingsModel> settings)
    : ConfirmTray(
          "Remove this account?", detail(account), "Remove account",
          [weak = std::weak_ptr<SettingsModel>(settings)] {
              if (const auto held = weak.lock()) withoutAnimation([&] { held->closeTray(); });
          },
          [weak = std::weak_ptr<SettingsModel>(settings)] {
              const auto held = weak.lock();
              if (!held) return;
              Task::spawn(held->mainExecutor(), [held]() -> asio::awaitable<void> { co_await held->confirmTray(); });
          }) {}

std::unique_ptr<Gtk::Widget> makeSettingsTray(const std::shared_ptr<SettingsModel>& settings, const Tray& tray,
                                              const std::shared_ptr<GmailLabelsModel>& labels) {
    if (tray.kind == Tray::Kind::label) {
        if (!labels) return nullptr;
        return std::make_unique<LabelActionTray>(labels, settings);
    }
    const auto& accounts = settings->accounts().get();
    const auto listed =
        std::find_if(accounts.begin(), accounts.end(), [&](const AccountSummary& account) { return account.id == tray.id; });
    if (listed == accounts.end()) return nullptr;
    return std::make_unique<RemoveAccountTray>(*listed, settings);
}

SettingsTrayPolicy::SettingsTrayPolicy(std::shared_ptr<SettingsModel> settings, SettingsTrayMaker makeTray)
    : settings_(std::move(settings)), makeTray_(std::move(makeTray)) {}

TrayHostPolicy::Manner SettingsTrayPolicy::manner() const {
    return {.closing = &Motion::fadeAnimation(), .catchesWithoutView = true, .keepsViewsFocus = true, .isKeyboardForm = false};
}

std::vector<Subscription> SettingsTrayPolicy::observe(Calls calls) {
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(settings_->tray().subscribe(std::move(calls.trayChanged)));
    // A tray for an account shows once the account is listed, and goes when it leaves; a label
    // tray follows the labels model itself.
    subscriptions.push_back(settings_->accounts().subscribe([this, remake = std::move(calls.remake)] {
        const std::optional<Tray>& open = settings_->tray().get();
        if (open && open->kind == Tray::Kind::removeAccount) remake();
    }));
    return subscriptions;
}

bool SettingsTrayPolicy::hasOpenTray() const { return settings_->tray().get().has_value(); }

TrayHostPolicy::Opened SettingsTrayPolicy::open() {
    const Tray tray = *settings_->tray().get();
    return {.view = makeTray_(settings_, tray), .isOpen = [this, tray] { return settings_->tray().get() == tray; }};
}

std::optional<Rect> SettingsTrayPolicy::source(Gtk::Widget* content, Gtk::Widget& layer) const {
    const std::optional<Tray>& open = settings_->tray().get();
    if (!open || content == nullptr) return std::nullopt;
    const auto anchors = collectSettingsTrayAnchors(*content);
    const auto found = anchors.find(*open);
    if (found == anchors.end()) return std::nullopt;
    return anchorBounds(*found->second, layer);
}

TrayPlacement::Placed SettingsTrayPolicy::place(const Rect& source, Size tray, Size host) const {
    const auto placed = SettingsWindowLayout::trayPlacement(source, tray, host);
    return {placed.origin, placed.transitionAnchor};
}

void SettingsTrayPolicy::dismiss() {
    withoutAnimation([&] { settings_->closeTray(); });
}

std::unique_ptr<TrayHost> makeSettingsTrayHost(std::shared_ptr<SettingsModel> settings, SettingsTrayMaker makeTray) {
    auto host = std::make_unique<TrayHost>(std::make_unique<SettingsTrayPolicy>(std::move(settings), std::move(makeTray)));
    // A focus within it is a tray's, whose buttons take Space and Return as the inbox trays' do.
    markTrayLayer(*host);
    return host;
}

std::unique_ptr<TrayHost> makeSettingsTrayHost(std::shared_ptr<SettingsModel> settings,
                                               std::shared_ptr<GmailLabelsModel> labels) {
    return makeSettingsTrayHost(std::move(settings), [labels = std::move(labels)](const std::shared_ptr<SettingsModel>& model,
                                                                                 const Tray& tray) {
        return makeSettingsTray(model, tray, labels);
    });
}

}  // namespace velmo
