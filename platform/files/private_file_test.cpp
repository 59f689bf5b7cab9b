#include "platform/files/private_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

struct stat privateFileStatusOf(int descriptor) {
    struct stat info {};
    EXPECT_EQ(::fstat(descriptor, &info), 0);
    return info;
}

TEST(PrivateFileReplacement, TheTemporaryFileIsTheOwnersAloneBeforeAnyByteIsWritten) {
    TemporaryDirectory folder;
    const auto target = folder.file("accounts.json");
    const mode_t previous = ::umask(0);
    PrivateFileReplacement replacement = ReplacedFiles::ofFile(target).replacement("accounts.json");
    ::umask(previous);

    const auto info = privateFileStatusOf(replacement.descriptor());
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(replacement.temporaryPath().parent_path(), folder.path()) << "same folder, so the rename is atomic";
    EXPECT_FALSE(std::filesystem::exists(target));

    replacement.commit("[1]");
    std::stringstream text;
    text << std::ifstream(target).rdbuf();
    EXPECT_EQ(text.str(), "[1]");
    EXPECT_FALSE(std::filesystem::exists(replacement.temporaryPath()));
}

TEST(PrivateFileReplacement, AnUncommittedReplacementLeavesTheOldFileAndNoTemporaryFile) {
    TemporaryDirectory folder;
    const auto target = folder.file("accounts.json");
    std::ofstream(target) << "old";
    {
        PrivateFileReplacement replacement = ReplacedFiles::ofFile(target).replacement("accounts.json");
        ASSERT_TRUE(std::filesystem::exists(replacement.temporaryPath()));
    }
    std::stringstream text;
    text << std::ifstream(target).rdbuf();
    EXPECT_EQ(text.str(), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(PrivateFileReplacement, AFolderThatIsMissingFailsWithTheSystemsError) {
    TemporaryDirectory folder;
    try {
        PrivateFileReplacement replacement =
            ReplacedFiles::ofFile(folder.path() / "absent" / "accounts.json").replacement("accounts.json");
        FAIL() << "a file was made in a missing folder";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

// A file the folder's clearing would not cover is never made: a killed writer's copy of it would
// stay for good.
TEST(ReplacedFiles, ReplacesOnlyTheFilesWhoseLeftoversItClears) {
    TemporaryDirectory folder;
    std::filesystem::create_directories(folder.path() / "theme");
    const ReplacedFiles files(folder.path(), [](std::string_view name) { return name == "mac-a.json"; }, 1);
    files.replace("mac-a.json", "1");
    files.replace("theme/mac-a.json", "2");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "theme" / "mac-a.json"));
    for (const char* refused : {"mac-b.json", "theme/mac-b.json", "theme/deeper/mac-a.json", "../mac-a.json",
                                "theme/../mac-a.json", "./mac-a.json", "", "/mac-a.json"}) {
        SCOPED_TRACE(refused);
        try {
            files.replace(refused, "x");
            FAIL() << "replaced";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::invalid_argument);
        }
    }
    EXPECT_THROW(ReplacedFiles::ofFile(folder.path() / "defaults.json").replace("theme/defaults.json", "x"),
                 std::filesystem::filesystem_error)
        << "one file is replaced in its own folder only";
}

mode_t privateFileModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PrivateFolders, ANewPathIsMadeAndAnOpenOneNarrowedFolderByFolderBelowItsRoot) {
    TemporaryDirectory folder;
    const std::filesystem::path root = folder.path() / "attachments";
    const mode_t previous = ::umask(022);
    std::filesystem::create_directories(root / "a1");  // an earlier run's, open to others
    makePrivateDirectories(root / "a1" / "m1" / "files", root);
    ::umask(previous);
    for (const auto& made : {root, root / "a1", root / "a1" / "m1", root / "a1" / "m1" / "files"}) {
        EXPECT_EQ(privateFileModeOf(made), 0700u) << made;
    }
    for (const auto& outside : {folder.path() / "elsewhere", root / ".." / "elsewhere"}) {
        EXPECT_THROW(makePrivateDirectories(outside, root), std::filesystem::filesystem_error) << outside;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}

TEST(PrivateFolders, NarrowingATreeReachesEveryOpenFolderButNoFileAndNothingBehindALink) {
    TemporaryDirectory folder;
    const std::filesystem::path root = folder.path() / "attachments";
    const std::filesystem::path outside = folder.path() / "outside";
    const mode_t previous = ::umask(022);
    std::filesystem::create_directories(root / "a1" / "m1" / "files" / "f1");
    std::filesystem::create_directories(root / "a2");
    std::filesystem::create_directories(outside);
    std::ofstream(root / "a1" / "m1" / "0-inline.png") << "png";
    ::umask(previous);
    std::filesystem::permissions(root / "a1" / "m1" / "0-inline.png", std::filesystem::perms(0644));
    std::filesystem::permissions(root / "a2", std::filesystem::perms(0700));
    std::filesystem::create_directory_symlink(outside, root / "a1" / "link");

    EXPECT_EQ(narrowPrivateTree(root), 4u) << "a1, m1, files and f1; a2 was private already";
    for (const auto& narrowed : {root / "a1", root / "a1" / "m1", root / "a1" / "m1" / "files",
                                 root / "a1" / "m1" / "files" / "f1", root / "a2"}) {
        EXPECT_EQ(privateFileModeOf(narrowed), 0700u) << narrowed;
    }
    EXPECT_EQ(privateFileModeOf(root), 0755u) << "the root is its caller's";
    EXPECT_EQ(privateFileModeOf(root / "a1" / "m1" / "0-inline.png"), 0644u);
    EXPECT_EQ(privateFileModeOf(outside), 0755u) << "a link is not followed";
    EXPECT_EQ(narrowPrivateTree(folder.path() / "absent"), 0u);
}

}  // namespace
}  // namespace velmo
