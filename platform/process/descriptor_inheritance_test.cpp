#include "platform/process/descriptor_inheritance.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmo {
namespace {

bool closesOnExec(int descriptor) { return (::fcntl(descriptor, F_GETFD) & FD_CLOEXEC) != 0; }

// In a child process, since the marks hold for the whole process: exits 0 when the descriptors
// from the lowest up are marked and those below keep their flag, or the code of what went wrong.
TEST(DescriptorInheritance, MarksEveryDescriptorFromTheLowestUpAndNoneBelow) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int low = ::open("/dev/null", O_RDONLY);
        const int high = ::dup2(low, 200);
        const int below = ::dup2(low, 3);
        if (low < 0 || high != 200 || below != 3 || closesOnExec(low) || closesOnExec(high) || closesOnExec(3)) _exit(10);
        const bool errorClosedBefore = closesOnExec(STDERR_FILENO);
        if (!markDescriptorsCloseOnExec(4)) _exit(11);
        if (closesOnExec(3)) _exit(12);
        if (low > 3 && !closesOnExec(low)) _exit(13);
        if (!closesOnExec(high)) _exit(14);
        if (closesOnExec(STDERR_FILENO) != errorClosedBefore) _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velmo
