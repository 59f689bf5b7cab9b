#include "platform/process/process_times.hpp"

#include <fcntl.h>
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

std::optional<std::chrono::nanoseconds> schedstatRunQueueWait(std::string_view schedstatLine) noexcept {
    const auto first = schedstatLine.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const auto gap = schedstatLine.find(' ', first);
    if (gap == std::string_view::npos) return std::nullopt;
    std::string_view rest = schedstatLine.substr(gap);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    const std::string_view digits = rest.substr(0, std::min(rest.find_first_of(" \n"), rest.size()));
    std::uint64_t nanoseconds = 0;
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), nanoseconds);
    if (error != std::errc() || last != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return std::chrono::nanoseconds(nanoseconds);
}

std::optional<std::chrono::nanoseconds> threadRunQueueWait() noexcept {
    // A plain read into a small buffer: this runs on every tick of the main loop's stall watch.
    const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    char text[96];
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0) return std::nullopt;
    return schedstatRunQueueWait(std::string_view(text, static_cast<std::size_t>(length)));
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
