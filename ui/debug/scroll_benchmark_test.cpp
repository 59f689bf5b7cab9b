/*
 * Runs the scroll benchmark against a fake list whose clocks, counters and geometry are plain
 * fixture fields. The host's callbacks read and write those fields and store the delayed start and
 * the frame callback, so nothing happens until a test calls `startScrolling` and then `tick`.
 * Tests then compare the scroll offsets or the report file in a temporary folder with values
 * worked out by hand. As the benchmark's slot is shared by the whole process, each test has to
 * bring its run to an end.
 */
#include "ui/debug/scroll_benchmark.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

constexpr double kFrame = 1.0 / 64;  // exact in binary, so four seconds are 256 frames

// A list on a scripted frame clock: the test runs each frame by hand, with the clocks it says.
struct ScrollBenchmarkFixture : ::testing::Test {
    double now = 100;
    double timestamp = 100;
    double cpu = 1;
    ScrollBenchmark::ListGeometry geometry{.offset = 0, .contentHeight = 300, .viewWidth = 400.7, .viewHeight = 600};
    ScrollBenchmark::Counters counters{.rowsMade = 40, .rendered = 90};
    // Work handed to `after` waits here with its delay until the test runs it.
    std::vector<std::pair<double, std::function<void()>>> delayed;
    std::function<bool(const ScrollBenchmark::Frame&)> frame;
    std::function<void()> gone;
    // Mirrors what the frame callback last returned: true from `startFrames` on, false once the
    // run wants no more frames.
    bool isScrolling = false;
    std::vector<double> scrolls;
    int holds = 0;
    int releases = 0;
    TemporaryDirectory folder;

    // The callbacks capture the fixture itself, so changing a field between two frames changes
    // what the benchmark sees next.
    ScrollBenchmark::Host host() {
        ScrollBenchmark::Host made;
        made.startFrames = [this](std::function<bool(const ScrollBenchmark::Frame&)> onFrame, std::function<void()> onGone) {
            frame = std::move(onFrame);
            gone = std::move(onGone);
            isScrolling = true;
        };
        made.after = [this](double seconds, std::function<void()> work) { delayed.emplace_back(seconds, std::move(work)); };
        made.geometry = [this] { return std::optional(geometry); };
        // Storing the offset back matters: the benchmark computes each step from the geometry it
        // reads, so the list would otherwise stay where it began.
        made.scrollTo = [this](double offset) {
            scrolls.push_back(offset);
            geometry.offset = offset;
        };
        made.counters = [this] { return counters; };
        made.threadCPU = [this] { return cpu; };
        made.now = [this] { return now; };
        made.hold = [this] { ++holds; };
        made.release = [this] { ++releases; };
        made.folder = folder.path();
        return made;
    }

    void startScrolling() {
        // Exactly one piece of delayed work may exist, which also shows that a refused `run`
        // scheduled nothing.
        ASSERT_EQ(delayed.size(), 1u);
        EXPECT_EQ(delayed[0].first, 1.5);
        delayed[0].second();
        ASSERT_TRUE(isScrolling);
    }

    // One frame `interval` after the last, the main thread having spent `cpuSeconds` on the one
    // before; the monotonic clock moves by `clockMoves`, by the interval unless given.
    void tick(double interval = kFrame, double cpuSeconds = 0.001, std::optional<double> clockMoves = std::nullopt) {
        ASSERT_TRUE(isScrolling);
        // The frame timestamp and the monotonic clock move separately. With `clockMoves` at 4.0 a
        // phase's time runs out on this very frame, while the measured frame interval stays short.
        timestamp += interval;
        now += clockMoves.value_or(interval);
        cpu += cpuSeconds;
        // The nominal interval is always `kFrame`, even for a late frame, so lateness shows only
        // in the timestamps.
        isScrolling = frame(ScrollBenchmark::Frame{.timestamp = timestamp, .interval = kFrame});
    }

    void scrollToTheEnd() {
        while (isScrolling) tick();
    }

    // Reads the whole report back; a file that does not exist gives an empty string.
    [[nodiscard]] std::string report() const {
        std::ifstream file(folder.file("velmo-scroll.txt"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    [[nodiscard]] std::vector<std::string> reportLines() const {
        std::vector<std::string> lines;
        std::stringstream text(report());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    void TearDown() override {
        // The run is the process's: none may outlive its test.
        if (isScrolling) scrollToTheEnd();
        // A run left in the slot would make `run` return false in the next test of the same
        // process.
        EXPECT_FALSE(ScrollBenchmark::isRunning());
    }
};

// The content is 300 points high in a view of 600, so the largest offset is 0 and every step is
// clamped to it. The phases still run their full time.
TEST_F(ScrollBenchmarkFixture, AListShorterThanItsViewStaysAtTheTopThroughAllThreePhases) {
    ASSERT_TRUE(ScrollBenchmark::run(host(), 12));
    startScrolling();
    EXPECT_EQ(holds, 1);
    scrollToTheEnd();
    EXPECT_EQ(releases, 1);
    // Four seconds at 64 Hz are 256 frames, and `step` scrolls on each, including the baseline
    // frame and the one that ends the phase.
    EXPECT_EQ(scrolls.size(), 3u * 256);
    for (const double offset : scrolls) ASSERT_EQ(offset, 0);
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 4u);
    // The width of 400.7 is cut to 400.
    EXPECT_EQ(lines[0], "Scroll benchmark, 12 rows, list 400 x 600 pt");
    // Each phase's first frame only sets the baseline: its 256 frames give 255 intervals.
    EXPECT_EQ(lines[1].rfind("reading pace, 1,200 pt/s: 255 frames at 64 Hz, main thread CPU per frame median 1.00 ms", 0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("fast flick, 12,000 pt/s: 255 frames at 64 Hz", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("scroller drag, 250,000 pt/s: 255 frames at 64 Hz", 0), 0u) << lines[3];
    // Every line, the last too, ends in a line feed.
    const std::string text = report();
    EXPECT_EQ(text.back(), '\n');
    // One header and three phase lines. The benchmark puts line feeds only between them, so the
    // fourth comes from writing the file.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_FALSE(ScrollBenchmark::isRunning());
}

TEST_F(ScrollBenchmarkFixture, APhaseEndingOnItsFirstFrameReportsNoFrames) {
    ASSERT_TRUE(ScrollBenchmark::run(host(), 12));
    startScrolling();
    // The clock jumps four seconds on the baseline frame, so the phase closes without a single
    // interval or CPU sample, and the report must show zeros instead of dividing by none.
    tick(kFrame, 0.003, 4.0);
    // The next phase begins afresh: its first frame adds no interval either.
    tick();
    // The second frame of the second phase gives its only sample, 2 ms, which is then median, p95
    // and maximum at once.
    tick(kFrame, 0.002, 4.0);
    scrollToTheEnd();
    const auto lines = reportLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1],
              "reading pace, 1,200 pt/s: 0 frames at 64 Hz, main thread CPU per frame median 0.00 ms, p95 0.00 ms, "
              "max 0.00 ms, late frames 0, hitch time 0.00 ms per s, rows made 0, rendered 0");
    EXPECT_EQ(lines[2].rfind("fast flick, 12,000 pt/s: 1 frames at 64 Hz, main thread CPU per frame median 2.00 ms, "
                             "p95 2.00 ms, max 2.00 ms, late frames 0, hitch time 0.00 ms per s",
                             0),
              0u)
        << lines[2];
}

TEST_F(ScrollBenchmarkFixture, FiveCPUSamplesGiveTheThirdAsMedianAndTheFifthAsP95) {
    ASSERT_TRUE(ScrollBenchmark::run(host(), 12));
    startScrolling();
    tick();  // the baseline
    // Given out of order on purpose: with the 3 ms of the closing frame they sort to 1, 2, 3, 4,
    // 5. The indices are floor(2.5) = 2 and floor(4.75) = 4, hence 3 ms and 5 ms.
    for (const double ms : {5.0, 1.0, 4.0, 2.0}) tick(kFrame, ms / 1000);
    tick(kFrame, 0.003, 4.0);
    scrollToTheEnd();
    EXPECT_EQ(reportLines()[1],
              "reading pace, 1,200 pt/s: 5 frames at 64 Hz, main thread CPU per frame median 3.00 ms, p95 5.00 ms, "
              "max 5.00 ms, late frames 0, hitch time 0.00 ms per s, rows made 0, rendered 0");
}

// The fixture's counters begin at 40 and 90, so the reported 3 and 7 also show that only the
// growth within the phase is counted.
TEST_F(ScrollBenchmarkFixture, LateFramesCountTheirHitchAndRowsTheirViews) {
    ASSERT_TRUE(ScrollBenchmark::run(host(), 12));
    startScrolling();
    tick();
    // The first tick set the baseline, so this one gives the first of the three intervals.
    tick();
    counters.rowsMade += 3;
    tick();
    counters.rendered += 7;
    // A frame 100 ms after the one before, where 1.5 frames were due: 76.6 ms lost of 131.25.
    tick(0.1, 0.001, 4.0);
    scrollToTheEnd();
    // The bound is 1.5 / 64 s = 23.44 ms, so the late frame loses 76.56 ms. Divided by the 131.25
    // ms of all three intervals, that is 583.33 ms per second.
    EXPECT_EQ(reportLines()[1],
              "reading pace, 1,200 pt/s: 3 frames at 64 Hz, main thread CPU per frame median 1.00 ms, p95 1.00 ms, "
              "max 1.00 ms, late frames 1, hitch time 583.33 ms per s, rows made 3, rendered 7");
}

TEST_F(ScrollBenchmarkFixture, TheListBouncesBetweenItsEnds) {
    // The view takes 600 of the 1,000 points.
    geometry.contentHeight = 1000;  // 400 points to scroll
    ASSERT_TRUE(ScrollBenchmark::run(host(), 60));
    startScrolling();
    // 1,200 points a second are 18.75 a frame: the end after 22 frames, then back.
    for (int i = 0; i < 24; ++i) tick();
    ASSERT_EQ(scrolls.size(), 24u);
    // The offsets are multiples of 18.75, which binary holds exactly, so plain equality works.
    EXPECT_EQ(scrolls[0], 18.75);
    EXPECT_EQ(scrolls[20], 393.75);
    // Step 22 would reach 412.5 and is bounded to 400; the direction turns on that frame, so the
    // next one is already 18.75 lower.
    EXPECT_EQ(scrolls[21], 400);
    EXPECT_EQ(scrolls[22], 381.25);
    EXPECT_EQ(scrolls[23], 362.5);
}

TEST_F(ScrollBenchmarkFixture, ASecondStartDuringARunChangesNothing) {
    ASSERT_TRUE(ScrollBenchmark::run(host(), 12));
    // The first refusal falls in the start delay, the second below during the scrolling; the slot
    // is taken in both.
    EXPECT_FALSE(ScrollBenchmark::run(host(), 99));
    startScrolling();
    EXPECT_FALSE(ScrollBenchmark::run(host(), 99));
    scrollToTheEnd();
    EXPECT_EQ(reportLines()[0], "Scroll benchmark, 12 rows, list 400 x 600 pt");
    EXPECT_EQ(holds, 1);
    // Once it has finished, a new run starts.
    delayed.clear();
    // The delayed work was emptied just before, as `startScrolling` accepts exactly one entry and
    // the first run's would still be there.
    ASSERT_TRUE(ScrollBenchmark::run(host(), 13));
    startScrolling();
    scrollToTheEnd();
    // The new row count shows that the second report replaced the first in the same file.
    EXPECT_EQ(reportLines()[0], "Scroll benchmark, 13 rows, list 400 x 600 pt");
}

TEST_F(ScrollBenchmarkFixture, AListThatGoesEndsTheRunWithoutAReport) {
    ASSERT_TRUE(ScrollBenchmark::run(host(), 12));
    startScrolling();
    tick();
    // Set by hand, since a list that is gone draws no frames; `TearDown` then has nothing left to
    // drive.
    isScrolling = false;
    gone();
    EXPECT_FALSE(ScrollBenchmark::isRunning());
    // The hold is given back even though the run was cut short.
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("velmo-scroll.txt")));
}

}  // namespace
}  // namespace velmo
