#include "platform/process/process_times.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace velmo {
namespace {

std::chrono::nanoseconds processTimesRead(clockid_t clock) noexcept {
    timespec now{};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

double monotonicSeconds() noexcept {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::chrono::nanoseconds bootClockNow() noexcept {
    return processTimesRead(CLOCK_BOOTTIME);
}

std::uint64_t threadCPUTimeNanoseconds() noexcept {
    return static_cast<std::uint64_t>(processTimesRead(CLOCK_THREAD_CPUTIME_ID).count());
}

std::optional<std::uint64_t> statStartTicks(std::string_view statLine) noexcept {
    const auto close = statLine.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    // After the name come the state (field 3) and the rest; the start time is field 22.
    std::string_view rest = statLine.substr(close + 1);
    constexpr int kStartField = 22;
    for (int field = 3;; ++field) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(begin);
        const auto end = std::min(rest.find(' '), rest.size());
        if (field == kStartField) {
            const std::string_view digits = rest.substr(0, end);
            std::uint64_t ticks = 0;
            const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ticks);
            if (error != std::errc() || last != digits.data() + digits.size() || digits.empty()) return std::nullopt;
            return ticks;
        }
        rest.remove_prefix(end);
    }
}

std::optional<std::chrono::nanoseconds> processStartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    if (!file) return std::nullopt;
    const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto ticks = statStartTicks(line);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || perSecond <= 0) return std::nullopt;
    const auto whole = *ticks / static_cast<std::uint64_t>(perSecond);
    // Beyond a century since boot the field is not a start time a clock of ours can hold.
    constexpr std::uint64_t kCentury = 100ULL * 365 * 24 * 3600;
    if (whole > kCentury) return std::nullopt;
    const auto part = *ticks % static_cast<std::uint64_t>(perSecond);
    return std::chrono::seconds(whole) +
           std::chrono::nanoseconds(part * 1'000'000'000ULL / static_cast<std::uint64_t>(perSecond));
}

std::optional<std::chrono::nanoseconds> processStartTime() {
    return processStartTime(::getpid());
}

}  // namespace velmo
