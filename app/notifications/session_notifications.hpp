#pragma once
// The application's notifications over a session's own mail: the desktop presenter (or a
// recording one when the run asks for it), the engine over the accounts' database and their
// triage, and MailNotifications wired to the window. Main thread only.
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <string>

typedef struct _GApplication GApplication;

namespace velmo {

class AppSession;
class MailNotifications;

struct SessionNotificationsEnvironment {
    GApplication* application = nullptr;
    asio::any_io_executor main;
    // Whether one of the application's windows has the focus.
    std::function<bool()> windowIsActive;
    // Brings the main window forward.
    std::function<void()> activateWindow;
    std::function<void(std::string)> announce;
};

// None for a session without an account stack's store (the practice mailbox alone). Runs that
// keep off the user's data, and fixture accounts, keep settings, state and the delivered record
// in memory.
[[nodiscard]] std::shared_ptr<MailNotifications> makeSessionNotifications(
    const std::shared_ptr<AppSession>& session, SessionNotificationsEnvironment environment);

// Starts the loops and the outgoing notices; `navigate` shows the destination in the session's
// current window models (a thread, with a reply when asked; a space).
void wireSessionNotifications(MailNotifications& notifications, const std::shared_ptr<AppSession>& session);

// Runs "gnome-control-center notifications" when it is installed; whether it started.
bool openDesktopNotificationSettings();

}  // namespace velmo
