/*
 * Loads, teaches, edits and deletes each account's tone profile, and publishes the state in
 * observed maps keyed by account ID. A learning runs as a task that reads samples of sent mail,
 * asks the engine and stores the answer, then ends in `finishLearning` or in a phase that tells
 * why not. Edits show at once in `texts` and reach the store through a chain of saves. After a
 * save, `profiles` takes what the store reads back, not what was sent to it. Tasks that may
 * outlive the model hold it weakly and lock it again after each wait; `load` and `deleteProfile`
 * keep it alive instead.
 */
#include "ui/writinghelp/tone_profile_model.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>

#include <exception>
#include <string_view>
#include <utility>

#include "core/assist/tone_learning.hpp"
#include "core/assist/tone_profile_store.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/writinghelp/tone_wording.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"

namespace velmo {
namespace {

const Logger& toneLogger() {
    static const Logger logger("Velmo", "Assist");
    return logger;
}

// Text of only spaces and line breaks counts as no profile.
bool holdsToneWords(std::string_view text) { return !trimWhitespaceAndNewlines(text).empty(); }

// The account's stored profile; none when there is none or it cannot be read.
asio::awaitable<std::optional<ToneProfile>> readBack(ToneProfileStore& store, std::string accountID) {
    // The store comes in as a reference that must stay valid through the wait, so each caller owns
    // it by a shared pointer until this returns.
    try {
        // Awaited inside the `try`, so a failure while reading ends in the handler below and not
        // in the caller. "None stored" and "not readable" look the same to the caller;
        // `deleteProfile`, which has to tell them apart, asks the store itself.
        co_return co_await store.profile(std::move(accountID));
    } catch (...) {
        logDroppedFailure(toneLogger(), LogLevel::error, "a tone profile could not be read", std::current_exception());
    }
    co_return std::nullopt;
}

// Replaces one account's entry by publishing a whole new map, so an observer never sees a
// half-made change. A value of none removes the entry, and removing an absent one does no harm.
template <class Map, class Value>
void putEntry(Observable<Map>& observed, const std::string& key, std::optional<Value> value) {
    Map copy = observed.get();
    if (value) copy.insert_or_assign(key, std::move(*value));
    else copy.erase(key);
    observed.set(std::move(copy));
}

}  // namespace

std::shared_ptr<ToneProfileModel> ToneProfileModel::make(std::shared_ptr<ToneProfileStore> store,
                                                         std::shared_ptr<ToneLearning> learning,
                                                         std::shared_ptr<ToneLearningEngine> engine,
                                                         asio::any_io_executor main) {
    // The model has to be owned by a shared pointer: `load` and `deleteProfile` call
    // `shared_from_this`, which throws without an owner, and the tasks need `weak_from_this`.
    return std::shared_ptr<ToneProfileModel>(
        new ToneProfileModel(std::move(store), std::move(learning), std::move(engine), std::move(main)));
}

ToneProfileModel::ToneProfileModel(std::shared_ptr<ToneProfileStore> store, std::shared_ptr<ToneLearning> learning,
                                   std::shared_ptr<ToneLearningEngine> engine, asio::any_io_executor main)
    : store(std::move(store)), learning(std::move(learning)), engine(std::move(engine)), main_(std::move(main)) {}

// An account without an entry reads as idle, the same as one whose entry says idle, so callers
// needn't tell the two apart.
ToneProfileModel::Phase ToneProfileModel::phase(const std::string& accountID) const {
    const auto found = phases->find(accountID);
    return found == phases->end() ? Phase::idle() : found->second;
}

// What the field shows, which may be ahead of the stored profile while an edit waits to be saved.
std::string ToneProfileModel::text(const std::string& accountID) const {
    const auto found = texts->find(accountID);
    return found == texts->end() ? std::string() : found->second;
}

// Judged by the stored profiles and not by the typed texts, so an edit counts only once it was
// saved and read back.
ToneProfileModel::Accounts ToneProfileModel::accountsWithProfile() const {
    Accounts accounts;
    for (const auto& [accountID, profile] : profiles.get()) {
        if (holdsToneWords(profile.text)) accounts.insert(accountID);
    }
    return accounts;
}

asio::awaitable<void> ToneProfileModel::load(std::vector<std::string> accountIDs) {
    // Held for the load: the section that asked for it awaits the end.
    const std::shared_ptr<ToneProfileModel> self = shared_from_this();
    // One account after another, each published as soon as it is read. A failure is logged and
    // leaves the remaining accounts to be read.
    for (const std::string& accountID : accountIDs) {
        // The local copy owns the store during the wait. Without a store the account's text and
        // profile stay as they are.
        if (const std::shared_ptr<ToneProfileStore> reading = store) {
            std::optional<ToneProfile> stored = co_await readBack(*reading, accountID);
            // Must come before `setProfile`, which moves `stored` away.
            setTextOnly(accountID, stored ? stored->text : std::string());
            setProfile(accountID, std::move(stored));
        }
        if (const std::shared_ptr<ToneLearning> reader = learning) {
            // Stays 0 when the mail cannot be read, so the section shows no samples rather than an
            // old count.
            std::int64_t count = 0;
            try {
                count = static_cast<std::int64_t>((co_await reader->samples(accountID, ownSignatures(accountID))).size());
            } catch (...) {
                logDroppedFailure(toneLogger(), LogLevel::error, "the sent mail could not be read",
                                  std::current_exception());
            }
            // Wrapped in an optional explicitly, since `putEntry` deduces its value type from one.
            putEntry(sampleCounts, accountID, std::optional<std::int64_t>(count));
        }
    }
    // Told once for the whole load, not per account.
    tellChange();
}

// Starts at most one learning per account; a second call during it changes nothing, not even the
// notice. Different accounts may learn at the same time.
void ToneProfileModel::startLearning(const std::string& accountID) {
    if (!canLearn() || isLearning(accountID)) return;
    setNotice(accountID, std::nullopt);
    // An owner that took the switch away leaves the writing help off.
    if (!isAvailable || !isAvailable()) {
        setPhase(accountID, Phase::unavailable());
        return;
    }
    // Set before the task exists: from here on `isLearning` holds, which turns a second start away
    // and lets the progress reports through.
    setPhase(accountID, Phase::learning(0));
    // Asked for now, while the model is certainly there; the task holds it only weakly.
    std::vector<std::string> signaturesNow = ownSignatures(accountID);
    const std::weak_ptr<ToneProfileModel> weak = weak_from_this();
    // Reports may come from any thread; each is applied on the main executor, and only while the
    // account still learns, so one that arrives after the outcome is dropped.
    auto progress = [weak, main = main_, accountID](std::optional<std::int64_t> characters) {
        // A report without a count leaves the last number standing.
        if (!characters) return;
        asio::post(main, [weak, accountID, count = *characters] {
            const auto model = weak.lock();
            // If a count of 120 is still queued when the outcome sets idle, `isLearning` is false
            // by the time it runs, so the account isn't put back to learning.
            if (model && model->isLearning(accountID)) model->setPhase(accountID, Phase::learning(count));
        });
    };
    // `finishLearning` removes the account's entry. The other outcomes leave theirs, and the next
    // start replaces it here.
    tasks.insert_or_assign(accountID,
                           Task::spawn(main_, [weak, reader = learning, asked = engine, kept = store, accountID,
                                               signaturesNow = std::move(signaturesNow), progress]() {
                               // The lambda only passes its captures on. `learn` takes its
                               // parameters by value, so the coroutine has copies of its own and
                               // refers to nothing in the lambda.
                               return learn(weak, reader, asked, kept, accountID, signaturesNow, progress);
                           }));
}

// Owns the reader, the engine and the store for its whole run but the model only weakly, so an
// open settings section isn't needed for a learning to finish.
asio::awaitable<void> ToneProfileModel::learn(std::weak_ptr<ToneProfileModel> weak,
                                              std::shared_ptr<ToneLearning> learning,
                                              std::shared_ptr<ToneLearningEngine> engine,
                                              std::shared_ptr<ToneProfileStore> store, std::string accountID,
                                              std::vector<std::string> signatures,
                                              std::function<void(std::optional<std::int64_t>)> progress) {
    std::vector<ToneSample> samples;
    try {
        samples = co_await learning->samples(accountID, std::move(signatures));
    } catch (...) {
        // Unreadable sent mail teaches as little as none.
        logDroppedFailure(toneLogger(), LogLevel::error, "the sent mail could not be read", std::current_exception());
        samples.clear();
    }
    // Ends before the engine is asked: without samples no request is made.
    if (samples.empty()) {
        if (const auto model = weak.lock()) model->setPhase(accountID, Phase::nothingToLearn());
        co_return;
    }

    // Exactly one of the two is set after the `try`. The failure is carried out of the handler
    // because C++ allows no `co_await` inside one, and the cancellation state has to be awaited
    // next.
    std::optional<AssistOutcome<ToneResult>> outcome;
    std::optional<AssistError> failure;
    try {
        outcome = co_await engine->learnTone(std::move(samples), std::move(progress));
    } catch (...) {
        // The engine throws only AssistError; a cancellation of this task maps to `cancelled`.
        failure = AssistError::from(std::current_exception());
    }
    if (failure) {
        // When this task itself was cancelled, it leaves without touching the phase. A `cancelled`
        // that only the engine reports goes on below and returns the account to idle, while any
        // other error, such as offline, shows as failed.
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
        const auto model = weak.lock();
        if (!model) co_return;
        model->setPhase(accountID, failure->which() == AssistError::Case::cancelled ? Phase::idle()
                                                                                    : Phase::failed(*failure));
        co_return;
    }

    using Outcome = AssistOutcome<ToneResult>;
    if (const auto* done = std::get_if<Outcome::Completed>(&outcome->value)) {
        // Stored and read back whether or not the model is still there: the learning was asked for.
        bool saved = true;
        // The outcome is kept in a flag, as the read-back after it has to be awaited and must also
        // happen when the save threw.
        try {
            // Passed as a copy, since the text is compared with the read-back below.
            co_await store->save(done->result.profile, accountID, done->result.sampleCount);
        } catch (...) {
            saved = false;
            logDroppedFailure(toneLogger(), LogLevel::error, "a learned tone profile could not be saved",
                              std::current_exception());
        }
        std::optional<ToneProfile> stored = co_await readBack(*store, accountID);
        // The store keeps the text trimmed, and a blank one as no profile.
        const std::string learned(trimWhitespaceAndNewlines(done->result.profile));
        // A save that threw may still have reached the store. If "Short. " was learned and the
        // store now holds "Short.", the two match after trimming and no failure is reported. For a
        // blank text, finding nothing stored is the match.
        const bool kept = learned.empty() ? !stored : stored && stored->text == learned;
        if (const auto model = weak.lock()) model->finishLearning(accountID, std::move(stored), !saved && !kept);
        co_return;
    }
    // Locked once for the remaining outcomes, since nothing below waits any more.
    const auto model = weak.lock();
    if (!model) co_return;
    if (std::holds_alternative<Outcome::InputTooLong>(outcome->value)) {
        // A request that was too long shares the phase of an answer cut off at the output limit.
        model->setPhase(accountID, Phase::incomplete(AssistIncomplete::outputLimit));
    } else if (std::holds_alternative<Outcome::Declined>(outcome->value)) {
        model->setPhase(accountID, Phase::declined());
    } else if (const auto* cut = std::get_if<Outcome::Incomplete>(&outcome->value)) {
        model->setPhase(accountID, Phase::incomplete(cut->reason));
    } else {
        model->setPhase(accountID, Phase::unavailable());
    }
}

// Called from `learn`, on the way out of the task whose entry is erased here. `accountID` refers
// to that coroutine's own copy and not to the map's key, so it stays valid after the erase.
void ToneProfileModel::finishLearning(const std::string& accountID, std::optional<ToneProfile> stored,
                                      bool failedToSave) {
    setTextOnly(accountID, stored ? stored->text : std::string());
    setProfile(accountID, std::move(stored));
    setPhase(accountID, Phase::idle());
    tasks.erase(accountID);
    if (failedToSave) {
        // Not "Tone learned": what the section shows is the profile the store still holds.
        setNotice(accountID, std::string(ToneWording::saveFailed));
        say(ToneWording::saveFailed);
    } else {
        say(ToneWording::learned);
    }
    tellChange();
}

// The user's edit: shown at once, stored later. All accounts share one chain of saves, and each
// new one waits for the save before it. A notice goes away, because it spoke of an earlier
// attempt.
void ToneProfileModel::setText(std::string text, const std::string& accountID) {
    setTextOnly(accountID, std::move(text));
    setNotice(accountID, std::nullopt);
    std::optional<Task> previous = saving;
    const std::weak_ptr<ToneProfileModel> weak = weak_from_this();
    saving = Task::spawn(main_, [weak, previous = std::move(previous), accountID]() -> asio::awaitable<void> {
        // Strictly one after another, in the order of the edits.
        if (previous) co_await previous->joinToTheEnd(WaitErrors::dropped);
        // Takes no text along: the save reads the newest one when its turn comes. If "a", "ab" and
        // "abc" are typed before the first save runs, that one stores "abc" and the other two find
        // nothing left to do.
        co_await saveText(weak, accountID);
    });
}

asio::awaitable<void> ToneProfileModel::saveText(std::weak_ptr<ToneProfileModel> weak, std::string accountID) {
    // Declared outside the block, so that the strong pointer to the model ends with it and isn't
    // held while the store works.
    std::shared_ptr<ToneProfileStore> store;
    std::string text;
    {
        // A save whose turn comes after the model went does nothing.
        const auto model = weak.lock();
        if (!model || !model->store) co_return;
        const auto typed = model->texts->find(accountID);
        if (typed == model->texts->end()) co_return;
        const auto stored = model->profiles->find(accountID);
        // No profile counts as empty text, so an empty field without a profile writes nothing.
        const std::string current = stored == model->profiles->end() ? std::string() : stored->second.text;
        if (typed->second == current) co_return;
        store = model->store;
        text = typed->second;
    }
    try {
        // No count: a hand edit keeps the last learning's time and count.
        co_await store->save(std::move(text), accountID, std::nullopt);
    } catch (...) {
        // Not reported: the read-back below shows whatever the store holds.
        logDroppedFailure(toneLogger(), LogLevel::error, "an edited tone profile could not be saved",
                          std::current_exception());
    }
    std::optional<ToneProfile> stored = co_await readBack(*store, accountID);
    const auto model = weak.lock();
    if (!model) co_return;
    // Only the profile is replaced, not the text: the user may have typed on during the save, and
    // that newer text must stay in the field.
    model->setProfile(accountID, std::move(stored));
    model->tellChange();
}

// The profile and its text leave the screen only when the store deleted it or, after a refusal,
// turns out to hold none. Without a store nothing happens.
asio::awaitable<void> ToneProfileModel::deleteProfile(std::string accountID) {
    const std::shared_ptr<ToneProfileStore> held = store;
    if (!held) co_return;
    // Held for the delete: the section that asked for it awaits the end.
    const std::shared_ptr<ToneProfileModel> self = shared_from_this();
    setNotice(accountID, std::nullopt);
    // A flag, because the store has to be asked again after the refusal and a handler can't await.
    bool refused = false;
    try {
        co_await held->deleteProfile(accountID);
    } catch (...) {
        refused = true;
        logDroppedFailure(toneLogger(), LogLevel::error, "a tone profile could not be deleted",
                          std::current_exception());
    }
    if (refused) {
        // A profile still stored is still sent with every request, so it stays shown; one the
        // store cannot even read counts as still there.
        bool unreadable = false;
        std::optional<ToneProfile> stored;
        try {
            stored = co_await held->profile(accountID);
        } catch (...) {
            unreadable = true;
            logDroppedFailure(toneLogger(), LogLevel::error, "a tone profile could not be read",
                              std::current_exception());
        }
        // A refused delete that left nothing behind skips this and ends below as deleted.
        if (stored || unreadable) {
            // When the store couldn't be read, the text and profile on show stay untouched.
            if (stored) {
                setTextOnly(accountID, stored->text);
                setProfile(accountID, std::move(stored));
            }
            setNotice(accountID, std::string(ToneWording::deleteFailed));
            tellChange();
            say(ToneWording::deleteFailed);
            co_return;
        }
    }
    // Both go, since the section reads the field from `texts` and the accounts with a profile from
    // `profiles`.
    setProfile(accountID, std::nullopt);
    setTextOnly(accountID, std::string());
    tellChange();
    say(ToneWording::deleted);
}

void ToneProfileModel::setPhase(const std::string& accountID, Phase phase) {
    putEntry(phases, accountID, std::optional<Phase>(std::move(phase)));
}

void ToneProfileModel::setProfile(const std::string& accountID, std::optional<ToneProfile> profile) {
    putEntry(profiles, accountID, std::move(profile));
}

// For text that comes from the store; unlike `setText` it starts no save and leaves the notice
// alone. Empty text is kept as an entry and not removed.
void ToneProfileModel::setTextOnly(const std::string& accountID, std::string text) {
    putEntry(texts, accountID, std::optional<std::string>(std::move(text)));
}

void ToneProfileModel::setNotice(const std::string& accountID, std::optional<std::string> notice) {
    putEntry(notices, accountID, std::move(notice));
}

// Without the callback the samples are read with no signatures to go by.
std::vector<std::string> ToneProfileModel::ownSignatures(const std::string& accountID) const {
    return signatures ? signatures(accountID) : std::vector<std::string>{};
}

// Called after the profiles were changed, because the set it hands over is worked out from them at
// that moment.
void ToneProfileModel::tellChange() const {
    if (onChange) onChange(accountsWithProfile());
}

void ToneProfileModel::say(std::string_view text) const {
    if (announce) announce(std::string(text));
}

}  // namespace velmo
