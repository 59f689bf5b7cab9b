/*
 * Checks how launch paths are resolved and how two paths are recognised as one file. The first
 * test works on path text alone, through a table of named cases; the second makes real files and
 * links in a temporary folder.
 */
#include "ui/session/store_location.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

TEST(StoreLocation, ResolvesLaunchPathsInsideTheSupportFolderOrHome) {
    // Neither folder has to exist, since resolve() never looks at the disk.
    const std::filesystem::path support = "/data/velmo";
    const std::filesystem::path home = "/home/ann";
    const struct {
        const char* name;
        const char* text;
        std::optional<StoreLocation> expected;
    } cases[] = {
        {"relative name", "mail.sqlite", StoreLocation{"/data/velmo/mail.sqlite", "/data/velmo/mail-drafts"}},
        {"relative folder", "boxes/big.db", StoreLocation{"/data/velmo/boxes/big.db", "/data/velmo/boxes/big-drafts"}},
        {"steps that stay inside", "a/../x.sqlite", StoreLocation{"/data/velmo/x.sqlite", "/data/velmo/x-drafts"}},
        {"home", "~/x.sqlite", StoreLocation{"/home/ann/x.sqlite", "/home/ann/x-drafts"}},
        {"absolute", "/tmp//y/../z.sqlite", StoreLocation{"/tmp/z.sqlite", "/tmp/z-drafts"}},
        {"leaves the folder", "../x.sqlite", std::nullopt},
        {"leaves it after a step in", "a/../../x.sqlite", std::nullopt},
        {"the folder itself", "a/..", std::nullopt},
        {"a folder", "boxes/", std::nullopt},
        {"another user's home", "~bob/x.sqlite", std::nullopt},
        {"home alone", "~", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, as every row shares one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreLocation::resolve(c.text, support, home), c.expected);
    }
    // A missing base matters only to the form that needs it, so each call leaves out just that
    // one.
    EXPECT_EQ(StoreLocation::resolve("mail.sqlite", std::nullopt, home), std::nullopt) << "no folder to be relative to";
    EXPECT_EQ(StoreLocation::resolve("~/x.sqlite", support, std::nullopt), std::nullopt) << "no home";
}

TEST(StoreLocation, KnowsOneFileUnderAnyName) {
    TemporaryDirectory folder;
    const auto file = folder.path() / "mail.sqlite";
    // The temporary stream closes at the end of the statement, so the file exists before the links
    // to it are made.
    std::ofstream(file) << "x";
    std::filesystem::create_symlink(file, folder.path() / "link.sqlite");
    std::filesystem::create_hard_link(file, folder.path() / "hard.sqlite");
    // Holds the same content as mail.sqlite, so telling them apart shows that identity counts and
    // not content.
    std::ofstream(folder.path() / "other.sqlite") << "x";

    EXPECT_TRUE(StoreLocation::isSameFile(folder.path() / "link.sqlite", file));
    EXPECT_TRUE(StoreLocation::isSameFile(folder.path() / "hard.sqlite", file));
    // No folder "sub" is ever made, so this match rests on the normalised spelling.
    EXPECT_TRUE(StoreLocation::isSameFile(folder.path() / "sub" / ".." / "mail.sqlite", file));
    EXPECT_FALSE(StoreLocation::isSameFile(folder.path() / "other.sqlite", file));
    // Not made yet: the same spelling once normalised.
    EXPECT_TRUE(StoreLocation::isSameFile(folder.path() / "new" / ".." / "new.sqlite", folder.path() / "new.sqlite"));
    EXPECT_FALSE(StoreLocation::isSameFile(folder.path() / "new.sqlite", file));
}

}  // namespace
}  // namespace velmo
