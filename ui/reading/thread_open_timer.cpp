/*
 * Measures opening a thread as a signpost interval and a sample of wall and CPU time. The calls
 * run in order: noteInput() stamps events, begin() starts a pending open, shown() adds its counts
 * and asks for an idle point, and finish() turns it into a sample. There is at most one pending
 * open, and a call that does not fit it changes nothing. Input stamps live in one static slot
 * outside the timer, since noteInput() is static.
 */
#include "ui/reading/thread_open_timer.hpp"

#include <chrono>
#include <cstdio>
#include <utility>

#include "core/store/signposts.hpp"
#include "platform/process/process_times.hpp"

namespace velmo {
namespace {

constexpr std::string_view kOpenSignpost = "OpenThread";

// Holds just the newest event: a scroll stamped after a click replaces it, and the open is then
// timed from begin().
std::optional<InputStamp>& threadOpenLatestInput() {
    static std::optional<InputStamp> latest;
    return latest;
}

bool threadOpenLedToOpen(InputStamp::Kind kind) {
    return kind == InputStamp::Kind::mouseDown || kind == InputStamp::Kind::mouseUp ||
           kind == InputStamp::Kind::keyDown;
}

}  // namespace

ThreadOpenTimer::ThreadOpenTimer(Environment environment, Signposter& signposter)
    : environment_(std::move(environment)), signposter_(signposter) {}

ThreadOpenTimer& ThreadOpenTimer::shared() {
    static ThreadOpenTimer timer(
        Environment{
            monotonicSeconds,
            [] { return threadCPUTimeNanoseconds(); },
            [] { return threadOpenLatestInput(); },
        },
        Signposts::signposter());
    return timer;
}

void ThreadOpenTimer::noteInput(InputStamp stamp) {
    threadOpenLatestInput() = stamp;
}

void ThreadOpenTimer::begin(const ThreadSummary& thread) {
    // Closes the interval of an open that never finished; it leaves no sample.
    if (pending_) signposter_.endInterval(kOpenSignpost, pending_->interval);
    const double now = environment_.now();
    double start = now;
    // A click at 999.88 with begin() at 1000 moves the start back by 120 ms. An event stamped
    // later than now, or exactly kEventWindow old, is not used.
    if (const auto event = environment_.latestInput();
        event && threadOpenLedToOpen(event->kind) && event->time <= now && now - event->time < kEventWindow) {
        start = event->time;
    }
    // CPU time counts from here even when the wall time starts at an earlier event.
    const std::uint64_t cpuStart = environment_.threadCPUTime();
    pending_ = Pending{thread.id, start, cpuStart, signposter_.beginInterval(kOpenSignpost), std::nullopt};
}

void ThreadOpenTimer::shown(const ThreadSummary& thread, int messages, int documents) {
    if (!pending_ || pending_->threadID != thread.id) return;
    // A repeated report for the same thread overwrites the counts, so the last one before finish()
    // is kept.
    pending_->counts = std::pair(messages, documents);
    if (idleRequest_) idleRequest_();
}

void ThreadOpenTimer::finish() {
    // An idle point reached before the thread was shown leaves the open pending for a later one.
    if (!pending_ || !pending_->counts) return;
    signposter_.endInterval(kOpenSignpost, pending_->interval);
    const double milliseconds = (environment_.now() - pending_->start) * 1000.0;
    // The main thread's CPU time never decreases, so the unsigned difference is never negative.
    const std::uint64_t cpu = environment_.threadCPUTime() - pending_->cpuStart;
    samples_.push_back(Sample{pending_->counts->first, pending_->counts->second, milliseconds,
                              static_cast<double>(cpu) / 1'000'000.0});
    if (samples_.size() > kKeptSamples) samples_.pop_front();
    pending_.reset();
}

std::string ThreadOpenTimer::report() const {
    std::string text;
    for (const auto& sample : samples_) {
        char line[160];
        std::snprintf(line, sizeof line, "open thread: %d messages, %d documents, %.1f ms, main thread %.1f ms",
                      sample.messages, sample.documents, sample.milliseconds, sample.mainThreadMilliseconds);
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace velmo
