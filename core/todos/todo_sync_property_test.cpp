// Three devices edit, complete, delete and move to-dos and their steps at random while the cloud
// comes and goes; once it stays reachable, their rounds must settle on the same rows. The seed is
// printed; VELMO_TODO_SYNC_SEED=<seed> replays one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/todos/in_memory_todo_cloud.hpp"
#include "core/todos/todo_sync_engine.hpp"
#include "core/todos/todo_sync_fixture.hpp"
#include "platform/sqlite/statement.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

template <class T>
T waitFor(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

struct SyncDevice {
    Store store = Store::inMemory();
    std::atomic<std::int64_t> clock{1'800'000'000'000};
    TodoSyncEngine engine;

    explicit SyncDevice(const std::shared_ptr<InMemoryTodoCloud>& cloud)
        : engine(store, cloud->device(), [this] { return WallTime(std::chrono::milliseconds(clock.load())); },
                 AsyncRuntime::shared().workers()) {}

    // Every device starts at the same time, so equal stamps from different devices meet often.
    Timestamp tick() { return Timestamp{clock.fetch_add(2)}; }

    std::vector<Todo> live() {
        return store.readSync([](Connection& db) {
            return db.fetchAll("SELECT * FROM todo WHERE deleted_at IS NULL ORDER BY id", {}, Todo::fromRow);
        });
    }
    // As JSON lines, so that a difference shows which field of which to-do.
    std::vector<std::string> rows() {
        const auto todos = store.readSync(
            [](Connection& db) { return db.fetchAll("SELECT * FROM todo ORDER BY id", {}, Todo::fromRow); });
        std::vector<std::string> lines;
        for (const Todo& todo : todos) lines.push_back(nlohmann::json(todo).dump());
        return lines;
    }
};

// One random local change on a device: a new to-do or step, or an edit of a live one.
void randomEdit(SyncDevice& device, std::mt19937& random, int& nextID) {
    const auto live = device.live();
    const auto now = device.tick();
    const auto pick = [&](const std::vector<Todo>& from) { return from[random() % from.size()]; };
    std::vector<Todo> saves;
    const int kind = live.empty() ? 0 : static_cast<int>(random() % 7);
    if (kind == 0) {
        saves.push_back(Todo::make("t" + std::to_string(nextID++), "New", std::nullopt, std::nullopt, {}, now));
    } else {
        const Todo todo = pick(live);
        switch (kind) {
            case 1:
                saves.push_back(Todo::step("s" + std::to_string(nextID++), "Step", todo,
                                           static_cast<double>(random() % 100) / 4, now));
                break;
            case 2: saves.push_back(todo.retitled("Title " + std::to_string(random() % 5), now)); break;
            case 3: saves.push_back(todo.completedAt ? todo.reopened(now) : todo.completed(now)); break;
            case 4: saves.push_back(todo.withSortKey(static_cast<double>(random() % 100) / 8, now)); break;
            case 5: saves.push_back(todo.withNote("Note " + std::to_string(random() % 3), now)); break;
            default: {
                saves.push_back(todo.deleted(now));
                if (!todo.isStep()) {
                    for (const Todo& step : live) {
                        if (step.parentID == todo.id) saves.push_back(step.deleted(now));
                    }
                }
            }
        }
    }
    waitFor(saveTodos(device.store, saves));
}

unsigned scenarioSeed() {
    if (const char* given = std::getenv("VELMO_TODO_SYNC_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

// Runs rounds on every device, in a random order, until a whole pass sends and changes nothing.
int settle(std::vector<std::unique_ptr<SyncDevice>>& devices, std::mt19937& random) {
    for (int pass = 1; pass <= 5; ++pass) {
        std::vector<std::size_t> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), random);
        bool quiet = true;
        for (const auto index : order) {
            const auto round = waitFor(devices[index]->engine.sync());
            EXPECT_FALSE(round.isOffline);
            quiet = quiet && round.sent == 0 && round.changedHere.empty();
        }
        if (quiet) return pass;
    }
    return 0;
}

void runScenario(unsigned seed, bool racingSaves) {
    SCOPED_TRACE("VELMO_TODO_SYNC_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const auto cloud = InMemoryTodoCloud::make();
    std::vector<std::unique_ptr<SyncDevice>> devices;
    for (int i = 0; i < 3; ++i) devices.push_back(std::make_unique<SyncDevice>(cloud));
    int nextID = 0;
    const int steps = bySize(120, 40);
    for (int step = 0; step < steps; ++step) {
        auto& device = *devices[random() % devices.size()];
        if (random() % 6 == 0) cloud->setReachable(random() % 2 == 0);
        if (random() % 3 == 0) {
            if (racingSaves) {
                // A save on another thread while the round runs: the store serialises them.
                std::mt19937 editRandom(random());
                int editID = nextID;
                nextID += 10;
                std::thread editor([&] { randomEdit(device, editRandom, editID); });
                (void)waitFor(device.engine.sync());
                editor.join();
            } else {
                (void)waitFor(device.engine.sync());
            }
        } else {
            randomEdit(device, random, nextID);
        }
    }
    cloud->setReachable(true);
    EXPECT_GT(settle(devices, random), 0) << "the devices were still trading versions after five passes";
    const auto reference = devices[0]->rows();
    EXPECT_FALSE(reference.empty());
    for (std::size_t i = 1; i < devices.size(); ++i) EXPECT_EQ(devices[i]->rows(), reference) << "device " << i;
}

TEST(TodoSyncProperty, ThreeDevicesSettleOnTheSameRows) {
    const unsigned seed = scenarioSeed();
    std::cout << "to-do sync seed " << seed << '\n';
    for (unsigned scenario = 0; scenario < static_cast<unsigned>(bySize(8, 3)); ++scenario) {
        runScenario(seed + scenario, false);
    }
}

TEST(TodoSyncProperty, SavesRacingTheRoundsStillSettle) {
    const unsigned seed = scenarioSeed();
    std::cout << "to-do sync seed " << seed << '\n';
    for (unsigned scenario = 0; scenario < static_cast<unsigned>(bySize(4, 2)); ++scenario) {
        runScenario(seed + scenario, true);
    }
}

}  // namespace
}  // namespace velmo
