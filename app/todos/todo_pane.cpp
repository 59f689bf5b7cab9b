#include "app/todos/todo_pane.hpp"

#include <adwaita.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/root.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "app/design/hover_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/command_action_name.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/todos/pane_chip_label.hpp"
#include "app/todos/todo_note_editor.hpp"
#include "app/todos/todo_pane_mail_block.hpp"
#include "app/todos/todo_pane_menu.hpp"
#include "app/todos/todo_pane_steps.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/icon.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr int kPaneBand = 52;
constexpr int kPaneBottomInset = 72;
constexpr int kColumnWidth = 696;
constexpr double kChipIconSide = 16;
constexpr const char* kTitleFieldClass = "velmo-todo-title-field";
constexpr const char* kNoteLabel = "Add a note";

// Only what changed is told: every update of an accessible property reaches the screen reader as
// an event, and the pane is shown again at every change of the list.
void describePaneControl(Gtk::Widget& widget, const std::string& label, const std::string& hint) {
    const std::string told = label + '\n' + hint;
    const auto* before = static_cast<const std::string*>(g_object_get_data(G_OBJECT(widget.gobj()), "velmo-told"));
    if (before && *before == told) return;
    g_object_set_data_full(G_OBJECT(widget.gobj()), "velmo-told", new std::string(told),
                           [](gpointer data) { delete static_cast<std::string*>(data); });
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hint.c_str(), -1);
}

// A chip of the header: the bare button around a pane chip of an icon and a text.
std::unique_ptr<StyledButton> makePaneChip(PaneChipLabel& label, SymbolView& icon, Gtk::Label& text) {
    label.append(icon);
    text.set_single_line_mode(true);
    text.set_ellipsize(Pango::EllipsizeMode::END);
    label.append(text);
    auto chip = std::make_unique<StyledButton>(BareButtonStyle{8, PressSize::regular, 0}, label);
    chip->set_valign(Gtk::Align::CENTER);
    return chip;
}

// A click runs the window's command for the pane's to-do. The chip is not bound to the command's
// action: it would turn insensitive whenever a tray opens over the pane (the command waits while
// one is open), which drops the keyboard from the chip that opened the tray, so the tray found no
// holder to give it back to on closing.
void runsCommand(StyledButton& chip, ShortcutAction action) {
    chip.signalClicked().connect([&chip, name = commandActionName(action)] {
        (void)gtk_widget_activate_action(GTK_WIDGET(chip.button().gobj()), name.c_str(), nullptr);
    });
}

}  // namespace

// The content.

TodoPaneContent::TodoPaneContent(std::weak_ptr<InboxModel> inbox, std::shared_ptr<TodoListModel> todos,
                                 const TodoEntry& entry)
    : Glib::ObjectBase("VelmoTodoPaneContent"),
      Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      inbox_(std::move(inbox)),
      todos_(std::move(todos)),
      id_(entry.todo.id),
      focus_(todos_->presentation(entry).title),
      seenTitle_(focus_.titleDraft()) {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "To-do", -1);
    set_hexpand(true);
    set_vexpand(true);

    band_.set_size_request(-1, kPaneBand);
    append(band_);
    useSubtleScroller(scroller_);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    nameScroller(scroller_, "To-do details");
    scroller_.set_vexpand(true);
    append(scroller_);

    // The column: at most 696 wide, centred, 24 in from the leading edge and 28 from the trailing one.
    column_.set_margin_start(24);
    column_.set_margin_end(24);
    column_.set_margin_top(24);
    column_.set_margin_bottom(32 + kPaneBottomInset);
    GtkWidget* clamp = adw_clamp_new();
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), kColumnWidth);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(clamp), kColumnWidth);
    adw_clamp_set_child(ADW_CLAMP(clamp), GTK_WIDGET(column_.gobj()));
    gtk_widget_set_margin_start(clamp, 24);
    gtk_widget_set_margin_end(clamp, 28);
    gtk_scrolled_window_set_child(scroller_.gobj(), clamp);

    const TodoKeys& keys = TodoKeys::shared();

    // The title.
    title_ = std::make_unique<PaneTextField>(TextStyle::threadSubject, kTitleFieldClass, "What to do", "Title");
    title_->setText(focus_.titleDraft());
    title_->onType = [this](const std::string& text) { focus_.typeTitle(text); };
    title_->onSubmit = [this] { leaveTitle(false); };
    title_->onCancel = [this] { leaveTitle(true); };
    gtk_accessible_update_property(GTK_ACCESSIBLE(title_->view().gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   ("Key " + keys.reply + " edits it").c_str(), -1);
    header_.append(*title_);

    // The chips.
    doneIcon_ = std::make_unique<SymbolView>(Icon::todo, kChipIconSide, false);
    doneLabel_ = std::make_unique<PaneChipLabel>(false);
    done_ = makePaneChip(*doneLabel_, *doneIcon_, doneText_);
    // The pane's to-do is the one the keys act on: the selected one of the place.
    runsCommand(*done_, ShortcutAction::toggleTodoDone);
    // It reads as what it is, the to-do's done mark, checked once the to-do is done.
    g_object_set(done_->button().gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_CHECKBOX, nullptr);
    doneHint_ = hoverHint(*done_, {"Done", std::nullopt, keys.toggleDone, HorizontalEdge::trailing});
    controls_.append(*done_);

    whenIcon_ = std::make_unique<SymbolView>(Icon::today, kChipIconSide, false);
    whenLabel_ = std::make_unique<PaneChipLabel>(false);
    when_ = makePaneChip(*whenLabel_, *whenIcon_, whenText_);
    runsCommand(*when_, ShortcutAction::todoWhen);
    whenHint_ = hoverHint(*when_, {"When", std::nullopt, keys.when, HorizontalEdge::trailing});
    controls_.append(*when_);
    header_.append(controls_);

    applyTextStyle(failure_, TextStyle::metadata);
    failure_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::danger));
    failure_.set_text("Not saved");
    failure_.set_xalign(0);
    failure_.set_visible(false);
    header_.append(failure_);
    column_.append(header_);
    menu_ = std::make_unique<TodoPaneMenu>(header_, inbox_);

    // The note.
    note_ = std::make_unique<TodoNoteEditor>(TodoNoteEditor::Content{.label = kNoteLabel});
    hearThroughContent(noteArea_);
    noteArea_.set_child(*note_);
    notePlaceholder_.set_text(kNoteLabel);
    applyTextStyle(notePlaceholder_, TextStyle::body);
    notePlaceholder_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    notePlaceholder_.set_halign(Gtk::Align::START);
    notePlaceholder_.set_valign(Gtk::Align::START);
    notePlaceholder_.set_margin_top(4);
    notePlaceholder_.set_can_target(false);
    gtk_accessible_update_state(GTK_ACCESSIBLE(notePlaceholder_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    noteArea_.add_overlay(notePlaceholder_);
    column_.append(noteArea_);

    // The steps.
    steps_ = std::make_unique<TodoPaneSteps>(
        todos_, TodoPaneStepsHost{
                    .stepText = [this](const Todo& step) { return focus_.stepText(step); },
                    .typeStep = [this](const Todo& step, const std::string& text) { focus_.typeStep(step, text); },
                    .submitStep = [this](const Todo& step) { apply(focus_.submitStep(step)); },
                    .cancelStep =
                        [this](const Todo& step) {
                            const auto calls = focus_.cancelStep(step.id, model());
                            if (PaneTextField* field = steps_->field(TodoPaneState::Field::step(step.id))) {
                                field->setText(step.title.value_or(""));
                            }
                            apply(calls);
                            placeKeyboard();
                        },
                    .setDropTarget = [this](std::optional<std::string> target) { setDropTarget(std::move(target)); },
                });
    column_.append(*steps_);

    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(todos_->book.subscribe(changed));
    subscriptions_.push_back(todos_->pane.subscribe(changed));
    subscriptions_.push_back(todos_->threads.subscribe(changed));
    subscriptions_.push_back(todos_->failedIDs.subscribe(changed));
    subscriptions_.push_back(todos_->today.subscribe(changed));
    rootChanged_ = connect_property_changed("root", [this] { followRoot(); });
    followRoot();
    refresh();
}

TodoPaneContent::~TodoPaneContent() {
    subscriptions_.clear();
    // The clamp is the toolkit's: it lets go of the column before the column goes.
    gtk_scrolled_window_set_child(scroller_.gobj(), nullptr);
    rootChanged_.disconnect();
    forgetRoot();
    menu_.reset();
    doneHint_.reset();
    whenHint_.reset();
    mailHint_.reset();
}

TodoPaneFocus::Model TodoPaneContent::model() const {
    const TodoPaneState& pane = todos_->pane.get();
    const std::optional<TodoEntry> entry = todos_->entry(id_);
    return {.title = entry ? todos_->presentation(*entry).title : seenTitle_,
            .editing = pane.editing,
            .newStep = pane.newStep};
}

void TodoPaneContent::refresh() {
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    bool placesKeyboard = false;
    do {
        refreshAgain_ = false;
        const std::optional<TodoEntry> entry = todos_->entry(id_);
        if (!entry) break;
        const TodoRowPresentation presentation = todos_->presentation(*entry);
        const std::vector<Todo> steps = todos_->steps(id_);
        const TodoPaneState pane = todos_->pane.get();
        const TodoKeys& keys = TodoKeys::shared();

        // Reaction 2: a stored title that changed reaches the draft unless the field is being typed in.
        if (presentation.title != seenTitle_) {
            seenTitle_ = presentation.title;
            focus_.titleChanged(presentation.title);
        }
        if (focus_.focus() != TodoPaneState::Field::title()) title_->setText(focus_.titleDraft());
        title_->setTextColour(presentation.isDone ? ColorToken::textTertiary : ColorToken::textPrimary);

        const bool done = presentation.isDone;
        doneIcon_->setSymbol(Icon::todo, done);
        doneText_.set_text(done ? "Done" : "Open");
        doneHint_->setContent({done ? "Open again" : "Done", std::nullopt, keys.toggleDone, HorizontalEdge::trailing});
        describePaneControl(done_->button(), done ? "Done" : "Open",
                 (done ? "Open again, key " : "Mark done, key ") + keys.toggleDone);
        gtk_accessible_update_state(GTK_ACCESSIBLE(done_->button().gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                    done ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
        const std::string when = todos_->whenText(entry->todo).value_or("No date");
        whenText_.set_text(when);
        describePaneControl(when_->button(), "When, " + when, "Key " + keys.when);
        const std::optional<TodoListModel::MailLine> line = todos_->mailLine(*entry);
        showMailChip(line ? std::optional(line->text) : std::nullopt, line && line->isMissing);
        failure_.set_visible(todos_->failedIDs->contains(id_));

        const std::string noteText = entry->todo.note.value_or("");
        note_->update({.text = noteText,
                       .label = kNoteLabel,
                       .wantsFocus = pane.editing == TodoPaneState::Field::note(),
                       .onChange = [this](const std::string& text) { todos_->updateNote(id_, text); },
                       .onBegin = [this] { todos_->beginNoteEditing(id_); },
                       .onEnd = [this] { todos_->endNoteEditing(id_); }});
        notePlaceholder_.set_visible(noteText.empty());

        // Reaction 3: the model moved the editing (and once on first show).
        if (!seenEditing_ || *seenEditing_ != pane.editing) {
            seenEditing_ = pane.editing;
            const auto calls = focus_.editingChanged(steps, model());
            placesKeyboard = pane.editing != TodoPaneState::Field::note();
            steps_->show(steps, pane, focus_.focus(), dropTarget_, todos_->book->stepProgress(id_));
            apply(calls);
        } else {
            steps_->show(steps, pane, focus_.focus(), dropTarget_, todos_->book->stepProgress(id_));
        }

        if (const std::optional<TodoPaneMail> mail = todos_->paneMail(*entry)) {
            if (!mailBlock_) {
                mailBlock_ = std::make_unique<TodoPaneMailBlock>(*mail, todos_);
                column_.append(*mailBlock_);
            } else {
                mailBlock_->show(*mail);
            }
        } else if (mailBlock_) {
            column_.remove(*mailBlock_);
            mailBlock_.reset();
        }
    } while (refreshAgain_);
    refreshing_ = false;
    if (placesKeyboard) placeKeyboard();
}

void TodoPaneContent::showMailChip(const std::optional<std::string>& text, bool isMissing) {
    if (!text) {
        if (mail_) controls_.remove(*mail_);
        mailHint_.reset();
        mail_.reset();
        mailLabel_.reset();
        mailIcon_.reset();
        mailMissing_.reset();
        return;
    }
    // A missing mail's chip is drawn quiet, which the chip takes when it is made.
    if (!mail_ || mailMissing_ != isMissing) {
        if (mail_) controls_.remove(*mail_);
        mailHint_.reset();
        mail_.reset();
        mailIcon_ = std::make_unique<SymbolView>(Icon::mail, kChipIconSide, false);
        mailLabel_ = std::make_unique<PaneChipLabel>(isMissing);
        mail_ = makePaneChip(*mailLabel_, *mailIcon_, mailText_);
        // It gives way first when the row is narrow.
        mail_->set_hexpand(false);
        mailText_.set_width_chars(1);
        mail_->signalClicked().connect([this] { todos_->openPaneMail(); });
        mailHint_ = hoverHint(*mail_, {"Open mail", std::nullopt, TodoKeys::shared().expandThread,
                                       HorizontalEdge::trailing},
                              !isMissing);
        mail_->set_sensitive(!isMissing);
        controls_.append(*mail_);
        mailMissing_ = isMissing;
    }
    mailText_.set_text(*text);
    describePaneControl(mail_->button(), "From " + *text, isMissing ? "" : "Opens the mail, key Shift Enter");
}

std::optional<TodoPaneState::Field> TodoPaneContent::fieldOf(Gtk::Widget* widget) const {
    if (!widget) return std::nullopt;
    if (widget == &title_->view() || widget->is_ancestor(*title_)) return TodoPaneState::Field::title();
    return steps_->fieldOf(widget);
}

PaneTextField* TodoPaneContent::field(const TodoPaneState::Field& field) {
    if (field == TodoPaneState::Field::title()) return title_.get();
    return steps_->field(field);
}

void TodoPaneContent::apply(const std::vector<TodoPaneFocus::Call>& calls) {
    if (calls.empty()) return;
    // The model's answers are shown once all the calls are made, never half-way.
    const bool outermost = !refreshing_;
    refreshing_ = true;
    applyTodoPaneCalls(*todos_, id_, calls);
    if (outermost) {
        refreshing_ = false;
        refresh();
    } else {
        refreshAgain_ = true;
    }
}

void TodoPaneContent::placeKeyboard() {
    auto* root = get_root();
    if (!root) return;
    Gtk::Widget* holder = rootFocus(root);
    if (const std::optional<TodoPaneState::Field>& wanted = focus_.focus()) {
        PaneTextField* target = field(*wanted);
        if (target && fieldOf(holder) != wanted) target->view().grab_focus();
        return;
    }
    // No field: the keyboard leaves the pane's fields, and the window's keys reach the pane.
    if (fieldOf(holder)) gtk_root_set_focus(root->gobj(), nullptr);
}

void TodoPaneContent::leaveTitle(bool cancelled) {
    if (cancelled) {
        const auto calls = focus_.cancelTitle(seenTitle_, model());
        title_->setText(focus_.titleDraft());
        apply(calls);
    }
    if (auto* root = get_root()) gtk_root_set_focus(root->gobj(), nullptr);
}

void TodoPaneContent::windowFocusChanged() {
    auto* root = get_root();
    const std::optional<TodoPaneState::Field> now = fieldOf(rootFocus(root));
    if (now == focus_.focus()) return;
    apply(focus_.focusChanged(now, model()));
    // A field left with an unchanged title shows what is stored now.
    if (focus_.focus() != TodoPaneState::Field::title()) title_->setText(focus_.titleDraft());
}

void TodoPaneContent::followRoot() {
    auto* root = get_root();
    GObject* now = root ? G_OBJECT(root->gobj()) : nullptr;
    if (now == watchedRoot_) return;
    forgetRoot();
    watchedRoot_ = now;
    if (!now) return;
    // A window finalised first clears the pointer, so nothing disconnects from it later.
    g_object_add_weak_pointer(now, reinterpret_cast<gpointer*>(&watchedRoot_));
    focusWatch_ = g_signal_connect_swapped(
        now, "notify::focus-widget", G_CALLBACK(+[](TodoPaneContent* self) { self->windowFocusChanged(); }), this);
}

void TodoPaneContent::forgetRoot() {
    if (!watchedRoot_) return;
    g_signal_handler_disconnect(watchedRoot_, focusWatch_);
    g_object_remove_weak_pointer(watchedRoot_, reinterpret_cast<gpointer*>(&watchedRoot_));
    watchedRoot_ = nullptr;
    focusWatch_ = 0;
}

void TodoPaneContent::setDropTarget(std::optional<std::string> target) {
    if (dropTarget_ == target) return;
    dropTarget_ = std::move(target);
    refresh();
}

// The pane.

TodoPane::TodoPane(const std::shared_ptr<InboxModel>& inbox)
    : Glib::ObjectBase("VelmoTodoPane"), Gtk::Box(Gtk::Orientation::VERTICAL, 0), inbox_(inbox) {
    set_hexpand(true);
    set_vexpand(true);
    add_css_class(GtkTokenSheet::backgroundClass(ColorToken::surfaceBase));
    empty_.set_text(kEmptyText);
    applyTextStyle(empty_, TextStyle::rowSubject);
    empty_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    empty_.set_hexpand(true);
    empty_.set_vexpand(true);
    empty_.set_halign(Gtk::Align::CENTER);
    empty_.set_valign(Gtk::Align::CENTER);
    append(empty_);
    if (inbox) todos_ = inbox->todos.subscribe([this] { follow(); });
    follow();
}

TodoPane::~TodoPane() {
    listSubscriptions_.clear();
    todos_ = {};
    content_.reset();
}

void TodoPane::follow() {
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (list && list == followed_.lock()) return;
    listSubscriptions_.clear();
    followed_ = list;
    if (list) {
        const auto changed = [this] { refresh(); };
        listSubscriptions_.push_back(list->selectedID.subscribe(changed));
        listSubscriptions_.push_back(list->place.subscribe(changed));
        listSubscriptions_.push_back(list->book.subscribe(changed));
    }
    refresh();
}

void TodoPane::refresh() {
    const auto list = followed_.lock();
    const std::optional<TodoEntry> entry = list ? list->paneEntry() : std::nullopt;
    if (entry && content_ && content_->todoID() == entry->todo.id) return;
    // A to-do that goes with the keyboard on its controls leaves it in the pane: left to the
    // toolkit, the focus would fall a frame later to the window's first control or the next
    // to-do's title field.
    const bool heldKeyboard =
        (content_ && dropFocusWithin(*content_)) || (keepsKeyboard_ && rootFocus(get_root()) == nullptr);
    keepsKeyboard_ = false;
    if (content_) {
        remove(*content_);
        // Dropped once the main loop is idle: this may run inside the content's own handler.
        Glib::signal_idle().connect_once([gone = std::shared_ptr<TodoPaneContent>(std::move(content_))] {});
    }
    empty_.set_visible(!entry);
    if (!entry) {
        if (heldKeyboard) {
            keepsKeyboard_ = true;
            Glib::signal_idle().connect_once(sigc::track_obj([this] { keepsKeyboard_ = false; }, *this));
        }
        return;
    }
    content_ = std::make_unique<TodoPaneContent>(inbox_, list, *entry);
    append(*content_);
    if (heldKeyboard) content_->doneChip().button().grab_focus();
}

}  // namespace velmo
