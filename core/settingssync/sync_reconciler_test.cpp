/*
 * Runs whole reconcile rounds against a scripted local side and compares the resulting mirror, the
 * recorded applications and the push set. Clocks are plain numbers passed into each round, so
 * stamps, ages and ties can be set exactly. Each test builds its own mirror and local side, and
 * where one runs several rounds, it either carries the mirror on deliberately or starts again from
 * a copy. The mirror's JSON form is checked here as well.
 */
#include "core/settingssync/sync_reconciler.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <tuple>

#include "core/settingssync/sync_local_side.hpp"

namespace velmo {
namespace {

using Values = std::map<std::string, std::string>;
using Cloud = std::map<std::string, SyncDocument>;
using Applied = std::tuple<std::string, std::string, std::optional<std::string>>;

// In milliseconds, the unit of the stamps: sixty of these make the 5,184,000,000 of
// tombstoneLifetime, and 365 make the 31,536,000,000 of silentDeviceLifetime.
constexpr std::int64_t kDay = 86'400'000;

// A local state of named documents that records every application and can refuse or fail them.
class ScriptedLocalSide final : public SyncLocalSide {
public:
    std::vector<std::string> names;
    std::map<std::string, Values> values;
    std::vector<Applied> applied;
    bool accepts = true;
    bool fails = false;

    std::vector<std::string> documentNames() override { return names; }
    // A document without scripted values reads as empty, so a listed name with nothing set looks
    // as if all its keys had been deleted locally.
    std::map<std::string, std::string> localValues(const std::string& document) override {
        return values.contains(document) ? values.at(document) : Values{};
    }
    // A failure throws before anything is recorded, while a refusal is recorded but changes no
    // value. The list of applications therefore shows what was offered, not only what was taken.
    bool apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) override {
        if (fails) throw std::runtime_error("the local state is locked");
        applied.emplace_back(document, entry, value);
        if (!accepts) return false;
        if (value) values[document][entry] = *value;
        else values[document].erase(entry);
        return true;
    }
};

SyncDocument reconcilerTestDocument(std::initializer_list<std::pair<const std::string, SyncEntry>> entries) {
    return SyncDocument{.entries = SyncEntries(entries)};
}

// Starts out bootstrapped, so local differences are stamped from the clock given to the round and
// not with bootstrapStamp.
SyncMirror reconcilerTestMirror(std::map<std::string, SyncDocument> documents) {
    return SyncMirror{.documents = std::move(documents), .isBootstrapped = true};
}

}  // namespace

TEST(SyncMirror, RoundTripsItsJSONAndRefusesAPartialOne) {
    const SyncMirror mirror{
        .documents = {{"spaces", reconcilerTestDocument({{"a", {.stamp = 5, .device = "d1", .value = "x"}},
                                                        {"b", {.stamp = 7, .device = "d2", .value = std::nullopt}}})}},
        .pending = {{"spaces", {"a", "b"}}},
        .isBootstrapped = true};
    const auto json = mirror.json();
    EXPECT_EQ(json.at("pending").at("spaces"), nlohmann::json({"a", "b"}));
    // Goes through the dumped text and back, so the written form is tested and not just the JSON
    // object in memory.
    EXPECT_EQ(SyncMirror::fromJSON(nlohmann::json::parse(json.dump())), mirror);
    EXPECT_EQ(std::hash<SyncMirror>{}(*SyncMirror::fromJSON(json)), std::hash<SyncMirror>{}(mirror));

    // Each of the three keys is required: leaving one out yields no mirror at all, not a mirror
    // with a default in its place.
    for (const char* key : {"documents", "pending", "isBootstrapped"}) {
        SCOPED_TRACE(key);
        auto partial = json;
        partial.erase(key);
        EXPECT_EQ(SyncMirror::fromJSON(partial), std::nullopt);
    }
    auto wrong = json;
    // A number does not pass for a boolean, and below, a number inside a pending list does not
    // pass for a key.
    wrong["isBootstrapped"] = 1;
    EXPECT_EQ(SyncMirror::fromJSON(wrong), std::nullopt);
    wrong = json;
    wrong["pending"]["spaces"] = nlohmann::json::array({1});
    EXPECT_EQ(SyncMirror::fromJSON(wrong), std::nullopt);
    // As a missing key is refused, this also shows that an empty mirror still writes all three.
    EXPECT_EQ(SyncMirror::fromJSON(SyncMirror{}.json()), SyncMirror{});
}

// The clock says 1000, yet every entry gets stamp 1 because the mirror is not bootstrapped.
// Nothing is applied, since the values came from the local side in the first place.
TEST(SyncReconciler, AFirstRoundTakesInEveryLocalValueAtTheBootstrapStamp) {
    ScriptedLocalSide local;
    local.names = {"spaces", "senders"};
    local.values = {{"spaces", {{"s1", "Work"}}}, {"senders", {{"k1", "news"}, {"k2", "people"}}}};
    SyncMirror mirror;
    const auto push = SyncReconciler::reconcile(mirror, local, {}, true, 1000, "mac-a");
    EXPECT_EQ(push, (std::set<std::string>{"senders", "spaces"}));
    EXPECT_TRUE(mirror.isBootstrapped);
    EXPECT_TRUE(mirror.pending.empty());
    EXPECT_TRUE(local.applied.empty());
    EXPECT_EQ(mirror.documents.at("senders"),
              reconcilerTestDocument({{"k1", {.stamp = 1, .device = "mac-a", .value = "news"}},
                                      {"k2", {.stamp = 1, .device = "mac-a", .value = "people"}}}));
    EXPECT_EQ(mirror.documents.at("spaces").entries.at("s1"), (SyncEntry{.stamp = 1, .device = "mac-a", .value = "Work"}));
}

// The cloud's stamp of 2 is far below the clock of 1000 but above the bootstrap stamp of 1. Had
// the local value been stamped from the clock, it would have beaten the cloud entry.
TEST(SyncReconciler, ACloudEntryBeatsABootstrapValueAndIsApplied) {
    ScriptedLocalSide local;
    local.names = {"spaces"};
    local.values = {{"spaces", {{"k", "a"}}}};
    SyncMirror mirror;
    const SyncEntry cloudEntry{.stamp = 2, .device = "mac-b", .value = "b"};
    const auto push = SyncReconciler::reconcile(mirror, local, {{"spaces", reconcilerTestDocument({{"k", cloudEntry}})}},
                                                false, 1000, "mac-a");
    EXPECT_EQ(mirror.documents.at("spaces").entries.at("k"), cloudEntry);
    EXPECT_EQ(local.applied, (std::vector<Applied>{{"spaces", "k", "b"}}));
    EXPECT_TRUE(mirror.pending.empty());
    // Step 2 changed the document, so it goes back although it now equals the cloud's.
    EXPECT_EQ(push, (std::set<std::string>{"spaces"}));
}

// The replaced entry has stamp 100. A clock at 50 must give 101, one past the old stamp, while a
// clock at 5000 is used as it is.
TEST(SyncReconciler, StampsALocalEditAheadOfTheEntryItReplaces) {
    const struct {
        const char* name;
        std::optional<std::string> local;
        std::int64_t now;
        SyncEntry expected;
    } cases[] = {
        {"a clock behind the old stamp", "y", 50, {.stamp = 101, .device = "mac-a", .value = "y"}},
        {"a clock ahead", "y", 5000, {.stamp = 5000, .device = "mac-a", .value = "y"}},
        {"a deletion becomes a marker", std::nullopt, 5000, {.stamp = 5000, .device = "mac-a", .value = std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLocalSide local;
        local.names = {"spaces"};
        // Without a local value the document stays listed but empty, which is how a deletion by
        // the user reaches the reconciler.
        if (c.local) local.values = {{"spaces", {{"k", *c.local}}}};
        auto mirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"k", {.stamp = 100, .device = "mac-b", .value = "x"}}})}});
        const auto push = SyncReconciler::reconcile(mirror, local, {}, false, c.now, "mac-a");
        EXPECT_EQ(mirror.documents.at("spaces").entries.at("k"), c.expected);
        EXPECT_EQ(push, (std::set<std::string>{"spaces"}));
    }
}

// Both entries have stamp 10, so the device name decides and mac-b wins on either side. Each local
// value equals its mirror entry, so no edit is stamped and the clock of 20 plays no part.
TEST(SyncReconciler, EveryDeviceKeepsTheSameWinnerOfEqualStamps) {
    const SyncEntry low{.stamp = 10, .device = "mac-a", .value = "from a"};
    const SyncEntry high{.stamp = 10, .device = "mac-b", .value = "from b"};
    // The swap covers both directions: first the cloud entry wins and is applied locally, then it
    // loses and the local value stays.
    for (const auto& [mine, theirs] : {std::pair{low, high}, std::pair{high, low}}) {
        SCOPED_TRACE(mine.device);
        ScriptedLocalSide local;
        local.names = {"spaces"};
        local.values = {{"spaces", {{"k", *mine.value}}}};
        auto mirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"k", mine}})}});
        std::ignore = SyncReconciler::reconcile(mirror, local, {{"spaces", reconcilerTestDocument({{"k", theirs}})}}, false,
                                                20, mine.device);
        EXPECT_EQ(mirror.documents.at("spaces").entries.at("k"), high);
        EXPECT_EQ(local.values.at("spaces").at("k"), "from b");
    }
}

// The two entries share stamp and device and differ only in having no value against an empty text.
// The cloud entry does not win, so the marker stays, and at a clock of 20 it is far too young to
// be pruned.
TEST(SyncReconciler, AnAbsentValueAgainstAnEmptyOneChangesNothing) {
    ScriptedLocalSide local;
    local.names = {"spaces"};
    const SyncEntry marker{.stamp = 10, .device = "mac-a", .value = std::nullopt};
    auto mirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"k", marker}})}});
    const Cloud cloud{{"spaces", reconcilerTestDocument({{"k", {.stamp = 10, .device = "mac-a", .value = ""}}})}};
    const auto push = SyncReconciler::reconcile(mirror, local, cloud, false, 20, "mac-a");
    EXPECT_EQ(mirror.documents.at("spaces").entries.at("k"), marker);
    EXPECT_TRUE(mirror.pending.empty());
    EXPECT_TRUE(local.applied.empty());
    // The entry maps differ, so the marker goes back to the cloud.
    EXPECT_EQ(push, (std::set<std::string>{"spaces"}));
}

// The local value differs from the mirror, but the pending key marks that difference as an
// unfinished application and not as an edit. The entry thus keeps its stamp and device, and
// because it still equals the cloud's, nothing is pushed.
TEST(SyncReconciler, APendingKeyIsNotStampedAgainAndStaysPendingWhileRefused) {
    ScriptedLocalSide local;
    local.names = {"spaces"};
    local.values = {{"spaces", {{"k", "local"}}}};
    local.accepts = false;
    const SyncEntry entry{.stamp = 10, .device = "mac-b", .value = "mirror"};
    auto mirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"k", entry}})}});
    mirror.pending = {{"spaces", {"k"}}};
    const Cloud cloud{{"spaces", reconcilerTestDocument({{"k", entry}})}};
    const auto push = SyncReconciler::reconcile(mirror, local, cloud, false, 20, "mac-a");
    EXPECT_EQ(mirror.documents.at("spaces").entries.at("k"), entry);
    EXPECT_EQ(local.applied, (std::vector<Applied>{{"spaces", "k", "mirror"}}));
    EXPECT_EQ(mirror.pending, (std::map<std::string, std::set<std::string>>{{"spaces", {"k"}}}));
    EXPECT_TRUE(push.empty());

    // Once the local value comes to equal the mirror's, the key is no longer pending.
    local.values["spaces"]["k"] = "mirror";
    // Cleared so that the last check concerns the second round alone. Applications are still
    // refused there, so the key can leave the pending set only because the values match.
    local.applied.clear();
    std::ignore = SyncReconciler::reconcile(mirror, local, cloud, false, 30, "mac-a");
    EXPECT_TRUE(mirror.pending.empty());
    EXPECT_TRUE(local.applied.empty());
}

// The first round lists no documents, so all three keys become pending, the deletion marker among
// them, and nothing is applied.
TEST(SyncReconciler, AnUnlistedDocumentWaitsPendingAndIsAppliedInKeyOrderOnceListed) {
    ScriptedLocalSide local;
    const SyncEntries entries{{"b", {.stamp = 5, .device = "mac-b", .value = "2"}},
                              {"a", {.stamp = 5, .device = "mac-b", .value = "1"}},
                              {"c", {.stamp = 5, .device = "mac-b", .value = std::nullopt}}};
    auto mirror = reconcilerTestMirror({{"account.x", SyncDocument{.entries = entries}}});
    std::ignore = SyncReconciler::reconcile(mirror, local, {}, false, 20, "mac-a");
    EXPECT_EQ(mirror.pending.at("account.x"), (std::set<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(local.applied.empty());

    local.names = {"account.x"};
    // The stale value of the deleted key and the absence of the other two would all count as local
    // edits if the keys were not pending. Instead the mirror wins: two values are set and the
    // stale one is erased.
    local.values = {{"account.x", {{"c", "stale"}}}};
    std::ignore = SyncReconciler::reconcile(mirror, local, {}, false, 30, "mac-a");
    EXPECT_EQ(local.applied, (std::vector<Applied>{{"account.x", "a", "1"}, {"account.x", "b", "2"}, {"account.x", "c", std::nullopt}}));
    EXPECT_TRUE(mirror.pending.empty());
    EXPECT_EQ(local.values.at("account.x"), (Values{{"a", "1"}, {"b", "2"}}));
}

// One document matches its local value and the other was edited. A partial round cannot tell
// whether the cloud lacks the unedited one, so only a full round pushes it.
TEST(SyncReconciler, APartialRoundPushesOnlyEditedDocumentsAndAFullOneRestoresTheMissing) {
    const SyncDocument unchanged = reconcilerTestDocument({{"k", {.stamp = 5, .device = "mac-a", .value = "v"}}});
    const auto mirrorBefore = reconcilerTestMirror({{"spaces", unchanged}, {"senders", unchanged}});
    ScriptedLocalSide local;
    local.names = {"spaces", "senders"};
    local.values = {{"spaces", {{"k", "v"}}}, {"senders", {{"k", "edited"}}}};

    // Each round starts from a fresh copy, because a round stamps the edit into its mirror and the
    // next would no longer see a difference.
    auto mirror = mirrorBefore;
    EXPECT_EQ(SyncReconciler::reconcile(mirror, local, {}, false, 20, "mac-a"), (std::set<std::string>{"senders"}));
    mirror = mirrorBefore;
    EXPECT_EQ(SyncReconciler::reconcile(mirror, local, {}, true, 20, "mac-a"), (std::set<std::string>{"senders", "spaces"}));
    // A mirror document equal to the cloud's copy is not pushed, even in a full round.
    mirror = mirrorBefore;
    EXPECT_EQ(SyncReconciler::reconcile(mirror, local, {{"spaces", unchanged}}, true, 20, "mac-a"),
              (std::set<std::string>{"senders"}));
}

// The cloud entry is new to the mirror, so it becomes pending and is offered to the local side,
// which throws. The local value was already stamped by then, but the push set that names its
// document never reaches the caller.
TEST(SyncReconciler, AFailingApplyEndsTheRoundWithoutAPushSet) {
    ScriptedLocalSide local;
    local.names = {"spaces"};
    local.values = {{"spaces", {{"mine", "v"}}}};
    local.fails = true;
    SyncMirror mirror;
    const Cloud cloud{{"spaces", reconcilerTestDocument({{"k", {.stamp = 5, .device = "mac-b", .value = "b"}}})}};
    EXPECT_THROW(std::ignore = SyncReconciler::reconcile(mirror, local, cloud, true, 20, "mac-a"), std::runtime_error);
}

TEST(SyncReconciler, DropsAMarkerOnlyOnceItIsOlderThanSixtyDays) {
    // A stamp a thousand days in, so that the clocks and cutoffs derived from it are all positive.
    const std::int64_t stamp = 1'000 * kDay;
    const struct {
        const char* name;
        std::int64_t now;
        bool kept;
    } cases[] = {{"a day younger", stamp + SyncReconciler::tombstoneLifetime - 1, true},
                 {"exactly sixty days old", stamp + SyncReconciler::tombstoneLifetime, true},
                 {"a millisecond older", stamp + SyncReconciler::tombstoneLifetime + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLocalSide local;
        local.names = {"spaces"};
        local.values = {{"spaces", {{"live", "v"}, {"gone", "here"}}}};
        auto mirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"gone", {.stamp = stamp, .device = "mac-a"}},
                                                                               {"live", {.stamp = stamp, .device = "mac-a", .value = "v"}}})}});
        // Pending and refused together keep the marker as it is. Without the pending key, the
        // local value would be stamped as a new edit, and the entry would no longer be an old
        // marker.
        mirror.pending = {{"spaces", {"gone"}}};
        local.accepts = false;
        std::ignore = SyncReconciler::reconcile(mirror, local, {}, false, c.now, "mac-a");
        EXPECT_EQ(mirror.documents.at("spaces").entries.contains("gone"), c.kept);
        // The marker's key was the only pending one, so the document's pending set disappears with
        // it. The live entry keeps the document itself in the mirror.
        EXPECT_EQ(mirror.pending.contains("spaces"), c.kept);
    }
}

// With the clock at a hundred days the cutoff is day forty, far past the marker's stamp of 10. The
// deletion still reaches the local side, because applying comes before pruning.
TEST(SyncReconciler, ADocumentOfOnlyOldMarkersIsTakenInAndDroppedWithoutAPush) {
    ScriptedLocalSide local;
    local.names = {"spaces"};
    auto mirror = reconcilerTestMirror({});
    const Cloud cloud{{"spaces", reconcilerTestDocument({{"old", {.stamp = 10, .device = "mac-b"}}})}};
    const auto push = SyncReconciler::reconcile(mirror, local, cloud, true, 100 * kDay, "mac-a");
    EXPECT_EQ(local.applied, (std::vector<Applied>{{"spaces", "old", std::nullopt}}));
    EXPECT_FALSE(mirror.documents.contains("spaces"));
    EXPECT_TRUE(mirror.pending.empty());
    // The push set is built from the documents left in the mirror, so even a full round does not
    // push one that was just dropped.
    EXPECT_TRUE(push.empty());
}

// Four devices share "spaces"; one was offline for ninety days and its copy still holds the space
// that another deleted seventy days ago. The marker outlives sixty days until every device that
// has written the document within a year holds it, so the returning device's value loses to it.
TEST(SyncReconciler, KeepsAnOldMarkerUntilEveryDeviceThatStillCountsHoldsIt) {
    // Late enough that a time 366 days back is still positive.
    const std::int64_t now = 400 * kDay;
    const SyncEntry space{.stamp = now - 100 * kDay, .device = "mac-d", .value = "Travel"};
    const SyncEntry marker{.stamp = now - 70 * kDay, .device = "mac-a", .value = std::nullopt};
    const auto copyOf = [](const char* device, std::int64_t at, const SyncEntry& entry) {
        return SyncDeviceCopy{.device = device, .writtenAt = at, .document = reconcilerTestDocument({{"s", entry}})};
    };
    // The first three copies hold the marker. The last was written ninety days ago, well within
    // the year, and holds a value thirty days older than the marker, so it alone keeps the marker
    // alive.
    SyncDeviceCopies copies{{"spaces",
                             {copyOf("mac-a", now - 70 * kDay, marker), copyOf("mac-b", now - 65 * kDay, marker),
                              copyOf("mac-c", now - 61 * kDay, marker), copyOf("mac-d", now - 90 * kDay, space)}}};

    ScriptedLocalSide local;
    local.names = {"spaces"};
    auto mirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"s", marker}})}});
    const Cloud cloud{{"spaces", reconcilerTestDocument({{"s", marker}})}};
    std::ignore = SyncReconciler::reconcile(mirror, local, cloud, true, now, "mac-a", copies);
    EXPECT_EQ(mirror.documents.at("spaces").entries.at("s"), marker);

    // The returning device merges the kept marker over its old value and deletes the space.
    ScriptedLocalSide returning;
    returning.names = {"spaces"};
    returning.values = {{"spaces", {{"s", "Travel"}}}};
    auto returningMirror = reconcilerTestMirror({{"spaces", reconcilerTestDocument({{"s", space}})}});
    // The local value equals the mirror's, so no new edit is stamped and the marker, seventy days
    // old, beats the value of a hundred days ago.
    const auto push = SyncReconciler::reconcile(returningMirror, returning, cloud, true, now, "mac-d", copies);
    EXPECT_EQ(returning.applied, (std::vector<Applied>{{"spaces", "s", std::nullopt}}));
    EXPECT_FALSE(returning.values.at("spaces").contains("s"));
    // The copies passed in still show the old value for this device, so the marker is not pruned.
    // The mirror then equals the cloud copy, and even a full round has nothing to push.
    EXPECT_TRUE(push.empty());

    // Once it has written the marker, or has been silent for over a year, the marker goes.
    for (const auto& last : {copyOf("mac-d", now, marker), copyOf("mac-d", now - 366 * kDay, space)}) {
        SCOPED_TRACE(last.writtenAt);
        // Index 3 is the returning device's place in the list above, so its copy is replaced while
        // the other three stay.
        copies["spaces"][3] = last;
        // Pruning removes the marker from the mirror it is given, so each case needs its own copy.
        auto again = mirror;
        std::ignore = SyncReconciler::reconcile(again, local, cloud, true, now, "mac-a", copies);
        // The marker was the document's only entry, so dropping it removes the whole document.
        EXPECT_FALSE(again.documents.contains("spaces"));
    }
    // Without the device copies, the sixty days alone decide.
    auto plain = mirror;
    std::ignore = SyncReconciler::reconcile(plain, local, cloud, true, now, "mac-a");
    EXPECT_FALSE(plain.documents.contains("spaces"));
}

}  // namespace velmo
