#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/listview.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stringlist.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/todos/todo_row.hpp"

namespace velmo {

class EmptyStateView;
class InboxModel;
class KeyHint;
class NextPaintCall;
class StyledButton;
class TodoContextMenu;
class TodoFoldRow;
class TodoGroupHeader;
class TodoListModel;
class TodoRowView;

// The to-do list of the shown to-do place, laid over the thread list by its column: the header
// (the place's title, its count and "New to-do") and under it the empty state, or the rows in a
// list view that makes only the rows near the view. The rows are taken from the list model once
// per change of it; a change that keeps every row's id only draws the rows again, and a row that
// comes in fades in. A new selection scrolls the list the least that shows it, computed from the
// rows' known heights. The view keeps no state and handles no keys of its own: it follows the
// inbox model's to-do list, attached before or after it is made. To assistive technologies it is
// a group named after the place, with a heading. Holds the inbox model weakly. Main thread only.
class TodoListView : public Glib::ExtraClassInit, public Gtk::Box {
public:
    static constexpr int kTopBand = 52;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kBottomInset = 72;

    TodoListView(const std::shared_ptr<InboxModel>& inbox, bool reduceMotion);
    ~TodoListView() override;
    TodoListView(const TodoListView&) = delete;
    TodoListView& operator=(const TodoListView&) = delete;

    // The height of a row as drawn.
    [[nodiscard]] double heightOf(const TodoRow& row) const;
    // The top of the row at `index` in the list's own coordinates.
    [[nodiscard]] double topOf(std::size_t index) const;

    [[nodiscard]] const std::vector<TodoRow>& rows() const noexcept { return rows_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return *title_; }
    [[nodiscard]] Gtk::Label& count() noexcept { return count_; }
    [[nodiscard]] StyledButton& newTodoButton() noexcept { return *newTodo_; }
    [[nodiscard]] EmptyStateView* emptyState() noexcept { return empty_.get(); }
    // The empty state's title and detail while it shows.
    [[nodiscard]] const std::optional<std::pair<std::string, std::string>>& emptyTexts() const noexcept {
        return emptyTexts_;
    }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }
    [[nodiscard]] Gtk::ListView& list() noexcept { return list_; }
    [[nodiscard]] TodoContextMenu& contextMenu() noexcept { return *menu_; }
    // The drawn to-do row of that id, the fold with "done"; none while it is not made.
    [[nodiscard]] TodoRowView* rowView(const std::string& id);
    [[nodiscard]] TodoFoldRow* foldRow();
    [[nodiscard]] std::vector<TodoGroupHeader*> groupHeaders();
    // The keyboard goes to the selected to-do's row, else to the list's own "New to-do"; whether
    // it went.
    bool takeKeyboard();

    // Tab (forward) or Shift+Tab within the view, as its focus move asks: the rows are one stop
    // after "New to-do", met on the selected row, else on the first row, which is then selected
    // (GTK 4.8's list tries only the item it last focused, a group header in To-dos, and its
    // scroller took the stop instead). Whether the keyboard stays in the view; none leaves the
    // move to the box.
    [[nodiscard]] std::optional<bool> tabStop(bool forward);

private:
    bool focusRows();
    class Slot;

    void follow();
    void refresh();
    void rebind();
    void showEmpty(bool empty);
    void scrollToSelection();
    [[nodiscard]] std::shared_ptr<TodoListModel> listModel() const;

    std::weak_ptr<InboxModel> inbox_;
    bool reduceMotion_;
    std::weak_ptr<TodoListModel> followed_;
    std::vector<TodoRow> rows_;
    std::vector<std::string> rowIDs_;
    // The heights of `rows_`, worked out when a scroll first needs them.
    mutable std::vector<double> heights_;
    std::optional<std::string> selected_;
    std::optional<std::pair<std::string, std::string>> emptyTexts_;

    Gtk::Box header_;
    Gtk::Label* title_;
    Gtk::Label count_;
    Gtk::Box spacer_;
    Gtk::Box newTodoLabel_;
    Gtk::Label newTodoText_;
    std::unique_ptr<KeyHint> newTodoKey_;
    std::unique_ptr<StyledButton> newTodo_;
    // A list shown while the keyboard is nowhere (a to-do place taking the thread list's) takes it,
    // and a keyboard in the list follows a new selection (a to-do just made) to its row, once the
    // rows are laid out.
    std::unique_ptr<NextPaintCall> keyboardFollow_;
    std::unique_ptr<EmptyStateView> empty_;
    Gtk::ScrolledWindow scroller_;
    Gtk::ListView list_;
    Glib::RefPtr<Gtk::StringList> items_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Slot*> bound_;
    std::unique_ptr<TodoContextMenu> menu_;
    std::vector<Subscription> listSubscriptions_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
