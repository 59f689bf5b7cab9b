#include "app/window/sidebar_context_menu.hpp"

#include <gdk/gdkkeysyms.h>
#include <giomm/menu.h>
#include <giomm/menuitem.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>

#include <utility>
#include <variant>

#include "app/gtk/context_menu.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr const char* kSidebarMenuAction = "choose";

// The command of the table that the item's key runs ("Open" on all mail): the item names its
// action, so the menu and the key run one command. "Open" on a stack also hands the keyboard to the
// sidebar, which its key does not, and a space's key names its position, which a reorder or a
// space synced in before the click gives to another space: both stay the menu's own item, which
// acts on the target the menu was opened for.
std::optional<CommandCall> commandOf(const SidebarMenuLine& line, const SidebarMenu::Target& target) {
    if (!line.key || !std::holds_alternative<SidebarMenu::Target::All>(target.value)) return std::nullopt;
    const auto action = Shortcuts::action(KeyStroke{InboxKey::character(line.key->character), line.key->command});
    if (!action) return std::nullopt;
    return CommandCall::of(*action);
}

}  // namespace

SidebarContextMenu::SidebarContextMenu(Gtk::Widget& host, std::weak_ptr<InboxModel> model)
    : host_(host), model_(std::move(model)), actions_(Gio::SimpleActionGroup::create()) {
    actions_->add_action_with_parameter(kSidebarMenuAction, Glib::VARIANT_TYPE_STRING,
                                        [this](const Glib::VariantBase& parameter) {
                                            const auto name = Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(parameter).get();
                                            if (const auto item = fromRaw<SidebarMenu::Item>(name.raw())) choose(*item);
                                        });
    host_.insert_action_group(actionGroupName, actions_);
    popover_.set_parent(host_);
    keepFocusAcrossMenu(popover_, [this](GtkWidget* held) {
        const auto source = opener_ ? opener_->get() : WeakWidget::Held(nullptr);
        return focusMenuOpener(source.get(), held);
    });
    popover_.set_has_arrow(false);
    popover_.set_position(Gtk::PositionType::BOTTOM);
    popover_.set_halign(Gtk::Align::START);
}

SidebarContextMenu::~SidebarContextMenu() {
    popover_.unparent();
    host_.insert_action_group(actionGroupName, nullptr);
}

std::string SidebarContextMenu::accelerator(const SidebarMenu::Key& key) {
    return (key.command ? "<Control>" : "") + key.character;
}

void SidebarContextMenu::attach(Gtk::Widget& widget, TargetOf target) {
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_SECONDARY);
    click->signal_pressed().connect([this, &widget, click = click.get(), target](int, double x, double y) {
        const auto shown = target();
        if (!shown) return;
        // Claimed, the press never reaches the list's own menu around the row.
        click->set_state(Gtk::EventSequenceState::CLAIMED);
        open(*shown, widget, Point{x, y});
    });
    widget.add_controller(click);

    openContextMenuOnKeys(widget, [this, &widget, target] {
        const auto shown = target();
        return shown && open(*shown, widget);
    });
}

bool SidebarContextMenu::open(const SidebarMenu::Target& target, Gtk::Widget& source, std::optional<Point> at) {
    const auto model = model_.lock();
    if (!model) return false;
    // Read now: counts and the order of spaces are those of this moment.
    lines_ = sidebarMenuLines(*model, target);
    if (lines_.empty()) return false;

    auto menu = Gio::Menu::create();
    auto section = Gio::Menu::create();
    for (const SidebarMenuLine& line : lines_) {
        if (line.isSeparator()) {
            menu->append_section(section);
            section = Gio::Menu::create();
            continue;
        }
        auto item = Gio::MenuItem::create(line.title, "");
        if (const auto call = commandOf(line, target)) {
            item->set_detailed_action(CommandTable::detailedActionName(*call));
        } else if (const auto id = SidebarMenu::commandID(*line.item)) {
            // The table's action, with the target the menu was opened for.
            item->set_action_and_target(CommandTable::find(*id)->actionName(),
                                        Glib::Variant<Glib::ustring>::create(SidebarMenu::encoded(target)));
        } else {
            item->set_action_and_target(std::string(actionGroupName) + "." + kSidebarMenuAction,
                                        Glib::Variant<Glib::ustring>::create(std::string(rawValue(*line.item))));
        }
        if (line.key) item->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(accelerator(*line.key)));
        section->append_item(item);
    }
    menu->append_section(section);

    double x = at ? at->x : source.get_width() / 2.0;
    double y = at ? at->y : source.get_height() / 2.0;
    if (!source.translate_coordinates(host_, x, y, x, y)) return false;
    opener_ = std::make_unique<WeakWidget>(source.gobj());
    popover_.popdown();
    popover_.set_menu_model(menu);
    target_ = target;
    popover_.set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    popUpContextMenu(popover_);
    return true;
}

void SidebarContextMenu::close() { popover_.popdown(); }

void SidebarContextMenu::choose(SidebarMenu::Item item) {
    const auto model = model_.lock();
    const auto target = target_;
    popover_.popdown();
    if (!model || !target) return;
    withoutAnimation([&] { model->sidebarItems.performSidebarItem(item, *target); });
}

bool SidebarContextMenu::isOpen() const { return popover_.get_visible(); }

}  // namespace velmo
