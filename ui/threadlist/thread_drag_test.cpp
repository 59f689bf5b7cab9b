/*
 * Tests a thread drag from its card to the drop on a sidebar row, and the highlight of that row.
 * The dragged ids and the sidebar's shown target are shared by the whole process, so `TearDown`
 * resets both to keep one test from reaching into the next.
 */
#include "ui/threadlist/thread_drag.hpp"

#include <gtest/gtest.h>

#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/window/sidebar_drop.hpp"

namespace velmo {
namespace {

class ThreadDragTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        model->triageModel.actions = service;
        // The input source reports the keyboard, while `ThreadDropTarget::enter` names the pointer
        // itself.
        model->feedback = std::make_shared<Feedback>(
            sounds, haptics, [] { return FeedbackInput::keyboard; }, [] { return true; }, [] { return true; });
        std::vector<ThreadSummary> threads = {thread("t1", now - std::chrono::hours(1)),
                                              thread("t2", now - std::chrono::hours(2)),
                                              thread("t3", now - std::chrono::hours(3))};
        // An empty subject makes the card fall back to "No subject".
        threads[2].subject = "";
        show({section(StackKind::mustSee, threads)});
    }
    void TearDown() override {
        endThreadDrag();
        SidebarDrop::shared().shownTarget.set(std::nullopt);
        main.runUntilIdle();
        service->finishAll();
        ListRebuildFixture::TearDown();
    }

    // The threshold moment is felt on entry, played for the pointer.
    class Haptics final : public FeedbackHapticPerforming {
    public:
        void perform(HapticPattern pattern) override { performed.push_back(pattern); }
        std::vector<HapticPattern> performed;
    };

    std::shared_ptr<ScriptedThreadActions> service = std::make_shared<ScriptedThreadActions>();
    std::shared_ptr<Haptics> haptics = std::make_shared<Haptics>();
};

TEST_F(ThreadDragTest, TheCardNamesThePressedRowAndCountsTheDraggedThreads) {
    EXPECT_EQ(beginThreadDrag(*model, rowOf("t1")), (DragPreviewLines{"About t1", std::nullopt}));
    EXPECT_EQ(draggedThreads(), std::vector<ThreadID>{model->layout->thread(rowOf("t1"))->id});
    EXPECT_EQ(beginThreadDrag(*model, rowOf("t3"))->title, "No subject");

    model->selectRow(rowOf("t1"), false);
    // Extends the selection from t1 to t3, which takes in t2 as well. Pressing t2 therefore drags
    // three threads, yet the card names t2, the pressed row.
    model->triageModel.selectRow(rowOf("t3"), true, false);
    EXPECT_EQ(beginThreadDrag(*model, rowOf("t2")), (DragPreviewLines{"About t2", "3 threads"}));
    EXPECT_EQ(draggedThreads().size(), 3U);

    // A header gives no threads: no drag, and the one before stays as it was.
    EXPECT_FALSE(beginThreadDrag(*model, 0).has_value());
    EXPECT_EQ(draggedThreads().size(), 3U);
    endThreadDrag();
    EXPECT_TRUE(draggedThreads().empty());
}

TEST_F(ThreadDragTest, ASpaceRowTakesOnlyAThreadDragOfThisProcess) {
    ThreadDropTarget space("s1", model);
    // Has the same model as `space` and lacks only the space id, so each refusal comes from that.
    ThreadDropTarget notSpace(std::nullopt, model);
    // Nothing dragged here (another program's drop, or after a cancelled drag): refused.
    EXPECT_FALSE(space.validate());
    EXPECT_FALSE(space.perform());
    ASSERT_TRUE(beginThreadDrag(*model, rowOf("t1")).has_value());
    endThreadDrag();
    EXPECT_FALSE(space.validate());

    ASSERT_TRUE(beginThreadDrag(*model, rowOf("t2")).has_value());
    EXPECT_FALSE(notSpace.validate());
    // Returns at once without a space id, so it plays nothing; the single haptic counted further
    // down belongs to `space` alone.
    notSpace.enter();
    EXPECT_FALSE(notSpace.isHighlighted());
    EXPECT_FALSE(notSpace.perform());

    EXPECT_TRUE(space.validate());
    space.enter();
    EXPECT_TRUE(space.isHighlighted());
    EXPECT_EQ(haptics->performed.size(), 1U);
    space.exit();
    EXPECT_FALSE(space.isHighlighted());
    // Entered again after the exit, so that the check on `isTargeted` shows `perform` clearing it.
    space.enter();
    EXPECT_TRUE(space.perform());
    EXPECT_FALSE(space.isTargeted());
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1U);
    EXPECT_EQ(service->calls[0].action, ThreadAction::addToSpace("s1"));
    // The comparison works because the ids are still in the shared list after the drop.
    EXPECT_EQ(service->calls[0].threads, draggedThreads());
}

TEST_F(ThreadDragTest, TheSidebarsShownTargetHighlightsItsSpaceRowWithoutADrag) {
    ThreadDropTarget space("s1", model);
    ThreadDropTarget other("s2", model);
    EXPECT_EQ(space.highlightID(), "space:s1");
    // Matches the row's highlight id, "space:" followed by "s1". No `enter` is called, so the
    // highlight comes from this value alone.
    SidebarDrop::shared().shownTarget.set("space:s1");
    EXPECT_TRUE(space.isHighlighted());
    EXPECT_FALSE(other.isHighlighted());
}

}  // namespace
}  // namespace velmo
