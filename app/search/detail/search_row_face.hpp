#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <optional>

#include "app/design/control_state_reader.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/design/color_token.hpp"

namespace velmo::detail {

// The label of a row button in the search's lists: `row` over the rounded ground its button's
// state and the keyboard's highlight choose, with `text` in the colour they choose
// (SearchRowLook). The row and the text stay the caller's. Main thread only.
class SearchRowFace : public SingleChildWidget {
public:
    SearchRowFace(Gtk::Box& row, Gtk::Label& text, double radius);
    ~SearchRowFace() override;
    SearchRowFace(const SearchRowFace&) = delete;
    SearchRowFace& operator=(const SearchRowFace&) = delete;

    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const noexcept { return highlighted_; }
    // The ground drawn now; none: nothing.
    [[nodiscard]] std::optional<ColorToken> ground() const;
    [[nodiscard]] ColorToken textColour() const noexcept { return *textColour_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void restyle();

    Gtk::Label& text_;
    double radius_;
    bool highlighted_ = false;
    std::optional<ColorToken> textColour_{};
    ControlStateReader reader_;
};

}  // namespace velmo::detail
