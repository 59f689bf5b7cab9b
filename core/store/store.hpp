#pragma once
// The one handle to the mail database. Copies share one database; the connections close when
// the last copy goes away. Every operation hands a unit of work the connection for the work's
// duration only.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/async/async_stream.hpp"
#include "platform/sqlite/database_writer.hpp"

namespace velmo {

class AsyncRuntime;

class Store {
public:
    // Opens (creating when missing) the database file and brings it to the current schema.
    // Throws the access layer's error when the file cannot be opened, WAL mode cannot be
    // activated, or a migration fails.
    explicit Store(const std::string& path);
    Store(const std::string& path, AsyncRuntime& runtime);
    // Wraps an access object whose database is already migrated.
    Store(std::shared_ptr<DatabaseWriter> writer, AsyncRuntime& runtime);

    // A private in-memory database with the same schema; nothing is shared between two of them.
    [[nodiscard]] static Store inMemory();
    [[nodiscard]] static Store inMemory(AsyncRuntime& runtime);

    // One transaction; rolled back, with the error passed on, when the work throws.
    template <class F>
    auto write(F work) -> asio::awaitable<std::invoke_result_t<F&, Connection&>> {
        return writer_->write(std::move(work));
    }
    // One consistent snapshot of the committed database, read-only.
    template <class F>
    auto read(F work) -> asio::awaitable<std::invoke_result_t<F&, Connection&>> {
        return writer_->read(std::move(work));
    }
    // Blocks the calling thread: start-up and fixture code only, never from a task that other
    // database work waits on.
    template <class F>
    auto readSync(F work) -> std::invoke_result_t<F&, Connection&> {
        return writer_->readSync(std::move(work));
    }

    // The fetch's value now, then again after every committed write that changed one of the
    // tables; equal values are not delivered.
    template <class T>
    AsyncStream<T> observe(std::vector<std::string> tables, std::function<T(Connection&)> fetch) const {
        return observeValuesOf<T>(std::set<std::string>(tables.begin(), tables.end()), std::move(fetch));
    }
    // As observe, watching the tables the latest fetch read.
    template <class T>
    AsyncStream<T> observeReads(std::function<T(Connection&)> fetch) const {
        return observeValuesOf<T>(std::nullopt, std::move(fetch));
    }

    // A signal after every committed write that changed one of the tables, keeping only the
    // newest undelivered one, so a burst of commits costs the consumer one wake-up. The stream
    // ends when the observation fails (a table the database does not have); dropping it stops
    // the observation.
    [[nodiscard]] AsyncStream<std::monostate> changes(std::vector<std::string> tables) const;

    // Empties the write-ahead log into the database file (DatabaseWriter::checkpointLog).
    asio::awaitable<void> checkpointLog() const { return writer_->checkpointLog(); }

    [[nodiscard]] const std::shared_ptr<DatabaseWriter>& writer() const noexcept { return writer_; }

private:
    template <class T>
    AsyncStream<T> observeValuesOf(std::optional<std::set<std::string>> tables, std::function<T(Connection&)> fetch) const;
    [[nodiscard]] asio::any_io_executor observationExecutor() const;

    std::shared_ptr<DatabaseWriter> writer_;
    AsyncRuntime* runtime_;
};

}  // namespace velmo

#include "platform/sqlite/value_observation.hpp"

namespace velmo {
template <class T>
AsyncStream<T> Store::observeValuesOf(std::optional<std::set<std::string>> tables,
                                      std::function<T(Connection&)> fetch) const {
    return observeValues<T>(writer_, std::move(tables), std::move(fetch), observationExecutor());
}
}  // namespace velmo
