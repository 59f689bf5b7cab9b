/*
 * Runs the current GoogleTest case once more in a new process of the same executable and collects
 * how it ended. The first function builds the strings, then the pointer arrays over them, and
 * spawns; the pid it returns goes to the second, which reaps the child.
 */
#include "tools/test-main/this_test_again.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace velmo {

pid_t startThisTestAgain(const std::vector<std::string>& added) {
    // Null outside a running test, so call this only from a test's body.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> arguments{std::filesystem::read_symlink("/proc/self/exe").string(),
                                       std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
    std::vector<std::string> environment = added;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // test_main.cpp would deal the child the cases of its parent's shard instead.
        if (text.starts_with("VELMO_SHARD=") || text.starts_with("VELMO_TEST_PART=")) continue;
        environment.push_back(text);
    }
    // These point into the strings above, which must not change or move until the spawn returns.
    // Both arrays end in a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number; errno is not the source here.
    if (started != 0) throw std::system_error(started, std::system_category(), "posix_spawn");
    return child;
}

int waitForThisTestAgain(pid_t child) {
    int status = 0;
    // A signal handled in the parent can interrupt the wait, which then starts over.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::system_error(errno, std::system_category(), "waitpid");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmo
