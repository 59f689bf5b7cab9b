#pragma once
#include <gtkmm/widget.h>

#include <vector>

namespace velmo {

// Lays its children out left to right at their natural widths, `spacing` apart, starting a new
// line `lineSpacing` below when the next one does not fit; a child wider than the line gets the
// line's width. The children stay their owner's and must outlive the layout. Main thread only.
class FlowLayout : public Gtk::Widget {
public:
    FlowLayout(int spacing, int lineSpacing);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void append(Gtk::Widget& child);
    [[nodiscard]] const std::vector<Gtk::Widget*>& children() const noexcept { return children_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Placed {
        Gtk::Widget* child;
        Gtk::Allocation area;
    };
    [[nodiscard]] std::vector<Placed> place(int width) const;

    int spacing_;
    int lineSpacing_;
    std::vector<Gtk::Widget*> children_;
};

}  // namespace velmo
