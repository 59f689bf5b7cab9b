#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>

#include "app/gtk/single_child_widget.hpp"
#include "ui/composer/composer_tray_look.hpp"

namespace velmo {

class KeyHint;
class StyledButton;

// One choosable line of a composer tray: the title, a dimmer detail, and the key cap at its
// trailing end, seen on the highlighted row (or always, where the row asks) but always keeping its
// room, on a rounded ground that shows the highlight, the press and the pointer. A bare button that
// never takes the keyboard: the tray's keys move the model's highlight instead. A click calls
// `choose`, the pointer entering the row `hover`; assistive technologies read the title and detail
// as one phrase, selected while highlighted. Main thread only.
class ComposerOptionRow : public SingleChildWidget {
public:
    static constexpr int maxWidth = 440;
    static constexpr double radius = 18;

    ComposerOptionRow(ComposerOptionRowLook look, std::function<void()> choose, std::function<void()> hover);
    ~ComposerOptionRow() override;
    ComposerOptionRow(const ComposerOptionRow&) = delete;
    ComposerOptionRow& operator=(const ComposerOptionRow&) = delete;

    // Shows another look in place, so a row under the pointer stays the same widget.
    void setLook(ComposerOptionRowLook look);
    [[nodiscard]] const ComposerOptionRowLook& look() const noexcept { return look_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] KeyHint& keyHint() noexcept;
    [[nodiscard]] const Gtk::Label& titleLabel() const noexcept;
    [[nodiscard]] const Gtk::Label& detailLabel() const noexcept;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;

private:
    class Face;

    ComposerOptionRowLook look_;
    std::unique_ptr<Face> face_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
