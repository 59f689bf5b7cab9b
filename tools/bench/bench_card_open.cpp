// Opening a thread by key with its message cards: from the key press (noted as the keyboard would
// note it) to the first paint after the pane reports the thread shown, as the open-thread timer
// measures it. `conversation` opens one of the practice mailbox's longest conversations (8
// messages; it has none of 10) again and again, each time from the row above it (median under
// 50 ms, 95th percentile under 100 ms); `large` opens the 312-message
// showcase thread from the row below it (median under 150 ms). The practice session, the reading
// pane with its cards, the process's renderer environment and the window are the application's
// own; the main loop runs coroutines every 15 ms as the application does. Needs a display and a
// session bus; run by hand from the source folder with a release build, through
// tools/xvfb/run_under_xvfb dbus-run-session -- env WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
// followed by the program's path and `conversation` or `large`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/pane_bench_window.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_open_timer.hpp"

namespace velmo::bench_card_open {
namespace {

using CardOpenClock = std::chrono::steady_clock;

constexpr int kCardOpenSamples = 41;
constexpr int kCardOpenWalk = 5'000;
constexpr std::int64_t kConversationMessages = 8;
constexpr std::int64_t kLargeMessages = 312;
constexpr double kConversationMedianBudget = 50;
constexpr double kConversationTailBudget = 100;
constexpr double kLargeMedianBudget = 150;
constexpr unsigned kCardOpenLoopInterval = 15;

double cardOpenSeconds() {
    return std::chrono::duration<double>(CardOpenClock::now().time_since_epoch()).count();
}

// The value at `share` of the sorted values (0.5: the median).
double cardOpenQuantile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

class CardOpenBench {
public:
    CardOpenBench(PolledIoContext& main, bool large)
        : large_(large),
          window_(main, LaunchOptions{.scenario = large ? InboxScenario::largeThread : InboxScenario::standard,
                                      .keepsOffUserData = true}) {}

    int run() {
        if (!iterateMainLoopUntil([&] { return model_->layout->selectableRow(std::nullopt, true).has_value(); })) {
            std::fprintf(stderr, "The practice list did not arrive\n");
            return 1;
        }
        const std::int64_t wanted = large_ ? kLargeMessages : kConversationMessages;
        // The measured thread is reached from its neighbour: the row above it, or for the large
        // thread, which stands first, the row below it.
        const bool toward = !large_;
        bool found = false;
        for (int move = 0; move < kCardOpenWalk && !found; ++move) {
            const auto thread = model_->selectedRowThread();
            found = thread && thread->messageCount == wanted;
            if (!found) model_->moveSelection(true);
        }
        if (!found) {
            std::fprintf(stderr, "No practice thread of %lld messages\n", static_cast<long long>(wanted));
            return 1;
        }
        // The neighbour is opened once; from then on the selection carries the open thread with it.
        model_->moveSelection(!toward);
        model_->activateSelection();
        if (!iterateMainLoopUntil([&] { return model_->threadPane->thread.get().has_value(); })) return 1;
        std::vector<double> samples;
        for (int round = 0; round < kCardOpenSamples; ++round) {
            if (!open(toward, &samples) || !open(!toward)) return 1;
        }
        const double median = cardOpenQuantile(samples, 0.5);
        const double tail = cardOpenQuantile(samples, 0.95);
        std::printf("%s thread of %lld messages: %zu opens, median %.1f ms, 95th percentile %.1f ms\n",
                    large_ ? "large" : "conversation", static_cast<long long>(wanted), samples.size(), median, tail);
        const bool fast = large_ ? median < kLargeMedianBudget
                                 : median < kConversationMedianBudget && tail < kConversationTailBudget;
        std::printf("within budget: %s\n", fast ? "yes" : "no");
        return fast ? 0 : 2;
    }

private:
    // Moves the selection one row, as a key press would, and waits for the pane to be painted;
    // records the time into `samples` when given.
    bool open(bool forward, std::vector<double>* samples = nullptr) {
        auto& timer = ThreadOpenTimer::shared();
        const std::size_t before = timer.samples().size();
        ThreadOpenTimer::noteInput(InputStamp{InputStamp::Kind::keyDown, cardOpenSeconds()});
        model_->moveSelection(forward);
        if (!iterateMainLoopUntil([&] { return timer.samples().size() > before; })) {
            std::fprintf(stderr, "An open was never shown\n");
            return false;
        }
        if (samples) {
            const auto& sample = timer.samples().back();
            std::fprintf(stderr, "open of %d messages: %.1f ms\n", sample.messages, sample.milliseconds);
            samples->push_back(sample.milliseconds);
        }
        return true;
    }

    bool large_;
    PaneBenchWindow window_;
    std::shared_ptr<InboxModel> model_ = window_.model();
};

}  // namespace

int benchMain(int argc, char** argv) {
    const bool large = argc > 1 && std::strcmp(argv[1], "large") == 0;
    initGtkForTests();
    // Never destroyed: reads of the store still under way when the session goes resume on it.
    auto* main = new PolledIoContext(kCardOpenLoopInterval);
    CardOpenBench bench(*main, large);
    return bench.run();
}

const BenchRegistration kRegistration{"bench_card_open", benchMain};

}  // namespace velmo::bench_card_open
