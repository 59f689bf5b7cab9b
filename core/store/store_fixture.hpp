#pragma once
// The fixture of tests that read and write a store: a private in-memory store with the full schema.
// Include only from tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {

class StoreFixture : public ::testing::Test {
protected:
    // One write transaction, waited for; the work's error comes back as thrown. The work reaches
    // the writer as a plain function, so a test's many lambdas cost no coroutine each.
    template <class F>
    auto write(F work) {
        using R = std::invoke_result_t<F&, Connection&>;
        if constexpr (std::is_void_v<R>) {
            writeUnit([&work](Connection& db) { work(db); });
        } else {
            std::optional<R> result;
            writeUnit([&](Connection& db) { result.emplace(work(db)); });
            return std::move(*result);
        }
    }
    template <class F>
    auto read(F work) {
        return store.readSync(std::move(work));
    }
    void addAccount(const std::string& id, const std::string& email) {
        write([&](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                       {{":id", id}, {":email", email}});
        });
    }

    Store store = Store::inMemory();

private:
    void writeUnit(DatabaseWriter::Work unit) {
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork(std::move(unit)));
    }
};

}  // namespace velmo
