/*
 * Builds the line once and then redraws only its words, colour and accessible name.
 * OutgoingLineLook decides what is shown, and a press goes back through
 * `OutgoingLineLook::perform` to the composer model. While the mail can be undone, each redraw
 * schedules the next one; other kinds of line are drawn once.
 */
#include "app/composer/outgoing_line_view.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/countdown_ring.hpp"
#include "app/trays/countdown_tick.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/trays/undo_countdown.hpp"

namespace velmo {
namespace {

// One group to assistive technologies, named by the line's text, holding its buttons.
void outgoingLineClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

}  // namespace

// The type name given to `Glib::ObjectBase` registers a GType of its own, so the class init sets
// the group role for this view and not for plain boxes.
OutgoingLineView::OutgoingLineView(std::shared_ptr<ComposerModel> model, ComposerOutgoingLine line, bool showsSubject,
                                   Clock now)
    : Glib::ObjectBase("VelmoOutgoingLineView"),
      Glib::ExtraClassInit(outgoingLineClassInit),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 8),
      model_(model),
      line_(std::move(line)),
      showsSubject_(showsSubject),
      now_(std::move(now)) {
    if (const auto* undoable = std::get_if<ComposerOutgoingLine::Kind::Undoable>(&line_.kind.value)) {
        // The ring gets the same clock as the text, so a clock passed in by the caller drives
        // both.
        ring_ = std::make_unique<CountdownRing>(undoable->startedAt, undoable->sendsAt, now_);
        ring_->set_valign(Gtk::Align::CENTER);
        append(*ring_);
    }
    applyTextStyleSized(text_, TextStyle::body, 13, true);
    text_.set_single_line_mode(true);
    text_.set_ellipsize(Pango::EllipsizeMode::END);
    text_.set_xalign(0);
    append(text_);
    // Has to come before the spacer and the buttons, which are built from the `look_` it fills in.
    redraw();
    if (look_.showsSpacer) {
        spacer_.set_hexpand(true);
        spacer_.set_size_request(8, -1);
        append(spacer_);
    }
    // Runs in the constructor only: a later redraw may replace `look_.buttons`, but the widgets
    // stay as they are here.
    for (const OutgoingLineLook::Button& shown : look_.buttons) {
        auto label = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        auto* title = Gtk::make_managed<Gtk::Label>(shown.title);
        applyTextStyleSized(*title, TextStyle::rowSubjectUnread, 13);
        title->set_margin_end(shown.keyHint ? 0 : 4);
        label->append(*title);
        if (shown.keyHint) label->append(*Gtk::make_managed<KeyHint>(*shown.keyHint, KeyHint::Style::chip));
        auto button = std::make_unique<StyledButton>(BarButtonStyle{}, *label);
        gtk_accessible_update_property(GTK_ACCESSIBLE(button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       shown.title.c_str(), -1);
        // The action and its flag are copied, because `look_` is replaced at each tick and a
        // reference into it would dangle.
        button->signalClicked().connect([this, action = shown.action, animates = shown.animates] {
            const auto held = model_.lock();
            if (!held) return;
            const auto act = [&] { OutgoingLineLook::perform(action, *held, line_); };
            if (animates) {
                act();
            } else {
                withoutAnimation(act);
            }
        });
        append(*button);
        // The button was given the box by reference, so the view keeps the box for as long as the
        // button.
        buttonLabels_.push_back(std::move(label));
        buttons_.push_back(std::move(button));
    }
}

// The pending tick calls `redraw` on this object and must not outlive it.
OutgoingLineView::~OutgoingLineView() { tick_.disconnect(); }

void OutgoingLineView::redraw() {
    // Drops a tick still pending, so there is at most one.
    tick_.disconnect();
    const auto* undoable = std::get_if<ComposerOutgoingLine::Kind::Undoable>(&line_.kind.value);
    const WallTime now = now_();
    // The words are worked out for a tick counted from the start of the undo window, while the
    // next tick below is scheduled from the actual time.
    const WallTime at = undoable ? UndoCountdown::tick(undoable->startedAt, now) : now;
    look_ = OutgoingLineLook::of(line_, showsSubject_, at);
    text_.set_text(look_.text);
    // Both colours are cleared first, since a class left from an earlier redraw would compete with
    // the new one.
    for (const ColorToken color : {ColorToken::danger, ColorToken::textSecondary}) {
        text_.remove_css_class(GtkTokenSheet::foregroundClass(color));
    }
    text_.add_css_class(GtkTokenSheet::foregroundClass(look_.isDanger ? ColorToken::danger : ColorToken::textSecondary));
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, look_.text.c_str(), -1);
    if (undoable) tick_ = scheduleCountdownTick(undoable->startedAt, undoable->sendsAt, now, [this] { redraw(); });
}

}  // namespace velmo
