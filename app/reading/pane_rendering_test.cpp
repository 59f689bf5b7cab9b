// The pane's renderer environment as the shown pane uses it, on the real engine under Xvfb.
#include "app/reading/pane_rendering.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "app/renderer/webkit_test_support.hpp"
// The rest after it.
#include "app/gtk/desktop_clipboard_fixture.hpp"
#include "app/gtk/system_clipboard.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/reading/thread_pane.hpp"
#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "app/window/main_window.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/thread_inline_images.hpp"

namespace velmo {
namespace {

// Work without a value, as a value the main loop fixture can wait for.
asio::awaitable<bool> paneWorkEnded(asio::awaitable<void> work) {
    co_await std::move(work);
    co_return true;
}

std::shared_ptr<InboxModel> scriptedModel(webkit_test::LoopExecutor& loop) {
    return InboxModel::make({.source = std::make_shared<ScriptedInboxSource>(),
                             .calendar = *Calendar::gregorian("UTC"),
                             .locale = *Locale::named("en_US"),
                             .mainExecutor = loop.io.get_executor()});
}

TEST(PaneRenderingTest, AShownPaneHandsOverItsInlineImagesAndWarmsThePoolUpOnce) {
    GtkStarted gtk;
    webkit_test::LoopExecutor loop;
    TemporaryDirectory folder;
    auto model = scriptedModel(loop);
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

TEST(PaneRenderingTest, TheWarmUpWaitsForItsSettleAndItsViewsShareOneWebProcess) {
    GtkStarted gtk;
    webkit_test::LoopExecutor loop;
    TemporaryDirectory folder;
    auto model = scriptedModel(loop);
    std::function<void()> held;
    auto rendering = std::make_shared<PaneRendering>(
        loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()),
        [&](std::function<void()> warmUp) { held = std::move(warmUp); });

    Gtk::Window window;
    {
        ThreadPane pane(model, std::nullopt, {}, rendering);
        window.set_child(pane);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return pane.get_mapped() && static_cast<bool>(held); }));
        EXPECT_FALSE(rendering->rendering->didWarmUp);
        EXPECT_TRUE(rendering->rendering->pool()->idle().empty());

        held();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return rendering->rendering->pool()->idle().size() == 3; }));
        EXPECT_TRUE(iterateMainLoopUntil([] { return webkit_test::webProcessesBelowThisOne() == 1; }))
            << webkit_test::webProcessesBelowThisOne() << " web processes for the pool's three views";
        window.unset_child();
    }
    model.reset();
    rendering.reset();
}

TEST(PaneRenderingTest, TheWindowsWebViewsCopyLinksToTheClipboardTheWindowWasGiven) {
    GtkStarted gtk;
    webkit_test::LoopExecutor loop;
    TemporaryDirectory folder;
    auto model = scriptedModel(loop);
    auto rendering = std::make_shared<PaneRendering>(
        loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
    // The session's private clipboard, as a scripted run's.
    const auto clipboard = std::make_shared<InMemoryClipboard>();
    auto window = std::make_unique<MainWindow>();
    window->show({.generation = 0, .model = model, .rendering = rendering, .clipboard = clipboard});

    // A view made as the pane's pool makes them, showing a page with one link.
    ASSERT_TRUE(loop.run(paneWorkEnded(rendering->rendering->pool()->warmUp())));
    ASSERT_FALSE(rendering->rendering->pool()->idle().empty());
    MailWebView& web = pooledMailWebView(*rendering->rendering->pool()->idle().front()).mailWebView();
    Gtk::Window shown;
    shown.set_default_size(400, 400);
    gtk_window_set_child(shown.gobj(), GTK_WIDGET(web.webView()));
    shown.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.get_mapped(); }));
    RenderedDocument document;
    document.documentID = "thread";
    document.html = "<!DOCTYPE html><html><body style=\"margin:0\"><a href=\"velmo-link://m0/0\" "
                    "style=\"display:block;height:400px\">link</a></body></html>";
    document.messages = {{.id = "msg-a", .key = "m0"}};
    document.links.emplace("m0/0", LinkTarget::cleaned("https://example.com/a")->target);
    ASSERT_TRUE(loop.run(paneWorkEnded(web.performLoad(document))));

    // What the desktop held before, so a link another test copied there is not taken for this one's.
    SystemClipboard().setText("the user's own");
    ASSERT_TRUE(pointAtCentre(*Glib::wrap(GTK_WIDGET(web.webView()))));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return web.hoveredLink().has_value(); }));
    web.copyHoveredLink();
    EXPECT_EQ(clipboard->text(), "https://example.com/a");
    EXPECT_EQ(desktopText(), "the user's own");

    gtk_window_set_child(shown.gobj(), nullptr);
    shown.destroy();
    window.reset();
    model.reset();
    rendering.reset();
}

}  // namespace
}  // namespace velmo
