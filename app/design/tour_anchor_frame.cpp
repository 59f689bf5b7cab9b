/*
 * Attaches the tour anchor to the frame itself, so its child can be replaced while reporting
 * continues; the destructor takes the child out first.
 */
#include "app/design/tour_anchor_frame.hpp"

namespace velmo {

TourAnchorFrame::TourAnchorFrame(std::optional<TourTarget> target, TourAnchors& anchors)
    : Glib::ObjectBase("VelmoTourAnchorFrame"), attachment_(*this, target, anchors) {}

TourAnchorFrame::~TourAnchorFrame() { setChild(nullptr); }

}  // namespace velmo
