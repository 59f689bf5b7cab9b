#pragma once
#include <gtkmm/widget.h>
#include <sigc++/connection.h>

namespace velmo {

// The base of a window's tray layers: an overlay that takes the size of what it lies over and
// asks for none, is reached by the pointer and heard by assistive technologies only while it
// draws a tray, and after every layout of the window asks whether its tray must be placed again
// (an anchor moves without the layer being laid out when a view between them lays out alone).
// Main thread only.
class TrayLayer : public Gtk::Widget {
public:
    TrayLayer();
    ~TrayLayer() override;
    TrayLayer(const TrayLayer&) = delete;
    TrayLayer& operator=(const TrayLayer&) = delete;

protected:
    void setDrawsTray(bool drawn);
    // Whether the tray's place is out of date; the layer then lays itself out again.
    [[nodiscard]] virtual bool needsPlacing() const = 0;

    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void on_realize() override;
    void on_unrealize() override;

private:
    sigc::connection afterLayout_;
};

}  // namespace velmo
