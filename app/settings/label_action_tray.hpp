#pragma once
// The trays in which a change to one Gmail label is confirmed from the settings: renaming it,
// merging it into another label (choosing that label first) and deleting an empty one. They read
// everything from the labels model and call it for everything; they keep only the keyboard focus.
// Every Cancel closes the label tray and the settings tray together. The keys (Enter, the arrows,
// D) reach the trays through the window's labels key routing. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "app/settings/label_tray_frame.hpp"
#include "app/trays/confirm_tray.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class ControlButton;
class GmailLabelsModel;
class KeyHint;
class SettingsModel;
class StyledButton;
class SwitchControl;
class WellField;

// Renames the label in Gmail: the field holds the model's draft and writes each change back; Enter
// in it confirms even a blank or unchanged draft (the model closes on the unchanged name and
// refuses a blank one), while the Rename button waits for another, non-blank name.
class RenameLabelTray : public LabelTrayFrame {
public:
    RenameLabelTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings,
                    std::string accountID, std::string labelID);
    ~RenameLabelTray() override;

    // Shows the model's draft and problem; the field's text is replaced only when the draft differs.
    void refresh(const std::string& draft);

    [[nodiscard]] WellField& field() noexcept { return *field_; }
    [[nodiscard]] ControlButton& cancelButton() noexcept { return *cancel_; }
    [[nodiscard]] ControlButton& renameButton() noexcept { return *rename_; }

private:
    std::shared_ptr<GmailLabelsModel> labels_;
    std::string accountID_;
    std::string labelID_;
    std::unique_ptr<WellField> field_;
    std::unique_ptr<ControlButton> cancel_;
    std::unique_ptr<ControlButton> rename_;
};

// The first step of a merge: the account's other labels, six rows high at most and scrolling past
// that, the highlighted one selected. A click goes straight to the confirming step; Choose takes
// the highlighted row.
class MergeTargetTray : public LabelTrayFrame {
public:
    MergeTargetTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings,
                    std::string accountID, std::string labelID);
    ~MergeTargetTray() override;

    // Lists the model's targets anew and shows the highlight; a change of highlight to a row
    // scrolls the least that shows it.
    void refresh(const std::optional<std::string>& highlighted);

    struct Row {
        std::string labelID;
        // The button's label; the texts are its children. Declared first, so it outlives the button.
        std::unique_ptr<Gtk::Box> line;
        Gtk::Label* name = nullptr;
        Gtk::Label* count = nullptr;
        std::unique_ptr<StyledButton> button;
    };
    [[nodiscard]] const std::vector<Row>& rows() const noexcept { return rows_; }
    [[nodiscard]] Gtk::ScrolledWindow& list() noexcept { return list_; }
    [[nodiscard]] ControlButton& cancelButton() noexcept { return *cancel_; }
    [[nodiscard]] ControlButton& chooseButton() noexcept { return *choose_; }

private:
    void rebuildRows(const std::vector<std::string>& ids);
    void showHighlight(const std::optional<std::string>& highlighted);

    std::shared_ptr<GmailLabelsModel> labels_;
    std::string accountID_;
    std::string labelID_;
    NumberFormatter integers_;
    Gtk::ScrolledWindow list_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 0};
    std::vector<Row> rows_;
    IdleRelease<Row> leavingRows_;
    std::optional<std::optional<std::string>> shownHighlight_;
    std::unique_ptr<ControlButton> cancel_;
    std::unique_ptr<ControlButton> choose_;
};

// The confirming step of a merge: what the merge does, and the switch (key D) that deletes the
// label afterwards, which turns the tray and its button into danger.
class MergeConfirmTray : public LabelTrayFrame {
public:
    MergeConfirmTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings,
                     std::string accountID, std::string labelID, std::string targetID);
    ~MergeConfirmTray() override;

    void refresh(bool deleteAfter);

    [[nodiscard]] const std::string& targetID() const noexcept { return targetID_; }
    [[nodiscard]] Gtk::Label& deleteAfterLabel() noexcept { return deleteText_; }
    [[nodiscard]] SwitchControl& deleteAfterSwitch() noexcept { return *switch_; }
    [[nodiscard]] ControlButton& cancelButton() noexcept { return *cancel_; }
    [[nodiscard]] ControlButton& mergeButton() noexcept { return *merge_; }

private:
    std::shared_ptr<GmailLabelsModel> labels_;
    std::string accountID_;
    std::string labelID_;
    std::string targetID_;
    Gtk::Box line_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Label deleteText_;
    Gtk::Box spacer_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<SwitchControl> switch_;
    std::unique_ptr<ControlButton> cancel_;
    std::unique_ptr<ControlButton> merge_;
};

// Asks before an empty label is deleted in Gmail; a failed deletion says why under its sentence.
class DeleteLabelTray : public ConfirmTray {
public:
    DeleteLabelTray(const std::shared_ptr<GmailLabelsModel>& labels, const std::shared_ptr<SettingsModel>& settings,
                    std::string accountID, std::string labelID);

    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }
    [[nodiscard]] const std::string& labelID() const noexcept { return labelID_; }

private:
    std::string accountID_;
    std::string labelID_;
};

// The settings tray of a label: the tray the labels model's open label tray asks for, chosen
// again at every change of the model, nothing without one. A tray of the same step and label is
// kept and shown anew, so the rename field keeps its cursor while it is typed in.
class LabelActionTray : public SingleChildWidget {
public:
    LabelActionTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings);
    ~LabelActionTray() override;
    LabelActionTray(const LabelActionTray&) = delete;
    LabelActionTray& operator=(const LabelActionTray&) = delete;

    // Each none unless that tray is shown.
    [[nodiscard]] RenameLabelTray* renameTray() const noexcept;
    [[nodiscard]] MergeTargetTray* mergeTargetTray() const noexcept;
    [[nodiscard]] MergeConfirmTray* mergeConfirmTray() const noexcept;
    [[nodiscard]] DeleteLabelTray* deleteTray() const noexcept;

private:
    void refresh();

    std::shared_ptr<GmailLabelsModel> labels_;
    std::shared_ptr<SettingsModel> settings_;
    // What the shown tray stands for: its step, account, label (and a merge's target).
    std::string shownKey_;
    std::unique_ptr<Gtk::Widget> shown_;
    IdleRelease<Gtk::Widget> leaving_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
