// The document view on the real engine under Xvfb: it asks the pool again only when the page
// changes, gives late and dismantled web views back, reports a page's height before its readiness,
// and blanks itself when a page fails to load.
#include "app/renderer/mail_document_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/renderer/webkit_test_support.hpp"
// The rest after it.
#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using webkit_test::LoopExecutor;

// The fingerprint also names the document, so two pages with different fingerprints differ in
// both. The zero margin makes the body exactly as high as its content: an empty body measures 0.
RenderedDocument documentPage(std::int64_t fingerprint, const std::string& body) {
    RenderedDocument document;
    document.documentID = "thread-" + std::to_string(fingerprint);
    document.fingerprint = fingerprint;
    document.html = "<!DOCTYPE html><html><body style=\"margin:0\">" + body + "</body></html>";
    return document;
}

// The fixed height does not depend on the fonts installed, so the height test can expect exactly
// 321.
RenderedDocument tallPage(std::int64_t fingerprint) {
    return documentPage(fingerprint, "<div style=\"height:321px\">page " + std::to_string(fingerprint) + "</div>");
}

class MailDocumentViewTest : public ::testing::Test {
protected:
    // The order matters: the environment is built on the session, and both pool callbacks read the
    // environment from the fixture each time they run.
    void SetUp() override {
        session = RendererEnvironment::makeEphemeralDataStore();
        environment = std::make_shared<RendererEnvironment>(
            nullptr, session, loop.io.get_executor(),
            std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
        // `made` is the number of the view being built, counted from 0, so `failingViews = {1}`
        // gives the second view a zero time limit. A view keeps its number and its limit when the
        // pool hands it out again.
        auto makeView = [this]() -> std::shared_ptr<MailWebViewing> {
            auto view = MailWebView::create(environment, loop.io.get_executor());
            // A page that cannot finish in no time: the load times out.
            if (failingViews.contains(made)) view->loadTimeout = std::chrono::milliseconds(0);
            ++made;
            return std::make_shared<PooledMailWebView>(std::move(view));
        };
        auto compileRules = [this]() -> asio::awaitable<void> { co_await environment->compiledRules(); };
        pool = MailWebViewPool::make(makeView, compileRules, 3, 600, 400);
        window.set_default_size(600, 400);
        window.present();
    }
    // Taken down from the user inwards: the window lets go of the widget, the document gives its
    // view back while the pool still exists, and the session's reference, held by hand, goes last.
    // A test that has already dismantled its document passes through here unharmed.
    void TearDown() override {
        window.unset_child();
        document.reset();
        pool.reset();
        environment.reset();
        g_object_unref(session);
    }

    // All callbacks write to the one `events` list, so a test can compare their order. Readiness
    // records the fingerprint the view holds, not the one asked for: "ready 3" shows that page 3
    // is really in the view.
    MailDocumentView::Description describe(const RenderedDocument& page) {
        MailDocumentView::Description description(page, pool, RendererStrings{"Show quoted text", "Hide quoted text",
                                                                              "Copy link"});
        description.onReady = [this](MailWebView& view) {
            events.push_back("ready " + std::to_string(view.rendered()->fingerprint));
        };
        description.onFailure = [this](std::exception_ptr) { events.push_back("failed"); };
        return description;
    }

    // An earlier document must be out of the window before this is called, because the assignment
    // destroys it.
    void place(MailDocumentView::Description description) {
        document = std::make_unique<MailDocumentView>(std::move(description), loop.io.get_executor());
        window.set_child(*document);
    }

    // Looks only at the newest event. It returns at once if that already matches, so waiting for a
    // second "failed" right after a first needs a count instead.
    [[nodiscard]] bool waitFor(const std::string& event) {
        return iterateMainLoopUntil([&] { return !events.empty() && events.back() == event; });
    }

    // A borrowed pointer, meant for comparing views. It stays valid while the document or the pool
    // holds the view.
    [[nodiscard]] MailWebView* shown() const {
        const auto& current = document->coordinator().current;
        return current ? &pooledMailWebView(*current).mailWebView() : nullptr;
    }

    // Members are destroyed in reverse, so GTK, started before the window is made, also outlasts
    // it.
    GtkStarted gtk;
    LoopExecutor loop;
    TemporaryDirectory folder;
    WebKitNetworkSession* session = nullptr;
    std::shared_ptr<RendererEnvironment> environment;
    std::shared_ptr<MailWebViewPool> pool;
    std::set<int> failingViews;  // by the order the pool made them
    int made = 0;
    Gtk::Window window;
    std::unique_ptr<MailDocumentView> document;
    std::vector<std::string> events;
};

TEST_F(MailDocumentViewTest, TheSamePageOnlyRefreshesTheShownViewsCallbacksAndName) {
    auto named = describe(tallPage(1));
    named.accessibleName = "Message from Ann Berg";
    place(named);
    ASSERT_TRUE(waitFor("ready 1"));
    MailWebView* first = shown();
    ASSERT_NE(first, nullptr);
    // The web view's widget is the document's direct child, with no container between them.
    EXPECT_EQ(document->get_first_child()->gobj(), GTK_WIDGET(first->webView()));
    EXPECT_FALSE(first->onHoverLink);
    EXPECT_EQ(first->accessibleName(), "Message from Ann Berg");

    auto again = describe(tallPage(1));
    again.accessibleName = "Message from Bo";
    std::vector<std::optional<LinkTarget>> hovered;
    again.onHoverLink = [&hovered](const std::optional<LinkTarget>& link) { hovered.push_back(link); };
    document->update(again);
    EXPECT_EQ(document->coordinator().task, nullptr);  // nothing asked of the pool
    EXPECT_EQ(shown(), first);
    ASSERT_TRUE(first->onHoverLink);
    // Called by hand, without a pointer over a link: the callback from the second description must
    // already sit on the view that was there before.
    first->onHoverLink(std::nullopt);
    EXPECT_EQ(hovered.size(), 1u);
    EXPECT_EQ(first->accessibleName(), "Message from Bo");

    document->update(describe(tallPage(1)));  // a description without one clears it
    EXPECT_FALSE(first->onHoverLink);
    // Neither update loaded anything, so readiness was reported once for three descriptions of
    // page 1.
    EXPECT_EQ(events, std::vector<std::string>{"ready 1"});
}

TEST_F(MailDocumentViewTest, ANewPageWhileLoadingSendsTheLateViewBackAndKeepsTheOldOneUntilReady) {
    place(describe(tallPage(1)));
    ASSERT_TRUE(waitFor("ready 1"));
    MailWebView* first = shown();

    // The main loop does not turn between these two updates, so page 2 is still under way when
    // page 3 replaces it. The task is kept in a local to read its flag after the coordinator has
    // moved on.
    document->update(describe(tallPage(2)));
    const auto outdated = document->coordinator().task;
    document->update(describe(tallPage(3)));
    EXPECT_TRUE(outdated->cancelled);
    EXPECT_EQ(shown(), first);  // the old page stays until the new one is ready

    ASSERT_TRUE(waitFor("ready 3"));
    EXPECT_EQ(events, (std::vector<std::string>{"ready 1", "ready 3"}));
    ASSERT_NE(shown(), first);
    EXPECT_EQ(shown()->rendered()->fingerprint, 3);
    // The page-2 view came back when its load ended, and the page-1 view once page 3 was shown.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pool->idle().size() == 2; }));
    for (const auto& idle : pool->idle()) EXPECT_FALSE(pooledMailWebView(*idle).mailWebView().rendered());
    // Page 1 stayed on screen and page 2 still held its view, so page 3 needed a third. Three made
    // less one shown leaves the two idle ones.
    EXPECT_EQ(made, 3);
}

TEST_F(MailDocumentViewTest, TheHeightComesBeforeReadinessAndAZeroHeightIsNotReported) {
    const struct {
        const char* name;
        RenderedDocument page;
        std::vector<std::string> events;
    } cases[] = {
        {"a page with content", tallPage(1), {"height 321", "ready 1"}},
        {"an empty page", documentPage(2, ""), {"ready 2"}},
    };
    // One document goes through both cases: the first places it, the second updates it. Clearing
    // the events first keeps page 1's out of the second list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto description = describe(c.page);
        description.onContentHeight = [this](double height) {
            // The cast drops the decimals: 321.0 becomes "height 321", not "height 321.000000".
            events.push_back("height " + std::to_string(static_cast<int>(height)));
        };
        if (!document) {
            place(description);
        } else {
            document->update(description);
        }
        ASSERT_TRUE(waitFor("ready " + std::to_string(c.page.fingerprint)));
        // Comparing the whole list checks the order and also that the empty page reported no
        // height at all.
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(MailDocumentViewTest, DismantlingReturnsTheShownViewAndTheOneStillLoading) {
    place(describe(tallPage(1)));
    ASSERT_TRUE(waitFor("ready 1"));
    MailWebView* first = shown();
    window.unset_child();
    document.reset();
    // Checked without turning the main loop: a shown view goes back while the document is being
    // destroyed.
    ASSERT_EQ(pool->idle().size(), 1u);
    EXPECT_EQ(&pooledMailWebView(*pool->idle()[0]).mailWebView(), first);
    EXPECT_FALSE(first->rendered());

    // Dismantled while its load runs: the view it receives goes straight back.
    place(describe(tallPage(2)));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pool->idle().empty(); }));  // the task took the view
    window.unset_child();
    document.reset();
    // Here the loop has to turn, since the view comes back only once its task is done with it.
    // Page 2 never reports readiness.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pool->idle().size() == 1; }));
    EXPECT_EQ(&pooledMailWebView(*pool->idle()[0]).mailWebView(), first);
    EXPECT_FALSE(first->rendered());
    EXPECT_EQ(events, std::vector<std::string>{"ready 1"});
}

TEST_F(MailDocumentViewTest, AFailedLoadBlanksThePaneReportsItAndAsksAgainOnTheNextUpdate) {
    // Page 1 gets view 0 and keeps it on screen, so page 2 needs view 1, the one that times out.
    failingViews = {1};
    place(describe(tallPage(1)));
    ASSERT_TRUE(waitFor("ready 1"));

    document->update(describe(tallPage(2)));
    ASSERT_TRUE(waitFor("failed"));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(document->get_first_child(), nullptr);
    // With the fingerprint cleared, the next update for page 2 counts as a new page, not as a
    // refresh of the shown one.
    EXPECT_EQ(document->coordinator().fingerprint, std::nullopt);
    EXPECT_EQ(pool->idle().size(), 1u);  // the first page's view; the failed one is dropped

    // Whichever view serves this, it has the normal time limit: the idle one is number 0, and a
    // new one would be number 2.
    document->update(describe(tallPage(2)));
    ASSERT_TRUE(waitFor("ready 2"));
    EXPECT_EQ(events, (std::vector<std::string>{"ready 1", "failed", "ready 2"}));
}

TEST_F(MailDocumentViewTest, AShownPageWhoseProcessCannotStartAgainIsReportedAndAskedForAgain) {
    bool canStart = true;
    environment->webProcessCanStart = [&canStart] { return canStart; };
    place(describe(tallPage(1)));
    ASSERT_TRUE(waitFor("ready 1"));

    // Switched off before the process ends, because the view answers a first loss by loading its
    // page once more. That load now fails for want of a process, and the view hands the page back
    // as lost.
    canStart = false;
    webkit_web_view_terminate_web_process(shown()->webView());
    ASSERT_TRUE(waitFor("failed"));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(document->get_first_child(), nullptr);
    EXPECT_EQ(document->coordinator().fingerprint, std::nullopt);

    // Asked again while no process can start, and once one can.
    document->update(describe(tallPage(1)));
    // Counts events, as the newest one is already "failed" from the first loss.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return events.size() == 3; }));
    canStart = true;
    document->update(describe(tallPage(1)));
    ASSERT_TRUE(waitFor("ready 1"));
    EXPECT_EQ(events, (std::vector<std::string>{"ready 1", "failed", "failed", "ready 1"}));
}

}  // namespace
}  // namespace velmo
