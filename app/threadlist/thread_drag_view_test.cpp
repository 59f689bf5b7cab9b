#include "app/threadlist/thread_drag_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/window/sidebar_drop.hpp"

namespace velmo {
namespace {

class ThreadDragViewTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        initGtkForTests();
        ListRebuildFixture::SetUp();
        show({stack(StackKind::mustSee, {"t1", "t2"})});
    }
    void TearDown() override {
        endThreadDrag();
        SidebarDrop::shared().shownTarget.set(std::nullopt);
        ListRebuildFixture::TearDown();
    }
};

TEST_F(ThreadDragViewTest, ADragOffersOnlyTheInProcessTypeAndStartsOnlyFromAThreadRow) {
    const auto content = threadDragContent();
    const auto formats = content->ref_formats();
    EXPECT_TRUE(formats->get_mime_types().empty());
    EXPECT_TRUE(formats->contain_gtype(threadDragType()));

    // A list not in a window starts no drag session, and a header row gives no threads.
    Gtk::Box unplaced;
    EXPECT_FALSE(beginThreadDragSession(unplaced, {0, 0}, {}, *model, rowOf("t2")));
    EXPECT_TRUE(draggedThreads().empty());
    EXPECT_FALSE(beginThreadDrag(*model, 0));
    EXPECT_TRUE(draggedThreads().empty());
    ASSERT_TRUE(beginThreadDrag(*model, rowOf("t2")));
    EXPECT_EQ(draggedThreads(), std::vector<ThreadID>{model->layout->thread(rowOf("t2"))->id});
}

TEST_F(ThreadDragViewTest, OnlySpaceRowsTakeThreadsAndTheyLightUpWithoutADragWhenNamed) {
    Gtk::Box spaceRow;
    Gtk::Box allRow;
    std::vector<bool> lit;
    std::vector<bool> allLit;
    ThreadDropController space(spaceRow, "s1", model, [&](bool on) { lit.push_back(on); });
    ThreadDropController all(allRow, std::nullopt, model, [&](bool on) { allLit.push_back(on); });
    EXPECT_FALSE(all.dropTarget());
    ASSERT_TRUE(space.dropTarget());
    // Text or links from another program are no thread drag.
    const auto formats = space.dropTarget()->get_formats();
    EXPECT_FALSE(formats->contain_mime_type("text/plain"));
    EXPECT_FALSE(formats->contain_mime_type("text/uri-list"));
    EXPECT_TRUE(formats->contain_gtype(threadDragType()));

    SidebarDrop::shared().shownTarget.set("space:s1");
    SidebarDrop::shared().shownTarget.set("space:s2");
    EXPECT_EQ(lit, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(allLit.empty());
}

}  // namespace
}  // namespace velmo
