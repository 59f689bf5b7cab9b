#include "app/design/row_text_label.hpp"

namespace velmo {

RowTextLabel::RowTextLabel(const std::string& text) : Glib::ObjectBase("VelmoRowTextLabel"), Gtk::Label(text) {}

void RowTextLabel::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                 int& minimumBaseline, int& naturalBaseline) const {
    if (orientation == Gtk::Orientation::HORIZONTAL) forSize = -1;
    Gtk::Label::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

}  // namespace velmo
