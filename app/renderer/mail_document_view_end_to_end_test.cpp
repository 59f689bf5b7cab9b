// A thread page from the loopback fake Gmail to the screen: synced into a real store, opened
// through the store-backed source, rendered, and shown by the document view from the pool.
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/renderer/webkit_test_support.hpp"
// The rest after it.
#include "app/renderer/mail_document_view.hpp"
#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "ui/reading/thread_inline_images.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using webkit_test::LoopbackServers;
using webkit_test::LoopExecutor;

FakeGmailMessage pictureMail(const std::string& remoteImage) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string png = webkit_test::fixture("dot.png");  // 2 by 2 pixels
    return FakeGmailMessage{
        .id = "m-1",
        .threadId = "thread-1",
        .labelIds = {"INBOX"},
        .headers = {{"From", "Ada <ada@example.org>"},
                    {"To", "ann@example.com"},
                    {"Subject", "The plan"},
                    {"Message-ID", "<m-1@example.org>"}},
        .text = "The plan, with a picture.\r\n",
        .internalDate = now - 60'000,
        .attachments = {{.id = "att-logo", .filename = "logo.png", .mimeType = "image/png", .data = png,
                         .contentId = "logo@example.org"}},
        .html = "<html><body><p>The plan</p><img src=\"cid:logo@example.org\" alt=\"logo\">"
                "<img src=\"" + remoteImage + "\" alt=\"remote\">"
                "<p><a href=\"https://example.org/plan?utm_source=news&amp;id=7\">the plan</a></p>"
                "</body></html>",
    };
}

asio::awaitable<bool> warmedUp(std::shared_ptr<MailWebViewPool> pool) {
    co_await pool->warmUp();
    co_return true;
}

TEST(MailDocumentViewEndToEnd, ASyncedThreadShowsItsInlineImageBlocksTheRemoteOneAndOpensItsLink) {
    GtkStarted gtk;
    LoopExecutor loop;
    LoopbackServers images;
    FakeGmailServer server;
    server.mailbox().addMessage(pictureMail(images.httpURL("/remote.png")));
    TemporaryDirectory folder;
    auto stack = std::make_unique<FakeGmailAccountStack>(
        FakeGmailAccountStack::Options{.gmailBaseUrl = server.baseUrl(), .folder = folder.path()});
    stack->signIn();
    stack->sync();

    auto pane = ThreadPaneModel::make(stack->source(), nullptr, *Calendar::gregorian("UTC"), *Locale::named("en-US"),
                                      [] { return WallTime::clock::now(); }, loop.io.get_executor());
    ThreadSummary summary;
    summary.id = ThreadID{stack->accountID(), "thread-1"};
    summary.subject = "The plan";
    pane->open(summary);
    std::optional<RenderDocument> input;
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        if (pane->messages->empty()) return false;
        input = pane->renderDocument(pane->messages.get()[0]);
        return input.has_value();
    }));
    const RenderedDocument page =
        DocumentRenderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}}.render(*input);

    WebKitNetworkSession* session = RendererEnvironment::makeEphemeralDataStore();
    auto environment = std::make_shared<RendererEnvironment>(
        std::make_shared<ThreadInlineImages>(stack->source()), session, loop.io.get_executor(),
        std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
    auto pool = makeMailWebViewPool(environment, loop.io.get_executor(), 3, 600, 400);
    ASSERT_TRUE(loop.run(warmedUp(pool)));

    std::vector<LinkTarget> opened;
    MailWebView* ready = nullptr;
    MailDocumentView::Description description(page, pool, {"Show quoted text", "Hide quoted text", "Copy link"});
    description.onOpenLink = [&opened](const LinkTarget& target) { opened.push_back(target); };
    description.onReady = [&ready](MailWebView& view) { ready = &view; };
    Gtk::Window window;
    window.set_default_size(600, 400);
    {
        MailDocumentView document(description, loop.io.get_executor());
        window.set_child(document);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return ready != nullptr; }));

        const auto number = [&](const std::string& script) {
            const auto value = loop.run(ready->evaluate(script));
            const double* got = value ? std::get_if<double>(&value->value) : nullptr;
            return got ? *got : -1.0;
        };
        // The page's load waited for its pictures: the inline one arrived through the scheme.
        EXPECT_EQ(number("document.querySelector('img[src^=\"velmo-cid:\"]').naturalWidth"), 2);
        EXPECT_TRUE(images.httpRequests.take().empty());

        loop.run(ready->evaluate("document.querySelector('a[href^=\"velmo-link:\"]').click(); 0"));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !opened.empty(); }));
        EXPECT_EQ(opened.front().url.text(), "https://example.org/plan?id=7");
        EXPECT_EQ(opened.front().host, "example.org");
        window.unset_child();
    }
    EXPECT_EQ(pool->idle().size(), 3u);
    EXPECT_TRUE(images.httpRequests.take().empty());
    pool.reset();
    environment.reset();
    g_object_unref(session);
    // The pane's reading of the thread waits on the loop: it must have ended before the loop goes.
    const auto reading = pane->task.get();
    pane->open(std::nullopt);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return reading->isFinished(); }));
}

}  // namespace
}  // namespace velmo
