#pragma once
#include <gtkmm/widget.h>

#include <optional>

#include "ui/onboarding/tour_anchors.hpp"

typedef struct _GdkFrameClock GdkFrameClock;

namespace velmo {

// Reports a widget's bounds, in window points from the top left, to the onboarding tour under a
// target: after every layout of its window while the widget is mapped, so that a widget moved by
// its parents without a new size is followed too, and takes them away when the widget is
// unmapped. GTK has no geometry observers; the window's frame clock lays everything out in its
// layout phase, and this measures right after it. Attached to a widget it does not own; it must
// go before the widget does. Main thread only.
class TourAnchorAttachment {
public:
    TourAnchorAttachment(Gtk::Widget& widget, std::optional<TourTarget> target,
                         TourAnchors& anchors = TourAnchors::shared());
    ~TourAnchorAttachment();
    TourAnchorAttachment(const TourAnchorAttachment&) = delete;
    TourAnchorAttachment& operator=(const TourAnchorAttachment&) = delete;

    // None while the widget must not be pointed at (a hidden column).
    void setTarget(std::optional<TourTarget> target) { anchor_.setTarget(target); }
    [[nodiscard]] const std::optional<TourTarget>& target() const noexcept { return anchor_.target(); }
    // Measures now; the layout does it on its own.
    void measure();

private:
    void mapped();
    void unmapped();
    void watchClock(GdkFrameClock* clock);

    Gtk::Widget& widget_;
    TourAnchor anchor_;
    sigc::connection map_;
    sigc::connection unmap_;
    GdkFrameClock* clock_ = nullptr;
    unsigned long layoutHandler_ = 0;
};

}  // namespace velmo
