/*
 * Checks how a pending list change is settled by the rebuild that follows it. A test lays out a
 * list, records a departure or an arrival in `pendingChange`, lays out the next list through
 * `arrive`, then reads back the announced change, the selection, the open thread and the rows kept
 * for undo. Order matters: row numbers belong to the layout they were looked up in, so a departure
 * is recorded while the old list still stands. The last test does no triage and probes the thread
 * search alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {
namespace {

using DepartureRows = ThreadListLayout::RowSet;

class RowDepartures : public ListRebuildFixture {
protected:
    // Records the departure of the threads at these rows, as triage from the list does.
    void depart(const std::vector<std::string>& ids, ThreadAction action = ThreadAction::archive(),
                bool movesOpenThread = true) {
        // The rows are looked up now, in the layout the threads are about to leave. Called after
        // the next sections are shown, `rowOf` would no longer find them where they stood.
        DepartureRows rows;
        for (const auto& id : ids) rows.insert(rowOf(id));
        model->triageModel.pendingChange = PendingListChange{PendingListChange::Departure{rows, action}, movesOpenThread};
    }
    // Lays the sections out as the next snapshot would, checking the count rule of every change.
    void arrive(std::vector<ThreadSection> sections) {
        // Taken before `show` replaces the layout, since the count rule below compares the two
        // lists.
        const auto before = model->layout->count();
        show(std::move(sections));
        // With no announced change the list just reloads, and there is no count to check. Tests
        // that expect a change must assert it themselves.
        if (const auto& change = model->triageModel.listChange.get()) {
            EXPECT_EQ(change->version, model->layoutVersion.get());
            EXPECT_TRUE(change->removed.empty() || change->inserted.empty());
            // The set sizes are unsigned, so they are cast to `Row` to keep the subtraction
            // signed. Six rows with two removed and none inserted must leave four.
            EXPECT_EQ(before - static_cast<Row>(change->removed.size()) + static_cast<Row>(change->inserted.size()),
                      model->layout->count());
        }
        // Holds even when the rebuild did not match the change, because settling takes it out
        // before comparing anything.
        EXPECT_FALSE(model->triageModel.pendingChange);
    }
    void open(const std::string& id) { model->openThread.set(model->layout->thread(rowOf(id))); }
    // Gives "none" when nothing is open, the same word the tests expect from `idAt` for an empty
    // selection, so one table can state both.
    [[nodiscard]] std::string openID() const {
        return model->openThread.get() ? model->openThread.get()->id.threadID : "none";
    }
    // `departedRows` is left empty, so rows found there later were put in by settling the
    // departure.
    static UndoNotice notice(const std::string& receiptID) {
        UndoNotice made;
        made.receipt.id = receiptID;
        made.title = "Archived";
        return made;
    }
};

TEST_F(RowDepartures, TheLastThreadOfADateGroupLeavesWithItsHeader) {
    const auto today = [&](const std::string& id) { return thread(id, now - std::chrono::hours(1)); };
    const auto yesterday = [&](const std::string& id, int hour) { return thread(id, day(11, 1, hour)); };
    show({section(StackKind::mustSee, {today("t1"), yesterday("y1", 10), yesterday("y2", 9)})});
    // 0 section, 1 "Today", 2 t1, 3 "Yesterday", 4 y1, 5 y2
    model->selectedRow.set(rowOf("t1"));
    model->triageModel.undoNotice.set(notice("r1"));
    model->triageModel.noticeAwaitingDeparture = "r1";
    // Only row 2 is recorded. Row 1, the "Today" header, is added by `rowsLeaving` because no
    // thread is left under it.
    depart({"t1"});

    arrive({section(StackKind::mustSee, {yesterday("y1", 10), yesterday("y2", 9)})});
    ASSERT_TRUE(model->triageModel.listChange.get());
    EXPECT_EQ(model->triageModel.listChange.get()->removed, (DepartureRows{1, 2}));
    EXPECT_EQ(model->triageModel.listChange.get()->action, ThreadAction::archive());
    // One removed row lies before row 2, so the successor is sought at 2 - 1 = 1. That is now the
    // "Yesterday" header, and the nearest thread row is y1 at 2.
    EXPECT_EQ(idAt(model->selectedRow.get()), "y1");
    EXPECT_EQ(model->triageModel.selectionAnchor, model->selectedRow.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->departedRows, (DepartureRows{1, 2}));
    EXPECT_FALSE(model->triageModel.noticeAwaitingDeparture);
    // The rows go either to the waiting notice or to `lastDeparture`, not to both.
    EXPECT_FALSE(model->triageModel.lastDeparture);
}

TEST_F(RowDepartures, AWholeSectionTakesItsHeaderAndTheRowAboveIsSelected) {
    show({stack(StackKind::mustSee, {"m0", "m1"}), stack(StackKind::fyi, {"f0", "f1"})});
    // 0 Must see, 1 date, 2 m0, 3 m1, 4 FYI, 5 date, 6 f0, 7 f1
    model->selectedRow.set(rowOf("f0"));
    model->triageModel.extendedRows.set({rowOf("f0"), rowOf("f1")});
    // A notice for another receipt waits: the rows are kept for the next notice instead.
    model->triageModel.undoNotice.set(notice("older"));
    model->triageModel.noticeAwaitingDeparture = "r2";
    depart({"f0", "f1"});

    arrive({stack(StackKind::mustSee, {"m0", "m1"})});
    ASSERT_TRUE(model->triageModel.listChange.get());
    EXPECT_EQ(model->triageModel.listChange.get()->removed, (DepartureRows{4, 5, 6, 7}));
    // The first departed row is 6 and two removed rows, 4 and 5, lie before it, so the search
    // starts at 4. The shortened list ends at row 3, which is m1.
    EXPECT_EQ(idAt(model->selectedRow.get()), "m1");
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(model->triageModel.lastDeparture, (DepartureRows{4, 5, 6, 7}));
    // Still waiting, so the notice for "r2" can take the rows from `lastDeparture` once it is
    // shown.
    EXPECT_EQ(model->triageModel.noticeAwaitingDeparture, "r2");
    EXPECT_TRUE(model->triageModel.undoNotice.get()->departedRows.empty());

    // A middle section leaves: its successor's row is counted in the shortened list, where a
    // section header stands, so the thread above it is taken.
    show({stack(StackKind::mustSee, {"m0"}), stack(StackKind::fyi, {"f0"}), stack(StackKind::low, {"l0"})});
    depart({"f0"});
    arrive({stack(StackKind::mustSee, {"m0"}), stack(StackKind::low, {"l0"})});
    EXPECT_EQ(model->triageModel.listChange.get()->removed, (DepartureRows{3, 4, 5}));
    // f0 stood at row 5 with removed rows 3 and 4 before it, which gives row 3, the header of the
    // last section. m0 is one row away and l0 two.
    EXPECT_EQ(idAt(model->selectedRow.get()), "m0");
}

// The open thread moves only if it is among the departed ones and the change allows it. Otherwise
// it stays open, even when the list no longer holds it.
TEST_F(RowDepartures, TheOpenThreadFollowsTheSelectionOnlyWhenItLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> leaving;
        std::string openBefore;
        bool movesOpenThread;
        std::string selectedAfter;
        std::string openAfter;
    };
    // The rows are 0 section, 1 date, 2 a, 3 b, 4 c. Removing b puts c at row 3; removing c leaves
    // row 4 past the end, so b at 3 is taken.
    const std::vector<Case> cases = {
        {"open thread archived from the list", {"b"}, "b", true, "c", "c"},
        {"last thread of the list", {"c"}, "c", true, "b", "b"},
        {"another thread archived", {"a"}, "c", true, "b", "c"},
        {"open thread leaves by undo", {"b"}, "b", false, "c", "b"},
        {"every thread gone", {"a", "b", "c"}, "b", true, "none", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The undo case ends with b still open though it has left the list, so each case starts
        // with nothing open.
        model->openThread.set(std::nullopt);
        show({stack(StackKind::mustSee, {"a", "b", "c"})});
        model->selectedRow.set(rowOf(c.leaving.front()));
        open(c.openBefore);
        depart(c.leaving, ThreadAction::archive(), c.movesOpenThread);
        std::vector<std::string> left;
        for (const std::string id : {"a", "b", "c"}) {
            if (std::find(c.leaving.begin(), c.leaving.end(), id) == c.leaving.end()) left.push_back(id);
        }
        // With no thread left the section itself is dropped, so its two headers leave too and
        // there is no row to select.
        arrive(left.empty() ? std::vector<ThreadSection>{} : std::vector<ThreadSection>{stack(StackKind::mustSee, left)});
        EXPECT_TRUE(model->triageModel.listChange.get());
        EXPECT_EQ(idAt(model->selectedRow.get()), c.selectedAfter);
        EXPECT_EQ(openID(), c.openAfter);
        // The pane has to follow `openThread` in every case, including when it becomes empty.
        const auto& shown = model->threadPane->thread.get();
        EXPECT_EQ(shown ? shown->id.threadID : "none", c.openAfter);
    }
}

TEST_F(RowDepartures, RowsThatStayInPlaceMakeAnEmptyChangeAndRefreshTheOpenThread) {
    auto unread = thread("u", now - std::chrono::hours(1));
    unread.isUnread = true;
    show({section(StackKind::mustSee, {unread, thread("v", now - std::chrono::hours(2))})});
    model->selectedRow.set(rowOf("u"));
    open("u");
    // The row count will not change, so settling returns before it reads `movesOpenThread`.
    depart({"u"}, ThreadAction::markRead(), false);

    // Same id and same time, so the thread keeps its row and only the unread mark differs.
    auto read = unread;
    read.isUnread = false;
    arrive({section(StackKind::mustSee, {read, thread("v", now - std::chrono::hours(2))})});
    EXPECT_EQ(model->triageModel.listChange.get(), (ListChange{model->layoutVersion.get(), {}, {}, ThreadAction::markRead()}));
    EXPECT_EQ(idAt(model->selectedRow.get()), "u");
    ASSERT_TRUE(model->openThread.get());
    // `openThread` holds its own copy of the thread. It turns read only because settling replaces
    // it with the one now in the selected row, after checking that the ids agree.
    EXPECT_FALSE(model->openThread.get()->isUnread);
}

TEST_F(RowDepartures, OnlyTheAnnouncedDifferenceIsAnimated) {
    show({stack(StackKind::mustSee, {"a", "b", "c", "d"})});

    // Two leave and one new thread comes: one row too many, so the list just reloads.
    depart({"b", "c"});
    arrive({stack(StackKind::mustSee, {"new", "a", "d"})});
    // Six rows less the two announced should give four, but the new list has five, which is
    // neither four nor the old six.
    EXPECT_FALSE(model->triageModel.listChange.get());

    // One leaves and one comes: the count holds, so the step is settled in place.
    model->selectedRow.set(rowOf("d"));
    const auto selected = model->selectedRow.get();
    depart({"a"});
    arrive({stack(StackKind::mustSee, {"newer", "new", "d"})});
    EXPECT_EQ(model->triageModel.listChange.get(), (ListChange{model->layoutVersion.get(), {}, {}, ThreadAction::archive()}));
    // Only the count is compared, so a replaced thread passes as a change in place. d was at row 4
    // and is there again, and the selection is not touched.
    EXPECT_EQ(model->selectedRow.get(), selected);

    // A rebuild for another reason consumes the change; the later snapshot only reloads.
    depart({"d"});
    // Nothing has left yet, so the count is equal and the departure is settled here as a change in
    // place. The next snapshot then finds nothing pending.
    model->rebuildLayout();
    arrive({stack(StackKind::mustSee, {"newer", "new"})});
    EXPECT_FALSE(model->triageModel.listChange.get());
}

TEST_F(RowDepartures, UndoneThreadsComeBackSelectedTogether) {
    // Built afresh for each use, so the list after the undo has the same rows as the one before
    // the departure.
    const auto full = [&] {
        return std::vector<ThreadSection>{stack(StackKind::mustSee, {"m0"}), stack(StackKind::fyi, {"f0", "f1", "f2"})};
    };
    show(full());
    model->triageModel.undoNotice.set(notice("r"));
    model->triageModel.noticeAwaitingDeparture = "r";
    depart({"f0", "f1", "f2"});
    arrive({stack(StackKind::mustSee, {"m0"})});
    const auto departed = model->triageModel.undoNotice.get()->departedRows;
    ASSERT_EQ(departed.size(), 5u);  // the section's header and date header went along

    // An arrival moves the open thread to the first returned one only if some thread is open.
    open("m0");
    model->triageModel.pendingChange = PendingListChange{
        PendingListChange::Arrival{departed, {{"a", "f0"}, {"a", "f1"}, {"a", "f2"}}, ThreadAction::archive()}, false};
    arrive(full());
    EXPECT_EQ(model->triageModel.listChange.get(), (ListChange{model->layoutVersion.get(), {}, departed, ThreadAction::archive()}));
    EXPECT_EQ(idAt(model->selectedRow.get()), "f0");
    // Five rows come back, 3 to 7, but only 5, 6 and 7 hold threads. The headers count as inserted
    // and are not selected.
    EXPECT_EQ(model->triageModel.extendedRows.get(), (DepartureRows{rowOf("f0"), rowOf("f1"), rowOf("f2")}));
    EXPECT_EQ(model->triageModel.selectionAnchor, model->selectedRow.get());
    EXPECT_EQ(openID(), "f0");

    // A single thread back is selected alone.
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    // No notice is waiting any more, since the first departure cleared `noticeAwaitingDeparture`.
    // These rows therefore land in `lastDeparture`, which is read below.
    depart({"m1"});
    arrive({stack(StackKind::mustSee, {"m0"})});
    model->triageModel.pendingChange = PendingListChange{
        PendingListChange::Arrival{model->triageModel.lastDeparture.value(), {{"a", "m1"}}, ThreadAction::archive()}, false};
    arrive({stack(StackKind::mustSee, {"m0", "m1"})});
    EXPECT_TRUE(model->triageModel.listChange.get());
    EXPECT_EQ(idAt(model->selectedRow.get()), "m1");
    // An extended selection needs at least two rows; a single one is held by `selectedRow` alone.
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
}

TEST_F(RowDepartures, ThreadsThatComeBackElsewhereAreNotAnimated) {
    show({stack(StackKind::mustSee, {"a", "b", "c"})});
    depart({"c"});
    arrive({stack(StackKind::mustSee, {"a", "b"})});
    const auto departed = model->triageModel.lastDeparture.value();

    // Meanwhile the list was sorted anew: "c" comes back at the top, not at its old row.
    model->triageModel.pendingChange =
        PendingListChange{PendingListChange::Arrival{departed, {{"a", "c"}}, ThreadAction::archive()}, false};
    arrive({stack(StackKind::mustSee, {"c", "a", "b"})});
    // The count fits, four rows plus one, but row 4 now holds b. No announced thread is matched at
    // its row, so the arrival is dropped.
    EXPECT_FALSE(model->triageModel.listChange.get());
}

TEST_F(RowDepartures, LooksForAThreadEightPlacesEitherSide) {
    show({stack(StackKind::mustSee, names("t", 30)), stack(StackKind::fyi, {"f0"})});
    struct Case {
        std::string id;
        int section;
        ThreadSlice::Index near;
        std::optional<ThreadSlice::Index> found;
    };
    // From 10 the search covers 2 to 18, so t2 and t18 are found and t1 and t19 are just outside.
    // Both ends are clamped to the section: from 25 it stops at 29, while from 40 it would start
    // at 32, past the last thread, and finds nothing. Sections 2 and -1 do not exist.
    const std::vector<Case> cases = {
        {"t10", 0, 10, 10}, {"t18", 0, 10, 18}, {"t2", 0, 10, 2},  {"t19", 0, 10, std::nullopt},
        {"t1", 0, 10, std::nullopt}, {"t29", 0, 25, 29}, {"t29", 0, 40, std::nullopt}, {"f0", 1, 3, 0},
        {"t10", 2, 10, std::nullopt}, {"t10", -1, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " near " + std::to_string(c.near));
        EXPECT_EQ(model->triageModel.indexOfThread({"a", c.id}, c.section, c.near), c.found);
    }
}

}  // namespace
}  // namespace velmo
