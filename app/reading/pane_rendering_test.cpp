// The pane's renderer environment as the shown pane uses it, on the real engine under Xvfb.
#include "app/reading/pane_rendering.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/renderer/webkit_test_support.hpp"
// The rest after it.
#include "app/reading/thread_pane.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/thread_inline_images.hpp"

namespace velmo {
namespace {

TEST(PaneRenderingTest, AShownPaneHandsOverItsInlineImagesAndWarmsThePoolUpOnce) {
    GtkStarted gtk;
    webkit_test::LoopExecutor loop;
    TemporaryDirectory folder;
    const auto source = std::make_shared<ScriptedInboxSource>();
    auto model = InboxModel::make({.source = source,
                                   .calendar = *Calendar::gregorian("UTC"),
                                   .locale = *Locale::named("en_US"),
                                   .mainExecutor = loop.io.get_executor()});
    auto rendering = std::make_shared<PaneRendering>(
        loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
    EXPECT_EQ(rendering->rendering->pool()->capacity(), PaneRendering::kPoolCapacity);
    EXPECT_EQ(rendering->rendering->strings().copyLink, "Copy link");
    ASSERT_EQ(rendering->environment->inlineImages, nullptr);

    Gtk::Window window;
    {
        ThreadPane pane(model, std::nullopt, {}, rendering);
        window.set_child(pane);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return pane.get_mapped(); }));
        const auto images = std::dynamic_pointer_cast<ThreadInlineImages>(rendering->environment->inlineImages);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->source, model->threadPane->source);

        ASSERT_TRUE(iterateMainLoopUntil([&] {
            return rendering->rendering->didWarmUp && rendering->rendering->pool()->idle().size() == 3;
        }));
        // Shown again: the pool is not warmed up a second time.
        const auto warmed = rendering->rendering->pool()->idle();
        window.unset_child();
        window.set_child(pane);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return pane.get_mapped(); }));
        EXPECT_EQ(rendering->rendering->pool()->idle(), warmed);
        window.unset_child();
    }
    model.reset();
    rendering.reset();
}

}  // namespace
}  // namespace velmo
