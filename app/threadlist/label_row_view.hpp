#pragma once
// A row of the thread list with one line of text and no thread: a date header ("Today") or the
// footer ("That’s everything."), with an optional key hint after the text and an optional action
// word at the right edge.
#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtkmm/widget.h>

#include "ui/design/geometry.hpp"
#include "ui/design/palette.hpp"

namespace velmo {

class AppearanceRedraw;
class RowDrawing;

struct LabelRowContent {
    static constexpr double kTextStart = 32;
    static constexpr double kTrailingInset = 24;
    static constexpr double kHeaderBaselineInset = 8;
    static constexpr double kFooterBaseline = 32;
    static constexpr double kActionMax = 96;

    std::string text;
    bool isHeader = true;  // a date header's baseline sits near its bottom, a footer's near its top
    std::optional<std::string> action{};  // "Archive all" on a hovered date header
    std::optional<std::string> key{};     // a key hint: the row can be pressed

    bool operator==(const LabelRowContent&) const = default;

    // Draws the line into a context in points.
    void draw(cairo_t* cr, Size size, double scale, Appearance appearance, RowDrawing& drawing) const;
};

// Reads as static text, or as a button when it has a key hint. The role is fixed when it is made:
// the table makes a new row when a row gains or loses its key.
class LabelRowView final : public Gtk::Widget {
public:
    explicit LabelRowView(LabelRowContent content, std::function<void()> activate = {});
    ~LabelRowView() override;

    [[nodiscard]] const LabelRowContent& content() const noexcept { return content_; }
    // The same role is kept: a key may change but not appear or go.
    void setContent(LabelRowContent content);
    // The accessibility press: activates the row when it has a key hint and a way to activate;
    // false otherwise.
    bool performPress();

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    LabelRowContent content_;
    std::function<void()> activate_;
    std::unique_ptr<AppearanceRedraw> appearanceRedraw_;
};

}  // namespace velmo
