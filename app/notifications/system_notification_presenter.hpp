#pragma once
// The desktop's notifications through GNotification on the registered application, whose id names
// the installed launcher entry ("app.velmo.Velmo.desktop"), and the badge as the launcher-entry
// signal docks read. GNotification reports no failure, lists nothing it shows and carries no
// subtitle, group, sound or user info, so this presenter keeps its own record of what it delivered
// (DeliveredNotifications, in the defaults) and takes only the activations that record allows.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_status_reporting.hpp"
#include "core/notifications/notification_target.hpp"
#include "ui/notifications/delivered_notifications.hpp"

typedef struct _GApplication GApplication;

namespace velmo {

class UserDefaults;

class SystemNotificationPresenter final : public NotificationPresenting,
                                          public NotificationStatusReporting,
                                          public std::enable_shared_from_this<SystemNotificationPresenter> {
public:
    // Where an accepted answer goes, on the main thread.
    using Handler = std::function<void(NotificationResponse, NotificationTarget)>;

    struct Environment {
        // The registered application; it outlives the presenter.
        GApplication* application = nullptr;
        // Its main loop: every call into GLib is made there.
        asio::any_io_executor main;
        // Where the record of delivered notifications is kept.
        std::shared_ptr<UserDefaults> defaults;
        // While it says active, no new thread or summary notification is sent: the window shows them.
        std::function<bool()> windowIsActive{};
    };

    explicit SystemNotificationPresenter(Environment environment);
    ~SystemNotificationPresenter() override;

    // Main thread. Registers the click and button actions on the application (replacing the
    // handler of an earlier activation) and names the application "Velmo" on the desktop.
    void activate(Handler handler);

    // Always authorised with badges: this desktop asks no permission of an application.
    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    // What the record holds, since the desktop lists nothing back.
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override;
    // Sends and withdraws in order. Never throws: GNotification reports no refusal.
    asio::awaitable<void> apply(std::vector<NotificationOperation> operations) override;
    asio::awaitable<void> setBadge(std::int64_t count) override;

    // Main thread. Gives docks the count on the application's launcher entry (none below 1) and
    // what the entry then shows: the count in the current locale's digits, none when hidden.
    static std::optional<std::string> showBadge(GApplication* application, std::int64_t count);
    // Whether this desktop has notification settings to open (gnome-control-center is installed).
    [[nodiscard]] static bool hasDesktopSettings();
    // Opens them on the notifications page; whether it started.
    static bool openDesktopSettings();

    // "permission: authorized", "on the desktop: N", one line per delivered id.
    [[nodiscard]] std::string statusReport() const;
    // The same for a scripted run's dump, and the badge label the last count showed.
    asio::awaitable<std::string> reportStatus() override;
    asio::awaitable<std::optional<std::string>> launcherBadge() override;

    // What a click (no action) or a button of the notification `identifier` does: handed to the
    // handler only when the record holds that id and, for a button, that post had it.
    void activated(const std::string& identifier, std::optional<std::string> action);

private:
    void applyOnMain(const std::vector<NotificationOperation>& operations);
    void send(const NotificationPost& post);
    void announceBadge(std::int64_t count);
    void save();

    Environment environment_;
    mutable std::mutex mutex_;
    DeliveredNotifications delivered_;
    Handler handler_;
    std::optional<std::string> badge_;
};

}  // namespace velmo
