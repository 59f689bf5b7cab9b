#pragma once
// The database access object under the store: a pool of connections on a file, or a queue on a
// private in-memory database. Work is handed in as units that receive the connection.
#include <asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/sqlite/connection.hpp"

namespace velmo {

// Callbacks that a registration adds and, when destroyed, removes; each call reaches every one
// registered, under a lock, on the caller's thread.
template <class... Arguments>
class CallbackList {
public:
    using Callback = std::function<void(Arguments...)>;

    // Removes its callback when destroyed.
    class Registration {
    public:
        Registration(CallbackList& list, std::uint64_t id) : list_(&list), id_(id) {}
        Registration(Registration&& other) noexcept : list_(std::exchange(other.list_, nullptr)), id_(other.id_) {}
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        Registration& operator=(Registration&&) = delete;
        ~Registration() {
            if (list_) list_->remove(id_);
        }

    private:
        CallbackList* list_;
        std::uint64_t id_;
    };

    [[nodiscard]] Registration add(Callback callback) {
        std::lock_guard lock(mutex_);
        const auto id = nextId_++;
        callbacks_.emplace(id, std::move(callback));
        return Registration(*this, id);
    }

protected:
    void callEach(Arguments... arguments) {
        std::lock_guard lock(mutex_);
        for (auto& [id, callback] : callbacks_) callback(arguments...);
    }

private:
    void remove(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        callbacks_.erase(id);
    }

    std::mutex mutex_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, Callback> callbacks_;
};

// Callbacks told, after each committed write transaction, which tables it changed.
class TransactionObservers : public CallbackList<const std::set<std::string>&> {
public:
    void notify(const std::set<std::string>& changedTables);
};

// Whether the database's disk had room at its last write: a write that failed for want of space
// (SQLITE_FULL, as SQLite reports ENOSPC) marks it full, the next committed write marks it free.
// Kept in memory, since a full disk keeps every write from saying so in the database itself.
// Callbacks hear each change, on the thread of the write that made it: the writer's one at a time.
class DiskSpace : public CallbackList<bool> {
public:
    [[nodiscard]] bool isFull() const noexcept { return full_.load(); }
    void note(bool full);

private:
    std::atomic<bool> full_{false};
};

class DatabaseWriter {
public:
    using Work = std::function<void(Connection&)>;

    virtual ~DatabaseWriter() = default;

    // Runs `work` in one transaction on the writer connection; rolls it back when the work throws.
    virtual asio::awaitable<void> writeWork(Work work) = 0;
    // Runs `work` read-only on one consistent snapshot of the committed database.
    virtual asio::awaitable<void> readWork(Work work) = 0;
    // readWork, blocking the calling thread. Start-up code only.
    virtual void readSyncWork(Work work) = 0;
    // Runs `work` outside any transaction with nobody else using the database (migrations).
    virtual void exclusiveSync(Work work) = 0;
    // Copies every committed write from the write-ahead log into the database file and cuts the
    // log to nothing, so that what a write took out is left in neither. Waits for the writer's
    // turn and for readers of older snapshots; throws SqliteError when one still holds the log.
    virtual asio::awaitable<void> checkpointLog() = 0;

    TransactionObservers& observers() noexcept { return observers_; }
    DiskSpace& diskSpace() noexcept { return diskSpace_; }

    template <class F>
    auto write(F work) -> asio::awaitable<std::invoke_result_t<F&, Connection&>> {
        return typed<&DatabaseWriter::writeWork>(std::move(work));
    }

    template <class F>
    auto read(F work) -> asio::awaitable<std::invoke_result_t<F&, Connection&>> {
        return typed<&DatabaseWriter::readWork>(std::move(work));
    }

    template <class F>
    auto readSync(F work) -> std::invoke_result_t<F&, Connection&> {
        using R = std::invoke_result_t<F&, Connection&>;
        if constexpr (std::is_void_v<R>) {
            readSyncWork([&work](Connection& db) { work(db); });
        } else {
            std::optional<R> result;
            readSyncWork([&](Connection& db) { result.emplace(work(db)); });
            return std::move(*result);
        }
    }

protected:
    // The shared transaction shapes of every kind of writer. A write gives the tables it changed,
    // and tells `diskSpace()` whether the disk had room for it.
    std::set<std::string> runWriteTransaction(Connection& db, const Work& work);
    static void runReadTransaction(Connection& db, const Work& work);

private:
    template <auto Method, class F>
    auto typed(F work) -> asio::awaitable<std::invoke_result_t<F&, Connection&>> {
        using R = std::invoke_result_t<F&, Connection&>;
        if constexpr (std::is_void_v<R>) {
            Work unit = [&work](Connection& db) { work(db); };
            co_await (this->*Method)(std::move(unit));
        } else {
            std::optional<R> result;
            Work unit = [&](Connection& db) { result.emplace(work(db)); };
            co_await (this->*Method)(std::move(unit));
            co_return std::move(*result);
        }
    }

    TransactionObservers observers_;
    DiskSpace diskSpace_;
};

}  // namespace velmo
