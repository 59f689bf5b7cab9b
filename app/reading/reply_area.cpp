#include "app/reading/reply_area.hpp"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/composer_card.hpp"
#include "app/composer/discarded_line.hpp"
#include "app/composer/outgoing_line_view.hpp"
#include "app/design/tour_anchor_frame.hpp"
#include "app/gtk/capped_width.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/reading/message_cards.hpp"
#include "app/reading/reply_bar.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

constexpr int kAreaLeading = 24;
constexpr int kAreaTrailing = 28;
constexpr int kAreaTop = 8;
constexpr int kAreaBottom = 16;
constexpr int kLineLeading = 16;
constexpr int kLineTrailing = 4;
constexpr int kLineMinHeight = 36;
constexpr unsigned kAreaTickMilliseconds = 1000;

void placeLine(Gtk::Widget& line) {
    line.set_margin_start(kLineLeading);
    line.set_margin_end(kLineTrailing);
    line.set_hexpand(true);
    line.set_halign(Gtk::Align::FILL);
    line.set_size_request(-1, kLineMinHeight);
}

}  // namespace

ReplyArea::ReplyArea(std::shared_ptr<ThreadPaneModel> pane, std::shared_ptr<ComposerModel> composer)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      pane_(std::move(pane)),
      composer_(std::move(composer)),
      frame_(std::make_unique<CappedWidth>(kMaxWidth, CappedWidth::Placement::leading)) {
    set_hexpand(true);
    set_halign(Gtk::Align::FILL);
    set_margin_start(kAreaLeading);
    set_margin_end(kAreaTrailing);
    set_margin_top(kAreaTop);
    set_margin_bottom(kAreaBottom);
    column_.set_halign(Gtk::Align::FILL);
    frame_->setChild(&column_);
    append(*frame_);

    shownThread_ = threadID();
    if (!pane_->messages->empty()) lastMessageID_ = pane_->messages->back().id;
    subscriptions_.push_back(pane_->thread.subscribe([this] { threadChanged(); }));
    subscriptions_.push_back(pane_->messages.subscribe([this] { messagesChanged(); }));
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(composer_->session.subscribe(changed));
    subscriptions_.push_back(composer_->outbox.outgoing.subscribe(changed));
    subscriptions_.push_back(composer_->discarded.subscribe(changed));
    subscriptions_.push_back(composer_->followUps.subscribe(changed));
    // Before the card's own: a send turns its fields off on these.
    const auto sending = [this] { keyboardOffSentCard(); };
    subscriptions_.push_back(composer_->sendState.subscribe(sending));
    subscriptions_.push_back(composer_->submittingDraftID.subscribe(sending));
    refresh();
}

ReplyArea::~ReplyArea() {
    subscriptions_.clear();
    tick_.disconnect();
    retired_.clear();
    if (cardFrame_) column_.remove(*cardFrame_);
    cardFrame_.reset();
    cardGround_.reset();
    card_.reset();
    if (outgoing_) column_.remove(*outgoing_);
    if (discarded_) column_.remove(*discarded_);
    if (barFrame_) column_.remove(*barFrame_);
    barFrame_.reset();
    bar_.reset();
    frame_->setChild(nullptr);
}

std::optional<ThreadID> ReplyArea::threadID() const {
    const auto& thread = pane_->thread.get();
    return thread ? std::optional(thread->id) : std::nullopt;
}

void ReplyArea::threadChanged() {
    const auto thread = threadID();
    if (thread != shownThread_) {
        const auto previous = std::exchange(shownThread_, thread);
        // The reply keeps its text as the previous thread's draft, which that thread's bar offers.
        if (previous && composer_->isEditingReply(previous)) composer_->saveDraftAndClose();
    }
    refresh();
}

void ReplyArea::messagesChanged() {
    const auto& messages = pane_->messages.get();
    std::optional<std::string> last;
    if (!messages.empty()) last = messages.back().id;
    const auto previous = std::exchange(lastMessageID_, last);
    if (!previous || !last || *previous == *last) return;
    // The user's own reply came in as the newest message: it is what they want to see.
    if (messages.back().isFromMe()) {
        const int index = static_cast<int>(messages.size()) - 1;
        withoutAnimation([&] { pane_->revealMessage(index); });
    }
}

void ReplyArea::refresh() {
    const auto thread = threadID();
    if (thread && composer_->session.get() && composer_->isEditingReply(thread)) {
        showCard();
    } else {
        showFoot();
    }
}

void ReplyArea::showCard() {
    const auto& session = *composer_->session.get();
    tick_.disconnect();
    shownLine_.reset();
    // Whatever leaves goes at idle: its own button may be what opened the card.
    for (auto* leaving : {static_cast<Gtk::Widget*>(outgoing_.get()), static_cast<Gtk::Widget*>(discarded_.get()),
                          static_cast<Gtk::Widget*>(barFrame_.get())}) {
        if (leaving != nullptr) column_.remove(*leaving);
    }
    retired_.release(std::move(outgoing_));
    retired_.release(std::move(discarded_));
    retired_.release(std::move(barFrame_));
    retired_.release(std::move(bar_));
    // The card follows its own draft's changes; only another draft makes another card.
    if (card_ && cardDraftID_ == session.id()) return;
    if (cardFrame_) column_.remove(*cardFrame_);
    retired_.release(std::move(cardFrame_));
    retired_.release(std::move(cardGround_));
    retired_.release(std::move(card_));
    cardDraftID_ = session.id();
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    focusBeforeCard_ = std::make_unique<WeakWidget>(root != nullptr ? gtk_root_get_focus(root) : nullptr);
    card_ = std::make_unique<ComposerCard>(composer_, session);
    cardGround_ = std::make_unique<CardGround>(CardGround::Surface::raised, kCardRadius);
    cardGround_->setChild(card_.get());
    cardFrame_ = std::make_unique<TourAnchorFrame>(TourTarget::composer);
    cardFrame_->setChild(cardGround_.get());
    column_.append(*cardFrame_);
}

void ReplyArea::showFoot() {
    // A sent card's fields stop taking input first, which drops the keyboard to nothing: the
    // card that was shown still counts as holding it.
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    const bool cardHadKeyboard =
        card_ && (dropFocusWithin(*card_) || (root != nullptr && gtk_root_get_focus(root) == nullptr));
    if (cardFrame_) column_.remove(*cardFrame_);
    retired_.release(std::move(cardFrame_));
    retired_.release(std::move(cardGround_));
    retired_.release(std::move(card_));
    cardDraftID_.reset();
    const auto thread = threadID();

    if (!bar_) {
        bar_ = std::make_unique<ReplyBar>(pane_, composer_);
        barFrame_ = std::make_unique<TourAnchorFrame>(TourTarget::replyField);
        barFrame_->setChild(bar_.get());
        column_.append(*barFrame_);
    }
    if (cardHadKeyboard) returnKeyboard();
    // With a follow-up set, the follow-up line holds the reminder tray's anchor.
    clearComposerAnchors(*barFrame_);
    if (thread && !composer_->followUp(*thread)) composerAnchor(*barFrame_, ComposerAnchor::threadReminder());

    const auto& draft = composer_->discarded.get();
    const bool showsDiscarded = thread && draft && draft->thread && *draft->thread == *thread;
    if (showsDiscarded && !discarded_) {
        discarded_ = std::make_unique<DiscardedLine>(composer_, true);
        placeLine(*discarded_);
        if (outgoing_) {
            column_.insert_child_after(*discarded_, *outgoing_);
        } else {
            column_.prepend(*discarded_);
        }
    } else if (!showsDiscarded && discarded_) {
        column_.remove(*discarded_);
        retired_.release(std::move(discarded_));
    }

    // The countdown of a send in its undo window advances every second; an idle thread, or one whose
    // mail has all gone, does no work.
    const bool sends = thread && composer_->outbox.hasUnsent();
    if (sends && !tick_.connected()) {
        tick_ = Glib::signal_timeout().connect(
            [this] {
                tick();
                return true;
            },
            kAreaTickMilliseconds);
    } else if (!sends) {
        tick_.disconnect();
    }
    tick();
}

void ReplyArea::returnKeyboard() {
    // At idle: the bar that takes it is laid out by then, and the send's own handling is over.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, before = std::shared_ptr<WeakWidget>(std::move(focusBeforeCard_))] {
            GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
            if (root == nullptr || gtk_root_get_focus(root) != nullptr) return;
            if (grabEarlierHolder(before.get())) return;
            if (bar_) bar_->child_focus(Gtk::DirectionType::TAB_FORWARD);
        },
        *this));
}

bool ReplyArea::grabEarlierHolder(WeakWidget* before) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    const auto held = before != nullptr ? before->get() : WeakWidget::Held(nullptr);
    return root != nullptr && held && gtk_widget_get_root(held.get()) == root && gtk_widget_is_drawable(held.get()) &&
           gtk_widget_grab_focus(held.get());
}

void ReplyArea::keyboardOffSentCard() {
    // A sent card stays through its undo time with its fields off. Were the keyboard still in them
    // when they go insensitive, GTK 4.8 would move it to the window's first control a frame later:
    // it goes back now to where it was before the card opened.
    if (!card_ || composer_->isEditing()) return;
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
    if (focus == nullptr || (focus != GTK_WIDGET(card_->gobj()) && !gtk_widget_is_ancestor(focus, GTK_WIDGET(card_->gobj())))) {
        return;
    }
    if (!grabEarlierHolder(focusBeforeCard_.get())) (void)dropFocusWithin(*card_);
}

void ReplyArea::tick() {
    const auto thread = threadID();
    std::optional<ComposerOutgoingLine> line;
    if (thread && !composer_->outbox.outgoing->empty()) {
        line = composer_->outbox.outgoingLineInThread(thread, composer_->clock());
    }
    if (line == shownLine_ && static_cast<bool>(outgoing_) == line.has_value()) return;
    shownLine_ = line;
    if (outgoing_) {
        column_.remove(*outgoing_);
        retired_.release(std::move(outgoing_));
    }
    if (!line) return;
    outgoing_ = std::make_unique<OutgoingLineView>(composer_, *line, false, composer_->outbox.countdownClock(*line));
    placeLine(*outgoing_);
    column_.prepend(*outgoing_);
}

}  // namespace velmo
