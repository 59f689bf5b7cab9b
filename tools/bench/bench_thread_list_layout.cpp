// What the thread list costs as it is rebuilt and drawn. Building a layout asks a few dates per
// section through binary searches, so 100,000 threads per section should cost at most twice what
// 1,000 do (the reference, measured in the same run). Each drawn row formats its time, which
// should stay under 10 microseconds a call: the formatter's locale formats are made once, when
// the formatter is, never per row. The making of a formatter is shown beside it. Median of 201
// rounds each. Run by hand from the build folder; the exit status says whether both bounds held.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/listlayout/row_time_formatter.hpp"
#include "ui/listlayout/thread_list_layout.hpp"

namespace velmo::bench_thread_list_layout {
namespace {

using BenchClock = std::chrono::steady_clock;
using Date = ThreadSummary::Date;

constexpr int kRounds = 201;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The three stacks and the later section, each of `count` threads two minutes apart, newest
// first, dated through the slice's date function as the store's sections are.
std::vector<ThreadSection> sections(ThreadSlice::Index count, Date now) {
    std::vector<ThreadSection> made;
    const ThreadSection::ID ids[] = {ThreadSection::ID::stack(StackKind::mustSee), ThreadSection::ID::stack(StackKind::fyi),
                                     ThreadSection::ID::stack(StackKind::low), ThreadSection::ID::later()};
    for (const auto& id : ids) {
        made.push_back(ThreadSection{
            id, "",
            ThreadSlice(
                count, [now](ThreadSlice::Index i) { return now - i * std::chrono::minutes(2); },
                [now](ThreadSlice::Index i) {
                    ThreadSummary thread;
                    thread.lastDate = now - i * std::chrono::minutes(2);
                    return thread;
                })});
    }
    return made;
}

// Microseconds of one layout build, median of the rounds.
double layoutMicroseconds(ThreadSlice::Index count, Date now, const Calendar& calendar) {
    const auto made = sections(count, now);
    std::vector<double> times;
    std::int64_t rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        const ThreadListLayout layout(made, {}, ThreadListLayout::Footer::end(), now, calendar);
        rows += layout.count();
        times.push_back(std::chrono::duration<double, std::micro>(BenchClock::now() - start).count());
    }
    std::printf("layout of 4 sections of %lld threads: median %.1f us (%lld rows)\n", static_cast<long long>(count),
                median(times), static_cast<long long>(rows / kRounds));
    return median(times);
}

}  // namespace

int benchMain(int, char**) {
    const Calendar calendar = *Calendar::gregorian("America/New_York", "en_US");
    const Locale locale = *Locale::named("en_US");
    const Date now = *calendar.dateFrom({2024, 3, 21, 10, 0, 0});

    const double small = layoutMicroseconds(1'000, now, calendar);
    const double large = layoutMicroseconds(100'000, now, calendar);
    const bool layoutHolds = large <= 2 * small;
    std::printf("100,000 against 1,000 threads: %.2fx (at most 2x: %s)\n", large / small, layoutHolds ? "yes" : "NO");

    std::vector<double> making;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        const RowTimeFormatter formatter(now, calendar, locale);
        making.push_back(std::chrono::duration<double, std::micro>(BenchClock::now() - start).count());
    }
    std::printf("making a row time formatter: median %.1f us\n", median(making));

    // Dates over every text the row shows: minutes, today's time, weekdays, this year, last year.
    const RowTimeFormatter formatter(now, calendar, locale);
    std::vector<Date> dates;
    for (int i = 0; i < 1'000; ++i) dates.push_back(now - i * std::chrono::minutes(13) * (1 + i % 50));
    std::vector<double> perCall;
    std::size_t characters = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        for (const Date date : dates) characters += formatter.string(date).size();
        perCall.push_back(std::chrono::duration<double, std::micro>(BenchClock::now() - start).count() /
                          static_cast<double>(dates.size()));
    }
    const double call = median(perCall);
    const bool formatHolds = call < 10;
    std::printf("RowTimeFormatter::string: median %.2f us a call (under 10 us: %s; %zu characters a round)\n", call,
                formatHolds ? "yes" : "NO", characters / kRounds);
    return layoutHolds && formatHolds ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_thread_list_layout", benchMain};

}  // namespace velmo::bench_thread_list_layout
