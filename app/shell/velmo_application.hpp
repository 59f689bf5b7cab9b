#pragma once
#include <gtkmm/application.h>

#include <memory>
#include <vector>

#include "ui/accounts/application_activity.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/session/feedback_launch.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/launch_options.hpp"

namespace Gtk {
class Window;
}

namespace velmo {

class AppSession;
class DebugTiming;
class MainWindow;
class OnboardingHost;
class UndoMenuItem;
class UpdateMenuItem;
class WindowCommands;

// The application object: one main window, the primary menu and the process's feedback, all
// shaped by the launch options read once at start. A second plain launch raises the running
// window; a run that keeps off the user's data never hands itself to it.
class VelmoApplication final : public Gtk::Application {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;
    static constexpr int kMinimumWidth = 488;
    static constexpr int kMinimumHeight = 480;

    [[nodiscard]] static Glib::RefPtr<VelmoApplication> create(LaunchOptions options);

    [[nodiscard]] const LaunchOptions& options() const noexcept { return options_; }
    [[nodiscard]] Gtk::Window* mainWindow() const noexcept { return window_; }
    // Whether one of the application's windows has the focus; the accounts poll by it.
    [[nodiscard]] const std::shared_ptr<ApplicationActivity>& activity() const noexcept { return activity_; }
    // Quits once the open draft is kept and every close and send begun has reached the store (or
    // after kDraftKeepLimit, should the store not answer); asked again meanwhile, quits at once.
    void quitKeepingDrafts();
    static constexpr unsigned kDraftKeepLimitMilliseconds = 5000;
    // The run ended to start again in its place (the repair of a damaged mail database).
    [[nodiscard]] bool relaunchesAfterQuit() const noexcept { return relaunchesAfterQuit_; }

protected:
    explicit VelmoApplication(LaunchOptions options);
    ~VelmoApplication() override;
    void on_startup() override;
    void on_activate() override;
    void on_shutdown() override;

private:
    void addActions();
    Gtk::Window* buildWindow();
    void followActivity(Gtk::Window& window);
    // Makes the run's session, then shows its models in the window at every generation.
    void launchSession(MainWindow& content);
    // The desktop's side of the session's notifications: the presenter on this application.
    [[nodiscard]] AppSession::NotificationDesktop notificationDesktop();

    LaunchOptions options_;
    Gtk::Window* window_ = nullptr;
    OnboardingHost* onboardingHost_ = nullptr;  // the window's child, around the main window
    // The commands that answer for as long as the application runs, with or without an inbox shown
    // (the desktop notifications' click and buttons), and their actions on the application. Before
    // the session, which binds them.
    CommandTable commands_;
    std::unique_ptr<WindowCommands> applicationCommands_;
    std::shared_ptr<AppSession> session_;
    std::unique_ptr<UndoMenuItem> undoItem_;
    // After the session, so it stops following the session's updater first.
    std::unique_ptr<UpdateMenuItem> updateItem_;
    std::unique_ptr<DebugTiming> timing_;
    std::shared_ptr<ApplicationActivity> activity_ = std::make_shared<ApplicationActivity>();
    // The GLib sources that quit on SIGINT, SIGTERM and SIGHUP, removed at shutdown.
    std::vector<guint> signalSources_;
    bool isKeepingDrafts_ = false;
    bool relaunchesAfterQuit_ = false;
};

// The status of a run refused for its command line, as GNU programs end on a usage error.
inline constexpr int kRefusedLaunchStatus = 2;

// Each time the window is shown, it is moved to the middle of its screen (rounded down to whole
// points, never past the screen's top left). GTK 4 places no windows, so this goes through the X
// server; elsewhere it does nothing.
void placeCentredWhenShown(Gtk::Window& window);

// GTK counts the invisible margins of a window's own frame (its resize border, or its shadow where
// windows are composited) within its default size and size request, which left a window asked for
// 488 by 480 with 478 by 470 of content. At the window's first layout, which shows how wide those
// margins are, both grow by them, so that the content takes the size and the minimum it was given.
void keepContentSizeWhenShown(Gtk::Window& window);

// GTK hands a shown window's keyboard to its first focusable widget, the title area's menu button,
// where Return (pressed before any row was selected) opened the menu; this takes it back, so the
// window's own keys come first until a person tabs to a control.
void leaveTitleAreaUnfocusedWhenShown(Gtk::Window& window);

// The main window's title area: the window's own handle with the primary menu's button and the
// desktop's window buttons where its decoration layout puts them. The content reaches the top edge,
// so this stands in for a title bar.
[[nodiscard]] Gtk::Widget* makeTitleArea(const Glib::RefPtr<Gio::MenuModel>& menu);

// The process entry: reads the command line, answers --help, refuses an argument it does not take,
// then runs the application (GTK is given only the program name, so that it parses none of our
// options).
int runVelmo(int argc, char** argv);

}  // namespace velmo
