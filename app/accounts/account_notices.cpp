/*
 * Shows the notice held by the accounts model as a card that rises and fades in, and frees it
 * after it has faded out. A changed notice reaches show(), which records it, builds a card if
 * there is something to tell and sets the animator's target. The animator reports its values to
 * applyPresence(), which sets the opacity and asks for an allocation, where the rest of the rise
 * becomes an offset. shown_ is what should be on screen, while card_ may outlive it during the
 * fade.
 */
#include "app/accounts/account_notices.hpp"

#include <glibmm/main.h>
#include <gsk/gsk.h>

#include <algorithm>

#include "app/design/desktop_motion.hpp"
#include "app/design/notice_card.hpp"
#include "app/gtk/frame_animator.hpp"

namespace velmo {

AccountNotices::AccountNotices(std::shared_ptr<AccountsController> accounts, std::shared_ptr<InboxModel> inbox,
                               asio::any_io_executor main, Sleep sleep, bool reduceMotion)
    : reduceMotion_(reduceMotion),
      model_(std::move(accounts), std::move(main), std::move(sleep)),
      presence_(std::make_unique<FrameAnimator>(*this, 0.0, [this](double value) { applyPresence(value); })) {
    set_hexpand(true);
    set_valign(Gtk::Align::END);
    if (inbox) model_.follow(std::move(inbox));
    subscription_ = model_.notice.subscribe([this] { show(model_.notice.get()); });
    show(model_.notice.get());
}

AccountNotices::~AccountNotices() {
    // The subscription and the idle handler call back into this object, so they end first. The
    // animator goes before the child is taken out, as its callback works on the card.
    subscription_.cancel();
    freeRetired_.disconnect();
    presence_.reset();
    setChild(nullptr);
}

void AccountNotices::retireCard() {
    setChild(nullptr);
    if (!card_) return;
    retired_.push_back(std::move(card_));
    // One pending idle call frees the whole list, however many cards retire before it runs.
    if (!freeRetired_.connected()) {
        freeRetired_ = Glib::signal_idle().connect([this] {
            retired_.clear();
            return false;
        });
    }
}

bool AccountNotices::reduced() const { return Motion::isReduced(reduceMotion_ || desktopReducesMotion()); }

Transition AccountNotices::transition() const { return Motion::riseTransition(reduced()); }

double AccountNotices::presence() const { return presence_->value(); }

void AccountNotices::show(const std::optional<AccountNotice>& notice) {
    if (notice == shown_) return;
    const bool changedCard = notice && (!shown_ || shown_->id != notice->id || *shown_ != *notice);
    shown_ = notice;
    const Animation animation = Motion::tray.animation(notice.has_value(), reduced());
    if (!notice) {
        // Fades out; the card goes once it is transparent.
        offsetY_ = transition().removal.offsetY;
        presence_->animate(0, animation);
        return;
    }
    if (changedCard) {
        // A new notice enters from its start, in place of whatever was there.
        retireCard();
        // Both actions hold copies, since shown_ may be empty or hold another notice while this
        // card is still there.
        card_ = std::make_unique<NoticeCard>(
            notice->title, notice->detail,
            NoticeCard::Action{notice->action, [this, perform = *notice] { model_.perform(perform); }},
            NoticeCard::Action{"Close", [this, id = notice->id] { model_.dismiss(id); }});
        setChild(card_.get());
        offsetY_ = transition().insertion.offsetY;
        // shown_ is already set here, so a value of 0 does not make applyPresence() retire the new
        // card.
        presence_->animate(0, std::nullopt);
    }
    presence_->animate(1, animation);
}

void AccountNotices::applyPresence(double value) {
    if (!card_) return;
    card_->set_opacity(std::clamp(value, 0.0, 1.0));
    if (value <= 0 && !shown_) {
        retireCard();
        return;
    }
    queue_allocate();
}

// The card keeps the full size and is only moved: with offsetY_ 8 and a presence of 0.25 it stands
// 8 * 0.75 = 6 below its place.
void AccountNotices::size_allocate_vfunc(int width, int height, int baseline) {
    if (!card_) return;
    // Below its place by the unfinished share of the way in.
    const double rise = offsetY_ * (1 - std::clamp(presence_->value(), 0.0, 1.0));
    graphene_point_t offset;
    graphene_point_init(&offset, 0, static_cast<float>(rise));
    gtk_widget_allocate(GTK_WIDGET(card_->gobj()), width, height, baseline, gsk_transform_translate(nullptr, &offset));
}

}  // namespace velmo
