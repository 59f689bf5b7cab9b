/*
 * Reads launch options from maps of keys and texts, then builds onboarding models from them and
 * checks the state, storage and sign-in connector a launch ends up with. The launch tests share a
 * fixture with a hand-run executor, a virtual clock, in-memory standard defaults and a temporary
 * folder for named stores. Storage is told apart by saving a half-way state first, then seeing
 * whether a model starts from it and whether a change comes back under the same key. Time passes
 * when a test advances the clock, so an hour's wait costs nothing.
 */
#include "ui/onboarding/onboarding_options.hpp"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/accounts/fake_mailboxes.hpp"
#include "ui/onboarding/defaults_onboarding_storage.hpp"
#include "ui/onboarding/onboarding_launch.hpp"

namespace velmo {
namespace {

using OptionTexts = std::map<std::string, std::string, std::less<>>;

OnboardingAnswers answers(std::string_view text) { return OnboardingOptions::readAnswers(text); }

TEST(OnboardingOptions, ReadsEachKeyAndFallsBackOnWhatItCannotUse) {
    // An empty map has to equal default-made options, and those do run the onboarding.
    const OnboardingOptions none = OnboardingOptions::read({});
    EXPECT_EQ(none, OnboardingOptions{});
    EXPECT_TRUE(none.runsOnboarding());

    EXPECT_EQ(OnboardingOptions::read({{"VelmoOnboarding", "always"}}).mode, OnboardingOptions::Mode::always);
    // Letter case counts for the mode: "Always" is no mode and leaves automatic in place.
    EXPECT_EQ(OnboardingOptions::read({{"VelmoOnboarding", "Always"}}).mode, OnboardingOptions::Mode::automatic);
    EXPECT_EQ(OnboardingOptions::read({{"VelmoOnboarding", "never"}}).mode, OnboardingOptions::Mode::never);
    EXPECT_EQ(OnboardingOptions::read({{"VelmoOnboardingStep", "question:habit"}}).step,
              OnboardingStep::question(OnboardingQuestion::habit));
    EXPECT_EQ(OnboardingOptions::read({{"VelmoOnboardingStep", "Structure"}}).step, std::nullopt);
    EXPECT_TRUE(OnboardingOptions::read({{"VelmoIntro", "skip"}}).skipsIntro);
    EXPECT_FALSE(OnboardingOptions::read({{"VelmoIntro", "Skip"}}).skipsIntro);
    EXPECT_EQ(OnboardingOptions::read({{"VelmoIntroTime", "5"}}).introTime, 5.0);
    // A time that is no number gives 0.0 rather than no time, so the option still counts as set.
    // The text "nan" is treated the same way, though number parsers often accept it.
    EXPECT_EQ(OnboardingOptions::read({{"VelmoIntroTime", "soon"}}).introTime, 0.0);
    EXPECT_EQ(OnboardingOptions::read({{"VelmoIntroTime", "nan"}}).introTime, 0.0);
    const auto off = OnboardingOptions::read({{"VelmoIntroSound", "off"}});
    const auto silent = OnboardingOptions::read({{"VelmoIntroSound", "silent"}});
    // Off and silent are two separate flags, and either text sets just its own.
    EXPECT_TRUE(off.isSoundOff && !off.isSoundSilent);
    EXPECT_TRUE(silent.isSoundSilent && !silent.isSoundOff);
    // Flag texts are looser than the mode: capitals and "1" also mean yes.
    for (const char* yes : {"true", "YES", "1"}) {
        const auto flags = OnboardingOptions::read({{"VelmoOnboardingLongNames", yes},
                                                    {"VelmoReduceTransparency", yes},
                                                    {"VelmoIncreaseContrast", yes}});
        EXPECT_TRUE(flags.usesLongNames && flags.reducesTransparency && flags.increasesContrast) << yes;
    }
    EXPECT_FALSE(OnboardingOptions::read({{"VelmoOnboardingLongNames", "no"}}).usesLongNames);
    // The account text is stored as given, leading space included. Whether it names an outcome is
    // decided later by scriptedOutcome.
    EXPECT_EQ(OnboardingOptions::read({{"VelmoOnboardingAccount", " connected"}}).account, " connected");
    // The presence of one of these keys is enough, since the text here is empty.
    for (const char* key : {"VelmoScenario", "VelmoScript", "VelmoScrollBenchmark", "VelmoArrivals", "VelmoStore",
                            "VelmoStoreFixture", "VelmoFakeAccount"}) {
        EXPECT_TRUE(OnboardingOptions::read({{key, ""}}).hasDiagnosticArguments) << key;
    }
    // The store option is no sign of a diagnostic run; it is one of the options that let such a
    // run have an onboarding at all.
    EXPECT_FALSE(OnboardingOptions::read({{"VelmoOnboardingStore", "a"}}).hasDiagnosticArguments);
}

TEST(OnboardingOptions, RunsUnlessADiagnosticRunOrNeverSaysOtherwise) {
    struct Case {
        OptionTexts texts;
        bool runs;
    };
    // A scenario alone turns the first run off, and a store, a step, a film time or "always" turns
    // it on again. "never" wins over a step and a store given with it.
    const Case cases[] = {
        {{}, true},
        {{{"VelmoScenario", "small"}}, false},
        {{{"VelmoScenario", "small"}, {"VelmoOnboardingStore", "a"}}, true},
        {{{"VelmoScenario", "small"}, {"VelmoOnboardingStep", "tour"}}, true},
        {{{"VelmoScenario", "small"}, {"VelmoIntroTime", "2"}}, true},
        {{{"VelmoScenario", "small"}, {"VelmoOnboarding", "always"}}, true},
        {{{"VelmoOnboarding", "never"}, {"VelmoOnboardingStep", "tour"}, {"VelmoOnboardingStore", "a"}}, false},
    };
    for (const Case& c : cases) {
        // The dumped texts name the failing row of the table.
        EXPECT_EQ(OnboardingOptions::read(c.texts).runsOnboarding(), c.runs) << nlohmann::json(c.texts).dump();
    }
}

TEST(OnboardingOptions, AnswersTextChoosesByNumberFromOne) {
    // Numbers in the text count from 1 and stored options from 0, so "1,3" becomes {0, 2}. The
    // doubled space between the entries adds no empty entry.
    const OnboardingAnswers chosen = answers("purposes=1,3  habit=2");
    EXPECT_EQ(chosen.selectedOptions(OnboardingQuestion::purposes), (std::set<int>{0, 2}));
    EXPECT_EQ(chosen.selectedOptions(OnboardingQuestion::habit), std::set<int>{1});
    // A multiple choice toggles, a single one takes the last number.
    EXPECT_FALSE(answers("purposes=1,1").isAnswered(OnboardingQuestion::purposes));
    EXPECT_EQ(answers("habit=1,2").selectedOptions(OnboardingQuestion::habit), std::set<int>{1});
    // A question named twice adds to its earlier choice instead of replacing it: 1 and then 2 give
    // {0, 1}.
    EXPECT_EQ(answers("purposes=1 purposes=2").selectedOptions(OnboardingQuestion::purposes), (std::set<int>{0, 1}));
    // The empty piece between the two equals signs drops out and one plus sign is accepted, so
    // this reads as option 2, stored as 1.
    EXPECT_EQ(answers("habit==+2").selectedOptions(OnboardingQuestion::habit), std::set<int>{1});
    // Empty pieces between commas are skipped without spoiling the number beside them.
    EXPECT_EQ(answers("habit=,,2,").selectedOptions(OnboardingQuestion::habit), std::set<int>{1});
    // Unusable entries leave the answers untouched: 0 and -2 lie below the first option, 9 lies
    // past the last, and the twenty-digit number is too large even for 64 bits. "2x" is refused as
    // a whole, not read as 2, and a question's name must match in letter case.
    for (const char* nothing : {"habit=0", "habit=-2", "habit=9", "habit=two", "habit=2x", "habit=99999999999999999999",
                                "habit=++2", "mood=1", "a=b=c", "habit=", "=2", "Habit=2", "habit=1\thabit=2"}) {
        // A tab separates nothing: "habit=1\thabit=2" is one entry of three pieces.
        EXPECT_EQ(answers(nothing), OnboardingAnswers{}) << nothing;
    }
    // Only the six questions: the choice cards stay unset.
    EXPECT_EQ(answers("notifications=1 loadsImages=1").notifications, std::nullopt);
}

TEST(OnboardingOptions, ScriptedOutcomesAreExactTexts) {
    EXPECT_EQ(scriptedOutcome("connected"), AccountConnectionResult::connected("robin.hale@example.com"));
    EXPECT_EQ(scriptedOutcome("cancelled"), AccountConnectionResult::cancelled());
    EXPECT_EQ(scriptedOutcome("offline"), AccountConnectionResult::offline());
    EXPECT_EQ(scriptedOutcome("failed"), AccountConnectionResult::failed());
    EXPECT_EQ(scriptedOutcome("waiting"), AccountConnectionResult::unavailable());
    EXPECT_EQ(scriptedOutcome("Connected"), std::nullopt);
    // The accepted text for this result is "waiting"; the result's own name is not accepted.
    EXPECT_EQ(scriptedOutcome("unavailable"), std::nullopt);
    // The fake accounts sign in with the scripted address first.
    EXPECT_EQ(FakeMailboxes::addresses.front(), kScriptedAccountAddress);
}

struct OnboardingLaunchTest : ::testing::Test {
    ManualMainExecutor main;
    // The clock is built on the executor's context, so main has to be declared before it and
    // outlives it.
    VirtualClock clock{main.context()};
    TemporaryDirectory folder;
    std::shared_ptr<UserDefaults> standard = std::make_shared<InMemoryUserDefaults>();
    // The store names asked for, in order, which shows how often a launch opened a named store and
    // with what text.
    std::vector<std::string> opened;
    // Null unless a test sets it; make() hands its current value to the model as the live
    // connector.
    std::shared_ptr<AccountConnecting> live;

    OnboardingDefaults defaults() {
        // The callback captures the fixture, so the returned defaults must not outlive it.
        return {.standard = standard, .openStore = [this](std::string_view name) {
                    opened.emplace_back(name);
                    return openDefaultsStore(name, folder.path() / "velmo" / "defaults.json");
                }};
    }

    // Calls within one test share the same standard defaults and folder, so two calls act as two
    // launches one after the other.
    std::shared_ptr<OnboardingModel> make(const OptionTexts& texts) {
        return makeOnboardingModel(OnboardingOptions::read(texts), live,
                                   {.main = main.executor(), .sleep = clock.sleep(), .now = clock.uptime()},
                                   defaults());
    }

    // A state part-way through a first run, saved under the standard key.
    OnboardingState saveHalfWay() {
        OnboardingState saved(OnboardingStep::question(OnboardingQuestion::addresses), answers("purposes=2"));
        DefaultsOnboardingStorage(standard).save(saved);
        return saved;
    }

    // Whether a change of the model's flow reached the standard defaults.
    bool savesToStandard(OnboardingModel& model) {
        // Removing the key first means that a value found afterwards can only come from the
        // toggle. A state saved there before is gone after this call, so compare it first.
        standard->removeValue("onboarding.state");
        model.toggleSound();
        return standard->value("onboarding.state").has_value();
    }

    // Runs one sign-in to its end on the virtual clock; answers with the result and the time it took.
    std::pair<AccountConnectionResult, Duration> connect(AccountConnecting& connector, bool cancelAtOnce = false) {
        std::optional<AccountConnectionResult> result;
        const Duration start = clock.uptime()();
        Duration end{};
        const Task task = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
            result = co_await connector.connect();
            end = clock.uptime()();
        });
        // Lets the task start and reach its first wait before the clock moves; a cancel on the
        // next line then meets a sign-in already under way.
        main.runUntilIdle();
        if (cancelAtOnce) task.cancel();
        // A round passes 100 ms and, if there is still no result, a whole hour. The limit of 100
        // rounds makes a connector that never answers fail the check below instead of hanging the
        // test.
        for (int round = 0; !result && round < 100; ++round) {
            clock.advance(std::chrono::milliseconds(100));
            main.runUntilIdle();
            if (!result) clock.advance(std::chrono::hours(1));
            main.runUntilIdle();
        }
        EXPECT_TRUE(result.has_value());
        // The expectation above does not stop the test, so a missing result still needs a value to
        // return.
        return {result.value_or(AccountConnectionResult::failed()), end - start};
    }
};

TEST_F(OnboardingLaunchTest, AnOrdinaryLaunchLoadsAndSavesTheStandardState) {
    const OnboardingState saved = saveHalfWay();
    const auto model = make({});
    EXPECT_EQ(model->state.get(), saved);
    EXPECT_TRUE(model->isActive.get());
    EXPECT_TRUE(savesToStandard(*model));
    // No live connector is set and no outcome is scripted, so there is nothing to sign in with.
    EXPECT_FALSE(model->canSignIn());
}

TEST_F(OnboardingLaunchTest, NeverAndDiagnosticRunsAreInactiveAndKeepNothing) {
    saveHalfWay();
    // The first case also asks for a step, which would force a state if "never" did not win.
    for (const OptionTexts& texts : {OptionTexts{{"VelmoOnboarding", "never"}, {"VelmoOnboardingStep", "tour"}},
                               OptionTexts{{"VelmoScenario", "small"}}}) {
        const auto model = make(texts);
        EXPECT_FALSE(model->isActive.get());
        EXPECT_EQ(model->state.get(), OnboardingState());
        EXPECT_FALSE(savesToStandard(*model));
    }
    // Neither launch names a store, so the callback must not have been called.
    EXPECT_TRUE(opened.empty());
}

TEST_F(OnboardingLaunchTest, AStoreOptionKeepsItsOwnStateAcrossLaunchesOfADiagnosticRun) {
    const OnboardingState saved = saveHalfWay();
    // The scenario alone would make the model inactive; the store name is what brings the
    // onboarding back.
    const OptionTexts texts{{"VelmoScenario", "small"}, {"VelmoOnboardingStore", "a"}};
    {
        // The first model is destroyed at the end of this block, so the second launch can learn of
        // the welcome step only from the store.
        const auto first = make(texts);
        EXPECT_TRUE(first->isActive.get());
        EXPECT_EQ(first->state.get().step, OnboardingStep::intro);
        first->filmFinished();
        EXPECT_EQ(first->state.get().step, OnboardingStep::welcome);
    }
    const auto second = make(texts);
    EXPECT_EQ(second->state.get().step, OnboardingStep::welcome);
    // The half-way state under the standard key must survive both launches unchanged.
    EXPECT_EQ(OnboardingState::fromObject(standard->value("onboarding.state").value_or(nullptr)), saved);
    EXPECT_EQ(opened, (std::vector<std::string>{"a", "a"}));
}

TEST_F(OnboardingLaunchTest, AStoreNameThatIsNoFileNameFallsBack) {
    // Path parts, a leading dot, an empty text, a slash, a space and a letter outside ASCII are
    // each enough to refuse a name.
    for (const char* name : {"../x", ".hidden", "", "a/b", "a b", "défaut"}) {
        EXPECT_FALSE(isStoreName(name)) << name;
        EXPECT_EQ(openDefaultsStore(name, folder.path() / "defaults.json"), nullptr) << name;
    }
    for (const char* name : {"a", "run-2.b_c", "A9."}) EXPECT_TRUE(isStoreName(name)) << name;
    // A usable name still gives no store when there is no path to place it by.
    EXPECT_EQ(openDefaultsStore("a", std::nullopt), nullptr);

    const OnboardingState saved = saveHalfWay();
    // Without a forced state, a refused store name leads back to the standard defaults and the
    // state saved there.
    EXPECT_EQ(make({{"VelmoOnboardingStore", "../x"}})->state.get(), saved);
    // Taken as a path from the "velmo" folder, "../x" would land here, in the temporary folder
    // itself.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x"));
    // With a forced step the fallback is the transient storage.
    const auto forced = make({{"VelmoOnboardingStore", "../x"}, {"VelmoOnboardingStep", "welcome"}});
    EXPECT_FALSE(savesToStandard(*forced));
}

TEST_F(OnboardingLaunchTest, AForcedStepOrFilmTimeStartsFreshOnTransientStorage) {
    saveHalfWay();
    const auto habit = make({{"VelmoOnboardingStep", "question:habit"}, {"VelmoOnboardingAnswers", "purposes=1"}});
    EXPECT_EQ(habit->state.get().step, OnboardingStep::question(OnboardingQuestion::habit));
    EXPECT_EQ(habit->state.get().answers, answers("purposes=1"));
    EXPECT_FALSE(savesToStandard(*habit));

    // A film time wins over a step: the state starts at the intro although the step says
    // structure.
    const auto film = make({{"VelmoIntroTime", "5"}, {"VelmoOnboardingStep", "structure"}});
    EXPECT_EQ(film->state.get().step, OnboardingStep::intro);

    // "always" forces a state even though the step is unknown; with no usable step it is the
    // default one, and it stays off the standard defaults.
    const auto unknown = make({{"VelmoOnboarding", "always"}, {"VelmoOnboardingStep", "nowhere"}});
    EXPECT_EQ(unknown->state.get(), OnboardingState());
    EXPECT_FALSE(savesToStandard(*unknown));
    const auto skipped = make({{"VelmoOnboarding", "always"}, {"VelmoIntro", "skip"}});
    EXPECT_EQ(skipped->state.get().step, OnboardingStep::welcome);
}

TEST_F(OnboardingLaunchTest, SkippingTheIntroLeavesASavedStateAsItStands) {
    const OnboardingState saved = saveHalfWay();
    EXPECT_EQ(make({{"VelmoIntro", "skip"}})->state.get(), saved);
    // With the saved state gone the launch is a fresh one, and only then does skipping move the
    // start to the welcome card.
    standard->removeValue("onboarding.state");
    EXPECT_EQ(make({{"VelmoIntro", "skip"}})->state.get().step, OnboardingStep::welcome);
}

TEST_F(OnboardingLaunchTest, LongNamesRenameTheFirstTwoPlannedSpacesOfAForcedState) {
    // Two purposes are the least that make purpose spaces, so this plan has two spaces to rename.
    const auto two = make({{"VelmoOnboardingStep", "structure"},
                           {"VelmoOnboardingAnswers", "purposes=1,2 habit=1"},
                           {"VelmoOnboardingLongNames", "true"}});
    const OnboardingState& state = two->state.get();
    ASSERT_TRUE(state.editedPlan);
    // Asserted rather than expected, because the next lines index the first two spaces.
    ASSERT_GE(state.editedPlan->spaces.size(), 2u);
    EXPECT_EQ(state.editedPlan->spaces[0].name, "Work and everything around the studio in Hamburg");
    EXPECT_EQ(state.editedPlan->spaces[1].name, "Wissenschaftskommunikationsforschungsgruppe");
    // The edited plan is recorded together with the answers it was made for.
    EXPECT_EQ(state.editedFor, state.answers);
    const OnboardingPlan unnamed = OnboardingState(OnboardingStep::structure, state.answers).plan();
    for (std::size_t index = 2; index < unnamed.spaces.size(); ++index) {
        EXPECT_EQ(state.editedPlan->spaces[index].name, unnamed.spaces[index].name);
    }

    // Without a forced state the long names are ignored and the saved state loads unchanged.
    const OnboardingState saved = saveHalfWay();
    EXPECT_EQ(make({{"VelmoOnboardingLongNames", "true"}})->state.get(), saved);
}

TEST_F(OnboardingLaunchTest, TheConnectorIsTheScriptedOneTheLiveOneOrNone) {
    live = std::make_shared<ScriptedAccountConnector>(AccountConnectionResult::offline(), clock.sleep());
    // "Connected" is no exact outcome text, so the launch falls back on the live connector.
    EXPECT_TRUE(make({{"VelmoOnboardingAccount", "Connected"}})->canSignIn());
    live.reset();
    EXPECT_FALSE(make({{"VelmoOnboardingAccount", "Connected"}})->canSignIn());
    EXPECT_TRUE(make({{"VelmoOnboardingAccount", "connected"}})->canSignIn());
}

TEST_F(OnboardingLaunchTest, ScriptedConnectorsAnswerOnTheClockAndPracticeAtOnce) {
    ScriptedAccountConnector connected(*scriptedOutcome("connected"), clock.sleep());
    EXPECT_TRUE(connected.isAvailable());
    // The 300 ms end inside the helper's first hour-long step, yet the time must read 300 ms, not
    // the end of that step.
    EXPECT_EQ(connect(connected), std::pair(AccountConnectionResult::connected("robin.hale@example.com"),
                                            Duration(std::chrono::milliseconds(300))));

    ScriptedAccountConnector waiting(*scriptedOutcome("waiting"), clock.sleep());
    const auto [waited, tookWaiting] = connect(waiting);
    EXPECT_EQ(waited, AccountConnectionResult::unavailable());
    // The hour comes on top of the usual 300 ms; the upper bound leaves less than one 100 ms step
    // of slack.
    EXPECT_GE(tookWaiting, std::chrono::hours(1) + std::chrono::milliseconds(300));
    EXPECT_LT(tookWaiting, std::chrono::hours(1) + std::chrono::milliseconds(400));

    // The same connector is used a second time. A cancelled wait still answers with its result,
    // and does so before the clock has moved.
    const auto [cancelled, tookCancelled] = connect(waiting, true);
    EXPECT_EQ(cancelled, AccountConnectionResult::unavailable());
    EXPECT_EQ(tookCancelled, Duration::zero());

    PracticeAccountConnector practice;
    EXPECT_FALSE(practice.isAvailable());
    EXPECT_EQ(connect(practice), std::pair(AccountConnectionResult::unavailable(), Duration::zero()));
}

}  // namespace
}  // namespace velmo
