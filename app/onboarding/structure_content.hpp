#pragma once
// The structure card's content: the heading with its caption, the space column (the rows box with
// the All row, one row per planned space and the New space row, the suggestions under "More you
// could use", the hint line) and the summary column with "Velmo starts like this". It reads the
// onboarding model and calls it for every change; it keeps only the deal-in count and the state of
// a drag. Rows deal in once per run on the frame clock, drag to a new place with the row spring
// and settle there, and offer Rename, Move up and Move down in their context menus. Keys reach the
// model through the first run's routing, never through the card. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/onboarding/structure_card_look.hpp"

namespace velmo {

class CardHeading;
class KeyHint;
class OnboardingModel;
class PlanRow;
class RenameRow;
class RowFocusStyle;
class StyledButton;
class StructureRow;

class StructureContent : public Gtk::Box {
public:
    struct Options {
        bool isWide = false;
        bool reduceMotion = false;
        // False leaves the deal-in's time to `advanceTo`, for a virtual frame clock.
        bool followsFrameClock = true;
    };

    StructureContent(std::shared_ptr<OnboardingModel> onboarding, Options options);
    ~StructureContent() override;
    StructureContent(const StructureContent&) = delete;
    StructureContent& operator=(const StructureContent&) = delete;

    // The deal-in at `seconds` on the frame clock; the first call after the card shows starts it.
    void advanceTo(double seconds);
    // Items of the deal-in shown so far; the largest int once it played in this run.
    [[nodiscard]] int dealt() const noexcept { return dealt_; }
    // Whether the row (a space id, "all" or "new") or the More section has been dealt.
    [[nodiscard]] bool showsRow(const std::string& key) const;
    [[nodiscard]] bool showsMoreSection() const;

    // The pointer's vertical travel while it drags the row of space `id` of the rows box, and the
    // drop. Rows of the More section and drags during a rename do nothing.
    void dragChanged(const std::string& id, double translation);
    void dragEnded();
    [[nodiscard]] const std::optional<RowDrag>& drag() const noexcept { return drag_; }
    [[nodiscard]] const std::optional<RowSettle>& settle() const noexcept { return settle_; }
    // Where the row is drawn from its place now (its offset's target while it moves), and how
    // opaque and how far lowered its deal-in leaves it.
    [[nodiscard]] double rowOffset(const std::string& key) const;
    [[nodiscard]] double rowOffsetTarget(const std::string& key) const;
    [[nodiscard]] double rowOpacity(const std::string& key) const;
    [[nodiscard]] double rowLowering(const std::string& key) const;

    // Drawn now, in their order; the model's changes show at the next turn of the main loop.
    [[nodiscard]] std::vector<std::string> rowKeys() const;
    [[nodiscard]] StructureRow* row(const std::string& id) const;
    [[nodiscard]] PlanRow& allRow() noexcept { return *allRow_; }
    [[nodiscard]] CardHeading& heading() noexcept { return *heading_; }
    [[nodiscard]] StyledButton* newSpaceButton() noexcept { return newSpace_.get(); }
    [[nodiscard]] StyledButton* showMoreButton() noexcept { return showMore_.get(); }
    [[nodiscard]] Gtk::Widget& moreSection() noexcept { return moreSection_; }
    [[nodiscard]] Gtk::Widget& hintLine() noexcept { return hintLine_; }
    [[nodiscard]] Gtk::Widget& summary() noexcept { return summary_; }
    [[nodiscard]] const std::vector<std::string>& summaryTexts() const noexcept { return summaryTexts_; }
    // The focused space's name and summary beside the rows; none in the narrow layout.
    [[nodiscard]] std::optional<std::pair<std::string, std::string>> focusedDetail() const;
    // Rebuilds the rows from the model now rather than at the next turn of the main loop.
    void refresh();

protected:
    void on_map() override;
    void on_unmap() override;

private:
    class Stack;

    void scheduleRefresh();
    void rebuildRows();
    void rebuildMore();
    void refreshSummary();
    void applyDeal(bool animated);
    void applyOffsets(const std::optional<std::string>& landing);
    [[nodiscard]] bool reduced() const noexcept;
    [[nodiscard]] int threshold(const std::string& key) const;
    [[nodiscard]] std::unique_ptr<StructureRow> makeRow(const PlannedSpace& space, bool isCompact);
    // The row under a point of the space column, in its coordinates.
    [[nodiscard]] StructureRow* rowAt(Gtk::Widget& within, double x, double y) const;
    void stopTicking();

    std::shared_ptr<OnboardingModel> onboarding_;
    Options options_;
    int dealt_ = 0;
    int dealTotal_ = 0;
    std::optional<double> shownAt_;
    unsigned tickId_ = 0;
    std::optional<RowDrag> drag_;
    std::optional<RowSettle> settle_;
    std::optional<std::string> pressedRow_;  // where a press that may become a drag began
    bool dragging_ = false;
    unsigned refreshSource_ = 0;
    unsigned settleSource_ = 0;

    std::unique_ptr<CardHeading> heading_;
    Gtk::Box body_;
    std::unique_ptr<Stack> column_;
    std::unique_ptr<Stack> rowsBox_;
    std::unique_ptr<PlanRow> allRow_;
    std::vector<std::unique_ptr<StructureRow>> rows_;
    Gtk::Box newSpaceLabel_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label newSpaceTitle_;
    Gtk::Box newSpaceSpacer_;
    std::unique_ptr<KeyHint> newSpaceKey_;
    std::unique_ptr<StyledButton> newSpace_;
    Gtk::Box moreSection_{Gtk::Orientation::VERTICAL, 2};
    Gtk::Label moreTitle_;
    std::vector<std::unique_ptr<StructureRow>> moreRows_;
    std::unique_ptr<StyledButton> showMore_;
    Gtk::Box hintLine_{Gtk::Orientation::HORIZONTAL, 12};
    std::vector<std::unique_ptr<Gtk::Box>> hintItems_;
    std::vector<std::unique_ptr<KeyHint>> hintKeys_;
    std::vector<std::unique_ptr<Gtk::Label>> hintTexts_;
    Gtk::Box summaryColumn_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Box detail_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label detailName_;
    Gtk::Label detailSummary_;
    Gtk::Box summary_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label summaryTitle_;
    std::vector<std::unique_ptr<Gtk::Label>> summaryLines_;
    std::vector<std::string> summaryTexts_;
    std::vector<Subscription> watches_;
};

// One space row of the structure card: the row at rest in its button, or the rename row while its
// space is renamed. Its actions "row.rename", "row.move-up" and "row.move-down" call the model
// (on the next turn of the main loop, so a menu that chose one is gone first); its context menu
// offers them on a secondary click, and on the Menu key or Shift+F10 while the model focuses it.
class StructureRow : public Gtk::Widget {
public:
    StructureRow(std::shared_ptr<OnboardingModel> onboarding, const PlannedSpace& space, bool isCompact,
                 bool isRenaming, std::optional<std::string> key, bool isTicked, bool isFocused);
    ~StructureRow() override;

    [[nodiscard]] const std::string& id() const noexcept { return id_; }
    [[nodiscard]] bool isCompact() const noexcept { return isCompact_; }
    [[nodiscard]] bool isTicked() const noexcept { return isTicked_; }
    // The row at rest; none while it is renamed.
    [[nodiscard]] PlanRow* planRow() noexcept { return planRow_.get(); }
    // The element assistive technologies meet: the row's button; none while it is renamed.
    [[nodiscard]] Gtk::Widget* button() noexcept;
    // The stop a screen reader meets for the row, named and ticked; none while it is renamed.
    [[nodiscard]] Gtk::Widget* control() noexcept;
    [[nodiscard]] RenameRow* renameRow() noexcept { return renameRow_.get(); }
    // Opens the context menu at the point (the row's centre when none); whether it opened.
    bool openMenu(std::optional<std::pair<double, double>> at = std::nullopt);
    [[nodiscard]] bool isMenuOpen() const;
    [[nodiscard]] Gtk::Widget& menu() noexcept;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    class Menu;

    [[nodiscard]] Gtk::Widget& content() const noexcept;

    std::shared_ptr<OnboardingModel> onboarding_;
    std::string id_;
    bool isCompact_;
    bool isTicked_;
    std::unique_ptr<PlanRow> planRow_;
    std::unique_ptr<RowFocusStyle> button_;
    std::unique_ptr<RenameRow> renameRow_;
    std::unique_ptr<Menu> menu_;
};

}  // namespace velmo
