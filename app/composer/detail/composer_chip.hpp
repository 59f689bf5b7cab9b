#pragma once
#include <gtkmm/box.h>

#include <memory>

#include "app/gtk/single_child_widget.hpp"

namespace velmo {

class RemoveButton;

// What the composer's recipient and attachment chips share: a row of parts on a `fill.quiet`
// rounded ground, a fixed height, at most `maxWidth` wide (the parts that ellipsize give way), 8
// points of padding at the leading edge and, at the trailing one, 8 without a remove button and 4
// with it (measured to the button's glyph frame: its hit area takes the rest). Main thread only.
class ComposerChipFrame : public SingleChildWidget {
public:
    ComposerChipFrame(double height, double maxWidth, double radius);
    ~ComposerChipFrame() override;

    // Appends a part (before the remove button), 4 points after the one before it. The part stays
    // the caller's and must outlive the chip.
    void addPart(Gtk::Widget& part);
    // Takes every part out; a chip whose parts are its own members calls it as it goes.
    void removeParts();
    // Puts the remove button at the end, or takes it out for none; the padding follows.
    void setRemoveButton(std::unique_ptr<RemoveButton> button);
    [[nodiscard]] RemoveButton* removeButton() const noexcept { return remove_.get(); }
    // Names the chip for assistive technologies as one element.
    void setSpokenLabel(const std::string& label);

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double height_;
    double maxWidth_;
    double radius_;
    Gtk::Box parts_;
    std::unique_ptr<RemoveButton> remove_;
};

namespace detail {
// The spacing between a chip's parts and its padding.
inline constexpr int kChipSpacing = 4;
inline constexpr int kChipPadding = 8;
inline constexpr int kChipPaddingBeforeRemove = 4;
}  // namespace detail

}  // namespace velmo
