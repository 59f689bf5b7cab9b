#pragma once
#include <gtkmm/widget.h>

#include "ui/design/symbol.hpp"

namespace velmo {

// A symbol in a square box of side `size`, centred in the widget, in the foreground colour: a
// glyph stroked with the glyph stroke of the size, an icon's image (filled or outlined) stretched
// to the box. Main thread only.
class SymbolView : public Gtk::Widget {
public:
    SymbolView(Symbol symbol, double size, bool isFilled = false);
    ~SymbolView() override;
    SymbolView(const SymbolView&) = delete;
    SymbolView& operator=(const SymbolView&) = delete;

    void setSymbol(Symbol symbol, bool isFilled);
    [[nodiscard]] const Symbol& symbol() const noexcept { return symbol_; }
    [[nodiscard]] double size() const noexcept { return size_; }
    [[nodiscard]] bool isFilled() const noexcept { return isFilled_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Symbol symbol_;
    double size_;
    bool isFilled_;
};

}  // namespace velmo
