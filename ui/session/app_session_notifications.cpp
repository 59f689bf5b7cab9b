// The session's notifications: the relay of their thread buttons into the inbox model, the two
// assemblies (the accounts' database, the practice one), their start and their navigation.
#include <memory>
#include <utility>
#include <variant>

#include "core/accounts/mail_accounts.hpp"
#include "core/dictation/on_device_help.hpp"
#include "core/dictation/on_device_help_settings.hpp"
#include "core/notifications/defaults_notification_storage.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/label_space_resolver.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/notification_navigation.hpp"
#include "core/notifications/notification_policy.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_settings.hpp"
#include "core/notifications/notification_status_reporting.hpp"
#include "core/notifications/notification_target.hpp"
#include "core/notifications/store_notification_reading.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"
#include "platform/process/system_url_opener.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/notifications/recording_notification_presenter.hpp"
#include "ui/notifications/synthetic_session_storage.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/practice/synthetic_mail.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/notification_action_relay.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// Built on first use, so it does not depend on the order in which static objects of different
// files are set up.
const Logger& notificationsLog() {
    static const Logger logger("velmo", "session");
    return logger;
}

// Carries a notification's thread button over to the main executor. The session is locked only
// there, so the inbox model is touched on no other thread. A session that is gone or has no model
// drops the action.
asio::awaitable<void> performFromNotification(asio::any_io_executor main, std::weak_ptr<AppSession> weak, ThreadAction action,
                                    ThreadID thread) {
    auto onMain = [weak, action, thread]() -> asio::awaitable<void> {
        const auto session = weak.lock();
        if (!session) co_return;
        if (const auto& inbox = session->model.get()) inbox->triageModel.perform(action, {thread}, false);
    };
    co_await runOn(main, std::move(onMain));
}

// Writes the action into the recorder's output instead of leaving it unseen; for thread t1 the
// line ends in the action's menu title and "t1". The recorder is held only while the line is being
// added.
asio::awaitable<void> recordAction(std::weak_ptr<RecordingNotificationPresenter> weak, ThreadAction action,
                                   ThreadID thread) {
    const auto recorder = weak.lock();
    if (!recorder) co_return;
    co_await recorder->addLine("action from a notification: " + std::string(action.menuTitle()) + " " +
                               thread.threadID);
}

// Does not change executors itself, so the caller has to start it on the main one. The handle made
// in the condition lives until respond has finished, which keeps the notifications alive across
// the wait.
asio::awaitable<void> answerOnMain(std::weak_ptr<MailNotifications> weak, NotificationResponse response,
                                   NotificationTarget target) {
    if (const auto notifications = weak.lock()) co_await notifications->respond(std::move(response), std::move(target));
}

// Reads the current settings, changes the one field and hands the whole set back, so the other
// settings keep their values. The engine is held for both waits.
asio::awaitable<void> showContent(std::weak_ptr<MailNotifications> weak, bool shows) {
    const auto notifications = weak.lock();
    if (!notifications) co_return;
    const std::shared_ptr<NotificationEngine> engine = notifications->engine();
    NotificationSettings settings = co_await engine->currentSettings();
    settings.showsContent = shows;
    co_await engine->updateSettings(std::move(settings));
}

// The scripted mail's hooks: each holds the notifications weakly and does nothing once they go.
void bindWriter(SyntheticMail& writer, const std::shared_ptr<MailNotifications>& notifications) {
    const std::weak_ptr weak(notifications);
    writer.respond = [weak](NotificationResponse response, NotificationTarget target) {
        return answerOnMain(weak, std::move(response), std::move(target));
    };
    writer.answer = [weak](bool yes) {
        const auto answered = weak.lock();
        if (!answered) return;
        if (yes) answered->turnOnNotifications();
        else answered->declinePermission();
    };
    writer.setShowsContent = [weak](bool shows) { return showContent(weak, shows); };
    // A presenter that does not report its status gives null here.
    writer.reporter = std::dynamic_pointer_cast<NotificationStatusReporting>(notifications->presenter());
}

// Starts the pane's reply once the reading pane shows the revealed thread: the reveal may wait
// for a snapshot, and the pane hears of the open thread a frame later. The wait ends with the
// first thread the pane shows, the revealed one or another.
void replyWhenShown(const std::shared_ptr<InboxModel>& inbox, const ThreadID& thread) {
    const std::shared_ptr<ThreadPaneModel> pane = inbox->threadPane;
    // The subscription sits in shared storage because the callback has to end it from inside
    // itself, and it exists only after the callback has been made.
    auto subscription = std::make_shared<Subscription>();
    auto tryReply = [weakInbox = std::weak_ptr(inbox), weakPane = std::weak_ptr(pane), thread, subscription]() {
        const auto shownInbox = weakInbox.lock();
        const auto shownPane = weakPane.lock();
        if (!shownInbox || !shownPane) return;
        const auto& shown = shownPane->thread.get();
        // No thread shown yet means keep waiting; the subscription stays.
        if (!shown) return;
        // If the reveal was for t1 but the pane shows t2 first, no reply starts and the wait still
        // ends. Otherwise opening t1 much later would start a reply nobody asked for.
        if (shown->id == thread) shownInbox->performPaneAction(ThreadPaneAction::reply);
        *subscription = Subscription{};
    };
    *subscription = pane->thread.subscribe(tryReply);
    // Tried once by hand for a pane that already shows the thread. This comes after the
    // subscription is stored, so that a hit can end it.
    tryReply();
}

}  // namespace

// Runs that keep off the user's data and runs on fake accounts get a new in-memory object on every
// call. makeStoreNotifications compares the returned pointer with the environment's defaults to
// tell the two cases apart.
std::shared_ptr<UserDefaults> AppSession::notificationDefaults() const {
    const bool keepsToItself = options_.keepsOffUserData || (accounts_ && accounts_->fake());
    if (keepsToItself) return std::make_shared<InMemoryUserDefaults>();
    return environment_.defaults;
}

// Returns the recorder, the desktop's presenter, or null when the desktop offers none. The
// presenter is made before the notifications it answers to, so owner is an empty slot that
// assembleNotifications fills at its end.
std::shared_ptr<NotificationPresenting> AppSession::makeNotificationPresenter(
    const std::shared_ptr<UserDefaults>& delivered, const std::shared_ptr<std::weak_ptr<MailNotifications>>& owner) {
    if (options_.recordsNotifications) {
        auto recorder = std::make_shared<RecordingNotificationPresenter>(
            environment_.workers, RecordingNotificationPresenter::Environment{
                                      .main = environment_.main,
                                      .launcherBadge = environment_.notificationDesktop.launcherBadge,
                                      .folder = environment_.notificationDesktop.recordFolder});
        // The relay outlives a single assembly, so it holds the recorder weakly and the hook does
        // nothing once the recorder is gone.
        relay_->setOnPerform([weak = std::weak_ptr(recorder)](ThreadAction action, ThreadID thread) {
            return recordAction(weak, std::move(action), std::move(thread));
        });
        return recorder;
    }
    // Takes away a recorder's hook that an earlier assembly may have left on the same relay.
    relay_->setOnPerform(nullptr);
    const auto& make = environment_.notificationDesktop.makePresenter;
    if (!make) return nullptr;
    // The slot is read when a response arrives and not when the callback is made, because it is
    // still empty at that point. A response that finds it empty or expired is dropped by
    // answerOnMain.
    return make(delivered, [owner, main = environment_.main](NotificationResponse response, NotificationTarget target) {
        Task::spawn(main, [weak = *owner, response = std::move(response), target = std::move(target)] {
            return answerOnMain(weak, response, target);
        });
    });
}

// Builds the chain from the presenter through the on-device help and the engine to the
// notifications. Both the accounts' database and the practice one come through here; they differ
// in the store, the storage and the way spaces are resolved. The result is not started yet.
std::shared_ptr<MailNotifications> AppSession::assembleNotifications(
    Store watched, std::shared_ptr<NotificationStorage> storage, std::shared_ptr<const NotificationSpaceResolving> spaces,
    const std::shared_ptr<UserDefaults>& delivered, bool onDeviceHelpOff) {
    auto owner = std::make_shared<std::weak_ptr<MailNotifications>>();
    std::shared_ptr<NotificationPresenting> presenter = makeNotificationPresenter(delivered, owner);
    // Leaves before the help and the engine are built, so a run without a presenter does no
    // notification work. Callers have to expect null.
    if (!presenter) {
        notificationsLog().info("This run has no desktop presenter: no notifications");
        return nullptr;
    }
    std::shared_ptr<OnDeviceHelpStorage> onDeviceStorage;
    // With the help off, the setting lives in memory as false. The stored choice is neither read
    // nor changed, so it is still there for the next normal run.
    if (onDeviceHelpOff) onDeviceStorage = std::make_shared<InMemoryOnDeviceHelpStorage>(false);
    else onDeviceStorage = std::make_shared<DefaultsOnDeviceHelpStorage>(delivered);
    // Without the system labels it only stores: the stacks are the sync's to decide.
    auto onDeviceHelp = std::make_shared<OnDeviceHelp>(
        environment_.workers, OnDeviceHelp::Collaborators{.store = watched,
                                                          .model = OnDeviceModel::system(),
                                                          .storage = std::move(onDeviceStorage),
                                                          .recentWindow = std::chrono::hours(24),
                                                          .batch = 20,
                                                          .labels = std::nullopt});
    // The engine gets copies of the presenter, the storage and the store, since the notifications
    // below need the same ones; only there are they moved away.
    auto engine = std::make_shared<NotificationEngine>(
        environment_.workers,
        NotificationEngine::Collaborators{.mail = std::make_shared<StoreNotificationReading>(watched),
                                          .presenter = presenter,
                                          .storage = storage,
                                          .actions = relay_,
                                          .spaces = std::move(spaces),
                                          .settle = NotificationEngine::kSettle,
                                          .summaries = onDeviceHelp,
                                          .summaryAllowance = NotificationPolicy::summaryAllowance});
    auto made = std::make_shared<MailNotifications>(MailNotifications::Parts{
        .main = environment_.main,
        .engine = std::move(engine),
        .onDeviceHelp = std::move(onDeviceHelp),
        .presenter = std::move(presenter),
        .storage = std::move(storage),
        .store = std::move(watched),
        .clipboard = clipboard_,
        .browser = std::make_shared<SystemUrlOpener>(),
        .openDesktopSettings = environment_.notificationDesktop.openSettings});
    // The announcer and the window hook are in place before the caller gets the object, and so
    // before it can be started.
    made->announce = environment_.announce;
    made->activateWindow = environment_.notificationDesktop.activateWindow;
    *owner = made;
    return made;
}

// Gives null unless the shown database is the accounts' own. Whoever starts the result has to
// check for that, as wireNotifications does.
std::shared_ptr<MailNotifications> AppSession::makeStoreNotifications() {
    checkMainThread();
    const std::optional<Store>& shown = database.get();
    const auto& mail = accounts_ ? accounts_->mail() : nullptr;
    // Only the accounts' own database is watched: a database given at launch has no one to tell.
    if (!shown || !mail || !sameDatabase(*shown, mail->store())) return nullptr;
    const std::shared_ptr<UserDefaults> defaults = notificationDefaults();
    std::shared_ptr<NotificationStorage> storage;
    // A different pointer means notificationDefaults made an in-memory object, so the notification
    // state stays in memory too. A settings fixture does the same even when the defaults are the
    // user's.
    if (options_.settingsFixture || defaults != environment_.defaults) {
        storage = std::make_shared<InMemoryNotificationStorage>();
    } else {
        storage = std::make_shared<DefaultsNotificationStorage>(defaults);
    }
    // The account stack needs no null check here, because the test above already returned when it
    // had no mail.
    const bool onDeviceHelpOff = options_.disablesOnDeviceHelp || accounts_->fake();
    return assembleNotifications(*shown, std::move(storage), std::make_shared<ThreadSpaceResolver>(), defaults,
                                 onDeviceHelpOff);
}

// Builds the practice pair: the writer that scripts mail into the practice store, and the
// notifications that watch the same store. Without a presenter the writer comes back alone.
AppSession::SyntheticNotifications AppSession::makeSyntheticNotifications(
    const LaunchOptions& launch, const std::shared_ptr<SyntheticInboxSource>& practice,
    const std::optional<Store>& practiceStore, const std::shared_ptr<NotificationActionRelay>& relay) {
    checkMainThread();
    // assembleNotifications puts the session's own relay into the engine. For a relay of another
    // session the thread buttons would end up in the wrong inbox, so the result is empty, as it is
    // without a practice source or store.
    if (!practice || !practiceStore || relay != relay_) return {};
    auto writer = std::make_shared<SyntheticMail>(*practiceStore, practice,
                                                  SyntheticMail::Environment{.main = environment_.main,
                                                                             .clock = environment_.clock,
                                                                             .sleep = environment_.arrivalsSleep,
                                                                             .dumpFolder = environment_.notificationDesktop.recordFolder});
    const std::shared_ptr<UserDefaults> defaults = notificationDefaults();
    std::shared_ptr<NotificationStorage> storage;
    if (launch.settingsFixture) storage = std::make_shared<InMemoryNotificationStorage>();
    else storage = std::make_shared<SyntheticSessionStorage>(defaults);
    // Here the account stack may be missing altogether, unlike in makeStoreNotifications, so it is
    // tested before it is asked.
    const bool onDeviceHelpOff = launch.disablesOnDeviceHelp || (accounts_ && accounts_->fake());
    return {.notifications = assembleNotifications(*practiceStore, std::move(storage),
                                                   std::make_shared<LabelSpaceResolver>(), defaults, onDeviceHelpOff),
            .writer = std::move(writer)};
}

// Navigation is set before the start, so a notification answered right away already has somewhere
// to go. The callback holds the session weakly, as the session owns the notifications.
void AppSession::startNotifications(MailNotifications& started) {
    started.navigate = [weak = weak_from_this()](NotificationNavigation destination) {
        if (const auto session = weak.lock()) session->navigate(destination);
    };
    started.start();
    // A source that has no outgoing notices fails the cast and is left out.
    if (auto outgoing = std::dynamic_pointer_cast<OutgoingNoticeProviding>(source.get())) {
        started.attachOutgoing(std::move(outgoing));
    }
}

// Connects whatever source, database and notifications the session holds at the moment, so it has
// to run again when they are exchanged. A real mailbox starts its notifications here at once; a
// practice one leaves that to the scenario task, which lets the writer start first.
void AppSession::wireNotifications() {
    checkMainThread();
    // The relay hands over the thread buttons. The hook keeps its own executor and a weak session,
    // so it can be called after the session has ended.
    relay_->setPerform([weak = weak_from_this(), main = environment_.main](ThreadAction action, ThreadID thread) {
        return performFromNotification(main, weak, std::move(action), std::move(thread));
    });
    const std::shared_ptr<MailNotifications> current = notifications.get();
    auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(source.get());
    if (!practice) {
        // The practice mailbox is gone: its scenario start would start its stopped notifications.
        if (scenarioStart_) scenarioStart_->cancel();
        scenarioStart_.reset();
        // There may be notifications without a database or the other way round; only the two
        // together are started.
        if (current && database.get().has_value()) startNotifications(*current);
        return;
    }
    // The writer's hooks are bound before the scenario task is made, so its first scripted answers
    // already reach the notifications.
    if (syntheticMail_ && current) bindWriter(*syntheticMail_, current);
    if (current) {
        // startNotifications sets this as well, but only after the writer has finished starting.
        // Setting it here covers a notification answered in between.
        current->navigate = [weak = weak_from_this()](NotificationNavigation destination) {
            if (const auto session = weak.lock()) session->navigate(destination);
        };
    }
    // The task holds the session and its parts weakly and ends with the session, which cancels it.
    if (scenarioStart_) scenarioStart_->cancel();
    // Any of the parts may be null. Its weak handle is then simply expired, and startScenario
    // skips that step.
    scenarioStart_ = Task::spawn(environment_.main, [weak = weak_from_this(), writer = std::weak_ptr(syntheticMail_),
                                                     practice = std::weak_ptr(practice), shown = std::weak_ptr(current)] {
        return startScenario(weak, writer, practice, shown);
    });
}

// Runs the practice scenario in a fixed order: the writer starts, then the notifications, then the
// arrivals play. Each part is locked only for its own step, so the task alone does not keep the
// session alive during the waits.
asio::awaitable<void> AppSession::startScenario(std::weak_ptr<AppSession> weak, std::weak_ptr<SyntheticMail> writer,
                                                std::weak_ptr<SyntheticInboxSource> practice,
                                                std::weak_ptr<MailNotifications> shown) {
    {
        // The writer is held only while it starts: its rows and its mirror need it alive.
        const auto starting = writer.lock();
        // Locked into a variable that can be moved, as the writer's start takes over this handle.
        auto started = practice.lock();
        if (starting && started && !weak.expired()) co_await starting->start(std::move(started));
    }
    // The session may have ended while the writer was starting, so it is looked up again and not
    // carried over the wait.
    std::shared_ptr<AppSession> session = weak.lock();
    if (!session) co_return;
    if (const auto notifying = shown.lock()) session->startNotifications(*notifying);
    // The arrivals' wait and play hold nothing of the session.
    asio::awaitable<void> arrivals = session->playArrivals();
    // Let go before the long wait. If the task held the session here, the session could not end
    // and so could not cancel this very task.
    session.reset();
    co_await std::move(arrivals);
}

// Takes the user to the thread, space or to-do a notification points at. Without an inbox model
// there is nothing to reveal and the call does nothing.
void AppSession::navigate(const NotificationNavigation& destination) {
    checkMainThread();
    const std::shared_ptr<InboxModel> inbox = model.get();
    if (!inbox) return;
    // Captures the destination and the inbox by reference, so it has to run before navigate
    // returns and must not be stored for later.
    auto show = [this, &destination, &inbox] {
        // Closed first for every kind of destination, as an open palette would lie over what is
        // about to be revealed.
        if (const auto& shownPalette = palette.get()) shownPalette->close();
        if (const auto* thread = std::get_if<NotificationNavigation::Thread>(&destination.value)) {
            const ThreadID id{.accountID = thread->ref.accountID, .threadID = thread->ref.threadID};
            inbox->revealThread(id);
            // Comes after the reveal, which sets the thread on its way to the pane; replyWhenShown
            // waits for it to appear there.
            if (thread->reply) replyWhenShown(inbox, id);
        } else if (const auto* space = std::get_if<NotificationNavigation::Space>(&destination.value)) {
            inbox->revealSpace(space->id);
        } else if (const auto* todo = std::get_if<NotificationNavigation::Todo>(&destination.value)) {
            inbox->showTodo(todo->id);
        }
    };
    // The desktop may supply a wrapper that runs the change without animation; when it has none,
    // the same steps run directly.
    if (environment_.notificationDesktop.withoutAnimation) environment_.notificationDesktop.withoutAnimation(show);
    else show();
}

}  // namespace velmo
