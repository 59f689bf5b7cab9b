/*
 * Checks the counts through the store overload on a full schema, and the failure path through the
 * connection overload on a database that lacks most tables.
 */
#include "core/queries/table_counts.hpp"

#include <gtest/gtest.h>

#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

class TableCountsTest : public StoreFixture {};

TEST_F(TableCountsTest, CountsEveryTableInListOrder) {
    addAccount("a1", "ann@example.com");
    addAccount("a2", "bob@example.com");
    const auto counts = blockOn(AsyncRuntime::shared().workers(), tableCounts(store));
    ASSERT_EQ(counts.size(), kCountedTables.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE(counts[i].first);
        EXPECT_EQ(counts[i].first, kCountedTables[i]);
        // Only the two accounts added above are expected; a row in another counted table fails the
        // test under that table's name.
        EXPECT_EQ(counts[i].second, counts[i].first == "account" ? 2 : 0);
    }
    EXPECT_EQ(counts.front().first, "account");
    EXPECT_EQ(counts.back().first, "assist_tone_profile");
}

TEST_F(TableCountsTest, AMissingTableFailsWithTheDatabaseError) {
    Connection bare(":memory:", Connection::Mode::readWrite);
    // Counting account succeeds here; label, the second name in the list, is the first missing
    // table and raises the error.
    bare.execute("CREATE TABLE account (id TEXT)");
    EXPECT_THROW((void)tableCounts(bare), SqliteError);
}

}  // namespace
}  // namespace velmo
