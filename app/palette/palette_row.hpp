#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/geometry.hpp"
#include "ui/palette/palette_command.hpp"

namespace velmo {

class KeyHint;
class StyledButton;

// One command of the palette's results: the title, the detail while both fit (the detail goes
// before the title is cut), "Current" and the key cap at the trailing end, on a rounded ground
// that marks the highlight (with an inner ring in increased contrast). A bare button that takes
// the keyboard only when a keyboard move highlights it, so that a screen reader, which follows the
// focus, reads the row reached; the palette's keys still reach the model, which types what the
// field would have. A click calls `choose`; every pointer report over the row hands `pointer` the
// location in window coordinates. Assistive technologies read the command's spoken label,
// selected while highlighted. Drawn by hand, as no stock row drops one text before cutting
// another. Main thread only.
class PaletteRow : public SingleChildWidget {
public:
    static constexpr double height = 38;
    static constexpr double groundHeight = 36;
    static constexpr double radius = 18;
    // Titles this long or longer, in characters as a reader sees them, show themselves whole as a
    // tooltip.
    static constexpr std::size_t longTitle = 49;

    PaletteRow(std::function<void()> choose, std::function<void(Point)> pointer);
    ~PaletteRow() override;
    PaletteRow(const PaletteRow&) = delete;
    PaletteRow& operator=(const PaletteRow&) = delete;

    // Shows another command in place (the list view reuses rows); the same command again only
    // follows the highlight, since a list rebound at every keystroke would lay every row out anew.
    void show(const PaletteCommand& command, bool isHighlighted);
    void setHighlighted(bool isHighlighted);
    // Before any command: shows every part a command may need, its key cap too, for a layout
    // ahead of the first opening; the next `show` sets what the command shows.
    void showAhead();
    [[nodiscard]] bool isHighlighted() const noexcept { return isHighlighted_; }
    // The keyboard focus moves to the row's button, where assistive technologies meet it.
    void takeKeyboard();
    [[nodiscard]] bool hasKeyboard() const;
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

    // What is laid out now, for tests.
    [[nodiscard]] bool showsDetail() const;
    [[nodiscard]] bool showsCurrent() const;
    [[nodiscard]] bool showsKey() const;
    [[nodiscard]] bool showsRing() const;
    // The key cap's widget, shown or kept hidden; none until a command or `showAhead` needed one.
    [[nodiscard]] const Gtk::Widget* keyCap() const;

private:
    class Face;

    std::unique_ptr<Face> face_;
    std::unique_ptr<StyledButton> button_;
    std::function<void()> choose_;
    std::function<void(Point)> pointer_;
    bool isHighlighted_ = false;
    // What the row shows: id, title, detail, key and current mark.
    std::optional<std::tuple<std::string, std::string, std::optional<std::string>, std::optional<std::string>, bool>>
        shown_;
};

}  // namespace velmo
