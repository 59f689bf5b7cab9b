#pragma once
#include <sigc++/connection.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "core/notifications/notification_prompt.hpp"
#include "ui/design/motion.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class FrameAnimator;
class MailNotifications;
class NoticeCard;

// The card at the bottom of the thread-list column that offers notifications for Must see mail,
// and after a decline says where to turn them on. It shows the prompt of the notifications: it
// enters rising and fading in, and leaves fading out; with reduced motion it only fades. Takes no
// space while there is no prompt. Main thread only.
class NotificationPromptCard : public SingleChildWidget {
public:
    static constexpr std::string_view kExplainTitle = "Notifications for Must see mail";
    static constexpr std::string_view kExplainDetail =
        "Velmo can tell you when new mail lands in Must see. FYI and Low priority stay quiet.";
    static constexpr std::string_view kDeclinedTitle = "Notifications are off";
    static constexpr std::string_view kTurnOn = "Turn on notifications";
    static constexpr std::string_view kNotNow = "Not now";
    static constexpr std::string_view kOpenSettings = "Open notification settings";
    static constexpr std::string_view kClose = "Close";

    // `reduceMotion`: the view's own setting, besides the desktop's and the process-wide one.
    explicit NotificationPromptCard(std::shared_ptr<MailNotifications> notifications, bool reduceMotion = false);
    ~NotificationPromptCard() override;

    // The card shown or leaving; none once it has gone.
    [[nodiscard]] NoticeCard* card() const noexcept { return card_.get(); }
    // The prompt shown now; `none` while the card leaves.
    [[nodiscard]] const NotificationPrompt& shown() const noexcept { return shown_; }
    [[nodiscard]] Transition transition() const;
    // The card's share of its way in: 1 shown, 0 gone.
    [[nodiscard]] double presence() const;

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    void show(const NotificationPrompt& prompt);
    void applyPresence(double presence);
    [[nodiscard]] bool reduced() const;
    // Takes the card out; freed once the main loop is idle, since its own button may be running.
    void retireCard();
    [[nodiscard]] std::unique_ptr<NoticeCard> makeCard(const NotificationPrompt& prompt);

    std::shared_ptr<MailNotifications> notifications_;
    bool reduceMotion_;
    NotificationPrompt shown_ = NotificationPrompt::none();
    std::unique_ptr<NoticeCard> card_{};
    std::vector<std::unique_ptr<NoticeCard>> retired_{};
    sigc::connection freeRetired_{};
    std::unique_ptr<FrameAnimator> presence_;
    double offsetY_ = 0;
    Subscription subscription_{};
};

}  // namespace velmo
