#pragma once
#include <gtkmm/widget.h>

namespace velmo {

// The accent dot that marks something unread: a circle 6 points across, hidden from assistive
// technologies (the labels around it say "unread") and never taking the pointer. It takes 6 × 6
// points in layout and draws moved by the offset, so it can hang past an icon's corner.
class UnreadMark : public Gtk::Widget {
public:
    static constexpr double size = 6;

    explicit UnreadMark(bool isVisible = true, double offsetX = 0, double offsetY = 0);
    ~UnreadMark() override;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    float offsetX_;
    float offsetY_;
};

}  // namespace velmo
