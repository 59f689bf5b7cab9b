#pragma once
#include <gtkmm/widget.h>

namespace velmo {

// The ground behind a text field: `surfaceField` in a rounded rectangle, with the kit's ring
// around it whenever the field has focus, by keyboard or by click (it does not wait for the
// window to show keyboard focus). Main thread only.
class TextWell : public Gtk::Widget {
public:
    // The field stays the caller's and must outlive the well (or be taken out first).
    TextWell(Gtk::Widget& field, double radius);
    ~TextWell() override;
    TextWell(const TextWell&) = delete;
    TextWell& operator=(const TextWell&) = delete;

    void setField(Gtk::Widget* field);
    // The field, or anything in it, has focus.
    [[nodiscard]] bool isFocused() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double radius_;
    Gtk::Widget* field_ = nullptr;
};

}  // namespace velmo
