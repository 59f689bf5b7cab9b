#include "app/reading/after_frame_scheduler.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

#include "app/gtk/frame_animator.hpp"

namespace velmo {
namespace {

// How often a paint still awaited checks that its window is still shown.
constexpr guint kPaintFallbackMilliseconds = 250;

}  // namespace

AfterFrameScheduler& AfterFrameScheduler::shared() {
    // Made on first use and never released: work may be queued until the process ends.
    static auto* scheduler = new AfterFrameScheduler();
    return *scheduler;
}

AfterFrameScheduler::~AfterFrameScheduler() {
    if (idleSource_ != 0) g_source_remove(idleSource_);
    if (fallbackSource_ != 0) g_source_remove(fallbackSource_);
    connectClock(nullptr);
    if (widget_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(widget_), &widget_);
}

void AfterFrameScheduler::follow(Gtk::Widget& widget) {
    if (widget_ == widget.gobj()) return;
    if (widget_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(widget_), &widget_);
    widget_ = widget.gobj();
    g_object_add_weak_pointer(G_OBJECT(widget_), &widget_);
}

void AfterFrameScheduler::schedule(std::function<void()> work) {
    queue_.push_back({std::move(work), false});
    arm();
}

void AfterFrameScheduler::scheduleAnimated(std::function<void()> work) {
    queue_.push_back({std::move(work), true});
    arm();
}

void AfterFrameScheduler::arm() {
    if (awaitsPaint_ || idleSource_ != 0) return;
    auto* widget = static_cast<GtkWidget*>(widget_);
    GdkFrameClock* clock = nullptr;
    // An unmapped window paints no frames: its clock would hold the work until it is shown again.
    if (widget != nullptr && gtk_widget_get_mapped(widget)) clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr) {
        idleSource_ = g_idle_add(
            [](gpointer self) -> gboolean {
                auto* scheduler = static_cast<AfterFrameScheduler*>(self);
                scheduler->idleSource_ = 0;
                scheduler->drain();
                return G_SOURCE_REMOVE;
            },
            this);
        return;
    }
    connectClock(clock);
    awaitsPaint_ = true;
    // A frame must come even when nothing else asked for one.
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
    // A window hidden or destroyed before it paints never paints that frame: the work (a sidebar
    // held for the list's frame among it) must not wait for it for ever. A slow frame of a window
    // still shown is waited for, so the work never runs ahead of the paint it follows.
    fallbackSource_ = g_timeout_add(
        kPaintFallbackMilliseconds,
        [](gpointer self) -> gboolean {
            auto* scheduler = static_cast<AfterFrameScheduler*>(self);
            if (!scheduler->awaitsPaint_) {
                scheduler->fallbackSource_ = 0;
                return G_SOURCE_REMOVE;
            }
            auto* widget = static_cast<GtkWidget*>(scheduler->widget_);
            if (widget != nullptr && gtk_widget_get_mapped(widget) &&
                static_cast<void*>(gtk_widget_get_frame_clock(widget)) == scheduler->clock_) {
                return G_SOURCE_CONTINUE;
            }
            scheduler->fallbackSource_ = 0;
            scheduler->awaitsPaint_ = false;
            scheduler->drain();
            return G_SOURCE_REMOVE;
        },
        this);
}

void AfterFrameScheduler::connectClock(void* clock) {
    if (clock_ == clock) return;
    if (clock_ != nullptr) {
        // A clock disposed with its window has dropped its handlers already.
        if (g_signal_handler_is_connected(clock_, handler_)) g_signal_handler_disconnect(clock_, handler_);
        handler_ = 0;
        g_object_unref(std::exchange(clock_, nullptr));
    }
    if (clock == nullptr) return;
    clock_ = g_object_ref(clock);
    handler_ = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](AfterFrameScheduler* scheduler) {
                                            if (!scheduler->awaitsPaint_) return;
                                            scheduler->awaitsPaint_ = false;
                                            if (scheduler->fallbackSource_ != 0) {
                                                g_source_remove(std::exchange(scheduler->fallbackSource_, 0));
                                            }
                                            scheduler->drain();
                                        }),
                                        this);
}

void AfterFrameScheduler::drain() {
    if (queue_.empty()) return;
    auto taken = std::exchange(queue_, {});
    for (auto& work : taken) {
        if (work.animates) {
            work.run();
        } else {
            withoutAnimation(work.run);
        }
    }
}

void scheduleAfterFrame(std::function<void()> work) { AfterFrameScheduler::shared().schedule(std::move(work)); }

void scheduleAnimatedAfterFrame(std::function<void()> work) {
    AfterFrameScheduler::shared().scheduleAnimated(std::move(work));
}

}  // namespace velmo
