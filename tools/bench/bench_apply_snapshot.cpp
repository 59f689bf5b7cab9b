// What the inbox model costs to take one list snapshot: storing the sections, the layout's
// rebuild, the selection carried over and the announcement checks. It should take at most 2 ms
// (median) with 100,000 threads per section, and at most twice what 1,000 threads take, measured
// in the same run: the rebuild asks a few dates per section, never every row. Median of 101
// rounds each. Run by hand from the build folder; the exit status says whether both bounds held.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "tools/bench/bench_inbox_model.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo::bench_apply_snapshot {
namespace {

using BenchClock = std::chrono::steady_clock;
using Date = ThreadSummary::Date;

constexpr int kRounds = 101;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The three stacks, each of `count` threads two minutes apart, dated through the date function
// as the store's sections are.
std::vector<ThreadSection> sections(ThreadSlice::Index count, Date now) {
    std::vector<ThreadSection> made;
    for (const auto stack : {StackKind::mustSee, StackKind::fyi, StackKind::low}) {
        made.push_back(ThreadSection{
            ThreadSection::ID::stack(stack), "",
            ThreadSlice(
                count, [now](ThreadSlice::Index i) { return now - i * std::chrono::minutes(2); },
                [now, stack](ThreadSlice::Index i) {
                    ThreadSummary thread;
                    thread.id = {"a", std::to_string(static_cast<int>(stack)) + "-" + std::to_string(i)};
                    thread.lastDate = now - i * std::chrono::minutes(2);
                    return thread;
                })});
    }
    return made;
}

// Milliseconds of one applied snapshot, median of the rounds, with the first thread selected.
double applyMilliseconds(ThreadSlice::Index count, Date now, const Calendar& calendar) {
    ManualMainExecutor main;
    auto model = makeBenchInboxModel(main, now, calendar);
    model->announce = [](const std::string&) {};
    const auto made = sections(count, now);
    model->applyListSnapshot(ThreadListSnapshot{model->query.get(), made, ListPhase::ready(false)});
    model->selectedRow.set(model->layout->firstThreadRow());
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        ThreadListSnapshot snapshot{model->query.get(), made, ListPhase::ready(round % 2 == 0)};
        const auto start = BenchClock::now();
        model->applyListSnapshot(std::move(snapshot));
        times.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    }
    std::printf("applying a snapshot of 3 sections of %lld threads: median %.3f ms\n",
                static_cast<long long>(count), median(times));
    model.reset();
    main.runUntilNoWork();
    return median(times);
}

}  // namespace

int benchMain(int, char**) {
    const Calendar calendar = *Calendar::gregorian("America/New_York", "en_US");
    const Date now = *calendar.dateFrom({2024, 3, 21, 10, 0, 0});
    const double small = applyMilliseconds(1'000, now, calendar);
    const double large = applyMilliseconds(100'000, now, calendar);
    const bool withinTime = large <= 2.0;
    const bool withinRatio = large <= 2 * small;
    std::printf("at most 2 ms: %s; 100,000 against 1,000 threads: %.2fx (at most 2x: %s)\n", withinTime ? "yes" : "NO",
                large / small, withinRatio ? "yes" : "NO");
    return withinTime && withinRatio ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_apply_snapshot", benchMain};

}  // namespace velmo::bench_apply_snapshot
