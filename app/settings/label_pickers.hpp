#pragma once
// The pop-up pickers of the settings' label list: the sort of the labels and the stack of one
// label, both on `PopupButton`, which pops its menu under itself (above it when there is no room
// below). Menus are toolkit popover menus made afresh at every opening from the items the pure
// label menus give; their entries run actions of a group on the menu's host. Main thread only.
#include <giomm/menumodel.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/popovermenu.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/labels/label_list_menus.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class GmailLabelsModel;
class StackDot;
class StyledButton;
class SymbolView;

// A menu's items with what choosing one does: both taken when the menu opens, so a choice acts
// on the values of that moment.
struct LabelMenu {
    std::vector<LabelMenuItem> items;
    std::function<void(const LabelMenuItem&)> choose;
};

// A popover menu of label menu items hanging from `host`: checkable items show their tick,
// disabled ones are insensitive, keys stand beside their titles and a stack's dot before its
// title (an empty image where there is none, so titles line up).
class LabelMenuPopover {
public:
    // `host` must outlive the popover; `group` names the host's action group.
    LabelMenuPopover(Gtk::Widget& host, std::string group);
    ~LabelMenuPopover();
    LabelMenuPopover(const LabelMenuPopover&) = delete;
    LabelMenuPopover& operator=(const LabelMenuPopover&) = delete;

    // Opens the menu pointing at `at` (the host's coordinates), or at the whole host.
    void open(LabelMenu menu, std::optional<Gdk::Rectangle> at = std::nullopt);
    void close();
    [[nodiscard]] bool isOpen() const;
    // As a click on the item of the open menu: the menu closes, then the item acts; nothing for an
    // index past the items or a disabled item.
    void choose(std::size_t index);

    [[nodiscard]] const std::vector<LabelMenuItem>& items() const noexcept { return menu_.items; }
    [[nodiscard]] Gtk::PopoverMenu& popover() noexcept { return popover_; }
    [[nodiscard]] const Glib::RefPtr<Gio::MenuModel>& menuModel() const noexcept { return model_; }
    [[nodiscard]] const Glib::RefPtr<Gio::SimpleActionGroup>& actions() const noexcept { return actions_; }

private:
    Gtk::Widget& host_;
    std::string group_;
    Gtk::PopoverMenu popover_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_;
    Glib::RefPtr<Gio::MenuModel> model_;
    LabelMenu menu_;
};

// A small bordered button of a label, a spacer and a down chevron that opens the menu `menu`
// builds, under itself. Exactly `width` wide when given, else as wide as its label needs; 28 high.
// While it is shown it is listed under its id, so the labels' keys can open its menu.
class PopupButton : public SingleChildWidget {
public:
    using MenuMaker = std::function<LabelMenu()>;

    // `label` stays the caller's and must outlive the button.
    PopupButton(std::string id, std::optional<int> width, std::string accessibility, Gtk::Widget& label,
                MenuMaker menu);
    ~PopupButton() override;

    void setAccessibility(const std::string& accessibility);
    void setMenu(MenuMaker menu);
    // Builds the menu and opens it under the button.
    void popUp();

    [[nodiscard]] const std::string& id() const noexcept { return id_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] LabelMenuPopover& menu() noexcept { return *popover_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void listSelf(bool isShown);

    std::string id_;
    MenuMaker makeMenu_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Box spacer_;
    std::unique_ptr<SymbolView> chevron_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<LabelMenuPopover> popover_;
};

// The shown pop-up button of that id; none when no such button is shown.
[[nodiscard]] PopupButton* popupButton(const std::string& id);
// Opens the menu of the shown pop-up button of that id; false when there is none.
bool popUpMenu(const std::string& id);
// Opens `menu`, built already, under the pop-up button of that id on the next turn of the main
// loop, once the key that asked for it is handled; nothing when no such button is shown then.
void popUpMenuLater(std::string id, LabelMenu menu);

// The order of the labels: the current sort's name, and a menu of the sorts with it ticked.
// Keyed by the account, so every account's list opens its own menu.
class SortPicker : public Gtk::Box {
public:
    SortPicker(std::shared_ptr<GmailLabelsModel> labels, const std::string& accountID);
    ~SortPicker() override;

    [[nodiscard]] PopupButton& popup() noexcept { return *popup_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }

private:
    void update();

    std::shared_ptr<GmailLabelsModel> labels_;
    Gtk::Label title_;
    std::unique_ptr<PopupButton> popup_;
    Subscription subscription_;
};

// A label's stack: its dot and title ("Not in inbox" in the tertiary colour, without a dot), 148
// wide, and a menu of the choices with the current one ticked.
class StackPicker : public Gtk::Box {
public:
    static constexpr int width = 148;

    StackPicker(std::shared_ptr<GmailLabelsModel> labels, std::string accountID, LabelOverview label);
    ~StackPicker() override;

    void setLabel(LabelOverview label);

    [[nodiscard]] PopupButton& popup() noexcept { return *popup_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    // None for a label that does not count as inbox.
    [[nodiscard]] StackDot* dot() noexcept { return dot_.get(); }

private:
    void update();

    std::shared_ptr<GmailLabelsModel> labels_;
    std::string accountID_;
    LabelOverview label_;
    Gtk::Box face_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<StackDot> dot_;
    Gtk::Label title_;
    std::unique_ptr<PopupButton> popup_;
};

}  // namespace velmo
