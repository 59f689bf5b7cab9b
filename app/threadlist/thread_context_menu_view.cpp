/*
 * Shows a thread row's context menu in a popover and carries out the chosen item. Opening builds
 * the menu lines for one row, turns them into a menu model whose entries activate commands with
 * the row number as target, and binds a handler for each command. An activation comes back through
 * that handler, is matched against the menu last opened, and is performed on the inbox.
 */
#include "app/threadlist/thread_context_menu_view.hpp"

#include <gio/gio.h>
#include <giomm/menu.h>
#include <giomm/menuitem.h>

#include <chrono>
#include <utility>

#include "app/design/symbol_drawing.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr int kThreadMenuSymbolSize = 16;
// The view that opened a menu most recently, whether or not it is still open; cleared when that
// view is destroyed.
ThreadContextMenuView* lastShownThreadMenu = nullptr;

// The symbol as a serialisable icon for the menu model.
void setThreadMenuIcon(const Glib::RefPtr<Gio::MenuItem>& item, const Symbol& symbol) {
    // The texture is encoded as PNG bytes, since a menu item keeps its icon in serialised form. If
    // either step yields nothing, the item stays without an icon.
    const auto texture = symbolTexture(symbol, kThreadMenuSymbolSize);
    if (!texture) return;
    const auto bytes = texture->save_to_png_bytes();
    if (!bytes) return;
    GIcon* icon = g_bytes_icon_new(bytes->gobj());
    g_menu_item_set_icon(item->gobj(), icon);
    g_object_unref(icon);
}

}  // namespace

// Several items can share a command: the three archive items all give "archive", and both read
// items give "toggle-read". The ids are string literals, so the views stay valid for as long as
// the program runs.
std::string_view ThreadContextMenuView::commandOf(ThreadContextMenu::Item item) {
    using Item = ThreadContextMenu::Item;
    switch (item) {
        case Item::open: return "open-thread";
        case Item::copyCode: return "copy-login-code";
        case Item::sendAgain: return "send-again";
        case Item::unsubscribe: return "unsubscribe";
        case Item::copySenderAddress: return "copy-sender-address";
        case Item::copySubject: return "copy-subject";
        case Item::reply: return "reply";
        case Item::replyAll: return "reply-all";
        case Item::forward: return "forward";
        // A header's archive is the A key's on that header too.
        case Item::archive:
        case Item::archiveSection:
        case Item::archiveDateGroup: return "archive";
        case Item::trash: return "trash";
        case Item::markRead:
        case Item::markUnread: return "toggle-read";
        case Item::snooze: return "snooze";
        case Item::addToSpace: return "add-to-space";
    }
    return {};
}

ThreadContextMenuView::ThreadContextMenuView(Gtk::Widget& host, std::weak_ptr<InboxModel> model,
                                             ThreadContextMenu::Services services)
    : host_(host), inbox_(std::move(model)), services_(std::move(services)) {
    // A popover parented by hand must be unparented by hand, which the destructor does.
    popover_.set_parent(host_);
    popover_.set_has_arrow(false);
    popover_.set_position(Gtk::PositionType::BOTTOM);
    popover_.set_halign(Gtk::Align::START);
}

ThreadContextMenuView* ThreadContextMenuView::lastShown() noexcept { return lastShownThreadMenu; }

ThreadContextMenuView::~ThreadContextMenuView() {
    if (lastShownThreadMenu == this) lastShownThreadMenu = nullptr;
    popover_.unparent();
}

// Returns false, leaving any earlier menu as it was, when the inbox is gone or the row offers no
// items. `pointing` places the popover, while `anchor` is passed on to the menu being made.
bool ThreadContextMenuView::open(ThreadListLayout::Row row, Rect pointing, Rect anchor) {
    const auto inbox = inbox_.lock();
    if (!inbox) return false;
    auto made = ThreadContextMenu::make(*inbox, row, static_cast<bool>(services_.copyCode), anchor,
                                        std::chrono::system_clock::now());
    if (!made || made->items().empty()) return false;

    auto menu = Gio::Menu::create();
    auto section = Gio::Menu::create();
    for (const auto& line : made->lines) {
        if (line.isSeparator()) {
            // An empty section is not appended, so leading, trailing or doubled separators leave
            // no gap in the menu.
            if (section->get_n_items() > 0) menu->append_section(section);
            section = Gio::Menu::create();
            continue;
        }
        auto item = Gio::MenuItem::create(line.title, "");
        const std::string_view id = commandOf(*line.item);
        // The bound handler may outlive this view; it then fails to lock the pointer and does
        // nothing.
        const std::weak_ptr<ThreadContextMenuView*> self = self_;
        inbox->commands.bindRow(id, [self, id](int at) {
            if (const auto shown = self.lock()) (*shown)->chooseCommand(id, at);
        });
        item->set_action_and_target(CommandTable::find(id)->actionName(), Glib::Variant<int>::create(made->row));
        if (line.key) item->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(line.key->accelerator));
        if (line.symbol) setThreadMenuIcon(item, *line.symbol);
        section->append_item(item);
    }
    if (section->get_n_items() > 0) menu->append_section(section);

    popover_.popdown();
    popover_.set_menu_model(menu);
    model_ = menu;
    // Moved only now, because the loop above still reads its lines and row.
    menu_ = std::move(made);
    popover_.set_pointing_to(Gdk::Rectangle(static_cast<int>(pointing.origin.x), static_cast<int>(pointing.origin.y),
                                            std::max(1, static_cast<int>(pointing.size.width)),
                                            std::max(1, static_cast<int>(pointing.size.height))));
    popover_.popup();
    lastShownThreadMenu = this;
    return true;
}

void ThreadContextMenuView::close() { popover_.popdown(); }

void ThreadContextMenuView::choose(ThreadContextMenu::Item item) {
    const auto inbox = inbox_.lock();
    // A copy, so the menu being performed stays intact if menu_ is replaced while the popover
    // closes or the item runs. The popover closes even when the inbox is gone.
    const auto captured = menu_;
    popover_.popdown();
    if (!inbox || !captured) return;
    withoutAnimation([&] { captured->perform(item, *inbox, services_); });
}

void ThreadContextMenuView::chooseCommand(std::string_view id, ThreadListLayout::Row row) {
    // The target must match the open menu's row: with a menu made for row 7, an activation
    // carrying 5 is ignored.
    if (!menu_ || menu_->row != row) return;
    // Finds the way back from command to item among this menu's own items, so a shared id such as
    // "archive" resolves to the variant this row offers, and a command the menu lacks does
    // nothing.
    for (const auto item : menu_->items()) {
        if (commandOf(item) == id) {
            choose(item);
            return;
        }
    }
}

bool ThreadContextMenuView::isOpen() const { return popover_.get_visible(); }

}  // namespace velmo
