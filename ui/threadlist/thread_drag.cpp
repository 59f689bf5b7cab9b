/*
 * Carries a thread drag from a list row to a space in the sidebar. `beginThreadDrag` puts the ids
 * into one process-wide list, and a `ThreadDropTarget` reads them back in `validate` and
 * `perform`. A drop leaves that list filled, so `endThreadDrag` has to follow it.
 */
#include "ui/threadlist/thread_drag.hpp"

#include <utility>

#include "ui/inbox/inbox_model.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/window/sidebar_drop.hpp"

namespace velmo {

std::vector<ThreadID>& draggedThreads() {
    static std::vector<ThreadID> threads;
    return threads;
}

std::optional<DragPreviewLines> beginThreadDrag(const InboxModel& model, ThreadListLayout::Row row) {
    auto ids = model.triageModel.dragThreadIDs(row);
    if (ids.empty()) return std::nullopt;
    draggedThreads() = std::move(ids);
    const auto pressed = model.layout->thread(row);
    return DragPreviewLines::threads(pressed ? pressed->subject : std::string(),
                                     static_cast<long long>(draggedThreads().size()), model.locale);
}

void endThreadDrag() { draggedThreads().clear(); }

ThreadDropTarget::ThreadDropTarget(std::optional<std::string> spaceID, std::weak_ptr<InboxModel> model)
    : spaceID_(std::move(spaceID)), model_(std::move(model)) {}

std::optional<std::string> ThreadDropTarget::highlightID() const {
    if (!spaceID_) return std::nullopt;
    return SidebarDrop::spaceTarget(*spaceID_);
}

bool ThreadDropTarget::isHighlighted() const {
    if (!spaceID_) return false;
    return isTargeted_ || SidebarDrop::shared().shows(*highlightID());
}

bool ThreadDropTarget::validate() const { return spaceID_.has_value() && !draggedThreads().empty(); }

void ThreadDropTarget::enter() {
    if (!spaceID_) return;
    isTargeted_ = true;
    const auto model = model_.lock();
    if (model && model->feedback) model->feedback->play(FeedbackMoment::threshold, FeedbackInput::pointer);
}

void ThreadDropTarget::exit() { isTargeted_ = false; }

bool ThreadDropTarget::perform() {
    // Cleared ahead of the checks, so the row stops being targeted even when the drop is refused.
    isTargeted_ = false;
    const auto model = model_.lock();
    // `validate` does not look at the model, so a drop it accepted is still refused here when the
    // model is gone or has no thread actions.
    if (!spaceID_ || !model || !model->triageModel.hasThreadActions() || draggedThreads().empty()) return false;
    model->triageModel.performAction(ThreadAction::addToSpace(*spaceID_), draggedThreads(), true);
    return true;
}

}  // namespace velmo
