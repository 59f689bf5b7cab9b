#include "app/todos/todo_list_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/noselection.h>
#include <gtkmm/signallistitemfactory.h>

#include <algorithm>
#include <set>
#include <utility>

#include "app/design/cap_height_aligned.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/list_state_views.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/next_paint_call.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/todos/todo_context_menu.hpp"
#include "app/todos/todo_row_view.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {
namespace {

constexpr int kTodoHeaderSpacing = 8;
constexpr int kTodoHeaderLeading = 32;
constexpr int kTodoHeaderTrailing = 24;
constexpr int kTodoHeaderBottom = 12;
constexpr const char* kNewTodo = "New to-do";
constexpr const char* kNewTodoHint = "Key T";

std::string todoPlaceTitle(const std::optional<TodoPlace>& place) {
    return std::string(title(place.value_or(TodoPlace::today)));
}

// The box's own focus move, which the view's Tab stops go before.
using TodoListFocusMove = gboolean (*)(GtkWidget*, GtkDirectionType);
TodoListFocusMove listBoxFocus = nullptr;

gboolean todoListFocus(GtkWidget* widget, GtkDirectionType direction) {
    auto* view = dynamic_cast<TodoListView*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)));
    if (view != nullptr && (direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD)) {
        if (const std::optional<bool> stays = view->tabStop(direction == GTK_DIR_TAB_FORWARD)) return *stays;
    }
    return listBoxFocus(widget, direction);
}

void todoListClassInit(void* klass, void*) {
    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    listBoxFocus = widgetClass->focus;
    widgetClass->focus = todoListFocus;
}

}  // namespace

// One reused cell of the list view: whichever of a to-do row, the fold or a group header its row
// needs, each made the first time the cell shows one.
class TodoListView::Slot : public Gtk::Box {
public:
    explicit Slot(TodoListView& owner)
        : Gtk::Box(Gtk::Orientation::VERTICAL, 0), owner_(owner), fade_(*this, 1, [this](double value) {
              set_opacity(value);
          }) {}

    ~Slot() override {
        for (Gtk::Widget* child : {static_cast<Gtk::Widget*>(todo_.get()), static_cast<Gtk::Widget*>(fold_.get()),
                                   static_cast<Gtk::Widget*>(header_.get())}) {
            if (child && child->get_parent() == this) remove(*child);
        }
    }

    [[nodiscard]] std::size_t position() const noexcept { return position_; }
    [[nodiscard]] const std::optional<std::string>& id() const noexcept { return id_; }
    [[nodiscard]] TodoRowView* todo() noexcept { return showing_ == todo_.get() ? todo_.get() : nullptr; }
    [[nodiscard]] TodoFoldRow* fold() noexcept { return showing_ == fold_.get() ? fold_.get() : nullptr; }
    [[nodiscard]] TodoGroupHeader* header() noexcept { return showing_ == header_.get() ? header_.get() : nullptr; }

    void show(std::size_t position, const TodoRow& row, const TodoListModel& list, bool fadesIn) {
        position_ = position;
        id_ = row.id();
        const auto& selected = list.selectedID.get();
        const bool isSelected = selected && *selected == *id_;
        if (const TodoEntry* entry = row.entry()) {
            if (!todo_) todo_ = std::make_unique<TodoRowView>(owner_.inbox_, owner_.menu_.get());
            todo_->show(*entry, list.presentation(*entry), isSelected, list.showsFocusRing.get(),
                        list.failedIDs->contains(entry->todo.id));
            use(*todo_);
        } else if (const auto* fold = std::get_if<TodoRow::DoneFold>(&row.value)) {
            if (!fold_) {
                fold_ = std::make_unique<TodoFoldRow>([weak = owner_.inbox_] {
                    const auto inbox = weak.lock();
                    if (!inbox) return;
                    withoutAnimation([&] { inbox->selectTodoRow(std::string(TodoListModel::kDoneRowID), true); });
                });
            }
            fold_->show(fold->count, fold->isOpen, isSelected, list.showsFocusRing.get(), list.locale);
            use(*fold_);
        } else if (const auto* header = std::get_if<TodoRow::Header>(&row.value)) {
            if (!header_) header_ = std::make_unique<TodoGroupHeader>();
            header_->show(*header, list.locale);
            use(*header_);
        }
        if (fadesIn) {
            fade_.animate(0, std::nullopt);
            fade_.animate(1, Motion::row.animation(owner_.reduceMotion_));
        } else if (fade_.target() != 1) {
            fade_.animate(1, std::nullopt);
        }
    }

private:
    void use(Gtk::Widget& child) {
        if (showing_ == &child) return;
        if (showing_) remove(*showing_);
        append(child);
        showing_ = &child;
    }

    TodoListView& owner_;
    std::size_t position_ = 0;
    std::optional<std::string> id_;
    std::unique_ptr<TodoRowView> todo_;
    std::unique_ptr<TodoFoldRow> fold_;
    std::unique_ptr<TodoGroupHeader> header_;
    Gtk::Widget* showing_ = nullptr;
    FrameAnimator fade_;
};

TodoListView::TodoListView(const std::shared_ptr<InboxModel>& inbox, bool reduceMotion)
    : Glib::ObjectBase("VelmoTodoListView"),
      Glib::ExtraClassInit(todoListClassInit),
      Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      inbox_(inbox),
      reduceMotion_(reduceMotion),
      header_(Gtk::Orientation::HORIZONTAL, kTodoHeaderSpacing),
      newTodoLabel_(Gtk::Orientation::HORIZONTAL, kTodoHeaderSpacing),
      items_(Gtk::StringList::create({})) {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    set_margin_top(kTopBand);
    set_hexpand(true);
    set_vexpand(true);

    // The header: one heading for the title and count, then the button.
    auto* heading = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr));
    title_ = Glib::wrap(GTK_LABEL(heading));
    applyTextStyle(*title_, TextStyle::display);
    title_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    title_->set_valign(Gtk::Align::BASELINE);
    header_.append(*title_);
    applyTextStyle(count_, TextStyle::metadata, true);
    count_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    count_.set_valign(Gtk::Align::BASELINE);
    gtk_accessible_update_state(GTK_ACCESSIBLE(count_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    header_.append(count_);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(kTodoHeaderSpacing, -1);
    header_.append(spacer_);
    newTodoText_.set_text(kNewTodo);
    newTodoLabel_.append(newTodoText_);
    newTodoKey_ = std::make_unique<KeyHint>(TodoKeys::shared().addTodo, KeyHint::Style::quiet);
    newTodoKey_->set_valign(Gtk::Align::CENTER);
    newTodoLabel_.append(*newTodoKey_);
    newTodo_ = std::make_unique<StyledButton>(QuietTextButtonStyle{}, newTodoLabel_);
    newTodo_->button().set_focus_on_click(false);
    gtk_accessible_update_property(GTK_ACCESSIBLE(newTodo_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, kNewTodo,
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, kNewTodoHint, -1);
    newTodo_->signalClicked().connect([this] {
        if (const auto inbox = inbox_.lock()) inbox->openTodoTray({TodoTrayState::Typed{}});
    });
    newTodo_->set_valign(Gtk::Align::END);
    header_.append(*newTodo_);
    header_.set_margin_start(kTodoHeaderLeading);
    header_.set_margin_end(kTodoHeaderTrailing);
    header_.set_margin_bottom(kTodoHeaderBottom);
    header_.set_valign(Gtk::Align::END);
    header_.set_size_request(-1, kHeaderHeight - kTodoHeaderBottom);
    append(header_);

    auto factory = Gtk::SignalListItemFactory::create();
    // As in the palette, cells outlive the widgets GTK 4.8's list view makes and drops without
    // telling its factory's teardown: a cell whose widget is gone serves the next one.
    factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        const auto spare = std::find_if(slots_.begin(), slots_.end(),
                                        [](const std::unique_ptr<Slot>& slot) { return slot->get_parent() == nullptr; });
        Slot& slot = spare != slots_.end() ? **spare : *slots_.emplace_back(std::make_unique<Slot>(*this));
        item->set_child(slot);
        item->set_activatable(false);
        item->set_selectable(false);
    });
    factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<Slot*>(item->get_child());
        const auto list = listModel();
        const auto position = item->get_position();
        if (!slot || !list || position >= rows_.size()) return;
        slot->show(position, rows_[position], *list, false);
        bound_.push_back(slot);
    });
    factory->signal_unbind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<Slot*>(item->get_child());
        bound_.erase(std::remove(bound_.begin(), bound_.end(), slot), bound_.end());
    });
    list_.set_factory(factory);
    list_.set_model(Gtk::NoSelection::create(items_));
    // The list itself never takes the keyboard; the row the ring is on does (TodoRowView), so a
    // screen reader follows it and the Menu key reaches its menu.
    list_.set_focusable(false);
    list_.add_css_class("velmo-todo-list");
    // A screen reader names the list as it moves into it, as it does the thread list's.
    gtk_accessible_update_property(GTK_ACCESSIBLE(list_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "To-dos", -1);
    // The theme's row padding and grounds would put the rows off their known heights.
    static const bool styled = [display = list_.get_display()] {
        auto style = Gtk::CssProvider::create();
        style->load_from_data(
            "listview.velmo-todo-list, listview.velmo-todo-list > row { background: none; padding: 0; margin: 0; "
            "border: none; min-height: 0; } "
            "listview.velmo-todo-list { padding-bottom: 72px; }");
        Gtk::StyleContext::add_provider_for_display(display, style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)styled;
    scroller_.set_child(list_);
    nameScroller(scroller_, "To-do list");
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_vexpand(true);
    useSubtleScroller(scroller_);
    append(scroller_);

    keyboardFollow_ = std::make_unique<NextPaintCall>(*this, [this] {
        Gtk::Widget* focus = rootFocus(get_root());
        if (!get_mapped() || (focus != nullptr && !focus->is_ancestor(*this))) return;
        const auto list = listModel();
        TodoRowView* selected = list && list->selectedID.get() ? rowView(*list->selectedID.get()) : nullptr;
        if (focus == nullptr || (selected != nullptr && focus != selected)) (void)takeKeyboard();
    });
    signal_map().connect([this] {
        if (rootFocus(get_root()) == nullptr) keyboardFollow_->request();
    });
    menu_ = std::make_unique<TodoContextMenu>(*this, inbox_);
    if (inbox) subscriptions_.push_back(inbox->todos.subscribe([this] { follow(); }));
    follow();
}

TodoListView::~TodoListView() {
    listSubscriptions_.clear();
    subscriptions_.clear();
    bound_.clear();
    list_.set_model({});
    list_.set_factory({});
    menu_.reset();
}

std::shared_ptr<TodoListModel> TodoListView::listModel() const {
    const auto inbox = inbox_.lock();
    return inbox ? inbox->todos.get() : nullptr;
}

void TodoListView::follow() {
    const auto list = listModel();
    if (list == followed_.lock() && list) return;
    listSubscriptions_.clear();
    followed_ = list;
    selected_.reset();
    if (list) {
        const auto changed = [this] { refresh(); };
        listSubscriptions_.push_back(list->book.subscribe(changed));
        listSubscriptions_.push_back(list->place.subscribe(changed));
        listSubscriptions_.push_back(list->showsDone.subscribe(changed));
        // A new day or new thread summaries change what the rows say without changing the rows.
        const auto redrawn = [this] {
            refresh();
            rebind();
        };
        listSubscriptions_.push_back(list->today.subscribe(redrawn));
        listSubscriptions_.push_back(list->threads.subscribe(redrawn));
        listSubscriptions_.push_back(list->failedIDs.subscribe([this] { rebind(); }));
        listSubscriptions_.push_back(list->showsFocusRing.subscribe([this] { rebind(); }));
        listSubscriptions_.push_back(list->hasLookedUpThreads.subscribe([this] { rebind(); }));
        listSubscriptions_.push_back(list->selectedID.subscribe([this] {
            rebind();
            scrollToSelection();
            keyboardFollow_->request();
        }));
        selected_ = list->selectedID.get();
    }
    refresh();
}

void TodoListView::refresh() {
    const auto list = listModel();
    const std::optional<TodoPlace> place = list ? list->place.get() : std::nullopt;
    const std::string shownTitle = todoPlaceTitle(place);
    if (title_->get_text().raw() != shownTitle) title_->set_text(shownTitle);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, shownTitle.c_str(), -1);

    std::vector<TodoRow> rows = list ? list->rows() : std::vector<TodoRow>{};
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const TodoRow& row : rows) ids.push_back(row.id());
    const bool sameIDs = ids == rowIDs_;
    // Several of the list's values change at once for one step (a place shown sets its place, its
    // selection and its fold): rows equal to those drawn are not drawn again.
    const bool sameRows = rows == rows_;
    // The rows that come in fade in; the first rows of a place simply show.
    std::set<std::string> incoming;
    if (!sameIDs && !rowIDs_.empty()) {
        const std::set<std::string> before(rowIDs_.begin(), rowIDs_.end());
        for (const std::string& id : ids) {
            if (!before.contains(id)) incoming.insert(id);
        }
    }
    rows_ = std::move(rows);
    rowIDs_ = std::move(ids);
    heights_.clear();

    // The count: the open to-dos for To-dos, those due by today for Today; none in the empty state.
    std::int64_t count = 0;
    if (list && !rows_.empty()) {
        count = place == TodoPlace::todos ? static_cast<std::int64_t>(list->book->open.size()) : list->todayCount();
    }
    count_.set_visible(count >= 1);
    const std::string countText = count >= 1 && list ? wholeNumber(count, list->locale) : std::string();
    count_.set_text(countText);
    const std::string spoken = count >= 1 && list ? shownTitle + ", " + countPhrase(count, "to-do", list->locale)
                                                  : shownTitle;
    gtk_accessible_update_property(GTK_ACCESSIBLE(title_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);

    showEmpty(rows_.empty());
    // A row that goes takes its cell, the focused one too: left to the toolkit, the keyboard fell a
    // frame later to the window's first control (the column divider). It goes to the row selected
    // now, else to the list's own "New to-do".
    const bool heldKeyboard = !sameIDs && dropFocusWithin(list_);
    if (!sameIDs) {
        // Only the count changes the list view's model; the cells bound already show their new rows.
        const auto before = static_cast<std::size_t>(items_->get_n_items());
        if (rows_.size() > before) {
            items_->splice(static_cast<guint>(before), 0, std::vector<Glib::ustring>(rows_.size() - before));
        } else if (rows_.size() < before) {
            items_->splice(static_cast<guint>(rows_.size()), static_cast<guint>(before - rows_.size()), {});
        }
    }
    if (!list || sameRows) return;
    for (Slot* slot : bound_) {
        if (slot->position() >= rows_.size()) continue;
        const TodoRow& row = rows_[slot->position()];
        slot->show(slot->position(), row, *list, incoming.contains(row.id()));
        // A cell whose row changed kind or height measures again.
        slot->queue_resize();
    }
    if (heldKeyboard) (void)takeKeyboard();
}

bool TodoListView::takeKeyboard() {
    const auto list = listModel();
    TodoRowView* selected = list && list->selectedID.get() ? rowView(*list->selectedID.get()) : nullptr;
    return (selected != nullptr && selected->grab_focus()) || newTodo_->button().grab_focus();
}

std::optional<bool> TodoListView::tabStop(bool forward) {
    Gtk::Widget* focus = rootFocus(get_root());
    Gtk::Button& newTodo = newTodo_->button();
    const bool inRows = focus != nullptr && focus->is_ancestor(list_);
    if (inRows) return !forward && newTodo.is_drawable() && newTodo.grab_focus();
    const bool onNewTodo = focus == &newTodo;
    const bool comesIn = focus == nullptr || !focus->is_ancestor(*this);
    if ((forward && onNewTodo) || (!forward && comesIn)) {
        if (focusRows()) return true;
        if (onNewTodo) return false;
    }
    if (!forward && onNewTodo) return false;
    return std::nullopt;
}

bool TodoListView::focusRows() {
    if (!scroller_.get_visible()) return false;
    const auto list = listModel();
    if (!list) return false;
    if (const auto& selected = list->selectedID.get()) {
        if (TodoRowView* row = rowView(*selected)) return row->grab_focus();
    }
    std::vector<Slot*> ordered = bound_;
    std::sort(ordered.begin(), ordered.end(), [](Slot* a, Slot* b) { return a->position() < b->position(); });
    for (Slot* slot : ordered) {
        TodoRowView* row = slot->todo();
        if (row == nullptr) continue;
        // As a click chooses it, without activating it: the pane shows the row's to-do.
        if (const auto inbox = inbox_.lock()) inbox->selectTodoRow(row->entry().todo.id, false);
        TodoRowView* chosen = list->selectedID.get() ? rowView(*list->selectedID.get()) : nullptr;
        return chosen != nullptr && chosen->grab_focus();
    }
    return false;
}

void TodoListView::rebind() {
    const auto list = listModel();
    if (!list) return;
    for (Slot* slot : bound_) {
        if (slot->position() < rows_.size()) slot->show(slot->position(), rows_[slot->position()], *list, false);
    }
}

void TodoListView::showEmpty(bool empty) {
    const auto list = listModel();
    scroller_.set_visible(!empty);
    if (!empty || !list) {
        if (empty_) remove(*empty_);
        empty_.reset();
        emptyTexts_.reset();
        return;
    }
    std::pair<std::string, std::string> texts{list->emptyTitle(), list->emptyDetail()};
    if (empty_ && emptyTexts_ == texts) return;
    if (empty_) remove(*empty_);
    empty_ = std::make_unique<EmptyStateView>(texts.first, texts.second, std::nullopt, nullptr, std::nullopt,
                                              reduceMotion_);
    empty_->set_vexpand(true);
    append(*empty_);
    emptyTexts_ = std::move(texts);
}

double TodoListView::heightOf(const TodoRow& row) const {
    if (std::holds_alternative<TodoRow::Header>(row.value)) return TodoGroupHeader::kHeight;
    if (std::holds_alternative<TodoRow::DoneFold>(row.value)) return TodoFoldLook::kHeight;
    const auto list = listModel();
    const TodoEntry* entry = row.entry();
    if (!list || !entry) return TodoRowLook::kHeightWithoutSource;
    return list->presentation(*entry).source ? TodoRowLook::kHeightWithSource : TodoRowLook::kHeightWithoutSource;
}

double TodoListView::topOf(std::size_t index) const {
    if (heights_.size() != rows_.size()) {
        heights_.clear();
        heights_.reserve(rows_.size());
        for (const TodoRow& row : rows_) heights_.push_back(heightOf(row));
    }
    double top = 0;
    for (std::size_t each = 0; each < index && each < heights_.size(); ++each) top += heights_[each];
    return top;
}

void TodoListView::scrollToSelection() {
    const auto list = listModel();
    const std::optional<std::string> selected = list ? list->selectedID.get() : std::nullopt;
    const bool changed = selected != selected_;
    selected_ = selected;
    // Only a new selection scrolls; clearing it leaves the list where it stands.
    if (!changed || !selected) return;
    const auto found = std::find(rowIDs_.begin(), rowIDs_.end(), *selected);
    if (found == rowIDs_.end()) return;
    const auto index = static_cast<std::size_t>(found - rowIDs_.begin());
    const double top = topOf(index);
    const double bottom = top + heights_[index];
    const auto adjustment = scroller_.get_vadjustment();
    const double page = adjustment->get_page_size();
    if (!(page > 0)) return;
    const double value = adjustment->get_value();
    if (top < value) {
        adjustment->set_value(top);
    } else if (bottom > value + page) {
        adjustment->set_value(bottom - page);
    }
}

TodoRowView* TodoListView::rowView(const std::string& id) {
    for (Slot* slot : bound_) {
        if (slot->id() == id && slot->todo()) return slot->todo();
    }
    return nullptr;
}

TodoFoldRow* TodoListView::foldRow() {
    for (Slot* slot : bound_) {
        if (slot->fold()) return slot->fold();
    }
    return nullptr;
}

std::vector<TodoGroupHeader*> TodoListView::groupHeaders() {
    std::vector<TodoGroupHeader*> found;
    std::vector<Slot*> ordered = bound_;
    std::sort(ordered.begin(), ordered.end(), [](Slot* a, Slot* b) { return a->position() < b->position(); });
    for (Slot* slot : ordered) {
        if (slot->header()) found.push_back(slot->header());
    }
    return found;
}

}  // namespace velmo
