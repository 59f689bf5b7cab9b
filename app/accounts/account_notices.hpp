#pragma once
#include <asio/any_io_executor.hpp>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "platform/async/clock.hpp"
#include "ui/accounts/account_notices_model.hpp"
#include "ui/design/motion.hpp"

namespace velmo {

class FrameAnimator;
class InboxModel;
class NoticeCard;

// The card at the bottom of the thread-list column that tells of the account problem that matters
// most: a failed sign-in, an account needing a new sign-in, or a sync failure that has lasted.
// It enters rising and fading in, and leaves fading out; with reduced motion it only fades.
// Main thread only.
class AccountNotices : public SingleChildWidget {
public:
    // `inbox` may be absent (a window without a list): then no account ever shows.
    // `reduceMotion`: the view's own setting, besides the desktop's and the process-wide one.
    AccountNotices(std::shared_ptr<AccountsController> accounts, std::shared_ptr<InboxModel> inbox,
                   asio::any_io_executor main, Sleep sleep, bool reduceMotion = false);
    ~AccountNotices() override;

    [[nodiscard]] AccountNoticesModel& model() noexcept { return model_; }
    // The card shown or leaving; none once it has gone.
    [[nodiscard]] NoticeCard* card() const noexcept { return card_.get(); }
    // How the card enters and leaves now.
    [[nodiscard]] Transition transition() const;
    // The card's share of its way in: 1 shown, 0 gone.
    [[nodiscard]] double presence() const;

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    void show(const std::optional<AccountNotice>& notice);
    void applyPresence(double presence);
    [[nodiscard]] bool reduced() const;
    // Takes the card out; it is freed once the main loop is idle, since the card's own button
    // may be what is running.
    void retireCard();

    bool reduceMotion_;
    AccountNoticesModel model_;
    std::optional<AccountNotice> shown_{};
    std::unique_ptr<NoticeCard> card_{};
    std::vector<std::unique_ptr<NoticeCard>> retired_{};
    sigc::connection freeRetired_{};
    std::unique_ptr<FrameAnimator> presence_;
    double offsetY_ = 0;
    Subscription subscription_{};
};

}  // namespace velmo
