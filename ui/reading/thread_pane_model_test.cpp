/*
 * Drives a ThreadPaneModel through its public members, with no real source, clock or composer
 * behind it. The fixture opens a thread, the scripted source keeps the sending end of the stream
 * it hands out, and a test yields details into it and runs the main executor until idle before it
 * looks at the observables. Delays pass only when a test advances the virtual clock, so limits
 * such as 299 against 300 milliseconds can be checked exactly. The message builder is wrapped to
 * count its calls, which makes the reuse of built messages visible.
 */
#include "ui/reading/thread_pane_model.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/reading/scripted_pane_actions_fixture.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

// Hands out one detail stream per thread and lets the test feed it; counts body requests.
class PaneTestSource final : public EmptyInboxSource {
public:
    // Appends a sending end per call, so the length of a thread's list tells how often that thread
    // was followed and its last entry is the newest stream.
    InboxStream<ThreadDetail> thread(ThreadID thread) override {
        auto made = InboxStream<ThreadDetail>::make();
        feeds[thread.threadID].push_back(std::move(made.second));
        return std::move(made.first);
    }
    // The body of an awaitable runs only once it is awaited or spawned, so a request is recorded
    // when the executor runs and tests must run it before they read the list.
    asio::awaitable<void> retryBody(std::string messageID, ThreadID) override {
        bodyRequests.push_back(std::move(messageID));
        co_return;
    }

    // Sending ends stay here after the pane closes or switches threads, which lets a test yield a
    // detail that arrives too late.
    std::map<std::string, std::vector<InboxStream<ThreadDetail>::Continuation>> feeds;
    std::vector<std::string> bodyRequests;
};

ThreadSummary summary(const std::string& id, std::string subject = "Plans") {
    ThreadSummary made;
    made.id = ThreadID{"acct", id};
    made.subject = std::move(subject);
    return made;
}

// The date starts from a fixed point instead of the current time, so equal arguments give equal
// summaries and a repeated detail can count as unchanged.
MessageSummary paneMessage(const std::string& id, MessageBodyState state = MessageBodyState::loaded, int minute = 0) {
    MessageSummary made;
    made.id = id;
    made.from = Participant{"Ada", "ada@example.com"};
    made.to = {Participant{"Bo", "bo@example.com"}};
    made.date = std::chrono::system_clock::time_point(std::chrono::hours(490000) + std::chrono::hours(minute));
    made.bodyState = state;
    return made;
}

// Plain text only, so a message with this content adds nothing to the documents the pane waits
// for; the HTML that `page` makes does.
MessageContent text(std::string body) { return MessageContent{std::nullopt, std::move(body)}; }
MessageContent page(std::string html) { return MessageContent{std::move(html), std::string()}; }

ThreadDetail detail(const std::string& thread, std::vector<MessageSummary> messages,
                    std::map<std::string, MessageContent> bodies = {}) {
    return ThreadDetail{ThreadID{"acct", thread}, std::move(messages), std::move(bodies), {}};
}

// How often an observed property told its observers.
template <class T>
struct Told {
    // Counting starts at construction, so changes made earlier are left out. The observer holds a
    // pointer to this object, which therefore has to stay where it was built; the subscription is
    // declared last so that it ends before the count does.
    explicit Told(Observable<T>& property) : subscription(property.subscribe([this] { ++count; })) {}
    int count = 0;
    Subscription subscription;
};

class ThreadPaneModelTest : public ::testing::Test {
protected:
    ThreadPaneModelTest() {
        pane->bodyLoadingWait = time.sleep();
        pane->hintWait = time.sleep();
        // Counts the build and then returns the real rule's result, so the messages are the same
        // as without the counter.
        pane->buildMessage = [this](auto&&... inputs) {
            ++builds;
            return ThreadMessageRule::message(inputs...);
        };
    }
    // Closes the thread and drains the executor while the clock, source and executor still exist,
    // so stopped tasks can finish. It uses `pane` without a check, so a test that resets the pane
    // must put one back.
    ~ThreadPaneModelTest() override {
        pane->open(std::nullopt);
        main.runUntilIdle();
    }

    // Yields into the newest stream of the thread and lets the model take the detail in. The
    // thread must have been opened before, since `at` throws for one that was never followed.
    void feed(const std::string& thread, const ThreadDetail& value) {
        source->feeds.at(thread).back().yield(value);
        main.runUntilIdle();
    }
    void open(const std::string& thread) {
        pane->open(summary(thread));
        main.runUntilIdle();
    }

    // The order of these members matters: the clock is built on the executor's context, and the
    // pane takes the source, the performer, the clock and the executor, so it has to come after
    // them.
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::shared_ptr<PaneTestSource> source = std::make_shared<PaneTestSource>();
    std::shared_ptr<ScriptedPaneActions> performer = std::make_shared<ScriptedPaneActions>();
    std::shared_ptr<ThreadPaneModel> pane = ThreadPaneModel::make(source, performer, *Calendar::gregorian("UTC"),
                                                                  *Locale::named("en-US"), time.clock(),
                                                                  main.executor());
    int builds = 0;
};

const ThreadDetail kThreeMessages = detail("a", {paneMessage("m1"), paneMessage("m2"), paneMessage("m3")},
                                           {{"m1", text("One")}, {"m2", text("Two")}, {"m3", text("Three")}});

TEST_F(ThreadPaneModelTest, OpeningTheSameThreadChangesOnlyItsSummary) {
    int opened = 0;
    pane->onOpen = [&](const ThreadSummary&) { ++opened; };
    open("a");
    feed("a", kThreeMessages);
    pane->toggleFullText("m2");
    pane->revealMessage(0);
    Told messagesTold(pane->messages);
    Told threadTold(pane->thread);

    // The id is the same and only the subject differs, so this has to count as an update of the
    // open thread, not as a new opening that would drop the reader's choices.
    pane->open(summary("a", "Plans, renamed"));
    main.runUntilIdle();

    EXPECT_EQ(threadTold.count, 1);
    EXPECT_EQ(pane->thread.get()->subject, "Plans, renamed");
    EXPECT_EQ(messagesTold.count, 0);
    EXPECT_EQ(pane->messages->size(), 3U);
    EXPECT_EQ(pane->showsFullText.get(), std::set<std::string>{"m2"});
    EXPECT_TRUE(pane->scrollRequest.get());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(source->feeds.at("a").size(), 1U) << "the same stream is followed";
    // Yields into the stream from the first opening; the drop from three messages to one shows
    // that it is still connected.
    feed("a", detail("a", {paneMessage("m1")}, {{"m1", text("One")}}));
    EXPECT_EQ(pane->messages->size(), 1U);
}

TEST_F(ThreadPaneModelTest, ClosingClearsEveryChoiceAndStopsTheStream) {
    int opened = 0;
    pane->onOpen = [&](const ThreadSummary&) { ++opened; };
    open("a");
    feed("a", kThreeMessages);
    pane->toggleFullText("m1");
    pane->toggleRecipients("m2");
    pane->showEarlier();
    pane->revealMessage(1);
    pane->hint(ThreadPaneAction::next);
    // Set directly because no document renders in this test, yet closing has to clear this map
    // too.
    pane->documentTracking.set({{"m1", TrackingReport(1, 2)}});

    pane->open(std::nullopt);
    main.runUntilIdle();

    // Still one: closing goes through `open` as well but does not call `onOpen`.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(pane->thread.get());
    EXPECT_TRUE(pane->messages->empty());
    EXPECT_TRUE(pane->items->empty());
    EXPECT_FALSE(pane->hasDetail.get());
    EXPECT_EQ(pane->folding.get(), ThreadFolding{});
    EXPECT_FALSE(pane->scrollRequest.get());
    EXPECT_TRUE(pane->showsFullText->empty());
    EXPECT_TRUE(pane->showsRecipients->empty());
    EXPECT_TRUE(pane->documentTracking->empty());
    EXPECT_FALSE(pane->hintedAction.get());
    EXPECT_TRUE(pane->prepared.empty());
    EXPECT_FALSE(pane->task.get());
    // The source still holds the sending end, so this is a detail arriving after the close; it
    // must not fill the pane again.
    source->feeds.at("a").back().yield(kThreeMessages);
    main.runUntilIdle();
    EXPECT_TRUE(pane->messages->empty());
}

TEST_F(ThreadPaneModelTest, ScrollSerialsAndImagePermissionsOutliveTheThread) {
    open("a");
    feed("a", kThreeMessages);
    pane->imagePermissions.set(RemoteImagePermissions({"m1"}, {"Ada@Example.com"}));
    pane->revealMessage(2);
    // Asking for the same message again raises the serial from 1 to 2, so the new request differs
    // from the old one and the pane can scroll again.
    pane->revealMessage(2);
    EXPECT_EQ(pane->scrollRequest.get(), (ThreadPaneModel::ScrollRequest{"m3", 2}));
    pane->revealMessage(3);  // past the end
    pane->revealMessage(-1);
    // Valid indexes for three messages are 0 to 2, so 3 and -1 made no request and used up no
    // serial.
    EXPECT_EQ(pane->scrollSerial.get(), 2);

    open("b");
    feed("b", detail("b", {paneMessage("n1")}, {{"n1", text("Hi")}}));
    pane->revealMessage(0);

    // The serial goes on from 2 to 3 in the new thread. Starting again at 1 could make a new
    // request equal to an earlier one.
    EXPECT_EQ(pane->scrollRequest.get(), (ThreadPaneModel::ScrollRequest{"n1", 3}));
    // The sender was given in mixed case and is equal to its lower-case form, so the case of an
    // address makes no difference here.
    EXPECT_EQ(pane->imagePermissions.get(), RemoteImagePermissions({"m1"}, {"ada@example.com"}));
}

TEST_F(ThreadPaneModelTest, ADetailRebuildsOnlyTheMessagesWhoseInputsChanged) {
    open("a");
    feed("a", kThreeMessages);
    EXPECT_EQ(builds, 3);
    const auto first = pane->messages.get();

    Told messagesTold(pane->messages);
    Told itemsTold(pane->items);
    // The same detail again: nothing is built and no observer is told, so the views have no reason
    // to redraw.
    feed("a", kThreeMessages);
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(pane->messages.get(), first);
    EXPECT_EQ(messagesTold.count, 0);
    EXPECT_EQ(itemsTold.count, 0);

    auto changed = kThreeMessages;
    changed.bodies["m2"] = text("Two, edited");
    feed("a", changed);
    // Three first builds plus one for the edited m2; m1 and m3 are reused.
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(pane->messages.get()[0], first[0]);
    EXPECT_EQ(pane->messages.get()[2], first[2]);
    EXPECT_NE(pane->messages.get()[1], first[1]);

    auto inserted = changed;
    inserted.messages.insert(inserted.messages.begin(), paneMessage("m0"));
    inserted.bodies["m0"] = text("Zero");
    feed("a", inserted);
    // Four builds so far, one for the new m0, and three because m1, m2 and m3 go from positions 1,
    // 2 and 3 to 2, 3 and 4, which makes eight.
    EXPECT_EQ(builds, 8) << "every old message moved down one place";
    EXPECT_EQ(pane->prepared.size(), 4U);
    EXPECT_EQ(pane->messages.get()[1].position, 2);
}

TEST_F(ThreadPaneModelTest, ABodylessMessageThatStopsBeingLastLosesTheSnippetPreview) {
    // Opens the pane directly because the fixture's `open` makes a summary without setting a
    // snippet, and this test depends on one.
    pane->open([] {
        auto made = summary("a");
        made.snippet = "See you at noon";
        return made;
    }());
    main.runUntilIdle();
    feed("a", detail("a", {paneMessage("m1", MessageBodyState::none)}));
    EXPECT_EQ(pane->messages.get()[0].preview, "See you at noon");

    const auto two = detail("a", {paneMessage("m1", MessageBodyState::none), paneMessage("m2", MessageBodyState::none)});
    feed("a", two);
    // Nothing in m1's own summary or content changed. It is rebuilt because it is no longer the
    // last message; reusing it would show the snippet twice.
    EXPECT_EQ(pane->messages.get()[0].preview, "");
    EXPECT_EQ(pane->messages.get()[1].preview, "See you at noon");
    // Compares the step-by-step result with a build of the whole detail from scratch, so reuse
    // must not leave any difference behind.
    EXPECT_EQ(pane->messages.get(), ThreadMessageRule::messages(two, "Plans", "See you at noon"));
}

TEST_F(ThreadPaneModelTest, ALateDetailOfThePreviousThreadChangesNothing) {
    open("a");
    open("b");
    feed("b", detail("b", {paneMessage("n1")}, {{"n1", text("Hi")}}));
    const auto shown = pane->messages.get();
    Told messagesTold(pane->messages);

    // The late detail is tried by two routes: through the stream of the thread that was left, and
    // below by calling `apply` directly, where only the thread id in the detail can tell that it
    // does not belong to b.
    source->feeds.at("a").back().yield(kThreeMessages);
    main.runUntilIdle();
    pane->apply(kThreeMessages);

    EXPECT_EQ(pane->messages.get(), shown);
    EXPECT_EQ(messagesTold.count, 0);
    EXPECT_EQ(pane->thread.get()->id.threadID, "b");
}

TEST_F(ThreadPaneModelTest, TheBodyIndicatorShowsOnlyAfterThreeTenthsOfASecond) {
    open("a");
    feed("a", detail("a", {paneMessage("m1", MessageBodyState::loading)}));
    time.advance(std::chrono::milliseconds(299));
    // The body arrives one millisecond before the 300 millisecond delay ends, so the pending wait
    // must be dropped. The full second that follows would otherwise bring the indicator up.
    feed("a", detail("a", {paneMessage("m1")}, {{"m1", text("Quick")}}));
    time.advance(std::chrono::seconds(1));
    EXPECT_FALSE(pane->showsBodyLoading.get()) << "a body within 0.3 s never shows it";

    // A new wait starts from zero here: 299 milliseconds are not enough, and one more reaches 300.
    feed("a", detail("a", {paneMessage("m1"), paneMessage("m2", MessageBodyState::loading)}, {{"m1", text("Quick")}}));
    time.advance(std::chrono::milliseconds(299));
    EXPECT_FALSE(pane->showsBodyLoading.get());
    time.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(pane->showsBodyLoading.get());
    // A further detail that is still loading must neither hide the indicator nor start the delay
    // over.
    feed("a", detail("a", {paneMessage("m1"), paneMessage("m2", MessageBodyState::loading)}, {{"m1", text("Quick")}}));
    EXPECT_TRUE(pane->showsBodyLoading.get());
    // A failed body counts as settled just like a loaded one, so the indicator goes away.
    feed("a", detail("a", {paneMessage("m1"), paneMessage("m2", MessageBodyState::failed)}, {{"m1", text("Quick")}}));
    EXPECT_FALSE(pane->showsBodyLoading.get());
}

TEST_F(ThreadPaneModelTest, RetryingABodyAsksTheSourceOnceAndEndsWithTheNextSettledDetail) {
    pane->retryBody("m2");  // nothing open
    open("a");
    const auto failed = detail("a", {paneMessage("m1"), paneMessage("m2", MessageBodyState::failed)}, {{"m1", text("One")}});
    feed("a", failed);
    pane->retryBody("m2");
    // The first retry is still pending, so this one is ignored. The single recorded request also
    // shows that the retry made before any thread was open asked for nothing.
    pane->retryBody("m2");
    main.runUntilIdle();
    EXPECT_EQ(source->bodyRequests, std::vector<std::string>{"m2"});
    EXPECT_EQ(pane->retrying.get(), std::set<std::string>{"m2"});

    // Loading is not an outcome yet, so m2 stays marked as retrying; the failed detail further
    // down ends the retry, even though it equals the one before it.
    feed("a", detail("a", {paneMessage("m1"), paneMessage("m2", MessageBodyState::loading)}, {{"m1", text("One")}}));
    EXPECT_EQ(pane->retrying.get(), std::set<std::string>{"m2"});
    time.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(pane->showsBodyLoading.get());
    feed("a", failed);
    EXPECT_TRUE(pane->retrying->empty());
    EXPECT_FALSE(pane->showsBodyLoading.get());
}

TEST_F(ThreadPaneModelTest, ShownIsReportedOnceEveryOpenDocumentRendered) {
    std::vector<std::pair<int, int>> shown;
    pane->onShown = [&](const ThreadSummary&, int messages, int documents) { shown.emplace_back(messages, documents); };
    open("a");
    feed("a", kThreeMessages);
    // Plain-text messages leave no document to wait for, so the first detail alone reports three
    // messages and zero documents.
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{3, 0}}));

    // The reader opened the earlier, unread document before the first detail came.
    open("b");
    pane->folding.set(ThreadFolding{false, {"d1"}, {}});
    auto first = paneMessage("d1");
    first.isUnread = true;
    feed("b", detail("b", {first, paneMessage("d2")}, {{"d1", page("<p>One</p>")}, {"d2", page("<p>Two</p>")}}));
    ASSERT_EQ(pane->awaitedDocuments, (std::set<std::string>{"d1", "d2"}));
    pane->documentDidRender("d1");
    // An id that is not awaited changes nothing: d2 is still missing, so the count of reports
    // stays at one.
    pane->documentDidRender("elsewhere");
    EXPECT_EQ(shown.size(), 1U);
    pane->documentDidRender("d2");
    // Nothing is awaited any more, so rendering the same document again must not report the thread
    // a second time.
    pane->documentDidRender("d2");
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{3, 0}, {2, 2}}));
}

TEST_F(ThreadPaneModelTest, FullTextTogglesBetweenOwnAndFullBlocks) {
    open("a");
    // The reply is followed by a quoted message, so the text the sender wrote and the full text
    // differ and there is something to toggle.
    const std::string body = "Sounds good.\n\nOn Mon, Bo wrote:\n> Shall we meet?";
    feed("a", detail("a", {paneMessage("m1"), paneMessage("m2", MessageBodyState::loading)}, {{"m1", text(body)}}));
    const ThreadMessage& shown = pane->messages.get()[0];
    const auto own = pane->blocks(shown);
    ASSERT_TRUE(std::get<ThreadMessage::Conversation>(shown.content).full);
    pane->toggleFullText("m1");
    EXPECT_NE(pane->blocks(shown), own);
    pane->toggleFullText("m1");
    EXPECT_EQ(pane->blocks(shown), own);
    EXPECT_TRUE(pane->showsFullText->empty());
    // The second message is still loading, so it has no blocks to draw.
    EXPECT_TRUE(pane->blocks(pane->messages.get()[1]).empty());
}

// The name serves as the attachment id as well, so files of one message need different names to be
// told apart.
AttachmentSummary paneFile(const std::string& messageID, const std::string& name) {
    AttachmentSummary made;
    made.messageID = messageID;
    made.filename = name;
    made.attachmentID = name;
    return made;
}

TEST_F(ThreadPaneModelTest, ActionsGoToTheSaveHandlerTheHostOrThePerformer) {
    std::vector<ThreadPaneAction> hosted;
    std::vector<std::pair<std::size_t, std::optional<std::string>>> saved;
    pane->perform(ThreadPaneAction::reply, std::nullopt);  // nothing open
    open("a");
    auto withFiles = kThreeMessages;
    // The file of m3 is listed before that of m1 on purpose, so that the order check below cannot
    // pass by keeping the order of the detail.
    withFiles.attachments = {paneFile("m3", "b.pdf"), paneFile("m1", "a.pdf")};
    feed("a", withFiles);
    pane->hostActions.set({ThreadPaneAction::archive, ThreadPaneAction::trash});
    pane->performHostAction = [&](ThreadPaneAction action) { hosted.push_back(action); };

    // Archive is among the host's actions, so the host gets it and the performer does not; reply
    // and the receipt are not, and go to the performer with the thread's id.
    pane->perform(ThreadPaneAction::archive, std::nullopt);
    pane->perform(ThreadPaneAction::reply, std::nullopt);
    pane->perform(ThreadPaneAction::sendReadReceipt, "m2");
    main.runUntilIdle();
    EXPECT_EQ(hosted, std::vector<ThreadPaneAction>{ThreadPaneAction::archive});
    EXPECT_EQ(performer->calls,
              (std::vector<ScriptedPaneActions::Call>{{ThreadPaneAction::reply, ThreadID{"acct", "a"}, std::nullopt},
                                                    {ThreadPaneAction::sendReadReceipt, ThreadID{"acct", "a"}, "m2"}}));

    // Without a save handler the download cannot be performed, even though m1 has a file, and
    // trying it shows the hint instead.
    EXPECT_FALSE(pane->canPerform(ThreadPaneAction::downloadAttachments));
    pane->perform(ThreadPaneAction::downloadAttachments, "m1");
    EXPECT_EQ(pane->hintedAction.get(), ThreadPaneAction::downloadAttachments);

    pane->saveFiles = [&](std::vector<AttachmentSummary> files, std::optional<std::string> id) {
        saved.emplace_back(files.size(), id);
        if (!id) {
            EXPECT_EQ(files.front().filename, "a.pdf") << "in message order";
        }
    };
    EXPECT_TRUE(pane->canPerform(ThreadPaneAction::downloadAttachments));
    pane->clearHint();
    // A message without files neither calls the handler nor shows a hint, so the first saved entry
    // belongs to m3.
    pane->perform(ThreadPaneAction::downloadAttachments, "m2");  // no files
    pane->perform(ThreadPaneAction::downloadAttachments, "m3");
    // No message id means the files of the whole thread: two here, against one for m3.
    pane->perform(ThreadPaneAction::downloadAttachments, std::nullopt);
    EXPECT_FALSE(pane->hintedAction.get());
    EXPECT_EQ(saved, (std::vector<std::pair<std::size_t, std::optional<std::string>>>{{1, "m3"}, {2, std::nullopt}}));
    EXPECT_EQ(performer->calls.size(), 2U);
}

TEST_F(ThreadPaneModelTest, AnUntakenActionIsHintedForTwoSecondsFromTheLatestHint) {
    open("a");
    pane->perform(ThreadPaneAction::next, std::nullopt);
    EXPECT_EQ(pane->hintedAction.get(), ThreadPaneAction::next);
    time.advance(std::chrono::milliseconds(1500));
    pane->perform(ThreadPaneAction::archive, std::nullopt);  // no host: hinted too
    // The second hint came at 1500 milliseconds, so it lasts until 3500. The clock now reads 3499,
    // well past 2000 where the first hint would have ended, so the older timer must not clear the
    // newer hint.
    time.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(pane->hintedAction.get(), ThreadPaneAction::archive);
    time.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(pane->hintedAction.get());

    // While hints are held, neither the timer nor `clearHint` removes one; opening another thread
    // still does.
    pane->holdsHints = true;
    pane->hint(ThreadPaneAction::expand);
    time.advance(std::chrono::seconds(3));
    pane->clearHint();
    EXPECT_EQ(pane->hintedAction.get(), ThreadPaneAction::expand);
    open("b");
    EXPECT_FALSE(pane->hintedAction.get());
}

TEST_F(ThreadPaneModelTest, DownloadWithoutAThreadLeavesTheTransfersAlone) {
    // The executor drives the coroutine to its end. With no thread open it gives no path and
    // leaves no transfer entry behind.
    const auto found = main.run(pane->download(paneFile("m1", "a.pdf")));
    EXPECT_FALSE(found);
    EXPECT_TRUE(pane->transfers->transfers().empty());
}

TEST_F(ThreadPaneModelTest, TheTransfersReadThePanesOfflineFlag) {
    EXPECT_FALSE(pane->transfers->isOffline());
    pane->isOffline.set(true);
    EXPECT_TRUE(pane->transfers->isOffline());
    // This second owner keeps the transfers alive after the pane is gone, so the flag can be read
    // without it.
    auto transfers = pane->transfers;
    // Closing first ends the work that the open thread may have started, so that resetting the
    // pointer can really destroy the pane.
    pane->open(std::nullopt);
    pane.reset();
    main.runUntilIdle();
    // The flag was true when the pane went away, so false shows that the transfers read it from
    // the living pane and fall back to online without one.
    EXPECT_FALSE(transfers->isOffline());
    // The fixture's destructor closes the pane through this pointer, so a new one is needed. Its
    // performer is null, which is enough for a pane that is only closed.
    pane = ThreadPaneModel::make(source, nullptr, *Calendar::gregorian("UTC"), *Locale::named("en-US"), time.clock(),
                                 main.executor());
}

}  // namespace
}  // namespace velmo
