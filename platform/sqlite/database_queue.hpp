#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/strand.hpp>

#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/sqlite/database_writer.hpp"

namespace velmo {

class AsyncRuntime;

// One connection to a private, unnamed in-memory database; reads and writes take turns on it.
// Each queue is a database of its own, gone with the queue.
class DatabaseQueue final : public DatabaseWriter {
public:
    explicit DatabaseQueue(AsyncRuntime& runtime);
    ~DatabaseQueue() override;

    asio::awaitable<void> writeWork(Work work) override;
    asio::awaitable<void> readWork(Work work) override;
    void readSyncWork(Work work) override;
    void exclusiveSync(Work work) override;
    // An in-memory database keeps no log: there is nothing to copy or cut.
    asio::awaitable<void> checkpointLog() override { co_return; }

private:
    // Runs `body()` in its turn on `turn_`; answers on the caller's executor.
    template <class Body>
    auto inTurn(Body body) -> asio::awaitable<std::invoke_result_t<Body&>>;

    // A read on the one connection, made read-only for its duration; the caller holds `using_`.
    void readOnConnection(const Work& work);

    AsyncRuntime& runtime_;
    std::unique_ptr<Connection> connection_;
    asio::strand<asio::any_io_executor> turn_;  // one work at a time, in the order asked
    // Held by whoever uses the connection: a turn, or a read that runs in place on a lent worker.
    std::mutex using_;
};

}  // namespace velmo
