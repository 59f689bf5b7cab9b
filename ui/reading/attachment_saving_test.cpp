/*
 * Saves real files into throwaway folders and checks what lands on disk: names, bytes, permission
 * bits, the quarantine mark and links. The source files are runnable, so a saved file without
 * execute bits shows that they were dropped, not that they were never there. Most checks come in
 * two halves: expectSavedFile looks at the result itself, then a listing of the folder or a look
 * at a link's target shows that nothing else was made or changed.
 */
#include "ui/reading/attachment_saving.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "core/accounts/attachment_failure.hpp"
#include "core/sync/attachment_quarantine.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/reading/detail/attachment_export.hpp"

namespace velmo {
namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty bytes fails
// for a missing file too. Links are followed, which is why expectSavedFile rules them out before
// it reads.
std::string savingContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A runnable file, as a launcher or script attached to a mail would be once fetched.
std::filesystem::path savingRunnableSource(const TemporaryDirectory& folder, const std::string& bytes) {
    const std::filesystem::path file = folder.file("fetched.desktop");
    // The unnamed stream closes at the end of this statement, so the bytes are on file before the
    // mode changes or a test copies it.
    std::ofstream(file, std::ios::binary) << bytes;
    // Mode 0755: runnable by owner, group and others, so each of the three execute bits has to be
    // dropped by the save.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                              std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    return file;
}

// A set makes the comparison independent of the order in which the directory is read. Subfolders
// count by name and are not entered, so a working folder left behind shows up as an extra name.
std::set<std::string> savingNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void expectSavedFile(const std::filesystem::path& file, const std::string& bytes) {
    SCOPED_TRACE(file.string());
    // symlink_status does not follow links, so a link to a regular file fails here. ASSERT leaves
    // this helper alone; the calling test goes on.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(savingContents(file), bytes);
    const std::filesystem::perms runnable = std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec;
    // Any one execute bit is enough to fail: 0755 masked with 0111 leaves 0111, while 0644 leaves
    // 0.
    EXPECT_EQ(std::filesystem::status(file).permissions() & runnable, std::filesystem::perms::none);
    EXPECT_TRUE(AttachmentQuarantine::isQuarantined(file));
}

// The process's temporary folder, moved for one test.
class SavingTemporaryFolder {
public:
    explicit SavingTemporaryFolder(const std::filesystem::path& folder) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // A copy would restore the variable a second time, perhaps while another test has moved it.
    SavingTemporaryFolder(const SavingTemporaryFolder&) = delete;
    SavingTemporaryFolder& operator=(const SavingTemporaryFolder&) = delete;
    ~SavingTemporaryFolder() {
        if (previous_) ::setenv("TMPDIR", previous_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    // None means the variable was not set at all, which the destructor restores by unsetting it; a
    // variable set to an empty value is put back as empty.
    std::optional<std::string> previous_;
};

TEST(AttachmentSaving, ExportNumbersTakenNamesAndNeverWritesThroughALink) {
    TemporaryDirectory sources;
    TemporaryDirectory folder;
    TemporaryDirectory outside;
    const std::filesystem::path source = savingRunnableSource(sources, "%PDF-1.4");

    EXPECT_EQ(AttachmentSaving::exportFile(source, "report.pdf", "application/pdf", folder.path()),
              folder.file("report.pdf"));
    // The same name again: numbering starts at 2 and goes before the extension, and the first file
    // stays as it was.
    EXPECT_EQ(AttachmentSaving::exportFile(source, "report.pdf", "application/pdf", folder.path()),
              folder.file("report 2.pdf"));
    expectSavedFile(folder.file("report.pdf"), "%PDF-1.4");
    expectSavedFile(folder.file("report 2.pdf"), "%PDF-1.4");

    // The link dangles, so a check that follows links would call "notes.pdf" free. The name has to
    // count as taken because of the link itself; writing through it would create "planted.pdf"
    // outside the folder.
    std::filesystem::create_symlink(outside.file("planted.pdf"), folder.file("notes.pdf"));
    EXPECT_EQ(AttachmentSaving::exportFile(source, "notes.pdf", std::nullopt, folder.path()),
              folder.file("notes 2.pdf"));
    EXPECT_FALSE(std::filesystem::exists(outside.file("planted.pdf")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("notes.pdf")));
}

TEST(AttachmentSaving, ExportRefusesANameLeadingOutOfTheFolder) {
    TemporaryDirectory sources;
    TemporaryDirectory parent;
    // The chosen folder sits one level below a folder the test owns, so "../escape.pdf" would land
    // in `parent`, where the listing below would show it.
    const std::filesystem::path folder = parent.file("chosen");
    std::filesystem::create_directory(folder);
    const std::filesystem::path source = savingRunnableSource(sources, "data");
    const std::string absolute = parent.file("escape.pdf").string();
    // The second name climbs out after first going down: chosen/inner/../../escape.pdf is
    // parent/escape.pdf. The third stays below the folder but not directly in it. The absolute one
    // would replace the folder altogether when joined to it with `/`.
    for (const std::string& name : {std::string("../escape.pdf"), std::string("inner/../../escape.pdf"),
                                    std::string("inner/file.pdf"), absolute}) {
        SCOPED_TRACE(name);
        try {
            // Called below exportFile, so the raw name reaches the check without being made safe
            // first.
            detail::exportUnderName(source, name, folder);
            ADD_FAILURE() << "expected AttachmentFailure";
        } catch (const AttachmentFailure& failure) {
            EXPECT_EQ(failure.which(), AttachmentFailure::Case::failed);
        }
        EXPECT_EQ(savingNames(parent.path()), std::set<std::string>{"chosen"});
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST(AttachmentSaving, CopyReplacesAFileOnAnotherFileSystemThanTheTemporaryFolder) {
    struct stat shared {};
    TemporaryDirectory folder;
    struct stat destination {};
    // The test means something only when the two folders are on different devices, where a rename
    // from one to the other fails. Without /dev/shm, or with both on one device, it is skipped.
    if (::stat("/dev/shm", &shared) != 0 || ::stat(folder.path().c_str(), &destination) != 0 ||
        shared.st_dev == destination.st_dev) {
        GTEST_SKIP() << "no second file system for the temporary folder";
    }
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path elsewhere = std::filesystem::path("/dev/shm") / ("velmo-saving-test-" + std::to_string(::getpid()));
    std::filesystem::create_directory(elsewhere);
    {
        // Declared first in the block and so destroyed last: the variable is restored after
        // `sources` is gone.
        const SavingTemporaryFolder temporary(elsewhere);
        TemporaryDirectory sources;
        const std::filesystem::path source = savingRunnableSource(sources, "new bytes");
        const std::filesystem::path existing = folder.file("saved.desktop");
        std::ofstream(existing) << "old bytes";
        // The file being replaced is runnable as well, so the check below also shows that its old
        // mode is not carried over.
        std::filesystem::permissions(existing, std::filesystem::perms::owner_all);

        EXPECT_EQ(AttachmentSaving::copy(source, existing), existing);
        expectSavedFile(existing, "new bytes");
        EXPECT_EQ(savingNames(folder.path()), std::set<std::string>{"saved.desktop"});

        const std::filesystem::path fresh = folder.file("fresh.desktop");
        EXPECT_EQ(AttachmentSaving::copy(source, fresh), fresh);
        expectSavedFile(fresh, "new bytes");
    }
    // Read after the block has ended, when its values have cleaned up, and before remove_all takes
    // the folder away.
    const bool leftNothing = std::filesystem::is_empty(elsewhere);
    std::filesystem::remove_all(elsewhere);
    EXPECT_TRUE(leftNothing);
}

TEST(AttachmentSaving, CopyOverALinkReplacesTheLinkNotItsTarget) {
    TemporaryDirectory sources;
    TemporaryDirectory folder;
    TemporaryDirectory outside;
    const std::filesystem::path source = savingRunnableSource(sources, "bytes");
    const struct {
        const char* name;
        bool targetExists;
    } cases[] = {{"dangling link", false}, {"link to a file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path target = outside.file(std::string(c.name) + ".txt");
        if (c.targetExists) std::ofstream(target) << "theirs";
        const std::filesystem::path link = folder.file(std::string(c.name) + ".txt");
        std::filesystem::create_symlink(target, link);
        AttachmentSaving::copy(source, link);
        expectSavedFile(link, "bytes");
        // For the dangling link this catches a target created by writing through it; for the
        // other, a target that was removed.
        EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(savingContents(target), "theirs");
        }
    }
}

TEST(AttachmentSaving, TemporaryCopyIsPrivateAndGoesOnEveryPath) {
    TemporaryDirectory sources;
    TemporaryDirectory folder;
    const std::filesystem::path source = savingRunnableSource(sources, "bytes");
    // Kept outside the block, since the path is needed after the copy that owned the folder is
    // gone.
    std::filesystem::path made;
    {
        const AttachmentSaving::TemporaryCopy copy = AttachmentSaving::temporaryCopy(source, folder.path());
        made = copy.folder();
        EXPECT_EQ(copy.folder().parent_path(), folder.path());
        EXPECT_TRUE(copy.folder().filename().string().starts_with("velmo-save-"));
        // Compared whole rather than masked, so any further bit, for group, others or a special
        // mode, fails.
        EXPECT_EQ(std::filesystem::status(copy.folder()).permissions(), std::filesystem::perms::owner_all);
        EXPECT_EQ(copy.file(), copy.folder() / "fetched.desktop");
        expectSavedFile(copy.file(), "bytes");
    }
    EXPECT_FALSE(std::filesystem::exists(made));

    // A replacement that fails (the source is gone) leaves the existing file and no folder.
    const std::filesystem::path existing = folder.file("kept.txt");
    std::ofstream(existing) << "kept";
    EXPECT_THROW(AttachmentSaving::copy(sources.file("missing.pdf"), existing), std::filesystem::filesystem_error);
    EXPECT_EQ(savingContents(existing), "kept");
    EXPECT_EQ(savingNames(folder.path()), std::set<std::string>{"kept.txt"});
    // A folder in the way of the replacement: rename refuses, and the copy's folder still goes.
    std::filesystem::create_directory(folder.file("in the way"));
    EXPECT_THROW(AttachmentSaving::copy(source, folder.file("in the way")), std::filesystem::filesystem_error);
    // Both names are still there and no "velmo-save-" folder is, although the copy had already
    // been made when the rename failed.
    EXPECT_EQ(savingNames(folder.path()), (std::set<std::string>{"in the way", "kept.txt"}));
}

}  // namespace
}  // namespace velmo
