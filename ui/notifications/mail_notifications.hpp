#pragma once
// The application's owner of the notifications about mail: it runs the notification engine's
// loop, the outgoing notices once a source offers them and the permission prompt's loop, and turns
// the user's answers to notifications into work and navigation. Main thread only; its loops and
// the presenter's handler hold it weakly.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/notifications/notification_navigation.hpp"
#include "core/notifications/notification_prompt.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_target.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class Clipboard;
class NotificationEngine;
class NotificationPresenting;
class NotificationStorage;
class OnDeviceHelp;
class OutgoingNoticeProviding;
class OutgoingNotifier;
class UrlOpener;

class MailNotifications final : public std::enable_shared_from_this<MailNotifications> {
public:
    // What the announcements say for each prompt.
    static constexpr std::string_view kExplainAnnouncement = "Notifications for Must see mail";
    static constexpr std::string_view kDeclinedBySystemAnnouncement =
        "You can turn them on in the desktop’s notification settings.";
    static constexpr std::string_view kDeclinedInAppAnnouncement =
        "You can turn them on in Settings, under Notifications.";

    struct Parts {
        asio::any_io_executor main;
        std::shared_ptr<NotificationEngine> engine;
        // Writes the summaries the engine waits for; none: no summaries are written.
        std::shared_ptr<OnDeviceHelp> onDeviceHelp{};
        // Shared by the engine and the outgoing notifier.
        std::shared_ptr<NotificationPresenting> presenter;
        std::shared_ptr<NotificationStorage> storage;
        // The mail database, where sign-in codes and links are looked up.
        Store store;
        // Where a copied sign-in code goes.
        std::shared_ptr<Clipboard> clipboard;
        // Where a sign-in link opens.
        std::shared_ptr<UrlOpener> browser;
        Clock clock = systemClock();
        // Opens the desktop's notification settings; whether it could. None when this desktop has
        // no such settings: then the card offers none.
        std::function<bool()> openDesktopSettings{};
    };

    using TodoResponder =
        std::function<asio::awaitable<std::optional<NotificationNavigation>>(NotificationResponse, std::string todoID)>;

    explicit MailNotifications(Parts parts);
    ~MailNotifications();
    MailNotifications(const MailNotifications&) = delete;
    MailNotifications& operator=(const MailNotifications&) = delete;

    // Observed by the prompt card; set from outside too (its Close button sets `none`).
    Observable<NotificationPrompt> prompt{NotificationPrompt::none()};
    // Shows a destination in the main window; set by the session.
    std::function<void(NotificationNavigation)> navigate{};
    // Answers to to-do reminders; set by the session's to-do wiring.
    TodoResponder respondToTodo{};
    // Speaks a short text to the user; set by the window when it appears. Skipped until then.
    std::function<void(std::string)> announce{};
    // Brings the application's window forward (deminimised, focused); set by the application.
    std::function<void()> activateWindow{};

    // Starts the engine's loop, the prompt loop and the on-device help's loop; nothing while they
    // exist.
    void start();
    // Asks the source for an outgoing notifier, keeps it and runs its loop; nothing when one is
    // attached or being made. Answers to outgoing notices are dropped until it has come.
    void attachOutgoing(std::shared_ptr<OutgoingNoticeProviding> provider);
    // Routes an answer to a notification to whoever owns its target and opens what it asks for.
    asio::awaitable<void> respond(NotificationResponse response, NotificationTarget target);
    // Brings the window forward, then hands the destination to `navigate`.
    void open(const NotificationNavigation& navigation);
    // The card's "Turn on notifications": the card goes at once, then the engine asks the desktop.
    void turnOnNotifications();
    // The card's "Not now": the engine records the decline; the card stays until its next prompt.
    void declinePermission();
    // Opens the desktop's notification settings; the card goes either way.
    void openSystemNotificationSettings();
    // Whether this desktop has notification settings to open.
    [[nodiscard]] bool opensDesktopSettings() const noexcept { return static_cast<bool>(openDesktopSettings_); }
    // Cancels every loop and errand and waits until each has really ended, on the main executor:
    // whoever owns the main executor awaits this before it goes, since a loop resuming later
    // would post to it. Nothing starts again afterwards.
    asio::awaitable<void> stop();

    [[nodiscard]] const std::shared_ptr<NotificationEngine>& engine() const noexcept { return engine_; }
    [[nodiscard]] const std::shared_ptr<OnDeviceHelp>& onDeviceHelp() const noexcept { return onDeviceHelp_; }
    [[nodiscard]] const std::shared_ptr<NotificationPresenting>& presenter() const noexcept { return presenter_; }
    [[nodiscard]] const std::shared_ptr<NotificationStorage>& storage() const noexcept { return storage_; }
    [[nodiscard]] const std::shared_ptr<OutgoingNotifier>& outgoing() const noexcept { return outgoing_; }
    // The long-lived loops, in start order.
    [[nodiscard]] std::size_t loopCount() const noexcept { return tasks_.size(); }

    // What the prompt loop does with each prompt the engine gives: `prompt` takes it (observers
    // hear only a change) and the prompt's sentence is announced, every time.
    void showPrompt(const NotificationPrompt& shown);

private:
    // The sign-in buttons, carried out without bringing the window forward; false when the
    // thread holds no secret of the button's kind (or a link this desktop would not open).
    asio::awaitable<bool> carryOutSignIn(NotificationAction action, ThreadRef ref);

    asio::any_io_executor main_;
    std::shared_ptr<NotificationEngine> engine_;
    std::shared_ptr<OnDeviceHelp> onDeviceHelp_;
    std::shared_ptr<NotificationPresenting> presenter_;
    std::shared_ptr<NotificationStorage> storage_;
    Store store_;
    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<UrlOpener> browser_;
    Clock clock_;
    std::function<bool()> openDesktopSettings_;
    // Spawns short work on the main executor that `stop` ends with the loops.
    void runErrand(Task::Body body);

    std::vector<Task> tasks_;
    std::vector<Task> errands_;
    bool stopped_ = false;
    bool attaching_ = false;
    std::shared_ptr<OutgoingNotifier> outgoing_;
};

}  // namespace velmo
