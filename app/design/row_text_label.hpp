#pragma once
#include <gtkmm/label.h>

#include <string>

namespace velmo {

// A wrapping label for a horizontal row. The row's box asks each part for its width at the row's
// height, and a wrapping Gtk::Label answers with the narrowest width its lines fit in, so a short
// text wraps or breaks mid-word though the row has room. This one gives its width as if no height
// were given: it takes its natural width where the row has it and wraps only where it has not.
class RowTextLabel : public Gtk::Label {
public:
    explicit RowTextLabel(const std::string& text = {});

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
};

}  // namespace velmo
