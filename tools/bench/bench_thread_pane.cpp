// The reading pane applying a new detail of a long thread: 200 messages with 20 KB plain bodies,
// of which one body changed since the last detail. Only that message is built again; the others
// are compared and reused. The aim is under 5 ms per detail in the release build. Run by hand
// from the build folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo::bench_thread_pane {
namespace {

std::string paneBenchBody(int message, int edit) {
    std::string body = "Hello,\n\n";
    int line = 0;
    while (body.size() < 20 * 1024) {
        body += "Line " + std::to_string(line) + " of message " + std::to_string(message) +
                ", see https://notes.example/p/" + std::to_string(line) + " for the details.\n";
        if (++line % 8 == 0) body += "\n";
    }
    return body + "Edit " + std::to_string(edit) + "\n";
}

int run() {
    ManualMainExecutor main;
    auto pane = ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, *Calendar::gregorian("UTC"),
                                      *Locale::named("en-US"), [] { return WallTime(); }, main.executor());
    ThreadSummary summary;
    summary.id = ThreadID{"account", "thread"};
    summary.subject = "Weekly notes";
    pane->open(summary);
    ThreadDetail detail;
    detail.id = summary.id;
    for (int i = 0; i < 200; ++i) {
        MessageSummary message;
        message.id = "m" + std::to_string(i);
        message.from = Participant{"Ada", "ada@example.org"};
        message.to = {Participant{"", "me@example.org"}};
        message.bodyState = MessageBodyState::loaded;
        detail.messages.push_back(message);
        detail.bodies[message.id] = MessageContent{std::nullopt, paneBenchBody(i, 0)};
    }
    pane->apply(detail);

    std::vector<double> samples;
    for (int round = 1; round <= 31; ++round) {
        detail.bodies["m100"] = MessageContent{std::nullopt, paneBenchBody(100, round)};
        const auto start = std::chrono::steady_clock::now();
        pane->apply(detail);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    std::printf(
        "detail of 200 messages, 20 KB bodies, one changed: median %.2f ms, fastest %.2f ms, slowest %.2f ms "
        "(aim: under 5 ms)\n",
        samples[samples.size() / 2], samples.front(), samples.back());
    pane->open(std::nullopt);
    main.runUntilIdle();
    return 0;
}

}  // namespace

int benchMain(int, char**) {
    return run();
}

const BenchRegistration kRegistration{"bench_thread_pane", benchMain};

}  // namespace velmo::bench_thread_pane
