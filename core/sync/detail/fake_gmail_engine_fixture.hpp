#pragma once
// The fixture of sync engine tests that go all the way: an engine of one account over a real
// Gmail client talking HTTP to the loopback fake Gmail, and a store in a real SQLite file. Unless a
// test puts its own `work` in place, the passes the engine would run from its loop do nothing: the
// tests call the engine's operations themselves. Include only from tests.
#include <gtest/gtest.h>

#include <asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/jumping_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo::detail {

class FakeGmailEngineFixture : public ::testing::Test {
protected:
    static constexpr std::string_view kAccountID = "5a1e0c7d-0000-4000-8000-00000000e0e0";
    static constexpr std::int64_t kNow = 1767225600000;  // where the configuration's wall clock starts

    FakeGmailEngineFixture() { server.mailbox(); }
    ~FakeGmailEngineFixture() override { engine.reset(); }

    // The engine of the account row `email`, made once the test has shaped the configuration.
    SyncEngine& makeEngine(const std::string& email = "ann@example.com") {
        writeSql("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES ('" + std::string(kAccountID) + "', '" + email +
                 "', 'idle')");
        auto client = std::make_shared<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("t1")),
                                                    clientConfiguration());
        if (!configuration.sleep) configuration.sleep = clock.sleep();  // a test may bring its own
        configuration.now = wallClock;
        engine = SyncEngine::make(AsyncRuntime::shared().workers(), std::string(kAccountID), store, client,
                                  GmailQuota::standard(), configuration, work);
        return *engine;
    }

    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }
    void run(asio::awaitable<void> work) { blockOn(AsyncRuntime::shared().workers(), std::move(work)); }

    Account account() {
        return store.readSync([](Connection& db) {
            return *MailRecords::fetchByKey<Account>(db, {std::string(kAccountID)});
        });
    }

    // On the writer's connection, where the tests' temporary tables and triggers live.
    void writeSql(const std::string& sql) {
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([sql](Connection& db) { db.execute(sql); }));
    }
    std::vector<std::string> writerTexts(const std::string& sql) {
        std::vector<std::string> texts;
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([&](Connection& db) {
            texts = db.fetchAll(sql, {}, [](const Row& row) { return row.optionalText(0).value_or("NULL"); });
        }));
        return texts;
    }
    std::vector<std::string> texts(const std::string& sql) {
        return store.readSync([&](Connection& db) {
            return db.fetchAll(sql, {}, [](const Row& row) { return row.optionalText(0).value_or("NULL"); });
        });
    }
    std::int64_t number(const std::string& sql) {
        return store.readSync([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }

    // How often the fake was asked for `path` with `method`, on its own or as a part of a batch.
    int asked(std::string_view method, const std::string& path) { return server.asked(method, path); }

    FakeGmailServer server;
    // The wall clock's time in milliseconds, which a test may move on; engines read it from their
    // threads.
    std::atomic<std::int64_t> wallClockMillis{kNow};
    JumpingClock clock;
    TemporaryDirectory folder;
    Store store{(folder.path() / "mail.sqlite").string()};
    SyncConfiguration configuration = withoutSleep(SyncConfiguration::standard(std::nullopt));
    std::shared_ptr<SyncEngine> engine;
    SyncEngine::Work work = idleWork();
    // The engine's wall clock: wallClockMillis, unless a test that compares it with the time of
    // its own writes puts the system clock in place before makeEngine.
    std::function<Timestamp()> wallClock = [this] { return Timestamp{wallClockMillis.load()}; };

private:
    static SyncConfiguration withoutSleep(SyncConfiguration configuration) {
        configuration.sleep = nullptr;
        return configuration;
    }
    GmailClientConfiguration clientConfiguration() const {
        GmailClientConfiguration client = GmailClientConfiguration::shipped();
        client.baseURL = *Url::parse(server.baseUrl());
        client.retry.jitter = [] { return 0.0; };
        client.retry.maxAttempts = 1;  // every refusal reaches the engine as it came
        client.clock = GmailClock{clock.uptime(), clock.sleep(), clock.clock()};
        return client;
    }

    static asio::awaitable<SyncReport> noPass(SyncEngine&, const Account&) { co_return SyncReport{}; }
    static asio::awaitable<BodyLoadReport> noBodies(SyncEngine&, SyncPriority, int) { co_return BodyLoadReport{}; }
    static asio::awaitable<BackfillReport> noBackfill(SyncEngine&, int, bool) { co_return BackfillReport{}; }
    static asio::awaitable<void> noRetries(SyncEngine&) { co_return; }

    static SyncEngine::Work idleWork() {
        return SyncEngine::Work{.initialPass = noPass,
                                .deltaPass = noPass,
                                .loadBodies = noBodies,
                                .backfill = noBackfill,
                                .loadFailedBodiesIfNeeded = noRetries,
                                .hasDueFailedBodies = [](SyncEngine&) { return false; }};
    }
};

}  // namespace velmo::detail
