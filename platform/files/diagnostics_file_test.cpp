/*
 * Checks where diagnostics files go and how they are written, using real folders under a temporary
 * root and a made-up environment for the folder choice. Modes and links are read back from the
 * disk, because the privacy of the folder matters as much as the text. The refusal test also
 * captures the log, since a failed write shows only as a false result and one logged line.
 */
#include "platform/files/diagnostics_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

// A file that cannot be opened reads as empty text, so a missing file and an empty one look alike
// here.
std::string diagnosticsRead(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

unsigned diagnosticsMode(const std::filesystem::path& path) {
    // lstat reports on a link itself, so a link left at the path would show its own mode and not
    // its target's.
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(DiagnosticsFile, FolderFollowsTheRuntimeThenTheCacheFolder) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"runtime", {{"XDG_RUNTIME_DIR", "/run/user/7"}, {"XDG_CACHE_HOME", "/c"}}, "/run/user/7/velmo"},
        {"relative runtime", {{"XDG_RUNTIME_DIR", "run"}, {"XDG_CACHE_HOME", "/c"}}, "/c/velmo/diagnostics"},
        {"home", {{"HOME", "/home/a"}}, "/home/a/.cache/velmo/diagnostics"},
        {"relative cache", {{"XDG_CACHE_HOME", "c"}, {"HOME", "/home/a"}}, "/home/a/.cache/velmo/diagnostics"},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Returns a pointer into the case's own map, which outlives the call, and null for an
        // unset name, as getenv does.
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(diagnosticsFolder(lookup), c.folder) << c.name;
    }
}

TEST(DiagnosticsFile, WritesTheTextAndALineFeedIntoAFolderOfTheUsersAlone) {
    TemporaryDirectory root;
    const auto folder = root.path() / "cache" / "velmo" / "diagnostics";
    ASSERT_TRUE(writeDiagnosticsFile("cold start", "velmo-coldstart.txt", folder));
    EXPECT_EQ(diagnosticsRead(folder / "velmo-coldstart.txt"), "cold start\n");
    EXPECT_EQ(diagnosticsMode(folder), 0700u);
    EXPECT_EQ(diagnosticsMode(folder / "velmo-coldstart.txt"), 0600u);

    // Empty text still gives a file with one line feed, and nothing of the longer text written
    // before remains.
    ASSERT_TRUE(writeDiagnosticsFile("", "velmo-coldstart.txt", folder));
    EXPECT_EQ(diagnosticsRead(folder / "velmo-coldstart.txt"), "\n");

    // Bytes go in as they are, a zero byte and no line feed included.
    const std::string bytes("RIFF\0\x01\xff", 7);
    // The length 7 is given when the string is built, as a plain literal would end at the zero
    // byte: four letters, the zero and two more bytes.
    ASSERT_TRUE(writeDiagnosticsBytes(bytes, "velmo-intro.wav", folder));
    EXPECT_EQ(diagnosticsRead(folder / "velmo-intro.wav"), bytes);
    EXPECT_EQ(diagnosticsMode(folder / "velmo-intro.wav"), 0600u);
}

TEST(DiagnosticsFile, NarrowsTheUsersOwnOpenFolderAndReplacesAPlantedLink) {
    TemporaryDirectory root;
    const auto folder = root.path() / "velmo";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    const auto elsewhere = root.path() / "elsewhere.txt";
    // The unnamed stream closes at the end of this statement, so "keep" is on disk before the link
    // is used.
    std::ofstream(elsewhere) << "keep";
    std::filesystem::create_symlink(elsewhere, folder / "velmo-jumps.txt");

    ASSERT_TRUE(writeDiagnosticsFile("JumpStack: 1 jumps", "velmo-jumps.txt", folder));
    EXPECT_EQ(diagnosticsMode(folder), 0700u);
    // The name must now be a regular file. Had the write followed the link, the text would be in
    // elsewhere.txt in place of "keep".
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "velmo-jumps.txt"));
    EXPECT_EQ(diagnosticsRead(folder / "velmo-jumps.txt"), "JumpStack: 1 jumps\n");
    EXPECT_EQ(diagnosticsRead(elsewhere), "keep");
}

TEST(DiagnosticsFile, WritesNothingIntoAFolderNotTheUsersOwnOrUnderAName) {
    TemporaryDirectory root;
    // A folder of another user: as root one is made; otherwise the shared temporary folder is one.
    std::filesystem::path foreign = "/tmp";
    // For root the shared temporary folder may well be its own, so the test needs a folder given
    // to another user ID, which only a privileged process can do.
    if (::geteuid() == 0) {
        foreign = root.path() / "theirs";
        std::filesystem::create_directory(foreign);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    const auto link = root.path() / "link";
    // The link leads to a folder the user does own, so being a link is the one reason to refuse
    // it.
    std::filesystem::create_symlink(root.path(), link);
    for (const auto& folder : {foreign, link}) {
        // A new capture for each folder keeps the count to that one write, which must log exactly
        // one line.
        LogCapture log;
        EXPECT_FALSE(writeDiagnosticsFile("x", "velmo-diagnostics-test.txt", folder)) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder / "velmo-diagnostics-test.txt")) << folder;
        EXPECT_EQ(log.messages().size(), 1u) << folder;
    }
    for (const char* name : {"", ".", "..", "a/b", "../x"}) {
        EXPECT_FALSE(writeDiagnosticsFile("x", name, root.path() / "velmo")) << name;
    }
    // The name is checked before any folder is made, so a refused name does not even leave an
    // empty folder behind.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "velmo"));
}

}  // namespace
}  // namespace velmo
