// What the keyboard monitor costs per key. First the routing alone: a key that every step looks at
// and lets pass, and J moving the selection, over a model of a few rows (aim: under 5 µs each,
// best of five in thread CPU time). Then the two measured jumps over 50,000 threads: J to the
// selection moved (JumpSelection) and A to the row gone with its undo offered (ActionVisible),
// each the median of 200 presses of wall time until the main executor is idle (aim: under 16 ms,
// a frame). Drawing is not included: the thread list's views come with their own part. Run by
// hand from the build folder; the exit status says whether the bounds held.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "tools/bench/bench_inbox_model.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/thread_cpu_best.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/thread_actions.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo::bench_keyboard_monitor {
namespace {

using BenchClock = std::chrono::steady_clock;
using Date = ThreadSummary::Date;

constexpr int kKeys = 10'000;
constexpr int kPresses = 200;
constexpr ThreadSlice::Index kThreads = 50'000;

// Takes every action at once; the undo offer lasts far beyond the run.
class AcceptingActions final : public ThreadActions {
public:
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        ThreadActionReceipt receipt{"r" + std::to_string(++count_), std::move(action), std::move(threads),
                                    Date::max()};
        co_return ThreadActionOutcome::done(std::move(receipt));
    }
    asio::awaitable<bool> undo(ThreadActionReceipt) override { co_return true; }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        return AsyncStream<std::vector<ThreadActionFailure>>::make().first;
    }
    asio::awaitable<void> retry(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> dismiss(std::vector<std::string>) override { co_return; }

private:
    int count_ = 0;
};

ThreadSection benchSection(ThreadSlice::Index count, Date now) {
    return ThreadSection{
        ThreadSection::ID::stack(StackKind::mustSee), "",
        ThreadSlice(
            count, [now](ThreadSlice::Index i) { return now - i * std::chrono::minutes(2); },
            [now](ThreadSlice::Index i) {
                ThreadSummary thread;
                thread.id = {"account-1", "t" + std::to_string(i)};
                thread.subject = "Quarterly numbers, round " + std::to_string(i);
                thread.participants = {Participant{"Ann Example", "ann@example.com"}};
                thread.lastDate = now - i * std::chrono::minutes(2);
                return thread;
            })};
}

KeyEvent pressOf(const char* character) {
    KeyEvent event;
    event.characters = character;
    event.text = character;
    return event;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int run() {
    const Calendar calendar = *Calendar::gregorian("UTC");
    const Date now = std::chrono::system_clock::now();
    bool held = true;

    {
        ManualMainExecutor main;
        auto model = makeBenchInboxModel(main, now, calendar);
        model->sections.set({benchSection(8, now)});
        model->phase.set(ListPhase::ready(false));
        model->rebuildLayout();
        KeyboardMonitor monitor;
        monitor.model = model;
        const KeyEvent passing = pressOf("x");
        const KeyEvent down = pressOf("j");
        const KeyEvent up = pressOf("k");
        std::size_t result = 0;
        const double passes = bestMilliseconds(
            [&] {
                std::size_t consumed = 0;
                for (int key = 0; key < kKeys; ++key) consumed += monitor.handle(passing) ? 1 : 0;
                return consumed;
            },
            result);
        const double moves = bestMilliseconds(
            [&] {
                std::size_t consumed = 0;
                for (int key = 0; key < kKeys; ++key) consumed += monitor.handle(key % 2 == 0 ? down : up) ? 1 : 0;
                return consumed;
            },
            result);
        const double passMicros = passes * 1000 / kKeys;
        const double moveMicros = moves * 1000 / kKeys;
        std::printf("handle, a key that passes: %.3f µs (aim: under 5 µs)\n", passMicros);
        std::printf("handle, J moving the selection: %.3f µs (aim: under 5 µs)\n", moveMicros);
        held = held && passMicros < 5 && moveMicros < 5;
        monitor.model.reset();
        model.reset();
        main.runUntilNoWork();
    }

    {
        ManualMainExecutor main;
        auto model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<EmptyInboxSource>(),
            .actions = std::make_shared<AcceptingActions>(),
            .calendar = calendar,
            .locale = *Locale::named("en_US"),
            .clock = [now] { return now; },
            .actionClock = [now] { return now; },
            .mainExecutor = main.executor(),
        });
        model->sections.set({benchSection(kThreads, now)});
        model->phase.set(ListPhase::ready(false));
        model->rebuildLayout();
        KeyboardMonitor monitor;
        monitor.model = model;
        const KeyEvent next = pressOf("j");
        const KeyEvent archive = pressOf("a");
        std::vector<double> selections;
        std::vector<double> actions;
        for (int press = 0; press < kPresses; ++press) {
            const auto start = BenchClock::now();
            monitor.handle(next);
            main.runUntilIdle();
            selections.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
        }
        for (int press = 0; press < kPresses; ++press) {
            const auto start = BenchClock::now();
            monitor.handle(archive);
            main.runUntilIdle();
            actions.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
            if (!model->triageModel.undoNotice.get()) {
                std::printf("an archive showed no undo offer\n");
                held = false;
                break;
            }
        }
        const double selection = median(selections);
        const double action = median(actions);
        std::printf("JumpSelection over %d threads, median of %d: %.3f ms (aim: under 16 ms)\n",
                    static_cast<int>(kThreads), kPresses, selection);
        std::printf("ActionVisible over %d threads, median of %d: %.3f ms (aim: under 16 ms)\n",
                    static_cast<int>(kThreads), kPresses, action);
        held = held && selection < 16 && action < 16;
        monitor.model.reset();
        model.reset();
        main.runUntilNoWork();
    }
    return held ? 0 : 1;
}

}  // namespace

int benchMain(int, char**) { return run(); }

const BenchRegistration kRegistration{"bench_keyboard_monitor", benchMain};

}  // namespace velmo::bench_keyboard_monitor
