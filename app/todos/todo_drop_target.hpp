#pragma once
#include <gtkmm/droptarget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/observation/observer_list.hpp"
#include "ui/todos/todo_place.hpp"

namespace velmo {

class InboxModel;

// A sidebar row as a place to drop threads on that makes them to-dos: Today's due today without
// a time, To-dos' without a day. Only a thread drag of this process is taken, and only while the
// inbox has a to-do list; the threads are read from `draggedThreads()`, never from the drag. The
// row lights up at once while a drag is over it or while the sidebar's shown drop target names
// it, and the threshold sound plays as a drag comes in. Holds the model weakly. Main thread only.
class TodoDropTarget {
public:
    using Highlight = std::function<void(bool highlighted)>;

    TodoDropTarget(Gtk::Widget& zone, TodoPlace place, std::weak_ptr<InboxModel> inbox, Highlight highlight);
    ~TodoDropTarget();
    TodoDropTarget(const TodoDropTarget&) = delete;
    TodoDropTarget& operator=(const TodoDropTarget&) = delete;

    // "todo:today" or "todo:todos".
    [[nodiscard]] const std::string& key() const noexcept { return key_; }
    [[nodiscard]] bool isTargeted() const noexcept { return isTargeted_; }
    // Targeted, or named by the sidebar's shown drop target, while there is a to-do list.
    [[nodiscard]] bool isHighlighted() const;
    [[nodiscard]] const Glib::RefPtr<Gtk::DropTarget>& dropTarget() const noexcept { return drop_; }

    // A thread drag of this process is under way and there is a list to take it.
    [[nodiscard]] bool validate() const;
    void enter();
    void exit();
    // Makes the dragged threads to-dos of the place; false when there were none or no list.
    bool perform();
    // Lights the row as it should be lit now; called on every change of what it depends on.
    void show();

private:
    Gtk::Widget& zone_;
    TodoPlace place_;
    std::weak_ptr<InboxModel> inbox_;
    Highlight highlight_;
    std::string key_;
    bool isTargeted_ = false;
    std::optional<bool> shown_;
    Glib::RefPtr<Gtk::DropTarget> drop_;
    Subscription shownTarget_;
    Subscription todos_;
};

}  // namespace velmo
