#include "ui/renderer/renderer_deadline.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/renderer/compiled_rules_cache.hpp"
#include "ui/renderer/scripted_content_rule_list_store.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// What the caller of the race saw, and how often it went on after its await.
struct Outcome {
    std::optional<int> value;
    std::string error;
    int resumptions = 0;
};

class RendererDeadlineTest : public ::testing::Test {
protected:
    void race(Duration limit, std::function<asio::awaitable<int>()> work) {
        auto body = [this, limit, work = std::move(work)]() mutable -> asio::awaitable<void> {
            try {
                outcome.value = co_await withDeadline<int>(limit, "A renderer script", std::move(work), clock.sleep());
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            ++outcome.resumptions;
        };
        asio::co_spawn(main.executor(), std::move(body), asio::detached);
        main.runUntilIdle();
    }

    // Work that answers after `after` on the virtual clock.
    std::function<asio::awaitable<int>()> answerAfter(Duration after, int value) {
        return [this, after, value]() -> asio::awaitable<int> {
            co_await clock.sleep()(after);
            co_return value;
        };
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    Outcome outcome;
};

TEST(RendererTimeoutTest, DescriptionNamesOperationAndSeconds) {
    EXPECT_STREQ(RendererTimeout("Compiling the content rule lists", 20s).what(),
                 "Compiling the content rule lists did not finish within 20.0 seconds");
    EXPECT_EQ(RendererTimeout::description("A renderer script", 1500ms), "A renderer script did not finish within 1.5 seconds");
}

TEST_F(RendererDeadlineTest, ResultBeforeTheLimitComesAtOnceAndEndsTheTimer) {
    race(20s, answerAfter(1s, 7));
    clock.advance(999ms);
    EXPECT_EQ(outcome.resumptions, 0);
    clock.advance(1ms);
    EXPECT_EQ(outcome.value, 7);
    // A timer left to its end would wake an idle main loop 19 s later for nothing.
    main.runUntilIdle();
    EXPECT_EQ(clock.sleeperCount(), 0U);
    clock.advance(19s);
    main.runUntilIdle();
    EXPECT_EQ(outcome.resumptions, 1);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(clock.sleeperCount(), 0U);
}

TEST_F(RendererDeadlineTest, WorkThatNeverEndsTimesOut) {
    ScriptedContentRuleListStore store;
    store.holdsCompiles = true;
    race(20s, [&store]() -> asio::awaitable<int> {
        co_await ContentRules::compile(&store);
        co_return 1;
    });
    clock.advance(19999ms);
    EXPECT_EQ(outcome.resumptions, 0);
    clock.advance(1ms);
    EXPECT_EQ(outcome.error, "A renderer script did not finish within 20.0 seconds");
    EXPECT_EQ(outcome.resumptions, 1);
    // The work was never cancelled: answered much later, it runs to its end and is dropped.
    store.releaseHeld();
    main.runUntilIdle();
    store.releaseHeld();
    main.runUntilIdle();
    EXPECT_EQ(store.stored.size(), 2U);
    EXPECT_EQ(outcome.resumptions, 1);
}

TEST_F(RendererDeadlineTest, ImmediateErrorPassesAndTheLaterTimeoutIsDropped) {
    race(20s, []() -> asio::awaitable<int> {
        throw std::logic_error("script refused");
        co_return 0;
    });
    EXPECT_EQ(outcome.error, "script refused");
    main.runUntilIdle();
    EXPECT_EQ(clock.sleeperCount(), 0U);
    clock.advance(20s);
    main.runUntilIdle();
    EXPECT_EQ(outcome.resumptions, 1);
    EXPECT_EQ(outcome.error, "script refused");
}

TEST_F(RendererDeadlineTest, LateResultAfterTheTimeoutResumesNothing) {
    race(20s, answerAfter(25s, 3));
    clock.advance(20s);
    EXPECT_EQ(outcome.resumptions, 1);
    clock.advance(5s);
    main.runUntilIdle();
    EXPECT_EQ(outcome.resumptions, 1);
    EXPECT_FALSE(outcome.value);
    EXPECT_EQ(outcome.error, "A renderer script did not finish within 20.0 seconds");
}

class CompiledRulesCacheTest : public ::testing::Test {
protected:
    void ask(std::vector<Outcome>& outcomes) {
        outcomes.emplace_back();
        const std::size_t index = outcomes.size() - 1;
        auto body = [this, &outcomes, index]() -> asio::awaitable<void> {
            try {
                const auto compiled = co_await cache.compiledRules();
                outcomes[index].value = compiled.blockEverything ? 1 : 0;
                lists.push_back(compiled.blockEverything);
            } catch (const std::exception& error) {
                outcomes[index].error = error.what();
            }
            ++outcomes[index].resumptions;
        };
        asio::co_spawn(main.executor(), std::move(body), asio::detached);
        main.runUntilIdle();
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    ScriptedContentRuleListStore store;
    CompiledRulesCache cache{main.executor(), [this] { return ContentRules::compile(&store); }, clock.sleep()};
    std::vector<std::shared_ptr<const ContentRuleList>> lists;
};

TEST_F(CompiledRulesCacheTest, TwoLoadsShareOneCompilation) {
    store.holdsCompiles = true;
    std::vector<Outcome> outcomes;
    ask(outcomes);
    ask(outcomes);
    store.releaseHeld();  // "block"
    main.runUntilIdle();
    store.releaseHeld();  // "images"
    main.runUntilIdle();
    ASSERT_EQ(lists.size(), 2U);
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(store.compiles.size(), 2U);

    ask(outcomes);  // after success: at once, nothing asked of the store
    EXPECT_EQ(outcomes[2].value, 1);
    EXPECT_EQ(store.lookUps.size(), 2U);
}

TEST_F(CompiledRulesCacheTest, FailureFailsEveryWaiterAndTheNextCallCompilesAgain) {
    store.holdsCompiles = true;
    store.refuse = [](const std::string&) { return std::make_exception_ptr(std::runtime_error("rejected")); };
    std::vector<Outcome> outcomes;
    ask(outcomes);
    ask(outcomes);
    store.releaseHeld();
    main.runUntilIdle();
    EXPECT_EQ(outcomes[0].error, "rejected");
    EXPECT_EQ(outcomes[1].error, "rejected");
    EXPECT_FALSE(cache.hasCompilation());

    store.refuse = nullptr;
    store.holdsCompiles = false;
    ask(outcomes);
    EXPECT_EQ(outcomes[2].value, 1);
    EXPECT_EQ(store.compiles.size(), 3U);  // the failed "block", then both lists
    clock.advance(20s);
    main.runUntilIdle();
}

TEST_F(CompiledRulesCacheTest, TimeoutFailsWaitersAndALaterAttemptFindsTheLateLists) {
    store.holdsCompiles = true;
    std::vector<Outcome> outcomes;
    ask(outcomes);
    clock.advance(20s);
    EXPECT_EQ(outcomes[0].error, "Compiling the content rule lists did not finish within 20.0 seconds");
    EXPECT_FALSE(cache.hasCompilation());

    // The late compilation still lands in the store; the next attempt looks "block" up.
    store.releaseHeld();
    main.runUntilIdle();
    store.releaseHeld();
    main.runUntilIdle();
    store.holdsCompiles = false;
    store.compiles.clear();
    ask(outcomes);
    EXPECT_EQ(outcomes[1].value, 1);
    EXPECT_TRUE(store.compiles.empty());
    clock.advance(20s);
    main.runUntilIdle();
}

}  // namespace
}  // namespace velmo
