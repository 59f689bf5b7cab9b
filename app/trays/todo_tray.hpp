#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "app/trays/triage_option_row.hpp"
#include "ui/observation/observable.hpp"
#include "ui/todos/todo_tray_state.hpp"
#include "ui/trays/tray_pointer.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace Gtk {
class EventControllerMotion;
}

namespace velmo {

class InboxModel;
class TrayField;
class TrayPanel;

// The tray that makes to-dos from mail or typed text, or changes one's title and day: a Title
// field when one to-do is meant, the When field, the hint for a day it cannot read, the When
// options with the highlighted one, and a key bar that assistive technologies skip, in a 352-wide
// tray panel that is a modal dialog named by the tray's heading. Everything is the to-do list's
// tray state; the view only writes the typed texts and the focused field back. The keys never
// reach it: the window hands Up, Down, Enter and Escape to the inbox model. The row a keyboard
// step highlights takes the keyboard, where a screen reader reads it; typing then goes on in the
// field the step left, which takes the keyboard back. Hovering moves the highlight only once the
// pointer has moved over the tray. Main thread only.
class TodoTray : public SingleChildWidget {
public:
    struct Words {
        static constexpr const char* title = "Title";
        static constexpr const char* titlePlaceholder = "What to do";
        static constexpr const char* when = "When";
        static constexpr const char* whenPlaceholder = "When: fri, thu 14:00, in 2 weeks";
        static constexpr const char* current = "Current";
        static constexpr const char* returnKey = "Enter";
        static constexpr const char* escapeKey = "Esc";
    };
    static constexpr double width = 352;

    explicit TodoTray(std::shared_ptr<InboxModel> model);
    ~TodoTray() override;

    [[nodiscard]] TrayPanel& panel() noexcept { return *panel_; }
    [[nodiscard]] TrayField& titleField() noexcept { return *titleField_; }
    [[nodiscard]] TrayField& whenField() noexcept { return *whenField_; }
    [[nodiscard]] Gtk::Label& hintLine() noexcept { return hint_; }
    [[nodiscard]] Gtk::Label& actionName() noexcept { return action_; }
    [[nodiscard]] Gtk::Widget& keyBar() noexcept { return keyBar_; }
    [[nodiscard]] const std::vector<std::unique_ptr<TriageOptionRow>>& rows() const noexcept { return rows_.rows(); }
    // A pointer report over the panel, in window coordinates; none when it left.
    void pointerAt(const std::optional<Point>& at) { pointer_.report(at); }
    [[nodiscard]] const TrayPointer& pointer() const noexcept { return pointer_; }
    // The pointer entered the row at `index`.
    void hoverRow(int index);

    // "Save" for an existing to-do, "Add 3" for three threads, else "Add".
    [[nodiscard]] static std::string actionNameFor(const std::optional<TodoTrayState>& state);

protected:
    // The keyboard goes to the field the state kept: the Title field when it shows and was the
    // last one, else the When field.
    bool grab_focus_vfunc() override;

private:
    void observeList();
    void refresh();
    void refreshRows();
    void keyboardToHighlight();
    [[nodiscard]] bool rowHasKeyboard() const;

    std::shared_ptr<InboxModel> model_;
    Gtk::Box* column_ = nullptr;  // the panel's content
    std::unique_ptr<TrayPanel> panel_;
    std::unique_ptr<TrayField> titleField_;
    std::unique_ptr<TrayField> whenField_;
    Gtk::Label hint_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Box keyBar_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label action_;
    std::vector<std::unique_ptr<Gtk::Widget>> keyBarParts_;
    TriageOptionRows rows_{rowsBox_};
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    TrayPointer pointer_;
    Subscription listSubscription_;
    Subscription traySubscription_;
    Subscription bookSubscription_;
    Subscription movesSubscription_;
    // The fields' texts as the last keyboard step left them: typing changes them.
    std::string titleAtStep_;
    std::string whenAtStep_;
};

// The to-do tray's view for the `todo` tray; none for any other.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeTodoTray(const std::shared_ptr<InboxModel>& model, const InboxTray& tray);

}  // namespace velmo
