#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/todos/todo_cloud.hpp"
#include "core/todos/todo_sync_store.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class Store;

// One sync round against a cloud: send the outbox, pull what changed elsewhere, merge it, purge
// old tombstones. It keeps no state of its own (the outbox and the rows are the state), so rounds
// that overlap are safe; callers still run one at a time.
class TodoSyncEngine : public Actor {
public:
    static constexpr std::int64_t pushBatch = kTodoPushBatch;
    static constexpr std::int64_t tombstoneAge = kTodoTombstoneAge;

    struct Round {
        std::int64_t sent = 0;                  // outbox records pushed and acknowledged
        std::vector<std::string> changedHere{};  // applied versions, each followed by the steps it deleted
        bool isOffline = false;                  // the cloud could not be reached

        bool operator==(const Round&) const = default;
    };

    TodoSyncEngine(Store& store, std::shared_ptr<TodoCloud> cloud, Clock clock, const asio::any_io_executor& executor);

    // An offline round is no failure. Any other error of the cloud or the store is thrown, the
    // outbox keeping its marks, so the same versions go out next round.
    [[nodiscard]] asio::awaitable<Round> sync();

private:
    asio::awaitable<Round> runRound();

    Store& store_;
    std::shared_ptr<TodoCloud> cloud_;
    Clock clock_;
};

}  // namespace velmo
