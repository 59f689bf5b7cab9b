#include "app/shell/velmo_application.hpp"

#include <glib-unix.h>
#include <malloc.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/windowcontrols.h>
#include <gtkmm/windowhandle.h>
#include <giomm/menu.h>
#include <giomm/menuitem.h>
#include <giomm/simpleaction.h>
#include <glibmm/main.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <algorithm>
#include <csignal>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/composer/microphone_consent.hpp"
#include "app/debug/allocation_warnings.hpp"
#include "app/debug/debug_driver.hpp"
#include "app/debug/debug_timing.hpp"
#include "app/design/token_style_sheet.hpp"
#include "app/gtk/after_first_row.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/settings/settings_model.hpp"
#include "app/gtk/main_loop_context.hpp"
#include "app/gtk/renderer_choice.hpp"
#include "app/gtk/x11_window.hpp"
#include "app/onboarding/onboarding_host.hpp"
#include "app/notifications/system_notification_presenter.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/renderer/quiet_web_engine.hpp"
#include "app/shell/about_window.hpp"
#include "app/shell/desktop_appearance.hpp"
#include "app/shell/desktop_session.hpp"
#include "app/shell/gtk_sound_service.hpp"
#include "app/shell/onboarding_wiring.hpp"
#include "app/shell/update_menu_item.hpp"
#include "app/window/live_announcer.hpp"
#include "app/window/main_window.hpp"
#include "app/window/undo_menu_item.hpp"
#include "app/window/window_commands.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "ui/update/update_installation.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/sqlite_error.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/debug/cold_start_timing.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/session/app_session.hpp"
#include "ui/update/app_updater.hpp"

namespace velmo {
namespace {

constexpr const char* kApplicationId = "app.velmo.Velmo";
// Where an off-screen window goes: no screen reaches that far.
constexpr int kOffscreenOrigin = -20000;

// The session's coroutines, and what the sound player posts, on the GLib main loop. Never
// destroyed: the shared runtime is made before it (main holds the runtime's lifetime), so its pools'
// contexts go after it, and the work still queued there at a quit during the practice seeding
// holds this loop's executors, which let go of the loop's context as they go.
MainLoopContext& mainLoop() {
    static MainLoopContext& loop = *new MainLoopContext;
    return loop;
}

// GTK 4 places no windows, so an off-screen window is moved through the X server itself.
void moveOffscreen(Gtk::Window& window) {
    GdkSurface* surface = window.get_surface() ? window.get_surface()->gobj() : nullptr;
    moveX11Window(surface, kOffscreenOrigin, kOffscreenOrigin);
}

void centreOnScreen(GdkSurface* surface, int width, int height) {
    GdkDisplay* display = gdk_surface_get_display(surface);
    GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface);
    if (!monitor) return;
    GdkRectangle screen{};
    gdk_monitor_get_geometry(monitor, &screen);
    const int x = screen.x + std::max(0, (screen.width - width) / 2);
    const int y = screen.y + std::max(0, (screen.height - height) / 2);
    moveX11Window(surface, x, y);
}

// A terminating signal quits as the menu's Quit does, so the run ends through main's return, where
// the shared runtime stops before the program's static objects go. The fired source goes, which
// gives the signal its default action back: a second one ends the run at once.
gboolean quitOnSignal(gpointer application) {
    static_cast<VelmoApplication*>(application)->quitKeepingDrafts();
    return G_SOURCE_REMOVE;
}

// Work still queued on the main loop at quit holds the databases past the program's end, so
// SQLite never closes them and never folds their logs into the files: what the log holds (the
// mail of an account removed this run, as it was) would stay readable there. Emptied now.
void emptyDatabaseLogs(const AppSession& session) {
    std::vector<Store> stores;
    if (session.accounts() && session.accounts()->mail()) stores.push_back(session.accounts()->mail()->store());
    if (session.store()) stores.push_back(*session.store());
    for (const Store& store : stores) {
        try {
            blockOn(AsyncRuntime::shared().workers(), store.checkpointLog());
        } catch (const SqliteError& error) {
            static const Logger log("velmo", "Session");
            log.error("The mail database's log was not emptied at quit: %{public}s", std::string_view(error.what()));
        }
    }
}

// The first feedback sound starts the media backend, which on a first run scans its plugins
// for a tenth of a second on the main loop.
void settleAfterFirstRow(std::function<void()> registration) {
    afterFirstRowOr(std::chrono::seconds(2), std::move(registration));
}

// The start's burst (the inbox's first pages, the window's widgets, the web views' warm-up) leaves
// freed chunks across malloc's arenas, which glibc hands back to the system only from an arena's
// top. Once the start has settled their pages go back, off the main thread.
void returnTheStartsFreedHeap() {
    settleAfterFirstRow([] {
        Glib::signal_timeout().connect_seconds_once(
            [] { asio::post(AsyncRuntime::shared().blocking(), [] { (void)malloc_trim(0); }); }, 2);
    });
}

}  // namespace

void placeCentredWhenShown(Gtk::Window& window) {
    window.signal_map().connect([&window] {
        GdkSurface* surface = window.get_surface() ? window.get_surface()->gobj() : nullptr;
        if (!x11WindowID(surface)) return;
        // The surface has its size only at its first layout after mapping, so it moves then, once.
        auto once = std::make_shared<sigc::connection>();
        *once = window.get_surface()->signal_layout().connect([&window, surface, once](int width, int height) {
            once->disconnect();
            // A window that grows by its frame's margins at this layout (keepContentSizeWhenShown)
            // is centred at the size it grows to.
            int wantedWidth = 0;
            int wantedHeight = 0;
            window.get_default_size(wantedWidth, wantedHeight);
            centreOnScreen(surface, std::max(width, wantedWidth), std::max(height, wantedHeight));
        });
    });
}

void keepContentSizeWhenShown(Gtk::Window& window) {
    auto grown = std::make_shared<bool>(false);
    window.signal_map().connect([&window, grown] {
        const auto surface = window.get_surface();
        if (*grown || !surface) return;
        auto once = std::make_shared<sigc::connection>();
        // The window has laid itself out in the surface by the time the surface reports its size.
        *once = surface->signal_layout().connect([&window, grown, once](int width, int height) {
            once->disconnect();
            *grown = true;
            const int marginsWidth = width - window.get_width();
            const int marginsHeight = height - window.get_height();
            if (marginsWidth <= 0 && marginsHeight <= 0) return;
            int minimumWidth = 0;
            int minimumHeight = 0;
            window.get_size_request(minimumWidth, minimumHeight);
            int defaultWidth = 0;
            int defaultHeight = 0;
            window.get_default_size(defaultWidth, defaultHeight);
            if (minimumWidth > 0 || minimumHeight > 0) {
                window.set_size_request(minimumWidth + marginsWidth, minimumHeight + marginsHeight);
            }
            window.set_default_size(std::max(defaultWidth, minimumWidth) + marginsWidth,
                                    std::max(defaultHeight, minimumHeight) + marginsHeight);
        });
    });
}

void leaveTitleAreaUnfocusedWhenShown(Gtk::Window& window) {
    window.signal_show().connect(
        [&window] {
            Gtk::Widget* focus = rootFocus(&window);
            Gtk::Widget* titleArea = window.get_titlebar();
            if (focus && titleArea && focus->is_ancestor(*titleArea)) window.unset_focus();
        },
        true);
}

Gtk::Widget* makeTitleArea(const Glib::RefPtr<Gio::MenuModel>& menu) {
    auto* handle = Gtk::make_managed<Gtk::WindowHandle>();
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    bar->add_css_class(GtkTokenSheet::backgroundClass(ColorToken::surfaceBase));
    auto* button = Gtk::make_managed<Gtk::MenuButton>();
    button->set_icon_name("open-menu-symbolic");
    button->set_menu_model(menu);
    button->set_tooltip_text("Main menu");
    // The menu button holds the toolkit's own toggle, which takes the keyboard: that is the one
    // control a screen reader meets, named, and the holder around it is a silent group (as two
    // buttons both named "Main menu" it was heard twice). An icon names nothing by itself.
    g_object_set(button->gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    if (Gtk::Widget* toggle = button->get_first_child()) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(toggle->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Main menu", -1);
    }
    button->set_halign(Gtk::Align::END);
    button->set_hexpand(true);
    // The desktop's window buttons, on the side its decoration layout puts them; a side the layout
    // leaves empty takes no room.
    const auto windowControls = [](Gtk::PackType side) {
        auto* controls = Gtk::make_managed<Gtk::WindowControls>(side);
        controls->set_valign(Gtk::Align::CENTER);
        controls->set_visible(!controls->get_empty());
        controls->property_empty().signal_changed().connect([controls] { controls->set_visible(!controls->get_empty()); });
        return controls;
    };
    bar->append(*windowControls(Gtk::PackType::START));
    bar->append(*button);
    bar->append(*windowControls(Gtk::PackType::END));
    handle->set_child(*bar);
    return handle;
}

Glib::RefPtr<VelmoApplication> VelmoApplication::create(LaunchOptions options) {
    return Glib::make_refptr_for_instance<VelmoApplication>(new VelmoApplication(std::move(options)));
}

VelmoApplication::VelmoApplication(LaunchOptions options)
    : Gtk::Application(kApplicationId, options.keepsOffUserData ? Gio::Application::Flags::NON_UNIQUE
                                                                : Gio::Application::Flags::DEFAULT_FLAGS),
      options_(std::move(options)) {}

VelmoApplication::~VelmoApplication() = default;

void VelmoApplication::on_startup() {
    Gtk::Application::on_startup();
    // GTK's own start has already waited (a bounded time) on a portal it asked, so one that is only
    // slow to start is up by now: two seconds tell a stuck one.
    avoidAnUnansweringSettingsPortal(std::chrono::seconds(2));
    // The display is open and no window has made its renderer yet.
    if (GdkDisplay* display = gdk_display_get_default()) chooseDisplayRenderer(display);
    addActions();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) signalSources_.push_back(g_unix_signal_add(signal, quitOnSignal, this));
}

void VelmoApplication::on_activate() {
    if (!window_) window_ = buildWindow();
    window_->present();
}

void VelmoApplication::on_shutdown() {
    for (const guint id : signalSources_) {
        if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
    }
    signalSources_.clear();
    if (timing_) timing_->logReports();
    timing_.reset();
    // The pieces of work at quit: the mail database's log emptied, and a staged update installed
    // (and run, when a restart was asked).
    if (session_) emptyDatabaseLogs(*session_);
    if (session_ && session_->updater() && session_->updater()->updater()) {
        session_->updater()->updater()->applicationWillTerminate();
    }
    Gtk::Application::on_shutdown();
}

void VelmoApplication::quitKeepingDrafts() {
    const std::shared_ptr<ComposerModel> composer = session_ ? session_->composer.get() : nullptr;
    if (!composer || isKeepingDrafts_) {
        quit();
        return;
    }
    isKeepingDrafts_ = true;
    // A store that never answers must not keep the run from ending.
    Glib::signal_timeout().connect_once([this] { quit(); }, kDraftKeepLimitMilliseconds);
    // Both run on the main loop, which turns only inside the application's run: `this` outlives them.
    asio::co_spawn(mainLoop().executor(), composer->keepDraftsBeforeQuit(), [this](std::exception_ptr error) {
        if (error) {
            static const Logger log("velmo", "Session");
            const std::string kind = thrownTypeName(error);
            log.error("The open draft could not be kept at quit: %{public}s", std::string_view(kind));
        }
        quit();
    });
}

void VelmoApplication::addActions() {
    add_action("about", [this] {
        GtkWindow* about = makeAboutWindow(window_ ? window_->gobj() : nullptr, [this] {
            activate_action("settings");
            if (window_) window_->present();
        });
        gtk_window_set_application(about, gobj());
        gtk_window_present(about);
    });
    add_action("quit", [this] { quitKeepingDrafts(); });
    applicationCommands_ = std::make_unique<WindowCommands>(Command::Lifetime::application);
    applicationCommands_->follow(&commands_);
    for (const auto& action : applicationCommands_->applicationActions()) add_action(action);
    set_accel_for_action("app.quit", "<Control>q");
}

Gtk::Window* VelmoApplication::buildWindow() {
    auto* window = new Gtk::ApplicationWindow();
    window->set_title("Velmo");
    window->set_name("main");
    add_window(*window);
    // Closing the window (its title area's close button, the window manager) ends the run as the
    // menu's Quit does, through main's return, rather than destroying the window inside the click
    // on its own button, which GTK met with broken pressed states and a window finalized with its
    // children still in it.
    window->signal_close_request().connect([this] { quitKeepingDrafts(); return true; }, false);
    followActivity(*window);
    keepFocusUntilIdle(*window);
    keepFocusInOpenPopovers(*window);
    TokenStyleSheet::install(window->get_display());

    auto menu = Gio::Menu::create();
    auto edit = Gio::Menu::create();
    menu->append_section(edit);
    auto about = Gio::Menu::create();
    about->append("About Velmo", "app.about");
    updateItem_ = std::make_unique<UpdateMenuItem>(*this, about, 1);
    menu->append_section(about);
    auto settings = Gio::Menu::create();
    // The window runs the table's chords itself, so the item shows its key as its own.
    auto settingsItem = Gio::MenuItem::create("Settings…", "app.settings");
    if (const auto keys = CommandTable::accelerators({"settings"}); !keys.empty()) {
        settingsItem->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(keys.front()));
    }
    settings->append_item(settingsItem);
    menu->append_section(settings);
    auto quit = Gio::Menu::create();
    quit->append("Quit", "app.quit");
    menu->append_section(quit);

    window->set_titlebar(*makeTitleArea(menu));
    leaveTitleAreaUnfocusedWhenShown(*window);

    auto* content = Gtk::make_managed<MainWindow>();
    // The first run lays itself over the window's content once the session has it.
    onboardingHost_ = Gtk::make_managed<OnboardingHost>(*content);
    window->set_child(*onboardingHost_);
    for (const auto& action : content->windowActions()) window->add_action(action);
    for (const auto& action : content->applicationActions()) add_action(action);
    undoItem_ = std::make_unique<UndoMenuItem>(edit, content->undoManager(), content->commandAction("undo"),
                                               content->commandAction("redo"));
    timing_ = std::make_unique<DebugTiming>(*window);
    window->set_size_request(kMinimumWidth, kMinimumHeight);
    keepContentSizeWhenShown(*window);
    launchSession(*content);

    const WindowSize size = options_.windowSize.value_or(WindowSize{kDefaultWidth, kDefaultHeight});
    window->set_default_size(static_cast<int>(size.width), static_cast<int>(size.height));
    if (options_.isOffscreen) {
        window->signal_map().connect([window] { moveOffscreen(*window); });
    } else if (options_.windowSize) {
        placeCentredWhenShown(*window);
    }
    return window;
}

void VelmoApplication::launchSession(MainWindow& content) {
    returnTheStartsFreedHeap();
    if (const auto folder = diagnosticsFolder()) clearDiagnosticsFolder(*folder);
    FeedbackLaunch::Desktop desktop;
    desktop.makeLivePlayer = []() -> std::shared_ptr<FeedbackSoundPlaying> {
        const auto folder = diagnosticsFolder();
        if (!folder) return nullptr;
        return std::make_shared<SystemSoundPlayer>(*folder / "VelmoFeedback", std::make_shared<GtkSoundService>(),
                                                   mainLoop().executor(), AsyncRuntime::shared().blocking(),
                                                   settleAfterFirstRow);
    };
    AppSession::Environment environment = desktopSessionEnvironment(mainLoop().executor(), std::move(desktop));
    environment.announce = Announcer::routine(content.announcer());
    environment.quit = [this] { quitKeepingDrafts(); };
    environment.relaunch = [this] {
        relaunchesAfterQuit_ = true;
        quitKeepingDrafts();
    };
    environment.notificationDesktop = notificationDesktop();
    environment.showsOnboarding = true;
    // Dictation asks once, over the main window, before it first records.
    environment.askMicrophone = microphoneConsentPrompt(mainLoop().executor(), [this] { return window_; });
    // The window outlives the session's launch: both belong to the application until it quits.
    auto show = [this, &content] {
        if (onboardingHost_) onboardingHost_->start(onboardingHostServices(session_, mainLoop().executor()));
        content.follow(session_->generation, [session = session_.get(), activity = activity_] {
            return MainWindow::Models{session->generation.get(),
                                      session->model.get(),
                                      session->settings(),
                                      session->whatsNew.get(),
                                      session->quickSwitch.get(),
                                      PaneRendering::shared(mainLoop().executor()),
                                      session->accounts(),
                                      session->clipboard(),
                                      session->composer.get(),
                                      session->weak_from_this(),
                                      session->palette.get(),
                                      session->notifications.get(),
                                      activity,
                                      session->gmailLabels()};
        });
        // A scripted run plays its script once, on the session's first models only.
        if (options_.script && session_->generation.get() == 0) {
            DebugDriver::session = session_;
            DebugDriver::start(*this, *options_.script);
        }
    };
    // The session's last step on the main loop and the window's views take a turn each, so that
    // the window reads its input between them: in one turn they were the start's longest wait.
    auto shown = [this, show](std::exception_ptr error, std::shared_ptr<AppSession> session) {
        if (error || !session) {
            static const Logger log("velmo", "Session");
            const std::string kind = error ? thrownTypeName(error) : std::string("no session");
            log.error("The session could not be made: %{public}s", std::string_view(kind));
            return;
        }
        session_ = std::move(session);
        if (updateItem_) updateItem_->follow(session_->updater());
        asio::post(mainLoop().executor(), show);
    };
    // The reading pane's web session is in the window's first models and needs nothing of the
    // session: it is made in a turn of its own while the session is made off the main loop.
    asio::post(mainLoop().executor(), [] { (void)PaneRendering::shared(mainLoop().executor()); });
    asio::co_spawn(mainLoop().executor(), AppSession::launch(options_, std::move(environment)), std::move(shown));
}

AppSession::NotificationDesktop VelmoApplication::notificationDesktop() {
    AppSession::NotificationDesktop desktop;
    const auto main = mainLoop().executor();
    desktop.makePresenter = [this, main](std::shared_ptr<UserDefaults> defaults,
                                         AppSession::NotificationDesktop::Respond respond) {
        auto presenter = std::make_shared<SystemNotificationPresenter>(SystemNotificationPresenter::Environment{
            .application = G_APPLICATION(gobj()),
            .commands = &commands_,
            .main = main,
            .defaults = std::move(defaults),
            .windowIsActive =
                [this] {
                    for (const Gtk::Window* each : get_windows()) {
                        if (each->is_active()) return true;
                    }
                    return false;
                }});
        presenter->activate(std::move(respond));
        return std::static_pointer_cast<NotificationPresenting>(presenter);
    };
    desktop.launcherBadge = [this](std::int64_t count) {
        return SystemNotificationPresenter::showBadge(G_APPLICATION(gobj()), count);
    };
    if (SystemNotificationPresenter::hasDesktopSettings()) {
        desktop.openSettings = [] { return SystemNotificationPresenter::openDesktopSettings(); };
    }
    desktop.activateWindow = [this] {
        if (!window_) return;
        window_->unminimize();
        window_->present();
    };
    desktop.withoutAnimation = [](const std::function<void()>& changes) { withoutAnimation(changes); };
    return desktop;
}

void VelmoApplication::followActivity(Gtk::Window& window) {
    window.property_is_active().signal_changed().connect([this] {
        bool active = false;
        for (const Gtk::Window* each : get_windows()) active = active || each->is_active();
        activity_->set(active);
    });
}

int runVelmo(int argc, char** argv) {
    installAllocationWarningChains();
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const LaunchArguments parsed = parseLaunchArguments(arguments);
    if (parsed.asksHelp) {
        std::cout << launchHelp();
        return 0;
    }
    if (const auto refusal = launchRefusal(parsed)) {
        std::cerr << *refusal;
        return kRefusedLaunchStatus;
    }
    std::vector<std::string> complaints;
    LaunchOptions options = LaunchOptions::read(parsed, &complaints);
    for (const std::string& line : complaints) std::cerr << "velmo: " << line << '\n';
    // Measured until the first thread rows show.
    beginColdStartInterval();
    const ProcessorOnlyGL processorGL;  // before GTK starts
    quietWebEngine();
    auto application = VelmoApplication::create(std::move(options));
    processorGL.displayOpened(gdk_display_get_default());
    char* programOnly[] = {argv[0], nullptr};
    const int status = application->run(1, programOnly);
    if (application->relaunchesAfterQuit()) {
        std::error_code unreadable;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unreadable);
        // The same program again, with the run's own arguments; it returns only when it failed.
        if (!unreadable) relaunchAs(program);
        else std::cerr << "velmo: Velmo could not start again: " << unreadable.message() << '\n';
    }
    return status;
}

}  // namespace velmo
