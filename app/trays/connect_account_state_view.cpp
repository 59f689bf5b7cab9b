/*
 * Lays out a title and explanation over one primary button, and switches that button between ready
 * and waiting. The constructor builds the widgets once and ends with setSigningIn, the same method
 * the host calls later, so the first state and every later one are applied by the same code. The
 * stored flag also decides whether a click reaches the host's action.
 */
#include "app/trays/connect_account_state_view.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

ConnectAccountStateView::ConnectAccountStateView(bool isSigningIn, std::function<void()> add)
    : Glib::ObjectBase("VelmoConnectAccountStateView"),
      isSigningIn_(isSigningIn),
      add_(std::move(add)),
      column_(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s4)),
      textBlock_(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s2)),
      title_(std::string(titleText)),
      explanation_(std::string(explanationText)),
      buttonLabel_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)),
      key_(std::make_unique<KeyHint>("Enter", KeyHint::Style::onAccent)) {
    applyTextStyle(title_, TextStyle::display);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    applyTextStyle(explanation_, TextStyle::rowSubject);
    explanation_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    for (Gtk::Label* text : {&title_, &explanation_}) {
        text->set_wrap(true);
        text->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        // Justification centres the wrapped lines within the label; the alignment below centres
        // the label itself within the block.
        text->set_justify(Gtk::Justification::CENTER);
        text->set_halign(Gtk::Align::CENTER);
        // Read as one element through the block.
        gtk_accessible_update_state(GTK_ACCESSIBLE(text->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    }
    textBlock_.set_halign(Gtk::Align::CENTER);
    textBlock_.append(title_);
    textBlock_.append(explanation_);
    const std::string combined = std::string(titleText) + " " + std::string(explanationText);
    gtk_accessible_update_property(GTK_ACCESSIBLE(textBlock_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, combined.c_str(),
                                   -1);

    buttonLabel_.set_valign(Gtk::Align::CENTER);
    buttonLabel_.append(buttonTitle_);
    buttonLabel_.append(*key_);
    button_ = std::make_unique<StyledButton>(PrimaryButtonStyle{}, buttonLabel_);
    button_->set_halign(Gtk::Align::CENTER);
    // No focus ring: the key cap stands for the host's key.
    button_->button().set_focusable(false);
    // The flag is checked besides the button's sensitivity because a "clicked" signal emitted
    // directly still arrives here. An empty action is skipped, since calling an empty
    // std::function throws.
    button_->signalClicked().connect([this] {
        if (!isSigningIn_ && add_) add_();
    });

    column_.set_halign(Gtk::Align::CENTER);
    column_.set_valign(Gtk::Align::CENTER);
    column_.set_hexpand(true);
    column_.set_vexpand(true);
    column_.set_margin(static_cast<int>(Spacing::s8));
    column_.append(textBlock_);
    column_.append(*button_);
    setChild(&column_);
    // Comes last because it needs `button_`, and the button's title has no text until it runs.
    setSigningIn(isSigningIn);
}

// The column is a member and is destroyed before the base class, so the base must let go of it
// first.
ConnectAccountStateView::~ConnectAccountStateView() { setChild(nullptr); }

void ConnectAccountStateView::setSigningIn(bool isSigningIn) {
    isSigningIn_ = isSigningIn;
    const std::string_view title = isSigningIn ? waitingTitle : addTitle;
    buttonTitle_.set_text(std::string(title));
    button_->set_sensitive(!isSigningIn);
    // The button's content is a box with a title and a key cap, so its spoken name is set
    // explicitly and has to change together with the visible title.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(title).c_str(), -1);
}

}  // namespace velmo
