#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/drag_preview_lines.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class InboxModel;

// The threads of the thread drag in progress, in the order the model gave them; empty while no
// thread drag runs. The ids travel only inside this process: a drop reads them here, never from
// the drag's own content. Main thread only.
[[nodiscard]] std::vector<ThreadID>& draggedThreads();

// A drag starts from a row: its threads become `draggedThreads()` and the card's lines (the pressed
// row's subject, the count from two threads on) are returned; a row that gives no threads starts
// no drag and changes nothing.
[[nodiscard]] std::optional<DragPreviewLines> beginThreadDrag(const InboxModel& model, ThreadListLayout::Row row);
// The drag session ended, by a drop or a cancel.
void endThreadDrag();

// A sidebar row as a place to drop threads on: only a space row takes them, and only while a
// thread drag of this process is under way. Holds the model weakly. Main thread only.
class ThreadDropTarget {
public:
    ThreadDropTarget(std::optional<std::string> spaceID, std::weak_ptr<InboxModel> model);

    [[nodiscard]] const std::optional<std::string>& spaceID() const noexcept { return spaceID_; }
    // "space:" and the space id; none for a row that is no space.
    [[nodiscard]] std::optional<std::string> highlightID() const;
    [[nodiscard]] bool isTargeted() const noexcept { return isTargeted_; }
    // Targeted by a drag, or named by the sidebar's shown drop target.
    [[nodiscard]] bool isHighlighted() const;

    [[nodiscard]] bool validate() const;
    // The pointer brought a drag in: the row lights up and the threshold sound plays.
    void enter();
    void exit();
    // Adds the dragged threads to the space; false when there were none to add.
    bool perform();

private:
    std::optional<std::string> spaceID_;
    std::weak_ptr<InboxModel> model_;
    bool isTargeted_ = false;
};

}  // namespace velmo
