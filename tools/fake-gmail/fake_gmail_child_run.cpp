/*
 * Starts a program, counts the requests the fake server receives while it runs, and can kill it at
 * a chosen request. Three parties meet on one mutex and condition variable: the server's observer
 * counts and triggers, a waiter thread reaps the child, and the caller sleeps until either the
 * trigger or the exit. The state is reset before each start, so one object can serve several runs,
 * one after another.
 */
#include "tools/fake-gmail/fake_gmail_child_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tools/fake-gmail/fake_gmail_server.hpp"

extern char** environ;

namespace velmo {
namespace {

pid_t childRunSpawn(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    // posix_spawn returns its error instead of setting errno, and it does not search PATH, so the
    // first argument must be a path to the program.
    const int failed = posix_spawn(&child, arguments.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + arguments.front());
    return child;
}

}  // namespace

FakeGmailChildEnd FakeGmailChildRun::run(const std::vector<std::string>& arguments, std::optional<int> killAtRequest,
                                         std::chrono::microseconds killDelay, int& requests) {
    {
        std::lock_guard lock(mutex_);
        requests_ = 0;
        triggered_ = false;
        exited_ = false;
    }
    // The observer goes in before the child starts, so that the child's first request is counted.
    server_.observeRequests([this, killAtRequest](const FakeRequest&) {
        std::lock_guard lock(mutex_);
        ++requests_;
        if (killAtRequest && requests_ == *killAtRequest) {
            triggered_ = true;
            changed_.notify_all();
        }
    });
    const pid_t child = childRunSpawn(arguments, log_);
    int status = 0;
    std::thread waiter([this, child, &status] {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(mutex_);
        exited_ = true;
        changed_.notify_all();
    });
    bool killed = false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return triggered_ || exited_; });
        if (!exited_) {
            // The lock is released for the delay, so that requests can still be counted and the
            // waiter can report an exit.
            lock.unlock();
            std::this_thread::sleep_for(killDelay);  // the kill moment itself, drawn by the caller
            killed = ::kill(child, SIGKILL) == 0;
        }
    }
    // The waiter writes `status` without the lock; only after the join may it be read.
    waiter.join();
    server_.observeRequests({});
    {
        std::lock_guard lock(mutex_);
        requests = requests_;
    }
    FakeGmailChildEnd end;
    end.killed = killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

std::string FakeGmailChildRun::logTail() const {
    std::ifstream in(log_);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 20000 ? text.substr(text.size() - 20000) : text;
}

}  // namespace velmo
