/*
 * Drives the tone-profile model through learning, hand edits, deletes and loads on an executor the
 * tests step themselves. The sent-mail reader and the engine are scripted, while saves and reads
 * pass through a thin wrapper into the real profile store, so a result can be checked both in the
 * model and in storage. A typical test sets up the doubles, builds the model, starts an operation,
 * runs the executor until it settles and then compares phase, text, notices and announcements.
 * Held engine calls and held saves let a test act while an operation is still under way.
 */
#include "ui/writinghelp/tone_profile_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/sent_mail_reading.hpp"
#include "core/assist/store_tone_profiles.hpp"
#include "core/assist/tone_learning.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/writinghelp/tone_wording.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"

namespace velmo {

// Must stay in velmo and outside the unnamed namespace: GoogleTest finds it by argument-dependent
// lookup, which does not look through the unnamed namespace. A phase that has no failure wording
// and is not learning prints as idle.
inline void PrintTo(const ToneProfileModel::Phase& phase, std::ostream* out) {
    *out << ToneWording::failure(phase).value_or(phase.isLearning() ? "learning" : "idle");
}

namespace {

using std::chrono::milliseconds;
using TonePhase = ToneProfileModel::Phase;
using ToneOutcome = AssistOutcome<ToneResult>;

// Sent mail as a list the test sets, or a failure.
class ScriptedSentMail final : public SentMailReading {
public:
    // Being a coroutine, it throws when awaited and not when called. Returning the member copies
    // it, so repeated calls see the same list until a test changes it.
    asio::awaitable<std::vector<SentToneMail>> recentSentMail(std::string, std::int64_t) override {
        if (fails) throw std::runtime_error("sent mail unreadable");
        co_return mail;
    }
    // One mail with words of its own, which learning and loading both count as one sample.
    std::vector<SentToneMail> mail{{.text = "Thanks, that works for me.\n\nBest, Ann", .date = Timestamp{1}}};
    bool fails = false;
};

// An engine that answers with `outcome` or throws `error`; while `holds`, each call waits until
// the test releases it.
class ScriptedToneEngine final : public ToneLearningEngine {
public:
    // The count, the samples and the progress callback are recorded before the gate, so a test can
    // wait for `calls` to rise and then use `progress` while the answer is still open. `error` and
    // `outcome` are read after the gate, so what they hold at release decides the result.
    asio::awaitable<ToneOutcome> learnTone(std::vector<ToneSample> samples, Progress reports) override {
        ++calls;
        sampleCount = static_cast<std::int64_t>(samples.size());
        progress = std::move(reports);
        if (holds) {
            // Each held call gets a stream of its own. The value it receives is discarded; only
            // its arrival matters.
            auto [stream, gate] = AsyncStream<int>::make();
            gates.push_back(gate);
            (void)co_await stream.next();
        }
        // An error wins over `outcome`, so a test that sets one need not care what the other
        // holds.
        if (error) throw *error;
        co_return outcome;
    }
    // Wakes the calls waiting now and forgets their gates. `holds` is left as it is, so a later
    // call waits again while it is set; with no gates this does nothing.
    void release() {
        for (const auto& gate : gates) (void)gate.yield(0);
        gates.clear();
    }

    // The white space around the text is deliberate input: a stored "Short and warm." shows that
    // it was trimmed on the way to the store.
    ToneOutcome outcome = ToneOutcome::completed(ToneResult{.profile = "  Short and warm.\n", .sampleCount = 1});
    std::optional<AssistError> error{};
    bool holds = false;
    int calls = 0;
    std::int64_t sampleCount = 0;
    Progress progress{};
    std::vector<AsyncStream<int>::Continuation> gates;
};

// The real profile store, with writes counted and failures or a held save on request.
class WatchedProfiles final : public ToneProfileStore {
public:
    explicit WatchedProfiles(Store store) : profiles_(std::move(store)) {}
    // Not a coroutine: a refusal is thrown by the call itself, before there is anything to await.
    // Within one co_await expression the caller meets it at the same place.
    asio::awaitable<std::optional<ToneProfile>> profile(std::string accountID) override {
        if (readFails) throw std::runtime_error("read refused");
        return profiles_.profile(std::move(accountID));
    }
    // `written` gets the text only after the hold and the failure check, so a refused save leaves
    // no entry. The text is copied there first because the next statement moves it into the real
    // store.
    asio::awaitable<void> save(std::string text, std::string accountID, std::optional<std::int64_t> count) override {
        if (holdsSave) {
            // Cleared before waiting, so one request holds a single save and those after it pass
            // straight through.
            holdsSave = false;
            auto [stream, gate] = AsyncStream<int>::make();
            heldSave = gate;
            (void)co_await stream.next();
        }
        if (saveFails) throw std::runtime_error("save refused");
        written.push_back(text);
        co_await profiles_.save(std::move(text), std::move(accountID), count);
    }
    asio::awaitable<void> deleteProfile(std::string accountID) override {
        if (deleteFails) throw std::runtime_error("delete refused");
        return profiles_.deleteProfile(std::move(accountID));
    }

    std::vector<std::string> written;
    bool readFails = false;
    bool saveFails = false;
    bool deleteFails = false;
    bool holdsSave = false;
    // Has a value once a save has reached the hold, which is what a test waits for before it
    // queues more edits; yielding to it lets that save continue.
    std::optional<AsyncStream<int>::Continuation> heldSave;

private:
    StoreToneProfiles profiles_;
};

// Members are initialised in declaration order and destroyed in reverse: `learning` needs
// `sentMail` built before it, and `main` comes first so that it outlives the model and the
// doubles.
class ToneProfileModelTest : public NoteRowsTest {
protected:
    // The engine is released first so that a learning still held at a gate can finish in the last
    // run. Dropping the model before that run keeps late results from being announced into the
    // fixture.
    void TearDown() override {
        engine->release();
        model.reset();
        main.runUntilNoWork();
    }
    // Passing false leaves that collaborator null. A second call replaces the model but keeps the
    // doubles and the `announced` and `changes` lists, so those go on growing across models.
    void makeModel(bool withStore = true, bool withLearning = true, bool withEngine = true) {
        model = ToneProfileModel::make(withStore ? profiles : nullptr, withLearning ? learning : nullptr,
                                       withEngine ? engine : nullptr, main.executor());
        model->announce = [this](const std::string& text) { announced.push_back(text); };
        model->onChange = [this](const ToneProfileModel::Accounts& accounts) { changes.push_back(accounts); };
    }
    // Works directly after a start because the learning phase is set before startLearning returns.
    // The extra run lets work queued behind the phase change finish. A failed assertion leaves
    // only this helper, not the test.
    void settle(const std::string& accountID = "a1") {
        ASSERT_TRUE(main.runUntil([&] { return !model->isLearning(accountID); }, milliseconds(10'000)));
        main.runUntilIdle();
    }
    // Needs an earlier setText, since `saving` is empty until then. Waiting for the newest save is
    // enough, because each save runs behind those queued before it.
    void settleSaves() {
        ASSERT_TRUE(main.runUntil([&] { return model->saving->isFinished(); }, milliseconds(10'000)));
    }
    // Reads past both the model and the wrapper, so it shows what was really kept, even with
    // `readFails` set or no model alive.
    std::optional<ToneProfile> stored(const std::string& accountID = "a1") {
        return run(StoreToneProfiles(store).profile(accountID));
    }
    // Bypasses the wrapper, so seeding adds nothing to `written` and ignores `saveFails`. The
    // sample count of 3 differs from the 1 that the default mail yields.
    void seed(const std::string& text, const std::string& accountID = "a1") {
        run(StoreToneProfiles(store).save(text, accountID, 3));
    }

    ManualMainExecutor main;
    std::shared_ptr<WatchedProfiles> profiles = std::make_shared<WatchedProfiles>(store);
    std::shared_ptr<ScriptedSentMail> sentMail = std::make_shared<ScriptedSentMail>();
    std::shared_ptr<ToneLearning> learning = std::make_shared<ToneLearning>(sentMail);
    std::shared_ptr<ScriptedToneEngine> engine = std::make_shared<ScriptedToneEngine>();
    std::shared_ptr<ToneProfileModel> model;
    std::vector<std::string> announced;
    std::vector<ToneProfileModel::Accounts> changes;
};

TEST_F(ToneProfileModelTest, LearningStoresTheTrimmedProfileAndAnnouncesIt) {
    makeModel();
    model->startLearning("a1");
    // Checked before the executor runs, so the phase must be set by the call itself and not by the
    // task.
    EXPECT_EQ(model->phase("a1"), TonePhase::learning(0));
    settle();
    EXPECT_EQ(engine->sampleCount, 1);
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->text, "Short and warm.");
    EXPECT_EQ(model->profiles->at("a1").sampleCount, 1);
    EXPECT_EQ(model->text("a1"), "Short and warm.");
    EXPECT_EQ(model->phase("a1"), TonePhase::idle());
    EXPECT_TRUE(model->tasks.empty());
    EXPECT_EQ(announced, std::vector<std::string>{"Tone learned"});
    // No load ran here, so the single report comes from the learning.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), ToneProfileModel::Accounts{"a1"});
}

TEST_F(ToneProfileModelTest, ASecondStartWhileLearningStartsNothing) {
    engine->holds = true;
    makeModel();
    model->startLearning("a1");
    ASSERT_TRUE(main.runUntil([&] { return engine->calls == 1; }, milliseconds(10'000)));
    // A copy of the task handle; comparing it later shows that the second start did not replace
    // the running task, which the call count alone would not prove.
    const Task first = model->tasks.at("a1");
    model->startLearning("a1");
    main.runUntilIdle();
    EXPECT_EQ(engine->calls, 1);
    EXPECT_EQ(model->tasks.at("a1"), first);
    // Another account learns beside it.
    model->startLearning("a2");
    ASSERT_TRUE(main.runUntil([&] { return engine->calls == 2; }, milliseconds(10'000)));
    // Opens both gates, one for each account.
    engine->release();
    settle("a1");
    settle("a2");
    EXPECT_TRUE(stored("a2").has_value());
}

TEST_F(ToneProfileModelTest, WithTheWritingHelpOffLearningIsUnavailableUntilItIsTurnedOn) {
    makeModel();
    bool on = false;
    // Captures by reference, so changing `on` below changes the answer. Availability is asked at
    // each start, and an earlier unavailable phase does not block the next one.
    model->isAvailable = [&on] { return on; };
    model->startLearning("a1");
    EXPECT_EQ(model->phase("a1"), TonePhase::unavailable());
    EXPECT_EQ(ToneWording::failure(model->phase("a1")), "Turn on the writing help to learn your tone.");
    main.runUntilIdle();
    EXPECT_EQ(engine->calls, 0);
    on = true;
    model->startLearning("a1");
    settle();
    EXPECT_EQ(engine->calls, 1);
    EXPECT_TRUE(stored().has_value());
}

// Unlike the writing help being off, a missing collaborator sets no phase at all: the map stays
// empty instead of holding an entry for the account.
TEST_F(ToneProfileModelTest, AMissingCollaboratorMakesLearningANoOp) {
    const struct {
        const char* missing;
        bool store, learning, engine;
    } cases[] = {{"store", false, true, true}, {"sample reader", true, false, true}, {"engine", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        makeModel(c.store, c.learning, c.engine);
        EXPECT_FALSE(model->canLearn());
        model->startLearning("a1");
        main.runUntilIdle();
        EXPECT_TRUE(model->phases->empty());
        EXPECT_TRUE(model->tasks.empty());
    }
    EXPECT_EQ(engine->calls, 0);
}

TEST_F(ToneProfileModelTest, NoUsableSentMailOrUnreadableSentMailLeavesNothingToLearn) {
    makeModel();
    // Quoted lines are not the account's own words, so this mail yields no sample and the engine
    // is not asked.
    sentMail->mail = {{.text = "> only a quote", .date = Timestamp{1}}};
    model->startLearning("a1");
    settle();
    EXPECT_EQ(model->phase("a1"), TonePhase::nothingToLearn());
    EXPECT_EQ(ToneWording::failure(model->phase("a1")), "No sent mail with your own words is on this computer yet.");
    // A reader that throws ends in the same phase as one that finds nothing, not in a failed
    // phase.
    sentMail->fails = true;
    model->startLearning("a1");
    settle();
    EXPECT_EQ(model->phase("a1"), TonePhase::nothingToLearn());
    EXPECT_EQ(engine->calls, 0);
    EXPECT_TRUE(announced.empty());
}

// The seeded profile makes keeping the old one distinguishable from storing none. Input that is
// too long shares the incomplete phase with the output limit, and a cancelled call returns to idle
// without counting as a failure.
TEST_F(ToneProfileModelTest, OutcomesWithoutAUsableAnswerKeepTheOldProfile) {
    seed("Old tone.");
    const struct {
        const char* name;
        std::optional<ToneOutcome> outcome;
        std::optional<AssistError> error;
        TonePhase expected;
    } cases[] = {
        {"input too long", ToneOutcome::inputTooLong(AssistInputSize{}), std::nullopt,
         TonePhase::incomplete(AssistIncomplete::outputLimit)},
        {"incomplete", ToneOutcome::incomplete(AssistIncomplete::contextWindow), std::nullopt,
         TonePhase::incomplete(AssistIncomplete::contextWindow)},
        {"declined", ToneOutcome::declined(AssistDecline{}), std::nullopt, TonePhase::declined()},
        {"not configured", ToneOutcome::notConfigured(), std::nullopt, TonePhase::unavailable()},
        {"cancelled", std::nullopt, AssistError(AssistError::Case::cancelled), TonePhase::idle()},
        {"offline", std::nullopt, AssistError(AssistError::Case::offline),
         TonePhase::failed(AssistError(AssistError::Case::offline))},
    };
    makeModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the rows with an error this fallback is not returned, because the engine throws
        // first. If it were, the phase would be unavailable and the row would fail.
        engine->outcome = c.outcome.value_or(ToneOutcome::notConfigured());
        // Also clears the error of the previous row when this one has none.
        engine->error = c.error;
        model->startLearning("a1");
        settle();
        EXPECT_EQ(model->phase("a1"), c.expected);
        EXPECT_EQ(stored()->text, "Old tone.");
    }
    EXPECT_TRUE(announced.empty());
    // Stronger than comparing the text: no save got as far as the real store.
    EXPECT_TRUE(profiles->written.empty());
}

TEST_F(ToneProfileModelTest, AProgressReportWithoutACountOrAfterTheOutcomeChangesNothing) {
    engine->holds = true;
    makeModel();
    model->startLearning("a1");
    ASSERT_TRUE(main.runUntil([&] { return engine->calls == 1; }, milliseconds(10'000)));
    engine->progress(350);
    main.runUntilIdle();
    EXPECT_EQ(model->phase("a1"), TonePhase::learning(350));
    EXPECT_EQ(ToneWording::progress(350), "Reading your mails, 350 characters so far");
    engine->progress(std::nullopt);
    main.runUntilIdle();
    EXPECT_EQ(model->phase("a1"), TonePhase::learning(350));
    // Kept to be called after the learning has ended. A report of 900 must not turn the idle phase
    // back into learning.
    const auto late = engine->progress;
    engine->release();
    settle();
    late(900);
    main.runUntilIdle();
    EXPECT_EQ(model->phase("a1"), TonePhase::idle());
}

// The learned text " \n\t" trims to nothing, so the old profile goes and none replaces it. Finding
// no stored profile afterwards must not be taken for a failed save, hence the usual announcement
// and no notice.
TEST_F(ToneProfileModelTest, ABlankLearnedProfileLeavesNoneYetEndsAsLearned) {
    seed("Old tone.");
    engine->outcome = ToneOutcome::completed(ToneResult{.profile = " \n\t", .sampleCount = 1});
    makeModel();
    model->startLearning("a1");
    settle();
    EXPECT_FALSE(stored().has_value());
    EXPECT_EQ(model->phase("a1"), TonePhase::idle());
    EXPECT_EQ(model->text("a1"), "");
    EXPECT_EQ(announced, std::vector<std::string>{"Tone learned"});
    EXPECT_TRUE(model->notices->empty());
}

TEST_F(ToneProfileModelTest, ALearnedProfileTheStoreDidNotKeepIsNotAnnouncedAsLearned) {
    seed("Old tone.");
    profiles->saveFails = true;
    makeModel();
    model->startLearning("a1");
    settle();
    EXPECT_EQ(model->phase("a1"), TonePhase::idle());
    // No load ran in this test, so the old text shown here was read from the store by the learning
    // itself.
    EXPECT_EQ(model->text("a1"), "Old tone.");
    EXPECT_EQ(model->notices->at("a1"), "Couldn\u2019t save the tone. Try again.");
    EXPECT_EQ(announced, std::vector<std::string>{"Couldn\u2019t save the tone. Try again."});
    // The next try clears the notice and, once the store takes it, stores the tone.
    profiles->saveFails = false;
    model->startLearning("a1");
    // Checked before the executor runs: the start clears the notice itself, without waiting for
    // the new outcome.
    EXPECT_TRUE(model->notices->empty());
    settle();
    EXPECT_EQ(stored()->text, "Short and warm.");
}

TEST_F(ToneProfileModelTest, AModelDroppedWhileLearningStillStoresTheProfile) {
    engine->holds = true;
    makeModel();
    model->startLearning("a1");
    ASSERT_TRUE(main.runUntil([&] { return engine->calls == 1; }, milliseconds(10'000)));
    model.reset();
    engine->release();
    // Polls the store, since there is no model left whose phase could be watched. The learning
    // holds its own references to the engine and the store and so can finish alone.
    ASSERT_TRUE(main.runUntil([&] { return stored().has_value(); }, milliseconds(10'000)));
    EXPECT_EQ(stored()->text, "Short and warm.");
    EXPECT_TRUE(announced.empty());
    // The next model shows it.
    makeModel();
    main.run(model->load({"a1"}));
    EXPECT_EQ(model->text("a1"), "Short and warm.");
}

// A save takes the account's text as it stands when its turn comes, not as it was when queued. Ten
// edits therefore give two writes: "S", then "Short, dry" by the second save; the other eight find
// that text already stored.
TEST_F(ToneProfileModelTest, QuickEditsSaveInOrderAndOnlyThoseFindingADifferenceWrite) {
    makeModel();
    main.run(model->load({"a1"}));
    // The first save waits in the store while nine more edits queue behind it.
    profiles->holdsSave = true;
    model->setText("S", "a1");
    ASSERT_TRUE(main.runUntil([&] { return profiles->heldSave.has_value(); }, milliseconds(10'000)));
    const std::string typed = "Short, dry";
    // Types the text one character further each time, from "Sh" at length 2 to the full ten
    // characters.
    for (std::size_t length = 2; length <= 10; ++length) model->setText(typed.substr(0, length), "a1");
    (void)profiles->heldSave->yield(0);
    settleSaves();
    EXPECT_EQ(profiles->written, (std::vector<std::string>{"S", "Short, dry"}));
    EXPECT_EQ(stored()->text, "Short, dry");
    // The stored text typed again queues a save that writes nothing.
    model->setText("Short, dry", "a1");
    settleSaves();
    EXPECT_EQ(profiles->written.size(), 2u);
    EXPECT_EQ(stored()->learnedAt, std::nullopt);  // a hand edit is no learning
}

// The editor text and the stored profile part ways here: three spaces stay in the editor, while
// the account no longer counts as having a profile.
TEST_F(ToneProfileModelTest, ABlankTextDeletesTheProfileWhileTheEditorKeepsTheTyping) {
    seed("Old tone.");
    makeModel();
    main.run(model->load({"a1"}));
    EXPECT_EQ(model->accountsWithProfile(), ToneProfileModel::Accounts{"a1"});
    model->setText("   ", "a1");
    settleSaves();
    EXPECT_FALSE(stored().has_value());
    EXPECT_TRUE(model->accountsWithProfile().empty());
    EXPECT_EQ(model->text("a1"), "   ");
    EXPECT_EQ(changes.back(), ToneProfileModel::Accounts{});
}

// The second account has no profile, yet its delete is announced like the first, which accounts
// for the two equal entries.
TEST_F(ToneProfileModelTest, DeletingClearsTheTextAndAnnouncesEvenWithoutAProfile) {
    seed("Old tone.");
    makeModel();
    main.run(model->load({"a1", "a2"}));
    main.run(model->deleteProfile("a1"));
    main.run(model->deleteProfile("a2"));
    EXPECT_FALSE(stored().has_value());
    EXPECT_TRUE(model->profiles->empty());
    EXPECT_EQ(model->text("a1"), "");
    EXPECT_EQ(announced, (std::vector<std::string>{"Tone profile deleted", "Tone profile deleted"}));
}

TEST_F(ToneProfileModelTest, ADeleteTheStoreRefusedKeepsTheProfileShownAndSaysSo) {
    seed("Old tone.");
    makeModel();
    main.run(model->load({"a1"}));
    profiles->deleteFails = true;
    main.run(model->deleteProfile("a1"));
    EXPECT_EQ(stored()->text, "Old tone.");
    EXPECT_EQ(model->text("a1"), "Old tone.");
    EXPECT_EQ(model->accountsWithProfile(), ToneProfileModel::Accounts{"a1"});
    EXPECT_EQ(model->notices->at("a1"), "Couldn\u2019t delete the tone profile. Try again.");
    EXPECT_EQ(announced, std::vector<std::string>{"Couldn\u2019t delete the tone profile. Try again."});
    profiles->deleteFails = false;
    main.run(model->deleteProfile("a1"));
    // The retry clears the notice left by the refused delete.
    EXPECT_TRUE(model->notices->empty());
    EXPECT_FALSE(stored().has_value());
}

TEST_F(ToneProfileModelTest, LoadReadsProfilesAndCountsAndFailuresCountAsNone) {
    seed("Old tone.");
    makeModel();
    main.run(model->load({"a1", "a2"}));
    EXPECT_EQ(model->text("a1"), "Old tone.");
    // This is the number of samples found in the sent mail at load, 1, and not the 3 saved with
    // the seeded profile.
    EXPECT_EQ(model->sampleCounts->at("a1"), 1);
    EXPECT_FALSE(model->profiles->contains("a2"));
    EXPECT_EQ(changes.back(), ToneProfileModel::Accounts{"a1"});
    // An empty list still tells which accounts have a profile.
    main.run(model->load({}));
    EXPECT_EQ(changes.size(), 2u);
    // The account is reported although the list did not name it: the set comes from the profiles
    // the model already holds.
    EXPECT_EQ(changes.back(), ToneProfileModel::Accounts{"a1"});
    profiles->readFails = true;
    sentMail->fails = true;
    main.run(model->load({"a1"}));
    // A failed read removes the profile shown before, although the store still has it. The sample
    // count becomes an explicit 0 and its entry stays.
    EXPECT_FALSE(model->profiles->contains("a1"));
    EXPECT_EQ(model->text("a1"), "");
    EXPECT_EQ(model->sampleCounts->at("a1"), 0);
    EXPECT_TRUE(model->phases->empty());
}

}  // namespace
}  // namespace velmo
