/*
 * Builds one run of the application and replaces its models when the mail shown changes. `launch`
 * makes the account stack first if none was handed in, `make` constructs the session, and `build`
 * runs the start-up steps in a fixed order, each leaning on members that earlier steps stored. The
 * source picked by `chooseSource` feeds the composer, both feed the inbox model, and the palette
 * and quick switch sit on that model. `database` is set beside a stored source, and comparisons
 * against it keep the practice engine and the repair hook on the right file.
 */
#include "ui/session/app_session.hpp"

#include <cassert>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/accounts/mail_accounts.hpp"
#include "core/actions/action_clock.hpp"
#include "core/actions/action_labels.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/format/locale.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_pane_actions.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/practice/synthetic_space.hpp"
#include "ui/practice/synthetic_mail.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/session/application_locale.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/session/intro_sound_export.hpp"
#include "ui/session/notification_action_relay.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/session/settings_fixture.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "core/assist/writing_notes_store.hpp"
#include "ui/session/store_location.hpp"
#include "ui/settings/cloud_settings_storage.hpp"
#include "ui/settings/device_settings.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/space_icon_settings.hpp"
#include "ui/sources/synthetic_mailbox_seed.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

// A function-local static is made at the first call, so the logger exists whichever function here
// logs first.
const Logger& sessionLog() {
    static const Logger logger("velmo", "session");
    return logger;
}

using StepClock = std::chrono::steady_clock;

// An empty HOME counts as unset: an empty path joined with a file name would give a path relative
// to the working directory.
std::optional<std::filesystem::path> homeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    return std::filesystem::path(home);
}

// An account's note needs the account's row, which the practice mailbox writes as it seeds: a
// note that cannot be stored yet (before the window has started the mailbox) is tried again a
// little later, for ten seconds at most.
asio::awaitable<void> storeSampleNotes(std::shared_ptr<WritingNotesStore> notes, Sleep sleep) {
    // Forty tries have 39 pauses between them, 39 × 250 ms = 9.75 s of waiting, plus the time the
    // writes take. The last try returns before it would sleep.
    constexpr int kAttempts = 40;
    constexpr std::chrono::milliseconds kPause{250};
    std::vector<SettingsFixtureSamples::Note> waiting = SettingsFixtureSamples::notes();
    for (int attempt = 1; !waiting.empty(); ++attempt) {
        std::vector<SettingsFixtureSamples::Note> failed;
        std::string reason;
        for (const SettingsFixtureSamples::Note& sample : waiting) {
            try {
                co_await notes->setNote(sample.note, sample.level);
            } catch (const std::exception&) {
                // Each failure overwrites the one before, so the log names the last failure of the
                // final round alone.
                reason = thrownTypeName(std::current_exception());
                failed.push_back(sample);
            }
        }
        if (!failed.empty() && attempt == kAttempts) {
            sessionLog().error("%zu sample writing notes could not be stored: %{public}s", failed.size(), std::string_view(reason));
            co_return;
        }
        // Only the notes that failed go round again; those already stored are not written a second
        // time.
        waiting = std::move(failed);
        if (!waiting.empty()) co_await sleep(kPause);
    }
}

// The weak handle lets a source dropped before this task runs go away unstarted. Once the task
// runs, the local strong pointer keeps the source until `start` has ended.
asio::awaitable<void> startStoreSource(std::weak_ptr<StoreInboxSource> weak) {
    if (auto strong = weak.lock()) co_await strong->start();
}

}  // namespace

std::shared_ptr<AppSession> AppSession::make(LaunchOptions options, Environment environment) {
    if (options.isTestHarness) {
        sessionLog().info("A test harness's run: its test options act, and update feeds are checked with the test key");
    }
    auto session = std::make_shared<AppSession>(Private{}, std::move(options), std::move(environment));
    // Kept out of the constructor because the steps call `weak_from_this`, which is empty until a
    // shared_ptr owns the object.
    session->build();
    return session;
}

asio::awaitable<std::shared_ptr<AppSession>> AppSession::launch(LaunchOptions options, Environment environment) {
    if (!environment.accounts) {
        AccountsController::Environment accountsEnvironment = environment.accountsEnvironment;
        // The account stack shares the session's main executor unless its own environment already
        // names one.
        if (!accountsEnvironment.main) accountsEnvironment.main = environment.main;
        // The options are copied here, not moved, because `make` still needs them whole below.
        AccountsController::Launch accountsLaunch{.fakeAccount = options.fakeAccount,
                                                  .fakeThreads = options.fakeThreads,
                                                  .storePath = options.storePath,
                                                  .keepsOffUserData = options.keepsOffUserData};
        // Put back into the environment, where the first step of `build` finds it and makes no
        // controller of its own.
        environment.accounts =
            co_await AccountsController::make(std::move(accountsLaunch), std::move(accountsEnvironment));
    }
    co_return make(std::move(options), std::move(environment));
}

// Fills only what the caller left empty, so later code can use the workers, the defaults and the
// clock without asking whether they exist. `home` can still be none afterwards, when HOME is unset
// or empty, so its users have to allow for that.
AppSession::AppSession(Private, LaunchOptions options, Environment environment)
    : options_(std::move(options)),
      environment_(std::move(environment)),
      mainThread_(std::this_thread::get_id()),
      commandRegistry_(std::make_shared<CommandRegistry>()),
      relay_(std::make_shared<NotificationActionRelay>()) {
    if (!environment_.workers) environment_.workers = AsyncRuntime::shared().workers();
    if (!environment_.defaults) environment_.defaults = DefaultsFile::standard();
    if (!environment_.clock) environment_.clock = [] { return std::chrono::system_clock::now(); };
    if (!environment_.supportFolder) environment_.supportFolder = AccountsController::productFolder();
    if (!environment_.home) environment_.home = homeFolder();
}

// Cancels the tasks whose handles are named here. Tasks that this file spawns without keeping a
// handle, such as the store source's start and the sample notes, are not stopped, so they must
// hold what they use themselves or weakly.
AppSession::~AppSession() {
    if (timeChangesTask_) timeChangesTask_->cancel();
    if (dayTask_) dayTask_->cancel();
    if (scenarioStart_) scenarioStart_->cancel();
    if (writerRestart_) writerRestart_->cancel();
}

// The fault is logged in every build, but the assert acts only without NDEBUG; a release build
// logs and then carries on with the call.
void AppSession::checkMainThread() const {
    if (std::this_thread::get_id() == mainThread_) return;
    sessionLog().fault("The session was used off its main thread");
    assert(false && "the session is used on its main thread only");
}

// Runs the step at once on the calling thread and records it after it returns. A step that throws
// leaves no entry, and its exception passes on out of `build`.
void AppSession::timed(const char* name, const std::function<void()>& step) {
    const auto start = StepClock::now();
    step();
    const auto duration = StepClock::now() - start;
    startupSteps_.push_back({name, duration});
    sessionLog().debug("Start-up step %{public}s: %.3f ms", std::string_view(name),
                       std::chrono::duration<double, std::milli>(duration).count());
}

// Callers rely on all three parts: after a true answer they use `accounts_->mail()` without
// another null check.
bool AppSession::hasRealStack() const { return accounts_ && accounts_->mail() && !accounts_->fake(); }

// Read anew at each call. `chooseSource` needs it after the accounts and onboarding steps, since
// both supply answers here.
InboxSourceFacts AppSession::sourceFacts() const {
    return InboxSourceFacts{
        .hasRealStack = hasRealStack(),
        .onboardingIsActive = onboardingIsActive(),
        .hasAccounts = accounts_ && accounts_->hasAccounts(),
        .canSignIn = accounts_ && accounts_->canSignIn(),
        .hasFakeAccount = options_.fakeAccount.has_value(),
        .storePath = options_.storePath,
    };
}

// The steps stand in order of dependency: accounts before the settings cloud and the source, the
// practice store before the source, the source before the models, the models before the palette
// and the quick switch, and the settings before whatever is wired to them. A step moved up may
// find a null pointer or an empty optional where it expects an earlier step's result.
void AppSession::build() {
    checkMainThread();
    timed("accounts", [this] {
        // A controller made here gets no launch values, unlike in `launch`, which passes on the
        // fake account, the store path and the rest.
        accounts_ = environment_.accounts ? environment_.accounts
                                          : AccountsController::make(std::nullopt, {.main = environment_.main});
    });
    timed("settings cloud", [this] { makeSettingsCloud(); });
    timed("labels", [this] { makeGmailLabels(); });
    timed("onboarding", [this] { makeOnboarding(); });
    timed("updater", [this] { makeUpdater(); });
    timed("presentation", [this] {
        MotionSettings motion;
        motion.reducesMotion = options_.reducesMotion;
        motion.morphSlowdown = options_.morphSlowdown.value_or(1);
        motion.momentSlowdown = options_.momentSlowdown.value_or(1);
        Motion::setSettings(motion);
        // The switches are made before the settings exist. The feedback receives this object now,
        // and the "feedback" step fills in its `settings` once `makeSettings` has run.
        feedbackSwitches_ = std::make_shared<FeedbackLaunch::Switches>();
        Feedback::setShared(FeedbackLaunch::makeFeedback(options_, feedbackSwitches_, environment_.feedback));
    });
    if (IntroSoundExport::isAsked(options_.onboarding)) {
        timed("intro sound", [this] {
            IntroSoundExport::write(environment_.exportFolder ? environment_.exportFolder : diagnosticsFolder());
        });
    }
    timed("clipboard", [this] {
        // A run that keeps off the user's data copies where only the debug driver reads it.
        const bool copiesToDesktop = !options_.keepsOffUserData || environment_.scriptedRunsCopyToDesktop;
        if (options_.keepsOffUserData && environment_.scriptedRunsCopyToDesktop) {
            sessionLog().info("This run copies to the desktop's clipboard, as a window check asked");
        }
        // A run that keeps off the user's data, without the window-check flag, takes the in-memory
        // clipboard even when a desktop clipboard was handed in. The desktop's is looked at only
        // after that.
        if (!copiesToDesktop) clipboard_ = InMemoryClipboard::named(AddressCopy::scriptedClipboardName);
        else if (environment_.desktopClipboard) clipboard_ = environment_.desktopClipboard;
        else clipboard_ = AddressCopy::clipboard();
        AddressCopy::setClipboard(clipboard_);
    });
    timed("scenario", [this] {
        // Set before the source and models steps, which both read the scenario from here.
        scenario.set(startScenario());
        appearance.set(options_.appearance);
        if (!options_.script) recentPlacesDefaults_ = environment_.defaults;
        recents_ = std::make_shared<PaletteRecents>(recentPlacesDefaults_, kRecentPlacesKey, kRecentPlacesLimit);
    });
    timed("practice store", [this] {
        try {
            store_ = environment_.openPracticeStore ? environment_.openPracticeStore() : Store::inMemory();
        } catch (const std::exception&) {
            // The start goes on without this database: stored mail does not read from it, and
            // `makeSyntheticSource` accepts an empty store.
            const std::string kind = thrownTypeName(std::current_exception());
            sessionLog().error("The practice database could not be opened: %{public}s", std::string_view(kind));
            store_.reset();
        }
    });
    timed("source", [this] { chooseSource(); });
    timed("models", [this] {
        // The composer comes first because `makeInboxModel` asks it whether it can compose.
        // `generation` stays at 0, as this is the first pair of models and not a rebuild.
        auto madeComposer = makeComposer(source.get());
        auto madeModel = makeInboxModel(scenario.get(), source.get(), madeComposer,
                                        plan.get() ? std::optional(plan.get()->defaults.foldedStacks()) : std::nullopt,
                                        options_.openThread ? std::optional<int>(static_cast<int>(*options_.openThread))
                                                            : std::nullopt);
        composer.set(std::move(madeComposer));
        model.set(std::move(madeModel));
    });
    timed("palette", [this] { palette.set(makePalette()); });
    timed("quick switch", [this] { quickSwitch.set(makeQuickSwitch()); });
    timed("synthetic notifications", [this] {
        // On stored mail the cast gives null, so neither a writer nor notifications come back
        // here; the "store notifications" step may supply the latter further down.
        SyntheticNotifications made = makeSyntheticNotifications(
            options_, std::dynamic_pointer_cast<SyntheticInboxSource>(source.get()), store_, relay_);
        syntheticMail_ = std::move(made.writer);
        notifications.set(std::move(made.notifications));
    });
    timed("notification control", [this] {
        notificationControl_ = std::make_shared<SessionNotificationControl>(environment_.main);
        // Attached even when there are no notifications yet. The settings, built a few steps
        // later, keep this same control, so notifications made afterwards are attached to it again
        // and the control itself is not replaced.
        notificationControl_->attach(notifications.get());
    });
    timed("todo services", [this] { makeTodoServices(); });
    timed("settings", [this] { makeSettings(); });
    timed("screen-share guard", [this] { makeScreenShareGuard(); });
    timed("store notifications", [this] {
        // Fake accounts fail the first test and get nothing from this step, even with a database
        // shown. When no stored notifications can be made, the ones set before stay in place.
        if (hasRealStack() && database.get()) {
            if (auto stored = makeStoreNotifications()) {
                notifications.set(std::move(stored));
                notificationControl_->attach(notifications.get());
            }
        }
    });
    timed("feedback", [this] {
        feedbackSwitches_->settings = settings_;
        Feedback::shared()->prepare();
    });
    timed("hooks", [this] { wireInboxHooks(); });
    timed("todo list", [this] {
        makeTodoList();
        wireTodos();
    });
    timed("settings wiring", [this] { wireSettings(); });
    timed("updates wiring", [this] { wireUpdates(); });
    timed("accounts wiring", [this] { wireAccounts(); });
    timed("appearance", [this] {
        // Captures `this` and no weak pointer, since `appearance` is a member and its follow-up
        // goes with the session.
        appearance.setFollowUp([this](const std::optional<LaunchOptions::Appearance>&) { applyAppearance(); });
        settingsAppearance_ = settings_->device().subscribe([this] { applyAppearance(); });
        // The launch's appearance was written in the "scenario" step, before the follow-up was
        // installed, so the first application has to be called for directly.
        applyAppearance();
        wireAppIcon();
        observeDayForAppIcon();
    });
    timed("notifications wiring", [this] { wireNotifications(); });
    timed("onboarding wiring", [this] { wireOnboarding(); });
    timed("first-run spaces", [this] { createFirstRunSpaces(); });
    timed("settings sync", [this] {
        if (settingsCloud_.sync) settingsCloud_.sync->start();
        // A signature another computer wrote for an account waits until the account signs in here.
        if (settingsCloud_.settings && settings_) {
            // The synced settings are held weakly, so a change of the accounts that arrives after
            // they are gone does nothing.
            settingsAddresses_ = settings_->accounts().subscribe(
                [cloud = std::weak_ptr<CloudSettingsStorage>(settingsCloud_.settings)] {
                    if (const auto settings = cloud.lock()) settings->addressesChanged();
                });
        }
        if (options_.settingsFixture == SettingsFixture::filled) storeFixtureNotes();
    });
    timed("labels start", [this] { startGmailLabels(); });
    timed("labels commands", [this] { wireLabelSpaceCommands(); });
    timed("settings section", [this] {
        // --settings=<section> opens the settings there at start.
        if (!options_.settingsSection || !settings_) return;
        // The launch option and the settings model each have a section type of their own, matched
        // through the raw value. A value the model does not know gives none, and the settings stay
        // closed.
        if (const auto section = fromRaw<SettingsModel::Section>(rawValue(*options_.settingsSection))) {
            settings_->open(*section);
        }
    });
}

void AppSession::makeSettingsCloud() {
    // The fake accounts' store is invented mail: it never syncs.
    std::optional<Store> mailStore;
    if (hasRealStack()) mailStore = accounts_->mail()->store();
    // Files go to the blocking pool and the engine to the workers, so waiting for a disk does not
    // take up a worker.
    settingsCloud_ = SettingsCloud::make(options_, mailStore,
                                         {.defaults = environment_.defaults,
                                          .engine = environment_.workers,
                                          .files = AsyncRuntime::shared().blocking(),
                                          .clock = environment_.clock});
}

void AppSession::makeSettings() {
    // The notifications passed here are those of this moment. Ones set later reach the settings
    // through the control, so the control has to be made before this runs.
    settings_ = makeSettingsModel(options_, notifications.get(), notificationControl_, settingsCloud_.settings,
                                  {.defaults = environment_.defaults, .main = environment_.main});
}

void AppSession::storeFixtureNotes() {
    const auto notes = writingNotesStore();
    if (!notes) return;
    // The task owns the notes store and not the session, so its tries, about ten seconds of them
    // at most, may go on after the session has gone.
    Task::spawn(environment_.main, [notes] { return storeSampleNotes(notes, systemSleep()); });
}

// Two handles count as one database when they share a writer; paths are not compared.
bool AppSession::sameDatabase(const Store& one, const Store& other) noexcept { return one.writer() == other.writer(); }

std::shared_ptr<CommandPaletteModel> AppSession::makePalette() {
    // Without an inbox model there is nothing for a palette to work on, and the observable is
    // given null.
    if (!model.get()) return nullptr;
    // The feedback stored at start plays the palette's steps, as it is when the palette is made.
    return std::make_shared<CommandPaletteModel>(CommandPaletteModel::Options{
        .inbox = model.get(),
        .registry = commandRegistry_,
        .recents = recents_,
        .feedback = [feedback = Feedback::shared()](FeedbackMoment moment) { feedback->play(moment); },
    });
}

std::shared_ptr<AccountQuickSwitch> AppSession::makeQuickSwitch() {
    return AccountQuickSwitch::make({.inbox = model.get(),
                                     .recents = recents_,
                                     .holdDelay = AccountQuickSwitch::kHoldDelay,
                                     .mainExecutor = environment_.main});
}

// The palette and the quick switch read `model`, so they are made after it is set; made earlier
// they would stay on the old inbox. The generation rises last, so whoever watches it finds all
// four parts new. The account and repair hooks are not installed here but in `wireInboxHooks`.
void AppSession::replaceModels(std::shared_ptr<ComposerModel> madeComposer, std::shared_ptr<InboxModel> madeModel) {
    composer.set(std::move(madeComposer));
    model.set(std::move(madeModel));
    palette.set(makePalette());
    quickSwitch.set(makeQuickSwitch());
    const int current = generation.get();
    // Checked before the addition, because overflow of a signed int is undefined. With a 32-bit
    // int, 2,147,483,646 is the last value that may still be raised.
    assert(current < std::numeric_limits<int>::max() && "the session's generation overflows");
    generation.set(current + 1);
}

std::optional<LaunchOptions::Appearance> AppSession::effectiveAppearance() const {
    // A value here beats the stored setting: with dark forced and light stored, the result is
    // dark. With neither a forced value nor a settings model, the case is treated as `system` and
    // gives none.
    if (appearance.get()) return appearance.get();
    switch (settings_ ? settings_->appearance() : AppearanceSetting::system) {
        case AppearanceSetting::light:
            return LaunchOptions::Appearance::light;
        case AppearanceSetting::dark:
            return LaunchOptions::Appearance::dark;
        case AppearanceSetting::system:
            break;
    }
    return std::nullopt;
}

void AppSession::applyAppearance() {
    checkMainThread();
    if (environment_.applyAppearance) environment_.applyAppearance(effectiveAppearance());
}

void AppSession::chooseSource() {
    std::shared_ptr<InboxSource> chosen;
    switch (chooseInboxSource(sourceFacts())) {
        case InboxSourceKind::accounts:
            // The `accounts` answer has to imply a controller with a mail runtime, since both are
            // used here unchecked.
            chosen = accounts_->source();
            database.set(accounts_->mail()->store());
            break;
        case InboxSourceKind::storePath:
            // On success `openStorePath` has set `source` and `database` itself, so nothing is
            // left to do. On failure it has touched neither, and the practice mailbox below takes
            // over.
            if (openStorePath()) return;
            break;
        case InboxSourceKind::synthetic:
            break;
    }
    if (!chosen) {
        // A first run finished on practice mail keeps its plan's spaces on every later start.
        const std::optional<OnboardingPlan> planned = plan.get();
        auto practice = makeSyntheticSource(scenario.get(), store_, planned ? &*planned : nullptr);
        // Taken from the new mailbox, so that the session's flag and the source start out
        // agreeing.
        isOffline.set(practice->isOffline());
        chosen = std::move(practice);
    }
    source.set(std::move(chosen));
}

bool AppSession::openStorePath() {
    std::error_code ignored;
    // The overload with an error code keeps a failed creation from throwing. If the missing folder
    // matters, opening the database below fails and is logged there.
    if (environment_.supportFolder) std::filesystem::create_directories(*environment_.supportFolder, ignored);
    const std::optional<StoreLocation> location =
        StoreLocation::resolve(*options_.storePath, environment_.supportFolder, environment_.home);
    if (!location) {
        sessionLog().error("The store path %s is refused: it leaves the application's folder or names no file",
                           std::string_view(*options_.storePath));
        return false;
    }
    // Generated mail must never mix with the user's own: the accounts' database is never seeded,
    // whatever name or link the path reaches it by.
    if (options_.storeFixture && environment_.supportFolder &&
        StoreLocation::isSameFile(location->database, *environment_.supportFolder / "mail.sqlite")) {
        sessionLog().error("A store fixture is never seeded into the accounts' database; showing the practice mailbox");
        return false;
    }
    std::optional<Store> opened;
    try {
        opened.emplace(location->database.string());
    } catch (const std::exception&) {
        const std::string kind = thrownTypeName(std::current_exception());
        sessionLog().error("The store at the given path could not be opened: %{public}s", std::string_view(kind));
        return false;
    }
    // Seeding comes before the source is made, so the source does not start on a mailbox still
    // waiting for its fixture. This thread waits, 60,000 ms at most by default, and the result is
    // dropped: the store is shown with whatever it holds by then.
    if (options_.storeFixture) {
        (void)SyntheticMailboxSeed::seedAndWait(*opened, *options_.storeFixture, environment_.clock(),
                                             environment_.seedingLimit, environment_.seedingPool);
    }
    StoreInboxSource::Options sourceOptions;
    sourceOptions.labels = ActionLabels::gmail();
    sourceOptions.icons = SpaceIconSettings::defaults(environment_.defaults, kSpaceIconsDefaultsKey);
    sourceOptions.profileLabels = SystemLabels::gmail();
    sourceOptions.draftFiles = DraftFiles(location->drafts);
    auto made = StoreInboxSource::make(*opened, std::move(sourceOptions));
    // Set before `source`, as in `chooseSource`, so that whoever reacts to the new source already
    // finds its database.
    database.set(*opened);
    source.set(made);
    // The remembered offline state and space icons reach the new source's engine.
    Task::spawn(environment_.main, [weak = std::weak_ptr<StoreInboxSource>(made)] { return startStoreSource(weak); });
    return true;
}

// `planned` may be null. Its spaces are copied into the setup before the return and the pointer is
// not kept, so a caller may pass the address of a local.
std::shared_ptr<SyntheticInboxSource> AppSession::makeSyntheticSource(InboxScenario practiceScenario,
                                                                      std::optional<Store> practiceStore,
                                                                      const OnboardingPlan* planned) {
    // The practice engine clears what it finds in its database: the mail shown from the accounts
    // or a given path must never be handed to it.
    const bool isShownMail = practiceStore && database.get() && sameDatabase(*practiceStore, *database.get());
    // Asked separately from the shown database: the accounts' store can be open while the practice
    // mailbox is on screen and `database` is empty.
    const bool isAccountsMail =
        practiceStore && accounts_ && accounts_->mail() && sameDatabase(*practiceStore, accounts_->mail()->store());
    if (isShownMail || isAccountsMail) {
        sessionLog().fault("A stored mailbox was offered as the practice database; the practice mailbox keeps its own");
        // Clears only this call's copy. The source is then made without a shared database, and the
        // session's `store_` stays as it was.
        practiceStore.reset();
    }
    SyntheticInboxSource::Setup setup;
    setup.scenario = practiceScenario;
    setup.now = environment_.clock();
    setup.provider = std::make_shared<SimulatedMailProvider>(kProviderLatency);
    setup.sharedStore = std::move(practiceStore);
    setup.retryDelay = SyntheticInboxSource::standardRetryDelay;
    // A first run still in progress counts too, so the guide's threads are there before any plan
    // has been accepted.
    setup.placesGuideThreads = planned || onboardingIsActive();
    // Without a plan `setup.spaces` keeps its default. A plan with no spaces is a different case
    // and replaces it with an empty list.
    if (planned) {
        std::vector<SyntheticSpace> spaces;
        for (const PlannedSpace& space : planned->spaces) spaces.push_back(SyntheticSpace::planned(space));
        setup.spaces = std::move(spaces);
    }
    setup.clock = ActionClock::system();
    setup.executor = environment_.workers;
    return SyntheticInboxSource::make(std::move(setup));
}

std::shared_ptr<ComposerModel> AppSession::makeComposer(const std::shared_ptr<InboxSource>& from) {
    checkMainThread();
    // Whether mail can be written is found by casting the source to `MailComposing`; a source
    // takes part by implementing that interface, and one that does not gives null here.
    ComposerModel::Options composerOptions{
        .composing = std::dynamic_pointer_cast<MailComposing>(from),
        .clock = environment_.clock,
        .sentHold = ComposerModel::kSentHold,
        .sendPatience = ComposerModel::kSendPatience,
        .calendar = Calendar::current(),
        .locale = Locale::current(),
        .undoWindow = ComposerModel::kUndoWindow,
        .mainExecutor = environment_.main,
    };
    return ComposerModel::make(std::move(composerOptions));
}

std::shared_ptr<InboxModel> AppSession::makeInboxModel(InboxScenario forScenario,
                                                       const std::shared_ptr<InboxSource>& from,
                                                       const std::shared_ptr<ComposerModel>& withComposer,
                                                       std::optional<std::set<StackKind>> plannedFoldedStacks,
                                                       std::optional<int> openThread) {
    checkMainThread();
    // One test decides both the pane's actions and the send-again hook below, so the two are
    // present or absent together. A null composer counts as one that cannot compose.
    const bool composes = withComposer && withComposer->canCompose();
    std::set<StackKind> folded{StackKind::low};
    // `endOfList` wins even over a plan that folds stacks. Otherwise a plan's set replaces the
    // default and is not added to it: a plan with an empty set folds nothing, not even `low`.
    if (forScenario == InboxScenario::endOfList) folded.clear();
    else if (plannedFoldedStacks) folded = std::move(*plannedFoldedStacks);

    InboxModel::Options modelOptions{
        .source = from,
        .paneActions = composes ? std::make_shared<ComposerPaneActions>(withComposer, environment_.draftsHaveAWindow)
                                : nullptr,
        .opensFirstThread = forScenario == InboxScenario::partial || forScenario == InboxScenario::largeThread,
        .opensThreadAt = openThread,
        .collapsedStacks = std::move(folded),
        .calendar = Calendar::current(),
        .locale = ApplicationLocale::current(),
        .clock = environment_.clock,
        .actionClock = environment_.clock,
        .mainExecutor = environment_.main,
    };
    auto made = InboxModel::make(std::move(modelOptions));

    if (composes) {
        // The composer is held weakly and asked again when the hook fires, since by then it may be
        // gone or unable to compose; in both cases nothing happens.
        made->onSendAgain = [weak = std::weak_ptr<ComposerModel>(withComposer)](ThreadID thread) {
            const auto strong = weak.lock();
            if (!strong || !strong->canCompose()) return;
            strong->open(ComposeIntent::sendAgain(std::move(thread)), std::nullopt);
        };
    }
    if (environment_.saveAttachments) {
        // The hook is stored in the very pane it names, so a strong pointer would form a cycle and
        // the pane would never be freed.
        made->threadPane->saveFiles = [save = environment_.saveAttachments,
                                       pane = std::weak_ptr<ThreadPaneModel>(made->threadPane)](
                                          std::vector<AttachmentSummary> attachments,
                                          std::optional<std::string> messageID) {
            save(pane, std::move(attachments), std::move(messageID));
        };
    }
    return made;
}

// May run again on the same model, so each hook is either set or cleared by the state of now. A
// branch that only set its hook would leave an old one in place after the source or the accounts
// had changed.
void AppSession::wireInboxHooks() {
    checkMainThread();
    const auto& current = model.get();
    if (!current) return;
    if (hasRealStack() && accounts_->canSignIn()) {
        // The session owns the model that stores this hook, so capturing the session strongly
        // would keep both alive for good.
        current->onAddAccount = [weak = weak_from_this()] {
            const auto session = weak.lock();
            if (!session) return;
            const auto& controller = session->accounts_;
            // A second request during a sign-in is ignored. Otherwise the failure of an earlier
            // try is cleared first, so that it does not stand beside the new attempt.
            if (controller->isSigningIn()) return;
            controller->failure().set(std::nullopt);
            controller->beginSignIn(std::nullopt);
        };
    } else {
        current->onAddAccount = nullptr;
    }
    // Only the user's own database is repaired; the practice one and a given store are not.
    const bool showsUserDatabase =
        hasRealStack() && database.get() && sameDatabase(*database.get(), accounts_->mail()->store());
    if (showsUserDatabase) {
        // When the repair has been asked for, the flag is left alone because the run is meant to
        // end. When the session is gone or the request is refused, `isRetrying` goes back to false
        // so that the list does not stay in that state.
        current->onRepairStore = [weak = weak_from_this(), model = std::weak_ptr<InboxModel>(current)] {
            const auto session = weak.lock();
            if (session && session->repairDatabase()) return;
            if (const auto shown = model.lock()) shown->isRetrying.set(false);
        };
        // Told for the whole run, by every generation of the window's models over the file.
        if (accounts_->databaseRepair()) current->storeDamage.set(StoreDamage::repaired);
    } else {
        current->onRepairStore = nullptr;
    }
    wireLabelsReview(*current);
}

bool AppSession::repairDatabase() {
    checkMainThread();
    // Nothing is relaunched unless the request was accepted, as a restart without it would only
    // come back to the same damaged file.
    if (!accounts_ || !accounts_->askForDatabaseRepair()) return false;
    sessionLog().notice("The damaged mail database is repaired as Velmo starts again");
    // `relaunch` is preferred and `quit` stands in for it. The true returned below means that the
    // repair was asked for, not that a restart has begun: with neither hook the run simply goes
    // on.
    if (environment_.relaunch) environment_.relaunch();
    else if (environment_.quit) environment_.quit();
    return true;
}

}  // namespace velmo
