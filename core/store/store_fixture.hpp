#pragma once
// The fixture of tests that read and write a store: a private in-memory store with the full schema.
// Include only from tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {

class StoreFixture : public ::testing::Test {
protected:
    // One write transaction, waited for; the work's error comes back as thrown.
    template <class F>
    auto write(F work) {
        return blockOn(AsyncRuntime::shared().workers(), store.write(std::move(work)));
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
};

}  // namespace velmo
