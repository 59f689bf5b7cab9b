#pragma once
#include "app/gtk/single_child_widget.hpp"

namespace velmo {

// The ground behind a text field: `surfaceField` in a rounded rectangle, with the kit's ring
// around it whenever the field has focus, by keyboard or by click (it does not wait for the
// window to show keyboard focus). Main thread only.
class TextWell : public SingleChildWidget {
public:
    // The field stays the caller's and must outlive the well (or be taken out first).
    TextWell(Gtk::Widget& field, double radius);
    ~TextWell() override;

    // The field, or anything in it, has focus.
    [[nodiscard]] bool isFocused() const;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double radius_;
};

}  // namespace velmo
