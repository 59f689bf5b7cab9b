#pragma once
#include <glibmm/refptr.h>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/row_ground.hpp"

namespace Gtk {
class Snapshot;
}

namespace velmo {

// Draws `ground` over a `width` × `height` area with corner radius `radius`, in the light or
// dark scheme, its hairline one device pixel at `scaleFactor`.
void drawRowGround(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, RowGround ground,
                   double radius, bool isDark, int scaleFactor);

// A row of a list made of views with its ground behind it: the to-do list's rows and cards.
class RowGroundFrame : public SingleChildWidget {
public:
    explicit RowGroundFrame(double radius);

    void setGround(RowGround ground);
    [[nodiscard]] RowGround ground() const noexcept { return ground_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    RowGround ground_ = RowGround::none;
    double radius_;
};

}  // namespace velmo
