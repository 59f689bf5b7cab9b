// What archiving a folded section of 100,000 threads costs the main executor: the command, the
// task that hands the ids to the action service, and nothing in between that blocks. It should
// stay under 100 ms in all; the ids are gathered on the blocking pool, whose time is shown apart.
// Median of 11 rounds. Run by hand from the build folder; the exit status says whether the bound
// held.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "tools/bench/bench_inbox_model.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo::bench_archive_section {
namespace {

using BenchClock = std::chrono::steady_clock;
using Date = ThreadSummary::Date;

constexpr int kRounds = 11;
constexpr ThreadSlice::Index kThreads = 100'000;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Threads built row by row, as the store's sections give them, with a sender and a preview.
ThreadSection section(StackKind stack, ThreadSlice::Index count, Date now) {
    return ThreadSection{
        ThreadSection::ID::stack(stack), "",
        ThreadSlice(
            count, [now](ThreadSlice::Index i) { return now - i * std::chrono::minutes(2); },
            [now, stack](ThreadSlice::Index i) {
                ThreadSummary thread;
                thread.id = {"account-1", std::to_string(static_cast<int>(stack)) + "-" + std::to_string(i)};
                thread.subject = "Quarterly numbers, round " + std::to_string(i);
                thread.snippet = "Here are the figures we talked about on Tuesday, with the notes.";
                thread.participants = {Participant{"Ann Example", "ann@example.com"}};
                thread.lastDate = now - i * std::chrono::minutes(2);
                return thread;
            })};
}

struct Round {
    double mainMilliseconds = 0;  // handlers run on the main executor, the command included
    double longestStep = 0;       // the longest single one of them
    double totalMilliseconds = 0;  // until the service has the ids
};

Round archiveOnce(Date now, const Calendar& calendar) {
    ManualMainExecutor main;
    auto model = makeBenchInboxModel(main, now, calendar);
    auto service = std::make_shared<ScriptedThreadActions>();
    model->triageModel.actions = service;
    const auto folded = ThreadSection::ID::stack(StackKind::fyi);
    model->collapsed.set({folded});
    model->sections.set({section(StackKind::mustSee, 10, now), section(StackKind::fyi, kThreads, now)});
    model->rebuildLayout();

    Round round;
    const auto start = BenchClock::now();
    model->triageModel.archiveSection(1);
    round.mainMilliseconds = round.longestStep = millisecondsSince(start);
    // Runs the main executor's handlers one at a time, timing each, until the service is asked.
    auto& context = main.context();
    context.restart();
    while (service->calls.empty()) {
        const auto step = BenchClock::now();
        if (context.poll_one() == 0) {
            context.restart();
            continue;
        }
        const double spent = millisecondsSince(step);
        round.mainMilliseconds += spent;
        round.longestStep = std::max(round.longestStep, spent);
    }
    round.totalMilliseconds = millisecondsSince(start);
    if (service->calls.front().threads.size() != static_cast<std::size_t>(kThreads)) {
        std::printf("the service was asked for %zu threads\n", service->calls.front().threads.size());
        round.mainMilliseconds = 1e9;
    }
    service->finishAll();
    model.reset();
    main.runUntilNoWork();
    return round;
}

}  // namespace

int benchMain(int, char**) {
    const Calendar calendar = *Calendar::gregorian("America/New_York", "en_US");
    const Date now = *calendar.dateFrom({2024, 3, 21, 10, 0, 0});
    std::vector<double> mainTimes;
    std::vector<double> longest;
    std::vector<double> totals;
    for (int i = 0; i < kRounds; ++i) {
        const Round round = archiveOnce(now, calendar);
        mainTimes.push_back(round.mainMilliseconds);
        longest.push_back(round.longestStep);
        totals.push_back(round.totalMilliseconds);
    }
    const double onMain = median(mainTimes);
    std::printf("archiving a folded section of 100,000 threads: main executor %.3f ms (longest step %.3f ms), "
                "ids with the service after %.3f ms (median of %d)\n",
                onMain, median(longest), median(totals), kRounds);
    const bool within = onMain < 100.0;
    std::printf("main executor under 100 ms: %s\n", within ? "yes" : "NO");
    return within ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_archive_section", benchMain};

}  // namespace velmo::bench_archive_section
