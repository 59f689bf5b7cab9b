/*
 * Pins down how a test run is divided: which names a filter lets through, how cases are dealt to
 * shards by their recorded times, and how those times are read from a tab-separated file. The
 * filter and the dealing run on fixed inputs; the reading uses a file in a temporary directory.
 * Shards are compared as exact lists, so the order of names within a shard counts too.
 */
#include "tools/test-main/test_partition.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

TEST(TestPartition, MatchesGoogleTestsFilterGrammar) {
    // A colon separates patterns, and those after the dash exclude: "*-B.*:A.b" lets A.b in by the
    // star, then drops it by the second excluded pattern. In "*a*ab" against "aaab" the second
    // star has to widen to take one "a" before "ab" can match.
    const struct {
        const char* name;
        const char* filter;
        bool matches;
    } cases[] = {
        {"A.b", "", true},
        {"A.b", "*", true},
        {"A.b", "A.*", true},
        {"A.b", "B.*:A.?", true},
        {"A.bc", "A.b", false},
        {"A.b", "-A.*", false},
        {"A.b", "*-B.*:A.b", false},
        {"A.b", "B.*-A.b", false},
        {"Readers/ReadBack.Field/Python", "Readers/*", true},
        {"SyncCrash.AKilledSyncRestarts", "*Kill*Restart*", true},
        {"SyncCrash.AKilledSyncRestarts", "*Kill*Restart*x", false},
        {"aaab", "*a*ab", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " against " + c.filter);
        EXPECT_EQ(matchesTestFilter(c.name, c.filter), c.matches);
    }
}

TEST(TestPartition, DealsEveryCaseToExactlyOneShardLongestFirst) {
    const std::vector<std::string> names{"S.a", "S.b", "S.c", "S.d", "S.e", "S.f"};
    const std::map<std::string, double, std::less<>> times{{"S.a", 10}, {"S.b", 1}, {"S.c", 1}, {"S.d", 9},
                                                           {"S.e", 1}, {"S.f", 1}};
    std::vector<std::vector<std::string>> shards;
    // The loads come to 10, 9 and 1+1+1+1 = 4.
    for (int index = 0; index < 3; ++index) shards.push_back(shardOfTests(names, times, 3, index));
    // The two long cases go to shards of their own; the four short ones share the third.
    EXPECT_EQ(shards[0], (std::vector<std::string>{"S.a"}));
    EXPECT_EQ(shards[1], (std::vector<std::string>{"S.d"}));
    EXPECT_EQ(shards[2], (std::vector<std::string>{"S.b", "S.c", "S.e", "S.f"}));
    // Each call deals afresh and returns one shard, so equal arguments must give equal shards.
    EXPECT_EQ(shardOfTests(names, times, 3, 2), shards[2]);
}

TEST(TestPartition, DealsByCountWithoutTimesAndGivesNewCasesTheMedianTime) {
    const std::vector<std::string> names{"S.a", "S.b", "S.c", "S.d", "S.e"};
    std::size_t dealt = 0;
    for (int index = 0; index < 2; ++index) {
        const std::size_t size = shardOfTests(names, {}, 2, index).size();
        EXPECT_TRUE(size == 2 || size == 3);
        dealt += size;
    }
    EXPECT_EQ(dealt, names.size());

    // Known: 8, 2, 2; "S.d" and "S.e" are new and count 2 each: 8 | 2+2+2+2.
    const std::map<std::string, double, std::less<>> times{{"S.a", 8}, {"S.b", 2}, {"S.c", 2}};
    // The median of 8, 2 and 2 is 2, where the mean would be 4; both shards then come to 8.
    EXPECT_EQ(shardOfTests(names, times, 2, 0), (std::vector<std::string>{"S.a"}));
    EXPECT_EQ(shardOfTests(names, times, 2, 1), (std::vector<std::string>{"S.b", "S.c", "S.d", "S.e"}));
}

TEST(TestPartition, ReadsTimesAndPassesOverDamagedLines) {
    TemporaryDirectory directory;
    const std::string path = directory.file("times.tsv").string();
    // The temporary stream closes at the end of this statement, so the text is on file before it
    // is read.
    std::ofstream(path) << "S.a\t1.5\nno tab here\nS.b\tnot a number\nReaders/R.c/0\t0.25\n";
    const auto times = readTestTimes(path);
    EXPECT_EQ(times, (std::map<std::string, double, std::less<>>{{"S.a", 1.5}, {"Readers/R.c/0", 0.25}}));
    EXPECT_TRUE(readTestTimes(directory.file("absent.tsv").string()).empty());
}

}  // namespace
}  // namespace velmo
