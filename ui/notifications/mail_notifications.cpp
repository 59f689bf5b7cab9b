/*
 * Runs the notification loops of one session and carries out what the user answers. start spawns
 * the engine, the prompt loop and, if present, the on-device help, while attachOutgoing adds the
 * outgoing notifier later. respond picks the handler by target and passes the resulting navigation
 * to open. Loops live in tasks_ and one-off work in errands_; both are spawned on main_, cancelled
 * by the destructor and, where the end must be awaited, by stop. The object has to be owned by a
 * shared_ptr, because respond and the loops depend on shared_from_this and weak_from_this.
 */
#include "ui/notifications/mail_notifications.hpp"

#include <exception>
#include <utility>
#include <variant>

#include "core/dictation/on_device_help.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/outgoing_notifier.hpp"
#include "core/queries/login_secret_query.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/process/url_opener.hpp"
#include "ui/notifications/login_code_clipboard.hpp"
#include "ui/sources/outgoing_notice_providing.hpp"

namespace velmo {
namespace {

const Logger& notifyLog() {
    static const Logger log("Velmo", "Notify");
    return log;
}

// Taking the pointer as a parameter puts it in the coroutine's frame, so the engine lives as long
// as its run.
asio::awaitable<void> runEngine(std::shared_ptr<NotificationEngine> engine) { co_await engine->run(); }

asio::awaitable<void> runOnDeviceHelp(std::shared_ptr<OnDeviceHelp> help) { co_await help->run(); }

// The owner is locked only while a prompt is being shown. Holding it across the wait would keep
// the object alive and its destructor, which cancels this loop, would not run.
asio::awaitable<void> followPrompts(std::weak_ptr<MailNotifications> owner,
                                    std::shared_ptr<AsyncStream<NotificationPrompt>> prompts,
                                    void (*show)(MailNotifications&, const NotificationPrompt&)) {
    while (std::optional<NotificationPrompt> next = co_await prompts->next()) {
        if (const auto notifications = owner.lock()) show(*notifications, *next);
    }
}

asio::awaitable<void> runOutgoing(std::weak_ptr<MailNotifications> owner,
                                  std::shared_ptr<OutgoingNoticeProviding> provider,
                                  std::shared_ptr<NotificationPresenting> presenter,
                                  std::shared_ptr<NotificationStorage> storage,
                                  void (*keep)(MailNotifications&, std::shared_ptr<OutgoingNotifier>)) {
    std::shared_ptr<OutgoingNotifier> notifier = co_await provider->outgoingNotifier(presenter, storage);
    if (!notifier) co_return;
    // Handed over before run starts, because run may last as long as the session and respond needs
    // the notifier in the meantime.
    if (const auto notifications = owner.lock()) keep(*notifications, notifier);
    co_await notifier->run();
}

}  // namespace

MailNotifications::MailNotifications(Parts parts)
    : main_(std::move(parts.main)),
      engine_(std::move(parts.engine)),
      onDeviceHelp_(std::move(parts.onDeviceHelp)),
      presenter_(std::move(parts.presenter)),
      storage_(std::move(parts.storage)),
      store_(std::move(parts.store)),
      clipboard_(std::move(parts.clipboard)),
      browser_(std::move(parts.browser)),
      clock_(parts.clock ? std::move(parts.clock) : systemClock()),
      openDesktopSettings_(std::move(parts.openDesktopSettings)) {}

// The loops belong to the session that made this object: when it goes, so do they.
MailNotifications::~MailNotifications() {
    // A destructor cannot await, so this only asks the tasks to end; stop is the way to wait until
    // they have.
    for (const Task& task : tasks_) task.cancel();
    for (const Task& errand : errands_) errand.cancel();
}

asio::awaitable<void> MailNotifications::stop() {
    // Set before the first wait, so that start, attachOutgoing and runErrand add nothing while the
    // old tasks are ending.
    stopped_ = true;
    // The copies live in this coroutine's frame: after the first suspension only they are used,
    // not the members.
    const std::vector<Task> loops = tasks_;
    const std::vector<Task> errands = errands_;
    // Everything is cancelled before anything is joined, so the tasks wind down together and not
    // one after another.
    for (const Task& task : loops) task.cancel();
    for (const Task& errand : errands) errand.cancel();
    // Their ends, cancellations included, were theirs to report.
    for (const Task& task : loops) co_await task.joinToTheEnd(WaitErrors::dropped);
    for (const Task& errand : errands) co_await errand.joinToTheEnd(WaitErrors::dropped);
}

// Finished errands are dropped before the new one is added, which keeps the list from growing with
// each use. After stop the work is silently left out.
void MailNotifications::runErrand(Task::Body body) {
    if (stopped_) return;
    std::erase_if(errands_, [](const Task& errand) { return errand.isFinished(); });
    errands_.push_back(Task::spawn(main_, std::move(body)));
}

void MailNotifications::start() {
    // A second call does nothing. attachOutgoing also fills tasks_, so start has to be called
    // first: after it, this test would return without starting the engine.
    if (!tasks_.empty() || stopped_) return;
    tasks_.push_back(Task::spawn(main_, [engine = engine_] { return runEngine(engine); }));
    // Shared so that the stream stays alive with the loop that reads it.
    auto prompts = std::make_shared<AsyncStream<NotificationPrompt>>(engine_->prompts());
    // Captures nothing, so it converts to a plain function pointer and cannot keep the owner
    // alive.
    const auto show = +[](MailNotifications& notifications, const NotificationPrompt& shown) {
        notifications.showPrompt(shown);
    };
    tasks_.push_back(Task::spawn(main_, [owner = weak_from_this(), prompts, show] {
        return followPrompts(owner, prompts, show);
    }));
    if (onDeviceHelp_) {
        tasks_.push_back(Task::spawn(main_, [help = onDeviceHelp_] { return runOnDeviceHelp(help); }));
    }
}

void MailNotifications::attachOutgoing(std::shared_ptr<OutgoingNoticeProviding> provider) {
    // attaching_ covers the time until the notifier arrives, when outgoing_ is still empty. It
    // stays set afterwards, so just the first provider accepted here counts.
    if (outgoing_ || attaching_ || !provider || stopped_) return;
    attaching_ = true;
    const auto keep = +[](MailNotifications& notifications, std::shared_ptr<OutgoingNotifier> notifier) {
        notifications.outgoing_ = std::move(notifier);
    };
    tasks_.push_back(Task::spawn(main_, [owner = weak_from_this(), provider = std::move(provider),
                                         presenter = presenter_, storage = storage_, keep] {
        return runOutgoing(owner, provider, presenter, storage, keep);
    }));
}

void MailNotifications::showPrompt(const NotificationPrompt& shown) {
    // The prompt is updated even without an announcer; the other kinds of prompt change it without
    // being spoken.
    prompt.set(shown);
    if (!announce) return;
    if (std::holds_alternative<NotificationPrompt::Explain>(shown.value)) {
        announce(std::string(kExplainAnnouncement));
    } else if (const auto* declined = std::get_if<NotificationPrompt::Declined>(&shown.value)) {
        announce(std::string(declined->bySystem ? kDeclinedBySystemAnnouncement : kDeclinedInAppAnnouncement));
    }
}

// Copying a code or opening a link for a thread is done here. Other answers for threads and spaces
// go to the engine, to-dos to their hook, and the rest to the outgoing notifier. A handler that
// gives no navigation leaves the window as it is.
asio::awaitable<void> MailNotifications::respond(NotificationResponse response, NotificationTarget target) {
    // The answer may outlive the presenter's handler; the object stays until it is handled.
    const auto self = shared_from_this();
    const auto* action = std::get_if<NotificationResponse::Action>(&response.value);
    if (const auto* thread = std::get_if<NotificationTarget::Thread>(&target.value);
        thread && action &&
        (action->action == NotificationAction::copyCode || action->action == NotificationAction::openLink)) {
        // When the secret cannot be used, the thread is opened instead, so the button still leads
        // somewhere.
        if (!co_await carryOutSignIn(action->action, thread->ref)) {
            open(NotificationNavigation{NotificationNavigation::Thread{thread->ref, false}});
        }
        co_return;
    }
    std::optional<NotificationNavigation> navigation;
    if (std::holds_alternative<NotificationTarget::Thread>(target.value) ||
        std::holds_alternative<NotificationTarget::Space>(target.value)) {
        navigation = co_await engine_->respond(response, target);
    } else if (const auto* todo = std::get_if<NotificationTarget::Todo>(&target.value)) {
        if (!respondToTodo) co_return;
        // Copied because the hook may be replaced while its coroutine is suspended, and the
        // function object must outlive the call.
        const TodoResponder hook = respondToTodo;
        navigation = co_await hook(response, todo->id);
    } else {
        // Sent mail, failed sends and follow-ups belong to the outgoing notifier, once it is here.
        if (!outgoing_) co_return;
        // A local share keeps the notifier alive across the wait below.
        const std::shared_ptr<OutgoingNotifier> notifier = outgoing_;
        navigation = co_await notifier->respond(response, target);
    }
    if (navigation) open(*navigation);
}

// The secret is looked up in the store when the button is pressed, not taken from the
// notification. False means nothing was copied or opened, and respond then falls back to the
// thread.
asio::awaitable<bool> MailNotifications::carryOutSignIn(NotificationAction action, ThreadRef ref) {
    const std::optional<LoginSecret> secret =
        co_await LoginSecretQuery::secret(store_, ref.accountID, ref.threadID, clock_());
    if (!secret) co_return false;
    if (action == NotificationAction::copyCode) {
        const auto* code = std::get_if<LoginSecret::Code>(&secret->value);
        // The secret found now may be of the other kind than the button: a copy request that meets
        // a link fails here.
        if (!code || !clipboard_) co_return false;
        LoginCodeClipboard::copy(code->value, *clipboard_);
        if (announce) announce("Copied");
        co_return true;
    }
    const auto* link = std::get_if<LoginSecret::Link>(&secret->value);
    if (!link || !browser_) co_return false;
    // The desktop runs a handler for any scheme it knows; only web addresses leave from mail.
    const std::optional<std::string>& scheme = link->url.scheme();
    // A link without a scheme, or with one such as file, goes no further.
    if (!scheme || (*scheme != "http" && *scheme != "https")) co_return false;
    try {
        browser_->open(link->url);
    } catch (...) {
        // Logs only the type of what was thrown, so neither the link nor the exception's text
        // reaches the log.
        notifyLog().error("A sign-in link could not be opened: %{public}s",
                          std::string_view(thrownTypeName(std::current_exception())));
        co_return false;
    }
    co_return true;
}

void MailNotifications::open(const NotificationNavigation& navigation) {
    // The window comes forward before the navigation; either hook may be unset and is then
    // skipped.
    if (activateWindow) activateWindow();
    if (navigate) navigate(navigation);
}

void MailNotifications::turnOnNotifications() {
    // The prompt goes away at once, without waiting for the answer to the permission request.
    prompt.set(NotificationPrompt::none());
    runErrand([engine = engine_]() -> asio::awaitable<void> {
        // The inner lambda captures nothing and gets the engine as a parameter, which the
        // coroutine's frame then owns. Captures would belong to the lambda object, which could be
        // gone when the coroutine resumes.
        return [](std::shared_ptr<NotificationEngine> asking) -> asio::awaitable<void> {
            co_await asking->requestPermission();
        }(engine);
    });
}

// Leaves `prompt` untouched, unlike turnOnNotifications, and passes the engine into the coroutine
// in the same way.
void MailNotifications::declinePermission() {
    runErrand([engine = engine_]() -> asio::awaitable<void> {
        return [](std::shared_ptr<NotificationEngine> declining) -> asio::awaitable<void> {
            co_await declining->declinePermission();
        }(engine);
    });
}

void MailNotifications::openSystemNotificationSettings() {
    // With no opener set nothing is tried or logged. The prompt is cleared in each case, a failed
    // opening included.
    if (openDesktopSettings_ && !openDesktopSettings_()) {
        notifyLog().info("The desktop's notification settings could not be opened");
    }
    prompt.set(NotificationPrompt::none());
}

}  // namespace velmo
