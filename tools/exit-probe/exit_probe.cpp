// Returns from main while work on the shared runtime is still in flight, as the application does
// when it quits during a store read: the work reads a table made on first use, after the runtime,
// as the rule tables of the login secrets and the practice mailbox are. Nothing may be reported at
// exit. CTest runs it ten times (velmo_exit_probe); by hand, from a sanitizer build:
//   for run in $(seq 30); do ./tools/exit-probe/exit_probe || break; done
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/async_runtime.hpp"

namespace {

constexpr int kExitProbeWorks = 8;

const std::vector<std::string>& exitProbeTable() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> words;
        for (int word = 0; word < 64; ++word) words.push_back("rule word number " + std::to_string(word));
        return words;
    }();
    return table;
}

std::size_t exitProbeLetters() {
    std::size_t letters = 0;
    for (const std::string& word : exitProbeTable()) letters += word.size();
    return letters;
}

// Reads the table again and again, on a worker and on the blocking pool in turn, 10 ms apart,
// until the runtime ends it: a waiting reader is cancelled at once, where one that only yielded
// kept every core busy for the runtime's whole shutdown grace. The eight readers still read the
// table hundreds of times a second, where a millisecond apart they took a core of their own for
// the whole grace under AddressSanitizer.
asio::awaitable<void> exitProbeRead(velmo::AsyncRuntime& runtime, std::atomic<int>& started) {
    bool counted = false;
    for (;;) {
        const std::size_t onWorker = exitProbeLetters();
        const std::size_t onBlocking = co_await runtime.runBlocking(exitProbeLetters);
        if (onWorker != onBlocking) std::_Exit(2);
        if (!counted) {
            counted = true;
            started.fetch_add(1);
        }
        asio::steady_timer pause(runtime.workers(), std::chrono::milliseconds(10));
        co_await pause.async_wait(asio::use_awaitable);
    }
}

}  // namespace

int main() {
    const velmo::AsyncRuntime::SharedLifetime lifetime;
    velmo::AsyncRuntime& runtime = velmo::AsyncRuntime::shared();
    std::atomic<int> started = 0;
    for (int work = 0; work < kExitProbeWorks; ++work) {
        asio::co_spawn(runtime.workers(), exitProbeRead(runtime, started), asio::detached);
    }
    while (started.load() < kExitProbeWorks) std::this_thread::yield();
    return 0;
}
