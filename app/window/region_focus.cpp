#include "app/window/region_focus.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/shortcutcontroller.h>
#include <sigc++/adaptors/track_obj.h>
#include <gtkmm/window.h>

#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/gtk/weak_widget.hpp"
#include "app/window/column_divider.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

bool takesKeyboardNow(Gtk::Widget* widget) {
    return widget != nullptr && widget->get_child_visible() && widget->is_drawable() && widget->is_sensitive();
}

bool regionHolds(Gtk::Widget* area, GtkWidget* widget) {
    return area != nullptr && widget != nullptr && (widget == area->gobj() || gtk_widget_is_ancestor(widget, area->gobj()));
}

}  // namespace

struct RegionFocus::Installed {
    Glib::RefPtr<Gtk::ShortcutController> keys = Gtk::ShortcutController::create();
    sigc::connection focus;
};

RegionFocus::RegionFocus(Parts parts) : parts_(std::move(parts)) {}

RegionFocus::~RegionFocus() { uninstall(); }

void RegionFocus::install(Gtk::Window& window, Gtk::Widget& host) {
    if (window_) return;
    window_ = &window;
    host_ = &host;
    installed_ = std::make_unique<Installed>();
    auto& keys = *installed_->keys;
    // Wherever the keyboard is, as the toolkit's own F6 of a paned window.
    keys.set_scope(Gtk::ShortcutScope::GLOBAL);
    const auto bind = [&keys, this](Gdk::ModifierType held, bool forward) {
        keys.add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_F6, held),
                                                Gtk::CallbackAction::create([this, forward](Gtk::Widget&, const Glib::VariantBase&) {
                                                    move(forward);
                                                    return true;
                                                })));
    };
    bind(Gdk::ModifierType(), true);
    bind(Gdk::ModifierType::SHIFT_MASK, false);
    host.add_controller(installed_->keys);

    installed_->focus = window.property_focus_widget().signal_changed().connect([this] { followFocus(); });
}

void RegionFocus::uninstall() {
    if (!window_) return;
    installed_->focus.disconnect();
    host_->remove_controller(installed_->keys);
    installed_.reset();
    window_ = nullptr;
    host_ = nullptr;
}

Gtk::Widget* RegionFocus::widgetOf(WindowRegion region) const {
    switch (region) {
        case WindowRegion::sidebar: return parts_.sidebar ? parts_.sidebar() : nullptr;
        case WindowRegion::list: return parts_.list ? parts_.list() : nullptr;
        case WindowRegion::pane: return parts_.pane ? parts_.pane() : nullptr;
        case WindowRegion::titleBar: return window_ ? window_->get_titlebar() : nullptr;
    }
    return nullptr;
}

std::optional<WindowRegion> RegionFocus::regionOf(GtkWidget* focus) const {
    for (const WindowRegion region : {WindowRegion::sidebar, WindowRegion::list, WindowRegion::pane, WindowRegion::titleBar}) {
        if (regionHolds(widgetOf(region), focus)) return region;
    }
    return std::nullopt;
}

bool RegionFocus::move(bool forward) {
    if (!window_) return false;
    GtkRoot* root = GTK_ROOT(window_->gobj());
    const WeakWidget before(gtk_root_get_focus(root));
    const auto from = regionOf(gtk_root_get_focus(root));
    for (const WindowRegion region : regionsAfter(from, forward)) {
        if (focusRegion(region)) return true;
    }
    // No other region takes the keyboard: it stays where it was.
    if (const auto held = before.get(); held && gtk_widget_get_root(held.get()) == root) gtk_widget_grab_focus(held.get());
    return false;
}

bool RegionFocus::passedKey(const KeyEvent& event) {
    if (!window_ || event.key != KeyEvent::Key::tab || event.modifiers.control || event.modifiers.alt ||
        event.modifiers.super) {
        return false;
    }
    // The toolkit moves the focus once this key's handling goes on; where it lands, a row or the
    // chosen place takes the model's ring.
    isTabbing_ = true;
    Glib::signal_idle().connect_once(sigc::track_obj([this] { isTabbing_ = false; }, *this));
    return tabPastRows(!event.modifiers.shift);
}

bool RegionFocus::tabPastRows(bool forward) {
    Gtk::Widget* rows = parts_.rows ? parts_.rows() : nullptr;
    if (!window_ || rows == nullptr || !regionHolds(rows, gtk_root_get_focus(GTK_ROOT(window_->gobj())))) return false;
    // The toolkit's own move, with the rows out of it while it looks for the next stop; a move by
    // key, which the toolkit's own Tab would have shown.
    window_->set_focus_visible(true);
    rows->set_can_focus(false);
    const bool moved = window_->child_focus(forward ? Gtk::DirectionType::TAB_FORWARD : Gtk::DirectionType::TAB_BACKWARD);
    rows->set_can_focus(true);
    return moved;
}

bool RegionFocus::focusRegion(WindowRegion region) {
    Gtk::Widget* widget = widgetOf(region);
    if (!takesKeyboardNow(widget)) return false;
    const auto model = parts_.model ? parts_.model() : nullptr;
    // A move by key: the rings show on whatever takes the keyboard.
    window_->set_focus_visible(true);
    window_->unset_focus();
    switch (region) {
        case WindowRegion::sidebar:
            if (model) {
                // The ring's arrival puts the keyboard on the chosen place.
                model->showsFocusRing.set(false);
                model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
                model->showsFocusRing.set(true);
            }
            break;
        case WindowRegion::list:
            if (model) {
                model->focusList();
                model->showsFocusRing.set(true);
            }
            if (parts_.focusList) parts_.focusList();
            break;
        case WindowRegion::pane:
        case WindowRegion::titleBar: break;
    }
    // A place with nothing chosen (a to-do place shows) or a region of plain controls: its first.
    if (regionOf(gtk_root_get_focus(GTK_ROOT(window_->gobj()))) != region) widget->child_focus(Gtk::DirectionType::TAB_FORWARD);
    return regionOf(gtk_root_get_focus(GTK_ROOT(window_->gobj()))) == region;
}

void RegionFocus::followFocus() {
    Gtk::Widget* focus = rootFocus(window_);
    const auto model = parts_.model ? parts_.model() : nullptr;
    if (focus == nullptr || !model) return;
    GtkWidget* widget = focus->gobj();
    followTodoRing(*focus);
    // A field, a form or a tray has keys of its own, and the row's ring stays for the keyboard's
    // return; a column's edge is a form only for its keys, and rings itself.
    const bool isEdge = dynamic_cast<ColumnDivider*>(focus) != nullptr;
    if (GTK_IS_TEXT(widget) || GTK_IS_TEXT_VIEW(widget) || liesInTrayLayer(widget) ||
        (liesInKeyboardForm(widget) && !isEdge)) {
        return;
    }
    const auto region = regionOf(widget);
    if (region == WindowRegion::list && parts_.rows && regionHolds(parts_.rows(), widget)) {
        model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
        if (isTabbing_) model->showsFocusRing.set(true);
        return;
    }
    if (region == WindowRegion::sidebar) {
        model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
        if (parts_.isChosenPlace && parts_.isChosenPlace(*focus)) {
            if (isTabbing_) model->showsFocusRing.set(true);
            return;
        }
    }
    // Any other control draws its own ring: the rows' rings go.
    model->showsFocusRing.set(false);
}

void RegionFocus::followTodoRing(Gtk::Widget& focus) {
    const auto model = parts_.model ? parts_.model() : nullptr;
    const auto list = model ? model->todos.get() : nullptr;
    GtkWidget* widget = focus.gobj();
    // A tray or a form over the list (the settings, the palette) keeps the ring for the keyboard's
    // return, as the thread list's.
    if (!list || liesInTrayLayer(widget) || (liesInKeyboardForm(widget) && dynamic_cast<ColumnDivider*>(&focus) == nullptr)) {
        return;
    }
    if (regionHolds(parts_.todoRows ? parts_.todoRows() : nullptr, widget)) {
        if (isTabbing_) list->showsFocusRing.set(true);
        return;
    }
    // The pane's fields reached by Tab draw their caret; a field the keys opened (E on a row) keeps
    // the row's ring, as the thread list's does for its fields.
    if (isTabbing_ || !(GTK_IS_TEXT(widget) || GTK_IS_TEXT_VIEW(widget))) list->showsFocusRing.set(false);
}

}  // namespace velmo
