#include "app/notifications/system_notification_presenter.hpp"

#include <gio/gio.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>
#include <variant>

#include "app/notifications/notification_sound_hints.hpp"
#include "platform/async/resumer.hpp"
#include "platform/async/run_on.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"
#include "platform/log/logger.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/notifications/desktop_notification.hpp"

namespace velmo {
namespace {

const Logger& presenterLog() {
    static const Logger logger("velmo", "notifications");
    return logger;
}

// The id of the launcher entry the badge is for, as docks name it.
std::string launcherEntryUri(GApplication* application) {
    const char* id = g_application_get_application_id(application);
    return std::string("application://") + (id ? id : "") + ".desktop";
}

// The daemon's signals hold the presenter weakly: the bus may outlive it.
struct ActionData {
    std::weak_ptr<SystemNotificationPresenter> presenter;
};

constexpr const char* kDaemonName = "org.freedesktop.Notifications";
constexpr const char* kDaemonPath = "/org/freedesktop/Notifications";
constexpr const char* kDaemonInterface = "org.freedesktop.Notifications";
constexpr int kDaemonTimeoutMs = 10'000;
// The reason NotificationClosed gives when the user dismissed the notification.
constexpr std::uint32_t kClosedByUser = 2;

// A blocking call to the bus daemon itself, which answers at once; made only when the presenter
// is activated, so that the first post already knows where it goes.
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                       kDaemonTimeoutMs, nullptr, nullptr);
}

std::optional<std::string> askBusText(GDBusConnection* bus, const char* method, GVariant* parameters) {
    GVariant* reply = askBus(bus, method, parameters, "(s)");
    if (!reply) return std::nullopt;
    const char* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    std::string read(text);
    g_variant_unref(reply);
    return read;
}

bool isActivatable(GDBusConnection* bus, const char* name) {
    GVariant* reply = askBus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!reply) return false;
    const char** names = nullptr;
    g_variant_get(reply, "(^a&s)", &names);
    bool found = false;
    for (const char** each = names; each && *each; ++each) found = found || g_strcmp0(*each, name) == 0;
    g_free(names);
    g_variant_unref(reply);
    return found;
}

// A button's key is the detailed action GNotification would name, "app.notification-action((id,
// action))", so both paths read an answer alike and a key always says which post it belongs to.
std::string buttonKey(const std::string& identifier, const std::string& action) {
    GVariant* target = g_variant_ref_sink(g_variant_new("(ss)", identifier.c_str(), action.c_str()));
    gchar* printed = g_action_print_detailed_name(std::string(DesktopNotification::buttonAction).c_str(), target);
    std::string key(printed);
    g_free(printed);
    g_variant_unref(target);
    return key;
}

// The (identifier, action) a button's key names, none for any other key.
std::optional<std::pair<std::string, std::string>> readButtonKey(std::string_view key) {
    gchar* name = nullptr;
    GVariant* target = nullptr;
    if (!g_action_parse_detailed_name(std::string(key).c_str(), &name, &target, nullptr)) return std::nullopt;
    std::optional<std::pair<std::string, std::string>> read;
    if (DesktopNotification::buttonAction == name && target && g_variant_is_of_type(target, G_VARIANT_TYPE("(ss)"))) {
        const char* identifier = nullptr;
        const char* action = nullptr;
        g_variant_get(target, "(&s&s)", &identifier, &action);
        read.emplace(identifier, action);
    }
    g_free(name);
    if (target) g_variant_unref(target);
    return read;
}

// The daemon's Notify arguments: (app_name, replaces_id, app_icon, summary, body, actions, hints,
// expire_timeout). Categories of our own take the "x-" prefix, which no daemon claims as its own.
// The body is escaped where the daemon reads it as markup (the "body-markup" capability), so that a
// mail's "<b>", "<a href>", "<img src>" or "&" shows as written; elsewhere it goes as it is.
GVariant* notifyParameters(const NotificationPost& post, const DesktopNotification& shown, std::uint32_t replaces,
                           const char* desktopEntry, bool bodyIsMarkup) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
    for (const DesktopNotification::Button& button : shown.buttons) {
        g_variant_builder_add(&actions, "s", buttonKey(shown.identifier, button.action).c_str());
        g_variant_builder_add(&actions, "s", button.label.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktopEntry ? desktopEntry : ""));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(shown.lowPriority ? 0 : 1));
    const std::string category = "x-" + std::string(notificationCategory(post.actions()));
    g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(category.c_str()));
    addNotificationSoundHints(hints, shown.playsSound);
    const char* name = g_get_application_name();
    gchar* escaped = bodyIsMarkup ? g_markup_escape_text(shown.body.c_str(), -1) : nullptr;
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", name ? name : "Velmo", replaces, "", shown.title.c_str(),
                                         escaped ? escaped : shown.body.c_str(), &actions, &hints, -1);
    g_free(escaped);
    return parameters;
}

using CapabilitiesWaiter = std::shared_ptr<Resumer<std::optional<bool>>>;

void onCapabilitiesReply(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<CapabilitiesWaiter> waiter(static_cast<CapabilitiesWaiter*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        presenterLog().info("The notification daemon did not list its capabilities: %{private}s",
                            std::string_view(error ? error->message : ""));
        g_clear_error(&error);
        (*waiter)->resume(std::nullopt);
        return;
    }
    const char** capabilities = nullptr;
    g_variant_get(reply, "(^a&s)", &capabilities);
    bool markup = false;
    for (const char** each = capabilities; each && *each; ++each) markup = markup || g_strcmp0(*each, "body-markup") == 0;
    g_free(capabilities);
    g_variant_unref(reply);
    (*waiter)->resume(markup);
}

// Whether the daemon reads a body as markup; none when it did not answer.
asio::awaitable<std::optional<bool>> askBodyMarkup(GDBusConnection* bus) {
    auto registration = [bus](CapabilitiesWaiter answer) {
        g_dbus_connection_call(bus, kDaemonName, kDaemonPath, kDaemonInterface, "GetCapabilities", nullptr,
                               G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kDaemonTimeoutMs, nullptr,
                               onCapabilitiesReply, new CapabilitiesWaiter(std::move(answer)));
    };
    co_return co_await park<std::optional<bool>>(std::move(registration));
}

struct DaemonAnswer {
    std::uint32_t id = 0;
    std::string sender;  // the daemon's unique name
};

using DaemonWaiter = std::shared_ptr<Resumer<DaemonAnswer>>;

void onNotifyReply(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<DaemonWaiter> waiter(static_cast<DaemonWaiter*>(data));
    GError* error = nullptr;
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, &error);
    GVariant* body = reply && !g_dbus_message_to_gerror(reply, &error) ? g_dbus_message_get_body(reply) : nullptr;
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) {
        const std::string detail = error ? error->message : "an answer without a notification number";
        g_clear_error(&error);
        if (reply) g_object_unref(reply);
        presenterLog().error("The notification daemon refused a notification: %{private}s", std::string_view(detail));
        (*waiter)->fail(std::make_exception_ptr(std::runtime_error("The desktop refused a notification.")));
        return;
    }
    DaemonAnswer answer;
    g_variant_get(body, "(u)", &answer.id);
    const char* sender = g_dbus_message_get_sender(reply);
    answer.sender = sender ? sender : "";
    g_object_unref(reply);
    (*waiter)->resume(std::move(answer));
}

// Takes the floating `parameters`.
asio::awaitable<DaemonAnswer> callNotify(GDBusConnection* bus, GVariant* parameters) {
    GDBusMessage* message = g_dbus_message_new_method_call(kDaemonName, kDaemonPath, kDaemonInterface, "Notify");
    g_dbus_message_set_body(message, parameters);
    auto registration = [bus, message](DaemonWaiter answer) {
        g_dbus_connection_send_message_with_reply(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kDaemonTimeoutMs,
                                                  nullptr, nullptr, onNotifyReply, new DaemonWaiter(std::move(answer)));
    };
    struct Release {
        GDBusMessage* message;
        ~Release() { g_object_unref(message); }
    } release{message};
    co_return co_await park<DaemonAnswer>(std::move(registration));
}

// The daemon's signals reach the presenter on the main loop, holding it weakly.
void onDaemonSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                    GVariant* parameters, gpointer data) {
    const auto presenter = static_cast<ActionData*>(data)->presenter.lock();
    if (!presenter || !sender) return;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        std::uint32_t id = 0;
        const char* key = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &key);
        presenter->daemonInvoked(sender, id, key);
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        std::uint32_t id = 0;
        std::uint32_t reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        presenter->daemonClosed(sender, id, reason);
    }
}

void onCloseReply(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) g_variant_unref(reply);
    if (!error) return;
    // The notification is off the record either way: a daemon that lost it shows nothing.
    presenterLog().info("The notification daemon did not close a notification: %{private}s", std::string_view(error->message));
    g_error_free(error);
}

void freeActionData(gpointer data) { delete static_cast<ActionData*>(data); }

void onDaemonAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    if (const auto presenter = static_cast<ActionData*>(data)->presenter.lock()) {
        presenter->daemonOwnerChanged(std::string_view(owner));
    }
}

void onDaemonVanished(GDBusConnection*, const gchar*, gpointer data) {
    if (const auto presenter = static_cast<ActionData*>(data)->presenter.lock()) presenter->daemonOwnerChanged(std::nullopt);
}

}  // namespace


SystemNotificationPresenter::SystemNotificationPresenter(Environment environment)
    : environment_(std::move(environment)) {
    if (environment_.defaults) {
        if (const auto stored = environment_.defaults->value(std::string(DeliveredNotifications::kDefaultsKey))) {
            delivered_ = DeliveredNotifications::fromJson(*stored);
        }
    }
}

SystemNotificationPresenter::~SystemNotificationPresenter() {
    if (!daemonBus_) return;
    for (const unsigned subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(daemonBus_, subscription);
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    g_object_unref(daemonBus_);
}


void SystemNotificationPresenter::activate(Handler handler) {
    {
        const std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    // GLib warns when the name is set twice; a second activation finds it set.
    if (g_strcmp0(g_get_application_name(), "Velmo") != 0) g_set_application_name("Velmo");
    bindCommands();
    attachDaemon(g_application_get_dbus_connection(environment_.application));
}

void SystemNotificationPresenter::bindCommands() {
    if (!environment_.commands) {
        presenterLog().error("The notifications have no command table: their clicks and buttons do nothing");
        return;
    }
    // Held weakly: the application's table outlives the presenter, and a later presenter takes the
    // commands over. The texts are checked again in `activated`, since any client of the session
    // bus can name these actions.
    const std::weak_ptr<SystemNotificationPresenter> weak = weak_from_this();
    const auto bind = [this, weak](std::string_view id, std::size_t count, bool withAction) {
        environment_.commands->bindText(
            id, {.isAvailable = [weak, count](const std::vector<std::string>& texts) {
                     return texts.size() == count && !weak.expired();
                 },
                 .perform = [weak, withAction](const std::vector<std::string>& texts) {
                     if (const auto presenter = weak.lock()) {
                         presenter->activated(texts[0], withAction ? std::optional(texts[1]) : std::nullopt);
                     }
                 }});
    };
    bind(DesktopNotification::openActionName, 1, false);
    bind(DesktopNotification::buttonActionName, 2, true);
}

void SystemNotificationPresenter::attachDaemon(GDBusConnection* connection) {
    if (!connection || daemonBus_) return;
    const std::optional<std::string> busID = askBusText(connection, "GetId", nullptr);
    const std::optional<std::string> owner = askBusText(connection, "GetNameOwner", g_variant_new("(s)", kDaemonName));
    if (!busID || (!owner && !isActivatable(connection, kDaemonName))) {
        presenterLog().info("No notification daemon on the session bus: notifications go through GNotification");
        return;
    }
    daemonBus_ = G_DBUS_CONNECTION(g_object_ref(connection));
    busID_ = *busID;
    daemonOwnerChanged(owner ? std::optional<std::string_view>(*owner) : std::nullopt);
    for (const char* signal : {"ActionInvoked", "NotificationClosed"}) {
        // Subscribed by the well-known name, so only its owner's signals arrive: no other client
        // of the bus can answer for the daemon.
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            daemonBus_, kDaemonName, kDaemonInterface, signal, kDaemonPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            onDaemonSignal, new ActionData{weak_from_this()}, freeActionData));
    }
    const auto closure = [this](GCallback callback) {
        return g_cclosure_new(callback, new ActionData{weak_from_this()},
                              +[](gpointer data, GClosure*) { freeActionData(data); });
    };
    watch_ = g_bus_watch_name_on_connection_with_closures(daemonBus_, kDaemonName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                          closure(G_CALLBACK(onDaemonAppeared)),
                                                          closure(G_CALLBACK(onDaemonVanished)));
}

void SystemNotificationPresenter::daemonOwnerChanged(std::optional<std::string_view> owner) {
    std::string daemon = owner ? busID_ + " " + std::string(*owner) : std::string();
    // Another daemon may read markup where the one before did not.
    if (daemon != daemon_) bodyIsMarkup_.reset();
    daemon_ = std::move(daemon);
    bool forgot = false;
    {
        const std::lock_guard lock(mutex_);
        // A daemon that went took its notifications along, and its numbers mean nothing to the next.
        forgot = delivered_.forgetOtherDesktops(daemon_);
    }
    if (forgot) save();
}

void SystemNotificationPresenter::daemonInvoked(std::string_view sender, std::uint32_t desktopID, std::string_view key) {
    std::string identifier;
    {
        const std::lock_guard lock(mutex_);
        const DeliveredNotification* entry = delivered_.shownAs(busID_ + " " + std::string(sender), desktopID);
        if (!entry) return;
        identifier = entry->identifier;
    }
    if (key == "default") {
        answered_.insert(identifier);
        activated(identifier, std::nullopt);
        return;
    }
    const auto button = readButtonKey(key);
    if (!button || button->first != identifier) {
        presenterLog().info("The notification daemon reported a button the notification does not have");
        return;
    }
    answered_.insert(identifier);
    activated(identifier, button->second);
}

void SystemNotificationPresenter::daemonClosed(std::string_view sender, std::uint32_t desktopID, std::uint32_t reason) {
    std::string identifier;
    std::optional<NotificationTarget> target;
    Handler handler;
    {
        const std::lock_guard lock(mutex_);
        const DeliveredNotification* entry = delivered_.shownAs(busID_ + " " + std::string(sender), desktopID);
        if (!entry) return;
        identifier = entry->identifier;
        target = delivered_.target(identifier);
        delivered_.remove(identifier);
        handler = handler_;
    }
    save();
    // A daemon closes a notification once its button or body was used: that is no dismissal.
    const bool answered = answered_.erase(identifier) > 0;
    if (reason != kClosedByUser || answered || !target || !handler) return;
    handler(NotificationResponse{NotificationResponse::Dismiss{}}, std::move(*target));
}


void SystemNotificationPresenter::activated(const std::string& identifier, std::optional<std::string> action) {
    Handler handler;
    std::optional<std::pair<NotificationResponse, NotificationTarget>> accepted;
    {
        const std::lock_guard lock(mutex_);
        // Any client of the session bus can name these actions with any parameter, and the
        // daemon any detailed action: only what this presenter issued and still holds counts.
        accepted = delivered_.accept(identifier, action);
        handler = handler_;
    }
    if (!accepted || !handler) return;
    // An Archive button is timed like the list's own archive key, from here to the paint after
    // the list let the row go ("ActionVisible" in the timing report).
    const auto* button = std::get_if<NotificationResponse::Action>(&accepted->first.value);
    if (button && button->action == NotificationAction::archive) JumpTimer::shared().begin(JumpTimer::Kind::action);
    handler(std::move(accepted->first), std::move(accepted->second));
}

asio::awaitable<NotificationAuthorization> SystemNotificationPresenter::authorization() {
    co_return NotificationAuthorization::authorized(true);
}

asio::awaitable<bool> SystemNotificationPresenter::requestAuthorization() { co_return true; }

asio::awaitable<std::set<std::string>> SystemNotificationPresenter::deliveredIdentifiers() {
    const std::lock_guard lock(mutex_);
    co_return delivered_.identifiers();
}

asio::awaitable<void> SystemNotificationPresenter::apply(std::vector<NotificationOperation> operations) {
    auto onMain = [self = shared_from_this(), operations = std::move(operations)]() mutable -> asio::awaitable<void> {
        co_await self->applyOnMain(std::move(operations));
    };
    co_await runOn(environment_.main, std::move(onMain));
}

asio::awaitable<void> SystemNotificationPresenter::applyOnMain(std::vector<NotificationOperation> operations) {
    for (const NotificationOperation& operation : operations) {
        if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) {
            if (daemonBus_) co_await notify(post->post);
            else send(post->post);
            continue;
        }
        withdraw(std::get<NotificationOperation::Withdraw>(operation.value).identifier);
    }
}

bool SystemNotificationPresenter::isApplicationActive() const {
    return environment_.windowIsActive && environment_.windowIsActive();
}

asio::awaitable<void> SystemNotificationPresenter::notify(const NotificationPost& post) {
    std::uint32_t replaces = 0;
    {
        const std::lock_guard lock(mutex_);
        const DeliveredNotification* entry = delivered_.find(post.identifier);
        if (entry && !daemon_.empty() && entry->desktop == daemon_) replaces = entry->desktopID;
    }
    // Asked once of each daemon, and again only after one did not answer; meanwhile the body is
    // escaped, since markup shown as text is only untidy, while text read as markup is not.
    if (!bodyIsMarkup_) bodyIsMarkup_ = co_await askBodyMarkup(daemonBus_);
    const bool bodyIsMarkup = bodyIsMarkup_.value_or(true);
    const DesktopNotification shown = DesktopNotification::describe(post, isApplicationActive());
    const DaemonAnswer answer = co_await callNotify(
        daemonBus_, notifyParameters(post, shown, replaces, g_application_get_application_id(environment_.application),
                                     bodyIsMarkup));
    {
        const std::lock_guard lock(mutex_);
        delivered_.record(post);
        delivered_.showAs(post.identifier, busID_ + " " + answer.sender, answer.id);
    }
    answered_.erase(post.identifier);
    save();
}

void SystemNotificationPresenter::withdraw(const std::string& identifier) {
    std::uint32_t shownAs = 0;
    bool sentByGLib = false;
    {
        const std::lock_guard lock(mutex_);
        const DeliveredNotification* entry = delivered_.find(identifier);
        if (!entry) return;
        sentByGLib = entry->desktop.empty();
        if (daemonBus_ && !daemon_.empty() && entry->desktop == daemon_) shownAs = entry->desktopID;
        delivered_.remove(identifier);
    }
    answered_.erase(identifier);
    if (shownAs != 0) {
        g_dbus_connection_call(daemonBus_, kDaemonName, kDaemonPath, kDaemonInterface, "CloseNotification",
                               g_variant_new("(u)", shownAs), nullptr, G_DBUS_CALL_FLAGS_NONE, kDaemonTimeoutMs,
                               nullptr, onCloseReply, nullptr);
    } else if (sentByGLib) {
        g_application_withdraw_notification(environment_.application, identifier.c_str());
    }
    save();
}

void SystemNotificationPresenter::send(const NotificationPost& post) {
    const DesktopNotification shown = DesktopNotification::describe(post, isApplicationActive());
    GNotification* notification = g_notification_new(shown.title.c_str());
    g_notification_set_body(notification, shown.body.c_str());
    g_notification_set_priority(notification,
                                shown.lowPriority ? G_NOTIFICATION_PRIORITY_LOW : G_NOTIFICATION_PRIORITY_NORMAL);
    g_notification_set_default_action_and_target_value(notification, std::string(DesktopNotification::openAction).c_str(),
                                                       g_variant_new_string(shown.identifier.c_str()));
    for (const DesktopNotification::Button& button : shown.buttons) {
        g_notification_add_button_with_target_value(
            notification, button.label.c_str(), std::string(DesktopNotification::buttonAction).c_str(),
            g_variant_new("(ss)", shown.identifier.c_str(), button.action.c_str()));
    }
    {
        const std::lock_guard lock(mutex_);
        delivered_.record(post);
    }
    g_application_send_notification(environment_.application, shown.identifier.c_str(), notification);
    g_object_unref(notification);
    save();
}

asio::awaitable<void> SystemNotificationPresenter::setBadge(std::int64_t count) {
    auto onMain = [self = shared_from_this(), count]() -> asio::awaitable<void> {
        self->announceBadge(count);
        co_return;
    };
    co_await runOn(environment_.main, std::move(onMain));
}

void SystemNotificationPresenter::announceBadge(std::int64_t count) {
    std::optional<std::string> label = showBadge(environment_.application, count);
    const std::lock_guard lock(mutex_);
    badge_ = std::move(label);
}

asio::awaitable<std::string> SystemNotificationPresenter::reportStatus() { co_return statusReport(); }

asio::awaitable<std::optional<std::string>> SystemNotificationPresenter::launcherBadge() {
    std::optional<std::string> label;
    {
        const std::lock_guard lock(mutex_);
        label = badge_;
    }
    co_return label;
}

bool SystemNotificationPresenter::hasDesktopSettings() {
    gchar* program = g_find_program_in_path("gnome-control-center");
    const bool found = program != nullptr;
    g_free(program);
    return found;
}

bool SystemNotificationPresenter::openDesktopSettings() {
    gchar* program = g_find_program_in_path("gnome-control-center");
    if (!program) return false;
    gchar* argv[] = {program, const_cast<gchar*>("notifications"), nullptr};
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    if (error) {
        presenterLog().info("The desktop's notification settings did not start: %{public}s", std::string_view(error->message));
        g_error_free(error);
    }
    g_free(program);
    return started;
}

std::optional<std::string> SystemNotificationPresenter::showBadge(GApplication* application, std::int64_t count) {
    GDBusConnection* connection = g_application_get_dbus_connection(application);
    const char* path = g_application_get_dbus_object_path(application);
    if (!connection || !path) return std::nullopt;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count > 0 ? count : 0));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
    // The Unity launcher-entry protocol: docks that show counts listen for this broadcast.
    g_dbus_connection_emit_signal(connection, nullptr, path, "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", launcherEntryUri(application).c_str(), &properties),
                                  nullptr);
    if (count < 1) return std::nullopt;
    return NumberFormatter::integer(Locale::current()).string(count);
}

std::string SystemNotificationPresenter::statusReport() const {
    const std::lock_guard lock(mutex_);
    return delivered_.statusReport();
}

void SystemNotificationPresenter::save() {
    if (!environment_.defaults) return;
    nlohmann::json stored;
    {
        const std::lock_guard lock(mutex_);
        stored = delivered_.toJson();
    }
    environment_.defaults->setValue(std::string(DeliveredNotifications::kDefaultsKey), stored);
}

}  // namespace velmo
