/*
 * Checks that signatures and the read receipt default come from a live SettingsModel, whichever
 * thread asks. The fixture joins the model, an in-memory storage and a main executor driven by
 * hand, so a question gets its answer while `run` or `runUntil` drives that executor. Tests change
 * the model between questions to show that answers follow it.
 */
#include "ui/settings/settings_signatures.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <future>
#include <thread>

#include "platform/async/manual_main_executor.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Only this account is ever listed, so id "9" stands for one the settings do not know. It names no
// aliases: the other addresses in the cases reach the lookup through the call alone.
const AccountSummary kListedAnn{.id = "1", .email = "ann@example.com"};

struct SettingsSignaturesTest : ::testing::Test {
    // Declared first because the initializer of `settings` calls `main.executor()`, and members
    // are initialized in declaration order.
    ManualMainExecutor main;
    std::shared_ptr<SettingsModel> settings = SettingsModel::make(
        {.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    // Must not keep the model alive: the read receipt test resets `settings` and expects that to
    // end it.
    SettingsSignatures signatures{settings};

    // Replaces the whole map, so no signature from an earlier case is left for the next one.
    void keep(std::map<std::string, std::string> kept) {
        settings->synced().edit([&](SyncedSettings& synced) { synced.signatures = std::move(kept); });
    }
};

TEST_F(SettingsSignaturesTest, GivesAListedAccountsNonBlankSignatureAsStored) {
    settings->update({kListedAnn}, {});
    const struct {
        const char* name;
        std::map<std::string, std::string> kept;
        std::string accountID;
        std::optional<std::string> address;
        std::optional<std::string> expected;
    } cases[] = {
        {"an account the settings do not list, whatever its address has",
         {{"ann@example.com", "Ann"}}, "9", "ann@example.com", std::nullopt},
        {"only spaces and blank lines", {{"ann@example.com", "  \n\n\u00a0\t"}}, "1", std::nullopt, std::nullopt},
        {"none kept", {}, "1", std::nullopt, std::nullopt},
        {"leading blank lines are kept", {{"ann@example.com", "\n\n-- \nAnn\n"}}, "1", std::nullopt, "\n\n-- \nAnn\n"},
        {"an alias with a blank one takes the account's",
         {{"ann@example.com", "Ann"}, {"ann@work.example", " "}}, "1", "ann@work.example", "Ann"},
        {"an alias without one takes the account's", {{"ann@example.com", "Ann"}}, "1", "ann@home.example", "Ann"},
        {"an alias with its own", {{"ann@example.com", "Ann"}, {"ann@work.example", "Work"}}, "1", "Ann@Work.example",
         "Work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keep(c.kept);
        EXPECT_EQ(main.run(signatures.signature(c.accountID, c.address)), c.expected);
    }
}

TEST_F(SettingsSignaturesTest, TheReadReceiptDefaultFollowsTheSettingsAtEachCall) {
    EXPECT_FALSE(main.run(signatures.requestsReadReceiptByDefault()));
    settings->synced().edit([](SyncedSettings& synced) { synced.asksForReadReceipts = true; });
    EXPECT_TRUE(main.run(signatures.requestsReadReceiptByDefault()));
    // Once the settings are gone there is nothing to read.
    settings.reset();
    EXPECT_FALSE(main.run(signatures.requestsReadReceiptByDefault()));
    EXPECT_EQ(main.run(signatures.signature("1", std::nullopt)), std::nullopt);
}

TEST_F(SettingsSignaturesTest, AWorkerCallWaitsForTheMainThreadWithoutHoldingItsOwn) {
    settings->update({kListedAnn}, {});
    keep({{"ann@example.com", "Ann"}});
    // With a single thread, a call that blocked while waiting for the main thread would keep the
    // work posted below from ever running.
    asio::thread_pool pool(1);
    std::optional<std::string> answer;
    std::thread::id resumedOn;
    std::promise<void> finished;
    auto call = [&]() -> asio::awaitable<void> {
        answer = co_await signatures.signature("1", std::nullopt);
        resumedOn = std::this_thread::get_id();
    };
    // An exception also sets `finished`, so a call that throws shows up as a missing answer and
    // not as a timeout.
    asio::co_spawn(pool, call, [&](const std::exception_ptr&) { finished.set_value(); });
    // The main thread has not run yet: the worker's one thread must still take other work.
    std::promise<std::thread::id> other;
    asio::post(pool, [&] { other.set_value(std::this_thread::get_id()); });
    auto otherDone = other.get_future();
    ASSERT_EQ(otherDone.wait_for(10s), std::future_status::ready);
    const std::thread::id worker = otherDone.get();

    auto done = finished.get_future();
    // Polls with a zero wait because this thread also drives the main executor; blocking on `done`
    // would stop the work the call is waiting for.
    ASSERT_TRUE(main.runUntil([&] { return done.wait_for(0s) == std::future_status::ready; }, 10s));
    EXPECT_EQ(answer, "Ann");
    // The read happens on the main thread, but the coroutine must go on where it was spawned.
    EXPECT_EQ(resumedOn, worker);
    // `finished` is declared after the pool and so destroyed before it. Joining lets the
    // completion handler leave `set_value` first.
    pool.join();
}

}  // namespace
}  // namespace velmo
