#pragma once
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/window/list_focus.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/observation/observable.hpp"
#include "ui/session/window_state.hpp"
#include "ui/window/undo_manager.hpp"

namespace Gio {
class SimpleAction;
}

namespace Gtk {
class Application;
class Overlay;
}

namespace velmo {

class AccountQuickSwitch;
class ApplicationActivity;
class AccountQuickSwitchHost;
class AccountsController;
class CommandPaletteHost;
class CommandPaletteModel;
class Clipboard;
class ComposerModel;
class GmailLabelsModel;
class AppSession;
class InboxModel;
class KeyboardController;
struct KeyEvent;
class LiveAnnouncer;
class MailNotifications;
class PaneRendering;
class RegionFocus;
class SidebarView;
class ThreadListColumn;
class SettingsModel;
class KeyboardMonitor;
class SearchKeys;
class SettingsView;
class WhatsNewModel;
class WindowColumnsView;
class WindowCommands;

// The root of the application's window: the columns (sidebar, thread list, reading pane) with
// their edges, and above them the hosts that draw the window-wide overlays, hover hints first.
// The window's layout state and its announcer live as long as the window; everything else is
// built afresh for each generation of the session's models, and the window task runs again to
// connect them. Main thread only.
class MainWindow : public Gtk::Widget {
public:
    // What one generation of the session hands the window.
    struct Models {
        // 0 at start, one more at every rebuild of the session's models.
        int generation = 0;
        std::shared_ptr<InboxModel> model;
        // The session's settings: the window's layout is kept in them, and they follow the
        // sidebar's accounts and the composer's senders.
        std::shared_ptr<SettingsModel> settings;
        std::shared_ptr<WhatsNewModel> whatsNew;
        std::shared_ptr<AccountQuickSwitch> quickSwitch{};
        // The process's renderer environment; without it the reading pane shows no bodies.
        std::shared_ptr<PaneRendering> rendering{};
        // The sign-in behind the list's add-account offer and account notices; none shows neither.
        std::shared_ptr<AccountsController> accounts{};
        // The session's clipboard, which the list's menu copies to.
        std::shared_ptr<Clipboard> clipboard{};
        // Writes new mail to a shown address and keeps the threads' follow-up reminders.
        std::shared_ptr<ComposerModel> composer{};
        // The session the models belong to: the thread list reads its launch options and scenario.
        std::weak_ptr<AppSession> session{};
        // The command palette over `model`; none shows no palette and lets its keys pass.
        std::shared_ptr<CommandPaletteModel> palette{};
        // The session's notifications, whose prompt the list's card shows; none shows no card.
        std::shared_ptr<MailNotifications> notifications{};
        // Whether the application is the one the user works in: the settings read the
        // notification permission again on return.
        std::shared_ptr<ApplicationActivity> activity{};
        // The Gmail labels manager the settings' accounts section shows; none shows no labels.
        std::shared_ptr<GmailLabelsModel> labels{};
    };

    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows a generation's models: a new generation discards the content, builds it afresh and
    // runs the window task; the shown generation again changes nothing.
    void show(Models models);
    // Shows the models `read` gives now and again whenever `generation` changes, until the window
    // goes or follows another. `generation` must outlive the window or its next `follow`.
    void follow(Observable<int>& generation, std::function<Models()> read);

    // While the settings screen covers the window, the columns stay laid out but invisible,
    // untouchable, disabled and unheard. Whether a closing gave the keyboard back to where it was
    // before they opened.
    bool setSettingsOpen(bool open);
    // The settings screen over the columns; none while the settings are closed.
    [[nodiscard]] SettingsView* settingsView() noexcept;

    // The sidebar's toggle: full or compact for the window's width now, committed. Nothing on a
    // window too narrow for the full sidebar.
    void toggleSidebar();
    // The same toggle as the action "toggle-sidebar", for the window to add: enabled while the
    // layout can toggle the sidebar. Its key, F9, waits while a tray is open or the settings cover
    // the window.
    [[nodiscard]] Glib::RefPtr<Gio::SimpleAction> sidebarToggleAction() const;
    // The toolkit action of a command of the table ("undo"); none for an id it lacks.
    [[nodiscard]] Glib::RefPtr<Gio::SimpleAction> commandAction(std::string_view id) const;
    // The actions of the command table, for the application window that holds this content to add,
    // which names them "win.<id>", and for the application ("app.<id>"). The window binds its own
    // commands in the shown inbox's table: "toggle-sidebar", "show-space" (the space's number, 0
    // for all; Ctrl with the number), "show-today" (Ctrl+T) and "settings". A place's action is
    // enabled while its place exists, "show-today" while there is a to-do list; their keys run
    // them only while no tray, quick switch, input method or settings screen takes the key first.
    [[nodiscard]] std::vector<Glib::RefPtr<Gio::SimpleAction>> windowActions() const;
    [[nodiscard]] std::vector<Glib::RefPtr<Gio::SimpleAction>> applicationActions() const;
    // The main window shown in `window`: its child, or the child of the host laid around it.
    [[nodiscard]] static MainWindow* of(Gtk::Window& window);

    [[nodiscard]] WindowState& windowState() noexcept { return state_; }
    [[nodiscard]] const std::shared_ptr<LiveAnnouncer>& announcer() const noexcept { return announcer_; }
    // The columns of the shown generation; none before the first.
    [[nodiscard]] WindowColumnsView* columns() noexcept;
    // The sidebar of the shown generation; none before the first or without an inbox model.
    [[nodiscard]] SidebarView* sidebar() noexcept;
    // The list column of the shown generation; none before the first or without an inbox model.
    [[nodiscard]] ThreadListColumn* listColumn() noexcept;
    // Where the window-wide overlay hosts stack, above the hover hints; none before the first
    // generation.
    [[nodiscard]] Gtk::Overlay* hosts() noexcept;
    // The command palette's and the account quick switch's layers of the shown generation; none
    // before the first or without their models.
    [[nodiscard]] CommandPaletteHost* paletteHost() noexcept;
    [[nodiscard]] AccountQuickSwitchHost* quickSwitchHost() noexcept;
    [[nodiscard]] std::optional<int> generation() const noexcept;
    // Decides every key and primary click of the window before its views; installed while the
    // window is mapped.
    [[nodiscard]] KeyboardMonitor& keyboardMonitor() noexcept { return *keyboard_; }
    // The adapter that hands the window's keys to the monitor; the scripted-run driver types through it.
    [[nodiscard]] KeyboardController& keyboardController() noexcept { return *keys_; }
    // The window's undo actions, which its Undo menu item offers.
    [[nodiscard]] UndoManager& undoManager() noexcept { return undoManager_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Content;

    // The steps of `show`, in its order: the new generation's content and what the session lends
    // it, the keyboard's routes, the overlay hosts, the inbox's columns, then what they follow.
    void makeContent(const Models& models);
    void takeSessionSettings(const Models& models);
    void routeInboxKeys(const Models& models);
    void addComposerTrays(const Models& models);
    void addPaletteAndQuickSwitch(const Models& models);
    void routeComposerKeys(const Models& models);
    void addSidebar(const Models& models);
    void addPane(const Models& models);
    void addList(const Models& models);
    void addSearchAndTodoViews(const Models& models);
    void followInbox(const Models& models);
    void addLabelsHost(const Models& models);
    void followSettingsModel(const Models& models);
    void runWindowTaskFor(const Models& models);
    // The sidebar's foot follows the updater's ready update and the what's-new line.
    void followFootNotice(const Models& models);

    void refreshColumns();
    // Lays the settings screen over the columns while the settings are open.
    void followSettings();
    void showListStatusLine();
    void refreshCommandAvailability();
    // The window's own commands in the shown inbox's command table (main_window_commands.cpp).
    void bindWindowCommands(const std::shared_ptr<InboxModel>& model, const std::weak_ptr<SettingsModel>& settings);
    void unbindWindowCommands();
    [[nodiscard]] bool placesTakeKeys() const;
    [[nodiscard]] bool keysReachInbox() const;
    // Whether the window's keys reach the command of a chord now, and running a key press's chord
    // there once the monitor passed it (main_window_commands.cpp).
    [[nodiscard]] bool chordReaches(const CommandCall& call) const;
    bool runChord(const KeyEvent& event);
    // The rooms' commands whose chords run here, made to run without animation and with their jump
    // timers wherever they start; their own performers come back at the unbinding.
    void gateWindowCommands();
    std::vector<std::pair<std::string_view, CommandTable::Performer>> gatedCommands_;

    WindowState state_;
    UndoManager undoManager_;
    std::unique_ptr<KeyboardMonitor> keyboard_;
    std::unique_ptr<SearchKeys> searchKeys_;
    ListFocus listFocus_;
    std::unique_ptr<KeyboardController> keys_;
    // F6 between the regions, and the rows' rings following the focus.
    std::unique_ptr<RegionFocus> regions_;
    std::shared_ptr<LiveAnnouncer> announcer_;
    bool isSettingsOpen_ = false;
    bool canToggleSidebar_ = false;
    std::unique_ptr<WindowCommands> commands_;
    std::weak_ptr<InboxModel> boundModel_;
    std::unique_ptr<Content> content_;
    Subscription followed_;
};

}  // namespace velmo
