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
#include "ui/threadlist/table_row_view.hpp"

namespace velmo {

class AppearanceRedraw;
class RowDrawing;

// Where a label row's line sits, in points.
struct LabelRowMetrics {
    static constexpr double kTextStart = 32;
    static constexpr double kTrailingInset = 24;
    static constexpr double kHeaderBaselineInset = 8;
    static constexpr double kFooterBaseline = 32;
    static constexpr double kActionMax = 96;
};

// Draws a label row's line into a context in points: a date header's baseline sits near its
// bottom, a footer's near its top.
void drawLabelRow(const LabelRowContent& content, cairo_t* cr, Size size, double scale, Appearance appearance,
                  RowDrawing& drawing);

// Reads as static text, or as a button when it has a key hint. The role is fixed when it is made:
// the table makes a new row when a row gains or loses its key.
class LabelRowView final : public Gtk::Widget, public LabelRowFace {
public:
    explicit LabelRowView(LabelRowContent content, std::function<void()> activate = {});
    ~LabelRowView() override;

    [[nodiscard]] const LabelRowContent& content() const noexcept { return content_; }
    // The same role is kept: a key may change but not appear or go.
    void setContent(LabelRowContent content);
    // The accessibility press: activates the row when it has a key hint and a way to activate;
    // false otherwise.
    bool performPress();
    // Whether it reads as a button: fixed when it is made.
    [[nodiscard]] bool isButton() const noexcept { return isButton_; }

    // LabelRowFace
    const std::optional<LabelRowContent>& labelContent() const override { return shown_; }
    void showLabel(const LabelRowContent& content, bool isButton) override;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    LabelRowContent content_;
    std::optional<LabelRowContent> shown_;
    bool isButton_ = false;
    std::function<void()> activate_;
    std::unique_ptr<AppearanceRedraw> appearanceRedraw_;
};

}  // namespace velmo
