#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>

#include "app/design/symbol_view.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/composer/drop_well_state.hpp"

namespace velmo {

class Announcer;

// The card a drop target shows while files are dragged over it, drawn from its `DropWellState`:
// the attachment icon and the state's line, its hint below, on the field surface framed in the
// accent colour (`attach`) or the tertiary text colour (`quiet`). It fills the room it is given,
// fades in (growing from 98 %) and out, shakes once per refused drop, and never takes the pointer:
// drags and clicks reach the target below. For assistive technologies it is one element saying
// the line and the hint; when it maps it gives a state without a voice the announcer's. The state
// and the announcer outlive it. Main thread only.
class DropWell : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    enum class Style { attach, quiet };

    // `reduceMotion`: the desktop's setting when none is given; the process-wide switch counts too.
    DropWell(DropWellState& state, double radius, Style style, std::shared_ptr<Announcer> announcer,
             std::optional<bool> reduceMotion = std::nullopt);
    ~DropWell() override;
    DropWell(const DropWell&) = delete;
    DropWell& operator=(const DropWell&) = delete;

    [[nodiscard]] Style style() const noexcept { return style_; }
    // What the card shows now: how far it has faded in (0: nothing), its scale and its sideways
    // offset in points.
    [[nodiscard]] double shownFraction() const noexcept { return visibility_.value(); }
    [[nodiscard]] double scale() const noexcept;
    [[nodiscard]] double shakeOffset() const noexcept;
    [[nodiscard]] const Gtk::Label& line() const noexcept { return line_; }
    [[nodiscard]] const Gtk::Label& hint() const noexcept { return hint_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void refresh();
    [[nodiscard]] bool isMotionReduced() const noexcept;

    DropWellState& state_;
    double radius_;
    Style style_;
    std::shared_ptr<Announcer> announcer_;
    bool reduceMotion_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    SymbolView icon_;
    Gtk::Label line_;
    Gtk::Label hint_;
    bool isShown_ = false;
    bool isEntering_ = false;
    std::int64_t shakes_ = 0;
    FrameAnimator visibility_;
    FrameAnimator shakePhase_;
    DropWellState::Observation observation_;
};

}  // namespace velmo
