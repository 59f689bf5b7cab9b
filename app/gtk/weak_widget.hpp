#pragma once
#include <gtk/gtk.h>

namespace velmo {

// A widget held without keeping it alive, for work that runs later on its own (timers, frame
// callbacks) and must stop once the widget has gone. Main thread only.
class WeakWidget {
public:
    // The widget with a reference of the holder's own for the work at hand, or none once it has gone.
    class Held {
    public:
        explicit Held(GtkWidget* widget) noexcept : widget_(widget) {}
        ~Held() {
            if (widget_ != nullptr) g_object_unref(widget_);
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        [[nodiscard]] GtkWidget* get() const noexcept { return widget_; }
        explicit operator bool() const noexcept { return widget_ != nullptr; }

    private:
        GtkWidget* widget_;
    };

    explicit WeakWidget(GtkWidget* widget) noexcept { g_weak_ref_init(&ref_, widget); }
    ~WeakWidget() { g_weak_ref_clear(&ref_); }
    WeakWidget(const WeakWidget&) = delete;
    WeakWidget& operator=(const WeakWidget&) = delete;

    [[nodiscard]] Held get() const { return Held(static_cast<GtkWidget*>(g_weak_ref_get(&ref_))); }

private:
    mutable GWeakRef ref_;
};

}  // namespace velmo
