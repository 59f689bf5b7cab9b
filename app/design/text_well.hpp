#pragma once
#include <optional>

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
    // The ring follows the owner's flag instead of the focus (the search field's ring stays while
    // its window is in the background); none: it follows the focus again.
    void setRingShown(std::optional<bool> shown);
    [[nodiscard]] bool showsRing() const;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double radius_;
    std::optional<bool> ringShown_{};
};

}  // namespace velmo
