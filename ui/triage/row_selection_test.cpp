/*
 * Checks how the multi-row selection grows and shrinks by keyboard, shift and ctrl, and what a
 * tray, a drag or a context menu takes from it. The tests share one list whose two date groups put
 * a header between thread rows, so ranges have something to skip. Three pieces of state are
 * watched together: the selected row, the extended rows and the anchor a range is measured from.
 * Steps within a test build on the selection left by the step before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {
namespace {

class RowSelection : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        // `openTray` does nothing without a service, so the tray test depends on this.
        model->triageModel.actions = service;
        const auto today = [&](const std::string& id, int minutes) {
            return thread(id, now - std::chrono::minutes(minutes));
        };
        const auto yesterday = [&](const std::string& id, int hour) { return thread(id, day(11, 1, hour)); };
        // 0 section, 1 "Today", 2 t1, 3 t2, 4 "Yesterday", 5 y1, 6 y2
        show({section(StackKind::mustSee, {today("t1", 5), today("t2", 6), yesterday("y1", 10), yesterday("y2", 9)})});
    }
    void TearDown() override {
        service->finishAll();
        ListRebuildFixture::TearDown();
    }
    // Turns ids into the row numbers of the current layout, so expectations do not repeat numbers
    // that shift with the headers.
    [[nodiscard]] RowSet rows(const std::vector<std::string>& ids) const {
        RowSet made;
        for (const auto& id : ids) made.insert(rowOf(id));
        return made;
    }
    // Keeps the order of the threads, so comparisons check the order of a drag as well as its
    // content.
    [[nodiscard]] std::vector<std::string> ids(const std::vector<ThreadID>& threads) const {
        std::vector<std::string> made;
        for (const auto& id : threads) made.push_back(id.threadID);
        return made;
    }

    std::shared_ptr<ScriptedThreadActions> service = std::make_shared<ScriptedThreadActions>();
};

TEST_F(RowSelection, ExtendingStepsOverDateHeadersAndStopsAtTheEnds) {
    model->selectRow(rowOf("y2"), false);
    model->triageModel.extendSelection(true);
    // y2 is the last row, 6. The step to 7 leaves the list and returns before the selection or the
    // anchor is written.
    EXPECT_EQ(idAt(model->selectedRow.get()), "y2");
    EXPECT_TRUE(model->triageModel.extendedRows->empty());

    model->selectRow(rowOf("t2"), false);
    model->triageModel.extendSelection(true);
    // From t2 at row 3 the step passes the "Yesterday" header at 4 and lands on 5.
    EXPECT_EQ(idAt(model->selectedRow.get()), "y1");
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t2", "y1"}));
    EXPECT_EQ(model->triageModel.selectionAnchor, rowOf("t2"));
    model->triageModel.extendSelection(false);
    // The first step back shrinks the range to the anchor, t2; the second grows it on the other
    // side. The anchor stays at row 3 throughout, so y1 is dropped.
    model->triageModel.extendSelection(false);
    EXPECT_EQ(idAt(model->selectedRow.get()), "t1");
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t1", "t2"}));
    // Going past the first thread row leaves the list: nothing changes.
    model->triageModel.extendSelection(false);
    EXPECT_EQ(idAt(model->selectedRow.get()), "t1");

    // With a tray open it is the plain move.
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    model->triageModel.extendSelection(true);
    // The move goes to the host as an ordinary command, so the extended rows are not recomputed.
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t1", "t2"}));
}

TEST_F(RowSelection, ShiftAndCtrlClicks) {
    // Shift with no anchor and no selection is a plain click.
    model->triageModel.selectionAnchor.reset();
    model->triageModel.selectRow(rowOf("t2"), true, false);
    EXPECT_EQ(idAt(model->selectedRow.get()), "t2");
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    model->triageModel.selectRow(rowOf("y2"), true, false);
    // The range runs from row 3 to row 6 and leaves out the header at 4.
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t2", "y1", "y2"}));
    EXPECT_EQ(idAt(model->selectedRow.get()), "y2");

    // Ctrl on the selected row of three: it leaves, the highest remaining row is selected.
    model->triageModel.selectRow(rowOf("y2"), false, true);
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t2", "y1"}));
    // "Highest" means the largest row number, so y1 at 5 is taken rather than t2 at 3.
    EXPECT_EQ(idAt(model->selectedRow.get()), "y1");
    // The anchor moves to the clicked row even though that row has just left the selection.
    EXPECT_EQ(model->triageModel.selectionAnchor, rowOf("y2"));

    // Ctrl on the only selected row keeps it.
    model->selectRow(rowOf("t1"), false);
    model->triageModel.selectRow(rowOf("t1"), false, true);
    EXPECT_EQ(idAt(model->selectedRow.get()), "t1");
    // Asked of `triageRows`, which joins the selected row with the extended ones, so it does not
    // matter which of the two holds t1.
    EXPECT_EQ(model->triageModel.triageRows(), rows({"t1"}));
    model->triageModel.selectRow(rowOf("y1"), false, true);
    // Ctrl adds the one row and no range, so t2 between them stays out.
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t1", "y1"}));
    EXPECT_EQ(idAt(model->selectedRow.get()), "y1");

    // Header rows take no click.
    model->triageModel.selectRow(rowOf("y1") - 1, true, true);
    // The row above y1 is the "Yesterday" header. It is turned away before either the shift or the
    // ctrl flag is looked at.
    EXPECT_EQ(model->triageModel.extendedRows.get(), rows({"t1", "y1"}));
}

TEST_F(RowSelection, ATrayOpenedFromASwipeSelectsThatRowAlone) {
    model->triageModel.selectRow(rowOf("t1"), true, false);
    model->triageModel.selectRow(rowOf("t2"), true, false);
    const Rect swiped{{10, 120}, {300, 40}};
    model->triageModel.openTray(InboxTray{InboxTray::Snooze{}}, rows({"y2"}), swiped);
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(model->trays.trayOrigin.get(), swiped);
    // The given rows differ from the selected t1 and t2, so they replace them, and the anchor
    // moves along.
    EXPECT_EQ(idAt(model->selectedRow.get()), "y2");
    EXPECT_TRUE(model->triageModel.extendedRows->empty());
    EXPECT_EQ(model->triageModel.selectionAnchor, rowOf("y2"));
    EXPECT_EQ(model->triageModel.trayTitle(), "Snooze");

    // For the rows already selected, the selection stays as it is.
    model->selectRow(rowOf("t2"), false);
    model->triageModel.selectRow(rowOf("t1"), true, false);
    model->triageModel.openTray(InboxTray{InboxTray::Space{}}, rows({"t1", "t2"}), swiped);
    EXPECT_EQ(idAt(model->selectedRow.get()), "t1");
    // The anchor shows that nothing was rewritten: had the rows been applied again, it would have
    // moved to the selected row, t1.
    EXPECT_EQ(model->triageModel.selectionAnchor, rowOf("t2"));

    // Without a service, or without rows, nothing opens.
    model->trays.closeTray();
    model->triageModel.openTray(InboxTray{InboxTray::Snooze{}}, {}, swiped);
    // Only the model's pointer is cleared. The fixture keeps its own, which `TearDown` still
    // needs.
    model->triageModel.actions = nullptr;
    model->triageModel.openTray(InboxTray{InboxTray::Snooze{}}, rows({"y1"}), swiped);
    EXPECT_FALSE(model->trays.tray.get());
}

TEST_F(RowSelection, ADragCarriesTheSelectionOnlyFromOneOfItsRows) {
    model->selectRow(rowOf("t1"), false);
    model->triageModel.selectRow(rowOf("y1"), true, false);  // t1, t2, y1
    // y2 lies outside the selection, so it is carried alone and the selection is ignored.
    EXPECT_EQ(ids(model->triageModel.dragThreadIDs(rowOf("y2"))), std::vector<std::string>{"y2"});
    EXPECT_EQ(ids(model->triageModel.dragThreadIDs(rowOf("t2"))), (std::vector<std::string>{"t1", "t2", "y1"}));
    // A header is neither selected nor a thread, so there is nothing to carry.
    EXPECT_TRUE(model->triageModel.dragThreadIDs(rowOf("y1") - 1).empty());
    // A context menu follows the same rule.
    EXPECT_EQ(model->triageModel.contextRows(rowOf("y2")), rows({"y2"}));
    EXPECT_EQ(model->triageModel.contextRows(rowOf("t1")), rows({"t1", "t2", "y1"}));
    EXPECT_TRUE(model->triageModel.contextRows(0).empty());

    model->selectRow(rowOf("t2"), false);
    // With only one row selected, both ways of collecting threads come to the same single id.
    EXPECT_EQ(ids(model->triageModel.dragThreadIDs(rowOf("t2"))), std::vector<std::string>{"t2"});
}

}  // namespace
}  // namespace velmo
