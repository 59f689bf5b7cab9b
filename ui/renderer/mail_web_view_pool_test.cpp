/*
 * Runs a MailWebViewPool on a main executor that the tests turn by hand, with scripted views in
 * place of engine ones. The fixture's factory gives each new view the next script and records it
 * in made, so a test can name a view by the order of its making and read its loads, resets and
 * frame size even after the pool let it go. Tests run a coroutine to its end when only the result
 * matters. Where the order of events matters, they spawn several, turn the loop until idle, and
 * finish a held load at a chosen moment.
 */
#include "ui/renderer/mail_web_view_pool.hpp"

#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <deque>
#include <stdexcept>
#include <string>

#include "platform/async/manual_main_executor.hpp"
#include "ui/renderer/scripted_mail_web_view.hpp"

namespace velmo {
namespace {

using LoadOutcome = ScriptedMailWebView::Outcome;
using Fingerprints = std::vector<std::int64_t>;

// The ID and the HTML both follow from the fingerprint, so two calls with the same number describe
// the same page: 7 gives "thread-7" and "<p>thread-7</p>".
RenderedDocument pooledPage(std::int64_t fingerprint) {
    RenderedDocument document;
    document.documentID = "thread-" + std::to_string(fingerprint);
    document.fingerprint = fingerprint;
    document.html = "<p>" + document.documentID + "</p>";
    return document;
}

struct MailWebViewPoolTest : ::testing::Test {
    // This body runs before the members are destroyed, so coroutines still queued finish while the
    // executor, the scripts and the counters that the factories reach through this are alive.
    ~MailWebViewPoolTest() override { main.runUntilNoWork(); }

    std::shared_ptr<MailWebViewPool> makePool(int capacity) {
        return MailWebViewPool::make(
            [this] {
                // A refusal comes before anything else, so a refused view uses up no script and
                // does not appear in made.
                if (viewsToRefuse > 0) {
                    --viewsToRefuse;
                    throw MailWebViewLoadError(MailWebViewLoadError::Case::contentProcessCannotStart);
                }
                auto view = std::make_shared<ScriptedMailWebView>();
                // A view without a script keeps its default one, and its loads succeed. Within a
                // script, each load takes one outcome, and loads past the end succeed too.
                if (!scripts.empty()) {
                    view->script = std::move(scripts.front());
                    scripts.pop_front();
                }
                made.push_back(view);
                return view;
            },
            [this]() -> asio::awaitable<void> {
                // Counted before the throw, so a compilation that fails still counts as one.
                ++compilations;
                if (compilationFails) throw std::runtime_error("The rule lists did not compile");
                co_return;
            },
            capacity, 800, 600);
    }

    // The test must turn the loop afterwards for the work to progress. An exception that leaves
    // the work is discarded by asio::detached, so use main.run where a failure has to reach the
    // test.
    void spawn(asio::awaitable<void> work) { asio::co_spawn(main.executor(), std::move(work), asio::detached); }

    static std::shared_ptr<ScriptedMailWebView> scripted(const std::shared_ptr<MailWebViewing>& view) {
        return std::dynamic_pointer_cast<ScriptedMailWebView>(view);
    }

    ManualMainExecutor main;
    std::deque<std::deque<LoadOutcome>> scripts;  // the scripts of the next views made, in order
    std::vector<std::shared_ptr<ScriptedMailWebView>> made;
    int compilations = 0;
    bool compilationFails = false;
    int viewsToRefuse = 0;  // the next views that cannot be made
};

TEST_F(MailWebViewPoolTest, ACapacityBelowOneBehavesAsOne) {
    for (const int capacity : {0, -1}) {
        SCOPED_TRACE(capacity);
        // The fixture lives through both rounds, so the views of the first must go before the
        // second counts its own.
        made.clear();
        const auto pool = makePool(capacity);
        EXPECT_EQ(pool->capacity(), 1);
        main.run(pool->warmUp());
        EXPECT_EQ(pool->idle().size(), 1u);
        main.run(pool->prerender({pooledPage(1), pooledPage(2)}));
        EXPECT_EQ(pool->prerenderedFingerprints(), Fingerprints{1});
        // The warm view was reused for page 1, and page 2 found no room: one view served both
        // calls.
        EXPECT_EQ(made.size(), 1u);
    }
}

// The compilation throws here, yet the warm-up must return normally and still make all three
// views.
TEST_F(MailWebViewPoolTest, WarmUpFillsTheIdleViewsEvenWhenTheRuleListsFail) {
    compilationFails = true;
    const auto pool = makePool(3);
    main.run(pool->warmUp());
    EXPECT_EQ(compilations, 1);
    ASSERT_EQ(pool->idle().size(), 3u);
    for (const auto& view : made) {
        // A load, even of the empty page, would keep the hidden page's engine busy while no thread is open.
        EXPECT_EQ(view->resets, 0) << "the warm-up loaded the empty page";
        EXPECT_TRUE(view->loads.empty());
        EXPECT_EQ(view->frameSize, (ViewportSize{800, 600}));
    }
    main.run(pool->warmUp());  // already full
    EXPECT_EQ(made.size(), 3u);
    // Three idle views fill a pool of three, so a further view is refused with null.
    EXPECT_EQ(pool->makeView(), nullptr);
}

// Making the first view starts the engine and the web process: no turn of the main loop makes
// more than one view.
TEST_F(MailWebViewPoolTest, WarmUpMakesEachViewInATurnOfItsOwn) {
    const auto pool = makePool(3);
    spawn(pool->warmUp());
    std::size_t before = made.size();
    // poll_one runs at most one ready handler and returns 0 when none is ready, so each pass is
    // one turn. Going from 0 to 2 views within a pass fails the check below.
    while (main.context().poll_one() != 0) {
        EXPECT_LE(made.size(), before + 1) << "one turn made two views";
        before = made.size();
    }
    // Without these totals, a warm-up that made no view at all would satisfy the loop.
    EXPECT_EQ(pool->idle().size(), 3u);
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(MailWebViewPoolTest, APrerenderedMatchIsHandedOutWithoutASecondLoad) {
    const auto pool = makePool(3);
    main.run(pool->prerender({pooledPage(1), pooledPage(2)}));
    ASSERT_EQ(made.size(), 2u);

    const auto view = main.run(pool->view(pooledPage(1)));
    EXPECT_EQ(view, made[0]);
    EXPECT_EQ(made[0]->loads, Fingerprints{1});
    // Handing a view out removes it from the prerendered ones; page 2 is untouched.
    EXPECT_EQ(pool->prerenderedFingerprints(), Fingerprints{2});
}

TEST_F(MailWebViewPoolTest, AMissTakesTheLastIdleViewAndThenMakesNewOnesWhateverIsInUse) {
    const auto pool = makePool(2);
    main.run(pool->warmUp());
    // The warm-up made made[0] and then made[1]. Idle views are taken from the back, so the newer
    // one goes first.
    EXPECT_EQ(main.run(pool->view(pooledPage(1))), made[1]);
    EXPECT_EQ(main.run(pool->view(pooledPage(2))), made[0]);
    // Both views are in use and none is idle. The capacity of 2 limits what the pool keeps, not
    // what it hands out, so these requests get new views.
    const auto third = main.run(pool->view(pooledPage(3)));
    const auto fourth = main.run(pool->view(pooledPage(4)));
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(third, made[2]);
    EXPECT_EQ(fourth, made[3]);
    EXPECT_EQ(made[3]->loads, Fingerprints{4});
    EXPECT_EQ(made[3]->frameSize, (ViewportSize{800, 600}));
}

TEST_F(MailWebViewPoolTest, AFailedLoadDropsTheView) {
    // The failure belongs to the second view made, because a miss takes the last idle view, which
    // is made[1].
    scripts = {{}, {LoadOutcome::fail}};
    const auto pool = makePool(2);
    main.run(pool->warmUp());
    EXPECT_THROW(main.run(pool->view(pooledPage(1))), MailWebViewLoadError);
    // Only the untouched view is left: the one whose load failed is not put back.
    ASSERT_EQ(pool->idle().size(), 1u);
    EXPECT_EQ(pool->idle()[0], made[0]);
    EXPECT_TRUE(pool->prerenderedFingerprints().empty());
}

// A view that cannot be made (no web process can start) fails the request that needed it, and
// leaves warming up and prerendering to stop where they are; a later request makes one again.
TEST_F(MailWebViewPoolTest, AViewThatCannotBeMadeFailsOnlyTheRequestForIt) {
    const auto pool = makePool(3);
    // Far more refusals than the calls below can use up, so no attempt succeeds until the count is
    // set back to 0.
    viewsToRefuse = 100;
    // Both calls must return normally: the factory's exception may not escape from warming up or
    // prerendering.
    main.run(pool->warmUp());
    main.run(pool->prerender({pooledPage(1), pooledPage(2)}));
    EXPECT_TRUE(pool->idle().empty());
    EXPECT_TRUE(pool->prerenderedFingerprints().empty());
    try {
        (void)main.run(pool->view(pooledPage(1)));
        ADD_FAILURE() << "a view was handed out";
    } catch (const MailWebViewLoadError& error) {
        EXPECT_EQ(error.which(), MailWebViewLoadError::Case::contentProcessCannotStart);
    }
    viewsToRefuse = 0;
    EXPECT_EQ(main.run(pool->view(pooledPage(1)))->renderedFingerprint(), 1);
    ASSERT_EQ(made.size(), 1u);
}

TEST_F(MailWebViewPoolTest, RecyclingEmptiesTheViewKeepsOneEntryAndDropsItAtCapacity) {
    const auto pool = makePool(2);
    const auto view = scripted(main.run(pool->view(pooledPage(1))));
    // Gives the view a handler, a scroll mode and a size of its own, so the checks after recycling
    // can tell what is put back from what is left alone.
    view->setOnHoverLink([](const std::optional<LinkTarget>&) {});
    view->setOnContentHeightChange([](double) {});
    view->setOnOpenLink([](const LinkTarget&) {});
    view->setScrollsWithEnclosingView(true);
    view->setFrameSize({300, 200});

    // Recycling the same view twice empties it twice but must not list it twice, or two later
    // requests could share one view.
    pool->recycle(view);
    pool->recycle(view);
    ASSERT_EQ(pool->idle().size(), 1u);
    EXPECT_EQ(view->resets, 2);
    EXPECT_EQ(view->renderedFingerprint(), std::nullopt);
    EXPECT_FALSE(view->onHoverLink);
    EXPECT_FALSE(view->onContentHeightChange);
    EXPECT_TRUE(view->onOpenLink);  // the host's link handler stays
    EXPECT_FALSE(view->scrollsWithEnclosingView);
    EXPECT_EQ(view->frameSize, (ViewportSize{800, 600}));

    main.run(pool->prerender({pooledPage(2)}));  // takes the idle view
    const auto second = scripted(main.run(pool->view(pooledPage(3))));
    const auto third = scripted(main.run(pool->view(pooledPage(4))));
    pool->recycle(second);
    pool->recycle(third);  // one prerendered and one idle: full
    EXPECT_EQ(pool->idle().size(), 1u);
    EXPECT_EQ(pool->idle()[0], second);
    // The view that found no room was emptied before it was dropped, so it no longer shows page 4.
    EXPECT_EQ(third->resets, 1);
    EXPECT_EQ(third->renderedFingerprint(), std::nullopt);
}

TEST_F(MailWebViewPoolTest, PrerenderingKeepsTheFirstDocumentsLoadsEachOnceAndFreesTheRest) {
    const auto pool = makePool(3);
    // The list is cut to the capacity before repeats are removed: of 1, 2, 1, 4 the first three
    // stay, the second 1 adds nothing, and 4 is not loaded although a place is free.
    main.run(pool->prerender({pooledPage(1), pooledPage(2), pooledPage(1), pooledPage(4)}));
    EXPECT_EQ(pool->prerenderedFingerprints(), (Fingerprints{1, 2}));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->loads, Fingerprints{1});
    EXPECT_EQ(made[1]->loads, Fingerprints{2});

    // The view of 1 is no longer wanted: emptied and reused for 3; 2 stays without a reload.
    main.run(pool->prerender({pooledPage(2), pooledPage(3), pooledPage(5), pooledPage(6)}));
    EXPECT_EQ(pool->prerenderedFingerprints(), (Fingerprints{2, 3, 5}));
    EXPECT_EQ(made[0]->loads, (Fingerprints{1, 3}));
    EXPECT_EQ(made[0]->resets, 1);
    EXPECT_EQ(made[1]->loads, Fingerprints{2});
    // Page 3 took the only freed view, so page 5 needed a third one. Page 6 lies past the
    // capacity.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2]->loads, Fingerprints{5});

    // An empty list frees every prerendered view. They become idle, and being emptied adds nothing
    // to their loads.
    main.run(pool->prerender({}));
    EXPECT_TRUE(pool->prerenderedFingerprints().empty());
    EXPECT_EQ(pool->idle().size(), 3u);
    for (const auto& view : made) {
        EXPECT_EQ(view->renderedFingerprint(), std::nullopt);
        EXPECT_LE(view->loads.size(), 2u);
    }
}

TEST_F(MailWebViewPoolTest, AFailedPrerenderRecyclesItsViewAndGoesOn) {
    scripts = {{LoadOutcome::fail}};
    const auto pool = makePool(3);
    main.run(pool->prerender({pooledPage(1), pooledPage(2)}));
    ASSERT_EQ(made.size(), 1u);
    // The view that failed on page 1 was recycled within the same call and then took page 2, so a
    // single view was enough.
    EXPECT_EQ(made[0]->loads, (Fingerprints{1, 2}));
    EXPECT_EQ(pool->prerenderedFingerprints(), Fingerprints{2});
    EXPECT_TRUE(pool->idle().empty());

    // A later ask for the failed document loads it on demand.
    EXPECT_EQ(main.run(pool->view(pooledPage(1)))->renderedFingerprint(), 1);
}

TEST_F(MailWebViewPoolTest, ASupersededPrerenderLeavesItsViewToTheNewerDocument) {
    scripts = {{LoadOutcome::hold}};
    const auto pool = makePool(1);
    spawn(pool->prerender({pooledPage(1)}));
    main.runUntilIdle();
    ASSERT_TRUE(made[0]->isLoading());

    // Emptied while loading, then listed for 2 before the first load learns it was superseded.
    spawn(pool->prerender({}));
    // With room for one view, page 2 must take the view that the empty list just freed. When the
    // first prerender then resumes with its superseded load, it must leave the entry alone, as it
    // now belongs to page 2.
    spawn(pool->prerender({pooledPage(2)}));
    main.runUntilIdle();
    EXPECT_EQ(pool->prerenderedFingerprints(), Fingerprints{2});
    EXPECT_EQ(made[0]->renderedFingerprint(), 2);
    EXPECT_EQ(main.run(pool->view(pooledPage(2))), made[0]);
    EXPECT_EQ(made[0]->loads, (Fingerprints{1, 2}));
}

TEST_F(MailWebViewPoolTest, APrerenderedViewStillLoadingIsHandedOutOnlyOnceItsLoadHasFinished) {
    const struct {
        const char* name;
        bool loadsWell;
        Fingerprints loads;  // of the prerendered view
    } cases[] = {
        {"the load finishes: no second load", true, {1}},
        {"the load fails: loaded again as a miss", false, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        // Only the first load is held. In the failing case the second load of the same view runs
        // past the script and succeeds.
        scripts = {{LoadOutcome::hold}};
        const auto pool = makePool(3);
        spawn(pool->prerender({pooledPage(1)}));
        main.runUntilIdle();
        ASSERT_EQ(made.size(), 1u);
        ASSERT_TRUE(made[0]->isLoading());

        std::shared_ptr<MailWebViewing> handed;
        // The pool and the result are parameters, not captures: the lambda object is gone at the
        // end of this statement, while the coroutine frame keeps its own parameters. The result is
        // a reference, so the variable must outlive the loop turns below.
        spawn([](std::shared_ptr<MailWebViewPool> pool, std::shared_ptr<MailWebViewing>& handed) -> asio::awaitable<void> {
            handed = co_await pool->view(pooledPage(1));
        }(pool, handed));
        main.runUntilIdle();
        EXPECT_EQ(handed, nullptr);
        // The waiting request has already claimed the view, so it no longer counts as prerendered,
        // even though nothing has been handed out yet.
        EXPECT_TRUE(pool->prerenderedFingerprints().empty());

        made[0]->finishHeld(c.loadsWell);
        main.runUntilIdle();
        EXPECT_EQ(handed, made[0]);
        EXPECT_EQ(made[0]->loads, c.loads);
        EXPECT_EQ(made.size(), 1u);
        EXPECT_TRUE(pool->idle().empty());
        EXPECT_TRUE(pool->prerenderedFingerprints().empty());
    }
}

TEST_F(MailWebViewPoolTest, ACallerThatStopsWaitingForAPrerenderLeavesTheViewToComeBack) {
    scripts = {{LoadOutcome::hold}};
    const auto pool = makePool(3);
    spawn(pool->prerender({pooledPage(1)}));
    main.runUntilIdle();

    asio::cancellation_signal stop;
    // Stays null unless the request ends with an exception, which is how the cancellation shows
    // below.
    std::exception_ptr outcome;
    asio::co_spawn(main.executor(), pool->view(pooledPage(1)),
                   asio::bind_cancellation_slot(stop.slot(), [&outcome](std::exception_ptr error, auto) {
                       outcome = error;
                   }));
    // Lets the request reach its wait for the held load, so that the signal interrupts a waiting
    // coroutine.
    main.runUntilIdle();
    // A coroutine started with co_spawn reacts only to terminal cancellation by default.
    stop.emit(asio::cancellation_type::terminal);
    main.runUntilIdle();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(pool->idle().empty());  // still loading, and nobody's

    made[0]->finishHeld(true);
    main.runUntilIdle();
    // The load succeeded, but nobody waits for the page any more, so the view is emptied and
    // becomes idle.
    ASSERT_EQ(pool->idle().size(), 1u);
    EXPECT_EQ(pool->idle()[0], made[0]);
    EXPECT_EQ(made[0]->renderedFingerprint(), std::nullopt);
}

TEST_F(MailWebViewPoolTest, TheViewportSizeReachesIdleViewsOnly) {
    const auto pool = makePool(3);
    main.run(pool->warmUp());
    main.run(pool->prerender({pooledPage(1)}));
    const auto inUse = scripted(main.run(pool->view(pooledPage(2))));
    // Of the three warm views, one holds page 1 and one was handed out for page 2.
    ASSERT_EQ(pool->idle().size(), 1u);

    pool->setViewportSize({1024, 700});
    EXPECT_EQ(pool->viewportSize(), (ViewportSize{1024, 700}));
    EXPECT_EQ(scripted(pool->idle()[0])->frameSize, (ViewportSize{1024, 700}));
    // Besides the view in use, this covers the prerendered one: its page was laid out at the old
    // size and keeps it.
    for (const auto& view : made) {
        if (view != pool->idle()[0]) {
            EXPECT_EQ(view->frameSize, (ViewportSize{800, 600}));
        }
    }
    EXPECT_EQ(inUse->frameSize, (ViewportSize{800, 600}));
}

}  // namespace
}  // namespace velmo
