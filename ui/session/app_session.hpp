#pragma once
// The application's composition root: it builds the services and view models of one run, decides
// where the window's mail comes from and connects the models to each other. Main thread only;
// every hook it hands to a model holds the session weakly.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/assist/assist_thread.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/accounts/accounts_environment.hpp"
#include "ui/observation/observable.hpp"
#include "ui/onboarding/onboarding_plan.hpp"
#include "ui/onboarding/onboarding_plan_applying.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/practice/inbox_scenario.hpp"
#include "ui/session/feedback_launch.hpp"
#include "ui/session/inbox_source_choice.hpp"
#include "ui/session/launch_options.hpp"
#include "ui/session/settings_cloud.hpp"
#include "ui/settings/app_icon_setting.hpp"
#include "ui/update/update_framework.hpp"
#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class AccountManaging;
class AccountsController;
class ThreadPaneModel;
class AccountQuickSwitch;
class MailNotifications;
class NotificationActionRelay;
class NotificationEngine;
class OnboardingModel;
class NotificationPresenting;
class SessionNotificationControl;
struct NotificationNavigation;
struct NotificationResponse;
struct NotificationTarget;
class AppUpdater;
class ScreenShareGuard;
class AssistKeyStore;
class AssistRelay;
class Clipboard;
class CommandPaletteModel;
class CommandRegistry;
class ComposerModel;
class DictationModel;
class GmailLabelsModel;
class InboxModel;
class InboxSource;
class Keychain;
class PaletteRecents;
class SettingsModel;
class NotificationSpaceResolving;
class NotificationStorage;
class SyntheticInboxSource;
class SyntheticMail;
class ToneProfileModel;
class ToneProfileStore;
class TimeChanges;
class TodoReminderScheduling;
class TodoServices;
class Calendar;
class UserDefaults;
class WhatsNewModel;
class WritingAssistant;
class WritingHelpModel;
class WritingNotesStore;

class AppSession final : public std::enable_shared_from_this<AppSession>, public OnboardingPlanApplying {
public:
    // Saves a pane's attachments where the user chooses; only the application can ask.
    using SaveAttachments = std::function<void(std::weak_ptr<ThreadPaneModel> pane,
                                               std::vector<AttachmentSummary> attachments,
                                               std::optional<std::string> messageID)>;

    // The desktop's side of the notifications about mail.
    struct NotificationDesktop {
        using Respond = std::function<void(NotificationResponse, NotificationTarget)>;
        // A presenter of the desktop's notifications that keeps its record of what it delivered in
        // `defaults` and hands every answer the user gives to `respond`, on the main thread. Without
        // one, only a run that records its notifications has any.
        std::function<std::shared_ptr<NotificationPresenting>(std::shared_ptr<UserDefaults> defaults, Respond respond)>
            makePresenter{};
        // Sets the launcher badge to a count (none below 1) and reads back what it shows, on the
        // main thread: the recording presenter's one way to the desktop.
        std::function<std::optional<std::string>(std::int64_t count)> launcherBadge{};
        // Opens the desktop's notification settings; whether it could. None: this desktop has none.
        std::function<bool()> openSettings{};
        // Brings the main window forward before a notification's destination shows.
        std::function<void()> activateWindow{};
        // Runs the changes of a notification's navigation with the window's animations off.
        std::function<void(const std::function<void()>&)> withoutAnimation{};
        // Where the recording presenter writes its log and the scripted mail its dump
        // ("velmo-delivered.txt"); the private diagnostics folder when absent.
        std::optional<std::filesystem::path> recordFolder{};
    };

    // What the application hands in; the absent parts take the desktop's own.
    struct Environment {
        asio::any_io_executor main;
        // The practice sources' engines and tasks; the shared workers when empty.
        asio::any_io_executor workers{};
        // The run's account stack; `launch` makes it from the options when absent.
        std::shared_ptr<AccountsController> accounts{};
        AccountsEnvironment accountsEnvironment{};
        // The desktop's clipboard. Runs that keep off the user's data never use it (unless
        // `scriptedRunsCopyToDesktop`); without one, copies go to the process's private clipboard.
        std::shared_ptr<Clipboard> desktopClipboard{};
        // A test aid for window checks, never a user's setting: runs that keep off the user's data
        // copy to `desktopClipboard` too, so that a check can read a copy back from the desktop.
        bool scriptedRunsCopyToDesktop = false;
        std::shared_ptr<UserDefaults> defaults{};  // the standard defaults file when empty
        // Where a relative store path lies: the product folder when absent.
        std::optional<std::filesystem::path> supportFolder{};
        std::optional<std::filesystem::path> home{};  // $HOME when absent
        // Where the files a run is asked to export go (the intro sound); the private diagnostics
        // folder when absent.
        std::optional<std::filesystem::path> exportFolder{};
        // The practice database; Store::inMemory when empty. A throw leaves the run without one.
        std::function<Store()> openPracticeStore{};
        // A fixture seeding runs there (the shared blocking pool when empty), waited for at most
        // `seedingLimit`.
        asio::any_io_executor seedingPool{};
        std::chrono::milliseconds seedingLimit{60'000};
        Clock clock{};  // the system clock when empty
        FeedbackLaunch::Desktop feedback{};
        SaveAttachments saveAttachments{};
        // Puts the windows in the forced appearance, or lets them follow the desktop (none).
        std::function<void(std::optional<LaunchOptions::Appearance>)> applyAppearance{};
        // Shows the named icon as the windows' icon, or the launcher entry's own with none.
        std::function<void(std::optional<std::string> iconName)> applyAppIcon{};
        // The wait until the next local midnight, when a daily icon changes: a monotonic sleep
        // when empty. It reads the time of day from `clock`.
        Sleep daySleep{};
        // Plays an arrivals script into the practice mailbox: the synthetic mail writer's when
        // empty; without either a scenario plays no arrivals.
        std::function<asio::awaitable<void>(std::string script)> playArrivals{};
        // The wait before the arrivals play: a monotonic sleep when empty.
        Sleep arrivalsSleep{};
        // The waits of the practice mailbox's simulated Gmail search: a monotonic sleep when empty.
        Sleep searchProviderSleep{};
        // Whether a reply, reply-all or forward opens a draft anywhere the user sees it. Without
        // that, the reading pane offers none of them (its toolbar, cards, keys and the row menu
        // follow the pane), since each would only have opened the thread.
        bool draftsHaveAWindow = true;
        // Speaks a text to assistive technologies: the window's announcer. Silent when empty.
        std::function<void(std::string)> announce{};
        // Asks the application to quit, as its menu's Quit does; the updater's restart uses it.
        std::function<void()> quit{};
        // Ends the run as `quit` does and starts Velmo again in its place, which makes the repair
        // of a damaged mail database asked for; `quit` alone when empty.
        std::function<void()> relaunch{};
        // The update engine once updates are on; the signed-feed engine over HTTPS when empty.
        MakeUpdateFramework makeUpdateFramework{};
        // Where the running program lies, which decides what an update may replace; the
        // process's own (/proc/self/exe) when absent.
        std::optional<std::filesystem::path> program{};
        // The keyring the writing help keeps its key and the relay's token in; the desktop's when
        // empty.
        std::shared_ptr<Keychain> keychain{};
        NotificationDesktop notificationDesktop{};
        // Asks the user once whether dictation may record from the microphone, and gives the answer,
        // which is then kept in `defaults`; without it the microphone is never allowed. Called off
        // the main thread.
        std::function<asio::awaitable<bool>()> askMicrophone{};
        // Where the day, zone and clock changes of this computer come from; the kernel's when
        // empty (none when it gives no timer or watch).
        std::shared_ptr<TimeChanges> timeChanges{};
        // The window wraps itself in the first run's host; without one, the first run is never
        // started, as nothing would show it or let the user finish it.
        bool showsOnboarding = false;
        // The defaults a first-run store option names: a file of its own beside the standard
        // defaults file when empty.
        std::function<std::shared_ptr<UserDefaults>(std::string_view name)> openOnboardingStore{};
        // The first run's waits and its double-click memory: the monotonic clock when empty.
        Sleep onboardingSleep{};
        Uptime onboardingUptime{};
    };

    // The time one step of the construction took, for the start-up benchmark and the log.
    struct StartupStep {
        std::string name;
        std::chrono::nanoseconds duration{};
    };

    // How long the practice mailbox's simulated Gmail takes to answer.
    static constexpr std::chrono::milliseconds kProviderLatency{250};
    // A scenario's scripted arrivals start this long after the scenario, so the window shows first.
    static constexpr std::chrono::seconds kArrivalsDelay{1};
    // The palette's recent places, kept under this defaults key.
    static constexpr const char* kRecentPlacesKey = "CommandPaletteRecentPlaces";
    static constexpr std::size_t kRecentPlacesLimit = 16;

    // Builds the session on the calling thread, which becomes its main thread. Blocks only while
    // a store fixture is seeded.
    [[nodiscard]] static std::shared_ptr<AppSession> make(LaunchOptions options, Environment environment);
    // Makes the account stack the options ask for when none is given, then the session; runs on
    // the main executor.
    [[nodiscard]] static asio::awaitable<std::shared_ptr<AppSession>> launch(LaunchOptions options,
                                                                             Environment environment);

    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    [[nodiscard]] const LaunchOptions& options() const noexcept { return options_; }
    [[nodiscard]] const std::shared_ptr<AccountsController>& accounts() const noexcept { return accounts_; }
    // The one clipboard every copy of this run goes to: the desktop's, or the private one of a run
    // that keeps off the user's data.
    [[nodiscard]] const std::shared_ptr<Clipboard>& clipboard() const noexcept { return clipboard_; }
    // The practice database; none when it could not be opened.
    [[nodiscard]] const std::optional<Store>& store() const noexcept { return store_; }
    // Where the palette and the account quick switch keep their recent places; none for a scripted
    // run, whose recent places last only as long as the session.
    [[nodiscard]] const std::shared_ptr<UserDefaults>& recentPlacesDefaults() const noexcept {
        return recentPlacesDefaults_;
    }
    // Where every area of the run offers its palette commands; made first, so that any part built
    // after it can register.
    [[nodiscard]] const std::shared_ptr<CommandRegistry>& commandRegistry() const noexcept { return commandRegistry_; }
    // The places shown last, which the quick switch records and the palette offers.
    [[nodiscard]] const std::shared_ptr<PaletteRecents>& recents() const noexcept { return recents_; }
    [[nodiscard]] const std::vector<StartupStep>& startupSteps() const noexcept { return startupSteps_; }
    // The settings window's model, made once per session: over standard user defaults, or in
    // memory for a settings fixture, a forced row density or a run that keeps off the user's data.
    [[nodiscard]] const std::shared_ptr<SettingsModel>& settings() const noexcept { return settings_; }
    // The run's settings sync, made once from the options and the account stack's store and kept
    // for the session's life; its engine starts once the models and hooks are wired, and is made
    // again over each sync folder chosen later (followSyncFolder).
    [[nodiscard]] const SettingsCloud& settingsCloud() const noexcept { return settingsCloud_; }
    // The sync folder named in the defaults was chosen or given up: the settings sync and the
    // to-do sync stop on the last folder and start on this one, without a restart.
    void followSyncFolder();
    // The Gmail labels manager: over the account stack's store when it has one (fake accounts
    // included), else without a source.
    [[nodiscard]] const std::shared_ptr<GmailLabelsModel>& gmailLabels() const noexcept { return gmailLabels_; }
    // The one update controller of the run, made once with the session and kept for its life.
    [[nodiscard]] const std::shared_ptr<AppUpdater>& updater() const noexcept { return updater_; }

    // The update wiring, run once while the session is built: the what's-new model of the running
    // version (marking it seen, unless the run keeps off the user's data), the engine's automatic
    // checks following the user's setting, the settings' failed line and retry, and the "updates"
    // palette commands.
    void wireUpdates();
    // Opens the what's-new tray when the run asked for it ("--whats-new=show"); the main window
    // calls it when it first shows, in the first generation only.
    void openWhatsNewIfAsked();
    // Puts the user's automatic-check setting into the engine and the failed phase into the
    // settings; runs again at every change of either.
    void applyUpdateSettings();
    // Shows the icon the stored choice means today (`applyAppIcon` of the environment).
    void applyAppIcon();
    // The icon name `applyAppIcon` showed last; none for the launcher entry's own or before any.
    [[nodiscard]] const std::optional<std::string>& appliedAppIcon() const noexcept { return appliedAppIcon_; }
    // Once, while the session is built: applies the icon again at every local midnight, so that a
    // daily icon changes while the application runs. It ends with the session.
    void observeDayForAppIcon();
    // The shown icon follows the stored choice; registers the "appIcon" commands.
    void wireAppIcon();
    void makeScreenShareGuard();
    // What the screen-sharing setting and launch option decide; made after the settings.
    [[nodiscard]] const std::shared_ptr<ScreenShareGuard>& screenShareGuard() const noexcept {
        return screenShareGuard_;
    }
    // The host the update check asks, for the Privacy section's words; empty while updates are off.
    [[nodiscard]] std::string updateHost() const;
    // The defaults the run keeps its settings and the sync folder's name in.
    [[nodiscard]] const std::shared_ptr<UserDefaults>& defaults() const noexcept { return environment_.defaults; }
    // The "updates" palette commands for the updater's phase now.
    [[nodiscard]] std::vector<PaletteCommand> updateCommands();

    // Whether the first run shows: the onboarding model's flag, unless a test set it.
    [[nodiscard]] bool onboardingIsActive() const;
    void setOnboardingActive(bool active) noexcept { onboardingIsActiveOverride_ = active; }
    // The one first-run model, made from the launch options at start.
    [[nodiscard]] const std::shared_ptr<OnboardingModel>& onboarding() const noexcept { return onboarding_; }
    // The controller holds the user's own account runtime, not the fixture one.
    [[nodiscard]] bool hasRealStack() const;
    [[nodiscard]] InboxSourceFacts sourceFacts() const;

    // The composer over the source when it composes; one that cannot compose otherwise.
    [[nodiscard]] std::shared_ptr<ComposerModel> makeComposer(const std::shared_ptr<InboxSource>& source);
    // The list found the user's database damaged and the user asked to repair it: the next start
    // repairs it, and this run ends to start again. False (logged) when it cannot be asked for.
    bool repairDatabase();
    // The inbox model over the source. `plannedFoldedStacks` are those of a first-run plan; the
    // stacks folded otherwise are `low` alone, and none for `endOfList`.
    [[nodiscard]] std::shared_ptr<InboxModel> makeInboxModel(InboxScenario scenario,
                                                             const std::shared_ptr<InboxSource>& source,
                                                             const std::shared_ptr<ComposerModel>& composer,
                                                             std::optional<std::set<StackKind>> plannedFoldedStacks,
                                                             std::optional<int> openThread);
    // Two handles of one database.
    [[nodiscard]] static bool sameDatabase(const Store& one, const Store& other) noexcept;
    // The practice mailbox of `scenario` over `store` (none: without a shared database). The shown
    // stored mailbox or the accounts' database is refused: the practice engine clears its database.
    // A `planned` one shows the plan's spaces and places the tour's threads.
    [[nodiscard]] std::shared_ptr<SyntheticInboxSource> makeSyntheticSource(InboxScenario scenario,
                                                                            std::optional<Store> store,
                                                                            const OnboardingPlan* planned = nullptr);
    // (Re)installs the inbox model's hooks for the current source and models.
    void wireInboxHooks();
    // Connects the settings to the current source's account manager, space rules and workspace
    // memory, and hands a source that signs mail the settings' signatures.
    void wireSettings();
    // Gives the current inbox model a to-do list of its own over the database it shows, else the
    // practice database, with the source finding the linked threads when it can; none without
    // either database. The list made before goes with the inbox model that held it.
    void makeTodoList();
    // The "todos" palette commands: the current inbox model's.
    [[nodiscard]] std::vector<PaletteCommand> todoCommands();
    // The to-do rounds of the whole session: reminders through the recording scheduler in scripted
    // runs, fake-account runs and runs that record notifications, else the desktop's; the to-dos
    // synced with a cloud of the process in scripted runs only.
    [[nodiscard]] const std::shared_ptr<TodoServices>& todoServices() const noexcept { return todoServices_; }
    // Once: the "todos" palette commands, the day, zone and clock changes, and the notification
    // settings' changes, each asking the to-do services for a round.
    void wireTodos();
    // A change of the day, the zone or the clock: the inbox and the to-do list take today anew and
    // the to-do services the calendar of now, and a round is asked for, with or without a list.
    void todosDateChanged(const Calendar& calendar);

    // A new practice mailbox of `scenario` over the practice database and new models over it; the
    // old ones go once nothing else holds them.
    void rebuildPractice(InboxScenario practiceScenario);
    // The scripted driver's offline switch: stored and announced when it changes, handed to the
    // source every time.
    void setOffline(bool offline);
    // The wall clock was set: the source's waits for a time of day (a scheduled send, a snooze's
    // end) are looked at again at once.
    void wallClockSet();
    // The practice mailbox's next call to its simulated Gmail fails; nothing on stored mail.
    void refuseNextProviderCall();
    // A scenario run's arrivals: after `kArrivalsDelay` (or a cancelled wait) the script plays,
    // through the environment's player or else the writer. Nothing without an arrivals option, a
    // practice source or a player. Awaited by the scenario start, after the writer's start; the
    // awaitable holds nothing of the session, which may go during the wait.
    asio::awaitable<void> playArrivals();

    // The search wiring, run at every run of the window task, so after each rebuild too: a fresh
    // store of recent searches for the inbox model (over the defaults, or none in a scripted or
    // settings-fixture run), the opening of outgoing search results in the current composer, and
    // the practice mailbox's simulated Gmail search named by --search-provider.
    void wireSearch();
    // The wait the practice mailbox's scripted Gmail search takes: the run's own, else the clock's.
    [[nodiscard]] Sleep searchProviderSleep() const;
    // Opens an outgoing search result in the composer: the scheduled send of that id when it is
    // due more than 15 seconds from now, else the new draft of that id; nothing once the composer
    // is gone or for an id that names neither.
    static void openOutgoing(const std::string& id, const std::weak_ptr<ComposerModel>& composer);

    // Makes the first-run model from the launch options, with the accounts' sign-in when the
    // real stack exists, and the plan it accepted when it runs.
    void makeOnboarding();
    // Makes the session the model's applier, announcer and completion.
    void wireOnboarding();
    // The scenario the session starts with: the first sync while the film or a card covers the
    // window, the practice scenario under an accepted plan, else the launch's.
    [[nodiscard]] InboxScenario startScenario() const;

    // Follows the account controller and the first run, registers the "accounts" palette commands,
    // and starts the controller. Once.
    void wireAccounts();
    // --- Notifications (app_session_notifications.cpp) ---

    // What a notification's archive and mark-as-read buttons reach: the current inbox model's
    // triage. Made first, kept for the session.
    [[nodiscard]] const std::shared_ptr<NotificationActionRelay>& notificationRelay() const noexcept {
        return relay_;
    }
    // What the settings control notifications through, following `notifications`.
    [[nodiscard]] const std::shared_ptr<SessionNotificationControl>& notificationControl() const noexcept {
        return notificationControl_;
    }
    // The notifications over the accounts' database: the desktop's presenter (the recording one with
    // --notifications=record), the sorting rules' spaces, settings and state in the defaults (in
    // memory for a settings fixture, fake accounts or a run that keeps off the user's data). None
    // without the accounts' database or a presenter.
    [[nodiscard]] std::shared_ptr<MailNotifications> makeStoreNotifications();
    // The notifications over the practice database: the same presenter rule, label spaces, and the
    // settings and the permission answer in the defaults with the ledger in memory
    // (SyntheticSessionStorage; wholly in memory with a settings fixture); and the writer of
    // scripted mail into that database, whose dump asks the same presenter. Neither without both
    // the practice source and its database; no notifications without a presenter.
    struct SyntheticNotifications {
        std::shared_ptr<MailNotifications> notifications;
        std::shared_ptr<SyntheticMail> writer;
    };
    [[nodiscard]] SyntheticNotifications makeSyntheticNotifications(
        const LaunchOptions& launch, const std::shared_ptr<SyntheticInboxSource>& practice,
        const std::optional<Store>& practiceStore, const std::shared_ptr<NotificationActionRelay>& relay);
    // The writer of scripted mail into the practice database, for the whole session; none without
    // the practice source and database at start.
    [[nodiscard]] const std::shared_ptr<SyntheticMail>& syntheticMail() const noexcept { return syntheticMail_; }
    // The relay's way into the inbox model; the current notifications' navigation, loops and
    // outgoing notices. On the practice mailbox, the scenario start: the writer's hooks into the
    // notifications, then in one task the writer's start, the notifications' and the arrivals.
    void wireNotifications();
    // Shows a notification's destination: the palette closes, then the thread (with its reply when
    // asked) or the space shows, without animation.
    void navigate(const NotificationNavigation& destination);

    // Adopts the accounts' stored mailbox once there are accounts or they can sign in, unless
    // the first run shows or there is no account stack.
    void accountsDidChange();
    void firstRunDidComplete();
    // The palette's account commands for the accounts the sidebar lists.
    [[nodiscard]] std::vector<PaletteCommand> accountCommands();
    // The palette's way back to the account shown before ("account.back"), offered only when the
    // quick switch's target is among the recent places; none with one account.
    [[nodiscard]] std::vector<PaletteCommand> quickSwitchCommands();
    // The settings' account manager: the accounts' own on stored mail, the practice routing while
    // the practice mailbox shows; none without an account stack.
    [[nodiscard]] std::shared_ptr<AccountManaging> settingsAccountManager();
    // Runs `work` on the main executor after every piece queued before it has ended.
    void enqueuePlanWork(std::function<asio::awaitable<void>()> work);
    // Turns the stored planned spaces into spaces, only while the session shows the accounts'
    // own database, and gives the new spaces the planned notification level.
    void createFirstRunSpaces();
    // Moves the session onto the account stack's stored mailbox with new models; nothing when it
    // is there already or there is no stack.
    void adoptLiveStore();

    // --- The first run's plan (app_session_onboarding.cpp) ---

    // The practice mailbox built ahead for a plan while the structure card shows.
    struct StagedPractice {
        OnboardingPlan plan;
        InboxScenario scenario = InboxScenario::small;
        std::shared_ptr<SyntheticInboxSource> source;
        std::shared_ptr<ComposerModel> composer;
        std::shared_ptr<InboxModel> model;  // started

        // Same scenario, the same spaces (id, name, icon, source) in order and the same folded
        // stacks; the other defaults do not count.
        [[nodiscard]] bool matches(const OnboardingPlan& other, InboxScenario otherScenario) const;
        // Its inbox model's list has a phase.
        [[nodiscard]] bool hasShownList() const;
    };

    // Adopts the accepted plan: keeps it for the accounts, shows it in the practice inbox and
    // carries its defaults into the device and notification settings.
    void apply(const OnboardingPlan& accepted) override;
    [[nodiscard]] bool hasStaged(const OnboardingPlan& planned) const override { return hasStagedPractice(planned); }
    [[nodiscard]] asio::awaitable<void> stage(OnboardingPlan planned) override { return stagePractice(std::move(planned)); }
    // A staged practice matches the plan for the practice scenario and has shown its list.
    [[nodiscard]] bool hasStagedPractice(const OnboardingPlan& planned) const;
    // Keeps a matching staged practice, else builds one; returns once its list shows (or after
    // about 0.1 s).
    [[nodiscard]] asio::awaitable<void> stagePractice(OnboardingPlan planned);
    // The staged practice when `reuse`, it matches and it has shown its list; it is cleared in
    // every case, so it is never used twice.
    [[nodiscard]] std::optional<StagedPractice> takeStagedPractice(const OnboardingPlan& planned, InboxScenario scenario,
                                                                   bool reuse);
    [[nodiscard]] StagedPractice makeStagedPractice(const OnboardingPlan& planned, InboxScenario scenario);
    [[nodiscard]] const std::optional<StagedPractice>& stagedPractice() const noexcept { return stagedPractice_; }
    // Up to 50 rounds of 2 ms until the model's list has a phase.
    [[nodiscard]] static asio::awaitable<void> waitForFirstList(std::shared_ptr<InboxModel> inbox, Sleep sleep);
    // The scenario a plan's practice inbox shows for this run's launch options.
    [[nodiscard]] InboxScenario practiceScenario() const;
    // Sets notifications on (off for `nothing`) and the listed spaces' stacks for the level,
    // leaving every other setting as it was.
    [[nodiscard]] static asio::awaitable<void> applyNotificationLevel(NotificationLevel level,
                                                                      std::vector<std::string> spaceIDs,
                                                                      std::shared_ptr<NotificationEngine> engine);
    // Keeps the onboarding state's accepted plan, unless the same plan was kept already.
    void keepAcceptedPlan();
    // Saves the plan's spaces as planned spaces in the accounts' store, through the plan work;
    // nothing without the accounts' runtime.
    void keepFirstRunPlan(const OnboardingPlan& kept);
    [[nodiscard]] const std::optional<OnboardingPlan>& keptPlan() const noexcept { return keptPlan_; }
    // The newest piece of plan work, for whoever must wait for it.
    [[nodiscard]] const std::optional<Task>& planWork() const noexcept { return planWork_; }
    // Has the Gmail labels model watch every stored account besides those whose labels it holds;
    // nothing without the accounts' runtime or a labels source. Safe to call at any time.
    void refreshLabelAccounts();

    // --- Script verbs for accounts and labels (app_session_scripts.cpp) ---

    // The "account" verb: "remove" toggles the remove tray of the sidebar's first account,
    // "confirm" confirms the open settings tray, "add" adds an account, "signin" signs the first
    // account that needs it in again; the last three leave their work to a main-thread task.
    // Anything else does nothing.
    void runAccountScript(std::string_view text);
    // The "labels" verb on the sidebar's first account: a verb, then "=" and arguments joined by
    // ">", with "_" for a space: "focus", "rename", "merge" (an optional target), "delete",
    // "deleteafter", "draft", "confirm", "undo", "check", "fix" (a 1-based finding, the first by
    // default) and "move" (a label onto another). A name that matches no label, an unknown verb
    // or a missing account does nothing.
    void runLabelScript(std::string_view text);
    // The first label of the sidebar's first account, in the labels manager's stored order, whose
    // name is canonically equivalent to `name` (letter case and spaces count); none without one.
    [[nodiscard]] std::optional<std::string> labelID(std::string_view name) const;
    // The palette's "Make a space from" commands: per account in ascending id order, each label
    // without a space in stored order.
    [[nodiscard]] std::vector<PaletteCommand> labelSpaceCommands();
    // Registers the "gmailLabels.space" provider; once, after the labels start.
    void wireLabelSpaceCommands();
    // The state dump's "stored spaces: ..." and "planned spaces: ..." lines, read from `store`.
    // Throws the store's errors.
    [[nodiscard]] static asio::awaitable<std::vector<std::string>> planStateLines(Store store);
    [[nodiscard]] static std::vector<std::string> planStateLinesIn(Connection& db);

    // --- The state dump's lines (app_session_state.cpp) ---

    // Fifteen account, first-run, settings and notification lines, then `labelLines`, then
    // `storedSpaceLines`, then the fixture accounts' report lines when they run.
    [[nodiscard]] std::vector<std::string> stateLines();
    // "label sort: ...", "label tray: ...", "label undo: ...", "label check: ...".
    [[nodiscard]] std::vector<std::string> labelLines() const;
    // The accounts' stored and planned spaces, read now; "stored spaces: no database" without the
    // account stack, "stored spaces: unreadable" when the read fails.
    [[nodiscard]] std::vector<std::string> storedSpaceLines() const;

    // The writing-help relay at the build's relay host, its install token in the keyring, the ID
    // token of the accounts' runtime of now as its identity. Built and tested; used only by a build
    // with a relay host.
    [[nodiscard]] std::shared_ptr<AssistRelay> makeAssistRelay();
    // A new assistant: over the stub in a run with a writing-help stub mode, else over the relay
    // when the build names one, else over the user's own key in the keyring.
    [[nodiscard]] std::shared_ptr<WritingAssistant> makeWritingAssistant();
    // The writing notes of the database the session shows, else of the practice mail's database;
    // none without either.
    [[nodiscard]] std::shared_ptr<WritingNotesStore> writingNotesStore();
    // The composer's writing help: a new assistant and the notes store, its hooks into the settings
    // (held weakly), the session (held weakly) and the window's announcements.
    [[nodiscard]] std::shared_ptr<WritingHelpModel> makeWritingHelpModel();
    // The tone profiles of the database the session shows, else of the practice mail's database;
    // none without either.
    [[nodiscard]] std::shared_ptr<ToneProfileStore> toneProfileStore();
    // A new dictation model over the run's pipeline: the audio file of --dictation-audio, paced as
    // recorded and heard by the real recogniser without a microphone; the scripted state of
    // --dictation-state (or "listening") in a run that asks for one or keeps off the user's data;
    // else the microphone, with the user's consent asked once. It starts in the first preferred
    // language dictation speaks; its microphone link opens the settings at the writing help.
    [[nodiscard]] std::shared_ptr<DictationModel> makeDictationModel();
    // Hands the composer a new dictation model, each account's dictation language from the
    // settings (and remembers a switch there), the tone lookup of the store of now for it and its
    // writing help, and then tells the writing notes which accounts have a tone profile.
    void wireDictation(const std::shared_ptr<ComposerModel>& composer);
    // A new tone-profile model for the settings over the tone store, the sent mail of the same
    // database and a new writing assistant, with the settings' signatures and switch, the writing
    // notes told of every change and the window's announcements.
    [[nodiscard]] std::shared_ptr<ToneProfileModel> makeToneProfiles();
    // The store of the user's own API key the settings save and remove: the keyring's item, or one
    // in memory for the run's life in a run that keeps off the user's data.
    [[nodiscard]] std::shared_ptr<AssistKeyStore> writingHelpOwnKey();
    // Where the microphone consent is kept: the user's defaults, or defaults in memory for the
    // run's life in a run that keeps off the user's data.
    [[nodiscard]] std::shared_ptr<UserDefaults> microphoneConsentDefaults();

    // The thread a reply answers as the writing help sends it: the source's first detail of it,
    // with the subject only while the reading pane shows that thread; none without a detail.
    [[nodiscard]] asio::awaitable<std::optional<AssistThread>> assistThread(ThreadID thread);

    // The forced appearance: the launch's, else the stored setting's; none follows the desktop.
    [[nodiscard]] std::optional<LaunchOptions::Appearance> effectiveAppearance() const;
    // Hands the effective appearance to the desktop. Runs at construction and after every write of
    // `appearance`, changed or not.
    void applyAppearance();

    // Observed: read by the window, set by the rebuilding operations.
    Observable<InboxScenario> scenario{InboxScenario::standard};
    Observable<std::shared_ptr<InboxModel>> model;
    Observable<std::shared_ptr<ComposerModel>> composer;
    // Over `model`, the registry and `recents`, made again with the model; its "inbox" commands
    // are the current model's.
    Observable<std::shared_ptr<CommandPaletteModel>> palette;
    // Over `model` and `recents`, made again with the model.
    Observable<std::shared_ptr<AccountQuickSwitch>> quickSwitch;
    Observable<std::shared_ptr<InboxSource>> source;
    Observable<bool> isOffline{false};
    Observable<int> generation{0};
    // Absent: follow the settings.
    Observable<std::optional<LaunchOptions::Appearance>> appearance;
    // The on-disk database the source reads: set exactly when the source is a store source over
    // one (the accounts' or a store path's).
    Observable<std::optional<Store>, Announce::always> database;
    // The notifications of the mail shown now; none when it has none (a database given at launch).
    Observable<std::shared_ptr<MailNotifications>> notifications;
    // The first run's accepted plan the session shows: the state's at start, the applied one later.
    Observable<std::optional<OnboardingPlan>> plan;
    // What is new in the running version; made once by `wireUpdates`, absent when the running
    // version cannot be read.
    Observable<std::shared_ptr<WhatsNewModel>, Announce::always> whatsNew;

private:
    struct Private {};

public:
    AppSession(Private, LaunchOptions options, Environment environment);

private:
    void build();
    void chooseSource();
    // A store source over the database given at launch; none when it is refused or cannot open.
    [[nodiscard]] bool openStorePath();
    void checkMainThread() const;
    // The id of the sidebar's first account; none without a model or an account.
    [[nodiscard]] std::optional<std::string> firstSidebarAccountID() const;
    // The database the writing help keeps notes and tone profiles in: the one the session shows,
    // else the practice mail's own while the practice mailbox shows; none without either.
    [[nodiscard]] std::optional<Store> assistDatabase() const;
    // Closes the composer's tray and opens the settings at the writing help, where its switch,
    // key and microphone consent are.
    void openWritingHelpSettings();
    // The writing help's keyring item of `account`, under the writing help's service.
    [[nodiscard]] std::shared_ptr<AssistKeyStore> writingHelpKeyStore(std::string_view account);
    void timed(const char* name, const std::function<void()>& step);
    [[nodiscard]] std::shared_ptr<CommandPaletteModel> makePalette();
    [[nodiscard]] std::shared_ptr<AccountQuickSwitch> makeQuickSwitch();
    void makeGmailLabels();
    void makeUpdater();
    void makeSettingsCloud();
    void makeSettings();
    // The "filled" settings state's sample writing notes, stored at their levels at start.
    void storeFixtureNotes();
    // Speaks through the window, starts the model and loads every account's labels once.
    void startGmailLabels();
    // The inbox's offer to choose inbox labels puts the first account's labels up for review, only
    // while the accounts' database shows and the labels have a source.
    void wireLabelsReview(InboxModel& inbox);
    // The session shows the account stack's own database.
    [[nodiscard]] bool showsAccountsDatabase() const;
    // Stores the new models and counts the rebuild.
    void replaceModels(std::shared_ptr<ComposerModel> madeComposer, std::shared_ptr<InboxModel> madeModel);

    // The notifications' shared parts by run: their presenter (none: no notifications) and the
    // recording hook that goes with it.
    [[nodiscard]] std::shared_ptr<NotificationPresenting> makeNotificationPresenter(
        const std::shared_ptr<UserDefaults>& delivered, const std::shared_ptr<std::weak_ptr<MailNotifications>>& owner);
    // `onDeviceHelpOff`: the on-device help's switch stays in memory, off, for this run.
    [[nodiscard]] std::shared_ptr<MailNotifications> assembleNotifications(
        Store watched, std::shared_ptr<NotificationStorage> storage, std::shared_ptr<const NotificationSpaceResolving> spaces,
        const std::shared_ptr<UserDefaults>& delivered, bool onDeviceHelpOff);
    // Where the run keeps what it would otherwise write to the user's defaults.
    [[nodiscard]] std::shared_ptr<UserDefaults> notificationDefaults() const;
    void startNotifications(MailNotifications& started);
    void makeTodoServices();
    [[nodiscard]] std::shared_ptr<TodoReminderScheduling> makeReminderScheduler();
    // The scenario start's task: the writer starts for the practice source, then the
    // notifications, then the arrivals play. It holds each part only while it uses it, so a
    // session dropped at once is not kept, nor are its writer, mailbox or notifications.
    static asio::awaitable<void> startScenario(std::weak_ptr<AppSession> weak, std::weak_ptr<SyntheticMail> writer,
                                               std::weak_ptr<SyntheticInboxSource> practice,
                                               std::weak_ptr<MailNotifications> shown);

    LaunchOptions options_;
    Environment environment_;
    std::thread::id mainThread_;
    std::shared_ptr<CommandRegistry> commandRegistry_;
    std::shared_ptr<NotificationActionRelay> relay_;
    std::shared_ptr<SessionNotificationControl> notificationControl_;
    std::shared_ptr<AccountsController> accounts_;
    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<UserDefaults> recentPlacesDefaults_;
    std::shared_ptr<PaletteRecents> recents_;
    std::optional<Store> store_;
    std::shared_ptr<SyntheticMail> syntheticMail_;
    std::shared_ptr<FeedbackLaunch::Switches> feedbackSwitches_;
    SettingsCloud settingsCloud_;
    std::shared_ptr<SettingsModel> settings_;
    // The settings' accounts, which tell the synced settings of a new address.
    Subscription settingsAddresses_;
    Subscription settingsAppearance_;
    std::shared_ptr<ScreenShareGuard> screenShareGuard_;
    Subscription settingsScreenShare_;
    Subscription settingsAppIcon_;
    std::optional<AppIconSetting> shownAppIcon_;
    std::optional<std::string> appliedAppIcon_;
    std::optional<Task> dayTask_;
    std::shared_ptr<GmailLabelsModel> gmailLabels_;
    std::shared_ptr<AppUpdater> updater_;
    // `applyUpdateSettings` follows the device settings and the updater's phase through these.
    std::vector<Subscription> updateSettings_;
    bool updatesWired_ = false;
    std::vector<StartupStep> startupSteps_;
    std::optional<bool> onboardingIsActiveOverride_;
    std::shared_ptr<OnboardingModel> onboarding_;
    std::optional<OnboardingPlan> keptPlan_;
    std::optional<StagedPractice> stagedPractice_;
    bool accountsWired_ = false;
    // The newest piece of plan work; each new piece waits for it.
    std::optional<Task> planWork_;
    std::shared_ptr<TodoServices> todoServices_;
    std::shared_ptr<TimeChanges> timeChanges_;
    std::optional<Task> timeChangesTask_;
    // The scenario start and a rebuilt practice mailbox's start of the writer; both end with the
    // session.
    std::optional<Task> scenarioStart_;
    std::optional<Task> writerRestart_;
    Subscription todoNotificationSettings_;
    // A run that keeps off the user's data keeps its keys and consent here instead.
    std::map<std::string, std::shared_ptr<AssistKeyStore>, std::less<>> memoryKeys_;
    std::shared_ptr<UserDefaults> memoryConsent_;
};

}  // namespace velmo
