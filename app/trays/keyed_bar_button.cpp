/*
 * Builds a bar button from a title label and a key cap in one box, and tells assistive
 * technologies both. A click runs the action given, if there is one.
 */
#include "app/trays/keyed_bar_button.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "ui/design/spacing.hpp"

namespace velmo {

// The key cap is built from `key_`, not from the parameter, which has been moved from by then;
// this relies on `key_` being declared first.
KeyedBarButton::KeyedBarButton(const std::string& title, std::string key, std::function<void()> action)
    : key_(std::move(key)),
      action_(std::move(action)),
      label_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)),
      title_(title),
      keyHint_(std::make_unique<KeyHint>(key_, KeyHint::Style::chip)) {
    title_.set_single_line_mode(true);
    label_.set_valign(Gtk::Align::CENTER);
    label_.append(title_);
    label_.append(*keyHint_);
    button_ = std::make_unique<StyledButton>(BarButtonStyle{}, label_);
    // No focus ring of its own: the key cap names the window's key for it.
    button_->button().set_focusable(false);
    const std::string hint = "Key " + key_;
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   title.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hint.c_str(), -1);
    button_->signalClicked().connect([this] {
        // The action may be empty: the selection bar passes none and sets an action name on the
        // inner button instead.
        if (action_) action_();
    });
}

// Defined here, where KeyHint and StyledButton are complete types, as their unique_ptrs need.
KeyedBarButton::~KeyedBarButton() = default;

void KeyedBarButton::setTitle(const std::string& title) {
    // An equal title leaves the accessible label untouched too; a new one overwrites it, so a
    // caller with its own spoken label must set that afterwards.
    if (title_.get_text().raw() == title) return;
    title_.set_text(title);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   title.c_str(), -1);
}

}  // namespace velmo
