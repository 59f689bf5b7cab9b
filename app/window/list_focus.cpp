#include "app/window/list_focus.hpp"

#include <glibmm/main.h>
#include <gtkmm/listview.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "app/gtk/focus_handoff.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

bool keepsSearchField(const InboxModel& model) {
    const auto& session = model.search.session.get();
    return session && session->keyboardInField;
}

}  // namespace

ListFocus::ListFocus(TableLookup table, sigc::trackable& owner) : table_(std::move(table)), owner_(&owner) {}

void ListFocus::returnFocusToList(const std::shared_ptr<InboxModel>& model, Gtk::Window* window) const {
    if (!window || !model || keepsSearchField(*model)) return;
    focusListView(*window);
    // The key's own handling may still move the focus; a second attempt after it lands the list
    // there unless another view claimed the focus meanwhile.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [self = *this, weak = std::weak_ptr<InboxModel>(model), window] {
            const auto held = weak.lock();
            if (!held || keepsSearchField(*held)) return;
            if (rootFocus(window) == nullptr) self.focusListView(*window);
        },
        *window, *owner_));
}

void ListFocus::focusListView(Gtk::Window& window) const {
    auto* table = table_ ? table_() : nullptr;
    if (table) {
        auto& list = table->list();
        if (list.get_root() == &window && list.get_focusable() && list.is_drawable() &&
            (table->focusSelectedRow() || list.grab_focus())) {
            return;
        }
    }
    window.unset_focus();
}

}  // namespace velmo
