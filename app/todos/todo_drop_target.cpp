#include "app/todos/todo_drop_target.hpp"

#include <utility>

#include "app/threadlist/thread_drag_view.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/threadlist/thread_drag.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/window/sidebar_drop.hpp"

namespace velmo {

TodoDropTarget::TodoDropTarget(Gtk::Widget& zone, TodoPlace place, std::weak_ptr<InboxModel> inbox,
                               Highlight highlight)
    : zone_(zone),
      place_(place),
      inbox_(std::move(inbox)),
      highlight_(std::move(highlight)),
      key_(SidebarDrop::todoTarget(place == TodoPlace::today ? "today" : "todos")) {
    drop_ = Gtk::DropTarget::create(threadDragType(), Gdk::DragAction::COPY);
    // The drop's own content is never read: only a thread drag of this process is taken.
    drop_->signal_accept().connect(
        [this](const Glib::RefPtr<Gdk::Drop>& drop) {
            return drop->get_formats()->contain_gtype(threadDragType()) && validate();
        },
        false);
    drop_->signal_enter().connect(
        [this](double, double) {
            enter();
            return Gdk::DragAction::COPY;
        },
        false);
    drop_->signal_motion().connect([](double, double) { return Gdk::DragAction::COPY; }, false);
    drop_->signal_leave().connect([this] { exit(); });
    drop_->signal_drop().connect([this](const Glib::ValueBase&, double, double) { return perform(); }, false);
    zone_.add_controller(drop_);
    shownTarget_ = SidebarDrop::shared().shownTarget.subscribe([this] { show(); });
    if (const auto model = inbox_.lock()) todos_ = model->todos.subscribe([this] { show(); });
    show();
}

TodoDropTarget::~TodoDropTarget() { zone_.remove_controller(drop_); }

bool TodoDropTarget::isHighlighted() const {
    const auto model = inbox_.lock();
    if (!model || !model->todos.get()) return false;
    return isTargeted_ || SidebarDrop::shared().shows(key_);
}

bool TodoDropTarget::validate() const {
    const auto model = inbox_.lock();
    return model && model->todos.get() && !draggedThreads().empty();
}

void TodoDropTarget::enter() {
    const auto model = inbox_.lock();
    if (!model || !model->todos.get()) return;
    isTargeted_ = true;
    if (model->feedback) model->feedback->play(FeedbackMoment::threshold, FeedbackInput::pointer);
    show();
}

void TodoDropTarget::exit() {
    isTargeted_ = false;
    show();
}

bool TodoDropTarget::perform() {
    isTargeted_ = false;
    show();
    const auto model = inbox_.lock();
    const auto list = model ? model->todos.get() : nullptr;
    if (!list || draggedThreads().empty()) return false;
    const TodoWhen when = place_ == TodoPlace::today ? TodoWhen::make(list->today.get()) : TodoWhen::none();
    // The list makes the to-dos in a task of its own; the registry stays the drag's to clear.
    list->addDropped(draggedThreads(), when);
    return true;
}

void TodoDropTarget::show() {
    const bool highlighted = isHighlighted();
    if (shown_ == highlighted) return;
    shown_ = highlighted;
    if (highlight_) highlight_(highlighted);
}

}  // namespace velmo
