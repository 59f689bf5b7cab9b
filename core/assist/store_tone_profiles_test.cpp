/*
 * Checks tone profiles both as StoreToneProfiles returns them and as the table's columns hold
 * them. Saves go through the store under test with a stepping clock, and profileRow then reads the
 * row with its own SQL. That separates what was stored from what profile() makes of it, and the
 * stamps show which times a save moved and which it kept.
 */
#include "core/assist/store_tone_profiles.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/assist/note_rows_fixture.hpp"

namespace velmo {

// One stored row of assist_tone_profile, as its columns hold it.
struct StoredProfileRow {
    std::string body;
    // NULL for a profile that was only ever written by hand.
    std::optional<std::int64_t> learnedAt;
    std::int64_t sampleCount = 0;
    std::int64_t updatedAt = 0;
    // Lets EXPECT_EQ compare a whole row at once.
    bool operator==(const StoredProfileRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredProfileRow. Without it a failed comparison would print the row as raw bytes.
inline void PrintTo(const StoredProfileRow& row, std::ostream* out) {
    *out << "{body \"" << row.body << "\", learned " << (row.learnedAt ? std::to_string(*row.learnedAt) : "NULL")
         << ", samples " << row.sampleCount << ", updated " << row.updatedAt << "}";
}

namespace {

class StoreToneProfilesTest : public NoteRowsTest {
protected:
    std::optional<StoredProfileRow> profileRow(const std::string& accountID = "a1") {
        return store.readSync([&accountID](Connection& db) {
            return db.fetchOne(
                "SELECT body, learned_at, sample_count, updated_at FROM assist_tone_profile WHERE account_id = :id",
                {{":id", accountID}}, [](const Row& row) {
                    // Columns are read by position, so these indexes must follow the order of the
                    // SELECT list.
                    return StoredProfileRow{row.text(0), row.optionalInt64(1), row.int64(2), row.int64(3)};
                });
        });
    }
    void save(std::string text, std::optional<std::int64_t> samples, std::string accountID = "a1") {
        run(profiles.save(std::move(text), std::move(accountID), samples));
    }

    // Each save takes one step of this clock, a blank one included.
    StoreToneProfiles profiles{store, steppingClock()};
};

TEST_F(StoreToneProfilesTest, LearningSetsTheCountAndTimeAndAHandEditKeepsThem) {
    save("Short and warm.", 12);
    save("Short, warm, signs with a dash.", 50);
    // The second learning replaces the first: the count is 50, not 62, and both times are
    // stamp(1).
    EXPECT_EQ(profileRow(), (StoredProfileRow{"Short, warm, signs with a dash.", stamp(1), 50, stamp(1)}));
    save("Short and dry.", std::nullopt);
    // The edit moves only the update time to stamp(2); the learning keeps its count and stamp(1).
    EXPECT_EQ(profileRow(), (StoredProfileRow{"Short and dry.", stamp(1), 50, stamp(2)}));
    EXPECT_EQ(run(profiles.profile("a1")), (ToneProfile{.accountID = "a1",
                                                        .text = "Short and dry.",
                                                        .learnedAt = Timestamp{stamp(1)},
                                                        .sampleCount = 50,
                                                        .updatedAt = Timestamp{stamp(2)}}));
}

TEST_F(StoreToneProfilesTest, AHandWrittenProfileOfAnAccountThatNeverLearnedHasNoLearning) {
    save("I write in German to clients.", std::nullopt, "a2");
    EXPECT_EQ(profileRow("a2"), (StoredProfileRow{"I write in German to clients.", std::nullopt, 0, stamp(0)}));
    EXPECT_EQ(run(profiles.profile("a2"))->learnedAt, std::nullopt);
    // A save for one account creates nothing for another.
    EXPECT_EQ(profileRow("a1"), std::nullopt);
}

TEST_F(StoreToneProfilesTest, OuterBlankLinesGoAndInnerOnesStay) {
    save("\n \n  Greets with Hi.\n\nCloses with Best.  \n\n\t", 3);
    // The two spaces before "Greets" and after "Best." go as well, while the blank line between
    // the sentences stays.
    EXPECT_EQ(profileRow()->body, "Greets with Hi.\n\nCloses with Best.");
}

TEST_F(StoreToneProfilesTest, ABlankDescriptionDeletesTheProfileAndStoresNothing) {
    save("Short.", 4);
    save(" \n\r\n \t", std::nullopt);
    EXPECT_EQ(profileRow(), std::nullopt);
    // A sample count does not make a blank text worth storing: the text is tested before the count
    // is looked at.
    save("  \n", 7);
    EXPECT_EQ(profileRow(), std::nullopt);
    EXPECT_EQ(run(profiles.profile("a1")), std::nullopt);
}

TEST_F(StoreToneProfilesTest, DeletingAndRemovingTheAccountTakeTheRowAndUnknownAccountsReadNone) {
    save("Short.", 4);
    save("Long.", 9, "a2");
    run(profiles.deleteProfile("a1"));
    EXPECT_EQ(profileRow(), std::nullopt);
    // Neither a second delete nor one for an unknown account is an error.
    EXPECT_NO_THROW(run(profiles.deleteProfile("a1")));
    EXPECT_NO_THROW(run(profiles.deleteProfile("nobody")));

    // Only the account's row is deleted here, so the profile must go with it inside the database,
    // without a call to the profile store.
    execute("DELETE FROM account WHERE id = 'a2'");
    EXPECT_EQ(profileRow("a2"), std::nullopt);
    EXPECT_EQ(run(profiles.profile("a2")), std::nullopt);
    EXPECT_EQ(run(profiles.profile("nobody")), std::nullopt);
}

TEST_F(StoreToneProfilesTest, ASaveForAnAccountNotStoredFailsAndKeepsNothing) {
    // The write must fail as a whole rather than leave a profile whose account does not exist.
    EXPECT_THROW(save("Short.", 3, "gone"), std::exception);
    EXPECT_EQ(profileRow("gone"), std::nullopt);
}

}  // namespace
}  // namespace velmo
