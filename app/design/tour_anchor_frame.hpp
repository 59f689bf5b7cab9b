#pragma once
#include <optional>

#include "app/design/tour_anchor_attachment.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/onboarding/tour_anchors.hpp"

namespace velmo {

// Wraps a child whose frame the onboarding tour points at under a target, for views that make
// the child anew (the reply card and bar): its `TourAnchorAttachment` reports the frame after
// every layout while it is mapped and takes it away when it is unmapped. Main thread only.
class TourAnchorFrame : public SingleChildWidget {
public:
    explicit TourAnchorFrame(std::optional<TourTarget> target, TourAnchors& anchors = TourAnchors::shared());
    ~TourAnchorFrame() override;

    void setTarget(std::optional<TourTarget> target) { attachment_.setTarget(target); }
    [[nodiscard]] const std::optional<TourTarget>& target() const noexcept { return attachment_.target(); }

private:
    TourAnchorAttachment attachment_;
};

}  // namespace velmo
