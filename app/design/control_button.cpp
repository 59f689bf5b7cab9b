/*
 * Builds a button from three nested parts: a row with the title and an optional key hint, a styled
 * button around the row, and the focus stop around both. A click on the inner button and the
 * stop's own action run the same callback. The title exists twice, as drawn text and as the
 * accessible name, and a change of title has to update both.
 */
#include "app/design/control_button.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/styled_button.hpp"

namespace velmo {
namespace {

constexpr int kTitleSpacing = 8;
constexpr double kRingRadius = 8;

}  // namespace

ControlButtonTitle::ControlButtonTitle(std::string title, std::optional<std::string> keyHint, ControlButtonRole role)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, kTitleSpacing), text_(std::make_unique<MorphingTextView>(std::move(title))) {
    set_valign(Gtk::Align::CENTER);
    text_->set_valign(Gtk::Align::CENTER);
    append(*text_);
    if (keyHint) {
        hint_ = std::make_unique<KeyHint>(std::move(*keyHint), hintStyle(role));
        hint_->set_valign(Gtk::Align::CENTER);
        append(*hint_);
    }
}

// The row's children belong to this object's pointers, so they are taken out of the box before
// those pointers destroy them.
ControlButtonTitle::~ControlButtonTitle() {
    if (hint_) remove(*hint_);
    remove(*text_);
}

void ControlButtonTitle::setTitle(std::string title) { text_->setText(std::move(title)); }

const std::string& ControlButtonTitle::title() const noexcept { return text_->text(); }

KeyHintStyle ControlButtonTitle::hintStyle(ControlButtonRole role) noexcept {
    switch (role) {
        case ControlButtonRole::primary:
        case ControlButtonRole::danger: return KeyHintStyle::onAccent;
        case ControlButtonRole::quiet:
        case ControlButtonRole::outline: return KeyHintStyle::chip;
    }
    // Reached only by a value that no case names; it gets the plain chip.
    return KeyHintStyle::chip;
}

ControlButton::ControlButton(ControlButtonRole role, std::function<void()> action, std::string title,
                             std::optional<std::string> keyHint)
    : Glib::ObjectBase("VelmoControlButton"), FocusStop(kRingRadius, false, nullptr), action_(std::move(action)) {
    // Copied because the next line moves the title away, while the accessible name still needs it.
    const std::string name = title;
    title_ = std::make_unique<ControlButtonTitle>(std::move(title), std::move(keyHint), role);
    // The button is built around the title row by reference, so the row has to exist first.
    button_ = std::make_unique<StyledButton>(RoleButtonLabelStyle{role, false}, *title_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    // The stop, not the button inside, takes the keyboard: a screen reader meets it, so it is a
    // button named by the inner one, whose name callers may change.
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_BUTTON, nullptr);
    gtk_accessible_update_relation(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                   button_->button().gobj(), nullptr, -1);
    // Both routes test the callback, so a button made with an empty one does nothing when used.
    button_->signalClicked().connect([this] {
        if (action_) action_();
    });
    setAction([this] {
        if (action_) action_();
    });
    setChild(button_.get());
}

// Taken apart from the outside in: the stop lets go of the button, and the button goes while the
// title row it was built around still lives.
ControlButton::~ControlButton() {
    setChild(nullptr);
    button_.reset();
}

void ControlButton::setTitle(std::string title) {
    // The name is set first, as the next statement moves the text away. The stop is labelled by
    // this inner button, so it needs no update of its own.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   title.c_str(), -1);
    title_->setTitle(std::move(title));
}

}  // namespace velmo
