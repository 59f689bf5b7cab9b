#pragma once
#include <functional>
#include <memory>

namespace Gtk {
class Window;
}
namespace sigc {
struct trackable;
}

namespace velmo {

class InboxModel;
class ThreadTableView;

// Where the keyboard goes after Return or Escape in the search: the thread table when this window
// shows it and it can take keys, else nowhere, so the search field lets go. The table is asked
// for each time, since the window may have built a new one meanwhile. Main thread only.
class ListFocus {
public:
    using TableLookup = std::function<ThreadTableView*()>;

    // The idle attempt also ends with `owner`, which the lookup may reach into.
    ListFocus(TableLookup table, sigc::trackable& owner);

    // Nothing without a window or while the search keyboard is in its field. Otherwise the focus
    // moves now and once more at idle, after the key's own handling, unless some other view took
    // it by then; the second attempt holds the model weakly and ends with the window.
    void returnFocusToList(const std::shared_ptr<InboxModel>& model, Gtk::Window* window) const;
    void focusListView(Gtk::Window& window) const;

private:
    TableLookup table_;
    sigc::trackable* owner_;
};

}  // namespace velmo
