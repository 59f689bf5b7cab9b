#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/log/signposter.hpp"

namespace velmo {

// Time from process start to the first thread row on screen, held against the start-up budget.
// The entry opens the "ColdStart" interval, the thread list reports how many threads its first rows
// hold, and the first drawn row closes the interval, logs one line and writes
// "velmo-coldstart.txt". Main thread only.
class ColdStartTiming {
public:
    struct Environment {
        // Now and the process's start on one clock (the boot clock); no start, nothing reported.
        std::function<std::chrono::nanoseconds()> now;
        std::function<std::optional<std::chrono::nanoseconds>()> processStart;
        std::function<void(std::string_view text, std::string_view name)> writeFile;
    };

    ColdStartTiming(Environment environment, Signposter& signposter);
    ColdStartTiming(const ColdStartTiming&) = delete;
    ColdStartTiming& operator=(const ColdStartTiming&) = delete;

    // The process's: the boot clock, /proc's start time and the diagnostics folder.
    [[nodiscard]] static ColdStartTiming& shared();

    void beginInterval();
    void noteRowsLoaded(int threadCount);
    // The first call reports and runs the work waiting for it; later ones do nothing.
    void noteFirstRowDrawn();
    // Runs `work` once the first thread row is drawn (at once if it has been): for work the first
    // row must not wait behind. It runs inside the drawing, so it should only post.
    void afterFirstRowDrawn(std::function<void()> work);

private:
    Environment environment_;
    Signposter& signposter_;
    std::optional<SignpostIntervalState> interval_;
    int threadCount_ = 0;
    std::vector<std::function<void()>> afterFirstRow_;
    bool done_ = false;
};

// The process's marks, on ColdStartTiming::shared().
void beginColdStartInterval();
void noteRowsLoaded(int threadCount);
void noteFirstRowDrawn();
void afterFirstRowDrawn(std::function<void()> work);

}  // namespace velmo
