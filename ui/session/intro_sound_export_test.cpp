/*
 * Follows the sound export from the launch argument to the file on disk: the option is recognised,
 * a starting session writes the file with private modes, and a folder that cannot be made costs
 * one error line but not the run. The export happens while the fixture's `make` runs, so the tests
 * look at the files and the log as soon as it returns.
 */
#include "ui/session/intro_sound_export.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/log/log_capture.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/launch_options.hpp"

namespace velmo {
namespace {

std::string exportedBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

unsigned exportedMode(const std::filesystem::path& path) {
    // `lstat` describes the entry itself, so a symbolic link would not pass with its target's
    // mode; 0 means the status could not be read.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 0777u) : 0u;
}

LaunchOptions exportOptions(std::vector<std::string> arguments) {
    return LaunchOptions::read(parseLaunchArguments(arguments));
}

TEST(IntroSoundExport, IsAskedByItsFlag) {
    EXPECT_TRUE(IntroSoundExport::isAsked(exportOptions({"--intro-sound-export"}).onboarding));
    EXPECT_FALSE(IntroSoundExport::isAsked(exportOptions({}).onboarding));
    // Another option that begins with the same words must not count as the flag.
    EXPECT_FALSE(IntroSoundExport::isAsked(exportOptions({"--intro-sound=off"}).onboarding));
    for (const char* value : {"YES", "true", "1"}) {
        EXPECT_TRUE(IntroSoundExport::isAsked(OnboardingOptions::read({{"VelmoIntroSoundExport", value}}))) << value;
    }
    EXPECT_FALSE(IntroSoundExport::isAsked(OnboardingOptions::read({{"VelmoIntroSoundExport", "no"}})));
}

TEST_F(AppSessionTest, WritesTheIntroSoundIntoThePrivateFolderWhenAsked) {
    const auto folder = home.path() / "runtime" / "velmo";
    // Only the parent is made here, so the 0700 checked below comes from the export itself.
    std::filesystem::create_directories(folder.parent_path());
    auto given = environment(noStack());
    given.exportFolder = folder;
    const auto session = make(exportOptions({"--intro-sound-export"}), given);
    const auto file = folder / "velmo-intro.wav";
    const std::string wav = exportedBytes(file);
    // A 44-byte WAV header and 590,940 frames of 4 bytes make 2,363,804 bytes; at 44,100 frames a
    // second that is 13.4 seconds.
    ASSERT_EQ(wav.size(), 44 + 4 * 590'940u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(exportedMode(folder), 0700u);
    EXPECT_EQ(exportedMode(file), 0600u);

    // Without the option nothing is written.
    std::filesystem::remove(file);
    auto plain = environment(noStack());
    plain.exportFolder = folder;
    const auto other = make(LaunchOptions{}, plain);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AppSessionTest, AnIntroSoundThatCannotBeWrittenIsLoggedOnceAndTheRunGoesOn) {
    // A file stands where the private folder would go.
    const auto blocked = home.path() / "velmo";
    std::ofstream(blocked) << "not a folder";
    auto given = environment(noStack());
    given.exportFolder = blocked;
    // Has to stand before the session is made, because the export logs its failure during `make`.
    LogCapture capture;
    const auto session = make(exportOptions({"--intro-sound-export"}), given);
    EXPECT_NE(session->model.get(), nullptr);
    int errors = 0;
    for (const LogLine& line : capture.lines()) {
        if (line.level == LogLevel::error && line.message.find("velmo-intro.wav") != std::string::npos) ++errors;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(exportedBytes(blocked), "not a folder");

    // With no folder known at all it says so, once.
    EXPECT_FALSE(IntroSoundExport::write(std::nullopt));
}

}  // namespace
}  // namespace velmo
