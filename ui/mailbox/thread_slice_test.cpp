/*
 * Exercises slices through row functions that compute their rows from the position, so expected
 * values follow from the index alone. Functions that must not run report a failure when called,
 * and a recording function shows which positions were read and how often. Lookups are tried by
 * reading rows, by a locate function and by an awaited find function, with positions on both sides
 * of the slice's bounds. The last test covers index arithmetic and the iterator built on it.
 */
#include "ui/mailbox/thread_slice.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using std::chrono::hours;

// Later positions get older dates: row 0 lies 1000 hours after the clock's epoch, row 3 lies 997.
ThreadSummary sliceRowAt(ThreadSlice::Index i) {
    return ThreadSummary{.id = ThreadID{.accountID = "acc", .threadID = "t" + std::to_string(i)},
                         .lastDate = ThreadSummary::Date(hours(1000 - i))};
}

TEST(ThreadSlice, AnEmptySliceNeverBuildsARow) {
    const ThreadSlice slice(0, std::nullopt, [](ThreadSlice::Index) -> ThreadSummary {
        // Turns an unwanted call into a test failure; the return below only satisfies the
        // signature.
        ADD_FAILURE() << "row built for an empty slice";
        return {};
    });
    EXPECT_TRUE(slice.isEmpty());
    EXPECT_EQ(slice.startIndex(), 0);
    EXPECT_EQ(slice.endIndex(), 0);
    EXPECT_EQ(slice.begin(), slice.end());
    EXPECT_TRUE(slice.toVector().empty());
    EXPECT_TRUE(ThreadSlice().isEmpty());
}

TEST(ThreadSlice, AListYieldsItsRowsInOrder) {
    const std::vector<ThreadSummary> rows{sliceRowAt(0), sliceRowAt(1), sliceRowAt(2)};
    const ThreadSlice slice(rows);
    ASSERT_EQ(slice.count(), 3);
    EXPECT_EQ(slice.toVector(), rows);
    EXPECT_EQ(slice[1], rows[1]);
    EXPECT_EQ(slice.lastDate(2), rows[2].lastDate);
    // The four-iterator form also fails when one side is longer.
    EXPECT_TRUE(std::equal(slice.begin(), slice.end(), rows.begin(), rows.end()));
    // A copy of the slice reads the same rows.
    const ThreadSlice copy = slice;
    EXPECT_EQ(copy.toVector(), rows);
}

TEST(ThreadSlice, DatesComeFromTheDateFunctionWithoutBuildingRows) {
    const ThreadSlice slice(
        5, ThreadSlice::DateFunction([](ThreadSlice::Index i) { return sliceRowAt(i).lastDate; }),
        [](ThreadSlice::Index) -> ThreadSummary {
            ADD_FAILURE() << "row built for a date";
            return {};
        });
    EXPECT_EQ(slice.lastDate(3), sliceRowAt(3).lastDate);
}

// A lazy slice of `count` rows t0, t1...
ThreadSlice lazySlice(ThreadSlice::Index count) { return ThreadSlice(count, std::nullopt, sliceRowAt); }

// Takes the answer by value so that it lives in the coroutine's own frame, independent of the
// lambda that passed it in.
asio::awaitable<std::optional<ThreadSlice::Index>> sliceAnswer(std::optional<ThreadSlice::Index> answer) {
    co_return answer;
}

TEST(ThreadSlice, FindsAThreadOnlyAtAPositionInsideTheSlice) {
    const auto idOf = [](const std::string& id) { return ThreadID{"acc", id}; };
    const ThreadSlice::LocateFunction byName = [](const ThreadID& id) -> std::optional<ThreadSlice::Index> {
        // Reads the position from the id, "t250" giving 250, without knowing the count; the slice
        // itself has to reject 300.
        return std::stoll(id.threadID.substr(1));
    };
    // Without a way to locate it, a thread is looked for among the first rows only.
    EXPECT_EQ(lazySlice(300).indexOf(idOf("t199")), 199);
    // Row 200 exists in this slice but lies just past the 200 rows that are read, so the result is
    // none.
    EXPECT_EQ(lazySlice(300).indexOf(idOf("t200")), std::nullopt);
    EXPECT_EQ(lazySlice(300).locatedBy(byName).indexOf(idOf("t250")), 250);
    EXPECT_EQ(lazySlice(300).locatedBy(byName).indexOf(idOf("t300")), std::nullopt);

    const auto& executor = AsyncRuntime::shared().workers();
    const struct {
        const char* name;
        std::optional<ThreadSlice::Index> answer;
        std::optional<ThreadSlice::Index> found;
    } cases[] = {{"inside", 250, 250}, {"past the end", 300, std::nullopt}, {"before the start", -1, std::nullopt},
                 {"not there", std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        // The id looked up is t1, which stands at row 1, yet the first case expects 250: the
        // answer must come from the find function and not from the rows.
        const ThreadSlice slice =
            lazySlice(300).foundBy([answer = c.answer](const ThreadID&) { return sliceAnswer(answer); });
        EXPECT_TRUE(slice.findsLater());
        EXPECT_EQ(blockOn(executor, slice.find(idOf("t1"))), c.found) << c.name;
    }
    // Without a find function, finding is locating.
    EXPECT_FALSE(lazySlice(300).findsLater());
    // Reading rows reaches t20 within the search limit, so the fallback answers 20.
    EXPECT_EQ(blockOn(executor, lazySlice(300).find(idOf("t20"))), 20);
}

TEST(ThreadSlice, BuildsEachRowAnewOncePerPositionWhenCopiedOut) {
    std::vector<ThreadSlice::Index> asked;
    const ThreadSlice slice(4, std::nullopt, [&asked](ThreadSlice::Index i) {
        asked.push_back(i);
        return sliceRowAt(i);
    });
    EXPECT_EQ(slice.toVector().size(), 4u);
    EXPECT_EQ(asked, (std::vector<ThreadSlice::Index>{0, 1, 2, 3}));
    // Drops the four reads made by `toVector`, so the next check sees only the two that follow.
    asked.clear();
    // Without a date function the date is the built row's; nothing is kept between reads.
    EXPECT_EQ(slice.lastDate(2), sliceRowAt(2).lastDate);
    EXPECT_EQ(slice[2].id.threadID, "t2");
    // One read is for the date and one for the row, both at position 2.
    EXPECT_EQ(asked, (std::vector<ThreadSlice::Index>{2, 2}));
}

TEST(ThreadSlice, PositionsArePlainIntegerArithmetic) {
    const ThreadSlice slice(10, std::nullopt, sliceRowAt);
    EXPECT_EQ(ThreadSlice::indexAfter(3), 4);
    EXPECT_EQ(ThreadSlice::indexBefore(3), 2);
    EXPECT_EQ(ThreadSlice::index(3, 4), 7);
    // Distance is signed: from 7 to 2 is 2 - 7 = -5.
    EXPECT_EQ(ThreadSlice::distance(7, 2), -5);

    const struct {
        const char* name;
        ThreadSlice::Index from, offset, limit;
        std::optional<ThreadSlice::Index> expected;
    } cases[] = {
        {"forward within the bound", 2, 3, 5, 5},
        {"forward past the bound", 2, 4, 5, std::nullopt},
        {"a bound behind a forward move limits nothing", 6, 2, 5, 8},
        {"backward within the bound", 6, -3, 3, 3},
        {"backward past the bound", 6, -4, 3, std::nullopt},
        {"a bound ahead of a backward move limits nothing", 2, -1, 5, 1},
        {"no move", 4, 0, 4, 4},
    };
    // Landing exactly on the bound is allowed: 2 + 3 = 5 passes with limit 5, while 2 + 4 = 6
    // gives none. From 6 a forward move ignores limit 5, which is already behind it, and reaches
    // 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThreadSlice::index(c.from, c.offset, c.limit), c.expected);
    }

    EXPECT_EQ(std::ranges::distance(slice.begin(), slice.end()), 10);
    EXPECT_EQ((*(slice.begin() + 7)).id.threadID, "t7");
    // Subscripting is relative to the iterator: end is 10, one back is 9, plus 0 stays at 9.
    EXPECT_EQ((slice.end() - 1)[0].id.threadID, "t9");
    EXPECT_EQ(std::ranges::prev(slice.end()).position(), 9);
    // The concept holds through `iterator_concept`, although `iterator_category` claims only
    // input, because dereferencing returns a value instead of a reference.
    static_assert(std::random_access_iterator<ThreadSlice::Iterator>);
}

}  // namespace
}  // namespace velmo
