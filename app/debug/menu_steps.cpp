#include "app/debug/menu_steps.hpp"

#include <gtk/gtk.h>

#include <glibmm/main.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "app/debug/script_input.hpp"
#include "app/gtk/weak_widget.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/window/main_window.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "ui/debug/debug_driver_log.hpp"

namespace velmo {
namespace {

constexpr unsigned kSecondaryButton = 3;

unsigned milliseconds(double seconds) { return static_cast<unsigned>(std::lround(seconds * 1000)); }

// What the watch on opened menus keeps for the process: the top-level menu opened last, weakly,
// and the pick a "rightclick" left for the next one.
struct OpenedMenus {
    OpenedMenus() { g_weak_ref_init(&last, nullptr); }
    ~OpenedMenus() { g_weak_ref_clear(&last); }
    OpenedMenus(const OpenedMenus&) = delete;
    OpenedMenus& operator=(const OpenedMenus&) = delete;

    GWeakRef last;
    PendingMenuPick pending;
    bool isWatching = false;
};

OpenedMenus& openedMenus() {
    static OpenedMenus menus;
    return menus;
}

// The menu opened last with a reference for the work at hand, while it is open; none else.
GtkWidget* takeOpenMenu() {
    auto* menu = static_cast<GtkWidget*>(g_weak_ref_get(&openedMenus().last));
    if (menu != nullptr && !gtk_widget_get_visible(menu)) {
        g_object_unref(menu);
        return nullptr;
    }
    return menu;
}

// A nested submenu hangs from an item inside another popover menu; sliding submenus are pages
// of their own menu and never map as menus.
bool isSubmenu(GtkWidget* menu) {
    GtkWidget* parent = gtk_widget_get_parent(menu);
    return parent != nullptr && gtk_widget_get_ancestor(parent, GTK_TYPE_POPOVER_MENU) != nullptr;
}

gboolean noteMappedWidget(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count == 0) return TRUE;
    auto* mapped = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (mapped == nullptr || !GTK_IS_POPOVER_MENU(mapped)) return TRUE;
    const bool nested = isSubmenu(GTK_WIDGET(mapped));
    OpenedMenus& menus = openedMenus();
    if (!nested) g_weak_ref_set(&menus.last, mapped);
    if (auto pick = menus.pending.menuOpened(nested)) {
        Glib::signal_timeout().connect_once([name = std::move(*pick)] { pickFromOpenedMenu(name); },
                                            milliseconds(kMenuPickDelay));
    }
    return TRUE;
}

// The menu's buttons as it shows them: GTK makes one button per item and one separator between
// sections, and maps only those of the page on screen (a sliding submenu's items wait on a page
// of their own).
void addShownEntries(GtkWidget* widget, GType buttonType, std::vector<std::pair<MenuFileItem, GtkWidget*>>& entries) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_NATIVE(child) || !gtk_widget_get_mapped(child)) continue;
        if (GTK_IS_SEPARATOR(child)) {
            entries.emplace_back(MenuFileItem{.isSeparator = true}, child);
            continue;
        }
        if (buttonType != G_TYPE_INVALID && G_TYPE_CHECK_INSTANCE_TYPE(child, buttonType)) {
            gchar* text = nullptr;
            gchar* accel = nullptr;
            g_object_get(child, "text", &text, "accel", &accel, nullptr);
            MenuFileItem item{.title = shownMenuTitle(text != nullptr ? text : ""),
                              .key = accel != nullptr && *accel != '\0' ? menuKeyLabel(accel) : std::string(),
                              .isEnabled = gtk_widget_get_sensitive(child) != FALSE};
            g_free(text);
            g_free(accel);
            entries.emplace_back(std::move(item), child);
            continue;
        }
        addShownEntries(child, buttonType, entries);
    }
}

std::vector<std::pair<MenuFileItem, GtkWidget*>> shownEntries(GtkWidget* menu) {
    std::vector<std::pair<MenuFileItem, GtkWidget*>> entries;
    // The item buttons' type is the toolkit's own; it exists once a popover menu has been made.
    addShownEntries(menu, g_type_from_name("GtkModelButton"), entries);
    return entries;
}

}  // namespace

void watchOpenedMenus() {
    OpenedMenus& menus = openedMenus();
    if (menus.isWatching) return;
    menus.isWatching = true;
    // Every widget's map passes the hook; a popover menu maps as it opens.
    g_type_ensure(GTK_TYPE_POPOVER_MENU);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, noteMappedWidget, nullptr, nullptr);
}

Gtk::PopoverMenu* lastOpenedMenu() {
    GtkWidget* menu = takeOpenMenu();
    if (menu == nullptr) return nullptr;
    auto* wrapped = Glib::wrap(GTK_POPOVER_MENU(menu));
    g_object_unref(menu);
    return wrapped;
}

std::vector<MenuFileItem> popoverMenuItems(Gtk::PopoverMenu& menu) {
    std::vector<MenuFileItem> items;
    for (auto& [item, button] : shownEntries(GTK_WIDGET(menu.gobj()))) items.push_back(std::move(item));
    return items;
}

void pickFromOpenedMenu(std::string_view name, const std::optional<std::filesystem::path>& folder) {
    GtkWidget* menu = takeOpenMenu();
    if (menu == nullptr) return;
    const auto entries = shownEntries(menu);
    std::vector<MenuFileItem> items;
    for (const auto& [item, button] : entries) items.push_back(item);
    if (name == kMenuDumpName) {
        (void)writeDiagnosticsFile(menuFileText(items), kMenuFile, folder);
        g_object_unref(menu);
        return;
    }
    const auto index = menuItemNamed(items, name);
    if (index && items[*index].isEnabled) {
        // As a click on the item: the menu closes and the item acts.
        g_signal_emit_by_name(entries[*index].second, "clicked");
        g_object_unref(menu);
        return;
    }
    if (index) {
        debugDriverLog().notice("The open menu's item %{public}s is disabled; the menu closes in 2 s", std::string(name));
    } else {
        debugDriverLog().notice("The open menu has no item %{public}s; it closes in 2 s", std::string(name));
    }
    // A menu left open would stand over every later step.
    const auto closing = std::make_shared<WeakWidget>(menu);
    g_object_unref(menu);
    Glib::signal_timeout().connect_once(
        [closing] {
            if (const auto still = closing->get()) gtk_popover_popdown(GTK_POPOVER(still.get()));
        },
        milliseconds(kMissingMenuItemClose));
}

void rightClickScriptPoint(Gtk::Window& window, std::string_view argument) {
    const auto read = rightClickArgument(argument);
    if (!read) return;
    watchOpenedMenus();
    openedMenus().pending.set(read->item);
    moveScriptPointer(window, read->point);
    pressScriptButton(window, true, kSecondaryButton);
    pressScriptButton(window, false, kSecondaryButton);
}

void openScriptRowMenu(Gtk::Window& window, std::string_view argument) {
    MainWindow* shown = MainWindow::of(window);
    ThreadListColumn* list = shown ? shown->listColumn() : nullptr;
    if (list == nullptr) return;
    watchOpenedMenus();
    if (argument != "row") {
        Glib::signal_timeout().connect_once([name = std::string(argument)] { pickFromOpenedMenu(name); },
                                            milliseconds(kMenuPickDelay));
    }
    (void)list->showSelectionMenu();
}

}  // namespace velmo
