#pragma once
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
#include "ui/todos/todo_row.hpp"
#include "ui/todos/todo_row_look.hpp"

namespace velmo {

class HoverReader;
class InboxModel;
class MorphIconView;
class StyledButton;
class SymbolView;
class TodoContextMenu;
class TodoListModel;
class UnreadMark;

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

// One space's name as a small chip: at most 112 points wide, 20 high, on the sunken surface.
class SpaceChipLabel : public Gtk::Widget {
public:
    static constexpr int kHeight = 20;
    static constexpr int kMaximumWidth = 112;

    explicit SpaceChipLabel(const std::string& name);
    ~SpaceChipLabel() override;
    SpaceChipLabel(const SpaceChipLabel&) = delete;
    SpaceChipLabel& operator=(const SpaceChipLabel&) = delete;

    void setName(const std::string& name);
    [[nodiscard]] Gtk::Label& label() noexcept { return label_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gtk::Label label_;
};

// One to-do of the list: its done check, the title line (unread dot, title, space chips, steps,
// due text or "Not saved") and the line naming its mail. A click selects and activates it, the
// check toggles it without selecting, a secondary click opens its menu. To assistive
// technologies it is one button, spoken as its presentation's label, selected with the list's
// selection; the check stays a button of its own. Rebound by the list as rows are reused; it
// holds the models weakly. Main thread only.
class TodoRowView : public Gtk::Box {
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
    [[nodiscard]] TodoRowFrame& frame() noexcept { return frame_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] Gtk::Label& status() noexcept { return status_; }
    [[nodiscard]] Gtk::Label& source() noexcept { return source_; }
    [[nodiscard]] Gtk::Label& moreSpaces() noexcept { return more_; }
    [[nodiscard]] const std::vector<std::unique_ptr<SpaceChipLabel>>& chips() const noexcept { return chips_; }
    [[nodiscard]] bool showsUnreadDot() const;

    // As the pointer does it: a single click on the row, on its check, a secondary click.
    void click();
    void toggleDone();
    bool openMenu(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);

private:
    void apply();

    std::weak_ptr<InboxModel> inbox_;
    TodoContextMenu* menu_;
    TodoEntry entry_{};
    TodoRowPresentation presentation_{};
    bool isSelected_ = false;
    bool modelShowsRing_ = false;
    bool isFailed_ = false;
    TodoRowLook look_{};
    std::optional<TodoRowLook> shown_{};

    TodoRowFrame frame_;
    Gtk::Box content_;
    std::unique_ptr<SymbolView> checkIcon_;
    std::unique_ptr<StyledButton> check_;
    Gtk::Box column_;
    Gtk::Box titleLine_;
    std::unique_ptr<UnreadMark> dot_;
    Gtk::Label title_;
    Gtk::Box chipBox_;
    std::vector<std::unique_ptr<SpaceChipLabel>> chips_;
    Gtk::Label more_;
    Gtk::Box spacer_;
    Gtk::Label steps_;
    Gtk::Label status_;
    Gtk::Label source_;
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
};

}  // namespace velmo
