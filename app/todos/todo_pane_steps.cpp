/*
 * Builds the steps section of the to-do pane: a row for each step, then either a field for a new
 * step or the row that offers one. show compares the wanted items with the rows it owns, reuses,
 * makes or retires rows, and leaves the movement to the next size_allocate_vfunc, which places
 * each item at its layout position plus an animated offset. Retired rows move to leaving_, fade
 * there and are destroyed from an idle callback. Typing, clicks and drops go out to the host or
 * the list model, and the texts and states to display come in through show.
 */
#include "app/todos/todo_pane_steps.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/root.h>

#include <algorithm>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/hover_hint.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/round_hit_shape.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/command_action_name.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/todos/step_drag_view.hpp"
#include "app/todos/step_menu.hpp"
#include "ui/design/glyph.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/motion.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr double kStepRadius = 12;
constexpr int kStepMinimumHeight = 32;
constexpr int kStepTrailing = 8;
constexpr double kStepIconSide = 16;
constexpr int kStepCheckWidth = 28;
constexpr const char* kStepFieldClass = "velmo-todo-step-field";
// These two ids share one list with the real step ids when show works out the order, so no step
// may carry either of them.
constexpr const char* kNewStepID = "new-step";
constexpr const char* kAddStepID = "add-step";

// Only a changed name is told: each update reaches the screen reader as an event.
void labelStepWidget(Gtk::Widget& widget, const std::string& label) {
    // The last label told is kept on the GObject itself. The destroy function frees the string
    // when a newer one replaces it or the widget is finalised.
    const auto* before = static_cast<const std::string*>(g_object_get_data(G_OBJECT(widget.gobj()), "velmo-told"));
    if (before && *before == label) return;
    g_object_set_data_full(G_OBJECT(widget.gobj()), "velmo-told", new std::string(label),
                           [](gpointer data) { delete static_cast<std::string*>(data); });
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

// Hides the widget from assistive technologies only; it is still drawn.
void hideStepPart(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// A field removed while it holds the keyboard would hand it to whatever the toolkit picks next,
// another field among them: the keyboard leaves the pane's fields first.
void releaseStepKeyboard(Gtk::Widget& leaving) {
    auto* root = leaving.get_root();
    Gtk::Widget* focus = rootFocus(root);
    // The focus is normally the text view inside a field, not the row itself, hence the ancestor
    // test. A keyboard that is elsewhere in the window stays where it is.
    if (focus && (focus == &leaving || focus->is_ancestor(leaving))) gtk_root_set_focus(root->gobj(), nullptr);
}

std::string stepShownTitle(const Todo& step) { return step.title.value_or(""); }

bool stepIsDone(const Todo& step) { return step.completedAt.has_value(); }

}  // namespace

// The field.

PaneTextField::PaneTextField(const TextStyle& style, const char* cssClass, const std::string& prompt,
                             const std::string& label)
    : Glib::ObjectBase("VelmoPaneTextField") {
    hearThroughContent(*this);
    view_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    // Tab moves the keyboard on instead of putting a tab character into the text.
    view_.set_accepts_tab(false);
    view_.set_hexpand(true);
    view_.set_top_margin(0);
    view_.set_bottom_margin(0);
    applyTextViewStyle(view_, style, cssClass);
    setTextColour(ColorToken::textPrimary);
    view_.get_buffer()->set_enable_undo(true);
    // Runs for typed and for applied text alike. The prompt follows both, but onType hears only
    // typing: without the applying_ test, setText would report the model's own text back to it as
    // an edit.
    view_.get_buffer()->signal_changed().connect([this] {
        prompt_.set_visible(view_.get_buffer()->size() == 0);
        if (!applying_ && onType) onType(text());
    });
    set_child(view_);

    prompt_.set_text(prompt);
    prompt_.set_xalign(0);
    prompt_.set_halign(Gtk::Align::START);
    prompt_.set_valign(Gtk::Align::START);
    // The prompt lies over the text view, so clicks have to pass through it to reach the text.
    prompt_.set_can_target(false);
    prompt_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    prompt_.add_css_class(GtkTokenSheet::typeClass(style));
    hideStepPart(prompt_);
    add_overlay(prompt_);

    keys_ = Gtk::EventControllerKey::create();
    // The false at the end connects this ahead of the default handler, and returning true stops
    // the key there, so Return submits instead of adding a line break. Modifiers are not looked
    // at: Shift with Return submits too.
    keys_->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
            if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) {
                if (onSubmit) onSubmit();
                return true;
            }
            if (key == GDK_KEY_Escape) {
                if (onCancel) onCancel();
                return true;
            }
            return false;
        },
        false);
    view_.add_controller(keys_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(view_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_PLACEHOLDER, prompt.c_str(), -1);
}

PaneTextField::~PaneTextField() = default;

std::string PaneTextField::text() const { return view_.get_buffer()->get_text(false); }

void PaneTextField::setText(const std::string& text) {
    // Text typed by the user comes back unchanged through show. Setting it again would move the
    // cursor and cut the undo history, so equal text is left alone.
    if (this->text() == text) return;
    applying_ = true;
    view_.get_buffer()->set_text(text);
    applying_ = false;
}

void PaneTextField::setTextColour(ColorToken colour) {
    if (colour_ == colour) return;
    // The first call finds no earlier colour and only adds a class; later calls swap, so a single
    // colour class of this kind is on the view at a time.
    if (colour_) view_.remove_css_class(GtkTokenSheet::foregroundClass(*colour_));
    view_.add_css_class(GtkTokenSheet::foregroundClass(colour));
    colour_ = colour;
}

// A step row.

TodoPaneSteps::StepRow::StepRow(const Todo& step, std::weak_ptr<TodoListModel> todos, const TodoPaneStepsHost& host)
    : Glib::ObjectBase("VelmoTodoStepRow"), RowGroundFrame(kStepRadius), step_(step), todos_(std::move(todos)) {
    checkIcon_ = std::make_unique<SymbolView>(Icon::todo, kStepIconSide, stepIsDone(step));
    checkIcon_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    checkIcon_->set_size_request(kStepCheckWidth, kStepMinimumHeight);
    // The check's button is named for what it does; the mark it draws says nothing more.
    hideStepPart(*checkIcon_);
    check_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::small, 0}, *checkIcon_);
    // Ticking a step with the pointer must not take the keyboard away from a field that is being
    // edited.
    check_->button().set_focusable(false);
    check_->button().set_focus_on_click(false);
    check_->set_valign(Gtk::Align::START);
    check_->signalClicked().connect([this] {
        // Copied: the toggle shows the row again, which replaces the step.
        const std::string id = step_.id;
        if (const auto list = todos_.lock()) list->toggleStepDone(id);
    });
    checkHint_ = hoverHint(*check_, {"Done", std::nullopt, std::string(KeyHint::space), HorizontalEdge::trailing});
    row_.append(*check_);

    field_ = std::make_unique<PaneTextField>(TextStyle::rowSubject, kStepFieldClass, "Step", "Step");
    field_->view().set_top_margin(8);
    field_->view().set_bottom_margin(8);
    // The host's functions are copied into these callbacks, so they don't rely on the reference
    // passed to the constructor. They read step_ when they run, and so hand over the step last
    // shown rather than the one the row was made with.
    field_->onType = [this, typeStep = host.typeStep](const std::string& text) { typeStep(step_, text); };
    field_->onSubmit = [this, submit = host.submitStep] { submit(step_); };
    field_->onCancel = [this, cancel = host.cancelStep] { cancel(step_); };
    row_.append(*field_);
    row_.set_margin_end(kStepTrailing);
    row_.set_valign(Gtk::Align::START);
    set_size_request(-1, kStepMinimumHeight);
    set_hexpand(true);
    setChild(&row_);
    roundHitShape(*this, kStepRadius);

    motion_ = Gtk::EventControllerMotion::create();
    motion_->signal_enter().connect([this](double, double) { setHovered(true); });
    motion_->signal_leave().connect([this] { setHovered(false); });
    add_controller(motion_);

    menu_ = std::make_unique<StepMenu>(*this, todos_, step.id);
    // Asked for when needed, so the drag carries the id and title the row has at that time.
    drag_ = std::make_unique<StepDragSource>(*this, [this]() -> std::optional<StepDragSource::Step> {
        return StepDragSource::Step{step_.id, stepShownTitle(step_)};
    });
    drop_ = std::make_unique<StepDropController>(
        *this,
        [this](const StepDrag& dragged) {
            // A step dropped on its own row stays where it is.
            if (dragged.id == step_.id) return;
            if (const auto list = todos_.lock()) list->moveStepBefore(dragged.id, step_.id);
        },
        [this, set = host.setDropTarget](bool highlighted) {
            // A leave clears only this row's own target: another row may have taken it already.
            if (highlighted) {
                set(step_.id);
            } else if (dropTarget_) {
                set(std::nullopt);
            }
        });
    // Runs after the hint, the menu and the field are made, since it writes to all of them. The
    // field is still empty here; the section calls show again at once with the text to display.
    show(step, field_->text(), false, false);
}

TodoPaneSteps::StepRow::~StepRow() {
    // These helpers were built on this row or its check, so they go while both are whole. The
    // child is then detached before the members that make it up are destroyed.
    checkHint_.reset();
    drop_.reset();
    drag_.reset();
    menu_.reset();
    setChild(nullptr);
}

void TodoPaneSteps::StepRow::show(const Todo& step, const std::string& text, bool isSelected, bool isDropTarget) {
    // Replaced first: the callbacks read step_, and from here on they act on the new state.
    step_ = step;
    menu_->setStepID(step.id);
    const bool done = stepIsDone(step);
    checkIcon_->setSymbol(Icon::todo, done);
    checkHint_->setContent(
        {done ? "Open again" : "Done", std::nullopt, std::string(KeyHint::space), HorizontalEdge::trailing});
    labelStepWidget(check_->button(), done ? "Open step again" : "Mark step done");
    field_->setText(text);
    field_->setTextColour(done ? ColorToken::textTertiary : ColorToken::textPrimary);
    // Spoken from the stored title, not from the text in the field. An open step called Buy milk
    // reads as "Step, Buy milk, open", and an unsaved draft doesn't change that.
    labelStepWidget(field_->view(), "Step, " + stepShownTitle(step) + ", " + (done ? "done" : "open"));
    selected_ = isSelected;
    dropTarget_ = isDropTarget;
    const bool ring = isSelected;
    // The ring is painted in snapshot_vfunc, so a change needs a redraw of its own; an unchanged
    // ring costs none.
    if (ring != ring_) {
        ring_ = ring;
        queue_draw();
    }
    refreshGround();
}

void TodoPaneSteps::StepRow::setHovered(bool hovered) {
    hovered_ = hovered;
    refreshGround();
}

void TodoPaneSteps::StepRow::refreshGround() {
    // Selection and drop target win over hover. hovered_ is kept up to date meanwhile, so the
    // hover ground returns as soon as neither applies and the pointer is still there.
    if (selected_ || dropTarget_) {
        setGround(RowGround::selected);
    } else {
        setGround(hovered_ ? RowGround::hover : RowGround::none);
    }
}

void TodoPaneSteps::StepRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // Ground and content first, so that the ring lies on top of them.
    RowGroundFrame::snapshot_vfunc(snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{.radius = kStepRadius, .isVisible = ring_, .isInside = true});
}

// The new-step row.

TodoPaneSteps::NewStepRow::NewStepRow(std::weak_ptr<TodoListModel> todos)
    : Glib::ObjectBase("VelmoTodoNewStepRow"), Gtk::Box(Gtk::Orientation::HORIZONTAL, 4), todos_(std::move(todos)) {
    icon_ = std::make_unique<SymbolView>(Icon::todo, kStepIconSide, false);
    icon_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    icon_->set_size_request(kStepCheckWidth, kStepMinimumHeight);
    icon_->set_valign(Gtk::Align::START);
    hideStepPart(*icon_);
    append(*icon_);
    field_ = std::make_unique<PaneTextField>(TextStyle::rowSubject, kStepFieldClass, "Add a step", "New step");
    field_->view().set_top_margin(8);
    field_->view().set_bottom_margin(8);
    // The row keeps no draft outside its field: each edit goes to the list, and the section's show
    // writes the pane's title back into the field.
    field_->onType = [this](const std::string& text) {
        if (const auto list = todos_.lock()) list->setNewStepTitle(text);
    };
    field_->onSubmit = [this] {
        if (const auto list = todos_.lock()) list->commitNewStep(true);
    };
    // Escape only tells the list that editing has ended. The row itself goes when show finds no
    // new step in the pane state.
    field_->onCancel = [this] {
        if (const auto list = todos_.lock()) list->endEditing(TodoPaneState::Field::newStep());
    };
    append(*field_);
    set_margin_end(kStepTrailing);
    set_size_request(-1, kStepMinimumHeight);
    set_hexpand(true);
}

TodoPaneSteps::NewStepRow::~NewStepRow() = default;

// The "Add a step" row.

TodoPaneSteps::AddStepRow::AddStepRow(std::weak_ptr<TodoListModel> todos, const TodoPaneStepsHost& host)
    : Glib::ObjectBase("VelmoTodoAddStepRow"), RowGroundFrame(kStepRadius), todos_(std::move(todos)) {
    // Tab from the note lands here: its keys are its own (Space and Return add a step), and a
    // letter never acts on the to-do behind it, as D would mark it done.
    markKeyboardForm(*this);
    plus_ = std::make_unique<SymbolView>(Symbol{Glyph::plus}, kStepIconSide, false);
    plus_->set_size_request(kStepCheckWidth, -1);
    content_.append(*plus_);
    text_.set_text("Add a step");
    applyTextStyle(text_, TextStyle::rowSubject);
    content_.append(text_);
    key_ = std::make_unique<KeyHint>(TodoKeys::shared().addStep, KeyHint::Style::quiet);
    key_->set_margin_start(4);
    key_->set_valign(Gtk::Align::CENTER);
    content_.append(*key_);
    content_.set_valign(Gtk::Align::CENTER);
    content_.set_size_request(-1, kStepMinimumHeight);
    content_.set_margin_end(kStepTrailing);
    content_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    button_ = std::make_unique<StyledButton>(BareButtonStyle{8, PressSize::small, 0}, content_);
    // The button triggers the named command action instead of calling the list, so a click takes
    // the same path as anything else that activates that action.
    button_->button().set_action_name(commandActionName(ShortcutAction::addTodoStep));
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Add a step", GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Key Shift T", -1);
    setChild(button_.get());
    set_halign(Gtk::Align::START);
    drop_ = std::make_unique<StepDropController>(
        *this,
        [this](const StepDrag& dragged) {
            // No step to stand before means the end of the list.
            if (const auto list = todos_.lock()) list->moveStepBefore(dragged.id, std::nullopt);
        },
        [this, set = host.setDropTarget](bool highlighted) {
            // This row has no separate drop flag: the selected ground is the sign that it is the
            // target. Testing it keeps a late leave from clearing a target that a step row has
            // taken since.
            if (highlighted) {
                set(std::string(kEndTarget));
            } else if (ground() == RowGround::selected) {
                set(std::nullopt);
            }
        });
}

TodoPaneSteps::AddStepRow::~AddStepRow() {
    drop_.reset();
    setChild(nullptr);
}

// The section.

// One item's motion: its offset slides to 0 and its opacity to 1, each on the section's frame clock.
struct TodoPaneSteps::Play {
    // The offset changes a position, so each tick needs a new allocation; the opacity is set on
    // the item directly.
    Play(TodoPaneSteps& section, Gtk::Widget& item)
        : offset(section, 0,
                 [&section](double) {
                     // size_allocate_vfunc changes the offset and reads it straight afterwards, so
                     // a change made during that pass needs no further allocation.
                     if (!section.allocating_) section.queue_allocate();
                 }),
          fade(section, 1, [&item](double value) { item.set_opacity(value); }) {}

    // Distance from the layout place: 0 is at rest, a negative value is shown higher and a
    // positive one lower.
    FrameAnimator offset;
    FrameAnimator fade;
    // Where the layout put the item last, before its offset.
    std::optional<double> top{};
};

// A removed row fading out where it stood, without room of its own in the layout.
struct TodoPaneSteps::Leaving {
    // The widget member has to be declared before fade, because the fade starts at the widget's
    // present opacity. A row removed halfway through fading in thus fades out from there and
    // doesn't flash to full.
    Leaving(TodoPaneSteps& section, std::unique_ptr<Gtk::Widget> row, double top, int width, int height)
        : widget(std::move(row)), top(top), width(width), height(height), fade(section, widget->get_opacity(), [this, &section](double value) {
              widget->set_opacity(value);
              // Dropping the row here would destroy this animator inside its own callback, so it
              // waits for the main loop to be idle.
              if (value <= 0) Glib::signal_idle().connect_once(sigc::mem_fun(section, &TodoPaneSteps::dropFinishedLeaving));
          }) {}

    std::unique_ptr<Gtk::Widget> widget;
    // Where the row was seen when it was removed, any slide included. It stays fixed during the
    // fade.
    double top;
    int width;
    int height;
    FrameAnimator fade;
};

TodoPaneSteps::TodoPaneSteps(std::weak_ptr<TodoListModel> todos, TodoPaneStepsHost host)
    : Glib::ObjectBase("VelmoTodoPaneSteps"), todos_(std::move(todos)), host_(std::move(host)) {
    // A group, so that the label set in show names the section as a whole.
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    set_halign(Gtk::Align::FILL);
}

TodoPaneSteps::~TodoPaneSteps() {
    // The animators tick on this widget: they go before it, and the rows leave it before they die.
    plays_.clear();
    for (auto& leaving : leaving_) leaving->widget->unparent();
    leaving_.clear();
    // items() leaves out the rows in leaving_, so those are detached and cleared before it is
    // asked. What it returns now belongs to rows_, newStep_ or add_, which must be parentless when
    // they are destroyed.
    for (Gtk::Widget* item : items()) item->unparent();
    rows_.clear();
    newStep_.reset();
    add_.reset();
}

// Brings the section in line with the model in a fixed sequence: work out the order, decide
// whether the change is animated, match rows to steps, swap the new-step field and the add row,
// then put the children in order. The animation has to be decided before rows come and go, since
// arrive and takeOut both depend on it.
void TodoPaneSteps::show(const std::vector<Todo>& steps, const TodoPaneState& pane,
                         const std::optional<TodoPaneState::Field>& focus, const std::optional<std::string>& dropTarget,
                         const std::optional<std::string>& progress) {
    // The items: the steps in order, the new-step field after the step it follows, else last.
    std::vector<std::string> order;
    // With steps a and b, a new step after a gives a, new-step, b. If the step it follows is not
    // in the list, the field goes last: a, b, new-step.
    bool placedNew = false;
    for (const Todo& step : steps) {
        order.push_back(step.id);
        if (pane.newStep && pane.newStep->after == step.id && !placedNew) {
            order.emplace_back(kNewStepID);
            placedNew = true;
        }
    }
    if (pane.newStep && !placedNew) order.emplace_back(kNewStepID);

    // Only a change of the items moves anything: a renamed or ticked step stays where it is.
    std::vector<std::string> motionIDs = order;
    // The add row and the new-step field exclude each other, so opening the field turns a, b,
    // add-step into a, b, new-step, which counts as a change and is animated.
    if (!pane.newStep) motionIDs.emplace_back(kAddStepID);
    std::optional<Animation> animation;
    // The first show appears in place: sliding needs earlier positions, and a widget that is not
    // realized has nothing on screen to move.
    if (shownOnce_ && motionIDs != motionIDs_ && !isAnimationDisabled() && get_realized()) {
        animation = Motion::row.animation(desktopReducesMotion());
    }
    // pendingMove_ is used up by the next allocation. A show with the same items leaves it alone,
    // so a quick second update doesn't cancel a move that has not started yet.
    if (motionIDs != motionIDs_) {
        changeAnimation_ = animation;
        pendingMove_ = animation;
    }
    motionIDs_ = std::move(motionIDs);
    shownOnce_ = true;
    // The first animate has no animation and sets the opacity to 0 at once; the second raises it
    // to 1. Without an animation no Play is made here and the item keeps its opacity.
    const auto arrive = [&](Gtk::Widget& item) {
        item.set_parent(*this);
        if (!animation) return;
        Play& play = playOf(item);
        play.fade.animate(0, std::nullopt);
        play.fade.animate(1, animation);
    };

    // Rows still wanted move from rows_ to kept, so what stays behind is what has gone. With rows
    // a, b, c and steps a, c, d: a and c move over, d is made, and b is left to be taken out.
    std::map<std::string, std::unique_ptr<StepRow>> kept;
    for (const Todo& step : steps) {
        auto found = rows_.find(step.id);
        if (found == rows_.end()) {
            auto made = std::make_unique<StepRow>(step, todos_, host_);
            arrive(*made);
            kept.emplace(step.id, std::move(made));
        } else {
            kept.emplace(step.id, std::move(found->second));
            rows_.erase(found);
        }
        // The ring marks a step chosen with the keyboard in the pane but not being edited: as soon
        // as a field has the focus, no row is selected.
        const bool selected = pane.hasKeyboard && pane.stepID == step.id && !focus;
        // The host supplies the text, which may differ from the title stored in the step.
        kept.at(step.id)->show(step, host_.stepText(step), selected, dropTarget == step.id);
    }
    for (auto& [id, gone] : rows_) takeOut(std::move(gone));
    rows_ = std::move(kept);

    if (pane.newStep && !newStep_) {
        newStep_ = std::make_unique<NewStepRow>(todos_);
        arrive(*newStep_);
    } else if (!pane.newStep && newStep_) {
        // Moving from newStep_ leaves it null at once, so the checks below and the next show see
        // the field as gone even while it still fades.
        takeOut(std::move(newStep_));
    }
    // The branches above make newStep_ exist exactly when pane.newStep does, so the title can be
    // read without another test.
    if (newStep_) newStep_->field().setText(pane.newStep->title);

    if (!pane.newStep && !add_) {
        add_ = std::make_unique<AddStepRow>(todos_, host_);
        arrive(*add_);
    } else if (pane.newStep && add_) {
        takeOut(std::move(add_));
    }
    if (add_) add_->setDropTarget(dropTarget == std::string(kEndTarget));

    // Moved, not rebuilt, so a field keeps the keyboard while its row changes place; rows already
    // in order are left alone, since each move tells assistive technologies of new children.
    std::vector<Gtk::Widget*> wanted;
    for (const std::string& id : order) {
        // Each step got a row in the loop above, so the lookup finds one for every other id in the
        // order.
        wanted.push_back(id == kNewStepID ? static_cast<Gtk::Widget*>(newStep_.get()) : rows_.at(id).get());
    }
    if (add_) wanted.push_back(add_.get());
    // Inserting after a null sibling puts the item first, and each next item follows the one
    // before. Rows that are fading out are not in either list and end up behind the wanted ones.
    if (items() != wanted) {
        Gtk::Widget* previous = nullptr;
        for (Gtk::Widget* item : wanted) {
            gtk_widget_insert_after(item->gobj(), gobj(), previous ? previous->gobj() : nullptr);
            previous = item;
        }
    }
    order_ = std::move(order);
    // Needed even if no size changed: two rows of equal height that swap places still have to
    // slide, and the allocation is where that starts.
    queue_allocate();

    label_ = progress ? "Steps, " + *progress + " done" : "Steps";
    labelStepWidget(*this, label_);
}

// The children in display order, without those fading out. The result is a separate list, so
// callers may detach or reorder children while going through it.
std::vector<Gtk::Widget*> TodoPaneSteps::items() const {
    std::vector<Gtk::Widget*> shown;
    for (auto* child = const_cast<TodoPaneSteps*>(this)->get_first_child(); child; child = child->get_next_sibling()) {
        const bool leaving = std::ranges::any_of(leaving_, [&](const auto& row) { return row->widget.get() == child; });
        if (!leaving) shown.push_back(child);
    }
    return shown;
}

TodoPaneSteps::Play& TodoPaneSteps::playOf(Gtk::Widget& item) {
    // Keyed by the widget's address, so an entry must be erased before its widget dies. Otherwise
    // a later widget at the same address would take over its position and opacity animation.
    auto& play = plays_[&item];
    if (!play) play = std::make_unique<Play>(*this, item);
    return *play;
}

// Takes ownership. The item either dies when this returns or lives on in leaving_ until its fade
// ends.
void TodoPaneSteps::takeOut(std::unique_ptr<Gtk::Widget> item) {
    releaseStepKeyboard(*item);
    double top = 0;
    double offset = 0;
    bool placed = false;
    // Position and offset are read before the entry is erased. Erasing it also stops the old fade
    // from setting the opacity against the new one.
    if (const auto found = plays_.find(item.get()); found != plays_.end()) {
        placed = found->second->top.has_value();
        top = found->second->top.value_or(0);
        offset = found->second->offset.value();
        plays_.erase(found);
    }
    // A fade needs an animated change, a known place and an item on screen. If one is missing, the
    // row is detached and goes at once.
    if (!pendingMove_ || !placed || !item->get_mapped()) {
        item->unparent();
        return;
    }
    // Out of reach while it fades: no pointer, keyboard or screen reader finds it.
    item->set_can_target(false);
    item->set_focusable(false);
    gtk_accessible_update_state(GTK_ACCESSIBLE(item->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    // Read before the item is moved into its Leaving. They are the last allocated size, which the
    // row keeps although the layout no longer counts it.
    const int width = item->get_width();
    const int height = item->get_height();
    // A row laid out at 64 but shown 20 higher in the middle of a slide has the offset -20, and so
    // fades at 44, where it was seen.
    auto& leaving = leaving_.emplace_back(std::make_unique<Leaving>(*this, std::move(item), top + offset, width, height));
    leaving->fade.animate(0, pendingMove_);
}

void TodoPaneSteps::dropFinishedLeaving() {
    // Several fades may end together and queue several calls: the first one clears all finished
    // rows and the others find nothing. A row is detached before erasing destroys it.
    std::erase_if(leaving_, [](const std::unique_ptr<Leaving>& row) {
        if (row->fade.value() > 0 || row->fade.isAnimating()) return false;
        row->widget->unparent();
        return true;
    });
    queue_allocate();
}

bool TodoPaneSteps::isMoving() const {
    if (!leaving_.empty()) return true;
    return std::ranges::any_of(plays_, [](const auto& entry) {
        return entry.second->offset.isAnimating() || entry.second->fade.isAnimating();
    });
}

TodoPaneSteps::ItemMotion TodoPaneSteps::motionOf(const Gtk::Widget& item) const {
    const auto found = plays_.find(&item);
    // An item that was never allocated or faded in has no Play and reports the default motion.
    if (found == plays_.end()) return {};
    const Play& play = *found->second;
    return {play.offset.value(), play.offset.target(), play.fade.value(), play.fade.target()};
}

// The titles wrap, so the height depends on the width given.
Gtk::SizeRequestMode TodoPaneSteps::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void TodoPaneSteps::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
    // One under another: as wide as the widest, as high as all of them; rows fading out take no room.
    minimum = 0;
    natural = 0;
    minimumBaseline = -1;
    naturalBaseline = -1;
    for (Gtk::Widget* item : items()) {
        if (!item->get_visible()) continue;
        int itemMinimum = 0;
        int itemNatural = 0;
        int ignored = 0;
        // Only a height is asked for under a given width; the width is measured without a limit.
        item->measure(orientation, orientation == Gtk::Orientation::VERTICAL ? forSize : -1, itemMinimum, itemNatural,
                      ignored, ignored);
        // Two rows 32 and 52 high and 300 and 420 wide ask for a height of 84 and a width of 420.
        if (orientation == Gtk::Orientation::VERTICAL) {
            minimum += itemMinimum;
            natural += itemNatural;
        } else {
            minimum = std::max(minimum, itemMinimum);
            natural = std::max(natural, itemNatural);
        }
    }
}

void TodoPaneSteps::size_allocate_vfunc(int width, int height, int) {
    struct Placement {
        Gtk::Widget* item;
        int minimum;
        int natural;
    };
    std::vector<Placement> placements;
    int naturalSum = 0;
    for (Gtk::Widget* item : items()) {
        if (!item->get_visible()) continue;
        Placement placement{item, 0, 0};
        int ignored = 0;
        item->measure(Gtk::Orientation::VERTICAL, width, placement.minimum, placement.natural, ignored, ignored);
        naturalSum += placement.natural;
        placements.push_back(placement);
    }
    // All or nothing: with natural heights of 40 and 60 in a height of 90, every row gets its
    // minimum rather than a share of what is left.
    const bool fitsNatural = naturalSum <= height;
    allocating_ = true;
    // Taken out at once, so a move starts in one allocation only. Later passes, such as those
    // queued by each animation tick, just apply the current offsets.
    const std::optional<Animation> move = std::exchange(pendingMove_, std::nullopt);
    double top = 0;
    for (const Placement& placement : placements) {
        Play& play = playOf(*placement.item);
        // A change of the items slides each row from where it was shown to its new place.
        if (move && play.top && *play.top != top) {
            // A row laid out at 40 with an offset of 10 was seen at 50. If its new place is 72,
            // the offset is set to -22, which still shows it at 50, and then runs to 0. A row with
            // no earlier top doesn't slide.
            play.offset.animate(*play.top + play.offset.value() - top, std::nullopt);
            play.offset.animate(0, move);
        }
        play.top = top;
        const int itemHeight = fitsNatural ? placement.natural : placement.minimum;
        const graphene_point_t point{0, static_cast<float>(top + play.offset.value())};
        // The allocation takes over the transform, so it is not released here. The offset lies in
        // the transform alone and doesn't affect the size.
        gtk_widget_allocate(placement.item->gobj(), width, itemHeight, -1, gsk_transform_translate(nullptr, &point));
        // Adds the height without the offset, so one row's slide never shifts the places of those
        // below it.
        top += itemHeight;
    }
    allocating_ = false;
    // Fading rows are still children and need an allocation too. They get their old place and size
    // and may overlap the rows that close the gap.
    for (const auto& leaving : leaving_) {
        const graphene_point_t point{0, static_cast<float>(leaving->top)};
        gtk_widget_allocate(leaving->widget->gobj(), leaving->width, leaving->height, -1,
                            gsk_transform_translate(nullptr, &point));
    }
}

// Null when the field is not on show. The pointer stays good only while its row does, so look it
// up again after a show.
PaneTextField* TodoPaneSteps::field(const TodoPaneState::Field& field) {
    if (field == TodoPaneState::Field::newStep()) return newStep_ ? &newStep_->field() : nullptr;
    if (const std::string* id = field.stepID()) {
        const auto found = rows_.find(*id);
        return found != rows_.end() ? &found->second->field() : nullptr;
    }
    return nullptr;
}

// The reverse of field: finds which field a focused widget lies in. Anything else in the section,
// such as a check or the add row, gives none.
std::optional<TodoPaneState::Field> TodoPaneSteps::fieldOf(Gtk::Widget* widget) const {
    if (!widget) return std::nullopt;
    const auto within = [&](const PaneTextField& field) {
        return widget == &field || widget->is_ancestor(const_cast<PaneTextField&>(field));
    };
    if (newStep_ && within(newStep_->field())) return TodoPaneState::Field::newStep();
    for (const auto& [id, row] : rows_) {
        if (within(row->field())) return TodoPaneState::Field::step(id);
    }
    return std::nullopt;
}

TodoPaneSteps::StepRow* TodoPaneSteps::row(const std::string& id) {
    const auto found = rows_.find(id);
    return found != rows_.end() ? found->second.get() : nullptr;
}

// The steps and, if open, the new-step field, in the order last shown. The add row and the rows
// fading out are not included.
std::vector<std::string> TodoPaneSteps::itemIDs() const { return order_; }

}  // namespace velmo
