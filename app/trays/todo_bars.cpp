/*
 * Fills two pill-shaped bars with buttons that act on the shared to-do list: one marks or opens
 * the selected to-do, the other retries failed saves. Clicks reach the models through weak
 * pointers. For the selection bar, changes come back through subscriptions to the list's selection
 * and book, which rewrite the Done title; the failure pill subscribes to nothing and keeps its
 * text as built.
 */
#include "app/trays/todo_bars.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/trays/selection_bar_look.hpp"

namespace velmo {

TodoSelectionBar::TodoSelectionBar(std::shared_ptr<InboxModel> model, std::shared_ptr<TodoListModel> todos)
    : Glib::ObjectBase("VelmoTodoSelectionBar"),
      PillFrame(Spacing::s1),
      model_(std::move(model)),
      todos_(std::move(todos)) {
    row().set_spacing(0);
    const TodoSelectionBarLook look = TodoSelectionBarLook::of(*todos_, TodoKeys::shared());
    // The button callbacks hold the models weakly, so a button never prolongs a model's life, and
    // a click that finds one gone does nothing.
    const std::weak_ptr<TodoListModel> weakTodos = todos_;
    const std::weak_ptr<InboxModel> weakModel = model_;
    done_ = std::make_unique<KeyedBarButton>(look.doneTitle, look.doneKey, [weakTodos] {
        const auto list = weakTodos.lock();
        // The selection is read at the click, not when the bar is built, so one button serves
        // whichever to-do is selected by then.
        if (!list || !list->selectedID.get()) return;
        list->toggleDone(*list->selectedID.get());
    });
    when_ = std::make_unique<KeyedBarButton>(look.whenTitle, look.whenKey, [weakTodos, weakModel] {
        const auto list = weakTodos.lock();
        const auto inbox = weakModel.lock();
        if (!list || !inbox || !list->selectedID.get()) return;
        inbox->openTodoTray({TodoTrayState::Existing{*list->selectedID.get()}});
    });
    row().append(done_->button());
    row().append(when_->button());
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(TodoSelectionBarLook::kAccessibleLabel).c_str(), -1);
    // Subscribed after both buttons exist, because refresh() dereferences done_.
    selection_ = todos_->selectedID.subscribe([this] { refresh(); });
    book_ = todos_->book.subscribe([this] { refresh(); });
    refresh();
}

TodoSelectionBar::~TodoSelectionBar() {
    // The subscriptions go first, as their callbacks capture this; then the buttons leave the row
    // while done_ and when_ still own them.
    selection_ = {};
    book_ = {};
    row().remove(done_->button());
    row().remove(when_->button());
}

// Only Done's title is renewed; the key caps and When stay as the constructor made them.
void TodoSelectionBar::refresh() { done_->setTitle(TodoSelectionBarLook::of(*todos_, TodoKeys::shared()).doneTitle); }

TodoFailurePill::TodoFailurePill(std::shared_ptr<TodoListModel> todos)
    : Glib::ObjectBase("VelmoTodoFailurePill"), PillFrame(Spacing::s4), todos_(std::move(todos)), title_(message),
      tryAgainLabel_("Try again") {
    applyTextStyle(title_, TextStyle::rowSubject);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::danger));
    title_.set_single_line_mode(true);
    applyTextStyle(tryAgainLabel_, TextStyle::rowSender);
    tryAgainLabel_.set_margin_end(static_cast<int>(Spacing::s1));
    tryAgain_ = std::make_unique<StyledButton>(BarButtonStyle{}, tryAgainLabel_);
    // Not focusable, so a click leaves the keyboard where it was.
    tryAgain_->button().set_focusable(false);
    gtk_accessible_update_property(GTK_ACCESSIBLE(tryAgain_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Try again", -1);
    const std::weak_ptr<TodoListModel> weak = todos_;
    tryAgain_->signalClicked().connect([weak] {
        if (const auto list = weak.lock()) list->retryFailed();
    });
    row().append(title_);
    row().append(*tryAgain_);
}

TodoFailurePill::~TodoFailurePill() = default;

}  // namespace velmo
