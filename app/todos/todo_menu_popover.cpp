#include "app/todos/todo_menu_popover.hpp"

#include <giomm/menu.h>
#include <giomm/menuitem.h>

#include <utility>

#include "app/gtk/context_menu.hpp"

namespace velmo {
namespace {

constexpr const char* kTodoMenuChooseAction = "choose";

}  // namespace

TodoMenuPopover::TodoMenuPopover(Gtk::Widget& host, std::string group)
    : host_(host), group_(std::move(group)), actions_(Gio::SimpleActionGroup::create()) {
    actions_->add_action_with_parameter(kTodoMenuChooseAction, Glib::VARIANT_TYPE_INT32,
                                        [this](const Glib::VariantBase& parameter) {
                                            const auto index =
                                                Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get();
                                            if (index < 0 || static_cast<std::size_t>(index) >= lineCount_) return;
                                            popover_.popdown();
                                            // The chooser may replace this menu's lines.
                                            const Choose choose = choose_;
                                            if (choose) choose(static_cast<std::size_t>(index));
                                        });
    host_.insert_action_group(group_, actions_);
    popover_.set_parent(host_);
    keepFocusAcrossMenu(popover_, [this](GtkWidget* held) {
        const auto source = opener_ ? opener_->get() : WeakWidget::Held(nullptr);
        return focusMenuOpener(source.get(), held);
    });
    popover_.set_has_arrow(false);
    popover_.set_position(Gtk::PositionType::BOTTOM);
    popover_.set_halign(Gtk::Align::START);
}

TodoMenuPopover::~TodoMenuPopover() {
    if (clicked_ && secondary_) clicked_->remove_controller(secondary_);
    if (clicked_ && menuKeys_) clicked_->remove_controller(menuKeys_);
    popover_.unparent();
    host_.insert_action_group(group_, nullptr);
}

bool TodoMenuPopover::open(const std::vector<Line>& lines, Gtk::Widget& source, std::optional<Point> at, Choose choose) {
    double x = at ? at->x : source.get_width() / 2.0;
    double y = at ? at->y : source.get_height() / 2.0;
    if (!source.translate_coordinates(host_, x, y, x, y)) return false;
    opener_ = std::make_unique<WeakWidget>(source.gobj());
    auto menu = Gio::Menu::create();
    auto section = Gio::Menu::create();
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].followsDivider) {
            menu->append_section(section);
            section = Gio::Menu::create();
        }
        // The title names the key only: the entry binds no accelerator of its own.
        auto item = Gio::MenuItem::create(lines[index].title, "");
        item->set_action_and_target(group_ + "." + kTodoMenuChooseAction, Glib::Variant<int>::create(static_cast<int>(index)));
        section->append_item(item);
    }
    menu->append_section(section);
    popover_.popdown();
    popover_.set_menu_model(menu);
    lineCount_ = lines.size();
    choose_ = std::move(choose);
    popover_.set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    popUpContextMenu(popover_);
    return true;
}

void TodoMenuPopover::close() { popover_.popdown(); }

bool TodoMenuPopover::isOpen() const { return popover_.get_visible(); }

void TodoMenuPopover::openOnSecondaryClick(Gtk::Widget& widget, std::function<bool(Point)> open) {
    if (clicked_ && secondary_) clicked_->remove_controller(secondary_);
    if (clicked_ && menuKeys_) clicked_->remove_controller(menuKeys_);
    clicked_ = &widget;
    secondary_ = Gtk::GestureClick::create();
    secondary_->set_button(GDK_BUTTON_SECONDARY);
    secondary_->signal_pressed().connect([this, open](int, double x, double y) {
        if (open(Point{x, y})) secondary_->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    widget.add_controller(secondary_);
    // Before a step's own text field, which would open its editing menu.
    menuKeys_ = openContextMenuOnKeys(
        widget,
        [&widget, open = std::move(open)] {
            return open(Point{widget.get_width() / 2.0, static_cast<double>(widget.get_height())});
        },
        true);
}

}  // namespace velmo
