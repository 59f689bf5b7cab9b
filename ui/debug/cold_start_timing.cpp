/*
 * Measures the time from process start to the first drawn thread row and reports it once. The free
 * functions forward to one shared object, which keeps the interval, the thread count and the
 * queued work until noteFirstRowDrawn uses them. An interval begun or a count noted after that
 * call no longer reaches the report.
 */
#include "ui/debug/cold_start_timing.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "core/store/signposts.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/process/process_times.hpp"

namespace velmo {

ColdStartTiming::ColdStartTiming(Environment environment, Signposter& signposter)
    : environment_(std::move(environment)), signposter_(signposter) {}

ColdStartTiming& ColdStartTiming::shared() {
    static ColdStartTiming timing(
        Environment{
            [] { return bootClockNow(); },
            [] { return processStartTime(); },
            [](std::string_view text, std::string_view name) { writeDiagnosticsFile(text, name); },
        },
        Signposts::signposter());
    return timing;
}

void ColdStartTiming::beginInterval() {
    interval_ = signposter_.beginInterval("ColdStart");
}

void ColdStartTiming::noteRowsLoaded(int threadCount) {
    threadCount_ = threadCount;
    signposter_.emitEvent("RowsLoaded");
}

void ColdStartTiming::afterFirstRowDrawn(std::function<void()> work) {
    if (done_) {
        work();
        return;
    }
    afterFirstRow_.push_back(std::move(work));
}

void ColdStartTiming::noteFirstRowDrawn() {
    // The flag is set before the work runs, so work that calls afterFirstRowDrawn again is run at
    // once and does not grow the list being walked.
    if (std::exchange(done_, true)) return;
    for (auto& work : std::exchange(afterFirstRow_, {})) work();
    // The queued work has already run, so its time counts in the interval and in the figure below.
    if (interval_) signposter_.endInterval("ColdStart", *interval_);
    const auto start = environment_.processStart();
    // Without a start time there is nothing to subtract from, so neither the log line nor the file
    // is made.
    if (!start) return;
    const double milliseconds = std::chrono::duration<double, std::milli>(environment_.now() - *start).count();
    char line[128];
    std::snprintf(line, sizeof line, "cold start to first thread row: %.0f ms, %d threads", milliseconds, threadCount_);
    static const Logger log("velmo", "Budgets");
    log.notice("%{public}s", std::string_view(line));
    environment_.writeFile(line, "velmo-coldstart.txt");
}

void beginColdStartInterval() {
    ColdStartTiming::shared().beginInterval();
}
void noteRowsLoaded(int threadCount) {
    ColdStartTiming::shared().noteRowsLoaded(threadCount);
}
void noteFirstRowDrawn() {
    ColdStartTiming::shared().noteFirstRowDrawn();
}
void afterFirstRowDrawn(std::function<void()> work) {
    ColdStartTiming::shared().afterFirstRowDrawn(std::move(work));
}

}  // namespace velmo
