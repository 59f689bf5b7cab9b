#pragma once
// The settings window's trays: the controls they stand by mark themselves, and one layer over the
// whole window draws the open tray beside its control. Main thread only.
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/trays/confirm_tray.hpp"
#include "app/trays/tray_layer.hpp"
#include "ui/design/geometry.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"

namespace Gtk {
class GestureClick;
}

namespace velmo {

class FrameAnimator;
class GmailLabelsModel;

// The widget is the control `tray` stands by, besides any tray it was marked for before. The mark
// lives as long as the widget; among several marked for one tray, the one latest in the widget
// tree wins.
void settingsTrayAnchor(Gtk::Widget& widget, const SettingsModel::Tray& tray);
// The marks of the widgets inside `within` (itself included), folded in tree order.
[[nodiscard]] std::unordered_map<SettingsModel::Tray, Gtk::Widget*> collectSettingsTrayAnchors(Gtk::Widget& within);

// Asks before an account and its mail leave this computer; confirming only starts the model's
// confirmation, which closes the tray and removes the account itself.
class RemoveAccountTray : public ConfirmTray {
public:
    RemoveAccountTray(const AccountSummary& account, std::shared_ptr<SettingsModel> settings);
    [[nodiscard]] static std::string detail(const AccountSummary& account);
};

// The view of an open settings tray; none where the tray has nothing to show (an account no longer
// listed, a label tray without a labels model).
using SettingsTrayMaker =
    std::function<std::unique_ptr<Gtk::Widget>(const std::shared_ptr<SettingsModel>&, const SettingsModel::Tray&)>;
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeSettingsTray(const std::shared_ptr<SettingsModel>& settings,
                                                            const SettingsModel::Tray& tray,
                                                            const std::shared_ptr<GmailLabelsModel>& labels);

// The layer over the settings window where its open tray is drawn. While a tray is open and its
// control has marked itself, the whole layer catches the pointer, even when the tray has no view:
// a press beside the tray closes it. Without a marked control it draws and catches nothing and the
// tray stays open in the model. The tray's trailing edge lines up with its control's, kept 8
// inside the window; below the control when it fits, else above. It grows in from the corner
// nearest its control and fades out quickly when closed; switching trays replaces it at once.
class SettingsTrayHost : public TrayLayer {
public:
    // The labels model brings the label trays; without one they show nothing.
    explicit SettingsTrayHost(std::shared_ptr<SettingsModel> settings,
                              std::shared_ptr<GmailLabelsModel> labels = nullptr);
    SettingsTrayHost(std::shared_ptr<SettingsModel> settings, SettingsTrayMaker makeTray);
    ~SettingsTrayHost() override;

    // Where the marked controls are looked for; stays the caller's.
    void setContent(Gtk::Widget* content);

    [[nodiscard]] Gtk::Widget* trayView() const noexcept;
    // A tray is open and its control is marked: the layer catches the pointer.
    [[nodiscard]] bool catchesPointer() const noexcept { return catches_; }
    // Where the tray view was placed last, in the layer's coordinates.
    [[nodiscard]] std::optional<Gdk::Rectangle> trayArea() const noexcept;

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    [[nodiscard]] bool needsPlacing() const override;

private:
    struct Shown;

    void trayChanged();
    [[nodiscard]] std::optional<Rect> anchorRect() const;
    void place(Shown& shown, int width, int height);
    void draw(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving);
    void retire(std::unique_ptr<Shown> shown);
    void refreshCatching();

    std::shared_ptr<SettingsModel> settings_;
    SettingsTrayMaker makeTray_;
    Gtk::Widget* content_ = nullptr;
    std::unique_ptr<Shown> shown_;
    std::unique_ptr<Shown> leaving_;
    IdleRelease<Shown> retired_;
    Glib::RefPtr<Gtk::GestureClick> catcher_;
    bool catches_ = false;
    std::vector<Subscription> subscriptions_;
    sigc::connection focusing_;
};

}  // namespace velmo
