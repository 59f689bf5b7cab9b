#pragma once
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/design/key_hint_style.hpp"

namespace velmo {

class KeyHint;

// A tour step's hint and its key caps as one run of text: the hint wraps at the whole width the
// line is given, and the caps follow its last word, `spacing` apart, each going on to a line of
// its own below where the line it would end has no room for it. Not a box: a horizontal box
// gives a wrapping label only the natural width the label guesses for itself, about half a
// card, and lines the caps up beside the whole paragraph. Main thread only.
class TourKeyLine : public Gtk::Widget {
public:
    static constexpr int spacing = 4;

    TourKeyLine();
    ~TourKeyLine() override;
    TourKeyLine(const TourKeyLine&) = delete;
    TourKeyLine& operator=(const TourKeyLine&) = delete;

    [[nodiscard]] Gtk::Label& hint() noexcept { return hint_; }
    // The caps are made anew only when the labels change.
    void setKeys(const std::vector<std::string>& keys, KeyHintStyle style);
    [[nodiscard]] std::vector<std::string> keys() const;
    [[nodiscard]] const std::vector<std::unique_ptr<KeyHint>>& caps() const noexcept { return caps_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Places {
        int hintTop = 0;
        int hintHeight = 0;
        std::vector<Gdk::Rectangle> caps{};
        int height = 0;
    };
    // Where the hint and each cap go in a line `width` wide.
    [[nodiscard]] Places place(int width) const;

    Gtk::Label hint_;
    std::vector<std::unique_ptr<KeyHint>> caps_;
};

}  // namespace velmo
