/*
 * Builds models from two small notes and checks the picked lines, the foot line's flag and the
 * versions reported as seen. Each test varies the running version, the version seen last or the
 * permission to show the line.
 */
#include "ui/whatsnew/whats_new_model.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

AppVersion modelVersion(std::string_view text) { return AppVersion::parse(text).value(); }

std::vector<ReleaseNotes> sampleNotes() {
    return {ReleaseNotes::parse(modelVersion("1.4"), "- four\n"), ReleaseNotes::parse(modelVersion("1.5"), "- five `F`\n")};
}

// The callback captures this object by pointer, so a Seen must outlive the calls made through it.
struct Seen {
    std::vector<std::string> marked;
    WhatsNewModel::MarkSeen callback() {
        return [this](const AppVersion& version) { marked.push_back(version.description()); };
    }
};

TEST(WhatsNewModel, AfterAnUpdateOffersTheNewLinesAndMarksTheVersion) {
    Seen seen;
    WhatsNewModel model(modelVersion("1.5.0"), sampleNotes(), modelVersion("1.3"), true, seen.callback());
    EXPECT_EQ(model.title(), "What\u2019s new in 1.5");
    // Both 1.4 and 1.5 are newer than 1.3, and each brings one line.
    EXPECT_EQ(model.lines->size(), 2U);
    EXPECT_TRUE(*model.showsLine);
    EXPECT_EQ(seen.marked, (std::vector<std::string>{"1.5.0"}));
}

TEST(WhatsNewModel, FirstInstallationShowsNothingAndMarksOnce) {
    Seen seen;
    WhatsNewModel model(modelVersion("1.5"), sampleNotes(), std::nullopt, true, seen.callback());
    EXPECT_TRUE(model.lines->empty());
    EXPECT_FALSE(*model.showsLine);
    EXPECT_EQ(seen.marked, (std::vector<std::string>{"1.5"}));
    EXPECT_TRUE(model.hasNotes());
    model.open();
    // Opening fills the empty lines with those of 1.5 alone; 1.4 stays out.
    EXPECT_EQ(*model.lines, (std::vector<ReleaseNote>{{"five", "F"}}));
}

TEST(WhatsNewModel, TheSameVersionMarksNothing) {
    Seen seen;
    // 1.5 and 1.5.0 are equal, so this counts as no update.
    WhatsNewModel model(modelVersion("1.5"), sampleNotes(), modelVersion("1.5.0"), true, seen.callback());
    EXPECT_TRUE(seen.marked.empty());
    EXPECT_TRUE(model.lines->empty());
}

TEST(WhatsNewModel, ALineIsOfferedOnlyWhenAllowedAndThereIsSomethingToShow) {
    Seen seen;
    WhatsNewModel held(modelVersion("1.5"), sampleNotes(), modelVersion("1.3"), false, seen.callback());
    EXPECT_FALSE(*held.showsLine);
    held.showLine();
    EXPECT_TRUE(*held.showsLine);
    held.open();
    EXPECT_FALSE(*held.showsLine);

    // The sample has no notes for 2.0, so even an explicit offer stays hidden.
    WhatsNewModel empty(modelVersion("2.0"), sampleNotes(), modelVersion("2.0"), true, seen.callback());
    EXPECT_FALSE(empty.hasNotes());
    empty.showLine();
    EXPECT_FALSE(*empty.showsLine);
    EXPECT_TRUE(empty.lines->empty());
}

TEST(WhatsNewModel, AnEqualValueIsStoredQuietly) {
    Seen seen;
    WhatsNewModel model(modelVersion("1.5"), sampleNotes(), modelVersion("1.3"), true, seen.callback());
    int told = 0;
    const auto subscription = model.showsLine.subscribe([&] { ++told; });
    // The flag is already true from construction, so setting it again tells no one; open then
    // changes it to false and tells once.
    model.showLine();
    EXPECT_EQ(told, 0);
    model.open();
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace velmo
