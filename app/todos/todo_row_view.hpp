#pragma once
#include <cairo.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/row_ground_view.hpp"
#include "core/todos/todo_book.hpp"
#include "platform/format/locale.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/palette.hpp"
#include "ui/todos/todo_row.hpp"
#include "ui/todos/todo_row_look.hpp"

namespace velmo {

class AppearanceRedraw;
class HoverReader;
class InboxModel;
class MorphIconView;
class RowDrawing;
class StyledButton;
class SymbolView;
class TodoContextMenu;
class TodoListModel;

// A row's ground with the keyboard ring inside it, both of radius 12.
class TodoRowFrame : public RowGroundFrame {
public:
    TodoRowFrame();
    void setShowsFocusRing(bool shows);
    [[nodiscard]] bool showsFocusRing() const noexcept { return showsFocusRing_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    bool showsFocusRing_ = false;
};

// One space's name as a small chip of a to-do row: at most 112 points wide, 20 high, on the
// sunken surface, its name shortened to fit. Drawn by the row in its own picture.
struct SpaceChipLabel {
    static constexpr double kHeight = 20;
    static constexpr double kMaximumWidth = 112;
    static constexpr double kPadding = 8;

    // The chip's width for a name set `nameWidth` wide: its ideal, capped.
    [[nodiscard]] static double width(double nameWidth) noexcept;
    // Draws the chip with its left edge at `x`, its text on `baseline`.
    static void draw(cairo_t* cr, RowDrawing& drawing, const std::string& name, double x, double baseline,
                     double centerY, Appearance appearance);
};

// One to-do of the list: its done check, the title line (unread dot, title, space chips, steps,
// due text or "Not saved") and the line naming its mail. The check is a button of its own; the
// rest is drawn with Pango and cairo as one picture, since the list holds about two hundred rows
// bound and a row of labels was about fifteen widgets to style, measure and place. A click
// selects and activates it, the check toggles it without selecting, a secondary click opens its
// menu. To assistive technologies it is one button, spoken as its presentation's label, selected
// with the list's selection. Rebound by the list as rows are reused; it holds the models weakly.
// Main thread only.
class TodoRowView : public Gtk::Widget {
public:
    TodoRowView(std::weak_ptr<InboxModel> inbox, TodoContextMenu* menu);
    ~TodoRowView() override;
    TodoRowView(const TodoRowView&) = delete;
    TodoRowView& operator=(const TodoRowView&) = delete;

    void show(const TodoEntry& entry, const TodoRowPresentation& presentation, bool isSelected, bool showsFocusRing,
              bool isFailed);

    [[nodiscard]] const TodoRowLook& look() const noexcept { return look_; }
    [[nodiscard]] const TodoEntry& entry() const noexcept { return entry_; }
    [[nodiscard]] Gtk::Button& check() noexcept;
    [[nodiscard]] bool showsUnreadDot() const noexcept { return look_.showsUnreadDot; }
    // Whether the row has drawn its look since it last changed: the list view draws only the rows
    // in its view.
    [[nodiscard]] bool drewText() const noexcept { return drewText_; }

    // As the pointer does it: a single click on the row, on its check, a secondary click.
    void click();
    void toggleDone();
    bool openMenu(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void apply();
    void drawText(cairo_t* cr, Appearance appearance);

    std::weak_ptr<InboxModel> inbox_;
    TodoContextMenu* menu_;
    TodoEntry entry_{};
    TodoRowPresentation presentation_{};
    bool isSelected_ = false;
    bool modelShowsRing_ = false;
    bool isFailed_ = false;
    TodoRowLook look_{};
    std::optional<TodoRowLook> shown_{};
    bool drewText_ = false;
    // Where the title was last drawn, for its tooltip; none when it was not.
    std::optional<Rect> titleRect_;

    std::unique_ptr<SymbolView> checkIcon_;
    std::unique_ptr<StyledButton> check_;
    std::unique_ptr<AppearanceRedraw> appearanceRedraw_;
    std::unique_ptr<HoverReader> hover_;
    Glib::RefPtr<Gtk::GestureClick> primary_;
    Glib::RefPtr<Gtk::GestureClick> secondary_;
};

// The fold of the done to-dos: a chevron and "3 done". A click runs `toggle`. One button to
// assistive technologies, "3 done", expanded while the done to-dos are shown. Main thread only.
class TodoFoldRow : public Gtk::Box {
public:
    explicit TodoFoldRow(std::function<void()> toggle);
    ~TodoFoldRow() override;
    TodoFoldRow(const TodoFoldRow&) = delete;
    TodoFoldRow& operator=(const TodoFoldRow&) = delete;

    void show(std::int64_t count, bool isOpen, bool isSelected, bool showsFocusRing, const Locale& locale);
    void click();

    [[nodiscard]] const TodoFoldLook& look() const noexcept { return look_; }
    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }
    [[nodiscard]] TodoRowFrame& frame() noexcept { return frame_; }
    [[nodiscard]] MorphIconView& chevron() noexcept { return *chevron_; }

private:
    void apply();

    std::function<void()> toggle_;
    std::int64_t count_ = 0;
    bool isOpen_ = false;
    bool isSelected_ = false;
    bool modelShowsRing_ = false;
    std::optional<Locale> locale_{};
    TodoFoldLook look_{};
    std::optional<TodoFoldLook> shown_{};
    TodoRowFrame frame_;
    Gtk::Box content_;
    std::unique_ptr<MorphIconView> chevron_;
    Gtk::Label text_;
    std::unique_ptr<HoverReader> hover_;
    Glib::RefPtr<Gtk::GestureClick> click_;
};

// A group's heading in the To-dos list: "No date", "Today" or "Upcoming" and its count, one
// heading to assistive technologies. Main thread only.
class TodoGroupHeader : public Gtk::Box {
public:
    static constexpr int kHeight = 32;

    TodoGroupHeader();
    void show(const TodoRow::Header& header, const Locale& locale);
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] Gtk::Label& count() noexcept { return count_; }

private:
    Gtk::Label title_;
    Gtk::Label count_;
    std::string spoken_;
};

}  // namespace velmo
