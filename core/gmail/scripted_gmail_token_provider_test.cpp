#include "core/gmail/scripted_gmail_token_provider.hpp"

#include <gtest/gtest.h>

#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

template <class T>
T scriptedGmailTokenProviderRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

TEST(ScriptedGmailTokenProvider, RefreshesThroughItsScriptThenAsksForASignIn) {
    ScriptedGmailTokenProvider tokens(std::string("t1"), {std::string("t2")});
    EXPECT_EQ(scriptedGmailTokenProviderRun(tokens.accessToken()), "t1");
    EXPECT_EQ(scriptedGmailTokenProviderRun(tokens.refreshAccessToken("t1")), "t2");
    EXPECT_EQ(scriptedGmailTokenProviderRun(tokens.accessToken()), "t2");
    EXPECT_THROW(scriptedGmailTokenProviderRun(tokens.refreshAccessToken("t2")), GmailTokenProviderError);
    EXPECT_EQ(tokens.rejected(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(tokens.accessCount(), 2);
}

TEST(ScriptedGmailTokenProvider, ThrowsTheScriptedFailureUnchanged) {
    ScriptedGmailTokenProvider tokens(std::make_exception_ptr(GmailTokenProviderError::reauthRequired()));
    try {
        (void)scriptedGmailTokenProviderRun(tokens.accessToken());
        FAIL() << "no error";
    } catch (const GmailTokenProviderError& error) {
        EXPECT_EQ(error, GmailTokenProviderError::reauthRequired());
    }
}

}  // namespace
}  // namespace velmo
