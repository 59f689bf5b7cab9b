// One two-line thread row with search matches, three space chips and a shown login-code chip,
// drawn into its texture again and again, as a row that keeps changing would be. Prints the median
// and the 99th percentile of one draw at scales 1 and 2 against the 0.3 ms and 1 ms budgets, then
// draws 10,000 times in a row and prints how far the resident memory grew. Single-threaded; needs
// a display for GTK (run_under_xvfb). Run by hand from a release build folder: bench_thread_row
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include <gtkmm/init.h>

#include "app/threadlist/thread_row_view.hpp"
#include "platform/calendar/calendar.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/design/layout.hpp"

namespace velmo::bench_thread_row {
namespace {

using RowBenchClock = std::chrono::steady_clock;

constexpr int kBenchWarmUp = 200;
constexpr int kBenchDraws = 2000;
constexpr int kBenchLongRun = 10000;
constexpr double kBenchMedianBudget = 0.3;
constexpr double kBenchTailBudget = 1.0;

ThreadRowPresentation benchPresentation(ThreadRowPresentation::Date now) {
    const Calendar calendar = *Calendar::gregorian("America/New_York", "en_US");
    ThreadSummary thread;
    thread.id = {"a1", "t1"};
    thread.subject = "Quarterly budget review and the spring offsite plans";
    thread.snippet = "Here is the budget we talked about on Monday, with the venue costs";
    thread.participants = {{"Ann Lee", "ann@x.org"}, {"Bob Stone", "bob@x.org"}};
    thread.lastDate = now - std::chrono::hours(2);
    thread.messageCount = 4;
    const RowTimeFormatter time(now, calendar, *Locale::named("en_US"));
    ThreadRowPresentation presentation(thread, {}, time, std::nullopt, {}, {});
    presentation.includesMe = true;
    presentation.messageCount = 4;
    presentation.isUnread = true;
    presentation.hasAttachment = true;
    presentation.spaceChips = {"Work", "Finance", "Trips"};
    presentation.senderMatches = {{0, 3}};
    presentation.subjectMatches = {{10, 16}};
    presentation.snippetMatches = {{12, 18}};
    presentation.loginCode = "482913";
    presentation.loginCodeExpiry = now + std::chrono::minutes(10);
    return presentation;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

}  // namespace

int benchMain(int, char**) {
    gtk_init();
    Gtk::init_gtkmm_internals();
    const auto now = std::chrono::system_clock::now();
    bool within = true;
    for (const double scale : {1.0, 2.0}) {
        ThreadRowCanvas::Environment environment;
        environment.now = [now] { return now; };
        environment.drawn = [] {};
        ThreadRowCanvas row(environment);
        row.setPresentation(benchPresentation(now));
        row.setHovered(true);
        row.setScale(scale);
        row.setSize({420, Layout::rowHeight});
        for (int k = 0; k < kBenchWarmUp; ++k) {
            row.markDirty();
            row.render();
        }
        std::vector<double> times;
        times.reserve(kBenchDraws);
        for (int k = 0; k < kBenchDraws; ++k) {
            row.markDirty();
            const auto start = RowBenchClock::now();
            row.render();
            times.push_back(std::chrono::duration<double, std::milli>(RowBenchClock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const double tail = times[times.size() * 99 / 100];
        within = within && median < kBenchMedianBudget && tail < kBenchTailBudget;
        std::printf("scale %.0f: median %.3f ms (budget %.1f), p99 %.3f ms (budget %.1f)\n", scale, median,
                    kBenchMedianBudget, tail, kBenchTailBudget);
        if (scale == 2.0) {
            const long before = residentKilobytes();
            for (int k = 0; k < kBenchLongRun; ++k) {
                row.markDirty();
                row.render();
            }
            const long after = residentKilobytes();
            std::printf("%d draws: resident memory %ld kB -> %ld kB (%+ld kB)\n", kBenchLongRun, before, after,
                        after - before);
        }
    }
    std::printf("%s\n", within ? "within budget" : "OVER BUDGET");
    return within ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_thread_row", benchMain};

}  // namespace velmo::bench_thread_row
