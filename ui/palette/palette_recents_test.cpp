#include "ui/palette/palette_recents.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

constexpr const char* kRecentsKey = "RecentPlaces";

TEST(PaletteRecents, LoadsTheStoredPlacesAsTheyStandAndSkipsOtherTexts) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setValue(kRecentsKey, nlohmann::json::array({"account:a", "Space:x", "all", 7, "space:", "nowhere",
                                                           "account:a", "space:s1"}));
    const PaletteRecents loaded(defaults, kRecentsKey, 2);
    // Neither cut to the limit nor rid of the repeat: only a recording does that.
    EXPECT_EQ(loaded.places(), (std::vector<Place>{Place::account("a"), Place::all(), Place::space(""),
                                                   Place::account("a"), Place::space("s1")}));

    defaults->setValue(kRecentsKey, "account:a");
    EXPECT_TRUE(PaletteRecents(defaults, kRecentsKey, 2).places().empty());
    EXPECT_TRUE(PaletteRecents(nullptr, kRecentsKey, 2).places().empty());
}

TEST(PaletteRecents, ARecordingLeadsTheListDropsRepeatsAndCutsItAndIsStored) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setValue(kRecentsKey, nlohmann::json::array({"space:s1", "all", "space:s1", "account:a"}));
    PaletteRecents recents(defaults, kRecentsKey, 3);

    recents.record(Place::account("b"));
    recents.record(Place::space("s1"));
    EXPECT_EQ(recents.places(), (std::vector<Place>{Place::space("s1"), Place::account("b"), Place::all()}));
    EXPECT_EQ(defaults->value(kRecentsKey), nlohmann::json::array({"space:s1", "account:b", "all"}));
    EXPECT_EQ(PaletteRecents(defaults, kRecentsKey, 3).places(), recents.places());

    // The place already first writes nothing.
    defaults->removeValue(kRecentsKey);
    recents.record(Place::space("s1"));
    EXPECT_EQ(defaults->value(kRecentsKey), std::nullopt);

    PaletteRecents inMemory(nullptr, kRecentsKey, 1);
    inMemory.record(Place::all());
    inMemory.record(Place::account("a"));
    EXPECT_EQ(inMemory.places(), (std::vector<Place>{Place::account("a")}));
}

}  // namespace
}  // namespace velmo
