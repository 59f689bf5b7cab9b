/*
 * Shows one button that sends, offers an undo with a countdown, or rests, as the composer's send
 * state demands. A new state, a new title and the countdown's tick all lead to redraw(), which
 * computes a fresh look, compares its phase with the last one to choose what is animated, and
 * brings text, key caps, style, action and accessible wording in line with it. While a send can be
 * undone, redraw() also schedules the tick that calls it again. forComposer() connects a button to
 * a model's observables and holds that model weakly.
 */
#include "app/composer/send_button.hpp"

#include <giomm/simpleactiongroup.h>
#include <gtk/gtk.h>
#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include "app/design/key_hint.hpp"
#include "app/design/desktop_motion.hpp"
#include "app/trays/countdown_tick.hpp"
#include "app/trays/rolling_text.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/command_action_name.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/trays/undo_countdown.hpp"

namespace velmo {
namespace {

// The button's own actions, for a send given as a call and for the undo.
constexpr const char* kPressGroup = "send-button";
// The part before the dot must equal the group name above and the part after it the name the
// action is added under, or the button finds no action to run.
constexpr const char* kOwnSend = "send-button.send";
constexpr const char* kUndo = "send-button.undo";

// redraw() compares the result with the button's present style, so the same role has to give an
// equal style each time.
ButtonStyle styleFor(SendButtonLook::Role role) {
    switch (role) {
        case SendButtonLook::Role::primary: return PrimaryButtonStyle{};
        case SendButtonLook::Role::quiet: return QuietButtonStyle{};
        case SendButtonLook::Role::resting: break;
    }
    // A resting button shows no ring and never shrinks when pressed.
    return BareButtonStyle{std::nullopt, std::nullopt, 0};
}

}  // namespace

SendButton::SendButton(std::string title, std::function<void()> send, std::function<void()> undo, Clock now,
                       Uptime uptime)
    : Glib::ObjectBase("VelmoSendButton"),
      title_(std::move(title)),
      send_(std::move(send)),
      undo_(std::move(undo)),
      now_(std::move(now)),
      uptime_(std::move(uptime)),
      sendHint_(std::make_unique<KeyHint>(SendButtonLook::sendKey(), KeyHint::Style::onAccent)),
      undoHint_(std::make_unique<KeyHint>(SendButtonLook::undoKey(), KeyHint::Style::chip)) {
    label_ = std::make_unique<RollingText>("");
    countdown_ = std::make_unique<RollingText>("");
    // The 13-point medium of the button's label.
    static constexpr const TextStyle& kSendText = TextStyle::rowSender;
    // The text rolls between two labels, so both need the style; otherwise the outgoing text would
    // look different from the incoming one.
    for (Gtk::Label* text : {&label_->shownLabel(), &label_->leavingLabel()}) {
        applyTextStyle(*text, kSendText);
        text->set_single_line_mode(true);
    }
    for (Gtk::Label* digits : {&countdown_->shownLabel(), &countdown_->leavingLabel()}) {
        applyTextStyle(*digits, kSendText, true);
        digits->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    }
    for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(label_.get()), static_cast<Gtk::Widget*>(countdown_.get()),
                              static_cast<Gtk::Widget*>(sendHint_.get()), static_cast<Gtk::Widget*>(undoHint_.get())}) {
        part->set_valign(Gtk::Align::CENTER);
        row_.append(*part);
    }
    row_.set_halign(Gtk::Align::CENTER);
    // Two caps, so a change of phase fades one out and the other in; the countdown fades with them.
    // A hidden part takes no room.
    const auto fader = [](Gtk::Widget& part) {
        // Refers to the part without owning it, so the animators must be gone before the widgets
        // are.
        return [&part](double opacity) {
            part.set_opacity(opacity);
            part.set_visible(opacity > 0);
        };
    };
    sendHintFade_ = std::make_unique<FrameAnimator>(*this, 1.0, fader(*sendHint_));
    undoHintFade_ = std::make_unique<FrameAnimator>(*this, 0.0, fader(*undoHint_));
    countdownFade_ = std::make_unique<FrameAnimator>(*this, 0.0, fader(*countdown_));
    // Matches the opacity of 0 that these two animators start from.
    undoHint_->set_visible(false);
    countdown_->set_visible(false);
    button_ = std::make_unique<StyledButton>(PrimaryButtonStyle{}, row_);
    button_->set_size_request(width, height);
    // A press runs the action its state was last drawn with names, so a send that turns the
    // button into an undo at once is never undone by the same press.
    auto presses = Gio::SimpleActionGroup::create();
    presses->add_action("send", [this] {
        // Looked up at the press, and an empty function does nothing. A button made by
        // forComposer() has no `send_`, as it names the window's command instead.
        if (send_) send_();
    });
    presses->add_action("undo", [this] {
        if (undo_) undo_();
    });
    button_->insert_action_group(kPressGroup, presses);
    setChild(button_.get());
    // Comes last because it uses the labels, the animators and the button made above.
    redraw();
}

bool SendButton::showsSendHint() const noexcept {
    return look_.keyHint.has_value() && look_.keyStyle == KeyHintStyle::onAccent;
}

bool SendButton::showsUndoHint() const noexcept { return look_.keyHint.has_value() && look_.keyStyle == KeyHintStyle::chip; }

std::string SendButton::labelText() const { return label_->text(); }

// The digits keep their last value while they fade out, so the look decides whether there is a
// countdown to report.
std::string SendButton::countdownText() const { return look_.countdown ? countdown_->text() : std::string(); }

SendButton::~SendButton() {
    // Subscriptions, tick and animators all call back into this object or its parts. They are
    // stopped first, so none of them can run while the rest is taken apart.
    subscriptions_.clear();
    tick_.disconnect();
    sendHintFade_.reset();
    undoHintFade_.reset();
    countdownFade_.reset();
    setChild(nullptr);
}

void SendButton::setState(ComposerSendState state, bool isSubmitting) {
    state_ = std::move(state);
    isSubmitting_ = isSubmitting;
    redraw();
}

void SendButton::setTitle(std::string title) {
    // An unchanged title causes no redraw, whereas setState() redraws every time.
    if (title == title_) return;
    title_ = std::move(title);
    redraw();
}

void SendButton::redraw() {
    // The countdown reads the timeline's tick, so it changes as the window's seconds pass.
    WallTime at = now_();
    if (const auto* undoable = std::get_if<ComposerSendState::Undoable>(&state_.value)) {
        at = UndoCountdown::tick(undoable->startedAt, countdownNow(*undoable));
    }
    // Kept for the phase comparison below, before `look_` is overwritten.
    const SendButtonLook before = look_;
    look_ = SendButtonLook::of(state_, title_, at, isSubmitting_);
    const bool reduced = desktopReducesMotion() || Motion::reducesMotion();
    // A new phase moves the label with the row spring (a short ease-out under reduced motion); the
    // seconds count down with it, and change at once under reduced motion.
    const bool phaseMoved = before.phase != look_.phase;
    label_->setText(look_.label, phaseMoved ? std::optional(Motion::row.animation(reduced)) : std::nullopt);
    if (look_.countdown) {
        const std::string seconds = std::to_string(*look_.countdown);
        // When the phase has just changed, the digits are set without rolling, since they are
        // already fading in. In later redraws of the same phase, going from 9 to 8 for example,
        // they use the countdown's own animation.
        countdown_->setText(seconds, phaseMoved ? std::nullopt : UndoCountdown::wordsAnimation(reduced));
    }
    const std::optional<Animation> fade = phaseMoved ? std::optional(Motion::row.animation(reduced)) : std::nullopt;
    sendHintFade_->animate(showsSendHint() ? 1 : 0, fade);
    undoHintFade_->animate(showsUndoHint() ? 1 : 0, fade);
    countdownFade_->animate(look_.countdown ? 1 : 0, fade);
    for (Gtk::Label* text : {&label_->shownLabel(), &label_->leavingLabel()}) {
        // Removed on every redraw and added again only for a resting button, so a button that
        // becomes active loses the muted colour.
        text->remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        if (look_.role == SendButtonLook::Role::resting) {
            text->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        }
    }
    // The style is replaced only when it differs, so the redraw at each tick leaves it alone.
    if (!(button_->style() == styleFor(look_.role))) button_->setStyle(styleFor(look_.role));
    const char* named = nullptr;
    switch (look_.press) {
        // A command name set by forComposer() takes precedence over the button's own action. The
        // pointer refers to the member's text, which stays unchanged until it is used below.
        case SendButtonLook::Press::send: named = sendAction_.empty() ? kOwnSend : sendAction_.c_str(); break;
        case SendButtonLook::Press::undo: named = kUndo; break;
        case SendButtonLook::Press::nothing: break;
    }
    Gtk::Button& raw = button_->button();
    // No action compares as an empty name, and passing null then clears it. An unchanged name is
    // not set again.
    if (raw.get_action_name().raw() != (named ? named : "")) {
        gtk_actionable_set_action_name(GTK_ACTIONABLE(raw.gobj()), named);
    }
    // After the action, whose enabled state the toolkit gives the button as it is named.
    raw.set_sensitive(look_.isEnabled);
    GtkAccessible* spoken = GTK_ACCESSIBLE(button_->button().gobj());
    gtk_accessible_update_property(spoken, GTK_ACCESSIBLE_PROPERTY_LABEL, look_.accessibilityLabel.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, look_.accessibilityHint.c_str(), -1);
    scheduleTick();
}

void SendButton::scheduleTick() {
    // Every redraw comes through here, so the old tick is dropped first and at most one is
    // pending. In a state without an undo none is set, which ends the chain.
    tick_.disconnect();
    if (const auto* undoable = std::get_if<ComposerSendState::Undoable>(&state_.value)) {
        tick_ = scheduleCountdownTick(undoable->startedAt, undoable->receipt.sendsAt, countdownNow(*undoable),
                                      [this] { redraw(); });
    }
}

// Pairs wall time with uptime when a receipt is first seen and derives later times from uptime
// alone, so the same undo keeps its starting point from tick to tick. A different receipt or a
// changed send time starts a new pair.
WallTime SendButton::countdownNow(const ComposerSendState::Undoable& undoable) {
    if (!undoWindow_ || undoWindow_->receiptID != undoable.receipt.id ||
        undoWindow_->sendsAt != undoable.receipt.sendsAt) {
        undoWindow_ = Countdown{undoable.receipt.id, undoable.receipt.sendsAt, AnchoredWallTime{now_(), uptime_()}};
    }
    return undoWindow_->start.at(uptime_());
}

std::unique_ptr<SendButton> SendButton::forComposer(const std::shared_ptr<ComposerModel>& model, Clock now,
                                                    Uptime uptime) {
    // The button and its callbacks must not keep the model alive. Once it is gone, undo does
    // nothing and the last state stays shown.
    std::weak_ptr<ComposerModel> weak = model;
    auto button = std::make_unique<SendButton>(
        std::string(ComposerWording::send), nullptr,
        [weak] {
            if (const auto held = weak.lock()) held->outbox.undoSend();
        },
        std::move(now), std::move(uptime));
    // A send is the window's send command, which its key runs too.
    button->sendAction_ = commandActionName(ShortcutAction::send);
    SendButton* shown = button.get();
    // A raw pointer is enough, because the button owns the subscriptions that hold this function
    // and clears them first when destroyed.
    const auto follow = [shown, weak] {
        const auto held = weak.lock();
        if (!held) return;
        const auto& session = held->session.get();
        // A submission counts only if it is for the draft that is open now; one still running for
        // another draft does not mark this button as submitting.
        const bool submitting = session && held->submittingDraftID.get() == session->id();
        shown->setState(held->sendState.get(), submitting);
    };
    // The state shown depends on all three values, so a change of any one of them computes it
    // again.
    button->subscriptions_.push_back(model->sendState.subscribe(follow));
    button->subscriptions_.push_back(model->submittingDraftID.subscribe(follow));
    button->subscriptions_.push_back(model->session.subscribe(follow));
    // Shows the present state at once. It also replaces the action named during construction, when
    // `sendAction_` was still empty.
    follow();
    return button;
}

}  // namespace velmo
