#include "core/store/store.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/store/store_migrations.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/private_file.hpp"
#include "platform/sqlite/database_pool.hpp"
#include "platform/sqlite/database_queue.hpp"
#include "platform/sqlite/migrator.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {

namespace {
constexpr int kMaximumReaders = 5;

constexpr std::string_view kMissingTableCount = R"sql(
    SELECT count(*) FROM json_each(:tables)
    WHERE value NOT IN (SELECT name FROM sqlite_master WHERE type = 'table')
)sql";

// The commit observer of one change stream, held until the stream ends.
struct ChangeObservation {
    std::shared_ptr<DatabaseWriter> writer;  // the observers live in it
    std::mutex mutex;
    std::optional<TransactionObservers::Registration> registration;
};
}  // namespace

Store::Store(const std::string& path) : Store(path, AsyncRuntime::shared()) {}

Store::Store(const std::string& path, AsyncRuntime& runtime) : runtime_(&runtime) {
    // The mail is the user's alone. SQLite gives the log and its index the database file's mode,
    // so the file is made 0600 before SQLite first opens it; an earlier run's wider files are
    // narrowed.
    try {
        makePrivateFile(path);
        for (const char* companion : {"-wal", "-shm"}) {
            const std::filesystem::path file = path + companion;
            std::error_code missing;
            if (std::filesystem::exists(std::filesystem::symlink_status(file, missing))) makePrivateFile(file);
        }
    } catch (const std::filesystem::filesystem_error& error) {
        throw SqliteError(SQLITE_CANTOPEN, error.what());
    }
    auto pool = std::make_shared<DatabasePool>(path, DatabasePool::Configuration{"Velmo.Store", kMaximumReaders}, runtime);
    Migrator(storeMigrations()).migrate(*pool);
    writer_ = std::move(pool);
}

Store::Store(std::shared_ptr<DatabaseWriter> writer, AsyncRuntime& runtime)
    : writer_(std::move(writer)), runtime_(&runtime) {}

Store Store::inMemory() { return inMemory(AsyncRuntime::shared()); }

Store Store::inMemory(AsyncRuntime& runtime) {
    auto queue = std::make_shared<DatabaseQueue>(runtime);
    Migrator(storeMigrations()).migrate(*queue);
    return Store(std::move(queue), runtime);
}

AsyncStream<std::monostate> Store::changes(std::vector<std::string> tables) const {
    auto made = AsyncStream<std::monostate>::makeKeepingNewest();
    const AsyncStream<std::monostate>::Continuation out = made.second;
    auto observation = std::make_shared<ChangeObservation>();
    observation->writer = writer_;
    const std::set<std::string> watched(tables.begin(), tables.end());
    auto onCommit = [out, watched](const std::set<std::string>& changed) {
        if (std::any_of(changed.begin(), changed.end(), [&watched](const std::string& table) { return watched.contains(table); })) {
            out.yield(std::monostate{});
        }
    };
    {
        std::lock_guard lock(observation->mutex);
        observation->registration.emplace(writer_->observers().add(std::move(onCommit)));
    }
    out.onTermination([observation] {
        std::lock_guard lock(observation->mutex);
        observation->registration.reset();
    });
    // A misspelt table would otherwise never signal: the observation fails, and the consumer
    // learns of it from the stream's end.
    auto check = [writer = writer_, names = nlohmann::json(tables).dump(), out]() -> asio::awaitable<void> {
        bool complete = false;
        try {
            auto count = [&names](Connection& db) { return db.fetchInt64(kMissingTableCount, {{":tables", names}}); };
            complete = co_await writer->read(count) == std::int64_t{0};
        } catch (...) {
            // An unreadable database ends the observation the same way; the stream's end says so.
            complete = false;
        }
        if (!complete) out.finish();
    };
    asio::co_spawn(observationExecutor(), std::move(check), asio::detached);
    return std::move(made.first);
}

asio::any_io_executor Store::observationExecutor() const { return runtime_->workers(); }

}  // namespace velmo
