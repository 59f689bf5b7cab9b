#pragma once
#include <gtkmm/widget.h>

#include <memory>
#include <vector>

#include "ui/design/hint_label.hpp"

namespace Gtk {
class Label;
}

namespace velmo {

// The raised label of hover and inline hints: its texts in one row, 28 high, at most 440 wide,
// fixed at its ideal size. Pointer clicks pass through it and assistive technologies skip it:
// the control it describes says the same.
class HintLabelView : public Gtk::Widget {
public:
    explicit HintLabelView(const HintLabel& label);
    ~HintLabelView() override;
    HintLabelView(const HintLabelView&) = delete;
    HintLabelView& operator=(const HintLabelView&) = delete;

    void setLabel(const HintLabel& label);
    [[nodiscard]] const HintLabel& label() const noexcept { return label_; }
    [[nodiscard]] Gtk::Label* title() const noexcept { return title_; }
    [[nodiscard]] Gtk::Label* detail() const noexcept { return detail_; }
    // The width it takes wherever it is placed.
    [[nodiscard]] int naturalWidth() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void clear();

    HintLabel label_;
    std::vector<std::unique_ptr<Gtk::Widget>> parts_;  // title, detail, key, note as present
    Gtk::Label* title_ = nullptr;
    Gtk::Label* detail_ = nullptr;
    Gtk::Label* note_ = nullptr;
};

}  // namespace velmo
