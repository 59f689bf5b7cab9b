/*
 * Drives the rewrite tray's model through a scripted engine, a hand-pumped main executor and a
 * virtual clock, so each test decides when a request starts, reports progress and answers. A test
 * opens a context, lets the queued work run, then compares the model's observables with the
 * requests the engine recorded and with what the model handed to its owner's callbacks. Work that
 * `open` or `submit` starts has to be pumped before its outcome can be checked, while the step
 * changes at once. The last test needs none of this and checks how a thread's detail becomes the
 * thread that is sent.
 */
#include "ui/writinghelp/writing_help_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/writinghelp/assist_thread_detail.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using HelpPhase = WritingHelpModel::Phase;
using HelpStep = WritingHelpModel::Step;
using HelpContext = WritingHelpModel::Context;
using Request = std::variant<RewriteRequest, DraftRequest, PolishRequest>;

// Answers every request after `delay` of test time, with the next scripted answer of its kind
// (else a default one), and keeps each request and its progress callback.
class ScriptedEngine final : public WritingHelpEngine {
public:
    // The sleep comes from the fixture's clock, so a delayed answer waits until a test advances
    // the time.
    explicit ScriptedEngine(Sleep sleep) : sleep_(std::move(sleep)) {}

    // A scripted failure leaves through `begin` before the queue is touched, so the front outcome
    // then stays for the next rewrite.
    asio::awaitable<AssistOutcome<RewriteResult>> rewrite(RewriteRequest request,
                                                          AssistProgressCallback progress) override {
        co_await begin(request, progress);
        // With nothing scripted the answer has three texts, so such a request ends with four rows:
        // these and the notes.
        if (rewrites.empty()) co_return AssistOutcome<RewriteResult>::completed({.alternatives = {"One", "Two", "Three"}});
        auto outcome = std::move(rewrites.front());
        rewrites.pop_front();
        co_return outcome;
    }
    // There is no queue for drafts: the tests judge a draft by the request it recorded, not by its
    // text.
    asio::awaitable<AssistOutcome<DraftResult>> draft(DraftRequest request, AssistProgressCallback progress) override {
        co_await begin(request, progress);
        co_return AssistOutcome<DraftResult>::completed({.text = "Drafted"});
    }
    // The two texts differ so that a test can tell which one the model lists first.
    asio::awaitable<AssistOutcome<PolishResult>> polish(PolishRequest request,
                                                        AssistProgressCallback progress) override {
        co_await begin(request, progress);
        co_return AssistOutcome<PolishResult>::completed({.polished = "Polished words", .asSpoken = "spoken words"});
    }

    // Filled as soon as a request begins, so a request that later fails or goes stale counts too.
    std::vector<Request> requests;
    // Kept after the request has ended, which lets a test send late progress by hand.
    std::vector<AssistProgressCallback> callbacks;
    std::deque<AssistOutcome<RewriteResult>> rewrites;
    std::deque<AssistError> failures;  // thrown first, one per request
    // At zero `begin` does not sleep, and one `settle` carries a request through to its answer.
    Duration delay = milliseconds(0);

private:
    // The order matters: the request is recorded and reported as sent before the sleep, so a test
    // can look at it while the answer is pending, and a scripted failure comes after the sleep,
    // when an answer would have come.
    template <class R>
    asio::awaitable<void> begin(const R& request, const AssistProgressCallback& progress) {
        requests.emplace_back(request);
        callbacks.push_back(progress);
        if (progress) progress(AssistProgress::sent());
        if (delay > Duration::zero()) co_await sleep_(delay);
        if (!failures.empty()) {
            // Copied out first, since `pop_front` destroys the element; popping before the throw
            // lets the next request succeed.
            AssistError failure = failures.front();
            failures.pop_front();
            throw failure;
        }
    }
    Sleep sleep_;
};

// The base fixture supplies the `store` that the notes are kept in. Each test gets its own model,
// wired to plain members that it can change or read.
class WritingHelpModelTest : public NoteRowsTest {
protected:
    // The callbacks capture `this` and read the members at each call, so a test may change
    // `available` or `acknowledged` at any point. `acknowledge` appends to the list that
    // `hasAcknowledged` searches, so a confirmed disclosure counts from the next check on.
    WritingHelpModelTest() {
        model->isAvailable = [this] { return available; };
        model->hasAcknowledged = [this](const std::string& account) {
            return std::find(acknowledged.begin(), acknowledged.end(), account) != acknowledged.end();
        };
        model->acknowledge = [this](const std::string& account) { acknowledged.push_back(account); };
        model->openSettings = [this] { ++settingsOpened; };
        model->onTake = [this](std::string taken) { this->taken.push_back(std::move(taken)); };
        model->announce = [this](const std::string& text) { announced.push_back(text); };
    }
    // The model's reference goes first; then the clock moves five seconds, well past the 100 ms
    // delays used here, and the work this wakes runs out while the executor, clock and engine
    // still exist.
    void TearDown() override {
        model.reset();
        time.advance(std::chrono::seconds(5));
        main.runUntilNoWork();
    }

    // The default account is the one acknowledged from the start, so opening such a context goes
    // straight to the rewrite step.
    static HelpContext draftContext(std::string draft, std::optional<std::string> account = "a1") {
        return HelpContext{.accountID = std::move(account),
                       .thread = std::nullopt,
                       .space = std::nullopt,
                       .accountTitle = "Work",
                       .draft = std::move(draft),
                       .selection = std::nullopt,
                       .isPolish = false};
    }
    // Runs what is ready without moving the clock, so with a delay set a request stays in the
    // writing phase.
    void settle() { main.runUntilIdle(); }
    // Moves the clock by the engine's delay and runs what wakes: any request that began before the
    // call has then waited long enough, a stale one too.
    void answer() {
        time.advance(engine->delay);
        settle();
    }

    bool available = true;
    std::vector<std::string> acknowledged{"a1"};
    int settingsOpened = 0;
    std::vector<std::string> taken;
    std::vector<std::string> announced;

    // The order of these four members is a rule: the clock is built on the executor's context, the
    // engine on the clock's sleep and the model on the engine and executor. They are destroyed in
    // reverse.
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>(time.sleep());
    std::shared_ptr<WritingHelpModel> model =
        WritingHelpModel::make(engine, std::make_shared<StoreWritingNotes>(store), main.executor());
};

// The engine's requests add up over the whole test, so the last count of two is one request from
// the confirmed disclosure and one from the context without an account.
TEST_F(WritingHelpModelTest, OpeningChoosesTheStepAndStartsOnlyWithText) {
    available = false;
    model->open(draftContext("Hello there"));
    settle();
    EXPECT_EQ(model->step.get(), HelpStep::turnedOff);
    EXPECT_TRUE(engine->requests.empty());
    model->submit();
    EXPECT_EQ(settingsOpened, 1);

    available = true;
    // The account has to be forgotten before each opening that should ask; the exact comparison
    // with one "a1" then also shows that confirming records it once.
    acknowledged.clear();
    model->open(draftContext(""));
    EXPECT_EQ(model->step.get(), HelpStep::disclosure);
    model->confirmDisclosure();
    settle();
    EXPECT_EQ(acknowledged, std::vector<std::string>{"a1"});
    EXPECT_EQ(model->step.get(), HelpStep::rewrite);
    EXPECT_TRUE(engine->requests.empty()) << "no text, nothing to send";

    acknowledged.clear();
    model->open(draftContext("Hello there"));
    model->submit();  // Return confirms the disclosure
    settle();
    EXPECT_EQ(acknowledged, std::vector<std::string>{"a1"});
    ASSERT_EQ(engine->requests.size(), 1U);

    acknowledged.clear();
    model->open(draftContext("Hello there", std::nullopt));
    settle();
    EXPECT_EQ(model->step.get(), HelpStep::rewrite) << "a context without an account never asks";
    EXPECT_EQ(engine->requests.size(), 2U);
}

// Two spaces and a line break count as no text. Without alternatives the notes row is the single
// row and holds the highlight, which is why Return goes there.
TEST_F(WritingHelpModelTest, AnEmptyDraftIdlesAndReturnMovesToTheNotes) {
    model->open(draftContext("  \n"));
    settle();
    EXPECT_EQ(model->step.get(), HelpStep::rewrite);
    EXPECT_EQ(model->phase.get(), HelpPhase::idle());
    EXPECT_TRUE(engine->requests.empty());
    EXPECT_EQ(model->rowCount(), 1);
    model->submit();
    EXPECT_EQ(model->step.get(), HelpStep::notes);
    EXPECT_TRUE(model->handleEscape());
    EXPECT_EQ(model->step.get(), HelpStep::rewrite);
    EXPECT_FALSE(model->handleEscape()) << "outside the notes the composer closes the tray";
}

// Each case names the one request that a context and an instruction must lead to, compared field
// by field, so a missing draft or selection matters as much as a wrong one.
TEST_F(WritingHelpModelTest, TheRequestFollowsTextInstructionAndPolish) {
    struct Case {
        const char* name;
        HelpContext context;
        std::string instruction;
        Request expected;
        std::optional<std::string> label;  // of the first alternative
    };
    HelpContext polish = draftContext("Dear Ann,\nsee you soon\nBest");
    polish.selection = "see you soon";
    polish.isPolish = true;
    // The draft differs from the passage by outer whitespace alone. It adds nothing around the
    // passage, so the expected request leaves it out.
    HelpContext onlyPassage = draftContext(" see you soon \n");
    onlyPassage.selection = "see you soon";
    onlyPassage.isPolish = true;
    // The first case also shows trimming: " ask for the invoice " goes out without its outer
    // spaces, and a draft of three spaces goes out as none.
    const std::vector<Case> cases{
        {"spaces and an instruction draft a mail", draftContext("   "), " ask for the invoice ",
         DraftRequest{.instruction = "ask for the invoice", .currentDraft = std::nullopt, .accountID = "a1"},
         std::nullopt},
        {"words and an instruction rewrite with it", draftContext("Hi Ann"), "shorter",
         RewriteRequest{.draft = "Hi Ann", .instruction = "shorter", .accountID = "a1"}, std::nullopt},
        {"a polish sends the draft around the passage", polish, "",
         PolishRequest{.transcript = "see you soon", .draft = polish.draft, .accountID = "a1"}, "Polished"},
        {"a polish of the passage alone sends no draft", onlyPassage, "",
         PolishRequest{.transcript = "see you soon", .draft = std::nullopt, .accountID = "a1"}, "Polished"},
        {"a polish with an instruction rewrites the passage", polish, "warmer",
         RewriteRequest{.draft = polish.draft, .selection = "see you soon", .instruction = "warmer", .accountID = "a1"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->requests.clear();
        model->open(c.context);
        settle();
        if (!c.instruction.empty()) {
            // Opening on a text already sent a request without an instruction. It is dropped here
            // so that the count of one below belongs to the instruction's request.
            engine->requests.clear();
            model->instruction.set(c.instruction);
            model->submit();
            settle();
        }
        ASSERT_EQ(engine->requests.size(), 1U);
        EXPECT_EQ(engine->requests.front(), c.expected);
        // A polish that was given an instruction becomes a rewrite, so its answers lose the polish
        // labels.
        EXPECT_EQ(model->polishLabel(false), c.label);
    }
    // The polish's answer: polished first, then as spoken.
    model->open(polish);
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::alternatives({"Polished words", "spoken words"}));
    EXPECT_EQ(model->polishLabel(true), "As spoken");
}

// Return depends on what changed since the last request: "shorter" differs from the instruction
// sent on opening, so it runs again; with the field unchanged, the same key takes the highlighted
// row.
TEST_F(WritingHelpModelTest, ReturnRunsANewInstructionTakesOrMovesOn) {
    model->open(draftContext("Hi Ann"));
    settle();
    ASSERT_EQ(model->alternatives().size(), 3U);
    model->instruction.set("shorter");
    model->submit();
    settle();
    ASSERT_EQ(engine->requests.size(), 2U) << "a new instruction runs again instead of taking";
    EXPECT_TRUE(taken.empty());
    // From row 0 to row 1, the second of the three default texts.
    model->moveHighlight(1);
    model->submit();
    EXPECT_EQ(taken, std::vector<std::string>{"Two"});

    // Return while writing goes to the notes; the answer still lands.
    engine->delay = milliseconds(100);
    model->open(draftContext("Hi Ann"));
    settle();
    EXPECT_TRUE(model->phase->isWriting());
    model->submit();
    EXPECT_EQ(model->step.get(), HelpStep::notes);
    answer();
    EXPECT_EQ(model->phase.get(), HelpPhase::alternatives({"One", "Two", "Three"}));
    EXPECT_TRUE(model->handleEscape());
    EXPECT_EQ(model->step.get(), HelpStep::rewrite);
}

// Return after a failure with an emptied field sends "shorter" once more, so the third request
// repeats the second.
TEST_F(WritingHelpModelTest, FailuresRetryWithTheSentInstructionAndTooLongSendsTheLatestFive) {
    model->open(draftContext("Hi Ann"));
    settle();
    // Queued after the first request has settled, so that it hits the one with the instruction.
    engine->failures.push_back(AssistError(AssistError::Case::overloaded));
    model->instruction.set("shorter");
    model->submit();
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::failed(AssistError(AssistError::Case::overloaded)));
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), WritingHelpWording::failureText(AssistError(AssistError::Case::overloaded)));
    model->instruction.set("");
    model->submit();
    settle();
    ASSERT_EQ(engine->requests.size(), 3U);
    EXPECT_EQ(std::get<RewriteRequest>(engine->requests.back()).instruction, "shorter");

    engine->rewrites.push_back(AssistOutcome<RewriteResult>::inputTooLong({}));
    model->open(draftContext("Hi Ann"));
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::tooLong());
    model->sendLatestFive();
    settle();
    EXPECT_EQ(std::get<RewriteRequest>(engine->requests.back()).threadScope, AssistThreadScope::latest(5));
    // The narrowed scope lasts for one session: opening again puts it back to the whole thread,
    // before any work is pumped.
    model->open(draftContext("Hi Ann"));
    EXPECT_EQ(model->scope.get(), AssistThreadScope::all());

    // A cancelled request shows and says nothing.
    const std::size_t said = announced.size();
    engine->failures.push_back(AssistError(AssistError::Case::cancelled));
    model->open(draftContext("Hi Ann"));
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::idle());
    EXPECT_EQ(announced.size(), said);
}

// Without a stored key the tray says where to add one, and Return goes there, rather than
// offering a retry that can never succeed.
TEST_F(WritingHelpModelTest, NotConfiguredAsksForTheKey) {
    // A missing key arrives as an outcome and not as a thrown error, so it goes in the rewrite
    // queue.
    engine->rewrites.push_back(AssistOutcome<RewriteResult>::notConfigured());
    model->open(draftContext("Hi Ann"));
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::needsKey());
    EXPECT_EQ(announced.back(), WritingHelpWording::needsKeyText);
    model->submit();
    EXPECT_EQ(settingsOpened, 1);
    // Still the one request from opening: Return led to the settings instead of asking again.
    EXPECT_EQ(engine->requests.size(), 1U);
}

// Two requests overlap here, and the first one's callback is used after the second has started.
TEST_F(WritingHelpModelTest, StaleProgressAndResultsChangeNothing) {
    engine->delay = milliseconds(100);
    model->open(draftContext("Hi Ann"));
    settle();
    ASSERT_EQ(engine->callbacks.size(), 1U);
    // A copy, since the next request appends to `callbacks` and may move its elements.
    const AssistProgressCallback first = engine->callbacks.front();
    first(AssistProgress::writing(12));
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::writing(12));

    model->instruction.set("shorter");
    // With a new instruction Return replaces the running request; with an unchanged one it would
    // go to the notes.
    model->submit();  // a newer request
    settle();
    first(AssistProgress::writing(40));
    settle();
    // The old request's 40 characters are dropped, and the new one has received none so far.
    EXPECT_EQ(model->phase.get(), HelpPhase::writing(0));
    answer();
    EXPECT_EQ(model->phase.get(), HelpPhase::alternatives({"One", "Two", "Three"}))
        << "only the newer request's answer shows";
    // This is the newest request's own callback, but its answer has landed, so late progress must
    // not bring the writing phase back.
    engine->callbacks.back()(AssistProgress::writing(5));
    settle();
    EXPECT_EQ(model->phase.get(), HelpPhase::alternatives({"One", "Two", "Three"}));
}

// The three scripted answers are used up by the first three openings; the fourth gets the default
// three texts.
TEST_F(WritingHelpModelTest, HighlightAndAnnouncements) {
    engine->rewrites.push_back(AssistOutcome<RewriteResult>::completed({.alternatives = {"Only"}}));
    engine->rewrites.push_back(AssistOutcome<RewriteResult>::completed({.alternatives = {"A", "B"}}));
    engine->rewrites.push_back(AssistOutcome<RewriteResult>::completed({.alternatives = {}}));
    model->open(draftContext("Hi"));
    settle();
    model->open(draftContext("Hi"));
    settle();
    EXPECT_EQ(model->rowCount(), 3) << "two alternatives and the notes";
    // Moves stop at the ends: 0 + 5 lands on the last row, 2, and 2 - 7 lands on 0. Setting row 3
    // directly, just past the end, is ignored and not pulled back to 2.
    model->moveHighlight(5);
    EXPECT_EQ(model->highlight.get(), 2);
    model->moveHighlight(-7);
    EXPECT_EQ(model->highlight.get(), 0);
    model->setHighlight(3);
    EXPECT_EQ(model->highlight.get(), 0);
    model->open(draftContext("Hi"));
    settle();
    EXPECT_EQ(announced, (std::vector<std::string>{"One alternative", "2 alternatives", "0 alternatives"}));
    model->open(draftContext("Hi"));
    settle();
    EXPECT_EQ(announced.back(), "3 alternatives");
}

// The notes open without an acknowledgement, since nothing is sent from there; the disclosure
// comes up on the way to the rewrite step.
TEST_F(WritingHelpModelTest, LeavingTheNotesAsksForTheDisclosureAgain) {
    acknowledged.clear();
    model->openNotes(draftContext("Hi"));
    settle();
    EXPECT_EQ(model->step.get(), HelpStep::notes);
    EXPECT_TRUE(model->handleEscape());
    EXPECT_EQ(model->step.get(), HelpStep::disclosure);
    EXPECT_TRUE(engine->requests.empty());
}

// The targets run from the narrowest level to the widest, and the account's label is the context's
// account title.
TEST_F(WritingHelpModelTest, TheNotesTargetsFollowTheContextAndSaveOnClose) {
    HelpContext context = draftContext("Hi");
    context.thread = ThreadID{.accountID = "a1", .threadID = "t1"};
    context.space = SpaceSummary{.id = "s1", .name = "Travel"};
    model->openNotes(context);
    // The notes load through the store, so the test waits for the editor's flag before it looks at
    // the targets.
    ASSERT_TRUE(main.runUntil([this] { return model->notes()->isLoaded.get(); }, milliseconds(10'000)));
    EXPECT_EQ(model->notes()->targets.get(),
              (std::vector<WritingNotesEditor::Target>{{WritingNoteLevel::thread("a1", "t1"), "This thread"},
                                                       {WritingNoteLevel::space("s1"), "Travel"},
                                                       {WritingNoteLevel::account("a1"), "Work"}}));
    model->notes()->select(WritingNoteLevel::account("a1"));
    // Typed but not entered as a tag yet, so closing has to commit it before it saves.
    model->notes()->updateTagInput("clients");
    model->close();
    ASSERT_TRUE(main.runUntil([this] { return model->notes()->unsaved->empty(); }, milliseconds(10'000)));
    main.runUntilIdle();
    // Read through a second notes object on the same store, so the tag must really have been
    // stored and not just be held by the editor.
    const std::optional<WritingNote> saved = run(StoreWritingNotes(store).note(WritingNoteLevel::account("a1")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tags, std::vector<std::string>{"clients"}) << "the pending tag is committed and saved";
}

// The messages go in as m2, m1, m3 and must come out as m1, m2, m3: m1 is an hour earlier, and the
// two with equal dates stay in that order.
TEST(AssistThreadOfDetail, SendsEarliestFirstWithAddressesAndTexts) {
    using std::chrono::system_clock;
    const system_clock::time_point base = system_clock::time_point(std::chrono::seconds(1'700'000'000));
    ThreadDetail detail{.id = ThreadID{.accountID = "a1", .threadID = "t9"}};
    detail.messages.push_back({.id = "m2", .from = Participant{.name = "Ann", .email = "ann@example.com"},
                               .date = base + std::chrono::hours(1)});
    // An empty name must come out as no name, not as an empty one.
    detail.messages.push_back({.id = "m1", .from = Participant{.name = "", .email = "bo@example.com"}, .date = base});
    detail.messages.push_back({.id = "m3", .from = std::nullopt, .date = base + std::chrono::hours(1)});
    detail.bodies["m1"] = MessageContent{.html = std::nullopt, .text = "first"};
    // A body with HTML alone gives no text, the same as m3, which has no body at all.
    detail.bodies["m2"] = MessageContent{.html = "<p>second</p>", .text = std::nullopt};

    const AssistThread thread = assistThread(detail, "Plans");
    EXPECT_EQ(thread.id, "t9");
    EXPECT_EQ(thread.subject, "Plans");
    const Timestamp start = Timestamp::fromDate(base);
    const Timestamp later = Timestamp::fromDate(base + std::chrono::hours(1));
    EXPECT_EQ(thread.messages,
              (std::vector<AssistThreadMessage>{
                  {.from = MailAddress{.name = std::nullopt, .email = "bo@example.com"}, .date = start, .text = "first"},
                  {.from = MailAddress{.name = "Ann", .email = "ann@example.com"}, .date = later, .text = std::nullopt},
                  {.from = std::nullopt, .date = later, .text = std::nullopt}}));
}

}  // namespace
}  // namespace velmo
