/*
 * Tests how a session wires dictation, tone profiles and tone learning into the composer, settings
 * and writing help models. Each test builds a session over a temporary home without an account
 * stack, then asks it for models or rewires its composer. The pipeline tests cast source,
 * recognizer and microphone to concrete types to see which ones the launch options chose. The tone
 * tests write rows straight into the practice store and read them back through the composer's
 * lookups. Store calls block on the worker runtime, while work for the main executor moves only
 * when a test runs it, so background results need an explicit wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/assist/store_tone_profiles.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/assist/tone_learning.hpp"
#include "core/dictation/audio_file_source.hpp"
#include "core/dictation/consent_microphone_access.hpp"
#include "core/dictation/dictation.hpp"
#include "core/dictation/fixed_microphone_access.hpp"
#include "core/dictation/microphone_source.hpp"
#include "core/dictation/pocketsphinx_recognizer.hpp"
#include "core/dictation/scripted_audio_source.hpp"
#include "core/dictation/scripted_recognizer.hpp"
#include "platform/async/async_runtime.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/scripted_dictation.hpp"
#include "ui/session/writing_help_stub.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/tone_profile_model.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using States = ScriptedRecognizer::States;

// Gives German and English the same state, so a row built with it expects the two languages to
// agree: both(needsDownload) means neither has its model yet.
States both(DictationModelState state) {
    return {{DictationLanguage::german, state}, {DictationLanguage::english, state}};
}

// Adds to the base fixture the two ways these tests start a session: run takes options and an
// environment the test has already changed, practice fixes them except for the dictation state.
struct DictationWiringTest : AppSessionTest {
    std::shared_ptr<AppSession> run(LaunchOptions options, AppSession::Environment given) {
        return make(std::move(options), std::move(given));
    }
    // A practice run of the small scenario that keeps off the user's data.
    std::shared_ptr<AppSession> practice(std::optional<std::string> state = std::nullopt) {
        // With no state given, dictationState stays unset, which is a case of its own in the table
        // of scripted states below.
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        options.dictationState = std::move(state);
        // The learning test counts on this mode: the stub's first alternative is the text that
        // ends up stored as the tone profile.
        options.writingHelpStub = WritingHelpStubMode::alternatives;
        return make(options, environment(noStack()));
    }
    // Writes bare account rows and returns once they are in the store. An id that already has a
    // row is left as it is, so a test may pass an account the practice mail brought along.
    void addAccounts(Store store, const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            // Blocks on the workers and not on the main executor, which stands still unless the
            // test runs it.
            blockOn(AsyncRuntime::shared().workers(), store.write([id](Connection& db) {
                // The id is bound once and used twice, so account "a1" also gets "a1" as its
                // email.
                db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES (:id, :id, 'idle')",
                           {{":id", id}});
            }));
        }
    }
    static std::vector<AccountSummary> summaries(const std::vector<std::string>& ids) {
        std::vector<AccountSummary> accounts;
        for (const std::string& id : ids) accounts.push_back(AccountSummary{.id = id, .email = id + "@example.com"});
        return accounts;
    }
};

// The audio file wins over the scripted state: although "denied" is asked for too, the pipeline
// gets the file source and the real recognizer.
TEST_F(DictationWiringTest, AnAudioFileDictatesAtRecordingSpeedWithoutAMicrophoneEvenInAScriptedRun) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    options.dictationState = "denied";
    // The tilde stands for the environment's home, here the temporary folder, so the expected path
    // is a.wav directly inside it. The test creates no such file, as only the wiring is checked.
    options.dictationAudio = "~/a.wav";
    const auto session = run(options, environment(noStack()));
    const auto model = session->makeDictationModel();
    const auto& pipeline = model->dictation();
    ASSERT_NE(pipeline, nullptr);
    const auto file = std::dynamic_pointer_cast<AudioFileSource>(pipeline->source());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->file(), home.path() / "a.wav");
    EXPECT_TRUE(file->realTime());
    EXPECT_NE(std::dynamic_pointer_cast<PocketsphinxRecognizer>(pipeline->recognizer()), nullptr);
    // A file needs no permission, so there is no microphone access at all, not even one that
    // reports the "denied" asked for above.
    EXPECT_EQ(pipeline->microphone(), nullptr);
}

// Each row names a state and the pipeline it must give. State names match exactly: "DOWNLOAD" in
// capitals gets the same pipeline as "something" or no state, which is the sample sentence with a
// granted microphone.
TEST_F(DictationWiringTest, AScriptedStatePlaysItsRowAndAnyOtherTextSpeaksTheSampleSentence) {
    const struct {
        std::optional<std::string> state;
        // Every chunk lasts 0.1 seconds, so 9 chunks are 0.9 seconds of sound and the 40 of the
        // quiet row are 4 seconds.
        int chunks;
        float level;
        std::optional<States> states;  // none: the sentence is spoken
        // Steps, stalls and failsAfter are compared only in rows that have states; in the others
        // the values are fillers.
        std::vector<double> steps;
        // This is what sets "downloading" apart from "download": both offer the single step 0.42,
        // but the first stays there.
        bool stalls;
        std::optional<int> failsAfter;
        MicrophoneStatus microphone;
    } cases[] = {
        {"denied", 9, 0.55F, std::nullopt, {}, false, std::nullopt, MicrophoneStatus::denied},
        {"download", 9, 0.55F, both(DictationModelState::needsDownload), {0.42}, false, std::nullopt,
         MicrophoneStatus::granted},
        {"downloading", 9, 0.55F, both(DictationModelState::needsDownload), {0.42}, true, std::nullopt,
         MicrophoneStatus::granted},
        {"unavailable", 9, 0.55F, both(DictationModelState::unsupported), {0.25, 0.5, 0.75}, false, std::nullopt,
         MicrophoneStatus::granted},
        {"quiet", 40, 0.02F, both(DictationModelState::installed), {0.25, 0.5, 0.75}, false, std::nullopt,
         MicrophoneStatus::granted},
        {"failed", 9, 0.55F, both(DictationModelState::installed), {0.25, 0.5, 0.75}, false, 3,
         MicrophoneStatus::granted},
        {"listening", 9, 0.55F, std::nullopt, {}, false, std::nullopt, MicrophoneStatus::granted},
        {std::nullopt, 9, 0.55F, std::nullopt, {}, false, std::nullopt, MicrophoneStatus::granted},
        {"DOWNLOAD", 9, 0.55F, std::nullopt, {}, false, std::nullopt, MicrophoneStatus::granted},
        {"something", 9, 0.55F, std::nullopt, {}, false, std::nullopt, MicrophoneStatus::granted},
    };
    // A failed ASSERT leaves the whole test and not just the row, so the rows after it go
    // unchecked in that run.
    for (const auto& c : cases) {
        // Names the row in each failure message, since the checks below share their lines between
        // all rows.
        SCOPED_TRACE(c.state.value_or("no state"));
        // The test keeps no handle to the session past this statement; the checks below need the
        // model alone.
        const auto model = practice(c.state)->makeDictationModel();
        const auto& pipeline = model->dictation();
        const auto audio = std::dynamic_pointer_cast<ScriptedAudioSource>(pipeline->source());
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(audio->chunks().size(), static_cast<std::size_t>(c.chunks));
        EXPECT_FLOAT_EQ(audio->chunks().front().level(), c.level);
        EXPECT_DOUBLE_EQ(audio->chunks().front().duration(), 0.1);
        EXPECT_FALSE(audio->endsByItself());
        EXPECT_TRUE(audio->usesMicrophone());
        const auto recognizer = std::dynamic_pointer_cast<ScriptedRecognizer>(pipeline->recognizer());
        ASSERT_NE(recognizer, nullptr);
        // A row with states checks the scripted model states and download and expects nothing to
        // be said at the end. A row without them expects exactly one final update there, the
        // sample sentence.
        if (c.states) {
            EXPECT_EQ(recognizer->states(), *c.states);
            EXPECT_EQ(recognizer->downloadSteps(), c.steps);
            EXPECT_EQ(recognizer->downloadStalls(), c.stalls);
            EXPECT_FALSE(recognizer->downloadFails());
            EXPECT_EQ(recognizer->failsAfter(), c.failsAfter);
            EXPECT_TRUE(recognizer->atEnd().empty());
        } else {
            ASSERT_EQ(recognizer->atEnd().size(), 1u);
            EXPECT_EQ(recognizer->atEnd().front(), RecognitionUpdate::makeFinal(std::string(kScriptedDictationSentence)));
        }
        // Only the "failed" row gets here. Besides failing after 3, its script must hold one
        // finished sentence under 0.
        if (c.failsAfter) {
            EXPECT_EQ(recognizer->script().at(0),
                      std::vector<RecognitionUpdate>{RecognitionUpdate::makeFinal("Thursday works for me.")});
        }
        const auto microphone = std::dynamic_pointer_cast<FixedMicrophoneAccess>(pipeline->microphone());
        ASSERT_NE(microphone, nullptr);
        EXPECT_EQ(microphone->status(), c.microphone);
        // The scripted answer is yes in every row, the denied one included, so that row differs
        // from the others by its status and not by its answer.
        EXPECT_TRUE(microphone->answer());
    }
}

// Covers a run with default options, where the pipeline uses the real microphone source and the
// consent comes from the environment's question.
TEST_F(DictationWiringTest, WithoutAnOptionTheMicrophoneAsksOnceAndItsLinkOpensTheWritingHelpSettings) {
    auto given = environment(noStack());
    int asked = 0;
    // The callback counts its calls through a reference, so the counter is declared before the
    // session that keeps the callback.
    given.askMicrophone = [&asked]() -> asio::awaitable<bool> {
        ++asked;
        co_return false;
    };
    // Set before the session exists and put back when the test ends. The first entry of "de:en"
    // decides, so the model starts in German.
    SessionVariable language("LANGUAGE", "de:en");
    const auto session = run(LaunchOptions{}, std::move(given));
    const auto model = session->makeDictationModel();
    EXPECT_EQ(model->language.get(), DictationLanguage::german);
    const auto& pipeline = model->dictation();
    EXPECT_NE(std::dynamic_pointer_cast<MicrophoneSource>(pipeline->source()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<PocketsphinxRecognizer>(pipeline->recognizer()), nullptr);
    const auto consent = std::dynamic_pointer_cast<ConsentMicrophoneAccess>(pipeline->microphone());
    ASSERT_NE(consent, nullptr);
    // Building the model must not ask by itself: the status is still open until the first request.
    EXPECT_EQ(consent->status(), MicrophoneStatus::undetermined);
    // The first request runs the question and gets no for an answer. The second is answered from
    // that refusal, so the count stays at 1 and the status is now denied.
    EXPECT_FALSE(blockOn(AsyncRuntime::shared().workers(), consent->requestAccess()));
    EXPECT_FALSE(blockOn(AsyncRuntime::shared().workers(), consent->requestAccess()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(consent->status(), MicrophoneStatus::denied);

    ASSERT_TRUE(model->openMicrophoneSettings);
    model->openMicrophoneSettings();
    EXPECT_TRUE(session->settings()->isOpen().get());
    EXPECT_EQ(session->settings()->section().get(), SettingsModel::Section::writingHelp);
}

// Follows the composer's language lookup through three stages: wired to living settings, wired a
// second time, and left behind after the settings are gone.
TEST_F(DictationWiringTest, TheComposerSpeaksAndRemembersEachAccountsLanguageAndFollowsTheSystemOnceTheSettingsGo) {
    SessionVariable language("LANGUAGE", "de:en");
    auto session = practice();
    // A strong handle of the test's own, because the composer has to outlive the session that is
    // dropped further down.
    const std::shared_ptr<ComposerModel> composer = session->composer.get();
    session->settings()->setDictationLanguage(DictationLanguage::english, std::string("a1"));
    session->wireDictation(composer);
    ASSERT_NE(composer->dictation.get(), nullptr);
    EXPECT_EQ(composer->dictationLanguage(std::string("a1")), DictationLanguage::english);
    composer->rememberDictationLanguage(std::string("a2"), DictationLanguage::english);
    // What the composer remembers lands in the session's settings, so it is read back there and
    // not from the composer.
    EXPECT_EQ(session->settings()->dictationLanguage(std::string("a2")), DictationLanguage::english);
    // Each wiring makes a new model.
    const auto first = composer->dictation.get();
    session->wireDictation(composer);
    EXPECT_NE(composer->dictation.get(), first);

    // Held weakly, so that the test can prove the settings are gone without keeping them alive
    // itself.
    const std::weak_ptr<SettingsModel> settings = session->settings();
    session.reset();
    // Queued work on the main executor may still hold the session or its settings; it has to
    // finish before they can expire.
    main.runUntilIdle();
    // Without this the next checks could pass or fail against living settings and say nothing
    // about the fallback.
    ASSERT_TRUE(settings.expired());
    // Account a1 was set to English above. With the settings gone that choice is gone too, and
    // "de:en" gives German.
    EXPECT_EQ(composer->dictationLanguage(std::string("a1")), DictationLanguage::german);
    composer->rememberDictationLanguage(std::string("a1"), DictationLanguage::english);  // nothing to keep it
}

// Three accounts stand for the three cases: a1 has a real profile, a2 a blank one and a3 none.
TEST_F(DictationWiringTest, TheToneLookupSkipsBlankProfilesAndTellsTheNotesWhichAccountsHaveOne) {
    const auto session = practice();
    Store practiceStore = *session->store();
    addAccounts(practiceStore, {"a1", "a2", "a3"});
    blockOn(AsyncRuntime::shared().workers(), StoreToneProfiles(practiceStore).save("Warm, short.", "a1", 4));
    // A profile holding only white space, as an older writer could leave it.
    blockOn(AsyncRuntime::shared().workers(), practiceStore.write([](Connection& db) {
        db.execute("INSERT INTO assist_tone_profile (account_id, body, sample_count, updated_at) "
                   "VALUES ('a2', ' \n ', 0, 1)");
    }));
    session->settings()->update(summaries({"a1", "a2", "a3"}), {});
    const std::shared_ptr<ComposerModel> composer = session->composer.get();
    // The writing help model is in place before the wiring, since the checks below reach the tone
    // lookup and the notes through it.
    composer->writingHelp.set(session->makeWritingHelpModel());
    session->wireDictation(composer);
    const auto& notes = composer->writingHelp.get()->notes();
    // The set fills in the background, so the main executor runs until it has a member, for 10
    // seconds at most. The exact comparison that follows shows that a2 did not count.
    ASSERT_TRUE(main.runUntil([&] { return !notes->accountsWithToneProfile->empty(); }, milliseconds(10'000)));
    EXPECT_EQ(notes->accountsWithToneProfile.get(), std::unordered_set<std::string>{"a1"});
    // The composer and its writing help model must answer alike, as a rewrite may ask either of
    // them.
    EXPECT_EQ(main.run(composer->toneProfile("a1")), "Warm, short.");
    EXPECT_EQ(main.run(composer->writingHelp.get()->toneProfile("a1")), "Warm, short.");
    // The row of a2 exists, but its body is a space, a line break and a space. It must look the
    // same to the caller as a3, which has no row.
    EXPECT_EQ(main.run(composer->toneProfile("a2")), std::nullopt);
    EXPECT_EQ(main.run(composer->toneProfile("a3")), std::nullopt);
    // A store that cannot be read gives no tone.
    blockOn(AsyncRuntime::shared().workers(), practiceStore.write([](Connection& db) {
        // The profile of a1 was readable a moment ago. Getting none now shows that the lookup goes
        // to the store each time and turns a failed read into no tone, not into an error for the
        // caller.
        db.execute("DROP TABLE assist_tone_profile");
    }));
    EXPECT_EQ(main.run(composer->toneProfile("a1")), std::nullopt);
}

// A session whose store cannot be opened still has to come up, with its tone lookup answering
// none.
TEST_F(DictationWiringTest, WithoutADatabaseThereIsNoToneAndTheToneModelHasNoStore) {
    auto given = environment(noStack());
    // The opener throws in place of returning a store, which is how the session learns that it has
    // none.
    given.openPracticeStore = []() -> Store { throw std::runtime_error("no memory"); };
    LaunchOptions options;
    options.keepsOffUserData = true;
    const auto session = run(options, std::move(given));
    EXPECT_EQ(session->toneProfileStore(), nullptr);
    const std::shared_ptr<ComposerModel> composer = session->composer.get();
    session->settings()->update(summaries({"a1"}), {});
    session->wireDictation(composer);
    main.runUntilIdle();
    EXPECT_EQ(main.run(composer->toneProfile("a1")), std::nullopt);
    const auto tones = session->makeToneProfiles();
    EXPECT_EQ(tones->store, nullptr);
    EXPECT_EQ(tones->learning, nullptr);
    EXPECT_NE(tones->engine, nullptr);
    // The engine is there, but learning also needs a store to read samples from and save to, so
    // the model must not offer it.
    EXPECT_FALSE(tones->canLearn());
}

// Goes through the whole round: a sent mail is counted as a sample, the stub answers, the profile
// is stored and the composer's lookup returns it.
TEST_F(DictationWiringTest, LearningThroughTheStubStoresItsFirstAlternativeForTheNextRewrite) {
    const auto session = practice();
    session->model.get()->start();
    const std::shared_ptr<ComposerModel> composer = session->composer.get();
    composer->writingHelp.set(session->makeWritingHelpModel());
    Store practiceStore = *session->store();
    std::vector<std::string> spoken;
    const auto tones = session->makeToneProfiles();
    // Collects the announcements through a reference, so the list is declared before the model
    // that calls back into it.
    tones->announce = [&spoken](const std::string& text) { spoken.push_back(text); };
    ASSERT_TRUE(tones->canLearn());
    // The practice account, once the practice mail has loaded, with a mail the user sent from it.
    const auto& sidebar = session->model.get()->sidebar;
    // The wait must succeed before the next line, as front() on an empty list is undefined.
    ASSERT_TRUE(main.runUntil([&] { return !sidebar->accounts.empty(); }, milliseconds(10'000)));
    const std::string account = sidebar->accounts.front().id;
    addAccounts(practiceStore, {account});
    blockOn(AsyncRuntime::shared().workers(), practiceStore.write([&account](Connection& db) {
        // The message and its body belong together through the same account and the id "sent-1".
        // The SENT label marks the mail as the user's own writing, which the sample count below
        // depends on.
        MailRecords::insertOrIgnore(db, Message{.accountID = account, .id = "sent-1", .threadID = "t-sent",
                                                .date = Timestamp{1}, .labelIDs = {"SENT"}});
        MailRecords::insertOrIgnore(db, MessageBody{.accountID = account, .messageID = "sent-1",
                                                    .text = "Thursday suits me. See you then, Ann"});
    }));
    main.run(tones->load({account}));
    // The count is there only after load has run for this account; at() would throw if it were
    // missing.
    EXPECT_GT(tones->sampleCounts->at(account), 0);
    tones->startLearning(account);
    // Learning goes on after startLearning returns. That it has stopped does not yet say it
    // worked, so the phase, the single announcement and the stored text are checked next.
    ASSERT_TRUE(main.runUntil([&] { return !tones->isLearning(account); }, milliseconds(10'000)));
    EXPECT_EQ(tones->phase(account), ToneProfileModel::Phase::idle());
    EXPECT_EQ(spoken, std::vector<std::string>{"Tone learned"});
    const auto stored = blockOn(AsyncRuntime::shared().workers(), StoreToneProfiles(practiceStore).profile(account));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->text.starts_with("Thursday works for me. I\u2019ll bring the printed samples"));
    // The composer's writing notes hear of it at once; a new wiring's lookup hands it to the rewrite.
    EXPECT_TRUE(composer->writingHelp.get()->notes()->accountsWithToneProfile->contains(account));
    session->wireDictation(composer);
    EXPECT_EQ(main.run(composer->writingHelp.get()->toneProfile(account)), stored->text);
}

}  // namespace
}  // namespace velmo
