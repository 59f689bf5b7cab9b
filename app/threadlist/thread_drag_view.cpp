#include "app/threadlist/thread_drag_view.hpp"

#include <gdkmm/contentprovider.h>
#include <gtk/gtk.h>

#include <utility>

#include "app/design/drag_preview_card.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/window/sidebar_drop.hpp"

namespace velmo {

namespace {

// The boxed value a thread drag carries: empty, since the threads never leave the process.
struct ThreadDragToken {};

gpointer copyThreadDragToken(gpointer) { return new ThreadDragToken{}; }
void freeThreadDragToken(gpointer token) { delete static_cast<ThreadDragToken*>(token); }

}  // namespace

GType threadDragType() {
    static const GType type =
        g_boxed_type_register_static("VelmoThreadDrag", copyThreadDragToken, freeThreadDragToken);
    return type;
}

Glib::RefPtr<Gtk::DragSource> makeThreadDragSource(
    std::weak_ptr<InboxModel> model, std::function<std::optional<ThreadListLayout::Row>(double x, double y)> rowAt) {
    auto source = Gtk::DragSource::create();
    source->set_actions(Gdk::DragAction::COPY);
    auto lines = std::make_shared<std::optional<DragPreviewLines>>();
    source->signal_prepare().connect(
        [model, rowAt, lines](double x, double y) -> Glib::RefPtr<Gdk::ContentProvider> {
            lines->reset();
            const auto shared = model.lock();
            const auto row = shared ? rowAt(x, y) : std::nullopt;
            if (!row) return {};
            *lines = beginThreadDrag(*shared, *row);
            if (!*lines) return {};
            GValue value = G_VALUE_INIT;
            g_value_init(&value, threadDragType());
            ThreadDragToken token;
            g_value_set_boxed(&value, &token);
            GdkContentProvider* provider = gdk_content_provider_new_for_value(&value);
            g_value_unset(&value);
            return Glib::wrap(provider);
        },
        false);
    source->signal_drag_begin().connect([lines](const Glib::RefPtr<Gdk::Drag>& drag) {
        if (!*lines) return;
        showAsDragIcon(drag, **lines);
        drag->set_hotspot(static_cast<int>(kThreadDragImageOffset), static_cast<int>(kThreadDragImageOffset));
    });
    source->signal_drag_end().connect([lines](const Glib::RefPtr<Gdk::Drag>&, bool) {
        lines->reset();
        endThreadDrag();
    });
    return source;
}

ThreadDropController::ThreadDropController(Gtk::Widget& row, std::optional<std::string> spaceID,
                                           std::weak_ptr<InboxModel> model, Highlight highlight)
    : row_(row), target_(std::move(spaceID), std::move(model)), highlight_(std::move(highlight)) {
    if (!target_.spaceID()) return;
    drop_ = Gtk::DropTarget::create(threadDragType(), Gdk::DragAction::COPY);
    // The drop's own content is never read: only a thread drag of this process is taken.
    drop_->signal_accept().connect(
        [this](const Glib::RefPtr<Gdk::Drop>& drop) {
            return drop->get_formats()->contain_gtype(threadDragType()) && target_.validate();
        },
        false);
    drop_->signal_enter().connect(
        [this](double, double) {
            target_.enter();
            show();
            return Gdk::DragAction::COPY;
        },
        false);
    drop_->signal_motion().connect([](double, double) { return Gdk::DragAction::COPY; }, false);
    drop_->signal_leave().connect([this] {
        target_.exit();
        show();
    });
    drop_->signal_drop().connect(
        [this](const Glib::ValueBase&, double, double) {
            const bool added = target_.perform();
            show();
            return added;
        },
        false);
    row_.add_controller(drop_);
    shownTarget_ = SidebarDrop::shared().shownTarget.subscribe([this] { show(); });
    show();
}

ThreadDropController::~ThreadDropController() {
    if (drop_) row_.remove_controller(drop_);
}

void ThreadDropController::show() {
    const bool highlighted = target_.isHighlighted();
    if (shown_ == highlighted) return;
    shown_ = highlighted;
    highlight_(highlighted);
}

}  // namespace velmo
