/*
 * Checks the cloud databases and the journal entries that the folder database stores. The contract
 * tests run the same steps against the in-memory and the folder database, with two computers "a"
 * and "b" on one cloud. The folder tests go below the interface: they move, plant and remove
 * journal files between calls, then look at what the next fetch returns, logs and reports. The
 * tests follow the journal's numbering, so the number of calls that write an entry matters. The
 * last test takes entries through their encoding and back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "platform/cloud/cloud_journal_entry.hpp"
#include "platform/cloud/directory_cloud_database.hpp"
#include "platform/cloud/in_memory_cloud_database.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

// Newer by the "stamp" field, as the to-do merge rule compares "updatedAt".
bool cloudTestOrder(const CloudRecord& candidate, const CloudRecord& held) {
    // A missing or cleared stamp counts as 0, so such a record never beats one with a positive
    // stamp.
    const auto stamp = [](const CloudRecord& record) {
        const auto* value = record.field("stamp");
        return value != nullptr ? std::get<std::int64_t>(*value) : std::int64_t{0};
    };
    // Strictly greater, so of two records with equal stamps neither is newer: 5 beats 3, but 3
    // does not beat 3.
    return stamp(candidate) > stamp(held);
}

// The fields follow from the stamp alone, so a test can compare a returned record's fields with a
// freshly built one of the same stamp and leave the tag out of it. Stamp 5 gives the title "t5".
// The default empty tag marks the record as new.
CloudRecord cloudTestRecord(const std::string& name, std::int64_t stamp, std::string tag = {}) {
    CloudRecord record;
    record.type = "Todo";
    record.name = name;
    record.zone = "Todos";
    record.tag = std::move(tag);
    record.fields["stamp"] = CloudValue{stamp};
    record.fields["title"] = CloudValue{std::string("t") + std::to_string(stamp)};
    // Present without a value, so the tests also show whether a cleared field survives storage
    // rather than vanishing.
    record.fields["note"] = std::nullopt;
    return record;
}

// Two computers of one cloud.
struct CloudPair {
    std::shared_ptr<CloudDatabase> first;
    std::shared_ptr<CloudDatabase> second;
};

// The tests on this fixture reach the databases through the CloudDatabase interface alone, so they
// can ask only for what both kinds keep.
class CloudDatabaseContract : public testing::TestWithParam<std::string> {
protected:
    // Gives two computers that share one cloud. In memory the second is made from the first; in
    // the folder case both are opened on the same directory and meet only through its files. Any
    // parameter other than "memory" opens the folder kind.
    CloudPair open() {
        if (GetParam() == "memory") {
            auto first = std::make_shared<InMemoryCloudDatabase>("a");
            return CloudPair{first, first->device("b")};
        }
        const auto make = [&](const std::string& device) {
            return DirectoryCloudDatabase::open({.folder = folder_.path(), .device = device, .order = cloudTestOrder});
        };
        return CloudPair{make("a"), make("b")};
    }

private:
    // GoogleTest builds a new fixture object for each test, so each starts with its own folder.
    TemporaryDirectory folder_;
};

TEST_P(CloudDatabaseContract, SavesNeedTheZoneAndAnExpectedTagThatIsTheNewest) {
    auto cloud = open();
    // Nobody has saved the zone yet. The refusal is expected as a failure listed for the record,
    // not as an exception.
    auto missing = cloud.first->modify("Todos", {cloudTestRecord("x", 1)}, {});
    ASSERT_EQ(missing.failed.size(), 1U);
    EXPECT_EQ(missing.failed[0].code, CloudErrorCode::zoneNotFound);
    EXPECT_TRUE(missing.saved.empty());

    cloud.first->saveZone("Todos");
    auto made = cloud.first->modify("Todos", {cloudTestRecord("x", 1)}, {});
    ASSERT_EQ(made.saved.size(), 1U);
    const std::string tag = made.saved[0].tag;
    EXPECT_FALSE(tag.empty());

    // The other computer saves on top of the tag it fetched; the first one's stale tag then fails
    // with the record as the server holds it.
    const auto fetched = cloud.second->fetchChanges({});
    ASSERT_EQ(fetched.modifications.size(), 1U);
    EXPECT_EQ(fetched.modifications[0].tag, tag);
    // Built on the tag just fetched, this save is accepted and replaces that tag, which leaves the
    // first computer holding an old one.
    auto newer = cloud.second->modify("Todos", {cloudTestRecord("x", 2, tag)}, {});
    ASSERT_EQ(newer.saved.size(), 1U);
    // Stamp 3 is newer than the stored 2, yet the save must fail: the tag decides whether a save
    // is accepted, not the record order.
    auto stale = cloud.first->modify("Todos", {cloudTestRecord("x", 3, tag)}, {});
    ASSERT_EQ(stale.failed.size(), 1U);
    EXPECT_EQ(stale.failed[0].code, CloudErrorCode::serverRecordChanged);
    ASSERT_TRUE(stale.failed[0].serverRecord);
    // The failure carries the whole stored record and its tag, which is all a caller needs to
    // merge and save again without fetching first.
    EXPECT_EQ(stale.failed[0].serverRecord->fields, cloudTestRecord("x", 2).fields);
    EXPECT_EQ(stale.failed[0].serverRecord->tag, newer.saved[0].tag);
    // A new record of a name that exists is a conflict too.
    EXPECT_EQ(cloud.first->modify("Todos", {cloudTestRecord("x", 4)}, {}).failed.size(), 1U);
    // Rebuilt on the server's tag it goes through.
    auto retried = cloud.first->modify("Todos", {cloudTestRecord("x", 4, newer.saved[0].tag)}, {});
    ASSERT_EQ(retried.saved.size(), 1U);
    EXPECT_EQ(retried.saved[0].fields, cloudTestRecord("x", 4).fields);
}

TEST_P(CloudDatabaseContract, FetchesWhatOtherComputersChangedSinceTheToken) {
    auto cloud = open();
    cloud.first->saveZone("Todos");
    ASSERT_EQ(cloud.first->modify("Todos", {cloudTestRecord("x", 1), cloudTestRecord("y", 1)}, {}).saved.size(), 2U);
    // Its own changes are not fetched back.
    EXPECT_TRUE(cloud.first->fetchChanges({}).modifications.empty());

    const auto first = cloud.second->fetchChanges({});
    std::vector<std::string> names;
    for (const auto& record : first.modifications) names.push_back(record.name);
    // Sorted because the order of fetched records is not part of what is checked; either "x" or
    // "y" may come first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(first.modifications[0].type, "Todo");
    EXPECT_TRUE(first.modifications[0].fields.contains("note"));  // a cleared field stays cleared
    EXPECT_EQ(first.modifications[0].field("note"), nullptr);

    // With nothing new, the token must come back equal, so a caller can fetch repeatedly without
    // its position drifting.
    const auto none = cloud.second->fetchChanges(first.token);
    EXPECT_TRUE(none.modifications.empty());
    EXPECT_TRUE(none.deletions.empty());
    EXPECT_EQ(none.token, first.token);

    const auto deleted = cloud.first->modify("Todos", {}, {"x"});
    EXPECT_EQ(deleted.deleted, std::vector<std::string>{"x"});
    // Fetches from the token taken before the deletion. The record must show up as a deleted name
    // only, not as a modification too.
    const auto after = cloud.second->fetchChanges(first.token);
    EXPECT_TRUE(after.modifications.empty());
    EXPECT_EQ(after.deletions, std::vector<std::string>{"x"});
    // A deleted record may be made again.
    EXPECT_EQ(cloud.second->modify("Todos", {cloudTestRecord("x", 9, "1")}, {}).saved.size(), 1U);
}

// The parameter doubles as the test name's suffix, so a new value must keep to letters, digits and
// underscores, which GoogleTest requires of names.
INSTANTIATE_TEST_SUITE_P(BothDatabases, CloudDatabaseContract, testing::Values("memory", "directory"),
                         [](const auto& info) { return info.param; });

// One folder cloud whose files a test can reach directly. Opening several devices gives several
// computers on the same folder.
struct JournalFixture {
    TemporaryDirectory folder;
    std::shared_ptr<DirectoryCloudDatabase> open(const std::string& device) {
        return DirectoryCloudDatabase::open({.folder = folder.path(), .device = device, .order = cloudTestOrder});
    }
    // Must match the directory layout the database itself uses; otherwise planted files would go
    // unread and the existence checks would prove nothing.
    std::filesystem::path journal(const std::string& device) const {
        return folder.path() / "velmo-cloud" / "v1" / "todos" / "devices" / device;
    }
    // Puts raw bytes in place without the encoder, so a test can plant content that encoded()
    // would never produce. The stream is a temporary that closes at the end of its statement, so
    // the bytes are written out before the next fetch.
    void write(const std::filesystem::path& path, const std::string& bytes) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST(DirectoryCloudDatabase, WritesOneOwnerOnlyFilePerEntryAndFoldsConcurrentSavesByTheOrder) {
    JournalFixture fixture;
    auto a = fixture.open("a");
    auto b = fixture.open("b");
    a->saveZone("Todos");
    b->saveZone("Todos");  // already there: no second zone entry
    EXPECT_FALSE(std::filesystem::exists(fixture.journal("b") / "1.json"));
    // Both save "x" as new at once (neither has seen the other's): the fold keeps the newer.
    ASSERT_EQ(b->modify("Todos", {cloudTestRecord("x", 5)}, {}).saved.size(), 1U);
    // Hidden while a saves. Left in place, it would make a's save of "x" without a tag a conflict
    // with an existing record, and there would be no two concurrent saves to fold.
    std::filesystem::rename(fixture.journal("b") / "1.json", fixture.folder.path() / "held.json");
    ASSERT_EQ(a->modify("Todos", {cloudTestRecord("x", 3)}, {}).saved.size(), 1U);
    std::filesystem::rename(fixture.folder.path() / "held.json", fixture.journal("b") / "1.json");

    struct stat status {};
    // The zone is entry 1 of a's journal, so its save of "x" is entry 2. b wrote no zone entry,
    // which is why its own save was 1.json.
    ASSERT_EQ(::stat((fixture.journal("a") / "2.json").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(fixture.journal("a").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);

    const auto seenByA = a->fetchChanges({});
    ASSERT_EQ(seenByA.modifications.size(), 1U);
    // cloudTestOrder picks stamp 5 over a's own 3, so a learns that its save lost.
    EXPECT_EQ(seenByA.modifications[0].fields, cloudTestRecord("x", 5).fields);
    EXPECT_EQ(seenByA.modifications[0].tag, "2");
    // The token names b alone: a's own journal has no position in it.
    EXPECT_EQ(seenByA.token, (CloudChangeToken{{"b", 1}}));
    // The loser's own next save on its old tag learns the winner.
    const auto conflict = a->modify("Todos", {cloudTestRecord("x", 4, "1")}, {});
    ASSERT_EQ(conflict.failed.size(), 1U);
    EXPECT_EQ(conflict.failed[0].serverRecord->tag, "2");
    // A deletion removes only the saves its computer had seen: b's later save brings it back.
    ASSERT_EQ(a->modify("Todos", {}, {"x"}).deleted.size(), 1U);
    EXPECT_EQ(b->fetchChanges({}).deletions, std::vector<std::string>{"x"});
    ASSERT_EQ(b->modify("Todos", {cloudTestRecord("x", 7, "3")}, {}).saved.size(), 1U);
    // This token stands at b's entry 1, so the fetch covers what b saved after the deletion.
    const auto back = a->fetchChanges(seenByA.token);
    ASSERT_EQ(back.modifications.size(), 1U);
    EXPECT_EQ(back.modifications[0].fields, cloudTestRecord("x", 7).fields);
}

TEST(DirectoryCloudDatabase, SkipsEachHostileFileAloneWithOneErrorAndFoldsTheRestOnceWhole) {
    JournalFixture fixture;
    auto a = fixture.open("a");
    a->saveZone("Todos");
    ASSERT_EQ(a->modify("Todos", {cloudTestRecord("x", 1)}, {}).saved.size(), 1U);
    // A separate computer does the reading, because a computer's own changes are not fetched back
    // to it.
    auto reader = fixture.open("r");
    const auto start = reader->fetchChanges({});
    // Position 2 covers a's zone entry and its save of "x". The files planted below therefore
    // start at 3.
    ASSERT_EQ(start.token, (CloudChangeToken{{"a", 2}}));

    // Planted inside some of the bad files, so that the check on the log can tell whether file
    // content leaks into a message.
    const std::string secret = "SECRET-BYTES";
    const std::string good = CloudJournalEntry{.kind = CloudJournalEntry::Kind::save,
                                               .zone = "Todos",
                                               .record = cloudTestRecord("y", 1),
                                               .name = {},
                                               .seen = {}}
                                 .encoded();
    // Forty levels, well past kMaxDepth of 16, in balanced brackets, so depth is the reason for
    // refusal rather than broken syntax.
    std::string deep = std::string(40, '[') + std::string(40, ']');
    const std::filesystem::path third = fixture.journal("a") / "3.json";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    };
    // Each case plants one bad 3.json and names the reason expected for it. The size case is a
    // single byte over 1,048,576. The number 1e999 does not fit a double, so the parser itself
    // rejects it and the reason is "it is not JSON", not the decoder's own check for finite
    // numbers.
    const std::vector<Case> cases = {
        {"truncated", [&] { fixture.write(third, good.substr(0, good.size() / 2) + secret); }, "it is not JSON"},
        {"not JSON", [&] { fixture.write(third, secret); }, "it is not JSON"},
        {"over 1 MB", [&] { fixture.write(third, std::string(1024 * 1024 + 1, ' ')); }, "it is over 1 MB"},
        {"deeply nested", [&] { fixture.write(third, deep); }, "it is nested too deeply"},
        {"wrong types", [&] { fixture.write(third, R"({"kind":"save","zone":"Todos","record":{"type":"Todo","name":"y","fields":{"stamp":{"int64":"SECRET-BYTES"}}}})"); }, "a field has the wrong type"},
        {"not finite", [&] { fixture.write(third, R"({"kind":"save","zone":"Todos","record":{"type":"Todo","name":"y","fields":{"s":{"double":1e999}}}})"); }, "it is not JSON"},
        {"unsafe name", [&] { fixture.write(third, R"({"kind":"save","zone":"Todos","record":{"type":"Todo","name":"../y","fields":{}}})"); }, "it holds an unsafe name"},
        {"link", [&] {
             fixture.write(fixture.folder.path() / "elsewhere.json", good);
             std::filesystem::create_symlink(fixture.folder.path() / "elsewhere.json", third);
         }, "it is a symbolic link"},
    };
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        // Clears the previous case's file. The link case depends on it, as a symbolic link cannot
        // be created where a file exists.
        std::filesystem::remove(third);
        hostile.plant();
        // The entry after it is whole, but waits behind it.
        fixture.write(fixture.journal("a") / "4.json", good);
        // A new capture for each case, so the count of one message belongs to this case alone.
        LogCapture log;
        const auto fetched = reader->fetchChanges(start.token);
        EXPECT_TRUE(fetched.modifications.empty());
        // The token must stay at 2 although 4.json is whole. Had it moved to 4, later fetches
        // would start past entry 3 and miss it once it is repaired.
        EXPECT_EQ(fetched.token, start.token);
        const auto messages = log.messages();
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_NE(messages[0].find("todos/devices/a/3.json"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(hostile.reason), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].find(secret), std::string::npos);
        const auto problems = reader->problems();
        ASSERT_EQ(problems.size(), 1U);
        EXPECT_EQ(problems[0], std::string("todos/devices/a/3.json: ") + hostile.reason);
        // Read again unchanged, it is not reported again.
        (void)reader->fetchChanges(start.token);
        EXPECT_EQ(log.messages().size(), 1U);
    }
    // A file whose name is no sequence (a sync tool's conflict copy) is refused by name alone.
    {
        LogCapture log;
        fixture.write(fixture.journal("a") / "1 (conflict).json", good);
        (void)reader->fetchChanges(start.token);
        // The link at 3.json is still there, but it was reported earlier and has not changed, so
        // the one message is about the conflict copy.
        ASSERT_EQ(log.messages().size(), 1U);
        EXPECT_NE(log.messages()[0].find("its name is no journal sequence"), std::string::npos);
    }
    // Once whole, what waited behind it arrives.
    std::filesystem::remove(third);
    fixture.write(third, good);
    const auto whole = reader->fetchChanges(start.token);
    // Entries 3 and 4 both save "y", so two entries arrive as one modification while the token
    // moves past both.
    ASSERT_EQ(whole.modifications.size(), 1U);
    EXPECT_EQ(whole.modifications[0].name, "y");
    EXPECT_EQ(whole.token, (CloudChangeToken{{"a", 4}}));
}

TEST(CloudJournalEntry, EncodesEveryKindToBytesThatDecodeTheSame) {
    const std::vector<CloudJournalEntry> entries = {
        {.kind = CloudJournalEntry::Kind::zone, .zone = "Todos", .record = {}, .name = {}, .seen = {}},
        {.kind = CloudJournalEntry::Kind::save, .zone = "Todos", .record = cloudTestRecord("x", 1), .name = {}, .seen = {}},
        {.kind = CloudJournalEntry::Kind::remove, .zone = "Todos", .record = {}, .name = "x", .seen = {{"a", 3}}},
    };
    for (auto entry : entries) {
        // The encoding leaves the tag out, so an entry that carried one would not compare equal
        // after decoding.
        entry.record.tag.clear();
        const auto decoded = CloudJournalEntry::decoded(entry.encoded());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, entry);
    }
    CloudJournalEntry withDouble{.kind = CloudJournalEntry::Kind::save, .zone = "Todos", .record = cloudTestRecord("x", 1), .name = {}, .seen = {}};
    withDouble.record.tag.clear();
    withDouble.record.fields["sortKey"] = CloudValue{3.0};
    // Index 2 is the double in CloudValue. A whole number such as 3.0 must not come back as an
    // integer.
    EXPECT_EQ(CloudJournalEntry::decoded(withDouble.encoded())->record.field("sortKey")->index(), 2U);
}

}  // namespace
}  // namespace velmo
