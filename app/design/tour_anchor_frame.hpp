#pragma once
#include <optional>

#include "app/gtk/single_child_widget.hpp"
#include "ui/onboarding/tour_anchors.hpp"

namespace velmo {

// Reports its child's frame, in window points from the top left, to the onboarding tour under a
// target, at every allocation while it is mapped, and takes the frame away when it is unmapped.
// GTK has no geometry observers, so the wrapper measures itself where it is laid out. Main thread
// only.
class TourAnchorFrame : public SingleChildWidget {
public:
    explicit TourAnchorFrame(std::optional<TourTarget> target, TourAnchors& anchors = TourAnchors::shared());
    ~TourAnchorFrame() override;

    void setTarget(std::optional<TourTarget> target) { anchor_.setTarget(target); }
    [[nodiscard]] const std::optional<TourTarget>& target() const noexcept { return anchor_.target(); }

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void on_map() override;
    void on_unmap() override;

private:
    void measure();

    TourAnchor anchor_;
};

}  // namespace velmo
