/*
 * Builds the mail card as nested widgets: three labels and a key cap inside a column, the column
 * inside a card that paints the ground, and the card inside one bare button. The constructor
 * assembles this once from the inside out and then calls show, which is also the way later details
 * get in. Nothing is fetched here: texts come from the look computed for the mail, and a click is
 * passed to the list model if it still exists.
 */
#include "app/todos/todo_pane_mail_block.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/design/control_state_reader.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/round_hit_shape.hpp"
#include "app/design/row_ground_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/todos/detail/pane_outline.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

// The card's hover ground with the separator line inside its edge.
class TodoPaneMailBlock::Card : public RowGroundFrame {
public:
    // ObjectBase is a virtual base in gtkmm, so the most derived class has to initialise it; the
    // name given here becomes the card's own GObject type.
    Card() : Glib::ObjectBase("VelmoTodoPaneMailCard"), RowGroundFrame(TodoPaneMailLook::kRadius) {}

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        // The frame's own drawing goes in as a callback, so the helper decides how the ground and
        // the child are layered with the line.
        detail::drawPaneOutline(snapshot, get_width(), get_height(), TodoPaneMailLook::kRadius, get_scale_factor(),
                                std::nullopt, [&] { RowGroundFrame::snapshot_vfunc(snapshot); });
    }
};

namespace {

// Keeps a line to one row whatever its length: a long sender or subject is cut at its end with an
// ellipsis instead of wrapping and making the card taller.
void mailBlockLine(Gtk::Label& label, const TextStyle& style, ColorToken colour) {
    label.set_xalign(0);
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(colour));
    // The button's label already reads every line.
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

TodoPaneMailBlock::TodoPaneMailBlock(const TodoPaneMail& mail, std::weak_ptr<TodoListModel> todos)
    : Glib::ObjectBase("VelmoTodoPaneMailBlock"), todos_(std::move(todos)) {
    mailBlockLine(sender_, TextStyle::rowSender, ColorToken::textPrimary);
    mailBlockLine(subject_, TextStyle::rowSubject, ColorToken::textPrimary);
    mailBlockLine(firstLine_, TextStyle::metadata, ColorToken::textSecondary);
    // The sender takes the spare width, which pushes the key cap appended after it to the far
    // edge.
    sender_.set_hexpand(true);
    // The sender and the key cap share their first baseline; the spacer between them is at least
    // the row's spacing.
    sender_.set_valign(Gtk::Align::BASELINE);
    header_.set_valign(Gtk::Align::START);
    header_.append(sender_);
    column_.append(header_);
    column_.append(subject_);
    column_.append(firstLine_);
    const int padding = static_cast<int>(TodoPaneMailLook::kPadding);
    column_.set_margin_start(padding);
    column_.set_margin_end(padding);
    column_.set_margin_top(padding);
    column_.set_margin_bottom(padding);
    card_ = std::make_unique<Card>();
    card_->setChild(&column_);
    card_->set_hexpand(true);
    button_ = std::make_unique<StyledButton>(
        BareButtonStyle{.radius = TodoPaneMailLook::kRadius, .press = PressSize::large, .width = 0}, *card_);
    button_->set_hexpand(true);
    roundHitShape(*button_, TodoPaneMailLook::kRadius);
    const std::string hint(TodoPaneMailLook::kHint);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   hint.c_str(), -1);
    // The list is held weakly, so a click after it has gone does nothing.
    button_->signalClicked().connect([this] {
        if (const auto todos = todos_.lock()) todos->openPaneMail();
    });
    state_ = std::make_unique<ControlStateReader>(*card_, [this](const ControlState& state, const auto&) {
        card_->setGround(state.isHovered ? RowGround::hover : RowGround::none);
    });
    setChild(button_.get());
    // Last, because show names the button for assistive technologies and so needs button_ to
    // exist.
    show(mail);
}

TodoPaneMailBlock::~TodoPaneMailBlock() {
    // The reader's callback uses card_, so it goes first; the button then leaves this widget
    // before the members are destroyed.
    state_.reset();
    setChild(nullptr);
}

void TodoPaneMailBlock::show(const TodoPaneMail& mail) {
    auto look = TodoPaneMailLook::of(mail, TodoKeys::shared());
    sender_.set_text(look.sender);
    subject_.set_text(look.subject);
    firstLine_.set_text(look.firstLine.value_or(""));
    // A mail without a first line hides the label, so the column leaves no gap for it.
    firstLine_.set_visible(look.firstLine.has_value());
    // The cap is made on the first show and again only when the key differs. The old one must
    // leave the header before the assignment destroys it.
    if (!key_ || key_->key() != look.key) {
        if (key_) header_.remove(*key_);
        key_ = std::make_unique<KeyHint>(look.key, KeyHint::Style::quiet);
        key_->set_valign(Gtk::Align::BASELINE);
        header_.append(*key_);
    }
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   look.accessibilityLabel.c_str(), -1);
    look_ = std::move(look);
}

}  // namespace velmo
