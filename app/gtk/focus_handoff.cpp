#include "app/gtk/focus_handoff.hpp"

#include <gtkmm/root.h>

namespace velmo {

bool dropFocusWithin(Gtk::Widget& widget) {
    auto* root = widget.get_root();
    if (root == nullptr) return false;
    auto* focus = root->get_focus();
    if (focus == nullptr || (focus != &widget && !focus->is_ancestor(widget))) return false;
    root->unset_focus();
    return true;
}

}  // namespace velmo
