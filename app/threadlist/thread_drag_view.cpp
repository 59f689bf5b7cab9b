#include "app/threadlist/thread_drag_view.hpp"

#include <gdkmm/contentprovider.h>
#include <gtk/gtk.h>

#include <utility>

#include <gdkmm/drag.h>
#include <gdkmm/surface.h>
#include <gtkmm/native.h>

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

Glib::RefPtr<Gdk::ContentProvider> threadDragContent() {
    GValue value = G_VALUE_INIT;
    g_value_init(&value, threadDragType());
    ThreadDragToken token;
    g_value_set_boxed(&value, &token);
    GdkContentProvider* provider = gdk_content_provider_new_for_value(&value);
    g_value_unset(&value);
    return Glib::wrap(provider);
}

bool beginThreadDragSession(Gtk::Widget& widget, Point start, const Glib::RefPtr<Gdk::Device>& device,
                            const InboxModel& model, ThreadListLayout::Row row) {
    auto* native = widget.get_native();
    if (!native || !device) return false;
    const auto surface = native->get_surface();
    if (!surface) return false;
    const auto lines = beginThreadDrag(model, row);
    if (!lines) return false;
    // The drag's offset: where it began against where the pointer is now, on the window's surface.
    double surfaceX = 0;
    double surfaceY = 0;
    gtk_native_get_surface_transform(native->gobj(), &surfaceX, &surfaceY);
    double nativeX = start.x;
    double nativeY = start.y;
    if (auto* nativeWidget = dynamic_cast<Gtk::Widget*>(native)) {
        (void)widget.translate_coordinates(*nativeWidget, start.x, start.y, nativeX, nativeY);
    }
    double pointerX = 0;
    double pointerY = 0;
    gdk_surface_get_device_position(surface->gobj(), device->gobj(), &pointerX, &pointerY, nullptr);
    const auto content = threadDragContent();
    GdkDrag* begun = gdk_drag_begin(surface->gobj(), device->gobj(), content->gobj(), GDK_ACTION_COPY,
                                    nativeX + surfaceX - pointerX, nativeY + surfaceY - pointerY);
    if (!begun) {
        endThreadDrag();
        return false;
    }
    auto drag = Glib::wrap(begun);
    showAsDragIcon(drag, *lines);
    drag->set_hotspot(static_cast<int>(kThreadDragImageOffset), static_cast<int>(kThreadDragImageOffset));
    // The drag is held until its drop is done or it is cancelled; then its threads are let go.
    auto held = std::make_shared<Glib::RefPtr<Gdk::Drag>>(drag);
    const auto finish = [held](bool success) {
        if (!*held) return;
        const auto ending = std::exchange(*held, {});
        gdk_drag_drop_done(ending->gobj(), success);
        endThreadDrag();
    };
    drag->signal_dnd_finished().connect([finish] { finish(true); });
    drag->signal_cancel().connect([finish](Gdk::DragCancelReason) { finish(false); });
    return true;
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
