#include "app/gtk/frame_start_call.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

namespace velmo {

FrameStartCall::FrameStartCall(Gtk::Widget& widget, std::function<void()> work)
    : widget_(widget), work_(std::move(work)) {}

FrameStartCall::~FrameStartCall() { cancel(); }

void FrameStartCall::request() {
    if (isRequested()) return;
    idleSource_ = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer self) -> gboolean {
            auto* call = static_cast<FrameStartCall*>(self);
            call->idleSource_ = 0;  // this source ends as it returns
            call->run();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // An unrealized widget has no clock and begins no frame: the idle turn alone runs the work.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget_.gobj());
    if (clock == nullptr) return;
    clock_ = g_object_ref(clock);
    handler_ = g_signal_connect_swapped(clock, "before-paint",
                                        G_CALLBACK(+[](FrameStartCall* call) { call->run(); }), this);
}

void FrameStartCall::run() {
    // Cancelled first: the work may ask for another run, which then waits for its own turn.
    cancel();
    if (work_) work_();
}

void FrameStartCall::cancel() {
    if (idleSource_ != 0) g_source_remove(std::exchange(idleSource_, 0));
    if (clock_ != nullptr) {
        g_signal_handler_disconnect(clock_, std::exchange(handler_, 0));
        g_object_unref(std::exchange(clock_, nullptr));
    }
}

}  // namespace velmo
