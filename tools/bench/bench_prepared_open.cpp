// Opening the next practice newsletter after the pane prepared its page ahead, against opening
// one it did not prepare: from the key press (noted as the keyboard would note it) to the first
// paint after the body's page is on screen, as the open-thread timer measures it. The prepared
// median should stay under 100 ms and at most half the unprepared one. The practice session, the
// reading pane with the process's renderer environment and the window are the application's own;
// the main loop runs coroutines every 15 ms as the application does. Needs a display and a session
// bus; run by hand from the source folder with a release build, through
// tools/xvfb/run_under_xvfb dbus-run-session -- env WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
// followed by the program's path.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/pane_bench_window.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_open_timer.hpp"

namespace velmo::bench_prepared_open {
namespace {

using OpenClock = std::chrono::steady_clock;

constexpr int kSamplesPerKind = 21;
constexpr int kMaximumMoves = 400;
// The practice list holds its newsletters in its last stack.
constexpr int kMaximumWalk = 60'000;
constexpr double kPreparedBudget = 100;
constexpr double kPreparedShareBudget = 0.5;
// The application's own polling of its main-thread coroutines.
constexpr unsigned kMainLoopInterval = 15;

double monotonicSeconds() {
    return std::chrono::duration<double>(OpenClock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class PreparedOpenBench {
public:
    explicit PreparedOpenBench(PolledIoContext& main) : window_(main, LaunchOptions{.keepsOffUserData = true}) {}

    int run() {
        if (!iterateMainLoopUntil([&] { return model_->layout->selectableRow(std::nullopt, true).has_value(); })) {
            std::fprintf(stderr, "The practice list did not arrive\n");
            return 1;
        }
        // The newsletters' stack is unfolded, then the selection walks down to its first thread,
        // selecting only; that one is opened.
        const auto& sections = model_->layout->sections();
        for (std::size_t section = 0; section < sections.size(); ++section) {
            if (sections[section].id == ThreadSection::ID::stack(StackKind::low)) {
                model_->setSection(static_cast<int>(section), false);
            }
        }
        bool found = false;
        for (int move = 0; move < kMaximumWalk && !found; ++move) {
            model_->moveSelection(true);
            const auto thread = model_->selectedRowThread();
            found = thread && thread->stack == StackKind::low;
        }
        if (!found) {
            std::fprintf(stderr, "No newsletter in the practice list\n");
            return 1;
        }
        std::fprintf(stderr, "first newsletter selected\n");
        model_->activateSelection();
        if (!iterateMainLoopUntil([&] { return model_->threadPane->thread.get().has_value(); }) || !settle()) return 1;

        // In rounds of three moves: a thread prepared ahead (measured), one that was prepared but
        // prepares nothing, and one no preparation reached (measured), which prepares the next
        // round's first.
        std::vector<double> prepared;
        std::vector<double> unprepared;
        for (int move = 0; move < kMaximumMoves; ++move) {
            if (static_cast<int>(prepared.size()) >= kSamplesPerKind &&
                static_cast<int>(unprepared.size()) >= kSamplesPerKind) {
                break;
            }
            const int phase = move % 3;
            const auto sample = open(phase == 2);
            if (!sample) return 1;
            if (sample->documents == 0) continue;
            if (phase != 1) {
                std::fprintf(stderr, "%s open: %.1f ms\n", phase == 0 ? "prepared" : "unprepared", sample->milliseconds);
            }
            if (phase == 0) prepared.push_back(sample->milliseconds);
            if (phase == 2) unprepared.push_back(sample->milliseconds);
        }
        const double preparedMedian = median(prepared);
        const double unpreparedMedian = median(unprepared);
        std::printf("prepared opens: %zu, median %.1f ms\n", prepared.size(), preparedMedian);
        std::printf("unprepared opens: %zu, median %.1f ms\n", unprepared.size(), unpreparedMedian);
        if (prepared.empty() || unprepared.empty()) return 1;
        const bool fast = preparedMedian < kPreparedBudget;
        const bool share = preparedMedian <= kPreparedShareBudget * unpreparedMedian;
        std::printf("prepared under %.0f ms: %s; at most half of unprepared: %s\n", kPreparedBudget,
                    fast ? "yes" : "no", share ? "yes" : "no");
        return fast && share ? 0 : 2;
    }

private:
    // Waits for the preparation of the threads after the open one to end.
    bool settle() {
        const auto& rendering = *window_.rendering().rendering;
        const bool done = iterateMainLoopUntil([&] {
            const auto& task = rendering.prerenderTask();
            return !task || task->isFinished();
        });
        if (!done) std::fprintf(stderr, "The preparation did not end\n");
        return done;
    }

    // Opens the next thread. Without `keepsPreparation` the preparation it starts is cancelled as
    // soon as the pane shows the thread, well inside its settle, so nothing after it is prepared.
    std::optional<ThreadOpenTimer::Sample> open(bool keepsPreparation) {
        auto& timer = ThreadOpenTimer::shared();
        const std::size_t before = timer.samples().size();
        const auto& shown = model_->threadPane->thread;
        const std::optional<ThreadID> previous = shown.get() ? std::optional(shown.get()->id) : std::nullopt;
        ThreadOpenTimer::noteInput(InputStamp{InputStamp::Kind::keyDown, monotonicSeconds()});
        model_->moveSelection(true);
        if (!keepsPreparation) {
            if (!iterateMainLoopUntil([&] { return shown.get() && shown.get()->id != previous; })) return std::nullopt;
            window_.rendering().rendering->prerender({}, {});
        }
        if (!iterateMainLoopUntil([&] { return timer.samples().size() > before; })) {
            std::fprintf(stderr, "An open was never shown\n");
            return std::nullopt;
        }
        if (keepsPreparation && !settle()) return std::nullopt;
        return timer.samples().back();
    }

    PaneBenchWindow window_;
    std::shared_ptr<InboxModel> model_ = window_.model();
};

}  // namespace

int benchMain(int, char**) {
    initGtkForTests();
    // Never destroyed: reads of the store still under way when the session goes resume on it.
    auto* main = new PolledIoContext(kMainLoopInterval);
    PreparedOpenBench bench(*main);
    return bench.run();
}

const BenchRegistration kRegistration{"bench_prepared_open", benchMain};

}  // namespace velmo::bench_prepared_open
