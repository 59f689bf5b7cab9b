/*
 * Switches a flag on at each copy and off again once kDuration passes without another. Every timer
 * has its own shared cancel flag, which copied() and the destructor set before they cancel the
 * task.
 */
#include "ui/reading/copy_confirmation.hpp"

#include <utility>

namespace velmo {
namespace {

asio::awaitable<void> endConfirmationAfter(Sleep sleep, std::shared_ptr<bool> cancelled, std::function<void()> end) {
    // A sleep that ends in an error still ends the confirmation, unless the timer was replaced.
    (void)co_await sleptOut(std::move(sleep), std::chrono::duration_cast<Duration>(CopyConfirmation::kDuration),
                            WaitErrors::dropped);
    if (!*cancelled) end();
}

}  // namespace

CopyConfirmation::CopyConfirmation(asio::any_io_executor mainExecutor, Sleep sleep,
                                   std::function<void(bool)> onChange)
    : main_(std::move(mainExecutor)), sleep_(std::move(sleep)), onChange_(std::move(onChange)) {}

CopyConfirmation::~CopyConfirmation() {
    if (cancelled_) *cancelled_ = true;
    if (timer_) timer_->cancel();
}

void CopyConfirmation::copied() {
    ++copies_;
    // Cancelling the task is not enough: wait errors are dropped, so an interrupted sleep could
    // still reach its end call.
    if (cancelled_) *cancelled_ = true;
    if (timer_) timer_->cancel();
    set(true);
    auto cancelled = std::make_shared<bool>(false);
    cancelled_ = cancelled;
    timer_ = Task::spawn(main_, [this, sleep = sleep_, cancelled] {
        return endConfirmationAfter(sleep, cancelled, [this] { set(false); });
    });
}

void CopyConfirmation::set(bool isCopied) {
    // A copy made while the confirmation shows restarts the timer without a second notification.
    if (isCopied_ == isCopied) return;
    isCopied_ = isCopied;
    if (onChange_) onChange_(isCopied);
}

}  // namespace velmo
