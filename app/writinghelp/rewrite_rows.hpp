#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>

#include "app/gtk/single_child_widget.hpp"
#include "ui/writinghelp/rewrite_tray_plan.hpp"

namespace velmo {

class KeyHint;
class StyledButton;

// A command line of the rewrite tray: the title (medium while highlighted), a dimmer detail cut at
// its end, and the key cap at the trailing end, seen on the highlighted row or where the row
// always shows it, keeping its room either way; on the rounded ground of the tray's rows. A bare
// button that never takes the keyboard: the composer routes the tray's keys to the model. A click
// runs `choose`, the pointer entering it `hover`; assistive technologies read the title and the
// detail as one phrase, selected while highlighted. Main thread only.
class RewriteRow : public SingleChildWidget {
public:
    static constexpr double radius = 18;

    RewriteRow(RewriteTrayPlan::Row row, std::function<void()> choose, std::function<void()> hover);
    ~RewriteRow() override;
    RewriteRow(const RewriteRow&) = delete;
    RewriteRow& operator=(const RewriteRow&) = delete;

    // Shows another state of the same command in place, so a row under the pointer stays.
    void show(RewriteTrayPlan::Row row);
    [[nodiscard]] const RewriteTrayPlan::Row& row() const noexcept { return row_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    // None on a row without a key.
    [[nodiscard]] KeyHint* keyHint() noexcept;
    [[nodiscard]] const Gtk::Label& titleLabel() const noexcept;

private:
    class Face;

    RewriteTrayPlan::Row row_;
    std::unique_ptr<Face> face_;
    std::unique_ptr<StyledButton> button_;
};

// One proposed wording: an optional caption over the wrapped text and the Return cap at its end,
// seen only while highlighted, on the rounded ground of the tray's rows. A bare button that never
// takes the keyboard; a click runs `choose`, the pointer entering it `hover`. Assistive
// technologies read its label and its text, selected while highlighted. Main thread only.
class AlternativeRow : public SingleChildWidget {
public:
    static constexpr double radius = 20;

    AlternativeRow(RewriteTrayPlan::Alternative alternative, std::function<void()> choose, std::function<void()> hover);
    ~AlternativeRow() override;
    AlternativeRow(const AlternativeRow&) = delete;
    AlternativeRow& operator=(const AlternativeRow&) = delete;

    void show(RewriteTrayPlan::Alternative alternative);
    [[nodiscard]] const RewriteTrayPlan::Alternative& alternative() const noexcept { return alternative_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] KeyHint& keyHint() noexcept;

private:
    class Face;

    RewriteTrayPlan::Alternative alternative_;
    std::unique_ptr<Face> face_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
