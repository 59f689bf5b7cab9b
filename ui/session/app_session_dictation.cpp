// The session's dictation and tone profiles: the dictation pipeline of the run, its hooks into the
// composer and the settings, and the tone-profile model of the settings.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/assist/store_sent_mail.hpp"
#include "core/assist/store_tone_profiles.hpp"
#include "core/assist/tone_learning.hpp"
#include "core/dictation/audio_file_source.hpp"
#include "core/dictation/consent_microphone_access.hpp"
#include "core/dictation/dictation.hpp"
#include "core/dictation/microphone_source.hpp"
#include "core/dictation/pocketsphinx_recognizer.hpp"
#include "core/dictation/speech_model_assets.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/configuration_file.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/scripted_dictation.hpp"
#include "ui/session/store_location.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/tone_profile_model.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

const Logger& toneLookupLogger() {
    static const Logger logger("Velmo", "Assist");
    return logger;
}

using ToneLookup = std::function<asio::awaitable<std::optional<std::string>>(std::string accountID)>;

// The text of the account's stored profile when it holds more than white space; none without a
// store, a profile or a readable one.
ToneLookup toneLookup(std::shared_ptr<ToneProfileStore> store) {
    // The coroutine reads the store through the closure, which is not copied into its frame, so
    // the ToneLookup object must live until the awaited call is done. The account ID is taken by
    // value and lives in the frame.
    return [store = std::move(store)](std::string accountID) -> asio::awaitable<std::optional<std::string>> {
        if (!store) co_return std::nullopt;
        std::optional<ToneProfile> profile;
        try {
            profile = co_await store->profile(std::move(accountID));
        } catch (...) {
            // After a failed read the profile is still empty, so the caller gets the same answer
            // as for an account without one.
            logDroppedFailure(toneLookupLogger(), LogLevel::error, "a tone profile could not be read",
                              std::current_exception());
        }
        // Trimming only decides whether there is a tone: a text of blanks and line breaks counts
        // as none, while any other is returned with its outer white space intact.
        if (!profile || trimWhitespaceAndNewlines(profile->text).empty()) co_return std::nullopt;
        co_return std::move(profile->text);
    };
}

// Each account in turn, then the set of those with a tone handed to the composer's writing notes.
asio::awaitable<void> tellToneAccounts(std::weak_ptr<ComposerModel> weak, std::vector<std::string> accountIDs,
                                       ToneLookup lookup) {
    // The reads run one after another, and the lookup held as a parameter stays alive across them.
    std::unordered_set<std::string> withTone;
    for (std::string& accountID : accountIDs) {
        // The ID is copied into the lookup because it is still needed for the set; only then is it
        // moved out.
        std::optional<std::string> tone = co_await lookup(accountID);
        if (tone) withTone.insert(std::move(accountID));
    }
    // Locked only after the last read, so slow reads do not keep a closed composer alive.
    const auto composer = weak.lock();
    if (!composer) co_return;
    // The whole set is replaced, also by an empty one, so accounts that have lost their tone drop
    // out.
    if (const auto& help = composer->writingHelp.get()) help->notes()->accountsWithToneProfile.set(std::move(withTone));
}

// The real recogniser over this computer's speech models.
std::shared_ptr<SpeechRecognizing> speechRecognizer() {
    AsyncRuntime& runtime = AsyncRuntime::shared();
    return std::make_shared<PocketsphinxRecognizer>(
        SpeechModelAssets(SpeechModelAssets::Locations::standard(ConfigurationValues::installed()), runtime), runtime);
}

const Logger& dictationSessionLogger() {
    static const Logger logger("Velmo", "Dictation");
    return logger;
}

asio::awaitable<void> learnModelStates(std::shared_ptr<DictationModel> dictation) {
    try {
        // The shared pointer in the parameter keeps the model alive until the refresh ends. A
        // failure is caught here and does not leave the spawned task.
        co_await dictation->refreshModelStates();
    } catch (...) {
        // Unknown languages stay offered; a start reports one that cannot be used.
        logDroppedFailure(dictationSessionLogger(), LogLevel::info, "the speech models could not be listed",
                          std::current_exception());
    }
}

}  // namespace

std::shared_ptr<ToneProfileStore> AppSession::toneProfileStore() {
    checkMainThread();
    // Without a database the result is null, which toneLookup answers with no tone for any
    // account.
    if (std::optional<Store> kept = assistDatabase()) return std::make_shared<StoreToneProfiles>(std::move(*kept));
    return nullptr;
}

std::shared_ptr<DictationModel> AppSession::makeDictationModel() {
    checkMainThread();
    std::shared_ptr<Dictation> pipeline;
    // The order of the cases matters: an audio file wins even when the run keeps off user data,
    // and the microphone is reached only when neither a file, a scripted state nor that option is
    // given.
    if (options_.dictationAudio) {
        // A file is no microphone: it is read at recording speed and asks no consent.
        const std::string& given = *options_.dictationAudio;
        // A path that homeRelativePath does not resolve is used as it was given.
        std::filesystem::path file = homeRelativePath(given, environment_.home).value_or(std::filesystem::path(given));
        pipeline = std::make_shared<Dictation>(std::make_shared<AudioFileSource>(std::move(file), true),
                                               speechRecognizer(), nullptr);
    } else if (options_.keepsOffUserData || options_.dictationState) {
        // With keepsOffUserData alone the state is "listening"; a given dictationState is used in
        // its place.
        pipeline = scriptedDictation(options_.dictationState.value_or("listening"), environment_.workers);
    } else {
        // Only this case opens a microphone source and works with the consent kept in the
        // defaults.
        pipeline = std::make_shared<Dictation>(
            std::make_shared<MicrophoneSource>(), speechRecognizer(),
            std::make_shared<ConsentMicrophoneAccess>(environment_.defaults, environment_.askMicrophone));
    }
    std::shared_ptr<DictationModel> model =
        DictationModel::make(std::move(pipeline), dictationLanguage(systemPreferredLanguages()), environment_.main);
    // Held weakly because the session holds the composer and the composer holds this model; a
    // strong reference in the hook would close that ring and none of them would be released.
    const std::weak_ptr<AppSession> weak = weak_from_this();
    // The consent is ours, so it is changed in our own settings.
    model->openMicrophoneSettings = [weak] {
        if (const auto session = weak.lock()) session->openWritingHelpSettings();
    };
    // The function is copied out of the environment, so the hook does not need the session. It may
    // be empty, and calling an empty std::function throws, hence the test.
    model->announce = [announce = environment_.announce](const std::string& text) {
        if (announce) announce(text);
    };
    // The line offers only the languages this computer can recognise, known before the first start.
    Task::spawn(environment_.main, [model] { return learnModelStates(model); });
    // The model may be returned before its languages are known; the spawned task has its own
    // reference to it.
    return model;
}

// Needs settings_ to be set, since the accounts are read from it directly. The hooks hold the
// settings weakly, so a composer does not prolong their life.
void AppSession::wireDictation(const std::shared_ptr<ComposerModel>& composer) {
    checkMainThread();
    composer->dictation.set(makeDictationModel());
    const std::weak_ptr<SettingsModel> settings = settings_;
    composer->dictationLanguage = [settings](const std::optional<std::string>& accountID) {
        const auto held = settings.lock();
        // Once the settings are gone, the language is chosen from the system's preferred ones, as
        // for a new dictation model.
        return held ? held->dictationLanguage(accountID) : dictationLanguage(systemPreferredLanguages());
    };
    // A language switched in the composer becomes the account's own.
    composer->rememberDictationLanguage = [settings](const std::optional<std::string>& accountID,
                                                     DictationLanguage language) {
        // The hook takes the account first and the setter takes the language first.
        if (const auto held = settings.lock()) held->setDictationLanguage(language, accountID);
    };
    // The store of now: a database opened later is seen by the next wiring.
    ToneLookup lookup = toneLookup(toneProfileStore());
    // The copies of the lookup share one store. They have to be made before the lookup is moved
    // into the task below.
    composer->toneProfile = lookup;
    if (const auto& help = composer->writingHelp.get()) help->toneProfile = lookup;
    // The IDs are copied out now, so the task does not depend on the account list while its reads
    // are pending.
    std::vector<std::string> accountIDs;
    for (const AccountSummary& account : settings_->accounts().get()) accountIDs.push_back(account.id);
    Task::spawn(environment_.main, [weak = std::weak_ptr<ComposerModel>(composer), accountIDs = std::move(accountIDs),
                                    lookup = std::move(lookup)] { return tellToneAccounts(weak, accountIDs, lookup); });
}

// Both the store and the learning part may be null when there is no database; the model is made
// all the same.
std::shared_ptr<ToneProfileModel> AppSession::makeToneProfiles() {
    checkMainThread();
    std::shared_ptr<ToneLearning> learning;
    // The database is asked for here and again in toneProfileStore, so each part owns the Store it
    // moves from.
    if (std::optional<Store> kept = assistDatabase()) {
        learning = std::make_shared<ToneLearning>(std::make_shared<StoreSentMail>(std::move(*kept)));
    }
    std::shared_ptr<ToneProfileModel> model =
        ToneProfileModel::make(toneProfileStore(), std::move(learning),
                               std::make_shared<WritingAssistantEngine>(makeWritingAssistant()), environment_.main);
    const std::weak_ptr<SettingsModel> settings = settings_;
    // Gives the signature of the matching account, untrimmed, and leaves out one of white space
    // alone. An unknown account, or settings that are gone, gives an empty list.
    model->signatures = [settings](const std::string& accountID) {
        std::vector<std::string> signatures;
        const auto held = settings.lock();
        if (!held) return signatures;
        for (const AccountSummary& account : held->accounts().get()) {
            if (account.id != accountID) continue;
            std::string signature = held->signature(account);
            if (!trimWhitespaceAndNewlines(signature).empty()) signatures.push_back(std::move(signature));
        }
        return signatures;
    };
    // Read anew at each call, so a switch of the setting counts from the next question; without
    // settings the answer is no.
    model->isAvailable = [settings] {
        const auto held = settings.lock();
        return held && held->isWritingHelpEnabled();
    };
    const std::weak_ptr<AppSession> weak = weak_from_this();
    // The composer is looked up when the change comes, so the one open at that moment is told, not
    // the one from when the model was made. This writes the same set that tellToneAccounts fills
    // at wiring.
    model->onChange = [weak](const ToneProfileModel::Accounts& accounts) {
        const auto session = weak.lock();
        if (!session) return;
        const auto& composing = session->composer.get();
        if (!composing) return;
        if (const auto& help = composing->writingHelp.get()) help->notes()->accountsWithToneProfile.set(accounts);
    };
    model->announce = [announce = environment_.announce](const std::string& text) {
        if (announce) announce(text);
    };
    return model;
}

}  // namespace velmo
