// One computer of the to-do cloud pair: random edits of its own to-dos (new ones, steps, titles,
// completions, deletions) and restarts of its sync, over its own store, device id and clock,
// syncing through its own copy of the sync folder, which the pair check keeps in step with the
// other computer's. Once its edits are done it syncs until the stop file appears, writing its
// `todo` table to the dump file after each round.
// Run as: velmo_todo_cloud_peer FOLDER DEVICE DATABASE DEFAULTS SEED EDITS DUMP STOP
// For the end-to-end check beside the application, one command a run over the same arguments:
//   velmo_todo_cloud_peer make FOLDER DEVICE DATABASE DEFAULTS ID TITLE DAY MINUTE
//     makes a to-do due that day and minute and sends it;
//   velmo_todo_cloud_peer wait-done FOLDER DEVICE DATABASE DEFAULTS ID SECONDS
//     syncs until the to-do is done here, at most that long; exits 1 if it never is.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/cloud_todo_sync.hpp"
#include "core/todos/todo.hpp"
#include "core/todos/todo_day.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/cloud/directory_cloud_database.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace {

using namespace velmo;

struct Peer {
    std::filesystem::path folder;
    std::string device;
    Store store;
    std::shared_ptr<UserDefaults> defaults;
    // This computer's clock runs off by its own amount, as two computers' clocks do.
    std::chrono::milliseconds skew;
    std::shared_ptr<CloudTodoSync> sync;

    WallTime now() const { return std::chrono::system_clock::now() + skew; }

    void restart() {
        sync.reset();
        auto database = DirectoryCloudDatabase::open({.folder = folder, .device = device, .order = CloudTodoSync::recordOrder});
        if (!database) {
            std::fprintf(stderr, "todo cloud peer %s: the folder was refused\n", device.c_str());
            std::_Exit(1);
        }
        sync = CloudTodoSync::make({.store = store,
                                    .defaults = defaults,
                                    .database = std::move(database),
                                    .clock = [this] { return now(); },
                                    .onRemoteChange = {},
                                    .engine = AsyncRuntime::shared().blocking(),
                                    .tasks = AsyncRuntime::shared().workers(),
                                    .sleep = systemSleep(),
                                    // Rounds are driven here, one after each edit.
                                    .sendDelay = std::chrono::hours(1),
                                    .rescanInterval = std::chrono::hours(1)});
        sync->start();
    }

    void round() {
        const auto workers = AsyncRuntime::shared().workers();
        blockOn(workers, sync->registerPendingChanges());
        blockOn(workers, sync->engine()->sendChanges());
        blockOn(workers, sync->engine()->fetchChanges());
    }

    std::vector<Todo> live() {
        std::vector<Todo> todos;
        auto work = [](Connection& db) {
            std::vector<std::string> ids;
            Statement statement(db, "SELECT id FROM todo WHERE deleted_at IS NULL ORDER BY id");
            while (statement.step()) ids.push_back(statement.row().text(0));
            return ids;
        };
        for (const auto& id : blockOn(AsyncRuntime::shared().workers(), store.read(work))) {
            if (auto found = blockOn(AsyncRuntime::shared().workers(), todo(store, id))) todos.push_back(std::move(*found));
        }
        return todos;
    }

    void save(Todo changed) {
        const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
        changed.updatedAt = Timestamp{std::max(stamp, changed.updatedAt.milliseconds + 1)};
        blockOn(AsyncRuntime::shared().workers(), saveTodos(store, {std::move(changed)}));
    }

    void dump(const std::filesystem::path& file) {
        auto work = [](Connection& db) {
            std::string text;
            Statement statement(db,
                "SELECT id, title, created_at, completed_at, updated_at, deleted_at, note, parent_id, sort_key FROM todo ORDER BY id");
            while (statement.step()) {
                for (int column = 0; column < 9; ++column) {
                    text += statement.row().optionalText(column).value_or("-");
                    text += column == 8 ? "\n" : "|";
                }
            }
            return text;
        };
        const auto text = blockOn(AsyncRuntime::shared().workers(), store.read(work));
        const auto temporary = file.string() + ".tmp";
        std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::rename(temporary, file);
    }
};

}  // namespace

int command(int argc, char** argv) {
    AsyncRuntime::SharedLifetime lifetime;
    const std::string name = argv[1];
    Peer peer{.folder = argv[2],
              .device = argv[3],
              .store = Store(argv[4]),
              .defaults = std::make_shared<DefaultsFile>(argv[5]),
              .skew = std::chrono::milliseconds(0),
              .sync = nullptr};
    peer.restart();
    const std::string id = argv[6];
    if (name == "make" && argc == 10) {
        const auto day = TodoDay::parse(argv[8]);
        if (!day) return 2;
        const auto stamp = Timestamp::fromDate(peer.now());
        peer.save(Todo{.id = id, .title = argv[7], .dueDay = day, .dueMinute = std::atoll(argv[9]), .createdAt = stamp, .updatedAt = stamp});
        peer.round();
        peer.sync.reset();
        return 0;
    }
    if (name == "wait-done" && argc == 8) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[7]));
        while (std::chrono::steady_clock::now() < deadline) {
            peer.round();
            const auto found = blockOn(AsyncRuntime::shared().workers(), todo(peer.store, id));
            if (found && found->completedAt) {
                std::printf("done\n");
                peer.sync.reset();
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        peer.sync.reset();
        return 1;
    }
    return 2;
}

int main(int argc, char** argv) {
    if (argc > 1 && (std::string(argv[1]) == "make" || std::string(argv[1]) == "wait-done")) return command(argc, argv);
    if (argc != 9) {
        std::fprintf(stderr, "usage: velmo_todo_cloud_peer FOLDER DEVICE DATABASE DEFAULTS SEED EDITS DUMP STOP\n");
        return 2;
    }
    AsyncRuntime::SharedLifetime lifetime;
    const std::uint64_t seed = std::strtoull(argv[5], nullptr, 10);
    const int edits = std::atoi(argv[6]);
    std::mt19937_64 random(seed);
    Peer peer{.folder = argv[1],
              .device = argv[2],
              .store = Store(argv[3]),
              .defaults = std::make_shared<DefaultsFile>(argv[4]),
              .skew = std::chrono::milliseconds(static_cast<std::int64_t>(random() % 20'000) - 10'000),
              .sync = nullptr};
    peer.restart();
    int made = 0;
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    for (int edit = 0; edit < edits; ++edit) {
        auto todos = peer.live();
        const auto choice = todos.empty() ? 0 : pick(7);
        const std::string fresh = peer.device + "-" + std::to_string(++made);
        const auto stamp = Timestamp::fromDate(peer.now());
        if (choice == 0) {
            peer.save(Todo{.id = fresh, .title = "To-do " + fresh, .createdAt = stamp, .updatedAt = stamp});
        } else if (choice == 1) {
            const auto& parent = todos[pick(todos.size())];
            if (!parent.parentID) {
                Todo step{.id = fresh, .title = "Step " + fresh, .createdAt = stamp, .updatedAt = stamp};
                step.parentID = parent.id;
                step.sortKey = static_cast<double>(made);
                peer.save(std::move(step));
            }
        } else if (choice == 2 || choice == 3) {
            auto changed = todos[pick(todos.size())];
            changed.title = "Edited by " + peer.device + " at " + std::to_string(edit);
            peer.save(std::move(changed));
        } else if (choice == 4) {
            auto changed = todos[pick(todos.size())];
            if (changed.completedAt) changed.completedAt.reset();
            else changed.completedAt = stamp;
            peer.save(std::move(changed));
        } else if (choice == 5) {
            auto changed = todos[pick(todos.size())];
            changed.deletedAt = stamp;
            peer.save(std::move(changed));
        } else {
            peer.restart();
        }
        peer.round();
        std::this_thread::sleep_for(std::chrono::milliseconds(pick(30)));
    }
    const std::filesystem::path dump = argv[7];
    const std::filesystem::path stop = argv[8];
    while (!std::filesystem::exists(stop)) {
        peer.round();
        peer.dump(dump);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const auto& problem : peer.sync->problems()) std::fprintf(stderr, "%s: %s\n", peer.device.c_str(), problem.c_str());
    peer.sync.reset();
    return 0;
}
