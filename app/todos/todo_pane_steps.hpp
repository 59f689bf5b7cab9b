#pragma once
#include <gtkmm/box.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/textview.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design/row_ground_view.hpp"
#include "core/todos/todo.hpp"
#include "ui/design/animation.hpp"
#include "ui/design/text_style.hpp"
#include "ui/todos/todo_pane_state.hpp"

namespace velmo {

class FrameAnimator;
class HoverHintSource;
class KeyHint;
class StepDragSource;
class StepDropController;
class StepMenu;
class StyledButton;
class SymbolView;
class TodoListModel;

// A plain text field of the to-do pane that wraps and grows with its text: Return submits and
// Escape cancels (Shift+Return breaks nothing either: titles are one paragraph), with its prompt
// drawn over it while it is empty. Typing reports the whole text; setting it from the model does
// not. Main thread only.
class PaneTextField : public Gtk::Overlay {
public:
    PaneTextField(const TextStyle& style, const char* cssClass, const std::string& prompt, const std::string& label);
    ~PaneTextField() override;

    std::function<void(const std::string&)> onType{};
    std::function<void()> onSubmit{};
    std::function<void()> onCancel{};

    [[nodiscard]] std::string text() const;
    // Leaves the text alone when it is already shown, so the caret stays where it is.
    void setText(const std::string& text);
    void setTextColour(ColorToken colour);
    [[nodiscard]] Gtk::TextView& view() noexcept { return view_; }
    [[nodiscard]] const Gtk::Label& prompt() const noexcept { return prompt_; }

private:
    Gtk::TextView view_;
    Gtk::Label prompt_;
    Glib::RefPtr<Gtk::EventControllerKey> keys_;
    std::optional<ColorToken> colour_{};
    bool applying_ = false;
};

// What the steps section asks of the content view it belongs to, which keeps the drafts, the
// focus and the drop target.
struct TodoPaneStepsHost {
    // The text a step's field shows: its draft, else its title.
    std::function<std::string(const Todo&)> stepText;
    std::function<void(const Todo&, const std::string&)> typeStep;
    std::function<void(const Todo&)> submitStep;
    std::function<void(const Todo&)> cancelStep;
    // The drop target a drag over a row (a step id or "end") is over now, set and cleared.
    std::function<void(std::optional<std::string>)> setDropTarget;
};

// The steps of the to-do pane: one row per step with a check and its title field, the new-step
// field after the step it follows, and the "Add a step" row while no new step is open; rows take
// dragged steps. One accessibility group "Steps" with the done count. When the items change
// (added, removed, moved), rows slide from where they were to their new places, new ones fade in
// and removed ones fade out where they stood, with the row spring, or the short ease-out when the
// desktop reduces motion. It lays its rows out itself, one under another, so that a row fading
// out takes no room. Main thread only.
class TodoPaneSteps : public Gtk::Widget {
public:
    static constexpr const char* kEndTarget = "end";

    // Where an item stands in its motion: its offset from its place (points, downwards) and its
    // opacity, each with the value it moves to.
    struct ItemMotion {
        double offset = 0;
        double offsetTarget = 0;
        double opacity = 1;
        double opacityTarget = 1;

        bool operator==(const ItemMotion&) const = default;
    };

    class StepRow;
    class NewStepRow;
    class AddStepRow;

    TodoPaneSteps(std::weak_ptr<TodoListModel> todos, TodoPaneStepsHost host);
    ~TodoPaneSteps() override;

    // Shows the steps in this order, with the model's pane state (its keyboard step and new-step
    // draft), the drafts and the drop target.
    void show(const std::vector<Todo>& steps, const TodoPaneState& pane, const std::optional<TodoPaneState::Field>& focus,
              const std::optional<std::string>& dropTarget, const std::optional<std::string>& progress);

    // The text field of a field of this section, when shown.
    [[nodiscard]] PaneTextField* field(const TodoPaneState::Field& field);
    // Which field `widget` belongs to, if any of this section's.
    [[nodiscard]] std::optional<TodoPaneState::Field> fieldOf(Gtk::Widget* widget) const;

    [[nodiscard]] StepRow* row(const std::string& id);
    [[nodiscard]] NewStepRow* newStepRow() noexcept { return newStep_.get(); }
    [[nodiscard]] AddStepRow* addStepRow() noexcept { return add_.get(); }
    // The ids of the shown items in order, "new-step" for the new-step field.
    [[nodiscard]] std::vector<std::string> itemIDs() const;
    [[nodiscard]] const std::string& accessibleLabel() const noexcept { return label_; }

    // The motion of one shown item (a step row, the new-step row or "Add a step").
    [[nodiscard]] ItemMotion motionOf(const Gtk::Widget& item) const;
    // The animation the latest change of the items moves with; none when it changed at once.
    [[nodiscard]] const std::optional<Animation>& changeAnimation() const noexcept { return changeAnimation_; }
    // Rows removed that are still fading out.
    [[nodiscard]] std::size_t leavingCount() const noexcept { return leaving_.size(); }
    // Whether any item still moves or fades, or a row still fades out.
    [[nodiscard]] bool isMoving() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Play;
    struct Leaving;

    // The shown items in order, without rows fading out.
    [[nodiscard]] std::vector<Gtk::Widget*> items() const;
    [[nodiscard]] Play& playOf(Gtk::Widget& item);
    // Takes `item` out: at once, or fading where it stands when the change moves.
    void takeOut(std::unique_ptr<Gtk::Widget> item);
    void dropFinishedLeaving();

    std::weak_ptr<TodoListModel> todos_;
    TodoPaneStepsHost host_;
    std::map<std::string, std::unique_ptr<StepRow>> rows_;
    std::unique_ptr<NewStepRow> newStep_;
    std::unique_ptr<AddStepRow> add_;
    std::vector<std::string> order_;
    std::string label_;
    std::map<const Gtk::Widget*, std::unique_ptr<Play>> plays_;
    std::vector<std::unique_ptr<Leaving>> leaving_;
    // The items (with "Add a step") of the latest change, whether one was shown yet, the animation
    // of the change waiting for the next layout, and that of the latest change.
    std::vector<std::string> motionIDs_;
    bool shownOnce_ = false;
    std::optional<Animation> pendingMove_{};
    std::optional<Animation> changeAnimation_{};
    bool allocating_ = false;
};

class TodoPaneSteps::StepRow : public RowGroundFrame {
public:
    StepRow(const Todo& step, std::weak_ptr<TodoListModel> todos, const TodoPaneStepsHost& host);
    ~StepRow() override;

    void show(const Todo& step, const std::string& text, bool isSelected, bool isDropTarget);

    [[nodiscard]] PaneTextField& field() noexcept { return *field_; }
    [[nodiscard]] StyledButton& check() noexcept { return *check_; }
    [[nodiscard]] StepMenu& menu() noexcept { return *menu_; }
    [[nodiscard]] StepDropController& drop() noexcept { return *drop_; }
    [[nodiscard]] StepDragSource& drag() noexcept { return *drag_; }
    [[nodiscard]] bool showsFocusRing() const noexcept { return ring_; }
    [[nodiscard]] const Todo& step() const noexcept { return step_; }
    // As a pointer entering or leaving the row.
    void setHovered(bool hovered);

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void refreshGround();

    Todo step_;
    std::weak_ptr<TodoListModel> todos_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 4};
    std::unique_ptr<SymbolView> checkIcon_;
    std::unique_ptr<StyledButton> check_;
    std::unique_ptr<PaneTextField> field_;
    std::unique_ptr<HoverHintSource> checkHint_;
    std::unique_ptr<StepMenu> menu_;
    std::unique_ptr<StepDragSource> drag_;
    std::unique_ptr<StepDropController> drop_;
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    bool hovered_ = false;
    bool selected_ = false;
    bool dropTarget_ = false;
    bool ring_ = false;
};

class TodoPaneSteps::NewStepRow : public Gtk::Box {
public:
    explicit NewStepRow(std::weak_ptr<TodoListModel> todos);
    ~NewStepRow() override;

    [[nodiscard]] PaneTextField& field() noexcept { return *field_; }

private:
    std::weak_ptr<TodoListModel> todos_;
    std::unique_ptr<SymbolView> icon_;
    std::unique_ptr<PaneTextField> field_;
};

class TodoPaneSteps::AddStepRow : public RowGroundFrame {
public:
    AddStepRow(std::weak_ptr<TodoListModel> todos, const TodoPaneStepsHost& host);
    ~AddStepRow() override;

    void setDropTarget(bool isTarget) { setGround(isTarget ? RowGround::selected : RowGround::none); }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] StepDropController& drop() noexcept { return *drop_; }

private:
    std::weak_ptr<TodoListModel> todos_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 4};
    std::unique_ptr<SymbolView> plus_;
    Gtk::Label text_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<StepDropController> drop_;
};

}  // namespace velmo
