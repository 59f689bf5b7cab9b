// The reading pane's messages of a long thread: 200 messages whose 4 KB plain bodies are full of
// links (tracked ones among them), quoted lines and an attribution, built the way every arriving
// thread detail is built on the main thread. The aim is under 30 ms for the whole thread in the
// release build. Run by hand from the build folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "ui/reading/thread_message.hpp"

namespace velmo::bench_thread_messages {
namespace {

std::string benchBody(int message) {
    std::string body = "Hello,\n\n";
    int line = 0;
    while (body.size() < 4096) {
        body += "Item " + std::to_string(line) + ": see https://news.example/p/" + std::to_string(message) + "/" +
                std::to_string(line) + "?utm_source=mail&id=" + std::to_string(line) +
                " or www.example.org/docs, write to team" + std::to_string(line % 7) + "@example.org.\n";
        if (++line % 8 == 0) body += "\n";
    }
    body += "\nOn Monday, Ada wrote:\n> earlier text with https://old.example/x\n> and more\n";
    return body;
}

int run() {
    ThreadDetail detail;
    detail.id = ThreadID{"account", "thread"};
    for (int i = 0; i < 200; ++i) {
        MessageSummary summary;
        summary.id = "m" + std::to_string(i);
        summary.from = Participant{"Ada", "ada@example.org"};
        summary.to = {Participant{"", "me@example.org"}};
        summary.bodyState = MessageBodyState::loaded;
        detail.messages.push_back(summary);
        detail.bodies[summary.id] = MessageContent{std::nullopt, benchBody(i)};
    }
    std::vector<double> samples;
    std::size_t links = 0;
    for (int round = 0; round < 31; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto messages = ThreadMessageRule::messages(detail, "Weekly notes", "snippet");
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        links = 0;
        for (const auto& message : messages) {
            if (const auto* conversation = std::get_if<ThreadMessage::Conversation>(&message.content)) {
                for (const auto& block : *conversation->own) links += block.text.links.size();
            }
        }
    }
    std::sort(samples.begin(), samples.end());
    std::printf(
        "thread of 200 messages, 4 KB bodies, %zu links: median %.1f ms, fastest %.1f ms, slowest %.1f ms "
        "(aim: under 30 ms)\n",
        links, samples[samples.size() / 2], samples.front(), samples.back());
    return 0;
}

}  // namespace

int benchMain(int, char**) {
    return run();
}

const BenchRegistration kRegistration{"bench_thread_messages", benchMain};

}  // namespace velmo::bench_thread_messages
