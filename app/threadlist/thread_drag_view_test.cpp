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

TEST_F(ThreadDragViewTest, ADragOffersOnlyTheInProcessTypeAndOnlyFromAThreadRow) {
    const auto source = makeThreadDragSource(model, [](double, double y) { return std::optional<Row>(y); });
    const auto prepare = [&](double y) {
        GdkContentProvider* provider = nullptr;
        g_signal_emit_by_name(source->gobj(), "prepare", 1.0, y, &provider);
        return provider;
    };
    EXPECT_EQ(prepare(0), nullptr);  // the header row
    EXPECT_TRUE(draggedThreads().empty());

    GdkContentProvider* provider = prepare(static_cast<double>(rowOf("t2")));
    ASSERT_NE(provider, nullptr);
    GdkContentFormats* formats = gdk_content_provider_ref_formats(provider);
    gsize mimeTypes = 0;
    gdk_content_formats_get_mime_types(formats, &mimeTypes);
    EXPECT_EQ(mimeTypes, 0U);
    EXPECT_TRUE(gdk_content_formats_contain_gtype(formats, threadDragType()));
    gdk_content_formats_unref(formats);
    g_object_unref(provider);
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
