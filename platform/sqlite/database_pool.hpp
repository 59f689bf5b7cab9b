#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/async/async_semaphore.hpp"
#include "platform/sqlite/database_writer.hpp"

struct sqlite3;

namespace velmo {

class AsyncRuntime;

// A file database in write-ahead-log mode: one writer connection, and up to
// `maximumReaderCount` read-only connections made on demand and reused. Writes are serialised,
// each one transaction; reads run concurrently with each other and with a write, each on its
// own snapshot. Waiting for a connection holds no thread.
class DatabasePool final : public DatabaseWriter {
public:
    static constexpr std::int64_t kDefaultLogLimitBytes = 16 << 20;
    struct Configuration {
        std::string label;  // names the pool in diagnostics
        int maximumReaderCount = 5;
        // The write-ahead log's bound. Readers that come and go keep some snapshot in the log at
        // every moment, so that SQLite's own checkpoints never let it start over: once a write
        // leaves it past this size, the writer waits for the readers of its older frames (a
        // moment; past twice the size, as long as for any lock) and the file is cut back to it.
        std::int64_t logLimitBytes = kDefaultLogLimitBytes;
    };

    // Opens (creating when missing) the file and switches it to WAL mode; throws SqliteError.
    DatabasePool(std::string path, Configuration configuration, AsyncRuntime& runtime);
    ~DatabasePool() override;

    asio::awaitable<void> writeWork(Work work) override;
    asio::awaitable<void> readWork(Work work) override;
    void readSyncWork(Work work) override;
    void exclusiveSync(Work work) override;
    asio::awaitable<void> checkpointLog() override;

    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] const Configuration& configuration() const noexcept { return configuration_; }
    // Reader connections open now (busy or idle).
    [[nodiscard]] int readerCount() const;

private:
    // Takes an idle reader (or opens one), runs `work` in a read transaction and gives it back;
    // on a thread that may block, with a reader permit held.
    void readHoldingPermit(const Work& work);
    std::unique_ptr<Connection> takeIdleReader();
    void returnReader(std::unique_ptr<Connection> reader);
    // After a commit, on the writer's turn: the log started over once it has passed its bound.
    void boundLog();
    static int noteLogFrames(void* pool, sqlite3* db, const char* name, int frames);

    std::string path_;
    Configuration configuration_;
    AsyncRuntime& runtime_;
    std::unique_ptr<Connection> writer_;
    std::uint64_t writes_ = 0;  // committed write transactions; touched only by the writer's turn
    std::int64_t pageSize_ = 0;
    int logFrames_ = 0;  // frames in the log since it last started over; the writer's turn too
    AsyncSemaphore writerTurn_{1};
    AsyncSemaphore readerPermits_;
    mutable std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    int readerCount_ = 0;
};

}  // namespace velmo
