#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/log/signposter.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The latest key or button event the window received, stamped on the monotonic clock when it
// arrived: the toolkit keeps no "current event" to ask later.
struct InputStamp {
    enum class Kind { mouseDown, mouseUp, keyDown, scroll, other };
    Kind kind = Kind::other;
    double time = 0;  // seconds on the monotonic clock
};

// How long opening a thread takes: from the click or key press that led to it until the first idle
// point (after the next paint) once the pane reported the thread shown. Each open is an
// "OpenThread" signpost interval and a sample of wall and main-thread CPU time. Main thread only;
// it never logs.
class ThreadOpenTimer {
public:
    struct Sample {
        int messages = 0;
        int documents = 0;
        double milliseconds = 0;
        double mainThreadMilliseconds = 0;
    };

    struct Environment {
        std::function<double()> now;                   // seconds on the monotonic clock
        std::function<std::uint64_t()> threadCPUTime;  // nanoseconds of the calling thread
        std::function<std::optional<InputStamp>()> latestInput;
    };

    // An event older than this did not lead to the open.
    static constexpr double kEventWindow = 0.5;
    // Opens kept: the latest ones.
    static constexpr std::size_t kKeptSamples = 10'000;

    ThreadOpenTimer(Environment environment, Signposter& signposter);
    ThreadOpenTimer(const ThreadOpenTimer&) = delete;
    ThreadOpenTimer& operator=(const ThreadOpenTimer&) = delete;

    // The process's timer: the steady clock, this thread's CPU clock, the input stamps the window
    // records (noteInput) and the shared "Budgets" signposter.
    [[nodiscard]] static ThreadOpenTimer& shared();
    // Where the window's input router stamps each key and button event for shared().
    static void noteInput(InputStamp stamp);

    // The pane model's onOpen: starts measuring this thread; an open still pending ends unmeasured.
    void begin(const ThreadSummary& thread);
    // The pane model's onShown: records the counts when the thread is the one being measured.
    void shown(const ThreadSummary& thread, int messages, int documents);
    // The idle point after a paint: takes the sample of an open reported shown.
    void finish();

    // How the application reaches its next idle point; called once an open was reported shown.
    void setIdleRequest(std::function<void()> request) { idleRequest_ = std::move(request); }

    // "open thread: %d messages, %d documents, %.1f ms, main thread %.1f ms" per sample, oldest
    // first, joined with line feeds; empty when none.
    [[nodiscard]] std::string report() const;
    [[nodiscard]] const std::deque<Sample>& samples() const noexcept { return samples_; }

private:
    struct Pending {
        ThreadID threadID;
        double start = 0;
        std::uint64_t cpuStart = 0;
        SignpostIntervalState interval;
        std::optional<std::pair<int, int>> counts;
    };

    Environment environment_;
    Signposter& signposter_;
    std::optional<Pending> pending_;
    std::deque<Sample> samples_;
    std::function<void()> idleRequest_;
};

}  // namespace velmo
