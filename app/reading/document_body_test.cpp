// A document body on the real engine under Xvfb, its mail synced from the loopback fake Gmail into
// a real store: remote images wait for the reader, inline ones come from the store, and the
// pane's environment keeps nothing of the pages it showed.
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/renderer/webkit_test_support.hpp"
// The rest after it.
#include "app/design/styled_button.hpp"
#include "app/reading/message_bodies.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/renderer/mail_document_view.hpp"
#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using webkit_test::LoopbackServers;
using webkit_test::LoopExecutor;

FakeGmailMessage newsletterMail(const LoopbackServers& images) {
    // Milliseconds since the epoch, so taking 60'000 off below dates the mail one minute before
    // the test runs.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return FakeGmailMessage{
        .id = "m-1",
        .threadId = "thread-1",
        .labelIds = {"INBOX"},
        .headers = {{"From", "News <news@example.org>"},
                    {"To", "ann@example.com"},
                    {"Subject", "This week"},
                    {"Message-ID", "<m-1@example.org>"}},
        .text = "This week, with pictures.\r\n",
        .internalDate = now - 60'000,
        .attachments = {{.id = "att-logo", .filename = "logo.png", .mimeType = "image/png",
                         .data = webkit_test::fixture("dot.png"), .contentId = "logo@example.org"}},
        .html = "<html><body><p>This week</p><img src=\"cid:logo@example.org\" alt=\"logo\">"
                "<img src=\"" + images.httpsURL("/first.png") + "\" alt=\"first\" width=\"40\" height=\"40\">"
                "<img src=\"" + images.httpsURL("/second.png") + "\" alt=\"second\" width=\"40\" height=\"40\">"
                "</body></html>",
    };
}

// Filled in by the fetch's callback. The flag tells a store that answered with no records from one
// that has not answered yet, since both leave the count at 0.
struct StoredData {
    bool done = false;
    int records = 0;
};

// What the session's data manager holds of cookies, caches and storage.
int storedWebsiteData(WebKitNetworkSession* session) {
    StoredData data;
    const auto types = static_cast<WebKitWebsiteDataTypes>(
        WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
        WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_SESSION_STORAGE | WEBKIT_WEBSITE_DATA_HSTS_CACHE);
    // The callback captures nothing, since it has to become a plain C function pointer; it reaches
    // the result only through the user pointer passed last.
    webkit_website_data_manager_fetch(
        webkit_network_session_get_website_data_manager(session), types, nullptr,
        +[](GObject* manager, GAsyncResult* result, gpointer user) {
            auto& into = *static_cast<StoredData*>(user);
            GList* records =
                webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
            into.records = static_cast<int>(g_list_length(records));
            // The list and its records belong to the caller once the fetch has finished, so each
            // record is released along with the list, after the count is taken.
            g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
            into.done = true;
        },
        &data);
    // The answer arrives on the main loop, so the loop has to turn here. -1 can be no real count,
    // so a fetch that never answers fails the caller's comparison with 0.
    if (!iterateMainLoopUntil([&] { return data.done; })) return -1;
    return data.records;
}

// The steps depend on each other: sync the mail, open its thread, show the page with its images
// blocked, allow them, then take everything down and ask the session what it kept.
TEST(DocumentBodyEndToEnd, RemoteImagesWaitForTheReaderInlineOnesComeFromTheStoreAndNothingIsKept) {
    GtkStarted gtk;
    LoopExecutor loop;
    LoopbackServers images;
    FakeGmailServer server;
    // The mail must be in the mailbox before the sync below, which is what brings it into the
    // store the pane reads.
    server.mailbox().addMessage(newsletterMail(images));
    TemporaryDirectory folder;
    auto stack = std::make_unique<FakeGmailAccountStack>(
        FakeGmailAccountStack::Options{.gmailBaseUrl = server.baseUrl(), .folder = folder.path()});
    stack->signIn();
    stack->sync();

    auto pane = ThreadPaneModel::make(stack->source(), nullptr, *Calendar::gregorian("UTC"), *Locale::named("en-US"),
                                      [] { return WallTime::clock::now(); }, loop.io.get_executor());
    ThreadSummary summary;
    summary.id = ThreadID{stack->accountID(), "thread-1"};
    summary.subject = "This week";
    pane->open(summary);
    // The body arrives after the thread's first detail.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !pane->messages->empty() && pane->messages.get()[0].isDocument(); }));
    const ThreadMessage message = pane->messages.get()[0];
    ASSERT_TRUE(message.isDocument());

    auto rendering = std::make_shared<PaneRendering>(
        loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
    // This pointer is used again after the window's block has ended, so rendering, whose
    // environment hands it out, is reset only as the last step.
    WebKitNetworkSession* session = rendering->environment->dataStore();
    EXPECT_TRUE(webkit_network_session_is_ephemeral(session));
    // The session and the environment learn of the loopback servers before start and before the
    // first page, so every image this test loads goes through them.
    images.trustIn(session);
    rendering->environment->remoteImages = images.remoteImages();
    rendering->start(*pane);

    Observable<std::optional<LinkTarget>> hovered;
    Gtk::Window window;
    window.set_default_size(600, 500);
    {
        // The body lives only for this block, while hovered, the window and the session outlive it
        // and can still be checked or used afterwards.
        DocumentBody body(message, pane, hovered, rendering->rendering);
        window.set_child(body);
        window.present();
        // Before its first page the body holds 240 points.
        int minimum = 0;
        int natural = 0;
        int ignored = 0;
        // The test has not turned the main loop since it built the body, so no page can have been
        // measured yet. Both baselines go into the same variable because neither is looked at.
        body.measure(Gtk::Orientation::VERTICAL, 600, minimum, natural, ignored, ignored);
        EXPECT_EQ(natural, static_cast<int>(DocumentBody::kUnknownHeight));

        // Looks the view up afresh on each call instead of keeping the pointer: once images are
        // allowed, the new page may be shown by another view of the pool. Null as long as the body
        // has no page or the page has no current view.
        const auto shownView = [&]() -> MailWebView* {
            if (!body.page() || !body.page()->coordinator().current) return nullptr;
            return &pooledMailWebView(*body.page()->coordinator().current).mailWebView();
        };
        // A current view alone is not enough: the height comes with the page's measurement, and
        // the checks below compare it with the remembered one.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return shownView() != nullptr && body.height().has_value(); }));
        ASSERT_TRUE(body.rendered());
        EXPECT_EQ(body.rendered()->messages.front().blockedRemoteImageCount, 2);
        EXPECT_TRUE(body.imagesLine().get_visible());
        // The page's counts reach the header's tracking note through the pane.
        EXPECT_TRUE(pane->documentTracking->contains("m-1"));
        // The page's height is remembered for this page and width.
        EXPECT_EQ(rendering->rendering->height(*body.rendered(), body.width()), body.height());

        // Runs the script to its end on the loop. A script that fails or returns something other
        // than a number gives -1, which no image width can equal, so the comparison fails instead
        // of the test reading a missing value.
        const auto number = [&](const std::string& script) {
            const auto value = loop.run(shownView()->evaluate(script));
            const double* got = value ? std::get_if<double>(&value->value) : nullptr;
            return got ? *got : -1.0;
        };
        // naturalWidth is the width of the decoded picture and stays 0 until one has loaded, so 2
        // proves that the fixture's bytes arrived. The selector also shows that the page names the
        // inline image by velmo-cid rather than by the mail's own cid address.
        EXPECT_EQ(number("document.querySelector('img[src^=\"velmo-cid:\"]').naturalWidth"), 2);
        // The page is already shown and measured here, and the server has still been asked for
        // nothing.
        EXPECT_TRUE(images.httpsRequests.take().empty());

        g_signal_emit_by_name(body.loadImagesButton().button().gobj(), "clicked");
        // The permission stands as soon as the click returns, before the loop turns again; the
        // page that uses it follows later.
        EXPECT_TRUE(pane->imagePermissions->allowsImages("m-1", std::nullopt));
        // Three things have to come together: the body's document allows images, the shown view
        // holds that same document, and both requests have reached the server. Without comparing
        // fingerprints the earlier, blocked page could still be the one on show.
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            return body.rendered()->allowsRemoteImages && shownView() &&
                   shownView()->rendered()->fingerprint == body.rendered()->fingerprint &&
                   images.httpsRequests.take().size() >= 2;
        }));
        EXPECT_FALSE(body.imagesLine().get_visible());
        // The img tag asks for a width of 40, so its laid-out size would say nothing about
        // loading; the natural width of 2 does.
        EXPECT_EQ(number("document.querySelector('img[alt=\"first\"]').naturalWidth"), 2);
        // Taking the paths leaves them in the record: the wait above took them until there were
        // two, and the same two are expected again here.
        auto asked = images.httpsRequests.take();
        // The two images load independently, so the order of their requests is not fixed.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::string>{"/first.png", "/second.png"}));
        EXPECT_EQ(images.httpsRequests.withCookie, 0);
        // Takes the body out of the window while both still exist; the body is destroyed at the
        // end of this block, before the window.
        window.unset_child();
    }
    EXPECT_FALSE(hovered.get());
    // 0 means that the session answered and held nothing, since a missing answer would give -1. It
    // is asked after the page has loaded both inline and remote images.
    EXPECT_EQ(storedWebsiteData(session), 0);

    // The pane's reading of the thread waits on the loop: it must have ended before the loop goes.
    const auto reading = pane->task.get();
    pane->open(std::nullopt);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return reading->isFinished(); }));
    rendering.reset();
}

}  // namespace
}  // namespace velmo
