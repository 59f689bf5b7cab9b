#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/design/sync_line.hpp"

namespace velmo {

class FrameAnimator;

// The travelling highlight of a sync: a soft band 0.4 of `width` wide that crosses the width
// every 1.4 s while the sweep is shown, clipped to the width. Main thread only.
class SyncSweep : public Gtk::Widget {
public:
    explicit SyncSweep(double width);
    ~SyncSweep() override;
    SyncSweep(const SyncSweep&) = delete;
    SyncSweep& operator=(const SyncSweep&) = delete;

    void setWidth(double width);
    [[nodiscard]] double width() const noexcept { return width_; }
    // Seconds since the sweep started moving (0 before its first frame).
    [[nodiscard]] double elapsed() const noexcept { return elapsed_; }

protected:
    void on_map() override;
    void on_unmap() override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double width_;
    double elapsed_ = 0;
    std::optional<gint64> start_;
    guint tick_ = 0;
};

// The two-point line that fills as a sync does its work, with the sweep running inside the filled
// part, or alone across the width while the amount of work is unknown. Under reduced motion the
// sweep goes: a known fraction shows as the bar alone, an unknown one as a static full line.
// One element to assistive technologies, "Sync progress", valued in percent. Main thread only.
class SyncProgressLine : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    // `reduced`: the desktop's reduce-motion setting.
    SyncProgressLine(std::optional<double> fraction, bool reduced);
    ~SyncProgressLine() override;
    SyncProgressLine(const SyncProgressLine&) = delete;
    SyncProgressLine& operator=(const SyncProgressLine&) = delete;

    // A change of the fraction moves the bar over 0.3 s, or at once under reduced motion.
    void setFraction(std::optional<double> fraction);
    [[nodiscard]] std::optional<double> fraction() const noexcept { return fraction_; }
    // The layers as drawn now, across the widget's width.
    [[nodiscard]] SyncLineLayers layers() const;
    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] const SyncSweep& sweep() const noexcept { return *sweep_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    [[nodiscard]] bool isReduced() const;
    void updateAccessibleValue();

    std::optional<double> fraction_;
    bool reduced_;
    std::unique_ptr<SyncSweep> sweep_;
    // The share of the width filled: the clamped fraction, or all of it while unknown.
    std::unique_ptr<FrameAnimator> share_;
};

// The one-line status of a sync, verbatim, in the 12-point system font with even digits, in the
// tertiary text colour; the whole line is also its tooltip. Main thread only.
class SyncStatusText : public Gtk::Label {
public:
    explicit SyncStatusText(const std::string& line);
    void setLine(const std::string& line);
};

}  // namespace velmo
