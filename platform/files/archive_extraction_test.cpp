/*
 * Runs extractArchiveSafely on real .tar.xz files that writeTarXz makes in a temporary folder,
 * then looks at what is on disk afterwards. One test unpacks a good tree, one goes through a table
 * of entries that must each refuse the whole archive, and one covers a cut-off archive and a
 * destination that exists. The table compares the full message, so a change to the wording in the
 * extraction code has to be made here as well.
 */
#include "platform/files/archive_extraction.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>


#include "platform/files/archive_writing_fixture.hpp"
#include "platform/files/file_bytes.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using Kind = ArchiveWritingEntry::Kind;

// An unreadable file gives the same empty string as an empty one, so the tests compare against
// text that is not empty.
std::string contentsOf(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

TEST(ArchiveExtraction, UnpacksFoldersFilesAndInsideLinksWithTheirModes) {
    TemporaryDirectory folder;
    const auto archive = folder.file("update.tar.xz");
    // The two links name the same file in different ways: the symbolic link's target starts from
    // "bin", the hard link's from the archive's root. The hard link comes after its target, which
    // must be on disk before it can be linked.
    writeTarXz(archive, {
                            {"bin", "", Kind::folder, 0755},
                            {"bin/velmo", "#!/bin/sh\n", Kind::file, 0755},
                            {"share/velmo/notes.md", "News", Kind::file, 0644},
                            {"bin/notes", "../share/velmo/notes.md", Kind::symlink},
                            {"share/velmo/copy.md", "share/velmo/notes.md", Kind::hardlink},
                        });
    const auto into = folder.file("1.5");
    extractArchiveSafely(archive, into);

    EXPECT_EQ(contentsOf(into / "bin/velmo"), "#!/bin/sh\n");
    struct stat status{};
    ASSERT_EQ(::stat((into / "bin/velmo").c_str(), &status), 0);
    // Only the owner's execute bit is checked, because the umask may take bits away from the group
    // and others.
    EXPECT_NE(status.st_mode & S_IXUSR, 0U);
    // The link's text must come out unchanged, with no staging path in it, or it would break at
    // the rename.
    EXPECT_EQ(std::filesystem::read_symlink(into / "bin/notes"), "../share/velmo/notes.md");
    EXPECT_EQ(contentsOf(into / "bin/notes"), "News");
    EXPECT_EQ(contentsOf(into / "share/velmo/copy.md"), "News");
}

TEST(ArchiveExtraction, AnEntryReachingOutsideRefusesTheWholeArchiveAndLeavesNothing) {
    // Entries that give no kind or mode are regular files with mode 0644, so the first three cases
    // can fail only by their names.
    const struct {
        const char* name;
        ArchiveWritingEntry entry;
        const char* text;
    } cases[] = {
        {"dot dot", {"../x", "out"}, "The archive holds \"../x\", which would land outside it."},
        {"inner dot dot", {"bin/../../x", "out"}, "The archive holds \"bin/../../x\", which would land outside it."},
        {"absolute", {"/tmp/velmo-escape", "out"}, "The archive holds \"/tmp/velmo-escape\", which would land outside it."},
        {"outward link", {"bin/up", "../../etc", Kind::symlink}, "The archive links \"bin/up\" outside it."},
        {"absolute link", {"etc", "/etc", Kind::symlink}, "The archive links \"etc\" outside it."},
        {"outward hard link", {"passwd", "../../etc/passwd", Kind::hardlink}, "The archive links \"passwd\" outside it."},
        {"set-user-ID", {"bin/su", "x", Kind::file, 04755},
         "The archive holds \"bin/su\", which would run with another user's rights."},
        {"set-group-ID", {"bin/sg", "x", Kind::file, 02755},
         "The archive holds \"bin/sg\", which would run with another user's rights."},
        {"pipe", {"pipe", "", Kind::fifo}, "The archive holds \"pipe\", which is neither a file, a folder nor a link."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so nothing left by one can show up in the listing of the
        // next.
        TemporaryDirectory folder;
        const auto archive = folder.file("update.tar.xz");
        // A good entry first: what was unpacked before the refusal must go too.
        writeTarXz(archive, {{"bin/velmo", "#!/bin/sh\n", Kind::file, 0755}, c.entry});
        const auto into = folder.file("1.5");
        try {
            extractArchiveSafely(archive, into);
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        // The listing includes hidden names, so a staging folder left behind would fail the
        // comparison just as a half-made "1.5" would.
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::filesystem::path>{"update.tar.xz"});
        // This path lies outside the temporary folder, where the listing above cannot see it.
        EXPECT_FALSE(std::filesystem::exists("/tmp/velmo-escape"));
    }
}

TEST(ArchiveExtraction, ADamagedArchiveOrATakenFolderIsRefused) {
    TemporaryDirectory folder;
    const auto archive = folder.file("update.tar.xz");
    writeTarXz(archive, {{"bin/velmo", std::string(100'000, 'v'), Kind::file, 0755}});
    // Half of the compressed bytes are cut off. Only the exception's type is checked, since the
    // message depends on whether a header or a file's data breaks first.
    std::filesystem::resize_file(archive, std::filesystem::file_size(archive) / 2);
    EXPECT_THROW(extractArchiveSafely(archive, folder.file("1.5")), ArchiveError);
    EXPECT_FALSE(std::filesystem::exists(folder.file("1.5")));

    std::filesystem::create_directory(folder.file("taken"));
    // The destination is looked at before the archive is opened, so a folder that exists is
    // refused even when empty.
    EXPECT_THROW(extractArchiveSafely(archive, folder.file("taken")), ArchiveError);
}

}  // namespace velmo
