/*
 * Checks how ThreadRendering builds, keeps and prepares pages, on a hand-driven executor and a
 * virtual clock, so that builds, waits and cancellations happen at known moments. The fixture
 * wires a page pool with scripted views, the clock and an optional separate build queue into one
 * rendering. Tests render small documents whose ID is their name, then read back the build count,
 * the filed entries, the remembered heights and the fingerprints given to the pool. Tests of
 * preparation fill `byThread` first, call prerender, advance the clock past the settle time and
 * only then run the main executor.
 */
#include "ui/reading/thread_rendering.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/renderer/scripted_mail_web_view.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The name serves as document ID, message ID and body text, so `listed` and `fingerprintsOf` can
// find a page by it. Two documents of one name differ only by policy.
RenderDocument renderingDocument(const std::string& name,
                                 RemoteContentPolicy policy = RemoteContentPolicy::blocked) {
    return RenderDocument{name, {RenderMessage{.id = name,
                                               .html = "<p>" + name + "</p><img src=\"https://example.org/a.png\">",
                                               .text = std::nullopt,
                                               .remoteContent = policy}}};
}

ThreadSummary renderingThread(const std::string& id) {
    ThreadSummary summary;
    summary.id = ThreadID{"account", id};
    return summary;
}

struct ThreadRenderingTest : ::testing::Test {
    // Drains what a test left behind while the members that the coroutines use still exist. The
    // rendering goes first, then held builds run, then the main executor takes their completions.
    // An io_context that ran out of work stays stopped, and poll would do nothing without restart.
    ~ThreadRenderingTest() override {
        rendering.reset();
        builds.restart();
        builds.poll();
        main.runUntilNoWork();
    }

    // Builds run where the test says: on the main executor, or held in `builds` until it is run.
    std::shared_ptr<ThreadRendering> make(bool holdsBuilds) {
        // Each call replaces `pool`, so assertions on the pool see the one that belongs to the
        // latest rendering. `made` is not cleared and collects the views of every pool in the
        // test.
        pool = MailWebViewPool::make(
            [this] {
                auto view = std::make_shared<ScriptedMailWebView>();
                made.push_back(view);
                return view;
            },
            []() -> asio::awaitable<void> { co_return; }, 3, 600, 240);
        return ThreadRendering::make({.pool = pool,
                                      .renderer = DocumentRenderer{RendererTheme::standard(),
                                                                   {"Show quoted text", "Hide quoted text", "Copy link"}},
                                      .mainExecutor = main.executor(),
                                      .buildExecutor = holdsBuilds ? builds.get_executor() : main.executor(),
                                      .sleep = clock.sleep()});
    }

    // Drives only the main executor. It suits a rendering from make(false), since a build held in
    // `builds` would wait for a poll that does not happen here.
    RenderedDocument render(const RenderDocument& document) { return main.run(rendering->render(document)); }

    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const auto& entry : rendering->rendered()) names.push_back(entry.source.id);
        return names;
    }

    // The documents of each thread, as the pane model would give them.
    ThreadRendering::ThreadDocuments documentsOf() {
        // The coroutine reads `this` from the closure, so the closure has to outlive it, while
        // `summary` is a parameter and lives in the coroutine's own frame. A thread missing from
        // `byThread` yields an empty list, because operator[] inserts one.
        return [this](ThreadSummary summary) -> asio::awaitable<std::vector<RenderDocument>> {
            co_return byThread[summary.id.threadID];
        };
    }

    // Results follow the order of `names`, not the order of filing, so a comparison with the pool
    // also checks its order. A name that was never filed adds nothing and makes the result
    // shorter.
    std::vector<std::int64_t> fingerprintsOf(const std::vector<std::string>& names) const {
        std::vector<std::int64_t> fingerprints;
        for (const auto& name : names) {
            for (const auto& entry : rendering->rendered()) {
                if (entry.source.id == name) fingerprints.push_back(entry.result.fingerprint);
            }
        }
        return fingerprints;
    }

    // Declared before `clock`, which is constructed from its context.
    ManualMainExecutor main;
    asio::io_context builds;
    VirtualClock clock{main.context()};
    std::shared_ptr<MailWebViewPool> pool;
    std::vector<std::shared_ptr<ScriptedMailWebView>> made;
    std::map<std::string, std::vector<RenderDocument>> byThread;
    // Stays the last member: its initialiser calls make, which uses `main`, `builds`, `clock`,
    // `pool` and `made`, so all of them must be constructed by then.
    std::shared_ptr<ThreadRendering> rendering = make(false);
};

TEST_F(ThreadRenderingTest, ADocumentIsBuiltOnceAndItsPageFoundAgain) {
    const RenderedDocument first = render(renderingDocument("a"));
    const RenderedDocument again = render(renderingDocument("a"));
    // The second render was answered from the filed page, so the count stays at one.
    EXPECT_EQ(rendering->buildCount(), 1u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first.messages.size(), 1u);

    // Only the remote-content policy of one message differs: another document, another page.
    const RenderedDocument allowed = render(renderingDocument("a", RemoteContentPolicy::allowed));
    EXPECT_EQ(rendering->buildCount(), 2u);
    EXPECT_NE(allowed.fingerprint, first.fingerprint);
    // Both entries carry the source ID "a"; the ID alone does not decide whether a page is found
    // again.
    EXPECT_EQ(rendering->rendered().size(), 2u);
}

TEST_F(ThreadRenderingTest, KeepsTheLastTwelvePagesInTheOrderTheyWereBuilt) {
    // One more than is kept: filing d13 pushes out d1 and leaves d2 to d13.
    for (int i = 1; i <= 13; ++i) (void)render(renderingDocument("d" + std::to_string(i)));
    ASSERT_EQ(rendering->rendered().size(), 12u);
    EXPECT_EQ(listed().front(), "d2");

    // Found again, the second is not kept any longer for it.
    (void)render(renderingDocument("d2"));
    // d2 was still filed, so nothing was built.
    EXPECT_EQ(rendering->buildCount(), 13u);
    (void)render(renderingDocument("d1"));
    // d1 had been dropped and is built anew as the fourteenth. Filing it pushes out d2, although
    // d2 was asked for last: age since building decides, not use.
    EXPECT_EQ(rendering->buildCount(), 14u);
    EXPECT_EQ(listed().front(), "d3");
    EXPECT_EQ(listed().back(), "d1");
    EXPECT_EQ(rendering->rendered().size(), 12u);
}

// Both coroutines look for the page before either has filed it, so both build. The later one must
// not add a second entry, or one document would take two of the places kept.
TEST_F(ThreadRenderingTest, OverlappingBuildsOfOneDocumentFileOneEntry) {
    std::vector<RenderedDocument> pages;
    for (int i = 0; i < 2; ++i) {
        asio::co_spawn(
            main.executor(),
            [this, &pages]() -> asio::awaitable<void> { pages.push_back(co_await rendering->render(renderingDocument("a"))); },
            asio::detached);
    }
    main.runUntilIdle();
    // Stops the test here if a coroutine did not finish, since both pages are indexed below.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rendering->buildCount(), 2u);
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_EQ(listed(), std::vector<std::string>{"a"});
}

TEST_F(ThreadRenderingTest, HeightsAreKeptPerPageAndRoundedWidth) {
    const RenderedDocument page = render(renderingDocument("a"));
    const RenderedDocument other = render(renderingDocument("b"));
    rendering->rememberHeight(812, page, 600);

    // Halves round away from zero: 599.5 and 600.4 share the key 600, while 600.5 becomes 601 and
    // 599.4 becomes 599. Rounding halves to even would wrongly let 600.5 find the height.
    const std::vector<std::pair<double, std::optional<double>>> cases = {
        {599.5, 812}, {600.4, 812}, {600, 812}, {600.5, std::nullopt}, {599.4, std::nullopt}};
    for (const auto& [width, expected] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(rendering->height(page, width), expected);
    }
    EXPECT_EQ(rendering->height(other, 600), std::nullopt);

    rendering->rememberHeight(640, page, 600.2);  // the same key: replaced
    EXPECT_EQ(rendering->height(page, 600), 640);
    EXPECT_EQ(rendering->heightCount(), 1u);

    // A width that makes no key is neither remembered nor found.
    for (const double width : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        // NaN and infinity have no whole number, and 1e300 is finite but far beyond any 64-bit
        // integer, so converting it unchecked would be undefined.
        SCOPED_TRACE(width);
        rendering->rememberHeight(100, page, width);
        EXPECT_EQ(rendering->height(page, width), std::nullopt);
    }
    EXPECT_EQ(rendering->heightCount(), 1u);
    // Tells rounding away from zero apart from rounding halves up, which would give -2.
    EXPECT_EQ(ThreadRendering::HeightKey::make(1, -2.5), (ThreadRendering::HeightKey{1, -3}));
}

TEST_F(ThreadRenderingTest, HeightsDropTheLeastRecentlyUsedPastTheirBound) {
    const RenderedDocument page = render(renderingDocument("a"));
    // Fills the store exactly to its bound. Each height equals its width, so a value found later
    // shows which entry it came from.
    for (std::size_t width = 0; width < ThreadRendering::kHeightCapacity; ++width) {
        rendering->rememberHeight(static_cast<double>(width), page, static_cast<double>(width));
    }
    EXPECT_EQ(rendering->height(page, 0), 0);  // used: now the most recent
    // The width must lie outside those filled above; otherwise it would replace a height and
    // nothing would be dropped. With width 0 just used, width 1 is the oldest and goes.
    rendering->rememberHeight(1, page, 5000);
    EXPECT_EQ(rendering->heightCount(), ThreadRendering::kHeightCapacity);
    EXPECT_EQ(rendering->height(page, 0), 0);
    EXPECT_EQ(rendering->height(page, 1), std::nullopt);
    EXPECT_EQ(rendering->height(page, 2), 2);
    EXPECT_EQ(rendering->height(page, 5000), 1);
}

TEST_F(ThreadRenderingTest, PreparingAheadSettlesAndHandsThePoolTheFirstPagesInOrder) {
    byThread["t1"] = {renderingDocument("t1-a"), renderingDocument("t1-b")};
    byThread["t2"] = {renderingDocument("t2-a"), renderingDocument("t2-b")};
    byThread["t3"] = {renderingDocument("t3-a")};

    rendering->prerender({renderingThread("t3")}, documentsOf());
    // Short of the settle time, which ends between 200 and 250 ms after the call.
    clock.advance(200ms);
    EXPECT_EQ(rendering->buildCount(), 0u);
    // The second call within the settle replaces the first, which renders nothing.
    rendering->prerender({renderingThread("t1"), renderingThread("t2")}, documentsOf());
    // By now 400 ms have passed since the first call but only 200 since the second. A first call
    // still alive would have settled and built t3-a.
    clock.advance(200ms);
    EXPECT_EQ(rendering->buildCount(), 0u);
    clock.advance(50ms);
    main.runUntilIdle();

    // All four documents are built, thread by thread, but the pool is given only the first three;
    // t2-b is merely filed.
    EXPECT_EQ(listed(), (std::vector<std::string>{"t1-a", "t1-b", "t2-a", "t2-b"}));
    EXPECT_EQ(pool->prerenderedFingerprints(), fingerprintsOf({"t1-a", "t1-b", "t2-a"}));
    ASSERT_TRUE(rendering->prerenderTask());
    EXPECT_TRUE(rendering->prerenderTask()->isFinished());
}

TEST_F(ThreadRenderingTest, WithNoThreadAfterTheOpenOneOnlyTheRunningPreparationIsCancelled) {
    byThread["t1"] = {renderingDocument("t1-a")};
    rendering->prerender({renderingThread("t1")}, documentsOf());
    // Holds on to the task so that the next call can be seen to leave the same one in place,
    // cancelled, rather than start another.
    const auto running = rendering->prerenderTask();
    rendering->prerender({}, documentsOf());
    EXPECT_EQ(rendering->prerenderTask(), running);
    EXPECT_TRUE(running->isCancelled());
    // Well past the settle time, so a preparation that ignored its cancellation would have built
    // by now.
    clock.advance(1s);
    main.runUntilIdle();
    EXPECT_EQ(rendering->buildCount(), 0u);
    EXPECT_TRUE(pool->prerenderedFingerprints().empty());
}

TEST_F(ThreadRenderingTest, APreparationCancelledBetweenTwoDocumentsGivesThePoolNothing) {
    // From here a started build waits in `builds`, which leaves room to cancel between its start
    // and its end.
    rendering = make(true);
    byThread["t1"] = {renderingDocument("t1-a"), renderingDocument("t1-b")};
    rendering->prerender({renderingThread("t1")}, documentsOf());
    clock.advance(250ms);
    main.runUntilIdle();
    // The count rises when a build starts: nothing has polled `builds` yet.
    ASSERT_EQ(rendering->buildCount(), 1u);  // the first build is under way

    rendering->prerender({}, documentsOf());
    // Finishes the held build first; the main executor then runs what was waiting for it, which
    // finds the task cancelled.
    builds.poll();
    main.runUntilIdle();
    // The build the cancelled task started is still filed; the second is never started.
    EXPECT_EQ(listed(), std::vector<std::string>{"t1-a"});
    EXPECT_EQ(rendering->buildCount(), 1u);
    EXPECT_TRUE(rendering->prerenderTask()->isFinished());
    EXPECT_TRUE(pool->prerenderedFingerprints().empty());
    // No pool of this test ever asked for a web view.
    EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace velmo
