#include "app/todos/todo_context_menu.hpp"

#include <giomm/menu.h>
#include <giomm/menuitem.h>

#include <string>
#include <utility>

#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr const char* kTodoMenuChoose = "choose";

}  // namespace

TodoContextMenu::TodoContextMenu(Gtk::Widget& host, std::weak_ptr<InboxModel> inbox)
    : host_(host), inbox_(std::move(inbox)), actions_(Gio::SimpleActionGroup::create()) {
    actions_->add_action_with_parameter(kTodoMenuChoose, Glib::VARIANT_TYPE_INT32,
                                        [this](const Glib::VariantBase& parameter) {
                                            const auto index =
                                                Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get();
                                            if (index >= 0 && static_cast<std::size_t>(index) < entries_.size()) {
                                                choose(entries_[static_cast<std::size_t>(index)].action);
                                            }
                                        });
    host_.insert_action_group(actionGroupName, actions_);
    popover_.set_parent(host_);
    popover_.set_has_arrow(false);
    popover_.set_position(Gtk::PositionType::BOTTOM);
    popover_.set_halign(Gtk::Align::START);
}

TodoContextMenu::~TodoContextMenu() {
    popover_.unparent();
    host_.insert_action_group(actionGroupName, nullptr);
}

bool TodoContextMenu::open(const TodoEntry& entry, Gtk::Widget& source, std::optional<Point> at) {
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (!list) return false;
    entries_ = TodoMenuEntry::of(entry, list->paneMail(entry).has_value(), TodoKeys::shared());
    auto menu = Gio::Menu::create();
    auto section = Gio::Menu::create();
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (entries_[index].followsDivider) {
            menu->append_section(section);
            section = Gio::Menu::create();
        }
        auto item = Gio::MenuItem::create(entries_[index].title, "");
        item->set_action_and_target(std::string(actionGroupName) + "." + kTodoMenuChoose,
                                    Glib::Variant<int>::create(static_cast<int>(index)));
        section->append_item(item);
    }
    menu->append_section(section);

    double x = at ? at->x : source.get_width() / 2.0;
    double y = at ? at->y : source.get_height() / 2.0;
    if (!source.translate_coordinates(host_, x, y, x, y)) return false;
    popover_.popdown();
    popover_.set_menu_model(menu);
    entry_ = entry;
    popover_.set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    popover_.popup();
    return true;
}

void TodoContextMenu::choose(TodoMenuEntry::Action action) {
    popover_.popdown();
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (!list || !entry_) return;
    const std::string id = entry_->todo.id;
    using Action = TodoMenuEntry::Action;
    switch (action) {
        case Action::toggleDone: list->toggleDone(id); break;
        case Action::when:
            // The tray edits the selected row, so the row is selected before it opens.
            inbox->selectTodoRow(id, false);
            inbox->openTodoTray({TodoTrayState::Existing{id}});
            break;
        case Action::addStep:
            inbox->selectTodoRow(id, true);
            list->beginNewStep();
            break;
        case Action::openMail:
            inbox->selectTodoRow(id, false);
            list->openPaneMail();
            break;
        case Action::remove: list->remove(id); break;
    }
}

bool TodoContextMenu::isOpen() const { return popover_.get_visible(); }

}  // namespace velmo
