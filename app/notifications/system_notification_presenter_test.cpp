/*
 * Drives the presenter on a GLib main loop against a python3-dbusmock notification daemon and
 * checks both directions of the traffic. Outward, a test applies operations and then reads the
 * daemon's own log of the calls it got, through a second bus connection. Inward, it has the daemon
 * emit its signals, or a second client activate the application's actions, and looks at what
 * reached the handler in `answers`. Nothing arrives at the presenter unless the loop is iterated,
 * so tests wait on a condition, or settle for a fixed time where they expect nothing to happen.
 * The daemon is new for each fixture test, while the registered application and its command table
 * are shared by them. A last test validates the installed launcher entry without any daemon.
 */
#include "app/notifications/system_notification_presenter.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <asio/co_spawn.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/gtk/main_loop_context.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/window/window_commands.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/local_only_thread_actions.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/store_notification_reading.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/notifications/notification_post_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

// The account and thread ids recur spelled out in the tests' notification ids ("thread/acct/t1")
// and action keys, so a change here has to be made there too.
const ThreadRef kPresenterThread{"acct", "t1"};
constexpr const char* kDaemonPath = "/org/freedesktop/Notifications";

// Carries the same id with or without a secret, so a second post of it replaces the first. A
// secret of kind `code` moves the post to the category velmo.thread.code and gives it a "Copy
// code" button; without one that button is refused as never offered.
NotificationPost threadPost(std::optional<LoginSecret::Kind> secret = std::nullopt) {
    return cleosNotificationPost("thread/acct/t1", {NotificationTarget::Thread{kPresenterThread}}, secret);
}
// A list of one operation, so that each apply() in a test covers a single post and the daemon's
// numbers follow the order of the calls.
std::vector<NotificationOperation> posting(NotificationPost post) {
    return {NotificationOperation{NotificationOperation::Post{std::move(post)}}};
}
std::vector<NotificationOperation> withdrawing(std::string identifier) {
    return {NotificationOperation{NotificationOperation::Withdraw{std::move(identifier)}}};
}

// One Notify call as the fake daemon logged it.
struct NotifyCall {
    std::string appName;
    // 0 asks for a new notification; any other value is the daemon's number of the one to replace.
    std::uint32_t replacesID = 0;
    std::string summary;
    std::string body;
    // Flat, as the protocol sends it: key, label, key, label. The label of the first button after
    // "default" is therefore at index 3.
    std::vector<std::string> actions;
    std::string desktopEntry;
    // 0 is low and 1 normal; -1 stays when the hint was missing or was not a byte.
    int urgency = -1;
    std::string category;
    std::string soundName;
    // Stays FALSE when the hint is missing, so a post that must be silent fails its check unless
    // silence was really asked for.
    gboolean suppressesSound = FALSE;
};

// python3-dbusmock's notification daemon on the test's session bus, started for each test so
// that its ids start at 1, and read through a bus connection of its own: another client.
class FakeNotificationDaemon {
public:
    FakeNotificationDaemon() {
        GError* error = nullptr;
        // A private connection, where the shared session connection would have the presenter's own
        // unique name. The message-bus flag makes GLib introduce the connection to the bus,
        // without which it would get no unique name and could not call other clients.
        client_ = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // Leaves `client_` null and starts no daemon; isRunning() is then false and the fixture
        // skips its test.
        if (!client_) {
            g_clear_error(&error);
            return;
        }
        start();
    }
    ~FakeNotificationDaemon() {
        // Before the connection goes, since stop() asks the bus through it whether the name has
        // been released.
        stop();
        if (client_) g_object_unref(client_);
    }

    // A new daemon on the same bus: a new unique name, numbers from 1 again, and the capabilities
    // GetCapabilities lists, space-separated.
    void restart(std::string capabilities = kPlainCapabilities) {
        // stop() waits until the old daemon's name is free. Were it still owned, the wait in
        // start() would take the old owner for the new daemon and return at once.
        stop();
        capabilities_ = std::move(capabilities);
        start();
    }

    // Has no "body-markup", so by default the presenter has to send bodies as plain text.
    static constexpr const char* kPlainCapabilities = "body actions";

private:
    void start() {
        GError* error = nullptr;
        // Slot 7, the first of the two nulls, receives the JSON parameters below; the last null
        // ends the list.
        gchar* argv[] = {const_cast<gchar*>("/usr/bin/python3"), const_cast<gchar*>("-m"),
                         const_cast<gchar*>("dbusmock"), const_cast<gchar*>("--session"),
                         const_cast<gchar*>("-t"), const_cast<gchar*>("notification_daemon"),
                         const_cast<gchar*>("-p"), nullptr, nullptr};
        // Gives the template its capabilities, for instance {"capabilities":"body actions"}. The
        // string is a local of its own because argv only points into it until the spawn has
        // returned.
        const std::string parameters = nlohmann::json{{"capabilities", capabilities_}}.dump();
        argv[7] = const_cast<gchar*>(parameters.c_str());
        // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the child itself, and the waitpid in
        // stop() would have no child to wait for.
        if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, &error)) {
            g_clear_error(&error);
            return;
        }
        // The process runs well before it owns its name, so the bus is polled every 50 ms for up
        // to 20 seconds. Running out of time is not reported here: isRunning() then finds the name
        // unowned. The main loop stands still meanwhile, so the presenter hears of a new owner
        // only once the test iterates it again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!owned() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void stop() {
        // 0 covers both a daemon that never started and one already stopped, so the destructor may
        // follow a stop. A pid of 0 must not reach kill(), which would signal the whole process
        // group of the test.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        g_spawn_close_pid(pid_);
        pid_ = 0;
        // The process is gone by now, but the bus releases its name on noticing the closed
        // connection, which can come a little later.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (owned() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

public:
    // Asks the bus itself, not the daemon, so it can be called while no daemon runs and does not
    // start one. A call that fails counts as not owned.
    [[nodiscard]] bool owned() const {
        GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                               g_variant_new("(s)", "org.freedesktop.Notifications"));
        if (!reply) return false;
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        g_variant_unref(reply);
        return has;
    }

    // Reads the mock's log of one method, oldest call first, and returns each call's arguments as
    // one "av" array. The log lives in the daemon, so it begins empty again after a restart. The
    // caller owns a reference to every array and has to drop it. An unanswered question gives an
    // empty list, the same as no calls.
    [[nodiscard]] std::vector<GVariant*> calls(const char* method) const {
        std::vector<GVariant*> found;
        GVariant* reply = mock("GetMethodCalls", g_variant_new("(s)", method));
        if (!reply) return found;
        GVariantIter* iter = nullptr;
        g_variant_get(reply, "(a(tav))", &iter);
        guint64 stamp = 0;
        GVariantIter* args = nullptr;
        // Each round hands out a new argument iterator, which has to be freed before the next
        // round overwrites the pointer.
        while (g_variant_iter_next(iter, "(tav)", &stamp, &args)) {
            GVariant* each = nullptr;
            GVariantBuilder all;
            g_variant_builder_init(&all, G_VARIANT_TYPE("av"));
            while (g_variant_iter_next(args, "v", &each)) {
                g_variant_builder_add(&all, "v", each);
                g_variant_unref(each);
            }
            // The builder returns a floating value; sinking it makes the reference the caller's
            // own, to be matched by one unref.
            found.push_back(g_variant_ref_sink(g_variant_builder_end(&all)));
            g_variant_iter_free(args);
        }
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return found;
    }

    // Decodes the logged Notify calls by the position of their arguments: 0 is the application
    // name, 1 the number replaced, 3 the summary, 4 the body, 5 the actions and 6 the hints. The
    // icon at 2 and the timeout at 7 are not read.
    [[nodiscard]] std::vector<NotifyCall> notifies() const {
        std::vector<NotifyCall> read;
        for (GVariant* args : calls("Notify")) {
            // Two layers come off here: the array's child is a variant box, and the argument with
            // its real type is inside it.
            const auto arg = [args](std::size_t i) { return g_variant_get_variant(g_variant_get_child_value(args, i)); };
            NotifyCall call;
            call.appName = g_variant_get_string(arg(0), nullptr);
            call.replacesID = g_variant_get_uint32(arg(1));
            call.summary = g_variant_get_string(arg(3), nullptr);
            call.body = g_variant_get_string(arg(4), nullptr);
            GVariant* actions = arg(5);
            for (gsize i = 0; i < g_variant_n_children(actions); ++i) {
                GVariant* action = g_variant_get_child_value(actions, i);
                call.actions.emplace_back(g_variant_get_string(action, nullptr));
            }
            GVariant* hints = arg(6);
            // The lookup names the type it expects, so a hint sent with another type reads as
            // missing and the field keeps its default.
            if (GVariant* entry = g_variant_lookup_value(hints, "desktop-entry", G_VARIANT_TYPE_STRING)) {
                call.desktopEntry = g_variant_get_string(entry, nullptr);
            }
            if (GVariant* urgency = g_variant_lookup_value(hints, "urgency", G_VARIANT_TYPE_BYTE)) {
                call.urgency = g_variant_get_byte(urgency);
            }
            g_variant_lookup(hints, "suppress-sound", "b", &call.suppressesSound);
            // "&s" only borrows the string from the hints, so it is copied out; a missing hint
            // becomes an empty string, which the tests read as "not sent".
            const auto text = [hints](const char* key) {
                const char* value = nullptr;
                return g_variant_lookup(hints, key, "&s", &value) ? std::string(value) : std::string();
            };
            call.category = text("category");
            call.soundName = text("sound-name");
            read.push_back(std::move(call));
            g_variant_unref(args);
        }
        return read;
    }

    // How often GetCapabilities was asked.
    [[nodiscard]] std::size_t capabilityQuestions() const {
        const std::vector<GVariant*> asked = calls("GetCapabilities");
        for (GVariant* args : asked) g_variant_unref(args);
        return asked.size();
    }

    [[nodiscard]] std::size_t closes() const { return closed().size(); }
    // The numbers CloseNotification was called with, in order.
    [[nodiscard]] std::vector<std::uint32_t> closed() const {
        std::vector<std::uint32_t> numbers;
        for (GVariant* args : calls("CloseNotification")) {
            GVariant* number = g_variant_get_variant(g_variant_get_child_value(args, 0));
            // The log may hold the number signed or unsigned, and GLib's getters refuse the other
            // type and return 0, so the type is asked first.
            numbers.push_back(g_variant_is_of_type(number, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(number)
                                                                                  : std::uint32_t(g_variant_get_int32(number)));
            g_variant_unref(args);
        }
        return numbers;
    }

    // The daemon reports a click ("default") or a button by its action key.
    void invoke(std::uint32_t id, const std::string& key) const {
        // The mock emits the signal itself, so it comes from the daemon's own unique name, which
        // the presenter is given as the sender. The key goes out exactly as written here, which
        // lets a test name a button or a thread that the numbered notification does not have.
        emit("ActionInvoked", "us", {g_variant_new_uint32(id), g_variant_new_string(key.c_str())});
    }
    // The daemon reports a notification gone: 1 expired, 2 dismissed by the user, 3 closed on request.
    void close(std::uint32_t id, std::uint32_t reason) const {
        emit("NotificationClosed", "uu", {g_variant_new_uint32(id), g_variant_new_uint32(reason)});
    }

    [[nodiscard]] GDBusConnection* client() const noexcept { return client_; }
    // A child that started but did not get the name within the wait counts as not running, as does
    // a daemon that was stopped.
    [[nodiscard]] bool isRunning() const { return client_ && pid_ > 0 && owned(); }

private:
    // Has the mock send a signal of the notification interface. invoke(1, "default") becomes
    // EmitSignal with "ActionInvoked", the signature "us" and the two values boxed as variants;
    // the signature decides the types on the wire. It returns when the mock has answered, which is
    // before the presenter has handled the signal: that takes a turn of the main loop.
    void emit(const char* signal, const char* signature, std::initializer_list<GVariant*> values) const {
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
        for (GVariant* value : values) g_variant_builder_add(&args, "v", value);
        if (GVariant* reply = mock("EmitSignal", g_variant_new("(sssav)", "org.freedesktop.Notifications", signal,
                                                                signature, &args))) {
            g_variant_unref(reply);
        }
    }
    GVariant* mock(const char* method, GVariant* parameters) const {
        return call("org.freedesktop.Notifications", kDaemonPath, "org.freedesktop.DBus.Mock", method, parameters);
    }
    // Blocks for at most five seconds and returns null on any failure, since no error is
    // collected; otherwise the caller owns the reply. The main loop is not iterated meanwhile, so
    // no callback of the presenter runs during the call. That also means it must not be used for
    // calls that this program's own main thread has to answer.
    GVariant* call(const char* name, const char* path, const char* interface, const char* method,
                   GVariant* parameters) const {
        return g_dbus_connection_call_sync(client_, name, path, interface, method, parameters, nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    }

    GDBusConnection* client_ = nullptr;
    // 0 while no child is running; stop() and isRunning() go by it.
    GPid pid_ = 0;
    std::string capabilities_ = kPlainCapabilities;
};

// Gives every test its own daemon, defaults and presenter around the one shared application. The
// daemon is a member, so it has already been started, or has failed to, when SetUp runs.
class SystemNotificationPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
        if (!daemon.isRunning()) GTEST_SKIP() << "python3-dbusmock's notification daemon did not start";
        // GLib chooses the GNotification backend when an application first sends through it and
        // then keeps it, so the choice has to be made before the shared application sends
        // anything.
        g_setenv("GNOTIFICATION_BACKEND", "freedesktop", TRUE);
        application = sharedApplication();
        ASSERT_TRUE(application);
        presenter = makePresenter();
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp. The application is then still null and no
        // presenter was made, so there is nothing to withdraw and nothing to ask.
        if (!application) return;
        // The application outlives the test, as the real one lives as long as the process: what
        // this test left on the desktop goes, so that the next daemon's ids meet nothing of it.
        std::vector<NotificationOperation> remaining;
        // delivered() returns a copy of the ids, so the record can shrink while they are
        // withdrawn.
        for (const std::string& identifier : delivered()) remaining.push_back({NotificationOperation::Withdraw{identifier}});
        apply(std::move(remaining));
        // While the presenter still exists, so that the withdrawals and what the daemon answers to
        // them are dealt with before it goes.
        settle();
        presenter.reset();
    }

    // Not unique: other tests of this program may register the same id on this bus. Made once:
    // GLib 2.74 crashed in the second of two applications registered one after the other. It holds
    // the actions of the application's commands, as the real one does from its start.
    static GApplication* sharedApplication() {
        // A failed registration is kept as null as well: it is not tried again, and each later
        // test then stops at the assertion in SetUp.
        static GApplication* const made = [] {
            GApplication* application = g_application_new("app.velmo.Velmo", G_APPLICATION_NON_UNIQUE);
            if (!g_application_register(application, nullptr, nullptr)) {
                g_object_unref(application);
                return static_cast<GApplication*>(nullptr);
            }
            // Static because its actions stay on the application after this function returns. They
            // follow the same table that each presenter binds its click and button commands in,
            // which is how an activation from the bus reaches the presenter of the moment.
            static WindowCommands actions(Command::Lifetime::application);
            actions.follow(&applicationCommands());
            for (const auto& action : actions.applicationActions()) {
                g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action->gobj()));
            }
            return application;
        }();
        return made;
    }
    static CommandTable& applicationCommands() {
        static CommandTable table;
        return table;
    }

    // Stands for one run of the application: it takes whatever `defaults` holds at the time of the
    // call, so a test replaces that member first to imitate a later start. The presenter has to be
    // made as a shared pointer, being enable_shared_from_this. The window flag is read through the
    // fixture on each question, so a test may change it after this call.
    std::shared_ptr<SystemNotificationPresenter> makePresenter() {
        auto made = std::make_shared<SystemNotificationPresenter>(SystemNotificationPresenter::Environment{
            .application = application, .commands = &applicationCommands(), .main = loop.executor(), .defaults = defaults,
            .windowIsActive = [this] { return windowIsActive; }});
        // Only accepted answers come here. An activation the presenter refuses leaves `answers` as
        // it was, which is what the refusal tests look at.
        made->activate([this](NotificationResponse response, NotificationTarget target) {
            answers.emplace_back(response, target);
        });
        return made;
    }
    // Runs a coroutine to its end on the main loop, iterating the loop here. An exception ends the
    // wait like a normal return and is dropped, so a test has to check the effect of what it ran.
    // A failed assertion leaves only this helper; the test itself goes on.
    void run(asio::awaitable<void> work) {
        bool done = false;
        asio::co_spawn(loop.executor(), std::move(work), [&](std::exception_ptr) { done = true; });
        ASSERT_TRUE(iterateMainLoopUntil([&] { return done; }));
    }
    std::set<std::string> delivered() {
        std::set<std::string> identifiers;
        // The lambda object is gone once the coroutine is suspended, so captures would dangle. The
        // presenter and the result are passed as parameters instead, which live in the coroutine's
        // frame; the set referred to lives until run() has returned.
        run([](std::shared_ptr<SystemNotificationPresenter> asked, std::set<std::string>& into) -> asio::awaitable<void> {
            into = co_await asked->deliveredIdentifiers();
        }(presenter, identifiers));
        return identifiers;
    }
    void apply(std::vector<NotificationOperation> operations) { run(presenter->apply(std::move(operations))); }
    // Waits for at least `count` Notify calls. The count runs from the daemon's start, not from
    // the previous call: after one post, the next one is awaited with 2. The log is read once more
    // at the end, so a surplus call shows up in the size the test compares.
    std::vector<NotifyCall> notifiesAfter(std::size_t count) {
        EXPECT_TRUE(iterateMainLoopUntil([&] { return daemon.notifies().size() >= count; }));
        return daemon.notifies();
    }
    // Lets the bus deliver what is under way: the daemon's replies and signals.
    static void settle() {
        // For checks that something does not happen, where there is no condition to wait for. The
        // loop runs for the full 300 ms, so a late signal or call would be seen.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() >= until; });
    }
    // org.gtk.Actions.Activate on the application's object path, from the daemon's client.
    void activateFromAnotherClient(const char* action, GVariant* parameter) {
        GVariantBuilder parameters;
        g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
        g_variant_builder_add(&parameters, "v", parameter);
        bool done = false;
        // Asynchronous by need: the application answers on this very thread's main loop, so a
        // blocking call would wait for its own answer until it timed out.
        g_dbus_connection_call(
            daemon.client(), g_dbus_connection_get_unique_name(g_application_get_dbus_connection(application)),
            g_application_get_dbus_object_path(application), "org.gtk.Actions", "Activate",
            g_variant_new("(sava{sv})", action, &parameters, nullptr), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer finished) {
                // An error reply ends the wait too. Whether the activation had any effect is for
                // the test to see in `answers`.
                if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
                    g_variant_unref(reply);
                }
                *static_cast<bool*>(finished) = true;
            },
            &done);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return done; }));
    }

    GtkStarted gtk;
    MainLoopContext loop;
    FakeNotificationDaemon daemon;
    GApplication* application = nullptr;
    // Held by the fixture as well as the presenter, so the record of delivered posts outlives a
    // presenter that a test replaces.
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<SystemNotificationPresenter> presenter;
    bool windowIsActive = false;
    // In the order the handler got them. A test that changes presenters keeps adding to the same
    // list.
    std::vector<std::pair<NotificationResponse, NotificationTarget>> answers;
};

TEST_F(SystemNotificationPresenterTest, PostsAThreadWithItsButtonsAsTheApplication) {
    apply(posting(threadPost(LoginSecret::Kind::code)));
    const auto notifies = notifiesAfter(1);
    settle();
    ASSERT_EQ(notifies.size(), 1u);
    EXPECT_EQ(notifies[0].appName, "Velmo");
    EXPECT_EQ(notifies[0].replacesID, 0u);
    EXPECT_EQ(notifies[0].summary, "Cleo");
    // The post's subtitle and body, joined by a line break; the sender is the summary.
    EXPECT_EQ(notifies[0].body, "Lunch\nAre you free");
    EXPECT_EQ(notifies[0].desktopEntry, "app.velmo.Velmo");
    EXPECT_EQ(notifies[0].urgency, 1);
    // The detailed action name in GLib's own spelling, holding both the notification id and the
    // button: key("velmo.archive") is "app.notification-action(('thread/acct/t1',
    // 'velmo.archive'))". The daemon returns it unchanged, so the presenter can compare the id in
    // it with the number it came with.
    const auto key = [](const char* action) {
        return std::string("app.notification-action(('thread/acct/t1', '") + action + "'))";
    };
    EXPECT_EQ(notifies[0].actions,
              (std::vector<std::string>{"default", "", key("velmo.copyCode"), "Copy code", key("velmo.archive"),
                                        "Archive", key("velmo.markRead"), "Mark as read", key("velmo.reply"), "Reply"}));
    EXPECT_EQ(presenter->statusReport(),
              "permission: authorized\non the desktop: 1\n  thread/acct/t1  group velmo.all  category velmo.thread.code");

    // The same id as before, now quiet and without a code. The daemon gave the first post number
    // 1, so this one has to name 1 as the post it replaces, and its low urgency is 0.
    NotificationPost quiet = threadPost();
    quiet.presentation = NotificationPost::Presentation::quiet;
    apply(posting(quiet));
    const auto replaced = notifiesAfter(2);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[1].replacesID, 1u) << "the same id replaces the first";
    EXPECT_EQ(replaced[1].urgency, 0);
}

// A daemon that reads bodies as markup would show a subject's "<b>" bold, follow its "<a href>" or
// fetch its "<img src>": the text shows as written on either kind of daemon.
TEST_F(SystemNotificationPresenterTest, TheBodyShowsAsWrittenWhetherOrNotTheDaemonReadsMarkup) {
    // `subject` goes in as the subtitle and `snippet` as the body; `asMarkup` is what a markup
    // daemon must be sent. Text that already looks escaped is escaped once more: "Tom &amp; Jerry"
    // goes out as "Tom &amp;amp; Jerry", which such a daemon shows as it was written.
    const struct {
        const char* name;
        std::string subject, snippet, asMarkup;
    } cases[] = {
        {"bold", "<b>Urgent</b>", "pay now", "&lt;b&gt;Urgent&lt;/b&gt;\npay now"},
        {"a link", "Invoice", "<a href=\"https://example.com/x\">open</a>",
         "Invoice\n&lt;a href=&quot;https://example.com/x&quot;&gt;open&lt;/a&gt;"},
        {"an image", "Hi", "<img src='https://example.com/t.png'/>",
         "Hi\n&lt;img src=&apos;https://example.com/t.png&apos;/&gt;"},
        {"an entity", "Tom &amp; Jerry", "fish & chips", "Tom &amp;amp; Jerry\nfish &amp; chips"},
        {"plain", "Lunch", "Are you free", "Lunch\nAre you free"},
    };
    // Posts every case under an id of its own, t0 to t4. Each apply() has finished before the next
    // begins, so the log's order is the table's and the index pairs them. It serves both rounds
    // with the same count because the restarted daemon's log begins empty.
    const auto postAll = [&] {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            NotificationPost post = cleosNotificationPost("thread/acct/t" + std::to_string(i),
                                                          {NotificationTarget::Thread{{"acct", "t" + std::to_string(i)}}});
            post.subtitle = cases[i].subject;
            post.body = cases[i].snippet;
            apply(posting(post));
        }
        return notifiesAfter(std::size(cases));
    };

    const auto plain = postAll();
    ASSERT_EQ(plain.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("plain text: ") + cases[i].name);
        EXPECT_EQ(plain[i].body, cases[i].subject + "\n" + cases[i].snippet);
    }
    EXPECT_EQ(daemon.capabilityQuestions(), 1u) << "asked once, and kept";

    daemon.restart("body body-markup actions");
    ASSERT_TRUE(daemon.isRunning());
    // The record empties once the presenter has heard that the old daemon went. Posting before
    // that could still go by the old daemon's answer about markup, and the bodies would go out
    // unescaped.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return delivered().empty(); }));
    const auto markup = postAll();
    ASSERT_EQ(markup.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("markup: ") + cases[i].name);
        EXPECT_EQ(markup[i].body, cases[i].asMarkup);
        EXPECT_EQ(markup[i].summary, "Cleo") << "a summary is never markup";
    }
    EXPECT_EQ(daemon.capabilityQuestions(), 1u) << "the new daemon is asked once";
}

// An id that is not in the record has no daemon number, so withdrawing it must send nothing at
// all. The same call for a posted id sends exactly one CloseNotification and takes the id out of
// the record.
TEST_F(SystemNotificationPresenterTest, WithdrawsOnlyWhatItDelivered) {
    apply(withdrawing("thread/acct/never"));
    settle();
    EXPECT_EQ(daemon.closes(), 0u);
    apply(posting(threadPost()));
    notifiesAfter(1);
    settle();
    apply(withdrawing("thread/acct/t1"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return daemon.closes() == 1; }));
    EXPECT_TRUE(delivered().empty());
}

TEST_F(SystemNotificationPresenterTest, FilesEachPostUnderItsCategoryWithTheSoundItsSettingAsks) {
    NotificationPost sounding = threadPost();
    sounding.playsSound = true;
    // The category hint is the one the record reports with "x-" before it: velmo.thread.code goes
    // out as x-velmo.thread.code.
    const struct {
        const char* name;
        NotificationPost post;
        const char* category;
        const char* soundName;
    } cases[] = {
        {"a thread with a code", threadPost(LoginSecret::Kind::code), "x-velmo.thread.code", ""},
        {"a thread that sounds", sounding, "x-velmo.thread", "message-new-email"},
        {"a summary", cleosNotificationPost("summary/all", {NotificationTarget::Space{}}), "x-velmo.summary", ""},
        {"a failed send", cleosNotificationPost("sendfailed/s1", {NotificationTarget::SendFailure{"s1", std::nullopt}}),
         "x-velmo.sendFailure", ""},
    };
    // The first two cases share the id thread/acct/t1, so the second replaces the first on the
    // desktop. Each is still a Notify call of its own, so the log holds four.
    for (const auto& c : cases) apply(posting(c.post));
    const auto notifies = notifiesAfter(std::size(cases));
    ASSERT_EQ(notifies.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(notifies[i].category, cases[i].category);
        EXPECT_EQ(notifies[i].soundName, cases[i].soundName);
        EXPECT_EQ(notifies[i].suppressesSound, !cases[i].post.playsSound) << "silence is asked for, not assumed";
    }
}

// What one run posted, the next one withdraws and hears dismissed: the daemon's numbers and the
// categories stay in the record the defaults keep.
TEST_F(SystemNotificationPresenterTest, ALaterRunWithdrawsAndHearsDismissalsOfEarlierPosts) {
    // Three posts follow, which the daemon numbers 1 (t1), 2 (t2) and 3 (the failed send). The
    // numbers used further down rest on this order.
    const ThreadRef second{"acct", "t2"};
    apply(posting(threadPost(LoginSecret::Kind::code)));
    apply(posting(cleosNotificationPost("thread/acct/t2", {NotificationTarget::Thread{second}})));
    apply(posting(cleosNotificationPost("sendfailed/s1", {NotificationTarget::SendFailure{"s1", std::nullopt}})));
    notifiesAfter(3);
    settle();

    // Written out as text and parsed again, so the next presenter starts from only what survives
    // being stored and shares no memory with the first.
    const auto stored = defaults->value(std::string(DeliveredNotifications::kDefaultsKey));
    ASSERT_TRUE(stored);
    defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setValue(std::string(DeliveredNotifications::kDefaultsKey), nlohmann::json::parse(stored->dump()));
    presenter = makePresenter();
    // Read before the new presenter has posted anything, so all of it comes from the stored
    // record. The lines are in the order of the ids, not of posting.
    EXPECT_EQ(presenter->statusReport(),
              "permission: authorized\non the desktop: 3\n"
              "  sendfailed/s1  group velmo.all  category velmo.sendFailure\n"
              "  thread/acct/t1  group velmo.all  category velmo.thread.code\n"
              "  thread/acct/t2  group velmo.all  category velmo.thread");

    apply(withdrawing("thread/acct/t1"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return daemon.closed() == std::vector<std::uint32_t>{1}; }));
    // Number 2 with reason 2, dismissed by the user. The new presenter never posted it, so it can
    // find t2 only through the number in the record.
    daemon.close(2, 2);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], std::pair(NotificationResponse{NotificationResponse::Dismiss{}},
                                    NotificationTarget{NotificationTarget::Thread{second}}));
    EXPECT_EQ(delivered(), std::set<std::string>{"sendfailed/s1"});

    // Closed after its button was used, or by the daemon's own timer, it was not dismissed.
    daemon.invoke(3, "app.notification-action(('sendfailed/s1', 'velmo.retrySend'))");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return answers.size() == 2; }));
    // Reason 2 again, but number 3 has just been answered by its button, so its closing only
    // clears the record and adds no second answer. The wait above makes sure that the button was
    // handled first.
    daemon.close(3, 2);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return delivered().empty(); }));
    apply(posting(threadPost()));
    notifiesAfter(4);
    settle();
    // Reason 1, expired: the post leaves the record, yet nobody dismissed it and the handler is
    // not called. The two answers counted at the end are the dismissal of t2 and the retry.
    daemon.close(4, 1);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return delivered().empty(); }));
    settle();
    EXPECT_EQ(answers.size(), 2u);
}

// A new daemon numbers from 1 again: what the one before showed went with it, and its numbers
// neither close nor answer for the new one's notifications.
TEST_F(SystemNotificationPresenterTest, ForgetsWhatADaemonThatWentShowed) {
    apply(posting(threadPost()));
    notifiesAfter(1);
    settle();
    daemon.restart();
    ASSERT_TRUE(daemon.isRunning());
    // The presenter learns of the change of owner from the bus, so the loop has to run before the
    // record can be empty.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return delivered().empty(); }));
    apply(withdrawing("thread/acct/t1"));
    // The new daemon has issued no number yet, so its 1 stands for nothing, although the old
    // daemon's 1 was t1. The close count below comes from the new daemon's log, and shows that the
    // old number was not sent to it either.
    daemon.invoke(1, "default");
    settle();
    EXPECT_EQ(daemon.closes(), 0u);
    EXPECT_TRUE(answers.empty());
}

TEST_F(SystemNotificationPresenterTest, HandsOnTheClicksAndButtonsOfItsOwnPosts) {
    const ThreadRef second{"acct", "t2"};
    apply(posting(threadPost()));
    apply(posting(cleosNotificationPost("thread/acct/t2", {NotificationTarget::Thread{second}})));
    notifiesAfter(2);
    settle();
    // The timer is shared by the whole program, so the test opens a kind other than `action`
    // first; otherwise the check below could pass on something left from earlier.
    JumpTimer::shared().begin(JumpTimer::Kind::selection);
    daemon.invoke(1, "app.notification-action(('thread/acct/t1', 'velmo.archive'))");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], std::pair(NotificationResponse{NotificationResponse::Action{NotificationAction::archive}},
                                    NotificationTarget{NotificationTarget::Thread{kPresenterThread}}));
    EXPECT_EQ(JumpTimer::shared().openKind(), JumpTimer::Kind::action) << "the archive is timed until its row goes";
    // "default" names no notification, unlike a button's key. Only the number tells which was
    // clicked, so 2 has to lead to t2 through the record.
    daemon.invoke(2, "default");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], std::pair(NotificationResponse{NotificationResponse::Open{}},
                                    NotificationTarget{NotificationTarget::Thread{second}}));
}

TEST_F(SystemNotificationPresenterTest, DropsActivationsItDidNotIssue) {
    apply(posting(threadPost()));
    apply(posting(cleosNotificationPost("summary/all", {NotificationTarget::Space{}})));
    notifiesAfter(2);
    settle();
    // A known kind to compare with at the end: an archive that got through would have changed it
    // to `action`.
    JumpTimer::shared().begin(JumpTimer::Kind::selection);
    // The daemon naming another thread, a button the summary lacked, and a stranger on the bus.
    daemon.invoke(1, "app.notification-action(('thread/acct/t2', 'velmo.archive'))");
    daemon.invoke(2, "app.notification-action(('summary/all', 'velmo.archive'))");
    // These go round the daemon. Thread t9 was never posted, so neither its button nor its click
    // may pass; t1 was posted, but without a code and so without a "Copy code" button.
    activateFromAnotherClient("notification-action", g_variant_new("(ss)", "thread/acct/t9", "velmo.archive"));
    activateFromAnotherClient("notification-open", g_variant_new_string("thread/acct/t9"));
    activateFromAnotherClient("notification-action", g_variant_new("(ss)", "thread/acct/t1", "velmo.copyCode"));
    apply(withdrawing("thread/acct/t1"));
    // This button was on the post and would have been accepted a moment ago. With the post
    // withdrawn, its id is no longer in the record.
    activateFromAnotherClient("notification-action", g_variant_new("(ss)", "thread/acct/t1", "velmo.archive"));
    settle();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(JumpTimer::shared().openKind(), JumpTimer::Kind::selection) << "a refused archive is not timed";
}

TEST_F(SystemNotificationPresenterTest, ARestartedPresenterAcceptsTheIdsOfTheOneBefore) {
    apply(posting(threadPost()));
    notifiesAfter(1);
    // Uses the same defaults, so the new presenter loads the record of the first. Activating it
    // replaces the first one's commands in the shared table, and the activation below reaches only
    // the new one.
    presenter = makePresenter();
    activateFromAnotherClient("notification-action", g_variant_new("(ss)", "thread/acct/t1", "velmo.markRead"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0].first, NotificationResponse{NotificationResponse::Action{NotificationAction::markRead}});
}

// While the application is active every post, whatever it is about, only goes to the desktop's
// list: low urgency, which the desktop lists without a banner, and no sound though its setting
// asks for one. In the background the same posts show and sound as they ask.
TEST_F(SystemNotificationPresenterTest, WhileTheApplicationIsActiveEveryPostGoesToTheListWithoutBannerOrSound) {
    const NotificationTarget targets[] = {
        {NotificationTarget::Thread{kPresenterThread}}, {NotificationTarget::Space{}},
        {NotificationTarget::Sent{}},
        {NotificationTarget::SendFailure{"s1", std::nullopt}}, {NotificationTarget::FollowUp{kPresenterThread}},
        {NotificationTarget::Todo{"todo-1"}},
    };
    std::size_t posted = 0;
    // Active first, so the first six calls in the log belong to that round and the next six to the
    // background round; the checks below go by this. The ids begin differently in each round, so
    // no post replaces another.
    for (const bool active : {true, false}) {
        windowIsActive = active;
        for (std::size_t i = 0; i < std::size(targets); ++i) {
            NotificationPost post = cleosNotificationPost((active ? "active/" : "away/") + std::to_string(i), targets[i]);
            // Asked for in both rounds, so silence in the active round can only come from the
            // window having the focus.
            post.playsSound = true;
            apply(posting(std::move(post)));
            ++posted;
        }
    }
    const auto notifies = notifiesAfter(posted);
    settle();
    ASSERT_EQ(notifies.size(), posted) << "none is held back";
    for (std::size_t i = 0; i < notifies.size(); ++i) {
        const bool active = i < std::size(targets);
        SCOPED_TRACE(notifies[i].category + (active ? " while active" : " in the background"));
        EXPECT_EQ(notifies[i].urgency, active ? 0 : 1);
        EXPECT_EQ(notifies[i].suppressesSound, active);
        EXPECT_EQ(notifies[i].soundName, active ? "" : "message-new-email");
    }
}

TEST_F(SystemNotificationPresenterTest, TheBadgeIsTheLauncherEntrysCount) {
    std::vector<std::pair<std::string, std::int64_t>> updates;
    // No sender is named, so a count from any client is heard. The callback notes the entry's
    // address and the count, or -1 where the count is hidden or missing, which keeps a hidden
    // badge apart from a shown 0.
    const guint subscription = g_dbus_connection_signal_subscribe(
        daemon.client(), nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
            gpointer into) {
            const gchar* uri = nullptr;
            GVariant* properties = nullptr;
            // The address is only borrowed from the parameters, while the properties come with a
            // reference of their own that is dropped at the end.
            g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
            gint64 count = -1;
            g_variant_lookup(properties, "count", "x", &count);
            gboolean visible = FALSE;
            g_variant_lookup(properties, "count-visible", "b", &visible);
            static_cast<std::vector<std::pair<std::string, std::int64_t>>*>(into)->emplace_back(
                uri, visible ? count : -1);
            g_variant_unref(properties);
        },
        &updates, nullptr);
    // A call on the same connection returns after the bus took the subscription's match rule.
    ASSERT_TRUE(daemon.owned());
    // 1234 is shown as it is. A count of 0 has to hide the badge, so the second update is noted as
    // -1.
    run(presenter->setBadge(1234));
    run(presenter->setBadge(0));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return updates.size() == 2; }));
    // The callback writes into the local `updates`, so it has to be off before the test returns.
    g_dbus_connection_signal_unsubscribe(daemon.client(), subscription);
    EXPECT_EQ(updates, (std::vector<std::pair<std::string, std::int64_t>>{
                           {"application://app.velmo.Velmo.desktop", 1234}, {"application://app.velmo.Velmo.desktop", -1}}));
}

// The whole way of a notification: new Must-see mail in the store, the engine's pass, the post on
// the desktop, the daemon's button back through MailNotifications to the thread actions.
TEST_F(SystemNotificationPresenterTest, AMustSeeArrivalIsPostedAndItsButtonsAct) {
    Store store = Store::inMemory();
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const std::int64_t nowMs = now.time_since_epoch().count();
    // One unread thread in the inbox, sorted as Must-see, with one message dated a minute ago. All
    // of it is written before the engine starts, so the first pass finds it.
    auto seed = [nowMs](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'me@example.com', 'idle')", {});
        MailThread thread;
        thread.accountID = "a1";
        thread.id = "t1";
        thread.subject = "Lunch";
        thread.lastDate = Timestamp{nowMs - 60'000};
        thread.messageCount = 1;
        thread.isUnread = true;
        thread.inInbox = true;
        thread.stack = Stack::mustSee;
        MailRecords::insert(db, thread);
        Message message;
        message.accountID = "a1";
        message.id = "m1";
        message.threadID = "t1";
        message.from = MailAddress{.name = "Cleo", .email = "cleo@example.org"};
        message.date = Timestamp{nowMs - 60'000};
        MailRecords::insert(db, message);
    };
    blockOn(AsyncRuntime::shared().workers(), store.write(seed));
    NotificationState state;
    // The account's floor lies an hour back, 3,600,000 ms, and the message a minute back, so the
    // message falls after it.
    state.ledger.floors["a1"] = Timestamp{nowMs - 3'600'000};
    const auto storage = std::make_shared<InMemoryNotificationStorage>(NotificationSettings{}, state);
    auto engine = std::make_shared<NotificationEngine>(
        AsyncRuntime::shared().workers(),
        NotificationEngine::Collaborators{.mail = std::make_shared<StoreNotificationReading>(store),
                                          .presenter = presenter,
                                          .storage = storage,
                                          .actions = std::make_shared<LocalOnlyThreadActions>(store),
                                          .spaces = std::make_shared<ThreadSpaceResolver>()});
    const auto notifications = std::make_shared<MailNotifications>(MailNotifications::Parts{
        .main = loop.executor(), .engine = engine, .presenter = presenter, .storage = storage, .store = store,
        .clipboard = std::make_shared<InMemoryClipboard>()});
    int presented = 0;
    std::vector<NotificationNavigation> navigations;
    notifications->activateWindow = [&] { ++presented; };
    notifications->navigate = [&](NotificationNavigation to) { navigations.push_back(to); };
    // Activates the fixture's presenter a second time, which replaces the handler that only
    // recorded. This one records too, and then passes the answer on to the notifications, closing
    // the circle.
    presenter->activate([&](NotificationResponse response, NotificationTarget target) {
        answers.emplace_back(response, target);
        // What the answer did is read from the store and the window hooks below, which a failure leaves unchanged.
        asio::co_spawn(loop.executor(), notifications->respond(response, target), [](std::exception_ptr) {});
    });
    notifications->start();

    const auto notifies = notifiesAfter(1);
    ASSERT_EQ(notifies.size(), 1u);
    EXPECT_EQ(notifies[0].appName, "Velmo");
    EXPECT_EQ(notifies[0].urgency, 1);
    // The thread holds no code, so the list begins "default", "", the archive key, "Archive".
    EXPECT_EQ(notifies[0].actions.at(3), "Archive");
    settle();
    daemon.invoke(1, "default");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !navigations.empty(); }));
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(navigations[0], (NotificationNavigation{NotificationNavigation::Thread{{"a1", "t1"}, false}}));

    // The notification stays answerable after a click: its Archive button still acts.
    daemon.invoke(1, "app.notification-action(('thread/a1/t1', 'velmo.archive'))");
    // 1 while the thread is in the inbox and 0 once archived. A missing row reads as -1, so a
    // deleted thread would not pass for an archived one.
    const auto inInbox = [&] {
        return store.readSync([](Connection& db) {
            return db.fetchInt64("SELECT in_inbox FROM thread WHERE id = 't1'").value_or(-1);
        });
    };
    EXPECT_TRUE(iterateMainLoopUntil([&] { return inInbox() == 0; }));
    EXPECT_EQ(presented, 1) << "archiving leaves the window where it is";
    // The pass that follows withdraws the archived thread's notification from the desktop.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return daemon.closed() == std::vector<std::uint32_t>{1}; }));
    // The withdrawal has to clear the presenter's record as well as the desktop, or the id would
    // still count as delivered.
    EXPECT_EQ(presenter->statusReport().find("thread/a1/t1"), std::string::npos);
}

// The launcher entry scripts/run installs, whose name the notifications carry as the application
// id, written as the script writes it into $XDG_DATA_HOME/applications.
TEST(LauncherEntry, NamesTheApplicationAndPassesTheDesktopsValidator) {
    gchar* validator = g_find_program_in_path("desktop-file-validate");
    if (!validator) GTEST_SKIP() << "desktop-file-utils is not installed";
    std::ifstream in(sourceTreePath("config/app.velmo.Velmo.desktop.in"));
    std::stringstream text;
    text << in.rdbuf();
    std::string entry = text.str();
    const std::string placeholder = "@PROGRAM@";
    // The path contains a space, so the validator sees the entry with a program path that needs
    // quoting. If the template had no placeholder, find() would return npos and replace() would
    // throw, failing the test.
    entry.replace(entry.find(placeholder), placeholder.size(), "/opt/velmo build/app/velmo");
    EXPECT_NE(entry.find("\nName=Velmo\n"), std::string::npos);
    const TemporaryDirectory data;
    std::filesystem::create_directories(data.path() / "applications");
    // The file's name without ".desktop" is the application id, the same text that the
    // notifications send as their desktop-entry hint; a desktop matches the two by it.
    const std::filesystem::path installed = data.path() / "applications" / "app.velmo.Velmo.desktop";
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the validator opens it.
    std::ofstream(installed) << entry;
    gchar* argv[] = {validator, const_cast<gchar*>(installed.c_str()), nullptr};
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, nullptr));
    // Decodes the raw wait status, so both a non-zero exit and a death by signal fail, with the
    // validator's output as the message.
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << out << err;
    // The exit status alone is not enough: anything the validator prints on its standard output
    // fails the test, even when it exits with success.
    EXPECT_STREQ(out, "");
    g_free(out);
    g_free(err);
    g_free(validator);
}

}  // namespace
}  // namespace velmo
