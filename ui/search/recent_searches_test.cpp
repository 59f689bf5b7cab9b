/*
 * Checks the recent-search list against an in-memory defaults store: order, case-blind
 * replacement, length and count limits, loading and clearing. GoogleTest builds a new fixture for
 * each test, so no stored texts carry over between tests. Within one test, calling made() again
 * stands for a later launch reading the same defaults.
 */
#include "ui/search/recent_searches.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

using RecentTexts = std::vector<std::string>;

class RecentSearchesTest : public ::testing::Test {
protected:
    RecentSearches made(std::size_t limit = SearchDefaults::recentSearchesLimit) {
        return RecentSearches(defaults, std::string(SearchDefaults::recentSearchesKey), limit);
    }
    // A missing key reads as JSON null, which differs from a stored empty array.
    nlohmann::json stored() const { return defaults->value("VelmoRecentSearches").value_or(nullptr); }

    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
};

TEST_F(RecentSearchesTest, RecordsTrimmedTextsNewestFirstOnceRegardlessOfCase) {
    RecentSearches recents = made();
    recents.record(" hello \n");
    EXPECT_EQ(recents.texts(), RecentTexts{"hello"});
    recents.record("budget");
    recents.record("Hello");
    EXPECT_EQ(recents.texts(), (RecentTexts{"Hello", "budget"}));
    // Accents still count.
    recents.record("h\xC3\xA9llo");
    // The accented text is a separate entry, so the unaccented "Hello" stays behind it.
    EXPECT_EQ(recents.texts(), (RecentTexts{"h\xC3\xA9llo", "Hello", "budget"}));
    EXPECT_EQ(stored(), nlohmann::json(recents.texts()));
    EXPECT_EQ(made().texts(), recents.texts());
}

TEST_F(RecentSearchesTest, IgnoresEmptyAndOverlongTexts) {
    RecentSearches recents = made();
    const std::string longest(120, 'x');
    recents.record(longest);
    // One character past the limit, then whitespace that trims to nothing: neither may disturb the
    // entry already recorded.
    recents.record(std::string(121, 'y'));
    recents.record(" \t ");
    EXPECT_EQ(recents.texts(), RecentTexts{longest});
    // Characters, not bytes: 120 accented letters are kept.
    std::string accented;
    // Each letter is two bytes in UTF-8, so this text is 240 bytes long but 120 characters.
    for (int i = 0; i < 120; ++i) accented += "\xC3\xA9";
    recents.record(accented);
    EXPECT_EQ(recents.texts().front(), accented);
}

TEST_F(RecentSearchesTest, KeepsAtMostItsLimit) {
    RecentSearches recents = made();
    // Nine searches against a limit of eight push out "search 1", which leaves "search 2" as the
    // oldest.
    for (int i = 1; i <= 9; ++i) recents.record("search " + std::to_string(i));
    ASSERT_EQ(recents.texts().size(), 8u);
    EXPECT_EQ(recents.texts().front(), "search 9");
    EXPECT_EQ(recents.texts().back(), "search 2");
    EXPECT_EQ(stored().size(), 8u);

    RecentTexts ten;
    for (int i = 0; i < 10; ++i) ten.push_back("t" + std::to_string(i));
    // Written straight to the defaults, past record, so the cut to eight has to happen on loading;
    // it keeps the front of the list, t0 to t7.
    defaults->setValue("VelmoRecentSearches", ten);
    EXPECT_EQ(made().texts(), RecentTexts(ten.begin(), ten.begin() + 8));
}

TEST_F(RecentSearchesTest, AMalformedStoredValueLoadsAsNone) {
    // A bare string, an array with one entry that is not a string, and an object.
    for (const nlohmann::json& value : {nlohmann::json("hello"), nlohmann::json::array({"a", 1}), nlohmann::json::object()}) {
        SCOPED_TRACE(value.dump());
        defaults->setValue("VelmoRecentSearches", value);
        EXPECT_TRUE(made().texts().empty());
        EXPECT_EQ(stored(), value);  // loading writes nothing
    }
}

TEST_F(RecentSearchesTest, ClearingRemovesTheKey) {
    RecentSearches recents = made();
    recents.record("hello");
    recents.clear();
    EXPECT_TRUE(recents.texts().empty());
    EXPECT_FALSE(defaults->value("VelmoRecentSearches"));
}

TEST_F(RecentSearchesTest, WithoutDefaultsTextsLastOnlyForTheObject) {
    // With null defaults, loading, saving and clearing all skip the store.
    RecentSearches recents(nullptr, "VelmoRecentSearches", 8);
    recents.record("hello");
    EXPECT_EQ(recents.texts(), RecentTexts{"hello"});
    recents.clear();
    EXPECT_TRUE(recents.texts().empty());
}

}  // namespace
}  // namespace velmo
