/*
 * Stands in for the desktop's notification service: it answers from values a test sets and records
 * each question and command in order. Posts and withdrawals also change the delivered set, so a
 * later pass sees the effect of an earlier one. One mutex guards all of this state, and no
 * coroutine here awaits anything while holding it.
 */
#include "core/notifications/scripted_notification_presenter.hpp"

#include <utility>

namespace velmo {

asio::awaitable<NotificationAuthorization> ScriptedNotificationPresenter::authorization() {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(AuthorizationAsked{});
    co_return authorization_;
}

asio::awaitable<bool> ScriptedNotificationPresenter::requestAuthorization() {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(AuthorizationRequested{});
    // The answer is kept, so authorization() agrees with it from then on.
    authorization_ = grantsRequest_ ? NotificationAuthorization::authorized(true) : NotificationAuthorization::denied();
    co_return grantsRequest_;
}

asio::awaitable<std::set<std::string>> ScriptedNotificationPresenter::deliveredIdentifiers() {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(DeliveredAsked{});
    co_return delivered_;
}

asio::awaitable<void> ScriptedNotificationPresenter::apply(std::vector<NotificationOperation> operations) {
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and thrown after it is released, so the handler can call back in
        // without a deadlock.
        failure = applyFailure_;
        // A refusal is all or nothing: none of the operations reaches the delivered set.
        if (!failure) {
            for (const NotificationOperation& operation : operations) {
                if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) {
                    delivered_.insert(post->post.identifier);
                } else {
                    delivered_.erase(std::get<NotificationOperation::Withdraw>(operation.value).identifier);
                }
            }
        }
        // Recorded for refused applies as well, with the flag set. It comes after the loop because
        // it moves the operations away.
        calls_.emplace_back(Applied{std::move(operations), failure != nullptr});
    }
    if (failure) std::rethrow_exception(failure);
    co_return;
}

asio::awaitable<void> ScriptedNotificationPresenter::setBadge(std::int64_t count) {
    std::lock_guard lock(mutex_);
    badge_ = count;
    calls_.emplace_back(BadgeSet{count});
    co_return;
}

void ScriptedNotificationPresenter::setAuthorization(NotificationAuthorization authorization) {
    std::lock_guard lock(mutex_);
    authorization_ = authorization;
}

void ScriptedNotificationPresenter::setGrantsRequest(bool grants) {
    std::lock_guard lock(mutex_);
    grantsRequest_ = grants;
}

// Replaces the set without recording a call, as if the notifications dated from an earlier run.
void ScriptedNotificationPresenter::setDelivered(std::set<std::string> identifiers) {
    std::lock_guard lock(mutex_);
    delivered_ = std::move(identifiers);
}

// Applies to each later apply() until replaced; a null pointer lets them succeed again.
void ScriptedNotificationPresenter::setApplyFailure(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    applyFailure_ = std::move(error);
}

std::vector<ScriptedNotificationPresenter::Call> ScriptedNotificationPresenter::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Gives one entry per apply, refused ones included, oldest first.
std::vector<std::vector<NotificationOperation>> ScriptedNotificationPresenter::applied() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<NotificationOperation>> operations;
    for (const Call& call : calls_) {
        if (const auto* applied = std::get_if<Applied>(&call)) operations.push_back(applied->operations);
    }
    return operations;
}

std::optional<std::int64_t> ScriptedNotificationPresenter::badge() const {
    std::lock_guard lock(mutex_);
    return badge_;
}

std::set<std::string> ScriptedNotificationPresenter::delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

// Forgets the calls alone; delivered set, badge and scripted answers stay.
void ScriptedNotificationPresenter::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace velmo
