/*
 * Feeds a strip of optional chips and one wide button from the pane and the composer. Observed
 * changes call refresh(), which makes a new look and stops if it equals the one shown; otherwise
 * it updates the widgets in place and rebuilds the chips only when those differ. Clicks run the
 * other way: a chip opens a reply holding its text, while the button continues the kept draft or
 * asks the pane to reply.
 */
#include "app/reading/reply_bar.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/inline_hint.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/reading/message_cards.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

constexpr int kBarSpacing = 8;
constexpr int kLabelPadding = 16;
constexpr int kLabelMinHeight = 40;
constexpr double kBarRadius = 12;

void quickReplyGroupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

void nameReplyControl(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

}  // namespace

// The type name and the class init hook come before Gtk::Box in the base list, because both must
// be known when the Box constructor registers and creates the GObject.
QuickReplyRow::QuickReplyRow()
    : Glib::ObjectBase("VelmoQuickReplyRow"),
      Glib::ExtraClassInit(quickReplyGroupClassInit),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, kBarSpacing) {
    set_halign(Gtk::Align::START);
    set_valign(Gtk::Align::CENTER);
    nameReplyControl(*this, std::string(ReplyBarLook::quickRepliesLabel));
}

ReplyBar::ReplyBar(std::shared_ptr<ThreadPaneModel> pane, std::shared_ptr<ComposerModel> composer)
    : Gtk::Box(Gtk::Orientation::VERTICAL, kBarSpacing),
      pane_(std::move(pane)),
      composer_(std::move(composer)),
      key_(std::make_unique<KeyHint>(ReplyBarLook::replyKey(), KeyHint::Style::plain)) {
    set_halign(Gtk::Align::FILL);
    set_hexpand(true);
    applyTextStyle(text_, TextStyle::rowSubject);
    text_.set_single_line_mode(true);
    text_.set_ellipsize(Pango::EllipsizeMode::END);
    text_.set_xalign(0);
    // The spacer takes all slack, which pushes the key cap to the trailing end, and its minimum
    // keeps 8 pixels between them when the text is cut.
    spacer_.set_hexpand(true);
    spacer_.set_size_request(8, -1);
    key_->set_valign(Gtk::Align::CENTER);
    label_.set_margin_start(kLabelPadding);
    label_.set_margin_end(kLabelPadding);
    label_.set_size_request(-1, kLabelMinHeight);
    label_.set_hexpand(true);
    label_.set_valign(Gtk::Align::CENTER);
    label_.append(text_);
    label_.append(spacer_);
    label_.append(*key_);
    // The well is the button's shape and its hit area.
    ground_ = std::make_unique<CardGround>(CardGround::Surface::well, kBarRadius);
    ground_->setChild(&label_);
    button_ = std::make_unique<StyledButton>(BareButtonStyle{.radius = kBarRadius, .press = std::nullopt, .width = 0},
                                             *ground_);
    button_->set_hexpand(true);
    button_->signalClicked().connect([this] { replyClicked(); });
    hint_ = std::make_unique<InlineHintSource>(*button_, look_.hint, InlineHintEdge::aboveLeading, false, false);
    hint_->set_hexpand(true);
    append(*hint_);

    // Subscribed only once button_ and hint_ exist, as refresh() uses both.
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(pane_->thread.subscribe(changed));
    subscriptions_.push_back(pane_->messages.subscribe(changed));
    subscriptions_.push_back(pane_->hostActions.subscribe(changed));
    if (composer_) {
        subscriptions_.push_back(composer_->session.subscribe(changed));
        subscriptions_.push_back(composer_->threadDrafts.subscribe(changed));
    }
    refresh();
}

// Subscriptions go first so that no refresh() meets a half-dismantled bar. The widgets then go
// from the outside in, hint, button, ground, and label_ is detached last because it is a plain
// member that ground_ does not own.
ReplyBar::~ReplyBar() {
    subscriptions_.clear();
    retired_.clear();
    if (chipsRow_) remove(*chipsRow_);
    remove(*hint_);
    hint_.reset();
    button_.reset();
    ground_->setChild(nullptr);
}

void ReplyBar::refresh() {
    const auto& thread = pane_->thread.get();
    // Renewed before the early return below: a draft whose body changed under the same title gives
    // an equal look, yet the button must continue the newest text.
    keptDraft_ = thread && composer_ ? composer_->unsentDraft(thread->id) : std::nullopt;
    ReplyBarLook::Inputs inputs{.canReply = pane_->canPerform(ThreadPaneAction::reply),
                                .replyPrompt = pane_->replyLabel(),
                                .quickReplies = keptDraft_ ? std::vector<std::string>{} : pane_->quickReplies(),
                                .replyKey = ReplyBarLook::replyKey()};
    if (keptDraft_) inputs.draftTitle = ComposerWording::draftTitle(*keptDraft_);
    ReplyBarLook look = ReplyBarLook::make(inputs);
    // A default look_ could equal the first real one, so shown_ makes sure the first pass fills
    // the widgets.
    if (shown_ && look == look_) return;
    // Compared before look_ is overwritten on the next line.
    const bool chipsChanged = !shown_ || look.chips != look_.chips;
    look_ = std::move(look);
    shown_ = true;
    text_.set_text(look_.text);
    // The earlier colour is not remembered, so both are taken off; otherwise two foreground
    // classes could compete.
    for (const ColorToken token : {ColorToken::textSecondary, ColorToken::textTertiary}) {
        text_.remove_css_class(GtkTokenSheet::foregroundClass(token));
    }
    text_.add_css_class(GtkTokenSheet::foregroundClass(look_.color));
    nameReplyControl(button_->button(), look_.accessibleLabel);
    hint_->setLabel(look_.hint);
    hint_->setEnabled(look_.hintEnabled);
    if (chipsChanged) rebuildChips();
}

void ReplyBar::rebuildChips() {
    if (chipsRow_) {
        remove(*chipsRow_);
        // A chip's own click may be what changed the row: the old row goes once the loop is idle.
        auto leaving = std::make_unique<LeavingChips>();
        leaving->row = std::move(chipsRow_);
        leaving->chips = std::move(chips_);
        retired_.release(std::move(leaving));
    }
    chips_.clear();
    // chipsRow_ is null here, having been moved out or never made, so quickReplies() gives null
    // for a look without chips.
    if (look_.chips.empty()) return;
    chipsRow_ = std::make_unique<QuickReplyRow>();
    for (const auto& chip : look_.chips) {
        auto button = std::make_unique<StyledButton>(ContentButtonStyle{.isAvailable = chip.isAvailable}, chip.text);
        button->set_name(chip.text);
        nameReplyControl(button->button(), chip.accessibleLabel);
        // The text is captured by copy because look_.chips may be replaced while a retired button
        // is still alive.
        button->signalClicked().connect([this, text = chip.text] { quickReply(text); });
        chipsRow_->append(*button);
        chips_.push_back(std::move(button));
    }
    prepend(*chipsRow_);
}

void ReplyBar::quickReply(const std::string& text) {
    const auto& thread = pane_->thread.get();
    if (thread && composer_ && pane_->canPerform(ThreadPaneAction::reply)) {
        withoutAnimation([&] { composer_->open(ComposeIntent::reply(thread->id), text); });
        return;
    }
    // Without a thread, a composer or permission to reply, the pane gets the plain action and the
    // chip's text is not passed on.
    pane_->perform(ThreadPaneAction::reply, std::nullopt);
}

void ReplyBar::replyClicked() {
    if (keptDraft_ && composer_) {
        // A copy, since moving from keptDraft_ would leave it engaged but emptied, and a refresh()
        // set off by the composer may assign it during the call.
        ComposeDraft draft = *keptDraft_;
        withoutAnimation([&] { composer_->continueDraft(std::move(draft)); });
        return;
    }
    pane_->perform(ThreadPaneAction::reply, std::nullopt);
}

}  // namespace velmo
