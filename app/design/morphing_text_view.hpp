#pragma once
#include <gtkmm/widget.h>

#include <memory>
#include <string>

#include "ui/design/morphing_text.hpp"

namespace Pango {
class Layout;
}

namespace velmo {

class FrameAnimator;

// A text shown verbatim whose every change is one transition: the old text fades out as the new
// one fades in, on the row spring, or over 0.15 s under reduced motion. GTK has no transition
// that blends glyph shapes, so the interpolating transition is drawn as this cross-fade too. An
// unchanged text does not animate. Main thread only.
class MorphingTextView : public Gtk::Widget {
public:
    explicit MorphingTextView(std::string text);
    ~MorphingTextView() override;
    MorphingTextView(const MorphingTextView&) = delete;
    MorphingTextView& operator=(const MorphingTextView&) = delete;

    void setText(std::string text);
    [[nodiscard]] const std::string& text() const noexcept { return value_.text; }
    [[nodiscard]] bool isAnimating() const noexcept;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    MorphingText value_;
    Glib::RefPtr<Pango::Layout> layout_;
    Glib::RefPtr<Pango::Layout> previous_;
    std::unique_ptr<FrameAnimator> fade_;
};

}  // namespace velmo
