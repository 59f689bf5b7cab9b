#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmo {

// The boot clock (CLOCK_BOOTTIME): time since boot, time asleep included, the clock the kernel
// keeps process start times on.
[[nodiscard]] std::chrono::nanoseconds bootClockNow() noexcept;

// When a process started, on the boot clock: the start time of /proc/<pid>/stat (its 22nd field,
// clock ticks since boot), so to within one tick. Unlike the "btime" of /proc/stat, which has
// whole seconds only, this comes from the same clock as bootClockNow. None when it cannot be read.
[[nodiscard]] std::optional<std::chrono::nanoseconds> processStartTime(pid_t pid);
[[nodiscard]] std::optional<std::chrono::nanoseconds> processStartTime();

// The start time field of a /proc/<pid>/stat line, in clock ticks. The command name in parentheses
// may hold spaces and parentheses itself, so the fields are counted from its last ")".
[[nodiscard]] std::optional<std::uint64_t> statStartTicks(std::string_view statLine) noexcept;

// Seconds on the monotonic clock (steady_clock): the timers' clock, and the one input events are
// stamped on.
[[nodiscard]] double monotonicSeconds() noexcept;

// The calling thread's CPU time (CLOCK_THREAD_CPUTIME_ID) in nanoseconds; it never decreases.
[[nodiscard]] std::uint64_t threadCPUTimeNanoseconds() noexcept;

// How long the calling thread has been runnable but waiting for a CPU, in all (the run queue wait
// of /proc/thread-self/schedstat): what other processes' load took from it. None where the kernel
// keeps no such statistics.
[[nodiscard]] std::optional<std::chrono::nanoseconds> threadRunQueueWait() noexcept;

// The run queue wait of a schedstat line ("run ns, wait ns, slices"): its second field.
[[nodiscard]] std::optional<std::chrono::nanoseconds> schedstatRunQueueWait(std::string_view schedstatLine) noexcept;

}  // namespace velmo
