#include "app/notifications/notification_prompt_card.hpp"

#include <glibmm/main.h>
#include <gsk/gsk.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "app/design/desktop_motion.hpp"
#include "app/design/notice_card.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/notifications/mail_notifications.hpp"

namespace velmo {

NotificationPromptCard::NotificationPromptCard(std::shared_ptr<MailNotifications> notifications, bool reduceMotion)
    : notifications_(std::move(notifications)),
      reduceMotion_(reduceMotion),
      presence_(std::make_unique<FrameAnimator>(*this, 0.0, [this](double value) { applyPresence(value); })) {
    set_hexpand(true);
    set_valign(Gtk::Align::END);
    set_margin_start(8);
    set_margin_end(8);
    set_margin_bottom(12);
    set_visible(false);
    if (!notifications_) return;
    subscription_ = notifications_->prompt.subscribe([this] { show(notifications_->prompt.get()); });
    show(notifications_->prompt.get());
}

NotificationPromptCard::~NotificationPromptCard() {
    subscription_.cancel();
    freeRetired_.disconnect();
    presence_.reset();
    setChild(nullptr);
}

bool NotificationPromptCard::reduced() const { return Motion::isReduced(reduceMotion_ || desktopReducesMotion()); }

Transition NotificationPromptCard::transition() const { return Motion::riseTransition(reduced()); }

double NotificationPromptCard::presence() const { return presence_->value(); }

std::unique_ptr<NoticeCard> NotificationPromptCard::makeCard(const NotificationPrompt& prompt) {
    const std::weak_ptr<MailNotifications> weak = notifications_;
    if (std::holds_alternative<NotificationPrompt::Explain>(prompt.value)) {
        return std::make_unique<NoticeCard>(
            std::string(kExplainTitle), std::string(kExplainDetail),
            NoticeCard::Action{std::string(kTurnOn),
                               [weak] {
                                   if (const auto shown = weak.lock()) shown->turnOnNotifications();
                               }},
            // The card stays until the engine gives its next prompt.
            NoticeCard::Action{std::string(kNotNow), [weak] {
                                   if (const auto shown = weak.lock()) shown->declinePermission();
                               }});
    }
    const bool bySystem = std::get<NotificationPrompt::Declined>(prompt.value).bySystem;
    std::optional<NoticeCard::Action> open;
    if (bySystem && notifications_->opensDesktopSettings()) {
        open = NoticeCard::Action{std::string(kOpenSettings), [weak] {
                                      if (const auto shown = weak.lock()) shown->openSystemNotificationSettings();
                                  }};
    }
    // The engine gives a declined prompt once, so a closed card stays closed; it is not told.
    NoticeCard::Action close{std::string(kClose), [weak] {
                                 const auto shown = weak.lock();
                                 if (shown && !(shown->prompt.get() == NotificationPrompt::none())) {
                                     shown->prompt.set(NotificationPrompt::none());
                                 }
                             }};
    return std::make_unique<NoticeCard>(std::string(kDeclinedTitle),
                                        std::string(bySystem ? MailNotifications::kDeclinedBySystemAnnouncement
                                                             : MailNotifications::kDeclinedInAppAnnouncement),
                                        std::move(open), std::move(close));
}

void NotificationPromptCard::show(const NotificationPrompt& prompt) {
    if (prompt == shown_) return;
    shown_ = prompt;
    const bool appearing = !std::holds_alternative<NotificationPrompt::None>(prompt.value);
    const Animation animation = Motion::tray.animation(appearing, reduced());
    if (!appearing) {
        // Fades out; the card goes once it is transparent.
        offsetY_ = transition().removal.offsetY;
        presence_->animate(0, animation);
        return;
    }
    retireCard();
    card_ = makeCard(prompt);
    setChild(card_.get());
    set_visible(true);
    offsetY_ = transition().insertion.offsetY;
    presence_->animate(0, std::nullopt);
    presence_->animate(1, animation);
}

void NotificationPromptCard::retireCard() {
    setChild(nullptr);
    if (!card_) return;
    retired_.push_back(std::move(card_));
    if (!freeRetired_.connected()) {
        freeRetired_ = Glib::signal_idle().connect([this] {
            retired_.clear();
            return false;
        });
    }
}

void NotificationPromptCard::applyPresence(double value) {
    if (!card_) return;
    card_->set_opacity(std::clamp(value, 0.0, 1.0));
    if (value <= 0 && std::holds_alternative<NotificationPrompt::None>(shown_.value)) {
        retireCard();
        set_visible(false);
        return;
    }
    queue_allocate();
}

void NotificationPromptCard::size_allocate_vfunc(int width, int height, int baseline) {
    if (!card_) return;
    // Below its place by the unfinished share of the way in.
    const double rise = offsetY_ * (1 - std::clamp(presence_->value(), 0.0, 1.0));
    graphene_point_t offset;
    graphene_point_init(&offset, 0, static_cast<float>(rise));
    gtk_widget_allocate(GTK_WIDGET(card_->gobj()), width, height, baseline, gsk_transform_translate(nullptr, &offset));
}

}  // namespace velmo
