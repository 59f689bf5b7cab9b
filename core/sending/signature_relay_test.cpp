#include "core/sending/signature_relay.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/sending/in_memory_signatures.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_semaphore.hpp"

namespace velmo {
namespace {

template <class T>
T runSignatureLookup(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

TEST(SignatureRelay, AnswersNothingUntilAProviderIsInstalled) {
    SignatureRelay relay;
    EXPECT_EQ(runSignatureLookup(relay.signature("acct-1", "ann@example.com")), std::nullopt);
    EXPECT_FALSE(runSignatureLookup(relay.requestsReadReceiptByDefault()));

    auto first = std::make_shared<InMemorySignatures>(std::map<std::string, std::string>{{"acct-1", "Ann"}},
                                                      std::map<std::string, std::string>{{"alias@example.com", "Alias"}});
    first->setRequestsReadReceipt(true);
    relay.use(first);
    EXPECT_EQ(runSignatureLookup(relay.signature("acct-1")), "Ann");
    EXPECT_EQ(runSignatureLookup(relay.signature("acct-1", "Alias@Example.com")), "Alias");
    EXPECT_TRUE(runSignatureLookup(relay.requestsReadReceiptByDefault()));

    relay.use(std::make_shared<InMemorySignatures>(std::map<std::string, std::string>{{"acct-1", "Ann, later"}}));
    EXPECT_EQ(runSignatureLookup(relay.signature("acct-1", "alias@example.com")), "Ann, later");
    EXPECT_FALSE(runSignatureLookup(relay.requestsReadReceiptByDefault()));
}

// Answers only once the test lets it go on.
class HeldSignatureProvider final : public SignatureProviding {
public:
    using SignatureProviding::signature;
    asio::awaitable<std::optional<std::string>> signature(std::string, std::optional<std::string>) override {
        asked = true;
        co_await proceed.wait();
        co_return "Held";
    }
    asio::awaitable<bool> requestsReadReceiptByDefault() override { co_return true; }

    std::atomic<bool> asked{false};
    CoalescingSignal proceed;
};

std::future<std::optional<std::string>> startSignatureLookup(SignatureRelay& relay) {
    return asio::co_spawn(AsyncRuntime::shared().workers(), relay.signature("acct-1"), asio::use_future);
}

TEST(SignatureRelay, ALookupUnderWayFinishesWithTheProviderItStartedWith) {
    SignatureRelay relay;
    auto held = std::make_shared<HeldSignatureProvider>();
    HeldSignatureProvider& heldProvider = *held;
    relay.use(std::move(held));
    std::future<std::optional<std::string>> pending = startSignatureLookup(relay);
    while (!heldProvider.asked) std::this_thread::yield();

    // The relay lets go of its lock before it waits, and the replaced provider lives on in the
    // lookup that copied it.
    relay.use(std::make_shared<InMemorySignatures>(std::map<std::string, std::string>{{"acct-1", "Later"}}));
    EXPECT_EQ(runSignatureLookup(relay.signature("acct-1")), "Later");
    heldProvider.proceed.notify();
    EXPECT_EQ(pending.get(), "Held");
}

TEST(InMemorySignatures, PrefersTheAddressSignatureAndFallsBackToTheAccount) {
    InMemorySignatures signatures({{"acct-1", "Ann"}}, {{"Alias@Example.COM", "Alias"}, {"ALIAS@example.com", "Alias"}});
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-1", "alias@EXAMPLE.com")), "Alias");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-1", "other@example.com")), "Ann");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-1")), "Ann");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-2", "other@example.com")), std::nullopt);
    // An address signature answers for any account.
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-2", "ALIAS@example.com")), "Alias");

    signatures.setForAddress("New alias", "alias@example.COM");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-1", "alias@example.com")), "New alias");
    signatures.setForAddress(std::nullopt, "ALIAS@EXAMPLE.COM");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-1", "alias@example.com")), "Ann");
    signatures.setForAccount(std::nullopt, "acct-1");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-1")), std::nullopt);
    signatures.setForAccount("Bo", "acct-2");
    EXPECT_EQ(runSignatureLookup(signatures.signature("acct-2")), "Bo");

    EXPECT_FALSE(runSignatureLookup(signatures.requestsReadReceiptByDefault()));
    signatures.setRequestsReadReceipt(true);
    EXPECT_TRUE(runSignatureLookup(signatures.requestsReadReceiptByDefault()));
}

}  // namespace
}  // namespace velmo
