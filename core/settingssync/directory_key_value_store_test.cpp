/*
 * Drives the directory store through real files in temporary folders, with several stores over one
 * folder standing in for several devices. Most cases use a manual executor and a virtual clock, so
 * stamps stay fixed and periodic rescans run only when a test moves the time. Peers' files are
 * either written by a second store or planted byte by byte, after which a rescan brings them in.
 * What a store announced is usually read only after the store is released, because the drain loop
 * ends with the stream. The last but one case runs a second process against the same folder and
 * keeps the two in step through marker files.
 */
#include "core/settingssync/directory_key_value_store.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/settingssync/directory_key_value_file.hpp"
#include "core/settingssync/in_memory_key_value_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/files/inotify_folder_watcher.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"
#include "tools/test-main/this_test_again.hpp"

namespace velmo {
namespace {

using DirectoryReason = CloudKeyValueChange::Reason;

// A scan's time is the machine's own, not the test's clock: a loaded machine under a sanitizer
// reads a thousand files slower than the product's second, so only the case about time spends it.
constexpr std::chrono::milliseconds kUnhurriedScan = std::chrono::minutes(1);

// A sync folder and the stores of devices over it, all on one manual executor whose clock the
// test moves.
struct DirectoryStoreFixture {
    // The order of these members matters: the clock is built on the executor's context, so the
    // executor has to be constructed before it and destroyed after it.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    TemporaryDirectory folder;

    std::shared_ptr<DirectoryKeyValueStore> open(const std::string& device,
                                                 std::shared_ptr<FolderWatcher> watcher = nullptr,
                                                 DirectoryKeyValueStore::ScanLimits limits = {.time = kUnhurriedScan}) {
        // Stores opened here share one clock, which stands still until a test advances it. Two
        // devices writing in turn therefore read the same time, and their stamps differ only where
        // a store moves past a stamp it already found.
        return DirectoryKeyValueStore::open({.folder = folder.path(),
                                             .device = device,
                                             .now = clock.clock(),
                                             .sleep = clock.sleep(),
                                             .watcher = std::move(watcher),
                                             .executor = main.executor(),
                                             .rescanInterval = std::chrono::seconds(30),
                                             .limits = limits});
    }
    // An empty key gives the kv folder itself, written with a trailing slash. The parent_path() of
    // that result is therefore kv without the slash and not the v1 folder above it.
    std::filesystem::path keyFolder(const std::string& key) const { return folder.path() / "velmo-cloud" / "v1" / "kv" / key; }
};

// Everything the stream holds once its store is gone.
std::vector<CloudKeyValueChange> directoryTestDrain(ManualMainExecutor& main, AsyncStream<CloudKeyValueChange>& stream) {
    // The loop ends only when next() yields no value, so the caller must first release its last
    // reference to the store that feeds the stream. Changes come back in the order they were
    // announced.
    std::vector<CloudKeyValueChange> heard;
    while (auto change = main.run(stream.next())) heard.push_back(std::move(*change));
    return heard;
}

// A file that is missing or can't be opened reads as an empty string, without failing the test.
// Where that difference matters, the caller has to check a size or parse the content.
std::string directoryTestRead(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent folders are made first because an ofstream doesn't create them. The stream is a
// temporary, so the bytes are flushed and the file closed before this returns, and a rescan right
// after it sees the whole content. An existing file is truncated.
void directoryTestWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The device given here goes inside the file and is independent of the file's name. A test can
// thus plant a file whose two names disagree, as the "another device inside" case does.
std::string directoryTestFile(std::int64_t stamp, const std::string& device, const std::string& value) {
    return DirectoryKeyValueFile{.stamp = stamp, .device = device, .value = value}.encoded();
}

// lstat looks at the path's last component itself, so a link there would show its own mode and not
// its target's. The mask keeps the permission bits with setuid, setgid and sticky and drops the
// file type. If lstat fails, the expectation is recorded and the zeroed status gives mode 0.
unsigned directoryTestMode(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Runs the same body against both stores, so the in-memory one can stand in for the directory one
// elsewhere only as far as this contract reaches. The fixture is declared before the store and so
// outlives it, which the directory store needs because it works on the fixture's executor, clock
// and folder.
template <class Store>
struct KeyValueContract : ::testing::Test {
    DirectoryStoreFixture fixture;
    std::shared_ptr<CloudKeyValueStore> store;
    void SetUp() override {
        if constexpr (std::is_same_v<Store, DirectoryKeyValueStore>) store = fixture.open("mac-a");
        else store = std::make_shared<InMemoryKeyValueStore>();
        // A fatal failure in SetUp keeps the test body from running, so the body may dereference
        // the store without a check of its own.
        ASSERT_TRUE(store);
    }
};

using KeyValueStores = ::testing::Types<InMemoryKeyValueStore, DirectoryKeyValueStore>;
TYPED_TEST_SUITE(KeyValueContract, KeyValueStores);

}  // namespace

// The contract covers an absent key, a write, an overwrite and a removal, and then the same state
// again after synchronize(). For the directory store that last step reads the folder anew, so it
// shows that the files and the memory agree.
TYPED_TEST(KeyValueContract, ReadsBackWritesAndRemovals) {
    auto& store = *this->store;
    EXPECT_EQ(store.data("velmo.v1.spaces"), std::nullopt);
    store.set(std::string("{\"e\":{},\"f\":1}"), "velmo.v1.spaces");
    // The length is passed because the value starts with a NUL: the constructor without it would
    // stop there and give an empty string. The nine bytes are the NUL, 0xff, a space and the six
    // letters.
    store.set(std::string("\0\xff binary", 9), "velmo.v1.senders");
    EXPECT_EQ(store.data("velmo.v1.spaces"), "{\"e\":{},\"f\":1}");
    EXPECT_EQ(store.data("velmo.v1.senders"), std::string("\0\xff binary", 9));
    store.set(std::string("2"), "velmo.v1.spaces");
    EXPECT_EQ(store.data("velmo.v1.spaces"), "2");
    store.set(std::nullopt, "velmo.v1.senders");
    EXPECT_EQ(store.data("velmo.v1.senders"), std::nullopt);
    // A removed key must vanish from the list, although the directory store still keeps a file for
    // it on disk.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"velmo.v1.spaces"});
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(store.data("velmo.v1.spaces"), "2");
}

TEST(DirectoryKeyValueStore, KeepsEachDevicesFilePrivateInItsKeyFolder) {
    DirectoryStoreFixture fixture;
    std::filesystem::create_directory(fixture.folder.path() / "velmo-cloud");
    // The folder starts out open to other users so that the 0700 expected below can only come from
    // open() tightening a folder it finds, and not just from the mode it gives to new ones.
    std::filesystem::permissions(fixture.folder.path() / "velmo-cloud", std::filesystem::perms(0755));
    const auto store = fixture.open("mac-a");
    ASSERT_TRUE(store);
    EXPECT_EQ(directoryTestMode(fixture.folder.path() / "velmo-cloud"), 0700u);
    EXPECT_EQ(directoryTestMode(fixture.folder.path() / "velmo-cloud" / "v1"), 0700u);
    EXPECT_EQ(directoryTestMode(fixture.keyFolder("")), 0700u);

    store->set(std::string("a/b"), "velmo.v1.spaces");
    const auto file = fixture.keyFolder("velmo.v1.spaces") / "mac-a.json";
    EXPECT_EQ(directoryTestMode(fixture.keyFolder("velmo.v1.spaces")), 0700u);
    EXPECT_EQ(directoryTestMode(file), 0600u);
    const auto json = nlohmann::json::parse(directoryTestRead(file));
    // The value is base64 in the JSON, here of "a/b", and so can carry bytes that are not text.
    // The stamp is the virtual clock's reading, untouched because no earlier file of the key
    // exists to move past.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"device":"mac-a","stamp":1767225600000,"value":"YS9i"})"));
    EXPECT_EQ(std::filesystem::directory_iterator(fixture.keyFolder("velmo.v1.spaces"))->path().filename(), "mac-a.json");

    // A removal stays as a file without a value, so it outranks older values of other devices.
    store->set(std::nullopt, "velmo.v1.spaces");
    EXPECT_EQ(nlohmann::json::parse(directoryTestRead(file))["value"], nullptr);
    // A key or device that is no one safe file name is never written.
    LogCapture log;
    store->set(std::string("x"), "..");
    store->set(std::string("x"), "velmo.v1/../../escape");
    EXPECT_FALSE(std::filesystem::exists(fixture.folder.path() / "velmo-cloud" / "escape"));
    // One line for each of the two refused writes. The count is taken before the refused opens
    // below, since a refused open logs as well.
    EXPECT_EQ(log.messages().size(), 2u);
    EXPECT_EQ(store->keys(), std::vector<std::string>{});
    EXPECT_FALSE(fixture.open("../mac-b"));
    EXPECT_FALSE(fixture.open(""));
}

// First the setting: an absent key and a number both leave sync off, and only text gives a path.
// Then each folder layout has to make open() return nothing, say so in a single line and leave the
// target of the links untouched.
TEST(DirectoryKeyValueStore, RefusesAFolderThatIsALinkOrAnotherUsers) {
    const auto chosen = [](const UserDefaults& defaults) { return DirectoryKeyValueStore::chosenFolder(defaults); };
    InMemoryUserDefaults defaults;
    EXPECT_EQ(chosen(defaults), std::nullopt);
    defaults.setValue("settings.syncFolder", 5);
    EXPECT_EQ(chosen(defaults), std::nullopt);
    defaults.setValue("settings.syncFolder", "/home/ann/Sync");
    EXPECT_EQ(chosen(defaults), std::filesystem::path("/home/ann/Sync"));

    DirectoryStoreFixture fixture;
    TemporaryDirectory elsewhere;
    const struct {
        const char* name;
        // Each layout is built by a function that the loop calls just before its open, so a case's
        // folders don't exist while earlier cases run. The lambdas borrow the fixture and the
        // other directory, both of which outlive the table.
        std::function<std::filesystem::path()> prepare;
    } cases[] = {
        {"a link as the chosen folder", [&] {
             std::filesystem::create_directory_symlink(elsewhere.path(), fixture.folder.file("link"));
             return fixture.folder.file("link");
         }},
        {"a link as velmo-cloud", [&] {
             std::filesystem::create_directory(fixture.folder.file("b"));
             std::filesystem::create_directory_symlink(elsewhere.path(), fixture.folder.file("b") / "velmo-cloud");
             return fixture.folder.file("b");
         }},
        {"another user's chosen folder", [&] {
             std::filesystem::create_directory(fixture.folder.file("c"));
             // Only root may give a folder away. An ordinary user takes "/" instead, a folder that
             // belongs to someone else already, so the case still has something to refuse.
             if (::geteuid() == 0) EXPECT_EQ(::chown(fixture.folder.file("c").c_str(), 4242, 4242), 0);
             else return std::filesystem::path("/");
             return fixture.folder.file("c");
         }},
        {"another user's velmo-cloud", [&] {
             std::filesystem::create_directories(fixture.folder.file("d") / "velmo-cloud");
             // As above, with the owner changed one level further down. An ordinary user falls
             // back on /proc, which is neither that user's nor a place where folders can be made.
             if (::geteuid() == 0) EXPECT_EQ(::chown((fixture.folder.file("d") / "velmo-cloud").c_str(), 4242, 4242), 0);
             else return std::filesystem::path("/proc");
             return fixture.folder.file("d");
         }},
        {"a relative path", [] { return std::filesystem::path("Sync"); }},
        {"a file", [&] {
             directoryTestWrite(fixture.folder.file("e"), "x");
             return fixture.folder.file("e");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = c.prepare();
        // The capture starts after the layout is prepared and lives for one case, so the single
        // message counted below belongs to this open alone.
        LogCapture log;
        EXPECT_FALSE(DirectoryKeyValueStore::open({.folder = path,
                                                   .device = "mac-a",
                                                   .now = fixture.clock.clock(),
                                                   .sleep = fixture.clock.sleep(),
                                                   .watcher = nullptr,
                                                   .executor = fixture.main.executor()}));
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_TRUE(log.messages()[0].starts_with("Settings sync is off")) << log.messages()[0];
        // One directory serves as the target of both links and is checked after each case.
        // Anything created through a followed link would show up here as a stray velmo-cloud or v1
        // folder.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    }
}

// Both stores open over an empty folder, so neither has an initial sync to tell, and the lists at
// the end hold server changes alone. Each list must name what the other device or a planted file
// brought, never the store's own writes.
TEST(DirectoryKeyValueStore, ReadsTheNewestFileAndTellsOnlyTheOthersWrites) {
    DirectoryStoreFixture fixture;
    auto a = fixture.open("mac-a");
    auto b = fixture.open("mac-b");
    auto aHeard = a->changes();
    auto bHeard = b->changes();

    a->set(std::string("from a"), "velmo.v1.spaces");
    // Both stores were open before the write, and b has no watcher and has not rescanned, so it
    // still knows nothing of the key.
    EXPECT_EQ(b->data("velmo.v1.spaces"), std::nullopt);
    b->rescan();
    a->rescan();
    EXPECT_EQ(b->data("velmo.v1.spaces"), "from a");
    // b's clock runs behind: its write still comes after a's.
    b->set(std::string("from b"), "velmo.v1.spaces");
    a->set(std::string("only a"), "velmo.v1.senders");
    a->rescan();
    b->rescan();
    EXPECT_EQ(a->data("velmo.v1.spaces"), "from b");
    // The clock has not moved, so its reading is again 1767225600000, the stamp of a's file. A tie
    // would be settled by device name; b takes one more instead, which makes its write the newest
    // whatever the two devices are called.
    EXPECT_EQ(nlohmann::json::parse(directoryTestRead(fixture.keyFolder("velmo.v1.spaces") / "mac-b.json"))["stamp"],
              1767225600001);

    // On equal stamps the greater device wins, whatever the order the files are read in.
    directoryTestWrite(fixture.keyFolder("velmo.v1.labels") / "mac-z.json", directoryTestFile(9, "mac-z", "z"));
    // mac-y is written last, so "z" winning below shows that neither the order of writing nor the
    // files' own times count. Both stamps are 9, and "mac-z" is greater than "mac-y".
    directoryTestWrite(fixture.keyFolder("velmo.v1.labels") / "mac-y.json", directoryTestFile(9, "mac-y", "y"));
    a->rescan();
    b->rescan();
    EXPECT_EQ(a->data("velmo.v1.labels"), "z");

    a.reset();
    b.reset();
    const auto serverChange = [](std::vector<std::string> keys) {
        return CloudKeyValueChange{.reason = DirectoryReason::serverChange, .keys = std::move(keys)};
    };
    EXPECT_EQ(directoryTestDrain(fixture.main, aHeard),
              (std::vector{serverChange({"velmo.v1.spaces"}), serverChange({"velmo.v1.labels"})}));
    EXPECT_EQ(directoryTestDrain(fixture.main, bHeard),
              (std::vector{serverChange({"velmo.v1.spaces"}), serverChange({"velmo.v1.senders"}),
                           serverChange({"velmo.v1.labels"})}));
}

// The planted files are not cleared between cases, so every rescan meets all the earlier ones
// again. Exactly one message per case therefore shows two things: the new file is reported, and
// the old ones are not repeated.
TEST(DirectoryKeyValueStore, SkipsHostileFilesNamingThemAlone) {
    DirectoryStoreFixture fixture;
    const auto store = fixture.open("mac-a");
    store->set(std::string("mine"), "velmo.v1.spaces");
    const auto own = fixture.keyFolder("velmo.v1.spaces") / "mac-a.json";
    const std::string ownBytes = directoryTestRead(own);
    directoryTestWrite(fixture.keyFolder("velmo.v1.senders") / "mac-b.json", directoryTestFile(1, "mac-b", "fine"));
    TemporaryDirectory outside;
    directoryTestWrite(outside.file("peer.json"), directoryTestFile(99, "mac-c", "SECRET-BYTES"));

    // Most of these files would beat this device's value if one check were missing. The large one
    // holds 800,000 bytes, which base64 turns into 1,066,668 characters, past the 1,048,576 of 1
    // MB. The link cases point at a file outside the sync folder, and the last case lies one
    // millisecond past the 24 hours allowed.
    const struct {
        const char* name;
        std::filesystem::path file;
        std::function<void(const std::filesystem::path&)> plant;
    } cases[] = {
        {"not JSON", fixture.keyFolder("velmo.v1.spaces") / "mac-c.json",
         [](const std::filesystem::path& f) { directoryTestWrite(f, "SECRET-BYTES {"); }},
        {"bad base64", fixture.keyFolder("velmo.v1.spaces") / "mac-d.json",
         [](const std::filesystem::path& f) { directoryTestWrite(f, R"({"device":"mac-d","stamp":99,"value":"SECRET-BYTES!"})"); }},
        {"wrong types", fixture.keyFolder("velmo.v1.spaces") / "mac-e.json",
         [](const std::filesystem::path& f) { directoryTestWrite(f, R"({"device":["SECRET-BYTES"],"stamp":"99"})"); }},
        {"another device inside", fixture.keyFolder("velmo.v1.spaces") / "mac-f.json",
         [](const std::filesystem::path& f) { directoryTestWrite(f, directoryTestFile(99, "mac-a", "SECRET-BYTES")); }},
        {"over 1 MB", fixture.keyFolder("velmo.v1.spaces") / "mac-g.json",
         [](const std::filesystem::path& f) { directoryTestWrite(f, directoryTestFile(99, "mac-g", std::string(800'000, 'S'))); }},
        {"a link to a file", fixture.keyFolder("velmo.v1.spaces") / "mac-c2.json",
         [&](const std::filesystem::path& f) { std::filesystem::create_symlink(outside.file("peer.json"), f); }},
        {"a key folder that is a link", fixture.keyFolder("velmo.v1.linked"),
         [&](const std::filesystem::path& f) { std::filesystem::create_directory_symlink(outside.path(), f); }},
        {"a key folder name that is no key", fixture.keyFolder("bad\nname"),
         [](const std::filesystem::path& f) { directoryTestWrite(f / "mac-h.json", directoryTestFile(1, "mac-h", "SECRET-BYTES")); }},
        // It would outrank every later write of ours, the tie going to the greater device name.
        {"a stamp that pins the key", fixture.keyFolder("velmo.v1.spaces") / "zzzz.json",
         [](const std::filesystem::path& f) {
             // This is the largest std::int64_t, so there is no stamp after it that a later write
             // could take. If the file were accepted, the usual step of one past the newest would
             // overflow.
             directoryTestWrite(f, R"({"device":"zzzz","stamp":9223372036854775807,"value":"U0VDUkVU"})");
         }},
        {"a stamp a day and a moment ahead", fixture.keyFolder("velmo.v1.spaces") / "mac-i.json",
         [](const std::filesystem::path& f) { directoryTestWrite(f, directoryTestFile(1767225600000 + 86'400'001, "mac-i", "SECRET")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant(c.file);
        LogCapture log;
        store->rescan();
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u);
        // The path is taken relative to kv, for example "velmo.v1.spaces/mac-c.json". The key
        // folder with a line break in its name is looked for as "kv/bad?name", because the log
        // must not let a name from another device start a new line.
        const std::string shown = c.file.lexically_relative(fixture.keyFolder("").parent_path()).string();
        EXPECT_NE(messages[0].find(shown.find('\n') == std::string::npos ? shown : std::string("kv/bad?name")),
                  std::string::npos)
            << messages[0];
        // A message may name the file but never quote its content; the planted bytes contain
        // SECRET so that a leak would be found here.
        EXPECT_EQ(messages[0].find("SECRET"), std::string::npos) << messages[0];
        EXPECT_EQ(store->data("velmo.v1.spaces"), "mine");
        EXPECT_EQ(store->data("velmo.v1.senders"), "fine");
        // Meeting bad files must not make the store rewrite its own: the file is compared byte for
        // byte, stamp included.
        EXPECT_EQ(directoryTestRead(own), ownBytes);
        // Told once, not at every rescan.
        store->rescan();
        EXPECT_EQ(log.messages().size(), 1u);
    }
    // Neither the linked key folder nor the one with a line break in its name becomes a key, even
    // though both contain a well-formed file.
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"velmo.v1.senders", "velmo.v1.spaces"}));
    store->set(std::string("still mine"), "velmo.v1.spaces");
    const auto written = DirectoryKeyValueFile::decoded(directoryTestRead(own));
    EXPECT_EQ(written->value, "still mine");
    // One more than this device's previous stamp. Stamps inside the refused files are not counted,
    // otherwise the one lying a day and a millisecond ahead would have pulled this write past it.
    EXPECT_EQ(written->stamp, 1767225600001);

    // A peer a day ahead, at most, still wins as its stamp says.
    directoryTestWrite(fixture.keyFolder("velmo.v1.spaces") / "mac-j.json", directoryTestFile(1767225600000 + 86'400'000, "mac-j", "ahead"));
    // The planted stamp is exactly 24 hours ahead, 1767312000000, so the limit itself is still
    // allowed. It is above the 1767225600001 of our last write and wins.
    store->rescan();
    EXPECT_EQ(store->data("velmo.v1.spaces"), "ahead");
}

TEST(DirectoryKeyValueStore, RefusesWritesPastTheQuota) {
    DirectoryStoreFixture fixture;
    auto store = fixture.open("mac-a");
    auto heard = store->changes();
    // Fills the key count to its limit of 1,024 with one-byte values, which leaves nearly all of
    // the byte quota free. The next refusal can thus only be about the number of keys.
    for (std::size_t i = 0; i < DirectoryKeyValueStore::kMaxKeys; ++i) store->set(std::string("v"), "k" + std::to_string(i));
    store->set(std::string("v"), "one-too-many");
    EXPECT_EQ(store->data("one-too-many"), std::nullopt);
    // The quota is checked before anything is made on disk, so a refused key leaves no empty
    // folder behind for other devices to scan.
    EXPECT_FALSE(std::filesystem::exists(fixture.keyFolder("one-too-many")));
    // Replacing a value of a key held already fits; so would a removal.
    store->set(std::string("w"), "k0");
    EXPECT_EQ(store->data("k0"), "w");
    store->set(std::string(600'000, 'x'), "k1");
    EXPECT_EQ(store->data("k1")->size(), 600'000u);
    // Two values of 600,000 bytes come to 1,200,000, past the 1,048,576 allowed, so this write is
    // refused. The old "v" stays: a refused replacement doesn't remove what it was meant to
    // replace.
    store->set(std::string(600'000, 'y'), "k2");
    EXPECT_EQ(store->data("k2"), "v");
    store.reset();
    const auto quota = [](std::string key) {
        return CloudKeyValueChange{.reason = DirectoryReason::quotaViolation, .keys = {std::move(key)}};
    };
    // Only the two refusals are heard, in order. More than a thousand accepted writes of the
    // store's own are not announced to it.
    EXPECT_EQ(directoryTestDrain(fixture.main, heard), (std::vector{quota("one-too-many"), quota("k2")}));

    // A device opening the folder later hears every key there once, as an initial sync.
    auto late = fixture.open("mac-b");
    // The stream made first takes the initial sync, and the second stays empty to the end. Two
    // parts of a program asking for streams would thus not both get the initial keys.
    auto first = late->changes();
    auto second = late->changes();
    EXPECT_EQ(late->data("k1")->size(), 600'000u);
    late.reset();
    const auto initial = directoryTestDrain(fixture.main, first);
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0].reason, DirectoryReason::initialSync);
    EXPECT_EQ(initial[0].keys.size(), DirectoryKeyValueStore::kMaxKeys);
    EXPECT_TRUE(std::is_sorted(initial[0].keys.begin(), initial[0].keys.end()));
    EXPECT_TRUE(directoryTestDrain(fixture.main, second).empty());
}

TEST(DirectoryKeyValueStore, CountsOnlyItsOwnValuesAgainstItsQuota) {
    DirectoryStoreFixture fixture;
    directoryTestWrite(fixture.keyFolder("peer.one") / "mac-b.json", directoryTestFile(1, "mac-b", std::string(600'000, 'b')));
    directoryTestWrite(fixture.keyFolder("peer.two") / "mac-c.json", directoryTestFile(1, "mac-c", std::string(600'000, 'c')));
    auto store = fixture.open("mac-a");
    EXPECT_EQ(store->keys().size(), 2u);
    // The peers' two values already come to 1,200,000 bytes, more than a whole quota. This write
    // succeeds because none of that is charged to this device.
    store->set(std::string("mine"), "velmo.v1.spaces");
    EXPECT_EQ(store->data("velmo.v1.spaces"), "mine");
    // Our own value of a key another device also wrote counts, theirs does not.
    store->set(std::string(700'000, 'a'), "peer.one");
    EXPECT_EQ(store->data("peer.one")->size(), 700'000u);
    // This device would hold 700,000 and 400,000 bytes, 1,100,000 in all and past the quota, so
    // the write is refused and the key still reads as mac-c's value. The write to peer.one passed
    // because the 600,000 bytes of mac-b there didn't count.
    store->set(std::string(400'000, 'a'), "peer.two");
    EXPECT_EQ(store->data("peer.two")->front(), 'c');
}

// Another device's files past what one scan reads: this device's own files are still read, its
// writes taken, what was read before stays as it was, and the log says so once.
TEST(DirectoryKeyValueStore, ReadsAFloodedFolderWithinTheScanLimits) {
    using Limits = DirectoryKeyValueStore::ScanLimits;
    // A peer value of 20,000 bytes becomes about 27 KB as a file, so 100,000 bytes take three
    // files a scan, and seven scans cover the twenty keys. At eight of 22 keys a scan, three scans
    // do. mostFloodKeys bounds the flood's keys after one rescan and in each change told.
    // listsEveryKey is false where a scan stops before it has come to every key folder.
    const struct {
        const char* name;
        Limits limits;
        bool oneDevice;
        std::size_t mostFloodKeys;
        bool listsEveryKey;
        // Within which the cut has moved over every key; none where no scan reads more of them.
        int scansForEveryKey;
    } cases[] = {
        {"one device past its share", {.deviceBytes = 50'000, .time = kUnhurriedScan}, true, 2, true, 0},
        // Three files of 27 KB a scan.
        {"many devices past the scan's bytes", {.bytes = 100'000, .time = kUnhurriedScan}, false, 5, true, 7},
        // Eight of the 22 keys a scan.
        {"more files than a scan opens", {.files = 8, .time = kUnhurriedScan}, false, 8, false, 3},
        {"no time left", {.time = std::chrono::milliseconds(0)}, false, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryStoreFixture fixture;
        fixture.open("mac-a")->set(std::string("mine"), "velmo.v1.spaces");
        directoryTestWrite(fixture.keyFolder("velmo.v1.senders") / "mac-b.json", directoryTestFile(1, "mac-b", "fine"));
        const bool readsPeers = c.limits.time.count() != 0;
        // The capture begins before the store opens, so the one message expected below covers its
        // first scan and every rescan after it. With no time allowed, that first scan is cut
        // already.
        LogCapture log;
        auto store = fixture.open("mac-a", nullptr, c.limits);
        EXPECT_EQ(store->data("velmo.v1.senders").has_value(), readsPeers);
        auto heard = store->changes();
        const std::string peerValue(20'000, 'p');
        for (int key = 0; key < 20; ++key) {
            // With a single device the whole flood counts against its own share, deviceBytes. With
            // twenty devices each share stays nearly unused, and the limits of the scan as a whole
            // have to stop it.
            const std::string device = c.oneDevice ? "zzzz" : "peer-" + std::to_string(key);
            directoryTestWrite(fixture.keyFolder("flood." + std::to_string(key)) / (device + ".json"),
                               directoryTestFile(2, device, peerValue));
        }
        store->rescan();
        const auto floodKeys = [&store] {
            const auto keys = store->keys();
            return static_cast<std::size_t>(
                std::count_if(keys.begin(), keys.end(), [](const std::string& key) { return key.starts_with("flood."); }));
        };
        EXPECT_LE(floodKeys(), c.mostFloodKeys);
        const std::size_t read = floodKeys();
        // One rescan has been made above, so the count starts at 1, and at least one more always
        // follows. Where no number of scans is given, that extra one must not change how many keys
        // are held.
        for (int scan = 1; scan < std::max(c.scansForEveryKey, 2); ++scan) store->rescan();
        EXPECT_EQ(floodKeys(), c.scansForEveryKey != 0 ? 20u : read);
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("read only part of the sync folder"), std::string::npos) << messages[0];
        store->set(std::string("mine again"), "velmo.v1.spaces");
        EXPECT_EQ(store->data("velmo.v1.spaces"), "mine again");
        if (c.listsEveryKey && readsPeers) {
            EXPECT_EQ(store->data("velmo.v1.senders"), "fine");
            // The one file of this device among the flood is read first, whatever the others hold.
            EXPECT_EQ(fixture.open("mac-a", nullptr, c.limits)->data("velmo.v1.spaces"), "mine again");
        }
        // What was left unread is not taken for removed: nothing read before is told as changed.
        store.reset();
        for (const auto& change : directoryTestDrain(fixture.main, heard)) {
            // The initial sync rightly names keys from before the flood. Any later change naming
            // one of those would mean that an unread file was taken for a removed or altered one.
            if (change.reason == DirectoryReason::initialSync) continue;
            for (const auto& key : change.keys) EXPECT_TRUE(key.starts_with("flood.")) << key;
            EXPECT_LE(change.keys.size(), c.mostFloodKeys);
        }
    }
}

// A broken or hostile device's flood of kv/, cut by a scan where the folder's own order puts it:
// the keys this computer knows are read at the first scan wherever they stand, and another
// device's key past the cut within two (each flood takes two scans of 4,096 keys or files).
TEST(DirectoryKeyValueStore, ReadsEveryKeyOfAFloodedFolderWithinTwoScans) {
    const struct {
        const char* name;
        int folders;
        bool withFile;
    } cases[] = {
        {"5,000 empty folders", 5000, false},
        {"4,096 junk keys", 4096, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryStoreFixture fixture;
        directoryTestWrite(fixture.keyFolder("velmo.v1.spaces") / "mac-b.json", directoryTestFile(1, "mac-b", "theirs"));
        // Together with velmo.v1.spaces this makes 5,001 or 4,097 key folders, both past the 4,096
        // of one scan and within the 8,192 of two.
        for (int i = 0; i < c.folders; ++i) {
            const auto folder = fixture.keyFolder("junk." + std::to_string(i));
            if (c.withFile) directoryTestWrite(folder / "zzzz.json", directoryTestFile(1, "zzzz", "junk"));
            else std::filesystem::create_directories(folder);
        }
        // The last two folders in the order the folder lists them are where any cut falls: one
        // becomes a key this computer knows, the other a key only another device writes.
        std::vector<std::string> order;
        // The order comes from the file system and is not sorted, so the test asks the folder
        // itself where the end is. Files added later inside these folders do not alter the listing
        // of kv.
        for (const auto& entry : std::filesystem::directory_iterator(fixture.keyFolder(""))) {
            if (entry.path().filename() != "velmo.v1.spaces") order.push_back(entry.path().filename());
        }
        const std::string known = order[order.size() - 2];
        const std::string unknown = order.back();
        directoryTestWrite(fixture.keyFolder(known) / "mac-b.json", directoryTestFile(5, "mac-b", "known"));
        // In the case with junk files this folder also holds a file of "zzzz" stamped 1. The stamp
        // 5 makes the value planted here the key's newest.
        directoryTestWrite(fixture.keyFolder(unknown) / "mac-b.json", directoryTestFile(5, "mac-b", "unknown"));

        LogCapture log;
        const DirectoryKeyValueStore::ScanLimits limits{.time = kUnhurriedScan};
        // Opened directly because the fixture's open() has no way to pass knownKeys. One of the
        // two known keys stands near the end of the folder's order, where reading in that order
        // alone would miss it on the first scan.
        auto store = DirectoryKeyValueStore::open({.folder = fixture.folder.path(),
                                                   .device = "mac-a",
                                                   .now = fixture.clock.clock(),
                                                   .sleep = fixture.clock.sleep(),
                                                   .watcher = nullptr,
                                                   .executor = fixture.main.executor(),
                                                   .limits = limits,
                                                   .knownKeys = {"velmo.v1.spaces", known}});
        ASSERT_TRUE(store);
        auto heard = store->changes();
        EXPECT_EQ(store->data("velmo.v1.spaces"), "theirs");
        EXPECT_EQ(store->data(known), "known");
        store->rescan();
        EXPECT_EQ(store->data(unknown), "unknown");
        // A full round of the folder later, every key with a value is held, none lost on the way.
        store->rescan();
        store->rescan();
        // Empty key folders are not keys, so in the first case only spaces, the known and the
        // unknown one remain. In the second, each of the 4,096 junk folders counts, and spaces
        // makes one more.
        EXPECT_EQ(store->keys().size(), c.withFile ? order.size() + 1 : 3u);
        EXPECT_EQ(store->data("velmo.v1.spaces"), "theirs");
        // A key folder removed by hand is gone once the scans have been round the folder again.
        std::filesystem::remove_all(fixture.keyFolder(unknown));
        // One cut scan can't tell a removed folder from one it didn't reach. The key may be
        // dropped only after the scans have gone round the folder without meeting it, hence
        // several scans before the check.
        for (int scan = 0; scan < 3; ++scan) store->rescan();
        EXPECT_EQ(store->data(unknown), std::nullopt);
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("read only part of the sync folder"), std::string::npos) << messages[0];

        // No scan told of more keys than one scan opens files.
        store.reset();
        for (const auto& change : directoryTestDrain(fixture.main, heard)) EXPECT_LE(change.keys.size(), limits.files);
    }
}

// A flood of more than the store holds: each key of it is still read and told within a few scans
// (three files of 27 KB a scan), but what other devices wrote is never held past the limit.
TEST(DirectoryKeyValueStore, HoldsNoMoreOfAFloodThanItsLimit) {
    DirectoryStoreFixture fixture;
    for (int key = 0; key < 20; ++key) {
        const std::string device = "peer-" + std::to_string(key);
        directoryTestWrite(fixture.keyFolder("flood." + std::to_string(key)) / (device + ".json"),
                           directoryTestFile(2, device, std::string(20'000, 'p')));
    }
    // The flood holds 400,000 bytes of values, while 150,000 may be held, which is room for seven
    // values of 20,000. Opening makes the first scan and the loop below six more: seven scans of
    // three files reach all twenty keys.
    auto store = fixture.open("mac-a", nullptr, {.bytes = 100'000, .time = kUnhurriedScan, .heldBytes = 150'000});
    auto heard = store->changes();
    const auto held = [&store] {
        std::size_t bytes = 0;
        // The value may be dereferenced unchecked because keys() lists only keys that have one.
        for (const auto& key : store->keys()) bytes += store->data(key)->size();
        return bytes;
    };
    EXPECT_GT(held(), 0u);
    for (int scan = 1; scan < 7; ++scan) {
        EXPECT_LE(held(), 150'000u);
        store->rescan();
    }
    EXPECT_LE(held(), 150'000u);
    store.reset();
    // Keys are gathered in a set because one that was let go to stay within the limit can be read
    // and told again. What counts is that each of the twenty was told at least once.
    std::set<std::string> told;
    for (const auto& change : directoryTestDrain(fixture.main, heard)) told.insert(change.keys.begin(), change.keys.end());
    EXPECT_EQ(told.size(), 20u);
}

TEST(DirectoryKeyValueStore, HearsOfAnotherCloudAndOfChangesItWasNotToldOf) {
    DirectoryStoreFixture fixture;
    const auto watcher = std::make_shared<InotifyFolderWatcher>();
    const auto a = fixture.open("mac-a", watcher);
    auto b = fixture.open("mac-b");
    auto heard = a->changes();
    const auto cloudID = fixture.folder.path() / "velmo-cloud" / "v1" / "cloud-id";
    const std::string id = directoryTestRead(cloudID);
    EXPECT_EQ(id.size(), 37u);
    EXPECT_EQ(directoryTestMode(cloudID), 0600u);

    // The watcher tells of b's write without a rescan being asked for.
    b->set(std::string("1"), "velmo.v1.spaces");
    // The notice comes from the kernel in real time, not from the virtual clock, so the test waits
    // for it, at most 20 seconds, and leaves the clock alone.
    EXPECT_TRUE(fixture.main.runUntil([&] { return a->data("velmo.v1.spaces") == "1"; }, std::chrono::seconds(20)));
    EXPECT_EQ(fixture.main.run(heard.next()),
              (CloudKeyValueChange{.reason = DirectoryReason::serverChange, .keys = {"velmo.v1.spaces"}}));

    // Without a watcher, the periodic rescan finds it on the injected clock.
    a->set(std::string("2"), "velmo.v1.senders");
    auto bHeard = b->changes();
    // One second short of the 30-second interval nothing may have been read yet; the next second
    // completes it. This pins the interval from both sides.
    fixture.clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(b->data("velmo.v1.senders"), std::nullopt);
    fixture.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(b->data("velmo.v1.senders"), "2");
    EXPECT_EQ(fixture.main.run(bHeard.next()),
              (CloudKeyValueChange{.reason = DirectoryReason::serverChange, .keys = {"velmo.v1.senders"}}));

    // Another cloud in the folder is an account change listing every key it holds.
    std::filesystem::remove(cloudID);
    directoryTestWrite(cloudID, "0000-other-cloud\n");
    a->rescan();
    EXPECT_EQ(fixture.main.run(heard.next()),
              (CloudKeyValueChange{.reason = DirectoryReason::accountChange, .keys = {"velmo.v1.senders", "velmo.v1.spaces"}}));
    // The store takes over the id it finds and leaves the file as it is. Were it to write its own
    // id back, devices sharing the folder would keep announcing account changes to each other.
    a->rescan();
    EXPECT_EQ(directoryTestRead(cloudID), "0000-other-cloud\n");

    // A folder emptied by hand is a new cloud too, with no keys, and is written again.
    std::filesystem::remove_all(fixture.folder.path() / "velmo-cloud");
    // With cloud-id gone as well, this rescan has to rebuild the folders and write a new id. The
    // keys held in memory are dropped and not written back, so the account change lists none.
    a->rescan();
    EXPECT_EQ(fixture.main.run(heard.next()), (CloudKeyValueChange{.reason = DirectoryReason::accountChange, .keys = {}}));
    EXPECT_EQ(directoryTestRead(cloudID).size(), 37u);
    EXPECT_EQ(a->keys(), std::vector<std::string>{});
    a->set(std::string("3"), "velmo.v1.spaces");
    EXPECT_EQ(directoryTestMode(fixture.keyFolder("velmo.v1.spaces")), 0700u);
}

// Two processes, each its own device, write the same keys at once and keys of their own; read
// after both are done, every key has one winner in both, and each heard only the other's writes.
// The test runs itself again as the second process, told so by the environment.
TEST(DirectoryKeyValueStore, TwoProcessesAgreeOnEveryWinner) {
    const char* peerFolder = std::getenv("VELMO_SETTINGS_SYNC_PEER");
    std::optional<TemporaryDirectory> made;
    // Only the first process makes the temporary folder and so removes it at the end. The second
    // just uses the path it was given.
    if (peerFolder == nullptr) made.emplace();
    const std::filesystem::path folder = peerFolder != nullptr ? std::filesystem::path(peerFolder) : made->path();
    const std::string self = peerFolder != nullptr ? "peer-b" : "peer-a";
    const std::string other = peerFolder != nullptr ? "peer-a" : "peer-b";

    pid_t child = -1;
    if (peerFolder == nullptr) {
        child = startThisTestAgain({"VELMO_SETTINGS_SYNC_PEER=" + folder.string()});
    }
    // Marker files are the only signal between the processes. The wait polls every 5 milliseconds
    // and gives up after 60 seconds, so a peer that died fails the test and doesn't hang it.
    const auto waitFor = [&](const std::string& marker) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(folder / marker)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };

    ManualMainExecutor main;
    auto store = DirectoryKeyValueStore::open({.folder = folder,
                                               .device = self,
                                               .now = systemClock(),
                                               .sleep = systemSleep(),
                                               .watcher = nullptr,
                                               .executor = main.executor()});
    ASSERT_TRUE(store);
    auto heard = store->changes();
    directoryTestWrite(folder / ("opened-" + self), "");
    // Neither process writes a key until both stores are open. Both first scans thus find an empty
    // folder, and no initial sync can turn up among the server changes expected below.
    ASSERT_TRUE(waitFor("opened-" + other));
    std::set<std::string> keys;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 30; ++i) {
            const std::string shared = "velmo.v1.shared" + std::to_string(i);
            keys.insert(shared);
            // In the last round i + 2 is a multiple of 4 for i = 2, 6, 10 and so on. Both devices
            // end by removing those keys, so they read as removed whoever wins; for the others the
            // two values compete.
            if ((i + round) % 4 == 0) store->set(std::nullopt, shared);
            else store->set(self + ":" + std::to_string(round), shared);
        }
    }
    for (int i = 0; i < 10; ++i) {
        store->set(self + ":own", "velmo.v1." + self + std::to_string(i));
        keys.insert("velmo.v1." + self + std::to_string(i));
        keys.insert("velmo.v1." + other + std::to_string(i));
    }
    directoryTestWrite(folder / ("written-" + self), "");
    // The other process has finished writing once its marker exists, so the one rescan below reads
    // its final files. Without this wait the two could compare different moments.
    ASSERT_TRUE(waitFor("written-" + other));
    store->rescan();

    nlohmann::json values = nlohmann::json::object();
    for (const auto& key : keys) {
        const auto value = store->data(key);
        values[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    }
    store.reset();
    std::set<std::string> heardKeys;
    for (const auto& change : directoryTestDrain(main, heard)) {
        EXPECT_EQ(change.reason, DirectoryReason::serverChange);
        heardKeys.insert(change.keys.begin(), change.keys.end());
    }
    // Heard is what the other wrote over this device's last write: its value, or its removal.
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        const bool others = values[key].is_string() && values[key].get<std::string>().starts_with(other + ":");
        if (others) EXPECT_TRUE(heardKeys.contains(key));
        // A null value may be heard because the other device's removal can win too. Hearing a key
        // whose winner is this device's own value would mean that it was told of its own write.
        if (heardKeys.contains(key)) EXPECT_TRUE(others || values[key].is_null()) << values[key];
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(heardKeys.contains("velmo.v1." + other + std::to_string(i)));
        EXPECT_FALSE(heardKeys.contains("velmo.v1." + self + std::to_string(i)));
    }
    directoryTestWrite(folder / ("values-" + self + ".json"), values.dump());
    // Only the first process has a child. The second ends here, with its values already on disk
    // for the other to compare.
    if (child < 0) return;
    // Waiting comes before reading the child's file, so that file is complete. Exit status 0 also
    // carries over the second process's own expectations.
    EXPECT_EQ(waitForThisTestAgain(child), 0);
    EXPECT_EQ(nlohmann::json::parse(directoryTestRead(folder / "values-peer-b.json")), values);
}

// Looks at each device's own file behind a key, not just the winner: a removal appears as a device
// without data, an old value stays listed though it lost, and the unreadable file of mac-d is left
// out.
TEST(DirectoryKeyValueStore, KnowsEachDevicesOwnLatestValueOfAKey) {
    DirectoryStoreFixture fixture;
    auto a = fixture.open("mac-a");
    auto b = fixture.open("mac-b");
    a->set(std::string("from a"), "velmo.v1.spaces");
    b->rescan();
    b->set(std::nullopt, "velmo.v1.spaces");
    directoryTestWrite(fixture.keyFolder("velmo.v1.spaces") / "mac-c.json", directoryTestFile(5, "mac-c", "old"));
    directoryTestWrite(fixture.keyFolder("velmo.v1.spaces") / "mac-d.json", "not a file of ours");
    a->rescan();
    // The order of deviceValues() is not part of what is tested, so both sides are compared by
    // device name.
    const auto sortedValues = [](std::vector<CloudDeviceValue> values) {
        std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) { return x.device < y.device; });
        return values;
    };
    const std::vector<CloudDeviceValue> expected{{.device = "mac-a", .writtenAt = 1767225600000, .data = "from a"},
                                                 {.device = "mac-b", .writtenAt = 1767225600001, .data = std::nullopt},
                                                 {.device = "mac-c", .writtenAt = 5, .data = "old"}};
    EXPECT_EQ(sortedValues(a->deviceValues("velmo.v1.spaces")), expected);
    // Its own write is known at once, before any rescan.
    b->set(std::string("again"), "velmo.v1.spaces");
    // After sorting, mac-a comes first and mac-b second, so index 1 is the writer itself. Its
    // earlier removal has been replaced, since a device has one file per key.
    EXPECT_EQ(sortedValues(b->deviceValues("velmo.v1.spaces"))[1].data, "again");
    EXPECT_TRUE(a->deviceValues("velmo.v1.senders").empty());
}

}  // namespace velmo
