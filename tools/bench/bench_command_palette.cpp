// What one keystroke in the open palette costs, from the query's setter to the new sections, the
// highlight and the announcement: the session over the 50,000-thread practice mailbox with every
// provider it registers, ten queries typed a character at a time and deleted again. Printed: the
// median and the 95th percentile per keystroke in the calling thread's CPU time (the aim is a 95th
// percentile under 16 ms, one frame), the number of commands collected, and beside them a
// reference measured in the same run: collecting the commands alone, without ranking. Run by hand
// from the build folder.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/process/process_times.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"

namespace velmo::bench_command_palette {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 5;

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double millisecondsSince(std::uint64_t start) {
    return static_cast<double>(threadCPUTimeNanoseconds() - start) / 1e6;
}

}  // namespace

int benchMain(int, char**) {
    ManualMainExecutor main;
    AppSession::Environment environment{
        .main = main.executor(),
        .accounts = AccountsController::make(std::nullopt, {.main = main.executor()}),
        .desktopClipboard = std::make_shared<InMemoryClipboard>(),
        .defaults = std::make_shared<InMemoryUserDefaults>(),
    };
    auto session = AppSession::make(LaunchOptions{}, std::move(environment));
    const auto inbox = session->model.get();
    inbox->start();
    const bool shown = main.runUntil(
        [&] { return !inbox->sidebar->accounts.empty() && inbox->content() == ListContent::threads(); }, 60s);
    if (!shown) {
        std::fprintf(stderr, "The practice mailbox did not show its threads\n");
        return 1;
    }
    const auto palette = session->palette.get();
    std::size_t announcements = 0;
    palette->announce = [&announcements](const std::string&) { ++announcements; };
    palette->open();
    const std::size_t commandCount = session->commandRegistry()->commands(inbox->commandContext()).size();

    const std::vector<std::string> queries{"archive",   "new mail", "work",          "mark read", "lisbon",
                                           "snz",       "go fyi",   "sign in again", "settings",  "rmv atelier"};
    std::vector<double> keystrokes;
    std::vector<double> collecting;
    std::size_t rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& query : queries) {
            std::vector<std::string> steps;
            for (std::size_t typed = 1; typed <= query.size(); ++typed) steps.push_back(query.substr(0, typed));
            for (std::size_t left = query.size(); left-- > 0;) steps.push_back(query.substr(0, left));
            for (const std::string& text : steps) {
                const std::uint64_t start = threadCPUTimeNanoseconds();
                palette->query.set(text);
                keystrokes.push_back(millisecondsSince(start));
                rows += palette->allCommands().size();

                const std::uint64_t reference = threadCPUTimeNanoseconds();
                rows += session->commandRegistry()->commands(inbox->commandContext()).size();
                collecting.push_back(millisecondsSince(reference));
            }
        }
    }
    std::printf("command palette over the practice session: %zu commands from %zu spaces and %zu accounts, "
                "%zu keystrokes\n",
                commandCount, inbox->sidebar->spaces.size(), inbox->sidebar->accounts.size(), keystrokes.size());
    std::printf("  per keystroke, setter to sections and announcement: p50 %.3f ms, p95 %.3f ms "
                "(aim: p95 under 16 ms)\n",
                percentile(keystrokes, 0.5), percentile(keystrokes, 0.95));
    std::printf("  reference, collecting the commands alone: p50 %.3f ms, p95 %.3f ms\n", percentile(collecting, 0.5),
                percentile(collecting, 0.95));
    std::printf("  (%zu rows listed, %zu announcements)\n", rows, announcements);
    palette->close();
    session.reset();
    // The practice source's own tasks keep running; only what is ready now is let finish.
    main.runUntilIdle();
    return 0;
}

const BenchRegistration kRegistration{"bench_command_palette", benchMain};

}  // namespace velmo::bench_command_palette
