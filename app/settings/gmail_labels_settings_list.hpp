#pragma once
// One account's Gmail labels on the accounts page, beneath the account's row: the header with the
// sort, the check line, the labels in their sections with their stacks, the save and action
// failures. It is a view over the labels model and keeps nothing of its own but each row's hover
// and drop state; the rename, merge and delete trays are the settings window's, anchored at the
// row or fix button that opened them. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/dragsource.h>
#include <gtkmm/droptarget.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/row_text_label.hpp"
#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "app/settings/settings_blocks.hpp"
#include "core/queries/label_overview.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/design/geometry.hpp"
#include "ui/labels/label_list_section.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

class ControlButton;
class FrameAnimator;
class GmailLabelsModel;
class HoverHintSource;
class LabelMenuPopover;
class SortPicker;
class StackPicker;
class StyledButton;
class SymbolView;

// One label: its name (with the space mark), "Rename", "Merge" and the make-a-space button while
// hovered or focused, the thread count and its stack picker. It drags as its payload, takes a
// drop of another label of its account, and opens its context menu on a secondary click. In a
// narrow settings window the count and the stack picker go on a second line under the name: the
// fixed widths of the one line are wider than the narrowest window has room for.
class LabelListRow : public SingleChildWidget, public SettingsNarrowReader {
public:
    LabelListRow(std::shared_ptr<GmailLabelsModel> labels, std::string accountID, LabelOverview label,
                 const NumberFormatter& integers);
    ~LabelListRow() override;

    void setLabel(LabelOverview label);
    // The model's list focus changed.
    void refreshFocus();
    // As a drop of `payload` on the row: false, changing nothing, for anything but a label of the
    // row's account.
    bool drop(const std::string& payload);
    // Opens the context menu, at a point of the row (its middle when none).
    void openMenu(std::optional<Point> at = std::nullopt);

    [[nodiscard]] const LabelOverview& label() const noexcept { return label_; }
    [[nodiscard]] bool isHovered() const noexcept { return isHovered_; }
    [[nodiscard]] bool isFocused() const;
    [[nodiscard]] bool isDropTarget() const noexcept { return isDropTarget_; }
    // Hovered or focused: the row's buttons and ground show.
    [[nodiscard]] bool isShown() const { return isHovered_ || isFocused(); }
    [[nodiscard]] StyledButton& nameButton() noexcept { return *nameButton_; }
    [[nodiscard]] Gtk::Label& nameLabel() noexcept { return name_; }
    // None unless the label has a space.
    [[nodiscard]] SymbolView* spaceMark() noexcept { return spaceMark_.get(); }
    [[nodiscard]] ControlButton& renameButton() noexcept { return *rename_; }
    [[nodiscard]] ControlButton& mergeButton() noexcept { return *merge_; }
    [[nodiscard]] StyledButton& makeSpaceButton() noexcept { return *makeSpace_; }
    [[nodiscard]] Gtk::Label& countLabel() noexcept { return count_; }
    [[nodiscard]] StackPicker& stackPicker() noexcept { return *stack_; }
    [[nodiscard]] LabelMenuPopover& contextMenu() noexcept { return *menu_; }
    [[nodiscard]] const Glib::RefPtr<Gtk::DropTarget>& dropTarget() const noexcept { return dropTarget_; }

    // For tests standing in for the pointer.
    void setHovered(bool isHovered);

    void settingsNarrowChanged(bool isNarrow) override;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void arrange(bool isNarrow);
    void placeMakeSpace();
    void update();
    void refreshShown();
    void applyGround(double opacity);

    std::shared_ptr<GmailLabelsModel> labels_;
    std::string accountID_;
    LabelOverview label_;
    const NumberFormatter& integers_;
    bool isHovered_ = false;
    bool isDropTarget_ = false;
    // The ground's opacity, which fades out after the pointer left.
    double groundOpacity_ = 0;
    std::unique_ptr<FrameAnimator> ground_;
    bool isNarrow_ = false;
    Gtk::Box lines_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box line_{Gtk::Orientation::HORIZONTAL, 8};
    // The count and the stack picker while narrow.
    Gtk::Box trail_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box nameBox_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<SymbolView> spaceMark_;
    Gtk::Label name_;
    Gtk::Box nameSpacer_;
    std::unique_ptr<StyledButton> nameButton_;
    std::unique_ptr<ControlButton> rename_;
    std::unique_ptr<HoverHintSource> renameHint_;
    std::unique_ptr<ControlButton> merge_;
    std::unique_ptr<HoverHintSource> mergeHint_;
    std::unique_ptr<StyledButton> makeSpace_;
    Gtk::Label count_;
    std::unique_ptr<StackPicker> stack_;
    std::unique_ptr<LabelMenuPopover> menu_;
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    Glib::RefPtr<Gtk::DragSource> dragSource_;
    Glib::RefPtr<Gtk::DropTarget> dropTarget_;
    Glib::RefPtr<Gtk::GestureClick> secondary_;
};

// The check line under the header: the summary with "Check" or "Check again", then one line per
// finding with its fix button where the model offers a fix. `accountName` (the address) tells a
// screen reader whose labels the button checks: each account's list has one.
class CheckLine : public Gtk::Box {
public:
    CheckLine(std::shared_ptr<GmailLabelsModel> labels, std::string accountID, std::string accountName);
    ~CheckLine() override;

    void update();

    [[nodiscard]] Gtk::Label& summary() noexcept { return summary_; }
    [[nodiscard]] ControlButton& checkButton() noexcept { return *check_; }
    struct FindingLine {
        std::unique_ptr<Gtk::Box> line;
        std::unique_ptr<Gtk::Label> text;
        std::unique_ptr<Gtk::Box> spacer;
        std::unique_ptr<ControlButton> fix;  // none without a fix
    };
    [[nodiscard]] const std::vector<FindingLine>& findingLines() const noexcept { return findings_; }

private:
    std::shared_ptr<GmailLabelsModel> labels_;
    std::string accountID_;
    std::string accountName_;
    Gtk::Box top_{Gtk::Orientation::HORIZONTAL, 12};
    RowTextLabel summary_;
    Gtk::Box spacer_;
    std::unique_ptr<ControlButton> check_;
    std::vector<FindingLine> findings_;
    // A fix's button may be the one whose click changed the findings.
    IdleRelease<ControlButton> leavingFixes_;
};

class GmailLabelsSettingsList : public Gtk::Box {
public:
    // Without a labels model, or one without a source, it shows nothing.
    GmailLabelsSettingsList(std::string accountID, std::shared_ptr<SettingsModel> settings,
                            std::shared_ptr<GmailLabelsModel> labels);
    ~GmailLabelsSettingsList() override;

    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }

    // None while the list shows nothing.
    [[nodiscard]] Gtk::Label* header() noexcept { return header_; }
    [[nodiscard]] SortPicker* sortPicker() noexcept { return sort_.get(); }
    [[nodiscard]] Gtk::Label* sortCaption() noexcept { return sortCaption_.get(); }
    [[nodiscard]] CheckLine* checkLine() noexcept { return check_.get(); }
    // None while the account has labels.
    [[nodiscard]] Gtk::Label* emptyLine() noexcept { return empty_.get(); }
    // The section titles and the rows, in the order shown.
    [[nodiscard]] std::vector<Gtk::Label*> sectionTitles() const;
    [[nodiscard]] std::vector<LabelListRow*> rows() const;
    // None while the model reports no failed save.
    [[nodiscard]] Gtk::Label* saveFailure() noexcept { return saveFailure_.get(); }
    struct FailureLine {
        std::string id;
        std::unique_ptr<Gtk::Box> line;
        std::unique_ptr<Gtk::Label> text;
        std::unique_ptr<Gtk::Box> spacer;
        std::unique_ptr<ControlButton> ok;
    };
    [[nodiscard]] const std::vector<FailureLine>& failureLines() const noexcept { return failures_; }

private:
    struct Block {
        std::unique_ptr<Gtk::Box> box;
        Gtk::Label* title = nullptr;  // the box's
    };

    void build();
    // The account's address, for the names a screen reader hears.
    [[nodiscard]] std::string accountName() const;
    void updateSections();
    void updateFailures();
    void labelTrayChanged();
    void settingsTrayChanged();

    std::string accountID_;
    std::shared_ptr<SettingsModel> settings_;
    std::shared_ptr<GmailLabelsModel> labels_;
    NumberFormatter integers_;
    std::optional<std::string> trayAnchor_{};
    Gtk::Box headerGroup_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box headerLine_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Box headerSpacer_;
    Gtk::Label* header_ = nullptr;  // the header line's
    std::unique_ptr<Gtk::Label> sortCaption_;
    std::unique_ptr<SortPicker> sort_;
    std::unique_ptr<CheckLine> check_;
    std::unique_ptr<Gtk::Label> empty_;
    Gtk::Box sectionsBox_{Gtk::Orientation::VERTICAL, 24};
    std::vector<Block> blocks_;
    std::vector<std::string> shownOrder_;
    std::map<std::string, std::unique_ptr<LabelListRow>> rows_;
    std::unique_ptr<Gtk::Label> saveFailure_;
    Gtk::Box failuresBox_{Gtk::Orientation::VERTICAL, 0};
    std::vector<FailureLine> failures_;
    // An "OK" may be the one whose click dismissed its failure.
    IdleRelease<ControlButton> leavingOks_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
