/*
 * Runs DraftFiles against the real file system. The fixture holds a temporary directory with two
 * siblings: a folder of source files, and a drafts root that is absent until the first add makes
 * it. Several tests walk a table of cases, where the case name labels a failure and in places also
 * serves as draft id or folder name, which keeps the cases apart. The tests about links and
 * removal plant files outside the root and then check that these are untouched.
 */
#include "core/sending/draft_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// An output stream does not make folders, so the parents come first. The unnamed stream closes at
// the end of its statement, so the bytes are in the file before the caller goes on.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string draftFilesRead(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DraftFilesTest : public ::testing::Test {
protected:
    // Must stay the first member: the two below are initialized from its path, in the order of
    // declaration.
    TemporaryDirectory temporary;
    fs::path sources = temporary.path() / "sources";
    DraftFiles files{temporary.path() / "mail-drafts"};

    fs::path source(const std::string& name, const std::string& bytes = "bytes") {
        write(sources / name, bytes);
        return sources / name;
    }
};

TEST_F(DraftFilesTest, CopiesUnderNamesThatDoNotClash) {
    const fs::path a = source("a.txt", "hello");
    const fs::path readme = source("README");
    std::vector<std::string> names;
    // The first copy keeps its name and the counter starts at 2, hence "a.txt", "a 2.txt", "a
    // 3.txt". "README" has no extension, so its number simply goes at the end.
    for (int i = 0; i < 3; ++i) names.push_back(files.add(a, std::nullopt, "D1").filename);
    for (int i = 0; i < 2; ++i) names.push_back(files.add(readme, std::nullopt, "D1").filename);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "a 2.txt", "a 3.txt", "README", "README 2"}));

    const DraftFile copy = files.add(a, "report.tar.gz", "D1");
    EXPECT_EQ(copy, (DraftFile{.path = (files.directory("D1") / "report.tar.gz").string(),
                               .filename = "report.tar.gz", .size = 5}));
    // Only the text after the last dot counts as the extension: "report.tar.gz" splits into
    // "report.tar" and "gz", and the number goes between them.
    EXPECT_EQ(files.add(a, "report.tar.gz", "D1").filename, "report.tar 2.gz");
    EXPECT_EQ(draftFilesRead(copy.path), "hello");
    EXPECT_EQ(draftFilesRead(a), "hello");  // a copy: the source stays
    // Another draft's folder has its own names.
    EXPECT_EQ(files.add(a, std::nullopt, "D2").filename, "a.txt");
}

TEST_F(DraftFilesTest, TakesOnlyTheLastComponentOfAWantedName) {
    const fs::path own = source("own.pdf");
    // "/" differs from the other unusable names: its last component is "/" itself, which becomes
    // "-" and is then a valid name, so the source's name is not used. The string with a NUL inside
    // is given its length, 7, because a plain literal would end at the NUL.
    const struct {
        const char* name;
        std::optional<std::string> wanted;
        const char* expected;
    } cases[] = {
        {"a plain name", "Invoice.pdf", "Invoice.pdf"},
        {"a climbing path", "../x", "x"},
        {"an absolute path", "/etc/passwd", "passwd"},
        {"a trailing slash", "dir/name/", "name"},
        {"only slashes", "/", "-"},
        {"a dot", ".", "own.pdf"},
        {"two dots", "..", "own.pdf"},
        {"empty", "", "own.pdf"},
        {"none", std::nullopt, "own.pdf"},
        // The system reads a name only up to a NUL: the search for a free name found the folder
        // itself taken every time and never ended (a fuzzing finding).
        {"a NUL inside", std::string("a\0b.txt", 7), "a-b.txt"},
        {"a NUL alone", std::string(1, '\0'), "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is the draft id, so each case copies into a folder of its own. In a shared
        // folder the second "own.pdf" would come back as "own 2.pdf".
        const DraftFile copy = files.add(own, c.wanted, c.name);
        EXPECT_EQ(copy.filename, c.expected);
        EXPECT_EQ(fs::path(copy.path).parent_path(), files.directory(c.name));
    }
}

// Dots and slashes are dropped rather than replaced, so "../../etc" shrinks to "etc" and stays one
// component below the root. Letters beyond ASCII are kept.
TEST_F(DraftFilesTest, NamesEachDraftsFolderFromItsId) {
    const struct {
        const char* id;
        const char* folder;
    } cases[] = {
        {"1A2B-xyz!", "1A2B-xyz"},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"!?.", "draft"},
        {"", "draft"},
        {"../../etc", "etc"},
        {"/tmp/x", "tmpx"},
        {"Entw\u00fcrfe-\u65e5\u672c", "Entw\u00fcrfe-\u65e5\u672c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(files.directory(c.id), files.directory() / c.folder);
    }
}

TEST_F(DraftFilesTest, NeverCopiesOntoALinkLeftInTheFolder) {
    const fs::path outside = temporary.path() / "outside.txt";
    files.add(source("b.txt"), std::nullopt, "D1");  // makes the draft's folder
    // A check that followed the link would find no target and take "a.txt" for free. The link
    // itself has to count as taken, which moves the copy on to "a 2.txt".
    fs::create_symlink(outside, files.directory("D1") / "a.txt");  // dangling
    EXPECT_EQ(files.add(source("a.txt"), std::nullopt, "D1").filename, "a 2.txt");
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(DraftFilesTest, ThrowsWhenTheCopyFailsAndKeepsTheFolder) {
    EXPECT_THROW(files.add(sources / "missing.pdf", std::nullopt, "D1"), fs::filesystem_error);
    // The folders are made before the source is copied, so a missing source still leaves the
    // draft's folder behind.
    EXPECT_TRUE(fs::is_directory(files.directory("D1")));

    // Here the failure comes earlier: a plain file stands at the root's path, so the root cannot
    // be made a folder.
    write(temporary.path() / "blocker", "a file where the root should be");
    const DraftFiles blocked(temporary.path() / "blocker");
    EXPECT_THROW(blocked.add(source("a.txt"), std::nullopt, "D1"), fs::filesystem_error);
}

// Reads the entry itself without following a link, so a link put in a folder's place is not
// reported with its target's permissions.
fs::perms permissionsOf(const fs::path& path) { return fs::symlink_status(path).permissions(); }

TEST_F(DraftFilesTest, KeepsTheFoldersPrivate) {
    files.add(source("a.txt"), std::nullopt, "D1");
    // Compared for equality, so a single bit for group or others would fail the test.
    EXPECT_EQ(permissionsOf(files.directory()), fs::perms::owner_all);
    EXPECT_EQ(permissionsOf(files.directory("D1")), fs::perms::owner_all);

    // A root made beforehand as the user's private folder is used as it is.
    const DraftFiles made(temporary.path() / "made");
    fs::create_directory(made.directory());
    // Set explicitly, because the mode of a newly created folder depends on the process's umask.
    fs::permissions(made.directory(), fs::perms::owner_all);
    EXPECT_EQ(made.add(source("a.txt"), std::nullopt, "D1").filename, "a.txt");
}

TEST_F(DraftFilesTest, RefusesAFolderThatIsNotTheUsers) {
    const fs::path elsewhere = temporary.path() / "elsewhere";
    fs::create_directory(elsewhere);
    // The link's target is itself private, so in the link cases only the link can be the reason
    // for the refusal.
    fs::permissions(elsewhere, fs::perms::owner_all);
    const auto folderWith = [](fs::perms permissions) {
        return [permissions](const fs::path& path) {
            fs::create_directory(path);
            // Replaces the whole mode after creation, so the umask cannot strip the group and
            // others bits that the case needs.
            fs::permissions(path, permissions);
        };
    };
    const auto linkTo = [&](const fs::path& path) { fs::create_directory_symlink(elsewhere, path); };
    const struct {
        const char* name;
        bool root;  // the root, else the draft's folder
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a draft folder others can read", false, folderWith(fs::perms::owner_all | fs::perms::group_read |
                                                             fs::perms::group_exec | fs::perms::others_read |
                                                             fs::perms::others_exec)},
        {"a draft folder its group can enter", false, folderWith(fs::perms::owner_all | fs::perms::group_exec)},
        {"a draft folder others can write", false, folderWith(fs::perms::owner_all | fs::perms::others_write)},
        {"a draft folder that is a link to a private folder", false, linkTo},
        {"a root others can write", true, folderWith(fs::perms::all)},
        {"a root that is a link to a private folder", true, linkTo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DraftFiles drafts(temporary.path() / c.name);
        // When the draft's folder is under test, the root must already be acceptable. Otherwise
        // add would stop at the root and the case would prove nothing about the folder.
        if (!c.root) {
            fs::create_directory(drafts.directory());
            fs::permissions(drafts.directory(), fs::perms::owner_all);
        }
        const fs::path refused = c.root ? drafts.directory() : drafts.directory("D1");
        c.make(refused);
        const fs::perms before = permissionsOf(refused);
        EXPECT_THROW(drafts.add(source("a.txt"), std::nullopt, "D1"), fs::filesystem_error);
        // Refusing must not repair: the mode stays as found instead of being tightened to the
        // private one.
        EXPECT_EQ(permissionsOf(refused), before);
        EXPECT_FALSE(fs::exists(drafts.directory("D1") / "a.txt"));
        // Had add gone through a link, the draft's folder or the copy would have landed here.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

TEST_F(DraftFilesTest, RefusesADraftFolderOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a folder to another user";
    files.add(source("a.txt"), std::nullopt, "D1");
    const fs::path theirs = files.directory("D2");
    fs::create_directory(theirs);
    // The mode is the accepted one, so the owner changed below is the only thing left to refuse.
    fs::permissions(theirs, fs::perms::owner_all);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_THROW(files.add(source("a.txt"), std::nullopt, "D2"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_empty(theirs));
}

TEST_F(DraftFilesTest, MeasuresFilesUntilTheyVanish) {
    const DraftFile copy = files.add(source("a.txt", "12345678"), std::nullopt, "D1");
    EXPECT_EQ(DraftFiles::size(copy.path), 8);
    // Built from the path alone, the result equals what add returned: same path, last component
    // and size.
    EXPECT_EQ(files.file(copy.path), copy);
    fs::remove(copy.path);
    EXPECT_EQ(DraftFiles::size(copy.path), std::nullopt);
    EXPECT_EQ(files.file(copy.path), std::nullopt);
}

TEST_F(DraftFilesTest, RemovesOnlyWhatLiesInsideTheRoot) {
    const fs::path root = files.directory();
    const DraftFile copy = files.add(source("a.txt"), std::nullopt, "D1");
    const fs::path outsideFolder = temporary.path() / "elsewhere";
    const fs::path victim = outsideFolder / "victim.txt";
    write(victim, "keep me");
    // This folder's path starts with the root's whole text, "mail-drafts", so a bare prefix
    // comparison would take it for the inside. The root has to be compared with a slash after it.
    write(temporary.path() / "mail-drafts-old" / "x.txt", "keep me too");
    fs::create_symlink(outsideFolder, files.directory("D1") / "link");
    fs::create_symlink(victim, files.directory("D1") / "file-link");

    // The climbing path fails on its text, since resolving ".." leaves "elsewhere" beside the
    // root. The path through "link" passes that test and fails only when its parent folder is
    // resolved to the real one. For "file-link" the parent is the draft's folder, so the link
    // counts as inside although its target is not.
    const struct {
        const char* name;
        std::string path;
        bool inside;
    } cases[] = {
        {"an absolute path elsewhere", victim.string(), false},
        {"climbing out with ..", (root / "D1" / ".." / ".." / "elsewhere" / "victim.txt").string(), false},
        {"a sibling folder sharing the root's prefix", (temporary.path() / "mail-drafts-old" / "x.txt").string(),
         false},
        {"through a linked folder", (files.directory("D1") / "link" / "victim.txt").string(), false},
        {"the root itself", root.string(), false},
        {"the root with a slash", root.string() + "/", false},
        {"a relative path", "D1/a.txt", false},
        {"empty", "", false},
        {"a copy", copy.path, true},
        {"a copy by a detour", (root / "D1" / "." / ".." / "D1" / "a.txt").string(), true},
        {"a link to a file, which is itself inside", (files.directory("D1") / "file-link").string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.contains(c.path), c.inside);
    }

    // Removal waits until every answer has been checked, since it could change the tree those
    // answers depend on. Each of these calls must do nothing.
    for (const auto& c : cases) {
        if (!c.inside) files.remove(c.path);
    }
    EXPECT_TRUE(fs::exists(root));
    EXPECT_EQ(draftFilesRead(victim), "keep me");
    EXPECT_EQ(draftFilesRead(temporary.path() / "mail-drafts-old" / "x.txt"), "keep me too");
    EXPECT_TRUE(fs::exists(copy.path));

    files.remove((files.directory("D1") / "file-link").string());  // the link goes, not its target
    EXPECT_FALSE(fs::exists(fs::symlink_status(files.directory("D1") / "file-link")));
    EXPECT_EQ(draftFilesRead(victim), "keep me");
    files.remove(copy.path);
    EXPECT_FALSE(fs::exists(copy.path));
}

TEST_F(DraftFilesTest, RemovesADraftsFolderWithEverythingInIt) {
    files.add(source("a.txt"), std::nullopt, "D1");
    files.add(source("b.txt"), std::nullopt, "D1");
    files.add(source("a.txt"), std::nullopt, "D2");
    fs::create_symlink(sources, files.directory("D1") / "link");
    files.removeAll("D1");
    EXPECT_FALSE(fs::exists(files.directory("D1")));
    EXPECT_TRUE(fs::exists(files.directory("D2") / "a.txt"));
    EXPECT_TRUE(fs::exists(sources / "b.txt"));  // a link inside is removed, not followed
    // A draft without a folder, and below it a root that was never made, are no errors: there is
    // simply nothing to delete.
    files.removeAll("never-had-files");
    DraftFiles(temporary.path() / "no-root").removeAll("D1");
}

TEST(DraftFiles, MakesATemporaryRootWithoutCreatingIt) {
    const DraftFiles first = DraftFiles::temporary();
    const DraftFiles second = DraftFiles::temporary();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.directory().parent_path(), fs::temp_directory_path());
    const std::string name = first.directory().filename().string();
    // An assertion that ends the test, because the checks below count from the end of this prefix.
    ASSERT_EQ(name.rfind("velmo-drafts-", 0), 0u);
    // A UUID in text form has 36 characters: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(name.size(), std::string("velmo-drafts-").size() + 36);
    // The search starts at 13, the length of "velmo-drafts-", because the prefix itself contains
    // letters from this set.
    EXPECT_EQ(name.find_first_of("abcdef", 13), std::string::npos);  // upper case, as draft ids are
    EXPECT_FALSE(fs::exists(first.directory()));
}

}  // namespace
}  // namespace velmo
