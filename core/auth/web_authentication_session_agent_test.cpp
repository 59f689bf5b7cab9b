#include "core/auth/web_authentication_session_agent.hpp"

#include <gtest/gtest.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cerrno>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/loopback_browser.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

using detail::isLoopbackRedirect;
using detail::LoopbackBrowser;

const std::string kState = "c3RhdGUtb2YtdGhpcy1hdHRlbXB0LTAxMjM0NTY3ODk";
const Url kConsent = *Url::parse("https://accounts.example/o/oauth2/v2/auth?client_id=1&state=" + kState);

class WebAuthenticationSessionAgentTest : public ::testing::Test {
protected:
    // authorize() runs on the runtime's workers while the browser plays on its own threads.
    void startAuthorizing(AuthorizationSession& session, Task::Body before = {}) {
        auto outcome = std::make_shared<std::promise<Url>>();
        result = outcome->get_future();
        auto body = [&session, outcome, before]() -> asio::awaitable<void> {
            try {
                if (before) co_await before();
                outcome->set_value(co_await session.authorize(kConsent, kState));
            } catch (...) {
                outcome->set_exception(std::current_exception());
            }
        };
        task = Task::spawn(runtime.workers(), std::move(body));
    }

    std::unique_ptr<AuthorizationSession> begin(UrlOpener& opener) {
        agent.emplace(runtime.workers(), opener);
        return agent->begin(configuration);
    }

    static void expectCancelled(std::future<Url>& result) {
        try {
            result.get();
            ADD_FAILURE() << "the attempt ended with a redirect";
        } catch (const AuthError& error) {
            EXPECT_EQ(error, AuthError::cancelled());
        }
    }

    AsyncRuntime runtime{2, 1};
    OAuthClientConfiguration configuration = OAuthClientConfiguration::google("123-abc.apps.googleusercontent.com");
    std::optional<WebAuthenticationSessionAgent> agent;
    std::optional<Task> task;
    std::future<Url> result;
};

TEST_F(WebAuthenticationSessionAgentTest, ReturnsTheRedirectThatCarriesTheStateExactlyAsTheBrowserSentIt) {
    std::string redirect;
    LoopbackBrowser browser([&](const Url&) {
        return std::vector<std::string>{redirect + "?code=stale&state=an-earlier-attempt",
                                        redirect + "?state=" + kState + "&code=4%2F0Ad-x_y&scope=email+openid"};
    });
    const auto session = begin(browser.opener());
    redirect = session->redirectURI();
    EXPECT_TRUE(isLoopbackRedirect(redirect)) << redirect;
    EXPECT_NE(begin(browser.opener())->redirectURI(), redirect) << "every attempt listens on its own port";

    startAuthorizing(*session);

    EXPECT_EQ(result.get().text(), redirect + "?state=" + kState + "&code=4%2F0Ad-x_y&scope=email+openid");
    ASSERT_EQ(browser.opener().opened().size(), 1u);
    EXPECT_EQ(browser.opener().opened()[0], kConsent);
    const auto answers = browser.answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].status, 403) << "another attempt's redirect is refused, and the attempt goes on";
    EXPECT_EQ(answers[1].status, 200);
    EXPECT_EQ(detail::loopbackGet(redirect + "?state=" + kState).connectError, ECONNREFUSED);
}

TEST_F(WebAuthenticationSessionAgentTest, ABrowserThatCannotBeOpenedEndsTheAttemptCancelled) {
    ScriptedUrlOpener opener([](const Url&) { throw std::runtime_error("no browser"); });
    const auto session = begin(opener);

    startAuthorizing(*session);

    expectCancelled(result);
    EXPECT_EQ(detail::loopbackGet(session->redirectURI() + "?state=" + kState).connectError, ECONNREFUSED);
}

TEST_F(WebAuthenticationSessionAgentTest, CancellingTheCallerClosesTheWayBack) {
    ScriptedUrlOpener opener;  // the user looks at the consent page and does nothing
    const auto session = begin(opener);
    startAuthorizing(*session);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    task->cancel();

    expectCancelled(result);
    EXPECT_EQ(opener.opened().size(), 1u);
    EXPECT_EQ(detail::loopbackGet(session->redirectURI() + "?state=" + kState).connectError, ECONNREFUSED);
}

TEST_F(WebAuthenticationSessionAgentTest, ACallerCancelledBeforehandOpensNoBrowser) {
    ScriptedUrlOpener opener;
    const auto session = begin(opener);
    auto timer = std::make_shared<asio::steady_timer>(runtime.workers(), asio::steady_timer::time_point::max());
    // The caller goes on after its cancellation, as a coroutine that does not throw on it may.
    auto cancelledWait = [timer]() -> asio::awaitable<void> {
        co_await asio::this_coro::throw_if_cancelled(false);
        try {
            co_await timer->async_wait(asio::use_awaitable);
        } catch (const std::system_error&) {
        }
    };
    startAuthorizing(*session, cancelledWait);

    task->cancel();

    expectCancelled(result);
    EXPECT_TRUE(opener.opened().empty());
}

TEST_F(WebAuthenticationSessionAgentTest, LogsNeitherTheConsentAddressNorTheRedirect) {
    LogCapture log;
    std::string redirect;
    LoopbackBrowser browser(
        [&](const Url&) { return std::vector<std::string>{redirect + "?code=secret-code&state=" + kState}; });
    const auto session = begin(browser.opener());
    redirect = session->redirectURI();

    startAuthorizing(*session);
    result.get();
    browser.finish();

    ASSERT_FALSE(log.messages().empty());
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find(kState), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
        EXPECT_EQ(line.find("client_id"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace velmo
