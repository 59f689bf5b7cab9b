/*
 * Checks what a layout rebuild derives anew and what it carries over from the layout before it. A
 * test usually shows one list, selects rows in it, then shows a changed list and reads back the
 * selection, footer or dates. Row numbers hold only for the layout they were taken from, so rows
 * are looked up again after each rebuild. The clock is the fixture's `now`, which a test moves
 * before rebuilding, because the rebuild is what reads it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {
namespace {

using RebuildFooter = ThreadListLayout::Footer;

class ListRebuild : public ListRebuildFixture {};

// The counters start at zero on a fresh model, so each must equal the round. The change is set
// again in both rounds, so finding it gone shows that this round's rebuild cleared it.
TEST_F(ListRebuild, EveryRebuildStepsTheVersionAndClearsTheLastChange) {
    int layoutsTold = 0;
    const auto watch = model->layout.subscribe([&layoutsTold] { ++layoutsTold; });
    for (int round = 1; round <= 2; ++round) {
        model->triageModel.listChange.set(ListChange{7, {1}, {}, ThreadAction::archive()});
        show({stack(StackKind::mustSee, {"a", "b"})});  // the same rows the second time
        EXPECT_EQ(model->layoutVersion.get(), round);
        EXPECT_EQ(model->rebuildCount, round);
        EXPECT_EQ(layoutsTold, round);
        EXPECT_FALSE(model->triageModel.listChange.get());
    }
}

TEST_F(ListRebuild, ChoosesTheFooterByPhaseCountAndFolding) {
    // `phase` is optional to cover a model that has none yet; `foldLastOfTwo` adds a second
    // section and folds it.
    struct Case {
        const char* name;
        int threads;
        std::optional<ListPhase> phase;
        bool foldLastOfTwo;
        bool searching;
        std::optional<RebuildFooter> footer;
    };
    // Eleven and twelve stand on either side of the count at which a finished list gets its end
    // footer. Loading more needs no such count, so three threads do. The folded and searching
    // cases hold enough threads that they would have a footer without the fold or the search.
    const std::vector<Case> cases = {
        {"eleven finished", 11, ListPhase::ready(false), false, false, std::nullopt},
        {"twelve finished", 12, ListPhase::ready(false), false, false, RebuildFooter::end()},
        {"loading more", 3, ListPhase::ready(true), false, false, RebuildFooter::loadingMore()},
        {"first sync", 20, ListPhase::firstSync(), false, false, std::nullopt},
        {"failed", 20, ListPhase::failed(), false, false, std::nullopt},
        {"no phase yet", 20, std::nullopt, false, false, std::nullopt},
        {"last of two folded", 20, ListPhase::ready(true), true, false, std::nullopt},
        {"no sections", 0, ListPhase::ready(true), false, false, std::nullopt},
        {"searching", 20, ListPhase::ready(false), false, true, std::nullopt},
    };
    // One model runs through the cases in order, so each must set again whatever an earlier one
    // changed. The folds left over in "no sections" do not matter: an empty list drops its footer
    // whatever is folded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ThreadSection> sections;
        if (c.foldLastOfTwo) {
            sections = {stack(StackKind::mustSee, names("m", c.threads)), stack(StackKind::fyi, {"f"})};
            model->collapsed.set({ThreadSection::ID::stack(StackKind::fyi)});
        } else if (c.threads > 0) {
            sections = {stack(StackKind::mustSee, names("m", c.threads))};
            model->collapsed.set({});
        }
        model->search.session.set(c.searching ? std::optional<SearchSession>(SearchSession{}) : std::nullopt);
        // Set directly and not through `show`, which takes a phase and so cannot leave the model
        // without one.
        model->sections.set(std::move(sections));
        model->phase.set(c.phase);
        model->rebuildLayout();
        EXPECT_EQ(layoutFooter(model->layout.get()), c.footer);
    }
}

// The thread is looked for by id near its last index. When that fails, the index itself keeps the
// selection, whichever thread now stands there.
TEST_F(ListRebuild, ASelectedThreadIsFollowedUpToEightPlaces) {
    auto ids = names("t", 40);
    show({stack(StackKind::mustSee, ids)});
    // Headers take rows too, so a thread's index is not its row and has to be converted.
    const auto row10 = model->layout->rowOfThread(10, 0);
    ASSERT_TRUE(row10);

    // t10 moves to index 15: five new threads above it.
    model->selectedRow.set(row10);
    auto moved = ids;
    moved.insert(moved.begin(), {"n0", "n1", "n2", "n3", "n4"});
    show({stack(StackKind::mustSee, moved)});
    EXPECT_EQ(idAt(model->selectedRow.get()), "t10");
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfThread(15, 0));

    // Twenty more: t10 stands at index 35, too far, so index 15 keeps the selection.
    const auto more = names("m", 20);
    moved.insert(moved.begin(), more.begin(), more.end());
    show({stack(StackKind::mustSee, moved)});
    // The index kept is 15, from the layout just before, not the 10 first selected. The new m0 to
    // m19 fill indices 0 to 19, so m15 is there now.
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfThread(15, 0));
    EXPECT_EQ(idAt(model->selectedRow.get()), "m15");
}

// Both sections keep their ids and order in each step; otherwise the rebuild would clear the
// selection before any of these rules applied.
TEST_F(ListRebuild, CarriesHeadersAndFoldsAndDropsOtherRows) {
    const auto two = [&](const std::vector<std::string>& must) {
        return std::vector<ThreadSection>{stack(StackKind::mustSee, must), stack(StackKind::fyi, {"f0", "f1"})};
    };
    show(two({"m0"}));

    // A section header stays on its section's header as rows above it change.
    model->selectedRow.set(model->layout->rowOfHeader(1));
    show(two({"m0", "m1", "m2"}));
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfHeader(1));

    // A thread whose section folds leaves the selection on that section's header.
    model->selectedRow.set(rowOf("f1"));
    // Folding leaves the section ids as they were, so the selection is still carried, but f1 has
    // no row any more and the header takes its place.
    model->collapsed.set({ThreadSection::ID::stack(StackKind::fyi)});
    model->rebuildLayout();
    EXPECT_EQ(model->selectedRow.get(), model->layout->rowOfHeader(1));

    // A date header leaves nothing selected.
    model->selectedRow.set(model->layout->rowOfHeader(0).value() + 1);
    model->rebuildLayout();
    EXPECT_FALSE(model->selectedRow.get());
}

// m1 and m2 are still where they were, yet the selection goes: the list of section ids grew from
// one to two, and a section index is trusted only while that list is unchanged.
TEST_F(ListRebuild, ANewSectionClearsTheWholeSelection) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.extendedRows.set({rowOf("m1"), rowOf("m2")});
    model->triageModel.selectionAnchor = rowOf("m2");

    show({stack(StackKind::mustSee, {"m0", "m1", "m2"}), stack(StackKind::fyi, {"f0"})});
    EXPECT_FALSE(model->selectedRow.get());
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_FALSE(model->triageModel.selectionAnchor);
}

// Extended rows are remembered as threads and found again in the new layout, whereas the anchor is
// a plain row number that the rebuild leaves alone here.
TEST_F(ListRebuild, FindsTheExtendedThreadsAgainOrLetsThemGo) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2", "m3"})});
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.extendedRows.set({rowOf("m1"), rowOf("m2"), rowOf("m3")});
    model->triageModel.selectionAnchor = rowOf("m1");

    // One new thread above: the three move down a row and stay together; the anchor is not moved.
    const auto anchor = model->triageModel.selectionAnchor;
    show({stack(StackKind::mustSee, {"n", "m0", "m1", "m2", "m3"})});
    EXPECT_EQ(model->triageModel.extendedRows.get(), (RowSet{rowOf("m1"), rowOf("m2"), rowOf("m3")}));
    EXPECT_EQ(idAt(model->selectedRow.get()), "m1");
    // The number is the same but the thread is not: m1 moved down a row, so the anchor's row now
    // shows m0.
    EXPECT_EQ(model->triageModel.selectionAnchor, anchor);

    // Two of the three went elsewhere: a single thread is no extended selection.
    show({stack(StackKind::mustSee, {"n", "m0", "m1"})});
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(idAt(model->selectedRow.get()), "m1");
}

TEST_F(ListRebuild, DatesRowsByTheTimeOfTheLatestRebuild) {
    now = day(11, 2, 23);
    show({section(StackKind::mustSee, {thread("late", day(11, 2, 22)), thread("older", day(10, 20, 9))})});
    // Walks the runs from the last back to the first date header at or above the thread's row. The
    // older thread gives the list a second date header, below "late", which the walk must pass
    // over. With no header found it answers `earlier`, which neither expectation below accepts.
    const auto bucketAbove = [&](const std::string& id) {
        const auto& runs = model->layout->runs();
        const auto row = rowOf(id);
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            if (run->start > row) continue;
            if (const auto* header = std::get_if<ThreadListLayout::Run::DateHeader>(&run->kind)) return header->bucket;
        }
        return DateBucket::earlier;
    };
    EXPECT_EQ(bucketAbove("late"), DateBucket::today);

    // Past midnight a rebuild with no new sections at all moves the thread to yesterday.
    now = day(11, 3, 0) + std::chrono::minutes(30);
    // The thread is only two and a half hours old, but its bucket follows the calendar day, not
    // the hours passed.
    model->rebuildLayout();
    EXPECT_EQ(bucketAbove("late"), DateBucket::yesterday);
    EXPECT_EQ(model->time->now(), now);
}

TEST_F(ListRebuild, RetimesTheRowTimesWithTheFormattersItHas) {
    show({stack(StackKind::mustSee, {"a", "b"})});
    // A copy, because the rebuild replaces the model's formatter and the old one is needed for the
    // comparison.
    const RowTimeFormatter before = model->time.get();
    now += std::chrono::minutes(5);
    model->rebuildLayout();
    EXPECT_EQ(model->time->now(), now);
    // The locale's formatters cost more to make than the rest of the rebuild an archive causes.
    EXPECT_TRUE(model->time->sharesFormatsWith(before));
}

}  // namespace
}  // namespace velmo
