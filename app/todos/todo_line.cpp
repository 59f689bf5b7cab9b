#include "app/todos/todo_line.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/hover_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr int kTodoLineGap = 8;
constexpr double kTodoLineIconSide = 16;

}  // namespace

TodoLine::TodoLine(const std::shared_ptr<InboxModel>& inbox, std::optional<ThreadSummary> thread)
    : Glib::ObjectBase("VelmoTodoLine"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, kTodoLineGap),
      inbox_(inbox),
      thread_(std::move(thread)) {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    const BareButtonStyle bare{std::nullopt, PressSize::small, 0};

    checkIcon_ = std::make_unique<SymbolView>(Icon::todo, kTodoLineIconSide, false);
    checkIcon_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    // The button is named "Mark to-do done"; the mark it draws says nothing more.
    gtk_accessible_update_state(GTK_ACCESSIBLE(checkIcon_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    done_ = std::make_unique<StyledButton>(bare, *checkIcon_);
    done_->button().set_focusable(false);
    done_->button().set_focus_on_click(false);
    gtk_accessible_update_property(GTK_ACCESSIBLE(done_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Mark to-do done", -1);
    done_->signalClicked().connect([this] {
        const auto list = listModel();
        // Copied: the toggle rebuilds the line, which forgets the id.
        const std::optional<std::string> id = todoID_;
        if (list && id) list->toggleDone(*id);
    });
    done_->set_valign(Gtk::Align::CENTER);
    append(*done_);

    applyTextStyle(text_, TextStyle::metadata, true);
    text_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    text_.set_single_line_mode(true);
    text_.set_ellipsize(Pango::EllipsizeMode::END);
    text_.set_xalign(0);
    when_ = std::make_unique<StyledButton>(bare, text_);
    when_->button().set_focusable(false);
    when_->button().set_focus_on_click(false);
    when_->signalClicked().connect([this] {
        const auto inbox = inbox_.lock();
        const std::optional<std::string> id = todoID_;
        if (inbox && id) inbox->openTodoTray({TodoTrayState::Existing{*id}});
    });
    when_->set_valign(Gtk::Align::CENTER);
    append(*when_);

    const TodoKeys& keys = TodoKeys::shared();
    doneHint_ = hoverHint(*done_, {"Done", std::nullopt, keys.toggleDone, HorizontalEdge::trailing});
    whenHint_ = hoverHint(*when_, {"When", std::nullopt, keys.when, HorizontalEdge::trailing});

    set_visible(false);
    if (inbox) todos_ = inbox->todos.subscribe([this] { follow(); });
    follow();
}

TodoLine::~TodoLine() {
    listSubscriptions_.clear();
    todos_ = {};
    doneHint_.reset();
    whenHint_.reset();
}

std::shared_ptr<TodoListModel> TodoLine::listModel() const {
    const auto inbox = inbox_.lock();
    return inbox ? inbox->todos.get() : nullptr;
}

void TodoLine::follow() {
    const auto list = listModel();
    if (list && list == followed_.lock()) return;
    listSubscriptions_.clear();
    followed_ = list;
    if (list) {
        const auto changed = [this] { refresh(); };
        listSubscriptions_.push_back(list->book.subscribe(changed));
        listSubscriptions_.push_back(list->today.subscribe(changed));
        listSubscriptions_.push_back(list->threads.subscribe(changed));
    }
    refresh();
}

void TodoLine::refresh() {
    const auto list = listModel();
    std::optional<TodoEntry> entry;
    if (list && thread_) entry = list->openEntry(thread_->id);
    if (!entry) {
        todoID_.reset();
        look_.reset();
        set_visible(false);
        return;
    }
    TodoLineLook look = TodoLineLook::of(list->presentation(*entry).title, list->whenText(entry->todo),
                                         TodoKeys::shared());
    todoID_ = entry->todo.id;
    if (look_ != look) {
        text_.set_text(look.text);
        gtk_accessible_update_property(GTK_ACCESSIBLE(when_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       look.accessibilityLabel.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       look.accessibilityHint.c_str(), -1);
        look_ = std::move(look);
    }
    set_visible(true);
}

}  // namespace velmo
