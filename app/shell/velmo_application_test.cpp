#include "app/shell/velmo_application.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

int runWith(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "velmo");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return runVelmo(static_cast<int>(arguments.size()), argv.data());
}

// Each returns before the application is made: a run that started would not return here.
TEST(RunVelmo, RefusesAMistypedOptionAndStillAnswersHelp) {
    testing::internal::CaptureStderr();
    const int mistyped = runWith({"--store-fixtur=3", "--fake-acount=two"});
    const std::string refusal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mistyped, kRefusedLaunchStatus);
    EXPECT_NE(kRefusedLaunchStatus, 0);
    EXPECT_NE(refusal.find("unknown option --store-fixtur\n"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("unknown option --fake-acount\n"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\"velmo --help\""), std::string::npos) << refusal;

    testing::internal::CaptureStdout();
    const int help = runWith({"--help"});
    const std::string listed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(help, 0);
    EXPECT_NE(listed.find("  --store-fixture"), std::string::npos) << listed;
}

}  // namespace
}  // namespace velmo
