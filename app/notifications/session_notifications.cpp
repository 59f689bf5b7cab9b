#include "app/notifications/session_notifications.hpp"

#include <gio/gio.h>

#include "app/notifications/system_notification_presenter.hpp"
#include "core/notifications/defaults_notification_storage.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/notifications/store_notification_reading.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/process/system_url_opener.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/notifications/thread_action_relay.hpp"
#include "ui/session/app_session.hpp"
#include "ui/values/shortcut_action.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/window/composer_keys.hpp"

namespace velmo {
namespace {

// Opens a reply once the inbox shows the revealed thread; the reveal may wait for a snapshot.
void replyWhenOpen(const std::shared_ptr<InboxModel>& inbox, const std::shared_ptr<ComposerModel>& composer,
                   const ThreadID& thread) {
    auto subscription = std::make_shared<Subscription>();
    auto tryReply = [weakInbox = std::weak_ptr(inbox), weakComposer = std::weak_ptr(composer), thread,
                     subscription]() {
        const auto shownInbox = weakInbox.lock();
        const auto shownComposer = weakComposer.lock();
        if (!shownInbox || !shownComposer) return;
        const auto& open = shownInbox->openThread.get();
        if (!open || open->id != thread) return;
        ComposerKeys::openReply(ShortcutAction::reply, *shownComposer, *shownInbox);
        *subscription = Subscription{};
    };
    tryReply();
    *subscription = inbox->openThread.subscribe(tryReply);
}

}  // namespace

std::shared_ptr<MailNotifications> makeSessionNotifications(const std::shared_ptr<AppSession>& session,
                                                            SessionNotificationsEnvironment environment) {
    const auto& accounts = session->accounts();
    if (!accounts || !accounts->source()) return nullptr;
    const LaunchOptions& options = session->options();
    const bool keepsToItself = options.keepsOffUserData || accounts->fake();
    const std::shared_ptr<UserDefaults> defaults =
        keepsToItself ? std::static_pointer_cast<UserDefaults>(std::make_shared<InMemoryUserDefaults>())
                      : DefaultsFile::standard();

    std::shared_ptr<NotificationPresenting> presenter;
    std::shared_ptr<SystemNotificationPresenter> desktop;
    if (options.recordsNotifications) {
        presenter = std::make_shared<ScriptedNotificationPresenter>();
    } else {
        desktop = std::make_shared<SystemNotificationPresenter>(SystemNotificationPresenter::Environment{
            .application = environment.application,
            .main = environment.main,
            .defaults = defaults,
            .windowIsActive = environment.windowIsActive});
        presenter = desktop;
    }
    std::shared_ptr<NotificationStorage> storage =
        keepsToItself ? std::static_pointer_cast<NotificationStorage>(std::make_shared<InMemoryNotificationStorage>())
                      : std::make_shared<DefaultsNotificationStorage>(defaults);

    const Store store = accounts->source()->store();
    auto engine = std::make_shared<NotificationEngine>(
        AsyncRuntime::shared().workers(),
        NotificationEngine::Collaborators{.mail = std::make_shared<StoreNotificationReading>(store),
                                          .presenter = presenter,
                                          .storage = storage,
                                          .actions = std::make_shared<ThreadActionRelay>(accounts->source()),
                                          .spaces = std::make_shared<ThreadSpaceResolver>()});
    auto notifications = std::make_shared<MailNotifications>(MailNotifications::Parts{
        .main = environment.main,
        .engine = std::move(engine),
        .presenter = presenter,
        .storage = storage,
        .store = store,
        .clipboard = session->clipboard(),
        .browser = std::make_shared<SystemUrlOpener>(),
        .openDesktopSettings = openDesktopNotificationSettings});
    notifications->activateWindow = std::move(environment.activateWindow);
    notifications->announce = std::move(environment.announce);
    if (desktop) {
        desktop->activate([weak = std::weak_ptr(notifications), main = environment.main](
                              NotificationResponse response, NotificationTarget target) {
            Task::spawn(main, [weak, response, target]() -> asio::awaitable<void> {
                return [](std::weak_ptr<MailNotifications> owner, NotificationResponse answer,
                          NotificationTarget about) -> asio::awaitable<void> {
                    if (const auto shown = owner.lock()) co_await shown->respond(answer, about);
                }(weak, response, target);
            });
        });
    }
    return notifications;
}

void wireSessionNotifications(MailNotifications& notifications, const std::shared_ptr<AppSession>& session) {
    notifications.navigate = [weak = std::weak_ptr(session)](NotificationNavigation to) {
        const auto shown = weak.lock();
        if (!shown || !shown->model.get()) return;
        const std::shared_ptr<InboxModel> inbox = shown->model.get();
        if (const auto* thread = std::get_if<NotificationNavigation::Thread>(&to.value)) {
            const ThreadID id{.accountID = thread->ref.accountID, .threadID = thread->ref.threadID};
            inbox->revealThread(id);
            if (thread->reply && shown->composer.get()) replyWhenOpen(inbox, shown->composer.get(), id);
        } else if (const auto* space = std::get_if<NotificationNavigation::Space>(&to.value)) {
            inbox->revealSpace(space->id);
        }
    };
    notifications.start();
    if (const auto& accounts = session->accounts(); accounts && accounts->source()) {
        notifications.attachOutgoing(accounts->source());
    }
}

bool openDesktopNotificationSettings() {
    gchar* program = g_find_program_in_path("gnome-control-center");
    if (!program) return false;
    gchar* argv[] = {program, const_cast<gchar*>("notifications"), nullptr};
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    g_free(program);
    return started;
}

}  // namespace velmo
