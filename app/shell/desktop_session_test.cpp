/*
 * Checks which sessions may write to the real desktop clipboard. Each test first puts a known text
 * there, copies through a session built on `desktopSessionEnvironment`, and reads the desktop
 * back. A scenario run must leave the text alone unless the check variable is "1", while a plain
 * run replaces it.
 */
#include "app/shell/desktop_session.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gtk/desktop_clipboard_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/system_clipboard.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/notifications/login_code_clipboard.hpp"

namespace velmo {
namespace {

struct DesktopSessionTest : ::testing::Test {
    GtkStarted gtk;
    ManualMainExecutor main;

    // `AddressCopy` keeps its clipboard in static state, so it is cleared here and does not carry
    // over to the next test.
    ~DesktopSessionTest() override {
        main.runUntilIdle();
        AddressCopy::setClipboard(nullptr);
    }

    std::shared_ptr<AppSession> launch(const std::vector<std::string>& arguments) {
        auto environment = desktopSessionEnvironment(main.executor(), {});
        environment.accounts = AccountsController::make(std::nullopt, {.main = main.executor()});
        // Kept in memory, so a run neither reads nor changes stored defaults.
        environment.defaults = std::make_shared<InMemoryUserDefaults>();
        return AppSession::make(LaunchOptions::read(parseLaunchArguments(arguments)), std::move(environment));
    }
};

TEST_F(DesktopSessionTest, AScenarioRunLeavesTheDesktopClipboardAndAPlainRunCopiesThere) {
    const std::string hint(LoginCodeClipboard::passwordManagerHintType);
    SystemClipboard().setText("the user's own");

    {
        const auto scenario = launch({"--scenario=small"});
        ASSERT_TRUE(scenario->options().keepsOffUserData);
        LoginCodeClipboard::copy("123456", *scenario->clipboard());
        AddressCopy::copy("ann@example.com");
        // The first text still being there shows that neither the code nor the address got
        // through; the missing hint type shows the same for the code's marker.
        EXPECT_EQ(desktopText(), "the user's own");
        EXPECT_EQ(desktopBytes(hint), std::nullopt);
    }

    const auto plain = launch({});
    LoginCodeClipboard::copy("123456", *plain->clipboard());
    EXPECT_EQ(desktopText(), "123456");
    EXPECT_EQ(desktopBytes(hint), LoginCodeClipboard::passwordManagerHintSecret);
}

// The window checks' seam: only "1" sends a scenario run's copies, with the code's markers, to the
// desktop.
TEST_F(DesktopSessionTest, OnlyTheCheckVariableSendsAScenarioRunsCopiesToTheDesktop) {
    const std::string hint(LoginCodeClipboard::passwordManagerHintType);
    const struct {
        std::optional<std::string> value;
        bool reachesDesktop;
    } cases[] = {{"1", true}, {"0", false}, {"yes", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("unset"));
        // Written anew for each row: the "1" row leaves "482913" behind, which would make the "0"
        // row fail.
        SystemClipboard().setText("the user's own");
        // Has to be set before `launch`, because the variable is read once, while the environment
        // is being built.
        const SessionVariable variable("VELMO_DESKTOP_CLIPBOARD", c.value);
        const auto scenario = launch({"--scenario=small"});
        ASSERT_TRUE(scenario->options().keepsOffUserData);
        LoginCodeClipboard::copy("482913", *scenario->clipboard());
        EXPECT_EQ(desktopText(), c.reachesDesktop ? "482913" : "the user's own");
        // Held as an optional so that one comparison covers both outcomes: the marker's bytes, or
        // no such type on the clipboard.
        const std::optional<std::string> secret(LoginCodeClipboard::passwordManagerHintSecret);
        EXPECT_EQ(desktopBytes(hint), c.reachesDesktop ? secret : std::nullopt);
    }
}

}  // namespace
}  // namespace velmo
