#include "ui/update/update_installation.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

// The run relaunches in a child process, which becomes a program that lists its own name and the
// descriptors it was given. Descriptor 57 is one the old run left open without close-on-exec, as
// the web engine leaves some.
TEST(UpdateRelaunch, TheNewProgramGetsOnlyTheStandardDescriptors) {
    TemporaryDirectory folder;
    const auto program = folder.file("velmo");
    std::ofstream(program) << "#!/bin/sh\necho \"$0\"\nfor f in /proc/$$/fd/*; do echo \"fd ${f##*/}\"; done\n";
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int leaked = ::open("/dev/null", O_RDONLY);
        if (leaked < 0 || ::dup2(leaked, 57) != 57 || ::dup2(output[1], STDOUT_FILENO) != STDOUT_FILENO) _exit(10);
        ::close(output[0]);
        ::close(output[1]);
        relaunchAs(program);
        _exit(11);
    }
    ::close(output[1]);
    std::string listed;
    char buffer[512];
    for (ssize_t read; (read = ::read(output[0], buffer, sizeof buffer)) > 0;) listed.append(buffer, static_cast<std::size_t>(read));
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::istringstream lines(listed);
    std::string name;
    std::getline(lines, name);
    EXPECT_EQ(name, program.string());
    std::vector<std::string> descriptors;
    for (std::string line; std::getline(lines, line);) descriptors.push_back(line);
    for (const char* wanted : {"fd 0", "fd 1", "fd 2"}) {
        EXPECT_NE(std::find(descriptors.begin(), descriptors.end(), wanted), descriptors.end()) << wanted;
    }
    EXPECT_EQ(std::find(descriptors.begin(), descriptors.end(), "fd 57"), descriptors.end()) << listed;
}

}  // namespace
}  // namespace velmo
