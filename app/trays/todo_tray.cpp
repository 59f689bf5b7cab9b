/*
 * Shows the to-do tray as a view over InboxModel: a panel with two text fields, a hint line,
 * option rows and a key bar. Typing, field focus, hovering and row clicks go to the model, and
 * refresh() then draws the widgets again from the tray state the model holds. That state belongs
 * to a list the model may swap, so the subscriptions to the list are renewed with it. The keyboard
 * can pass between fields and rows, and the model is told when a row gains or loses it.
 */
#include "app/trays/todo_tray.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/root.h>
#include <gtkmm/eventcontrollermotion.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "app/design/key_hint.hpp"
#include "app/design/text_fonts.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/triage_option_row.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr double kTodoRowRadius = 18;
constexpr int kTodoHintSides = 12;
constexpr int kTodoHintAbove = 4;
constexpr int kTodoKeyBarSides = 8;
constexpr int kTodoKeyBarHeight = 28;

const std::optional<TodoTrayState>& noTodoTrayState() {
    static const std::optional<TodoTrayState> none;
    return none;
}

// A missing list and a list without a tray state both come back as an empty optional, so callers
// need one test. With a list, the reference points into that list and must not be kept past it.
const std::optional<TodoTrayState>& todoTrayStateOf(const InboxModel& model) {
    const auto& list = model.todos.get();
    return list ? list->tray.get() : noTodoTrayState();
}

// The Title field shows, and may have kept the keyboard, only when one to-do is meant.
bool namesSingleTodo(const std::optional<TodoTrayState>& state) { return state && state->subject.namesSingleTodo(); }

// Tells the model which field the keyboard entered, however it got there. grab_focus_vfunc() reads
// the field back from the tray state.
void addTodoFieldFocus(TrayField& field, const std::weak_ptr<InboxModel>& weak, TodoTrayState::Field which) {
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect([weak, which] {
        if (const auto model = weak.lock()) model->setTodoTrayFocus(which);
    });
    field.entry().add_controller(focus);
}

}  // namespace

// The words beside the Return key cap. An existing to-do gives "Save"; threads are counted from
// two up, so three threads give "Add 3" while a single one gives plain "Add", as does an empty
// state.
std::string TodoTray::actionNameFor(const std::optional<TodoTrayState>& state) {
    if (!state) return "Add";
    if (std::holds_alternative<TodoTrayState::Existing>(state->subject.value)) return "Save";
    if (const auto* threads = std::get_if<TodoTrayState::Threads>(&state->subject.value);
        threads && threads->threads.size() > 1) {
        return "Add " + std::to_string(threads->threads.size());
    }
    return "Add";
}

TodoTray::TodoTray(std::shared_ptr<InboxModel> model)
    : Glib::ObjectBase("VelmoTodoTray"), model_(std::move(model)) {
    set_focusable(true);
    const std::weak_ptr<InboxModel> weak = model_;
    titleField_ = std::make_unique<TrayField>(Words::titlePlaceholder, Words::title, [weak](std::string text) {
        if (const auto held = weak.lock()) held->setTodoTrayTitle(text);
    });
    whenField_ = std::make_unique<TrayField>(Words::whenPlaceholder, Words::when, [weak](std::string text) {
        if (const auto held = weak.lock()) held->setTodoTrayWhenText(text);
    });
    addTodoFieldFocus(*titleField_, weak, TodoTrayState::Field::title);
    addTodoFieldFocus(*whenField_, weak, TodoTrayState::Field::when);

    hint_.set_wrap(true);
    hint_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    hint_.set_xalign(0);
    hint_.set_margin_start(kTodoHintSides);
    hint_.set_margin_end(kTodoHintSides);
    hint_.set_margin_top(kTodoHintAbove);
    hint_.set_margin_bottom(kTodoHintAbove);
    applyTextStyle(hint_, TextStyle::metadata);
    hint_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));

    // The key bar repeats what the window's keys do; assistive technologies hear the rows instead.
    auto enter = std::make_unique<KeyHint>(Words::returnKey, KeyHint::Style::chip);
    auto escape = std::make_unique<KeyHint>(Words::escapeKey, KeyHint::Style::chip);
    auto gap = std::make_unique<Gtk::Box>();
    gap->set_hexpand(true);
    // The gap takes all spare width and keeps at least 16, which pushes the Escape cap to the far
    // end and holds it clear of the action's words.
    gap->set_size_request(16, -1);
    applyTextStyle(action_, TextStyle::metadata);
    action_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(enter.get()), static_cast<Gtk::Widget*>(&action_),
                              static_cast<Gtk::Widget*>(gap.get()), static_cast<Gtk::Widget*>(escape.get())}) {
        part->set_valign(Gtk::Align::CENTER);
        keyBar_.append(*part);
    }
    // The caps and the gap are locals, so keyBarParts_ takes them over to keep them alive while
    // the bar shows them; action_ is a member and needs no such keeping. Moving the pointers
    // leaves the widgets themselves in place.
    keyBarParts_.push_back(std::move(enter));
    keyBarParts_.push_back(std::move(gap));
    keyBarParts_.push_back(std::move(escape));
    keyBar_.set_margin_start(kTodoKeyBarSides);
    keyBar_.set_margin_end(kTodoKeyBarSides);
    keyBar_.set_margin_top(4);
    keyBar_.set_size_request(-1, kTodoKeyBarHeight);
    gtk_accessible_update_state(GTK_ACCESSIBLE(keyBar_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);

    auto column = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    // A plain pointer taken before trayPanel() is given the box; the destructor empties the column
    // through it.
    column_ = column.get();
    column_->set_halign(Gtk::Align::FILL);
    column_->append(*titleField_);
    column_->append(*whenField_);
    column_->append(hint_);
    column_->append(rowsBox_);
    column_->append(keyBar_);
    panel_ = trayPanel(std::move(column), model_->todoTrayTitle(), width);
    // A typed day's option ("Today 1:45 PM" beside its date) may need more than the width.
    panel_->widensForContent();
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   model_->todoTrayTitle().c_str(), -1);
    setChild(panel_.get());

    motion_ = Gtk::EventControllerMotion::create();
    motion_->signal_motion().connect([this](double x, double y) {
        // In the window's coordinates, so a panel that moves under a still pointer is no move.
        Gtk::Widget* root = dynamic_cast<Gtk::Widget*>(panel_->get_root());
        // Starts as the panel's own coordinates, which stand if there is no root. With the panel
        // at (100, 50), a pointer at (10, 20) in it becomes (110, 70). If the panel then slides
        // down by 8, the pointer reads (10, 12) in the panel but still (110, 70) in the window, so
        // it has not moved.
        double rootX = x;
        double rootY = y;
        if (root) panel_->translate_coordinates(*root, x, y, rootX, rootY);
        pointerAt(Point{rootX, rootY});
    });
    panel_->add_controller(motion_);

    movesSubscription_ = model_->trays.trayKeyboardMoves.subscribe([this] { keyboardToHighlight(); });
    // A swapped list brings its own tray and book, so those subscriptions are renewed before the
    // redraw.
    listSubscription_ = model_->todos.subscribe([this] {
        observeList();
        refresh();
    });
    observeList();
    refresh();
}

TodoTray::~TodoTray() {
    // The subscriptions capture this, so they end before any widget goes. The key bar and the
    // column are then emptied while the panel still holds the column, since the fields, labels and
    // rows in them belong to this object and not to the box. The panel itself is let go last.
    movesSubscription_ = {};
    listSubscription_ = {};
    traySubscription_ = {};
    bookSubscription_ = {};
    while (Gtk::Widget* child = keyBar_.get_first_child()) keyBar_.remove(*child);
    keyBarParts_.clear();
    while (Gtk::Widget* child = column_->get_first_child()) column_->remove(*child);
    setChild(nullptr);
}

// Ties the tray and book subscriptions to the list the model has now. The old ones are dropped
// before the test for a list, so nothing stays tied to a former list when there is no new one.
void TodoTray::observeList() {
    traySubscription_ = {};
    bookSubscription_ = {};
    const auto& list = model_->todos.get();
    if (!list) return;
    traySubscription_ = list->tray.subscribe([this] { refresh(); });
    // An existing to-do's options name it current by its due day, which a store change may move.
    bookSubscription_ = list->book.subscribe([this] { refresh(); });
}

// Passes focus given to the tray on to a field. A focus remembered as title counts only while the
// title field is shown, because a hidden entry cannot take the keyboard; every other case, an
// empty state included, goes to the when field.
bool TodoTray::grab_focus_vfunc() {
    const auto& state = todoTrayStateOf(*model_);
    if (namesSingleTodo(state) && state->focus == TodoTrayState::Field::title) {
        titleField_->takeKeyboard();
    } else {
        whenField_->takeKeyboard();
    }
    return true;
}

void TodoTray::keyboardToHighlight() {
    const auto& state = todoTrayStateOf(*model_);
    // A widget outside a window cannot take focus, and without a state there are no texts to
    // remember below.
    if (get_root() == nullptr || !state) return;
    for (const auto& row : rows_.rows()) {
        if (!row->isHighlighted()) continue;
        row->takeKeyboard();
        // Both texts are remembered as the row takes the keyboard. refresh() compares them with
        // the state to tell typing from other changes.
        titleAtStep_ = state->title;
        whenAtStep_ = state->whenText;
        // Must follow takeKeyboard(). When the keyboard steps from one row to the next, the first
        // row's leave handler sends false, and this true then stands; in the other order the model
        // would end on false with a row still holding the keyboard.
        model_->trays.todoRowHoldsKeyboard(true);
    }
}

bool TodoTray::rowHasKeyboard() const {
    return std::any_of(rows_.rows().begin(), rows_.rows().end(), [](const auto& row) { return row->has_focus(); });
}

void TodoTray::refresh() {
    const auto& state = todoTrayStateOf(*model_);
    // Typed while a row held the keyboard (the model types for the field then), the text takes it
    // back to its field before the rows it changes go, and the keyboard with them.
    if (state && rowHasKeyboard() && (state->title != titleAtStep_ || state->whenText != whenAtStep_)) {
        // The when text is tested first, so it wins if both differ. With whenAtStep_ "to" and a
        // state of "tom", the when field shows "tom" and takes the keyboard; if only the title
        // differs, the title field does.
        TrayField& typedInto = state->whenText != whenAtStep_ ? *whenField_ : *titleField_;
        typedInto.show(state->whenText != whenAtStep_ ? state->whenText : state->title);
        typedInto.takeKeyboard();
    }
    const std::string heading = model_->todoTrayTitle();
    // Refreshes also come with typing, so the labels are touched only when the heading really
    // differs.
    if (panel_->label() != heading) {
        panel_->setLabel(heading);
        // The tray itself takes the keyboard while no field has it: heard by the same heading.
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, heading.c_str(), -1);
    }
    titleField_->set_visible(namesSingleTodo(state));
    titleField_->show(state ? state->title : "");
    whenField_->show(state ? state->whenText : "");
    const auto& list = model_->todos.get();
    // Judging the text takes both a list and a state; if either is missing there is no problem to
    // show, and the hint is emptied and hidden.
    const std::optional<std::string> problem = list && state ? list->whenError(*state) : std::nullopt;
    hint_.set_text(problem.value_or(""));
    hint_.set_visible(problem.has_value());
    action_.set_text(actionNameFor(state));
    refreshRows();
}

void TodoTray::hoverRow(int index) {
    // A row that comes under a resting pointer does not take the highlight.
    if (pointer_.hasMoved) model_->trays.highlightTrayOption(index);
}

void TodoTray::refreshRows() {
    const auto& state = todoTrayStateOf(*model_);
    std::vector<TriageOption> options;
    for (const TodoWhenOption& option : model_->todoTrayOptions()) {
        // The option that is current shows Words::current in place of its own detail; the others
        // keep theirs.
        options.push_back({.id = option.id,
                           .title = option.title,
                           .detail = option.isCurrent ? std::optional<std::string>(Words::current) : option.detail});
    }
    // Without a state, -1 stands for no highlighted row.
    const int highlight = state ? state->highlight : -1;
    const std::weak_ptr<InboxModel> weak = model_;
    // The place given as at is fixed in both callbacks, so a click or a hover names an option by
    // its position and not by its id. A row is right only while its option keeps that position.
    rows_.show(std::move(options), highlight, [this, weak](TriageOption option, int at, bool isHighlighted) {
        auto row = std::make_unique<TriageOptionRow>(
            std::move(option), isHighlighted, true, kTodoRowRadius,
            [weak, at] {
                if (const auto held = weak.lock()) held->saveTodoTray(at);
            },
            [this, at] { hoverRow(at); });
        // A row giving up the keyboard (to a field, the panel, or the next row, which tells its
        // own taking after) ends the typing on the field's behalf.
        auto focus = Gtk::EventControllerFocus::create();
        focus->signal_leave().connect([weak] {
            if (const auto held = weak.lock()) held->trays.todoRowHoldsKeyboard(false);
        });
        row->add_controller(focus);
        return row;
    });
}

// Gives null for every tray that is not a to-do tray. Nothing else is read from the tray value:
// the widget takes its state from the model.
std::unique_ptr<Gtk::Widget> makeTodoTray(const std::shared_ptr<InboxModel>& model, const InboxTray& tray) {
    if (!std::holds_alternative<InboxTray::Todo>(tray.value)) return nullptr;
    return std::make_unique<TodoTray>(model);
}

}  // namespace velmo
