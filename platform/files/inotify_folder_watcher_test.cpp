#include "platform/files/inotify_folder_watcher.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {

TEST(InotifyFolderWatcher, NamesTheWatchedFolderSomethingHappenedIn) {
    ManualMainExecutor main;
    TemporaryDirectory root;
    const auto watched = root.file("watched");
    const auto quiet = root.file("quiet");
    std::filesystem::create_directories(watched / "below");
    std::filesystem::create_directory(quiet);
    InotifyFolderWatcher watcher;
    EXPECT_TRUE(watcher.watch(watched));
    EXPECT_FALSE(watcher.watch(root.file("missing")));
    // A link to a folder is not followed.
    std::filesystem::create_directory_symlink(quiet, root.file("link"));
    EXPECT_FALSE(watcher.watch(root.file("link")));
    auto changes = watcher.changes();

    // Nothing is told of what happens in a folder below or beside the watched one.
    std::ofstream(watched / "below" / "deep.json") << "x";
    std::ofstream(quiet / "beside.json") << "x";
    std::ofstream(watched / "a.json") << "x";
    EXPECT_EQ(main.run(changes.next()), watched);

    // A later stream replaces the earlier, which ends after what it still held.
    auto later = watcher.changes();
    while (const auto folder = main.run(changes.next())) EXPECT_EQ(*folder, watched);
    std::filesystem::rename(watched / "a.json", watched / "b.json");
    EXPECT_EQ(main.run(later.next()), watched);

    // Once every watch is dropped, only a folder watched anew is told of.
    watcher.unwatchAll();
    EXPECT_TRUE(watcher.watch(quiet));
    std::ofstream(watched / "c.json") << "x";
    std::filesystem::remove(quiet / "beside.json");
    std::optional<std::filesystem::path> folder;
    // What the rename still had in flight may come first.
    while ((folder = main.run(later.next())) == watched) {
    }
    EXPECT_EQ(folder, quiet);
}

}  // namespace velmo
