#pragma once
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/design/animation.hpp"

namespace velmo {

class FrameAnimator;

// A one-line text whose changes may roll: GTK has no transition that rolls digits, so the old
// text fades out in place as the new one fades in, with the animation given; none shows the new
// text at once. Sized and aligned by the text shown now, baseline included; the leaving text is
// unheard. Main thread only.
class RollingText : public Gtk::Widget {
public:
    explicit RollingText(const std::string& text);
    ~RollingText() override;
    RollingText(const RollingText&) = delete;
    RollingText& operator=(const RollingText&) = delete;

    void setText(const std::string& text, const std::optional<Animation>& animation);
    [[nodiscard]] std::string text() const { return shown_.get_text().raw(); }
    [[nodiscard]] bool isRolling() const noexcept;
    // Both labels, for the caller to style alike (font, colour, ellipsis, tooltip).
    [[nodiscard]] Gtk::Label& shownLabel() noexcept { return shown_; }
    [[nodiscard]] Gtk::Label& leavingLabel() noexcept { return leaving_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    Gtk::Label shown_;
    Gtk::Label leaving_;
    std::unique_ptr<FrameAnimator> fade_;
};

}  // namespace velmo
