#pragma once
#include <gtkmm/widget.h>

namespace velmo {

// A widget that wraps one child and gives it all of its own size: the base of the kit's wrappers
// that only add drawing or behaviour around their content. The child stays its owner's and must
// outlive the wrapper (or be taken out first). Main thread only.
class SingleChildWidget : public Gtk::Widget {
public:
    SingleChildWidget();
    ~SingleChildWidget() override;
    SingleChildWidget(const SingleChildWidget&) = delete;
    SingleChildWidget& operator=(const SingleChildWidget&) = delete;

    void setChild(Gtk::Widget* child);
    [[nodiscard]] Gtk::Widget* child() const noexcept { return child_; }

protected:
    // Called as a child comes in and as it goes out, while it is still in place.
    virtual void childAdded(Gtk::Widget&) {}
    virtual void childRemoved(Gtk::Widget&) {}

    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    Gtk::Widget* child_ = nullptr;
};

}  // namespace velmo
