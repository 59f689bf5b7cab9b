#pragma once
// The desktop's notifications. Where a notification daemon is on the session bus, the presenter
// speaks org.freedesktop.Notifications itself: it keeps the daemon's numbers in its record of
// what it delivered (DeliveredNotifications, in the defaults), so a later run can still withdraw
// them, and it hears the daemon's ActionInvoked and NotificationClosed. Elsewhere (a sandbox that
// offers only the portal) it sends through GNotification on the registered application, whose id
// names the installed launcher entry ("app.velmo.Velmo.desktop"); that path reports no dismissal
// and carries no category or sound hints. The badge goes out as the launcher-entry signal docks
// read.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>
#include <string>

#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_status_reporting.hpp"
#include "core/notifications/notification_target.hpp"
#include "ui/notifications/delivered_notifications.hpp"

typedef struct _GApplication GApplication;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace velmo {

class CommandTable;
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
        // The application's command table, whose click and button commands the presenter binds;
        // their actions are the application's own and outlive the presenter.
        CommandTable* commands = nullptr;
        // Its main loop: every call into GLib is made there.
        asio::any_io_executor main;
        // Where the record of delivered notifications is kept.
        std::shared_ptr<UserDefaults> defaults;
        // Whether a window of the application has the focus: while it does, every post goes to the
        // desktop's list without a banner or a sound.
        std::function<bool()> windowIsActive{};
    };

    explicit SystemNotificationPresenter(Environment environment);
    ~SystemNotificationPresenter() override;

    // Main thread. Binds the click and button commands in the application's table (replacing an
    // earlier presenter's) and names the application "Velmo" on the desktop.
    void activate(Handler handler);

    // Always authorised with badges: this desktop asks no permission of an application.
    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    // What the record holds, since the desktop lists nothing back.
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override;
    // Sends and withdraws in order. Throws when the daemon refuses a post; the operations before
    // it stay applied. GNotification reports no refusal.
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

    // Main thread. The daemon's signals, from the daemon `sender` (its unique bus name).
    void daemonInvoked(std::string_view sender, std::uint32_t desktopID, std::string_view key);
    void daemonClosed(std::string_view sender, std::uint32_t desktopID, std::uint32_t reason);
    void daemonOwnerChanged(std::optional<std::string_view> owner);

private:
    asio::awaitable<void> applyOnMain(std::vector<NotificationOperation> operations);
    [[nodiscard]] bool isApplicationActive() const;
    asio::awaitable<void> notify(const NotificationPost& post);
    void send(const NotificationPost& post);
    void withdraw(const std::string& identifier);
    void bindCommands();
    void attachDaemon(GDBusConnection* connection);
    void announceBadge(std::int64_t count);
    void save();

    Environment environment_;
    mutable std::mutex mutex_;
    DeliveredNotifications delivered_;
    Handler handler_;
    std::optional<std::string> badge_;
    // Main thread, from activation on. The session bus while a daemon serves it (or may be
    // started on it), else null: GNotification.
    GDBusConnection* daemonBus_ = nullptr;
    std::string busID_;
    // "<bus id> <unique name>" of the daemon that owns the name now; empty while none does.
    std::string daemon_;
    // Whether that daemon reads a body as markup (its "body-markup" capability); none until it
    // has answered.
    std::optional<bool> bodyIsMarkup_;
    std::vector<unsigned> subscriptions_;
    unsigned watch_ = 0;
    // Notifications a button or click answered: their closing that follows is no dismissal.
    std::set<std::string> answered_;
};

}  // namespace velmo
