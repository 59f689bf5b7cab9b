/*
 * Runs the stored microphone permission against in-memory defaults and a coroutine that plays the
 * user's prompt, counting how often that prompt runs. The answer lives under one defaults key, so
 * two objects over the same defaults see the same answer. The tests cover the first question and
 * its reuse, a null prompt beside an unusable stored value, and four requests in flight together.
 */
#include "core/dictation/consent_microphone_access.hpp"

#include <gtest/gtest.h>

#include <asio/strand.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/async/async_runtime.hpp"
#include "platform/async/clock.hpp"
#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(ConsentMicrophoneAccess, AsksOnceAndKeepsTheAnswer) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        std::atomic<int> asked{0};
        // The prompt captures the counter and the answer by reference; both outlive its run,
        // because blockOn waits for the request inside this scope.
        ConsentMicrophoneAccess access(defaults, [&]() -> asio::awaitable<bool> {
            ++asked;
            co_return answer;
        });
        EXPECT_EQ(access.status(), MicrophoneStatus::undetermined);
        EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), access.requestAccess()), answer);
        EXPECT_EQ(access.status(), answer ? MicrophoneStatus::granted : MicrophoneStatus::denied);
        EXPECT_EQ(defaults->value("dictation.microphone"), nlohmann::json(answer));
        EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), access.requestAccess()), answer);
        // A later run reads the stored answer without asking.
        ConsentMicrophoneAccess later(defaults, nullptr);
        EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), later.requestAccess()), answer);
        EXPECT_EQ(asked, 1);
    }
}

TEST(ConsentMicrophoneAccess, WithoutAPromptOrAnAnswerItIsUndeterminedAndRefuses) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    // A stored string is not a boolean, so it counts as no answer. With a null prompt the request
    // then returns false and leaves the string as it was.
    defaults->setValue("dictation.microphone", "yes");
    ConsentMicrophoneAccess access(defaults, nullptr);
    EXPECT_EQ(access.status(), MicrophoneStatus::undetermined);
    EXPECT_FALSE(blockOn(AsyncRuntime::shared().workers(), access.requestAccess()));
    EXPECT_EQ(defaults->value("dictation.microphone"), nlohmann::json("yes"));
}

TEST(ConsentMicrophoneAccess, RequestsAtTheSameTimeShareOnePrompt) {
    AsyncRuntime runtime(4, 1);
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    std::atomic<int> asked{0};
    ConsentMicrophoneAccess access(defaults, [&]() -> asio::awaitable<bool> {
        ++asked;
        // The user takes a while; the other requests arrive meanwhile.
        co_await systemSleep()(50ms);
        co_return true;
    });
    std::vector<std::future<bool>> requests;
    for (int index = 0; index < 4; ++index) {
        requests.push_back(std::async(std::launch::async, [&] {
            // Each thread drives its request on a strand of its own over the one pool, so the four
            // can overlap and the sharing has to come from the access object.
            return blockOn(asio::make_strand(runtime.workers()), access.requestAccess());
        }));
    }
    for (auto& request : requests) EXPECT_TRUE(request.get());
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace velmo
