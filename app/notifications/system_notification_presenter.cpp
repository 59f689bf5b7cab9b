#include "app/notifications/system_notification_presenter.hpp"

#include <gio/gio.h>

#include <nlohmann/json.hpp>

#include <utility>
#include <variant>

#include "platform/async/run_on.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"
#include "platform/log/logger.hpp"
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

// The two actions hold the presenter weakly: the application may outlive it.
struct ActionData {
    std::weak_ptr<SystemNotificationPresenter> presenter;
};

void onOpen(GSimpleAction*, GVariant* parameter, gpointer data) {
    const auto presenter = static_cast<ActionData*>(data)->presenter.lock();
    if (!presenter || !parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
    presenter->activated(g_variant_get_string(parameter, nullptr), std::nullopt);
}

void onButton(GSimpleAction*, GVariant* parameter, gpointer data) {
    const auto presenter = static_cast<ActionData*>(data)->presenter.lock();
    if (!presenter || !parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE("(ss)"))) return;
    const char* identifier = nullptr;
    const char* action = nullptr;
    g_variant_get(parameter, "(&s&s)", &identifier, &action);
    presenter->activated(identifier, std::string(action));
}

void addAction(GApplication* application, std::string_view name, const GVariantType* parameter,
               void (*activate)(GSimpleAction*, GVariant*, gpointer), std::weak_ptr<SystemNotificationPresenter> owner) {
    GSimpleAction* action = g_simple_action_new(std::string(name).c_str(), parameter);
    g_signal_connect_data(action, "activate", G_CALLBACK(activate), new ActionData{std::move(owner)},
                          +[](gpointer data, GClosure*) { delete static_cast<ActionData*>(data); }, GConnectFlags(0));
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    g_object_unref(action);
}

// Notifications about new mail; the window lists that mail itself while it is in front.
bool isAboutNewMail(const NotificationPost& post) {
    return std::holds_alternative<NotificationTarget::Thread>(post.target.value) ||
           std::holds_alternative<NotificationTarget::Space>(post.target.value);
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

SystemNotificationPresenter::~SystemNotificationPresenter() = default;

void SystemNotificationPresenter::activate(Handler handler) {
    {
        const std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    // GLib warns when the name is set twice; a second activation finds it set.
    if (g_strcmp0(g_get_application_name(), "Velmo") != 0) g_set_application_name("Velmo");
    addAction(environment_.application, DesktopNotification::openActionName, G_VARIANT_TYPE_STRING, onOpen,
              weak_from_this());
    addAction(environment_.application, DesktopNotification::buttonActionName, G_VARIANT_TYPE("(ss)"), onButton,
              weak_from_this());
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
    auto onMain = [self = shared_from_this(), operations = std::move(operations)]() -> asio::awaitable<void> {
        self->applyOnMain(operations);
        co_return;
    };
    co_await runOn(environment_.main, std::move(onMain));
}

void SystemNotificationPresenter::applyOnMain(const std::vector<NotificationOperation>& operations) {
    for (const NotificationOperation& operation : operations) {
        if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) {
            send(post->post);
            continue;
        }
        const std::string& identifier = std::get<NotificationOperation::Withdraw>(operation.value).identifier;
        bool held = false;
        {
            const std::lock_guard lock(mutex_);
            held = delivered_.remove(identifier);
        }
        if (!held) continue;
        g_application_withdraw_notification(environment_.application, identifier.c_str());
        save();
    }
}

void SystemNotificationPresenter::send(const NotificationPost& post) {
    {
        const std::lock_guard lock(mutex_);
        // A notification already on the desktop is brought up to date; a new one about mail
        // waits out the window, which lists it.
        if (isAboutNewMail(post) && !delivered_.contains(post.identifier) && environment_.windowIsActive &&
            environment_.windowIsActive()) {
            presenterLog().info("A notification about new mail is not sent: the window that lists it is active");
            return;
        }
    }
    const DesktopNotification shown = DesktopNotification::describe(post);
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
