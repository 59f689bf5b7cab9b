/*
 * Checks the recents list through in-memory user defaults, or with none where storage does not
 * matter. The cases cover loading, recording with its write-back, the two recordings a change of
 * place makes, and the life of the subscription. Storage is filled directly with JSON texts, so
 * the stored format is checked along with the list.
 */
#include "ui/palette/palette_recents.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

constexpr const char* kRecentsKey = "RecentPlaces";

TEST(PaletteRecents, LoadsTheStoredPlacesAsTheyStandAndSkipsOtherTexts) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    // Of the eight entries three are skipped: "Space:x" for its capital, 7 because it is no
    // string, and "nowhere" for lacking a known form. "space:" stays, with an empty id.
    defaults->setValue(kRecentsKey, nlohmann::json::array({"account:a", "Space:x", "all", 7, "space:", "nowhere",
                                                           "account:a", "space:s1"}));
    const PaletteRecents loaded(defaults, kRecentsKey, 2);
    // Neither cut to the limit nor rid of the repeat: only a recording does that.
    EXPECT_EQ(loaded.places(), (std::vector<Place>{Place::account("a"), Place::all(), Place::space(""),
                                                   Place::account("a"), Place::space("s1")}));

    // A lone string is not an array, so nothing loads even though its text names a place.
    defaults->setValue(kRecentsKey, "account:a");
    EXPECT_TRUE(PaletteRecents(defaults, kRecentsKey, 2).places().empty());
    EXPECT_TRUE(PaletteRecents(nullptr, kRecentsKey, 2).places().empty());
}

TEST(PaletteRecents, ARecordingLeadsTheListDropsRepeatsAndCutsItAndIsStored) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setValue(kRecentsKey, nlohmann::json::array({"space:s1", "all", "space:s1", "account:a"}));
    PaletteRecents recents(defaults, kRecentsKey, 3);

    // This recording leaves [b, s1, all]; the next one moves s1 from second to first without
    // growing the list.
    recents.record(Place::account("b"));
    recents.record(Place::space("s1"));
    EXPECT_EQ(recents.places(), (std::vector<Place>{Place::space("s1"), Place::account("b"), Place::all()}));
    EXPECT_EQ(defaults->value(kRecentsKey), nlohmann::json::array({"space:s1", "account:b", "all"}));
    // A second object over the same key loads the same list, so writing and reading agree.
    EXPECT_EQ(PaletteRecents(defaults, kRecentsKey, 3).places(), recents.places());

    // The place already first writes nothing.
    defaults->removeValue(kRecentsKey);
    recents.record(Place::space("s1"));
    // The key was removed beforehand, so a write would show here as a value.
    EXPECT_EQ(defaults->value(kRecentsKey), std::nullopt);

    PaletteRecents inMemory(nullptr, kRecentsKey, 1);
    inMemory.record(Place::all());
    inMemory.record(Place::account("a"));
    EXPECT_EQ(inMemory.places(), (std::vector<Place>{Place::account("a")}));
}

TEST(PaletteRecents, AChangeOfPlaceRecordsThePlaceLeftThenThePlaceEntered) {
    PaletteRecents recents(nullptr, kRecentsKey, 16);
    recents.placeDidChange(Place::space("a"), Place::all());
    EXPECT_EQ(recents.places(), (std::vector<Place>{Place::all(), Place::space("a")}));
    // `all` is first already, so recording the place left does nothing and only the place entered
    // moves.
    recents.placeDidChange(Place::all(), Place::space("a"));
    EXPECT_EQ(recents.places(), (std::vector<Place>{Place::space("a"), Place::all()}));

    EXPECT_EQ(recents.firstIndex(Place::all()), 1u);
    EXPECT_EQ(recents.firstIndex(Place::space("a")), 0u);
    EXPECT_EQ(recents.firstIndex(Place::account("a")), std::nullopt);
}

TEST(PaletteRecents, FollowsTheInboxAttachedLastAndStopsWhenGone) {
    ObserverList<Place, Place> firstInbox;
    ObserverList<Place, Place> secondInbox;
    auto recents = std::make_unique<PaletteRecents>(nullptr, kRecentsKey, 16);
    recents->attach(firstInbox);
    firstInbox.notify(Place::space("a"), Place::all());
    EXPECT_EQ(recents->places(), (std::vector<Place>{Place::all(), Place::space("a")}));

    // Attaching again replaces the first subscription: each change is recorded once.
    recents->attach(secondInbox);
    recents->attach(secondInbox);
    // Were the first inbox still followed, account x would appear in the list checked below.
    firstInbox.notify(Place::all(), Place::account("x"));
    secondInbox.notify(Place::all(), Place::space("b"));
    EXPECT_EQ(recents->places(), (std::vector<Place>{Place::space("b"), Place::all(), Place::space("a")}));

    // Destroying the recents destroys the subscription they own, which takes their observer off
    // the second inbox.
    recents.reset();
    EXPECT_TRUE(secondInbox.isEmpty());
    secondInbox.notify(Place::space("b"), Place::all());  // heard by nobody
}

}  // namespace
}  // namespace velmo
