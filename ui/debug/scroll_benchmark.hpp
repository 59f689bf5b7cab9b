#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Drives the thread list by itself at three fixed speeds, bouncing between its ends, and reports
// per speed how the main thread kept up: frames and their rate, the main thread's CPU time per
// frame, late frames, time lost to hitches, and the row views made and drawn. It starts 1.5 s
// after `run`, takes 4 s per speed on the list's frame clock, then writes "velmo-scroll.txt" into
// the private diagnostics folder and logs the same text. One runs at a time in the process. Main
// thread only; the list and its clocks come through the `Host`.
class ScrollBenchmark {
public:
    struct Phase {
        std::string_view name;
        double speed;    // points per second
        double seconds;  // how long it scrolls
    };
    static constexpr std::array<Phase, 3> kPhases{{
        {"reading pace, 1,200 pt/s", 1200, 4},
        {"fast flick, 12,000 pt/s", 12000, 4},
        {"scroller drag, 250,000 pt/s", 250000, 4},
    }};
    static constexpr double kStartDelay = 1.5;  // seconds
    static constexpr std::string_view kFileName = "velmo-scroll.txt";

    // The table's counters: row views of any kind made, and thread rows drawn.
    struct Counters {
        std::int64_t rowsMade = 0;
        std::int64_t rendered = 0;
    };

    // The scrolled list as a frame finds it, in points: the offset of its top, the height of what
    // it scrolls and the size of its view.
    struct ListGeometry {
        double offset = 0;
        double contentHeight = 0;
        double viewWidth = 0;
        double viewHeight = 0;
    };

    // One frame of the list's frame clock: when it is drawn and how long a frame lasts, seconds.
    struct Frame {
        double timestamp = 0;
        double interval = 1.0 / 60;
    };

    struct Host {
        // Calls `frame` at every frame of the list from the next one on, for as long as it returns
        // true; `gone` instead when the list goes first.
        std::function<void(std::function<bool(const Frame&)> frame, std::function<void()> gone)> startFrames;
        // Runs the work once, that many seconds from now.
        std::function<void(double seconds, std::function<void()> work)> after;
        // None while the list has nothing to scroll.
        std::function<std::optional<ListGeometry>()> geometry;
        std::function<void(double offset)> scrollTo;
        std::function<Counters()> counters;
        // The calling (main) thread's CPU time and the monotonic clock, seconds.
        std::function<double()> threadCPU;
        std::function<double()> now;
        // Held from the start of the scrolling to its end, so that the application stays up for it;
        // either may be empty.
        std::function<void()> hold;
        std::function<void()> release;
        // Where the report goes; none is the private diagnostics folder.
        std::optional<std::filesystem::path> folder{};
    };

    // Starts a run over the list of `rows` rows unless one runs: false then, and nothing changes.
    // Any of the host's clocks left empty is the real one.
    static bool run(Host host, std::int64_t rows);
    [[nodiscard]] static bool isRunning() noexcept;

    ScrollBenchmark(Host host, std::int64_t rows);

private:
    void start();
    // One frame: false once the last phase ended.
    bool step(const Frame& frame);
    void endPhase();
    void finish();
    void abandon();

    Host host_;
    std::int64_t rows_;
    std::int64_t rowDrawsAtPhaseStart_ = 0;
    std::int64_t rowsMadeAtPhaseStart_ = 0;
    double cpuAtLastFrame_ = 0;
    std::vector<double> frameCPU_;
    std::size_t phaseIndex_ = 0;
    double phaseStart_ = 0;
    double direction_ = 1.0;
    double lastTimestamp_ = 0;  // 0: no frame yet in this phase
    std::vector<double> frameIntervals_;
    double expectedInterval_ = 1.0 / 60;
    std::vector<std::string> report_;
};

}  // namespace velmo
