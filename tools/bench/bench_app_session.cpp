// The session built as a launch with no account builds it: the accounts' check, the clipboard,
// the practice database and the 50,000-thread practice mailbox, the composer and the inbox model.
// Ten builds; the median should stay under 150 ms. Each step's share of the median build is shown.
// Run by hand from the build folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/session/app_session.hpp"

namespace velmo::bench_app_session {
namespace {

using BuildClock = std::chrono::steady_clock;

constexpr int kBuilds = 10;

struct Build {
    double milliseconds = 0;
    std::vector<AppSession::StartupStep> steps;
};

Build buildOnce(ManualMainExecutor& main) {
    AppSession::Environment environment{
        .main = main.executor(),
        .accounts = AccountsController::make(std::nullopt, {.main = main.executor()}),
        .desktopClipboard = std::make_shared<InMemoryClipboard>(),
        .defaults = std::make_shared<InMemoryUserDefaults>(),
    };
    const auto start = BuildClock::now();
    const auto session = AppSession::make(LaunchOptions{}, std::move(environment));
    Build build{std::chrono::duration<double, std::milli>(BuildClock::now() - start).count(), session->startupSteps()};
    main.runUntilIdle();
    return build;
}

}  // namespace

int benchMain(int, char**) {
    ManualMainExecutor main;
    std::vector<Build> builds;
    for (int i = 0; i < kBuilds; ++i) builds.push_back(buildOnce(main));
    std::sort(builds.begin(), builds.end(), [](const Build& a, const Build& b) { return a.milliseconds < b.milliseconds; });
    const Build& median = builds[builds.size() / 2];
    std::printf("AppSession over the 50,000-thread practice mailbox: median %.2f ms, fastest %.2f ms, slowest %.2f ms "
                "(%d builds)\n",
                median.milliseconds, builds.front().milliseconds, builds.back().milliseconds, kBuilds);
    for (const auto& step : median.steps) {
        const double ms = std::chrono::duration<double, std::milli>(step.duration).count();
        std::printf("  %-16s %8.2f ms  %5.1f %%\n", step.name.c_str(), ms, 100.0 * ms / median.milliseconds);
    }
    return 0;
}

const BenchRegistration kRegistration{"bench_app_session", benchMain};

}  // namespace velmo::bench_app_session
