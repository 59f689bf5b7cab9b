#pragma once
#include <gtkmm/box.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <sigc++/connection.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/labels/labels_card_look.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class ControlButton;
class GmailLabelsModel;

// One label of the labels card: its name, the skipping note and its thread count, then the stack
// chips and the space chip (or the note that it has a space). A custom widget because its second
// line puts the space chip on a line of its own when the chips leave no room beside them, which no
// stock box does. Main thread only.
class GmailLabelRow : public Gtk::Widget {
public:
    GmailLabelRow(const GmailLabelRowLook& look, std::function<void(Stack)> onStack, std::function<void()> onSpace);
    ~GmailLabelRow() override;
    GmailLabelRow(const GmailLabelRow&) = delete;
    GmailLabelRow& operator=(const GmailLabelRow&) = delete;

    void show(const GmailLabelRowLook& look);
    [[nodiscard]] const GmailLabelRowLook& look() const noexcept { return look_; }
    [[nodiscard]] StyledButton& stackChip(std::size_t index) noexcept { return *chips_[index].button; }
    // None while the label has a space.
    [[nodiscard]] StyledButton* spaceChip() noexcept { return look_.spaceChip ? space_.button.get() : nullptr; }
    [[nodiscard]] bool spaceChipIsBelow() const noexcept { return spaceBelow_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Chip {
        std::unique_ptr<Gtk::Box> label;
        std::unique_ptr<Gtk::Widget> dot;
        std::unique_ptr<Gtk::Widget> dotAligned;
        std::unique_ptr<Gtk::Label> title;
        std::unique_ptr<KeyHint> key;
        std::unique_ptr<StyledButton> button;
    };
    void makeChip(Chip& chip, const std::string& title, std::optional<ColorToken> dot, const std::string& key);
    static void showChip(Chip& chip, bool isOn, bool showsKey, const std::string& hint);
    [[nodiscard]] bool fitsOnOneLine(int width) const;

    GmailLabelRowLook look_;
    std::function<void(Stack)> onStack_;
    std::function<void()> onSpace_;
    Gtk::Box firstLine_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Label name_;
    Gtk::Label skips_;
    Gtk::Box nameSpacer_;
    Gtk::Label count_;
    Gtk::Box chipLine_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label counts_;
    std::array<Chip, 3> chips_{};
    Gtk::Box trailing_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Label hasSpace_;
    Chip space_{};
    bool spaceBelow_ = false;
};

// The card that lets the user choose which of an account's Gmail labels count as inbox, which
// stack each fills and which get a space: a heading, the rows and the failure line scrolling
// above the footer's two buttons. It reads the labels model and calls it, keeping nothing of its
// own, and sizes its card from the space it is given: min(width − 48, 600) wide, as tall as its
// content up to the height less 68, centred with 36 above. Made by the labels host over the window
// and by the first run's structure step. A custom widget because it places its card from the size
// it is given. Main thread only.
class GmailLabelsCardView : public Gtk::Widget {
public:
    GmailLabelsCardView(std::shared_ptr<GmailLabelsModel> labels, bool isInFirstRun, std::function<void()> onBack);
    ~GmailLabelsCardView() override;
    GmailLabelsCardView(const GmailLabelsCardView&) = delete;
    GmailLabelsCardView& operator=(const GmailLabelsCardView&) = delete;

    // The card itself, where it stands in this view.
    [[nodiscard]] Gtk::Widget& card() noexcept;
    [[nodiscard]] const GmailLabelsCardContent& content() const noexcept { return content_; }
    [[nodiscard]] std::vector<GmailLabelRow*> rows() const;
    [[nodiscard]] ControlButton& quietButton() noexcept { return *quiet_; }
    [[nodiscard]] ControlButton& primaryButton() noexcept { return *primary_; }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }
    [[nodiscard]] const Gtk::Label& failureLine() const noexcept { return failure_; }
    [[nodiscard]] const Gtk::Label& keysHint() const noexcept { return keysHint_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    class Surface;
    class RowSlot;

    void refresh();
    void highlightChanged();
    void scrollToHighlight();
    // Runs a click's change to the model without its animations.
    void act(const std::function<void(GmailLabelsModel&)>& change);
    // The same for a click on a row or its chips, which is the pointer's, not a key's.
    void actOnRow(const std::function<void(GmailLabelsModel&)>& change);
    // The window's keyboard is on the part or inside it.
    [[nodiscard]] bool holdsKeyboard(Gtk::Widget& part) const;
    // The highlighted row takes the keyboard, with its ring drawn when `showsRing`.
    void keyboardToHighlight(bool showsRing);

    std::shared_ptr<GmailLabelsModel> labels_;
    bool isInFirstRun_;
    std::function<void()> onBack_;
    NumberFormatter integers_;
    GmailLabelsCardContent content_;
    std::unique_ptr<Surface> surface_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 0};
    Gtk::ScrolledWindow scroller_;
    Gtk::Box body_{Gtk::Orientation::VERTICAL, 16};
    Gtk::Box heading_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label* title_ = nullptr;
    Gtk::Label explanation_;
    Gtk::Label email_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL, 4};
    std::vector<std::unique_ptr<RowSlot>> slots_;
    Gtk::Label failure_;
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<ControlButton> quiet_;
    Gtk::Box footerSpacer_;
    Gtk::Label keysHint_;
    std::unique_ptr<ControlButton> primary_;
    std::optional<std::string> shownHighlight_;
    bool byPointer_ = false;
    std::vector<Subscription> subscriptions_;
    sigc::connection keyboardTurn_;
};

}  // namespace velmo
