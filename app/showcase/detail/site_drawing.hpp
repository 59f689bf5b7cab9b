#pragma once
#include <gtkmm/widget.h>

#include <optional>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/color_token.hpp"

namespace velmo::detail {

// A child on a rounded ground of one colour (none: clear), as the pictures' fields and rows sit.
class SiteGround : public SingleChildWidget {
public:
    SiteGround(Gtk::Widget& child, std::optional<ColorToken> ground, double radius);
    ~SiteGround() override;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::optional<ColorToken> ground_;
    double radius_;
};

// A still countdown ring: the share `remaining` drawn, 14 points square.
class SiteRing : public Gtk::Widget {
public:
    explicit SiteRing(double remaining);
    ~SiteRing() override;
    [[nodiscard]] double remaining() const noexcept { return remaining_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double remaining_;
};

// A separator line one device pixel tall.
class SiteHairline : public Gtk::Widget {
public:
    SiteHairline();
    ~SiteHairline() override;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};

// Makes every button under `root` inert for a picture: its click handlers, the landed views' own
// included, are blocked, and it takes no keyboard focus, so no press reaches a model. Call it
// again after adding buttons.
void silenceButtons(Gtk::Widget& root);

}  // namespace velmo::detail
