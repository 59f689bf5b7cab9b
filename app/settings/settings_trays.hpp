#pragma once
// The settings window's trays: the controls they stand by mark themselves, and one tray host over
// the whole window draws the open tray beside its control. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/trays/confirm_tray.hpp"
#include "app/trays/tray_host.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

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

// The settings window's trays, beside the controls marked for them. While a tray is open and its
// control has marked itself, the whole layer catches the pointer, even when the tray has no view:
// a press beside the tray closes it without animation. Without a marked control it draws and
// catches nothing and the tray stays open in the model. The tray's trailing edge lines up with its
// control's, kept 8 inside the window; below the control when it fits, else above. It grows in from
// the corner nearest its control and fades out quickly when closed; switching trays replaces it at
// once. A tray for an account shows once the account is listed and goes when it leaves.
class SettingsTrayPolicy : public TrayHostPolicy {
public:
    SettingsTrayPolicy(std::shared_ptr<SettingsModel> settings, SettingsTrayMaker makeTray);

    [[nodiscard]] Manner manner() const override;
    [[nodiscard]] std::vector<Subscription> observe(Calls calls) override;
    [[nodiscard]] bool hasOpenTray() const override;
    [[nodiscard]] Opened open() override;
    [[nodiscard]] std::optional<Rect> source(Gtk::Widget* content, Gtk::Widget& layer) const override;
    [[nodiscard]] TrayPlacement::Placed place(const Rect& source, Size tray, Size host) const override;
    void dismiss() override;

private:
    std::shared_ptr<SettingsModel> settings_;
    SettingsTrayMaker makeTray_;
};

// The settings window's tray layer; the labels model brings the label trays, without one they
// show nothing.
[[nodiscard]] std::unique_ptr<TrayHost> makeSettingsTrayHost(std::shared_ptr<SettingsModel> settings,
                                                             std::shared_ptr<GmailLabelsModel> labels = nullptr);
[[nodiscard]] std::unique_ptr<TrayHost> makeSettingsTrayHost(std::shared_ptr<SettingsModel> settings,
                                                             SettingsTrayMaker makeTray);

}  // namespace velmo
