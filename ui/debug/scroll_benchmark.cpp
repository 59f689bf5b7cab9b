/*
 * Scrolls a list by itself through fixed phases and reports how well the main thread kept up.
 * `run` puts the one instance into a process-wide slot and schedules `start`, which takes the
 * first baselines and hands the host a callback for every frame. Each frame goes to `step`, which
 * samples, scrolls and, once a phase's time is up, lets `endPhase` write a report line and reset
 * the samples. The run ends in `finish` or, if the list goes away, in `abandon`; both release the
 * hold and empty the slot.
 */
#include "ui/debug/scroll_benchmark.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/process/process_times.hpp"

namespace velmo {
namespace {

const Logger& benchmarkLog() {
    static const Logger log("velmo", "ScrollBenchmark");
    return log;
}

// The run in progress: it keeps the benchmark alive and refuses a second start.
std::shared_ptr<ScrollBenchmark>& runningBenchmark() {
    static std::shared_ptr<ScrollBenchmark> running;
    return running;
}

// The element at ⌊p·n⌋ of the sorted samples (the last one at most); 0 without samples.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(std::floor(p * static_cast<double>(sorted.size())));
    // Five samples at 0.5 give index 2, the third; at 0.95 they give 4, the fifth. The bound
    // matters for p = 1, which would point past the end.
    return sorted[std::min(sorted.size() - 1, index)];
}

}  // namespace

bool ScrollBenchmark::run(Host host, std::int64_t rows) {
    auto& running = runningBenchmark();
    if (running) return false;
    // The slot is filled before any work is scheduled, so a second `run` is refused during the
    // start delay too.
    running = std::make_shared<ScrollBenchmark>(std::move(host), rows);
    // The callbacks hold weak references: the host is a member of the benchmark, and a strong one
    // kept inside it could form a cycle.
    const std::weak_ptr<ScrollBenchmark> weak = running;
    running->host_.after(kStartDelay, [weak] {
        if (const auto self = weak.lock()) self->start();
    });
    return true;
}

bool ScrollBenchmark::isRunning() noexcept { return static_cast<bool>(runningBenchmark()); }

ScrollBenchmark::ScrollBenchmark(Host host, std::int64_t rows) : host_(std::move(host)), rows_(rows) {
    if (!host_.threadCPU) host_.threadCPU = [] { return static_cast<double>(threadCPUTimeNanoseconds()) / 1e9; };
    if (!host_.now) host_.now = [] { return monotonicSeconds(); };
}

void ScrollBenchmark::start() {
    // Held only now, so the start delay passes without the hold.
    if (host_.hold) host_.hold();
    const auto geometry = host_.geometry();
    char header[160];
    // Sizes are cut, not rounded (400.7 prints as 400), and a list without geometry prints as 0 x
    // 0.
    std::snprintf(header, sizeof header, "Scroll benchmark, %lld rows, list %lld x %lld pt", static_cast<long long>(rows_),
                  static_cast<long long>(geometry ? std::trunc(geometry->viewWidth) : 0),
                  static_cast<long long>(geometry ? std::trunc(geometry->viewHeight) : 0));
    report_.emplace_back(header);
    phaseStart_ = host_.now();
    // The counters run on across phases, so each phase reports the difference from the values
    // noted at its start.
    const Counters counters = host_.counters();
    rowDrawsAtPhaseStart_ = counters.rendered;
    rowsMadeAtPhaseStart_ = counters.rowsMade;
    const std::weak_ptr<ScrollBenchmark> weak = runningBenchmark();
    host_.startFrames(
        [weak](const Frame& frame) {
            // Held here: the last frame's finish drops the process's reference.
            const auto self = weak.lock();
            return self && self->step(frame);
        },
        [weak] {
            if (const auto self = weak.lock()) self->abandon();
        });
}

bool ScrollBenchmark::step(const Frame& frame) {
    expectedInterval_ = frame.interval;
    const double cpu = host_.threadCPU();
    // The first frame of a phase has no predecessor to measure from. CPU time and interval are
    // pushed together, so both vectors keep the same length.
    if (lastTimestamp_ > 0) {
        frameIntervals_.push_back(frame.timestamp - lastTimestamp_);
        frameCPU_.push_back(cpu - cpuAtLastFrame_);
    }
    cpuAtLastFrame_ = cpu;
    lastTimestamp_ = frame.timestamp;

    const Phase& phase = kPhases[phaseIndex_];
    const auto geometry = host_.geometry();
    // The sample above still counts, but nothing scrolls and the check for the phase's end is
    // skipped until there is geometry again.
    if (!geometry) return true;
    const double maxOffset = std::max(geometry->contentHeight - geometry->viewHeight, 0.0);
    // The step uses the nominal frame length, not the measured one, so a late frame does not jump
    // further: 1,200 pt/s at 64 Hz is 18.75 points a frame. The offset is read back from the list
    // each time.
    const double y = geometry->offset + phase.speed * direction_ * expectedInterval_;
    const double bounded = std::min(y, maxOffset);
    // The list bounces between its ends at the phase's speed.
    if (y >= maxOffset || bounded <= 0) direction_ = bounded <= 0 ? 1.0 : -1.0;
    // On the way up `bounded` can fall below zero, so it is clamped to the top here.
    host_.scrollTo(std::max(bounded, 0.0));

    if (host_.now() - phaseStart_ >= phase.seconds) {
        endPhase();
        // `endPhase` has already moved the index on, so equality means that the last phase is
        // done.
        if (phaseIndex_ == kPhases.size()) {
            finish();
            return false;
        }
    }
    return true;
}

void ScrollBenchmark::endPhase() {
    // `percentile` needs sorted samples, and the maximum below is simply the last one.
    std::sort(frameCPU_.begin(), frameCPU_.end());
    // At 64 Hz a frame is late beyond 23.4 ms, and only the time past that bound counts as hitch.
    const double lateBound = 1.5 * expectedInterval_;
    double hitch = 0;
    int late = 0;
    for (const double interval : frameIntervals_) {
        if (interval > lateBound) {
            hitch += interval - lateBound;
            ++late;
        }
    }
    // The floor of one millisecond keeps the division for the hitch rate defined when a phase had
    // no intervals.
    const double total = std::max(0.001, std::accumulate(frameIntervals_.begin(), frameIntervals_.end(), 0.0));
    const double maximum = frameCPU_.empty() ? 0 : frameCPU_.back();
    const long long hertz = expectedInterval_ > 0 ? std::llround(1 / expectedInterval_) : 0;
    const Counters counters = host_.counters();
    char line[400];
    std::snprintf(line, sizeof line,
                  "%s: %zu frames at %lld Hz, main thread CPU per frame median %.2f ms, p95 %.2f ms, max %.2f ms, "
                  "late frames %d, hitch time %.2f ms per s, rows made %lld, rendered %lld",
                  std::string(kPhases[phaseIndex_].name).c_str(), frameIntervals_.size(), hertz,
                  percentile(frameCPU_, 0.5) * 1000, percentile(frameCPU_, 0.95) * 1000, maximum * 1000, late,
                  hitch / total * 1000, static_cast<long long>(counters.rowsMade - rowsMadeAtPhaseStart_),
                  static_cast<long long>(counters.rendered - rowDrawsAtPhaseStart_));
    report_.emplace_back(line);

    // The values just reported become the next baseline, so rows made between two phases are not
    // lost.
    rowDrawsAtPhaseStart_ = counters.rendered;
    rowsMadeAtPhaseStart_ = counters.rowsMade;
    frameCPU_.clear();
    frameIntervals_.clear();
    // The next phase's first frame only sets the baseline.
    lastTimestamp_ = 0;
    ++phaseIndex_;
    phaseStart_ = host_.now();
}

void ScrollBenchmark::finish() {
    if (host_.release) host_.release();
    std::string text;
    for (std::size_t i = 0; i < report_.size(); ++i) {
        if (i > 0) text += '\n';
        text += report_[i];
    }
    // Logged before the file is written, whose result is ignored, so the log gets the text either
    // way.
    benchmarkLog().notice("%{public}s", text);
    (void)writeDiagnosticsFile(text, kFileName, host_.folder);
    // This drops the slot's reference and may destroy the object unless the caller holds another,
    // so no member may be used afterwards.
    runningBenchmark().reset();
}

// Ends a run whose list disappeared: the hold and the slot are given back as in `finish`, but the
// partial report is discarded.
void ScrollBenchmark::abandon() {
    if (host_.release) host_.release();
    benchmarkLog().notice("The thread list went away during the scroll benchmark, after %zu of its phases; no report",
                          phaseIndex_);
    runningBenchmark().reset();
}

}  // namespace velmo
