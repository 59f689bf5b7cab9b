#pragma once
#include <glibmm/extraclassinit.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <string>

#include "ui/design/geometry.hpp"
#include "ui/onboarding/intro_frame.hpp"


namespace velmo {

// Draws one frame of the intro film: the envelope, the stamp that becomes the lockup's mark, the
// lockup's letters, the miniature inboxes and the caption, laid out on `stage` at the widget's
// centre and always in the dark colours. It keeps no state and runs no clock: the host hands it
// each frame. To assistive technologies it is one image named by the caption shown, else
// "Velmo". Main thread only.
class IntroFilmView : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    // The size the host lays the film out in.
    static constexpr Size defaultStage{640, 560};

    IntroFilmView(IntroFrame frame, Size stage, bool increasesContrast);
    ~IntroFilmView() override;
    IntroFilmView(const IntroFilmView&) = delete;
    IntroFilmView& operator=(const IntroFilmView&) = delete;

    void setFrame(IntroFrame frame);
    void setIncreasesContrast(bool increasesContrast);
    [[nodiscard]] const IntroFrame& frame() const noexcept { return frame_; }
    [[nodiscard]] bool increasesContrast() const noexcept { return increasesContrast_; }

    // The caption's text, or "Velmo" while no caption is shown.
    [[nodiscard]] static std::string accessibleLabel(const IntroFrame& frame);

    // Draws `frame` centred in `width` × `height`, its text set in `fonts`; what the widget
    // draws, for pictures made without a window. `pixel` is the width of one device pixel.
    static void draw(GtkSnapshot* snapshot, PangoContext* fonts, const IntroFrame& frame, Size stage,
                     bool increasesContrast, Size area, double pixel = 1);

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void updateLabel();

    IntroFrame frame_;
    Size stage_;
    bool increasesContrast_;
    std::string label_;
};

}  // namespace velmo
