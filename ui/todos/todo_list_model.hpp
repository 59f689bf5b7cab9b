#pragma once
// The to-do list as the inbox sees it: which to-do place it shows, the names and accounts it
// needs from the sidebar, and the keyboard moves the inbox hands over while it shows.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/todos/todo_place.hpp"
#include "ui/values/account_summary.hpp"
#include "ui/values/thread_summary.hpp"

namespace velmo {

class TodoListModel {
public:
    virtual ~TodoListModel() = default;

    // The to-do place shown instead of the thread list; none while the thread list shows.
    [[nodiscard]] virtual std::optional<TodoPlace> place() const = 0;
    // Shows a to-do place instead of the thread list, or none to give the list back.
    virtual void setPlace(std::optional<TodoPlace> place) = 0;
    // Ids of the to-dos whose change failed; the to-do failure bar is up while there are any. A
    // list that keeps no failures has none.
    [[nodiscard]] virtual std::set<std::string> failedIDs() const { return {}; }
    // The to-do pane as it starts: without the keyboard, editing nothing.
    virtual void resetPane() = 0;
    // Space id to name, replaced after each sidebar snapshot.
    virtual void setSpaceNames(std::map<std::string, std::string> names) = 0;
    // Looks the linked threads up again when the accounts' addresses changed.
    virtual void updateAccounts(const std::vector<AccountSummary>& accounts) = 0;
    virtual void lookUpThreads() = 0;
    // One row in the direction, held at the ends; with `showsThread` the newly selected to-do's
    // thread goes to the reading pane.
    virtual void moveSelection(bool forward, bool showsThread) = 0;
    // The to-do pane gives up the keyboard and stops editing.
    virtual void leavePane() = 0;
    // The to-do pane has the keyboard.
    [[nodiscard]] virtual bool paneHasKeyboard() const = 0;
    // Return on the selected row: the "done" fold row shows or hides done to-dos, a to-do row acts
    // on its entry.
    virtual void activateSelectedRow() = 0;
    // An entry lies before (or after, `forward`) the open one in the shown place.
    [[nodiscard]] virtual bool canStep(bool forward) const = 0;
    // A to-do is linked to the thread.
    [[nodiscard]] virtual bool hasLinkedTodo(const ThreadSummary& thread) const = 0;
    // The heading of the inbox's to-do tray.
    [[nodiscard]] virtual std::string trayTitle() const = 0;
};

}  // namespace velmo
