// One computer of the settings-sync pair checks: a whole session over its own XDG folders (its
// defaults file and mail database), syncing through the folder it is given. Each run does one
// thing and exits once settings sync has carried it; what it found goes to standard output.
// Run as: velmo_settings_sync_peer <sync folder> <command> [arguments]
//   space NAME                 makes a space
//   signature ADDRESS TEXT     sets the address's signature in the settings
//   wait-space NAME            waits until the sidebar lists the space
//   wait-signature ADDRESS TEXT waits until the settings model holds the signature
//   show                       prints "signature ADDRESS TEXT" and "space NAME" lines after a full round
// Exits 0 when done, 1 (with the reason on standard error) when it could not.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/accounts/mail_accounts.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/settings/settings_model.hpp"

namespace {

using namespace velmo;
using namespace std::chrono_literals;

constexpr const char* kPeerAddress = "noor@example.com";
constexpr auto kPeerPatience = 30s;

[[noreturn]] void finish(int code, const std::string& problem = {}) {
    if (!problem.empty()) std::fprintf(stderr, "settings sync peer: %s\n", problem.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    // The session's threads are left running: everything this run wrote is committed by now.
    std::_Exit(code);
}

asio::awaitable<void> pause(std::chrono::milliseconds duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(asio::use_awaitable);
}

// Waits until `reached` holds, looking every 100 ms, for the peer's patience at most.
asio::awaitable<bool> waitFor(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + kPeerPatience;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline) co_return false;
        co_await pause(100ms);
    }
    co_return true;
}

asio::awaitable<void> peer(asio::any_io_executor main, std::vector<std::string> arguments) {
    const std::shared_ptr<UserDefaults> defaults = std::make_shared<DefaultsFile>(*DefaultsFile::standardPath());
    defaults->setValue("settings.syncFolder", arguments[0]);

    AccountsController::Environment accounts{.main = main};
    accounts.defaults = defaults;
    accounts.keychain = std::make_shared<InMemoryKeychain>();
    auto stack = AccountsController::makeRealAccountStack(accounts);
    if (!stack) finish(1, "the account stack could not be made");
    auto addAccount = [](Connection& db) {
        db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES ('a1', :email, 'idle')",
                   {{":email", std::string(kPeerAddress)}});
    };
    Store store = stack->mail->store();
    co_await store.write(addAccount);
    auto controller = AccountsController::make(std::move(stack), accounts);

    AppSession::Environment environment{.main = main, .accounts = controller, .defaults = defaults};
    const auto session = AppSession::make(LaunchOptions{}, std::move(environment));
    const auto& sync = session->settingsCloud().sync;
    if (!sync) finish(1, "settings sync is off");

    const std::string& command = arguments[1];
    if (command == "space" && arguments.size() == 3) {
        auto addSpace = [name = arguments[2]](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES (:id, :name, 'label', 0)",
                       {{":id", "space-" + name}, {":name", name}});
        };
        co_await store.write(addSpace);
        co_await sync->syncNow();
    } else if (command == "signature" && arguments.size() == 4) {
        (void)session->settings()->synced().get();
        session->settings()->setSignature(arguments[3], arguments[2]);
        co_await sync->syncNow();
    } else if (command == "wait-space" && arguments.size() == 3) {
        const auto& inbox = session->model.get();
        inbox->start();
        const bool shown = co_await waitFor([&inbox, &name = arguments[2]] {
            for (const SpaceSummary& space : inbox->sidebar.get().spaces) {
                if (space.name == name) return true;
            }
            return false;
        });
        if (!shown) finish(1, "the sidebar never listed " + arguments[2]);
        std::printf("space %s\n", arguments[2].c_str());
    } else if (command == "wait-signature" && arguments.size() == 4) {
        const auto& settings = session->settings();
        const bool arrived = co_await waitFor([&settings, &address = arguments[2], &text = arguments[3]] {
            const auto& signatures = settings->synced().get().signatures;
            const auto found = signatures.find(address);
            return found != signatures.end() && found->second == text;
        });
        if (!arrived) finish(1, "the settings never held the signature of " + arguments[2]);
        std::printf("signature %s %s\n", arguments[2].c_str(), arguments[3].c_str());
    } else if (command == "show" && arguments.size() == 2) {
        co_await sync->syncNow();
        for (const auto& [address, text] : session->settings()->synced().get().signatures) {
            std::printf("signature %s %s\n", address.c_str(), text.c_str());
        }
        auto names = [](Connection& db) {
            return db.fetchAll("SELECT name FROM space ORDER BY name", {}, [](const Row& row) { return row.text(0); });
        };
        for (const std::string& name : co_await store.read(names)) std::printf("space %s\n", name.c_str());
    } else {
        finish(2, "unknown command " + command);
    }
    finish(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmo_settings_sync_peer <sync folder> <command> [arguments]\n");
        return 2;
    }
    if (!DefaultsFile::standardPath()) {
        std::fprintf(stderr, "settings sync peer: no configuration folder\n");
        return 2;
    }
    asio::io_context io;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    asio::co_spawn(io, peer(io.get_executor(), std::move(arguments)), [](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            finish(1, error.what());
        }
    });
    io.run();
    finish(1, "the main loop ended early");
}
