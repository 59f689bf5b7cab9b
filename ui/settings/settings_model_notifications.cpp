// The settings' notification switches: they read what the notification control last said and hand
// every change back to it, which applies and stores it.
#include <utility>

#include "ui/settings/notification_controlling.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

// Both halves must be known and agree: a stored switch that is on still reads as off while the
// system denies access or either value has not been read yet.
bool SettingsModel::notificationsAreOn() const {
    const std::optional<NotificationSettings>& settings = notifications_.get();
    const std::optional<NotificationAuthorization>& access = notificationAccess_.get();
    return settings && settings->isEnabled && access &&
           std::holds_alternative<NotificationAuthorization::Authorized>(access->value);
}

// Not the opposite of being on: an unread or undetermined permission is false here as well.
bool SettingsModel::notificationsDenied() const {
    const std::optional<NotificationAuthorization>& access = notificationAccess_.get();
    return access && std::holds_alternative<NotificationAuthorization::Denied>(access->value);
}

// Answers for the space's stacks alone, whether or not the main switch is on. Before the settings
// are read, the answer is false.
bool SettingsModel::notifies(Stack stack, std::string_view spaceID) const {
    const std::optional<NotificationSettings>& settings = notifications_.get();
    return settings && settings->stacks(spaceID).contains(stack);
}

// Works from a weak pointer and holds the model only inside the inner block, so a slow `apply`
// does not keep the model alive; the control is held by its own shared pointer instead.
asio::awaitable<void> SettingsModel::changeNotificationsOf(std::weak_ptr<SettingsModel> weak,
                                                           std::function<void(NotificationSettings&)> change) {
    std::shared_ptr<NotificationControlling> control;
    NotificationSettings next;
    {
        const auto model = weak.lock();
        if (!model || !model->notificationControl_ || !model->notifications_.get()) co_return;
        control = model->notificationControl_;
        next = *model->notifications_.get();
        change(next);
        // An edit that changes nothing reaches neither the observers nor the control.
        if (next == *model->notifications_.get()) co_return;
        model->notifications_.set(next);
    }
    co_await control->apply(std::move(next));
}

asio::awaitable<void> SettingsModel::updateNotifications(std::function<void(NotificationSettings&)> change) {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    co_await changeNotificationsOf(weak, std::move(change));
}

// Assuming the default is {mustSee}: adding fyi stores {mustSee, fyi}, and removing fyi again
// erases the entry. Removing mustSee stores an empty set, which differs from no entry because it
// silences the space.
asio::awaitable<void> SettingsModel::setSpaceNotifies(bool notifies, Stack stack, std::string spaceID) {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    auto change = [notifies, stack, spaceID = std::move(spaceID)](NotificationSettings& settings) {
        std::set<Stack> stacks = settings.stacks(spaceID);
        if (notifies) stacks.insert(stack);
        else stacks.erase(stack);
        // The default is kept as no entry, so that a later change of the default reaches the space.
        if (stacks == SpaceNotificationSettings::defaultStacks()) settings.spaces.erase(spaceID);
        else settings.spaces[spaceID] = SpaceNotificationSettings{std::move(stacks)};
    };
    co_await changeNotificationsOf(weak, std::move(change));
}

// Unlike the other changes, this one is applied even when the switch already has the wanted value.
asio::awaitable<void> SettingsModel::setNotificationsEnabled(bool enabled) {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    std::shared_ptr<NotificationControlling> control;
    NotificationSettings next;
    bool mustAsk = false;
    {
        const auto model = weak.lock();
        if (!model || !model->notificationControl_ || !model->notifications_.get()) co_return;
        control = model->notificationControl_;
        // Taken before any wait: the switch decides what the control holds once it is applied.
        next = *model->notifications_.get();
        const std::optional<NotificationAuthorization>& access = model->notificationAccess_.get();
        // Switching off never asks. Switching on asks unless access is known to be authorized, so
        // a denied or unread permission leads to a request too.
        mustAsk = enabled && !(access && std::holds_alternative<NotificationAuthorization::Authorized>(access->value));
    }
    if (mustAsk) {
        const bool granted = co_await control->requestAuthorization();
        // The permission is read back and published even after a refusal, so that the model shows
        // the denial; the switch itself then stays untouched.
        NotificationAuthorization access = co_await control->authorization();
        const auto model = weak.lock();
        if (!model) co_return;
        model->notificationAccess_.set(std::move(access));
        if (!granted) co_return;
    }
    next.isEnabled = enabled;
    if (const auto model = weak.lock()) model->notifications_.set(next);
    else co_return;
    co_await control->apply(std::move(next));
}

asio::awaitable<void> SettingsModel::openNotificationSettings() {
    // The local copy keeps the control alive across the wait, and the model is not used after it.
    const std::shared_ptr<NotificationControlling> control = notificationControl_;
    if (!control) co_return;
    co_await control->openSystemSettings();
}

}  // namespace velmo
