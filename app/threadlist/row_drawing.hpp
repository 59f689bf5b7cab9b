#pragma once
// What the drawn list rows share: their eight fonts, token colours per appearance, icon masks per
// icon, fill and scale, and typesetting of styled runs with Pango, shortened to a width.
#include <cairo.h>
#include <gtk/gtk.h>
#include <pango/pango.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <gdkmm/rgba.h>

#include "ui/design/icon.hpp"
#include "ui/design/palette.hpp"
#include "ui/threadlist/thread_row_picture.hpp"

namespace velmo {

// Redraws a widget whenever the desktop's appearance (dark style, high contrast) changes, for as
// long as it lives. Main thread only.
class AppearanceRedraw {
public:
    explicit AppearanceRedraw(GtkWidget* widget);
    ~AppearanceRedraw();
    AppearanceRedraw(const AppearanceRedraw&) = delete;
    AppearanceRedraw& operator=(const AppearanceRedraw&) = delete;

private:
    std::array<unsigned long, 2> handlers_{};
};

// A typeset line and its typographic width in points.
struct RowLine {
    std::shared_ptr<PangoLayout> layout;
    double width = 0;
    explicit operator bool() const noexcept { return layout != nullptr; }
};

// Main thread only; the process's one lives as long as the process.
class RowDrawing {
public:
    // The desktop's fonts through the default font map.
    [[nodiscard]] static RowDrawing& shared();
    // Fonts from the given map (tests pin theirs); the map is kept.
    explicit RowDrawing(PangoFontMap* fontMap);
    ~RowDrawing();
    RowDrawing(const RowDrawing&) = delete;
    RowDrawing& operator=(const RowDrawing&) = delete;

    // Before drawing into a context: the text takes its transform (the device scale). The kept
    // lines go when the transform or the target's font options differ from the last context's.
    void prepare(cairo_t* cr);

    // The height of the subject font's capitals.
    [[nodiscard]] double subjectCapHeight() const noexcept { return subjectCapHeight_; }
    // A token's colour in an appearance, resolved once per appearance.
    [[nodiscard]] const Gdk::RGBA& color(ColorToken token, Appearance appearance);
    void setSource(cairo_t* cr, ColorToken token, Appearance appearance);

    // The icon's coverage as a square of round(16 × scale) device pixels; null, and nothing kept,
    // when the library lacks the image.
    [[nodiscard]] cairo_surface_t* iconMask(Icon icon, bool filled, double scale);
    [[nodiscard]] bool hasIconMask(Icon icon, bool filled, double scale) const;
    // Fills the icon's 16-point square at `origin` in a colour.
    void drawIcon(cairo_t* cr, Icon icon, bool filled, double scale, Point origin, ColorToken token,
                  Appearance appearance);

    // A picture of `size` points at `scale` that `draw` makes in points, kept by size, scale and
    // appearance: the selected row's card and shadow, the same on every row, cost eight filled
    // shapes a draw. Null when no image can be made.
    [[nodiscard]] cairo_surface_t* keptGround(Size size, double scale, Appearance appearance,
                                              const std::function<void(cairo_t*)>& draw);

    // The run typeset on one line. Lines are kept by their run and appearance, and never changed
    // once made, so rows drawn in turn share them: a row selected or hovered sets the same texts
    // as when it was drawn plain.
    [[nodiscard]] RowLine line(const RowRun& run, Appearance appearance);
    // A text's width in one font.
    [[nodiscard]] double measure(std::string_view text, RowFont font);
    [[nodiscard]] RowMeasure measurer() {
        return [this](std::string_view text, RowFont font) { return measure(text, font); };
    }
    // The width of a line before a byte of its text.
    [[nodiscard]] static double prefixWidth(const RowLine& line, std::size_t byte);

    // The run shortened to a width with an ellipsis styled like the character at `ellipsisByte`;
    // none when not even the ellipsis fits.
    [[nodiscard]] RowLine fit(const RowRun& run, double width, std::size_t ellipsisByte, Appearance appearance);
    // The same with the run already typeset whole.
    [[nodiscard]] RowLine fit(const RowRun& run, RowLine whole, double width, std::size_t ellipsisByte,
                              Appearance appearance);
    // The sender or subject line fitted: the ellipsis takes the main part's style when the main part
    // alone overflows, else the suffix's.
    [[nodiscard]] RowLine fitWithSuffix(const RowRun& run, double width, Appearance appearance);
    // A label fitted by a cut in its middle, keeping both ends: account labels are told apart by
    // their ends ("example.com", "example.org").
    [[nodiscard]] RowLine fitMiddle(const RowRun& run, double width, Appearance appearance);
    // Draws a line with its baseline at (x, baseline), clipped to x − 1 … x + width + 1.
    void drawLine(cairo_t* cr, const RowLine& line, double x, double baseline);
    // Draws a line unclipped.
    void drawLineWhole(cairo_t* cr, const RowLine& line, double x, double baseline);

private:
    // Lines kept before the kept ones are dropped all at once: about forty rows' worth.
    static constexpr std::size_t kLinesKept = 512;

    [[nodiscard]] RowLine typeset(const RowRun& run, Appearance appearance);
    [[nodiscard]] PangoAttrList* attributes(const RowRun& run, Appearance appearance);

    PangoFontMap* fontMap_;
    PangoContext* context_;
    std::array<PangoFontDescription*, kRowFontCount> fonts_{};
    double subjectCapHeight_ = 0;
    std::array<std::map<ColorToken, Gdk::RGBA>, 4> colors_;
    std::map<std::tuple<Icon, bool, double>, cairo_surface_t*> masks_;
    std::map<std::tuple<double, double, double, std::size_t>, cairo_surface_t*> grounds_;
    // Widths of the short texts rows measure at every draw (chips, labels, the code chip); emptied
    // when it grows past its bound.
    std::map<std::pair<RowFont, std::string>, double, std::less<>> widths_;
    std::unordered_map<std::string, RowLine> lines_;
    cairo_matrix_t preparedMatrix_{};
    cairo_font_options_t* preparedOptions_ = nullptr;  // none before the first context
};

}  // namespace velmo
