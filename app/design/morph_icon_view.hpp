#pragma once
#include <gtkmm/widget.h>

#include <memory>
#include <optional>

#include "ui/design/morph_icon.hpp"

namespace velmo {

class FrameAnimator;

// A line icon whose strokes travel into the next glyph's strokes when its glyph changes, filled
// in the foreground colour in a `size` square centred in the widget. Under reduced motion (the
// desktop's setting or the process-wide switch) the old glyph fades out as the new one fades in;
// an icon that does not morph swaps at once. Main thread only.
class MorphIconView : public Gtk::Widget {
public:
    explicit MorphIconView(MorphIcon icon);
    ~MorphIconView() override;
    MorphIconView(const MorphIconView&) = delete;
    MorphIconView& operator=(const MorphIconView&) = delete;

    void setGlyph(MorphGlyph glyph);
    void setMorphs(bool morphs) noexcept { icon_.morphs = morphs; }
    [[nodiscard]] const MorphIcon& icon() const noexcept { return icon_; }

    // What the next frame draws: the geometry on its way, and while cross-fading the old
    // glyph's geometry with the opacity the new one has reached.
    [[nodiscard]] MorphGeometry shownGeometry() const noexcept;
    [[nodiscard]] const std::optional<MorphGeometry>& fadingGeometry() const noexcept { return fading_; }
    [[nodiscard]] double progress() const noexcept;
    [[nodiscard]] bool isAnimating() const noexcept;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    MorphIcon icon_;
    MorphGeometry from_;
    MorphGeometry to_;
    std::optional<MorphGeometry> fading_;
    std::unique_ptr<FrameAnimator> progress_;
};

}  // namespace velmo
