#include "app/gtk/next_paint_call.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

namespace velmo {

NextPaintCall::NextPaintCall(Gtk::Widget& widget, std::function<void()> work)
    : widget_(widget), work_(std::move(work)) {}

NextPaintCall::~NextPaintCall() {
    cancel();
}

void NextPaintCall::request() {
    if (clock_ != nullptr || idleSource_ != 0) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget_.gobj());
    if (clock == nullptr) {
        idleSource_ = g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer self) -> gboolean {
                auto* call = static_cast<NextPaintCall*>(self);
                call->idleSource_ = 0;
                call->run();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        return;
    }
    clock_ = g_object_ref(clock);
    // After every handler of the frame's paint, where the window's surface handed its picture to
    // the display, and before the work that waits for the frame's after-paint.
    handler_ = g_signal_connect_data(clock, "paint", G_CALLBACK(+[](NextPaintCall* call) {
                                         call->cancel();
                                         call->run();
                                     }),
                                     this, nullptr, static_cast<GConnectFlags>(G_CONNECT_SWAPPED | G_CONNECT_AFTER));
    // A frame must come even when nothing else asked for one, or the work would wait for the next
    // unrelated redraw.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

void NextPaintCall::run() {
    if (work_) work_();
}

void NextPaintCall::cancel() {
    if (idleSource_ != 0) g_source_remove(std::exchange(idleSource_, 0));
    if (clock_ != nullptr) {
        g_signal_handler_disconnect(clock_, std::exchange(handler_, 0));
        g_object_unref(std::exchange(clock_, nullptr));
    }
}

}  // namespace velmo
