#include "platform/process/realtime_scheduling.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace velmo {
namespace {

// Whether a new thread of this process may take a real-time priority, as the web engine asks.
bool newThreadMayRunRealtime() {
    bool allowed = false;
    std::thread probe([&] {
        const sched_param priority{5};
        allowed = pthread_setschedparam(pthread_self(), SCHED_RR, &priority) == 0;
    });
    probe.join();
    return allowed;
}

// Whether a program started now may take a real-time priority.
bool startedProgramMayRunRealtime() {
    return std::system("chrt --rr 5 true >/dev/null 2>&1") == 0;
}

// In a child process, since the process gives the right up for good: exits 0 when nothing may run
// at a real-time priority any more, 1 when a thread still may, 2 when a started program still may.
TEST(RealtimeScheduling, NeitherThreadsNorStartedProgramsRunRealtimeAfterward) {
    const bool allowedBefore = newThreadMayRunRealtime();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        renounceRealtimeScheduling();
        if (newThreadMayRunRealtime()) _exit(1);
        if (startedProgramMayRunRealtime()) _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Where this runs with the right to raise priorities (as root), the call is what took it away.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "real-time priority allowed before: " << allowedBefore;
}

}  // namespace
}  // namespace velmo
