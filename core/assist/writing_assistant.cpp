/*
 * Turns a rewrite, draft, polish or tone request into one prompt, sends it with the user's own key
 * or through a relay, and returns the answer as a typed outcome. The four request coroutines check
 * their input, build an operation and a context and await perform, which reads the key, loads the
 * notes, builds the prompt, sends it and decodes the reply, ending at the first step that cannot
 * go on. They then reshape its suggestion set into their own result. inputSize goes only as far as
 * measuring the prompt. Requests share the client and the fallbackRejected_ flag, which one
 * request sets for those after it.
 */
#include "core/assist/writing_assistant.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "core/assist/alternatives_payload.hpp"
#include "core/assist/assist_error.hpp"
#include "core/assist/assist_key_store.hpp"
#include "core/assist/assist_prompt.hpp"
#include "core/assist/assist_relay.hpp"
#include "core/assist/assist_text.hpp"
#include "core/assist/detail/assist_log.hpp"
#include "core/assist/messages_request.hpp"
#include "core/assist/thread_memory_store.hpp"
#include "core/assist/workspace_memory_store.hpp"
#include "core/assist/writing_notes_store.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/random/random_fraction.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using AssistantCase = AssistError::Case;

// A tone is learned from at most this many samples.
constexpr std::size_t kToneSampleLimit = 50;
// A rewrite offers at most this many alternatives.
constexpr std::size_t kRewriteAlternatives = 3;

// A transport handed in is used as it is; only without one is a new session made.
std::shared_ptr<HttpTransport> ownSession(std::shared_ptr<HttpTransport> given) {
    if (given) return given;
    return std::shared_ptr<HttpTransport>(AnthropicMessagesClient::makeSession());
}

// Points the configuration at the relay's write address when access goes through a relay; with the
// user's own key it comes back unchanged. The constructor calls this before it builds the client,
// which is therefore made with the final endpoint.
AssistConfiguration forAccess(AssistConfiguration configuration, const WritingAssistant::Access& access) {
    if (const auto* relay = std::get_if<WritingAssistant::Access::Relay>(&access.value)) {
        // The relay's base was parsed as a URL, so its write address parses too; were it not to,
        // an empty endpoint fails every send rather than handing the relay's token to the provider.
        std::optional<Url> write = Url::parse(relay->relay->writeURL());
        configuration.endpoint = write ? std::move(*write) : Url();
    }
    return configuration;
}

// Messages of the scope's window whose text is absent or blank.
std::int64_t messagesWithoutText(const std::optional<AssistThread>& thread, const AssistThreadScope& scope) {
    // Only the end of the thread that falls in the window is counted: with 12 messages and a
    // window of 10, the first two are passed over. The window must not be larger than the number
    // of messages, or the iterator would start before the first one.
    if (!thread) return 0;
    const std::size_t window = scope.windowSize(thread->messages.size());
    const auto first = thread->messages.end() - static_cast<std::ptrdiff_t>(window);
    return std::count_if(first, thread->messages.end(),
                         [](const AssistThreadMessage& message) { return !presentWithText(message.text); });
}

std::string trimmed(std::string_view text) { return std::string(trimWhitespaceAndNewlines(text)); }

// The outcome of another result type with the same payload, for every case but completed.
template <class Result, class Shape>
AssistOutcome<Result> reshaped(AssistOutcome<SuggestionSet> outcome, Shape shape) {
    // Only the completed case carries a suggestion set, so shape runs at most once and not at all
    // for the other outcomes.
    return std::visit(
        [&](auto&& value) -> AssistOutcome<Result> {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, AssistOutcome<SuggestionSet>::Completed>) {
                return AssistOutcome<Result>::completed(shape(std::move(value.result)));
            } else if constexpr (std::is_same_v<Case, AssistOutcome<SuggestionSet>::InputTooLong>) {
                return AssistOutcome<Result>::inputTooLong(value.size);
            } else if constexpr (std::is_same_v<Case, AssistOutcome<SuggestionSet>::Declined>) {
                return AssistOutcome<Result>::declined(std::move(value.decline));
            } else if constexpr (std::is_same_v<Case, AssistOutcome<SuggestionSet>::Incomplete>) {
                return AssistOutcome<Result>::incomplete(value.reason);
            } else {
                // Takes whatever the tests above leave, which is notConfigured. A case added to
                // AssistOutcome needs its own branch, or it would be reported as a missing key.
                return AssistOutcome<Result>::notConfigured();
            }
        },
        std::move(outcome.value));
}

}  // namespace

// All other constructors end here. access_ is read to make configuration_, and session_ and
// configuration_ are read to make client_. Members are initialized in the order of their
// declaration in the class, not of this list, so the declarations have to keep this order.
WritingAssistant::WritingAssistant(const asio::any_io_executor& executor, Access access,
                                   std::shared_ptr<ThreadMemoryStore> threadMemory,
                                   std::shared_ptr<WorkspaceMemoryStore> workspaceMemory,
                                   std::shared_ptr<WritingNotesStore> notes, AssistConfiguration configuration,
                                   std::shared_ptr<HttpTransport> session)
    : Actor(executor),
      access_(std::move(access)),
      threadMemory_(std::move(threadMemory)),
      workspaceMemory_(std::move(workspaceMemory)),
      notes_(std::move(notes)),
      configuration_(forAccess(std::move(configuration), access_)),
      session_(ownSession(std::move(session))),
      client_(*session_, configuration_, systemSleep(), systemRandom()) {}

// Own key with one memory store for threads and one for accounts. The notes store stays null,
// which makes loadNotes ask these two.
WritingAssistant::WritingAssistant(const asio::any_io_executor& executor, std::shared_ptr<AssistKeyStore> keyStore,
                                   std::shared_ptr<ThreadMemoryStore> threadMemory,
                                   std::shared_ptr<WorkspaceMemoryStore> workspaceMemory,
                                   AssistConfiguration configuration, std::shared_ptr<HttpTransport> session)
    : WritingAssistant(executor, Access{Access::OwnKey{std::move(keyStore)}}, std::move(threadMemory),
                       std::move(workspaceMemory), nullptr, std::move(configuration), std::move(session)) {}

// Own key with a single notes store; the two memory stores stay null because loadNotes does not
// reach them when notes_ is set.
WritingAssistant::WritingAssistant(const asio::any_io_executor& executor, std::shared_ptr<AssistKeyStore> keyStore,
                                   std::shared_ptr<WritingNotesStore> notes, AssistConfiguration configuration,
                                   std::shared_ptr<HttpTransport> session)
    : WritingAssistant(executor, Access{Access::OwnKey{std::move(keyStore)}}, nullptr, nullptr, std::move(notes),
                       std::move(configuration), std::move(session)) {}

// Access through the relay: no key store is involved, and the credential is a token fetched for
// each request.
WritingAssistant::WritingAssistant(const asio::any_io_executor& executor, std::shared_ptr<AssistRelay> relay,
                                   std::shared_ptr<WritingNotesStore> notes, AssistConfiguration configuration,
                                   std::shared_ptr<HttpTransport> session)
    : WritingAssistant(executor, Access{Access::Relay{std::move(relay)}}, nullptr, nullptr, std::move(notes),
                       std::move(configuration), std::move(session)) {}

// Tells whether a request has a credential to try, without sending anything. Relay access counts
// as configured without asking the relay, so a request can still be refused later.
bool WritingAssistant::isConfigured() const {
    const auto* ownKey = std::get_if<Access::OwnKey>(&access_.value);
    if (ownKey == nullptr) return true;
    try {
        const std::optional<std::string> key = ownKey->keyStore->read();
        // A stored key of nothing but white space counts as none, by the same test that perform
        // applies.
        return key && holdsText(*key);
    } catch (const std::exception&) {
        // An unreadable key counts as none here; a request reports the store's failure itself.
        return false;
    }
}

asio::awaitable<AssistOutcome<RewriteResult>> WritingAssistant::rewrite(RewriteRequest request,
                                                                        AssistProgressCallback progress) {
    // The request and the callback are moved into the closure, so the work does not depend on the
    // caller's objects while it is suspended.
    return isolated([this, request = std::move(request),
                     progress = std::move(progress)]() mutable -> asio::awaitable<AssistOutcome<RewriteResult>> {
        // A selection, even a blank one, is what is rewritten; the draft only without one.
        const std::string& text = request.selection ? *request.selection : request.draft;
        // With a blank selection this throws even if the draft has text: the draft is no
        // substitute for what was selected.
        if (!holdsText(text)) throw AssistError(AssistantCase::emptyInput);
        AssistOperation operation =
            AssistOperation::rewrite(request.draft, request.selection, request.instruction);
        // The thread is moved out, so request.thread must not be read after this; the texts were
        // handed to the operation before.
        Context context{request.accountID, std::move(request.thread), request.threadScope, request.spaceID,
                        request.toneProfile};
        AssistOutcome<SuggestionSet> outcome = co_await perform(std::move(operation), std::move(context), progress);
        co_return reshaped<RewriteResult>(std::move(outcome), [](SuggestionSet set) {
            // Five suggestions become the first three. The check is needed because resize on a
            // shorter list would pad it with empty strings.
            if (set.alternatives.size() > kRewriteAlternatives) set.alternatives.resize(kRewriteAlternatives);
            return RewriteResult{std::move(set.alternatives), std::move(set.info)};
        });
    });
}

asio::awaitable<AssistOutcome<DraftResult>> WritingAssistant::draft(DraftRequest request,
                                                                    AssistProgressCallback progress) {
    return isolated([this, request = std::move(request),
                     progress = std::move(progress)]() mutable -> asio::awaitable<AssistOutcome<DraftResult>> {
        // The instruction is what a draft is made from, so it must hold text; the current draft is
        // passed on as it is, present or not.
        if (!holdsText(request.instruction)) throw AssistError(AssistantCase::emptyInput);
        AssistOperation operation = AssistOperation::draft(request.instruction, request.currentDraft);
        Context context{request.accountID, std::move(request.thread), request.threadScope, request.spaceID,
                        request.toneProfile};
        AssistOutcome<SuggestionSet> outcome = co_await perform(std::move(operation), std::move(context), progress);
        co_return reshaped<DraftResult>(std::move(outcome), [](SuggestionSet set) {
            // perform completes only with at least one suggestion, so front() has an element to
            // take; any others are dropped.
            return DraftResult{std::move(set.alternatives.front()), std::move(set.info)};
        });
    });
}

asio::awaitable<AssistOutcome<PolishResult>> WritingAssistant::polish(PolishRequest request,
                                                                      AssistProgressCallback progress) {
    return isolated([this, request = std::move(request),
                     progress = std::move(progress)]() mutable -> asio::awaitable<AssistOutcome<PolishResult>> {
        if (!holdsText(request.transcript)) throw AssistError(AssistantCase::emptyInput);
        // A blank draft is turned into none, so the operation does not treat white space as a text
        // to work with.
        std::optional<std::string> draft = presentWithText(request.draft) ? request.draft : std::nullopt;
        AssistOperation operation = AssistOperation::polish(request.transcript, std::move(draft));
        Context context{request.accountID, std::move(request.thread), request.threadScope, request.spaceID,
                        request.toneProfile};
        AssistOutcome<SuggestionSet> outcome = co_await perform(std::move(operation), std::move(context), progress);
        std::string asSpoken = trimmed(request.transcript);
        // asSpoken is captured by reference and moved from. That works because the lambda runs at
        // most once, and before this coroutine's frame ends.
        co_return reshaped<PolishResult>(std::move(outcome), [&asSpoken](SuggestionSet set) {
            return PolishResult{std::move(set.alternatives.front()), std::move(asSpoken), std::move(set.info)};
        });
    });
}

asio::awaitable<AssistOutcome<ToneResult>> WritingAssistant::learnTone(ToneRequest request,
                                                                       AssistProgressCallback progress) {
    return isolated([this, request = std::move(request),
                     progress = std::move(progress)]() mutable -> asio::awaitable<AssistOutcome<ToneResult>> {
        std::vector<std::string> texts;
        // Blank samples are skipped and do not use up the limit: of 10 blank samples followed by
        // 60 with text, the first 50 with text are taken. The limit is checked before a sample is
        // added, so the list cannot grow past it.
        for (ToneSample& sample : request.samples) {
            if (texts.size() == kToneSampleLimit) break;
            if (holdsText(sample.text)) texts.push_back(std::move(sample.text));
        }
        if (texts.empty()) throw AssistError(AssistantCase::emptyInput);
        // Counted before the texts are moved into the operation, which leaves the vector without a
        // usable size.
        const auto sampleCount = static_cast<std::int64_t>(texts.size());
        AssistOperation operation = AssistOperation::learnTone(std::move(texts));
        // Learning a tone belongs to no account, thread or space, and no earlier tone profile is
        // sent along. Without an account, the separate memory stores are not asked at all.
        Context context{std::nullopt, std::nullopt, AssistThreadScope::all(), std::nullopt, std::nullopt};
        AssistOutcome<SuggestionSet> outcome = co_await perform(std::move(operation), std::move(context), progress);
        co_return reshaped<ToneResult>(std::move(outcome), [sampleCount](SuggestionSet set) {
            return ToneResult{std::move(set.alternatives.front()), sampleCount, std::move(set.info)};
        });
    });
}

// Measures what rewrite would send, from the same notes, thread scope and character limit. It
// reads no key, sends nothing and accepts an empty text. A size over the limit is returned like
// any other; the caller has to look at it.
asio::awaitable<AssistInputSize> WritingAssistant::inputSize(RewriteRequest request) {
    return isolated([this, request = std::move(request)]() -> asio::awaitable<AssistInputSize> {
        WritingNoteContext noteContext{request.accountID,
                                       request.thread ? std::optional<std::string>(request.thread->id) : std::nullopt,
                                       request.spaceID};
        // Loading can fail here as in a real request, so measuring can throw memoryUnavailable or
        // cancelled too.
        const WritingNotes notes = co_await loadNotesOrFail(std::move(noteContext));
        const AssistOperation operation = AssistOperation::rewrite(request.draft, request.selection, request.instruction);
        const AssistPrompt prompt(operation, notes, request.thread, request.threadScope,
                                  configuration_.maxInputCharacters, request.toneProfile);
        co_return prompt.size;
    });
}

// The common path of all four requests. What the user can act on, such as a missing key, a text
// too long or a declined request, comes back as an outcome; failures of a store, the connection or
// the reply's format are thrown.
asio::awaitable<AssistOutcome<SuggestionSet>> WritingAssistant::perform(AssistOperation operation, Context context,
                                                                        AssistProgressCallback progress) {
    // 1. The own key first: without one nothing else is read.
    std::optional<std::string> apiKey;
    if (const auto* ownKey = std::get_if<Access::OwnKey>(&access_.value)) {
        std::optional<std::string> stored;
        try {
            stored = ownKey->keyStore->read();
        } catch (const AssistKeyStoreError& error) {
            // Only the keychain case has a status to pass on; the others report 0.
            throw AssistError::keyUnavailable(error.which() == AssistKeyStoreError::Case::keychain ? error.status() : 0);
        } catch (const std::exception&) {
            throw AssistError::keyUnavailable(0);
        }
        // No key, or a blank one, is an ordinary outcome and not an error, unlike a store that
        // could not be read.
        if (!stored || !holdsText(*stored)) co_return AssistOutcome<SuggestionSet>::notConfigured();
        apiKey = std::move(stored);
    }

    // 2. The notes of the context; the space serves only them.
    WritingNoteContext noteContext{context.accountID,
                                   context.thread ? std::optional<std::string>(context.thread->id) : std::nullopt,
                                   context.spaceID};
    const WritingNotes notes = co_await loadNotesOrFail(std::move(noteContext));

    // 3, 4. The prompt, built once and reused for every resend; too long, nothing goes out.
    const AssistPrompt prompt(operation, notes, context.thread, context.threadScope, configuration_.maxInputCharacters,
                              context.toneProfile);
    // Checked before a relay token is fetched or anything is sent, so a text that is too long
    // costs no request.
    if (prompt.size.isTooLong()) co_return AssistOutcome<SuggestionSet>::inputTooLong(prompt.size);

    // 5. The send.
    std::optional<MessagesResult> result;
    if (const auto* relay = std::get_if<Access::Relay>(&access_.value)) {
        result = co_await sendThroughRelay(prompt, *relay->relay, progress);
    } else {
        // apiKey is set whenever this branch is reached: without a relay the first step either
        // stored a key or left the function.
        result = co_await sendPrompt(prompt, *apiKey, true, progress);
    }

    // 6. The answer.
    const std::int64_t withoutText = messagesWithoutText(context.thread, context.threadScope);
    if (auto* completed = std::get_if<MessagesResult::Completed>(&result->value)) {
        std::optional<AlternativesPayload> payload = AlternativesPayload::decode(completed->text);
        // A reply that cannot be decoded is an error, whereas one that decodes but holds only
        // blank suggestions ends below as incomplete.
        if (!payload) throw AssistError(AssistantCase::unexpectedResponse);
        std::vector<std::string> alternatives;
        // Suggestions are trimmed and empty ones dropped, so " Hi " and "\n" leave just "Hi". The
        // callers' front() relies on the check after this loop.
        for (const std::string& alternative : payload->alternatives) {
            std::string text = trimmed(alternative);
            if (!text.empty()) alternatives.push_back(std::move(text));
        }
        if (alternatives.empty()) co_return AssistOutcome<SuggestionSet>::incomplete(AssistIncomplete::noSuggestion);
        // The number of messages without text goes out with the usage, so the caller can tell that
        // part of the thread was not seen by the model.
        AssistResponseInfo info{completed->info.usage, std::move(completed->info.model),
                                std::move(completed->info.requestID), withoutText};
        co_return AssistOutcome<SuggestionSet>::completed(SuggestionSet{std::move(alternatives), std::move(info)});
    }
    if (auto* declined = std::get_if<MessagesResult::Declined>(&result->value)) {
        co_return AssistOutcome<SuggestionSet>::declined(std::move(declined->decline));
    }
    // Truncated is the case left after the two above; std::get would throw on a further one, so a
    // new case needs its own branch before this line.
    co_return AssistOutcome<SuggestionSet>::incomplete(std::get<MessagesResult::Truncated>(result->value).reason);
}

// Sends with the relay's token and, if that is refused, once more with a renewed one. Together
// with the resend in sendPrompt this makes at most three calls of client_.send: the fallback beta
// can be refused only once, because the flag is set by the time the prompt is sent again.
asio::awaitable<MessagesResult> WritingAssistant::sendThroughRelay(const AssistPrompt& prompt, AssistRelay& relay,
                                                                   const AssistProgressCallback& progress) {
    const std::string token = co_await relay.token();
    try {
        // Awaited inside the try block; returning the awaitable without waiting would let the
        // error pass this handler by.
        co_return co_await sendPrompt(prompt, token, false, progress);
    } catch (const AssistError& error) {
        // Only a refused token leads on to the renewal. The handler just falls through, since C++
        // allows no co_await inside a catch block.
        if (error.which() != AssistantCase::relayUnauthorized) throw;
    }
    // Renewed once per request: a second refusal means the relay does not accept this computer.
    const std::string renewed = co_await relay.renewToken(token);
    try {
        co_return co_await sendPrompt(prompt, renewed, false, progress);
    } catch (const AssistError& error) {
        // The second refusal gets its own case, so the caller can tell it from a token that merely
        // had to be renewed. Other errors pass unchanged.
        if (error.which() == AssistantCase::relayUnauthorized) throw AssistError(AssistantCase::relayRefused);
        throw;
    }
}

// Sends the prompt once and, only if the provider refuses the fallback beta, a second time without
// it. isAPIKey tells the client whether the credential is the user's key or a relay token.
asio::awaitable<MessagesResult> WritingAssistant::sendPrompt(const AssistPrompt& prompt, const std::string& credential,
                                                             bool isAPIKey, const AssistProgressCallback& progress) {
    // Fixed before the send, so the check after a failure judges the request by what it really
    // contained.
    const bool withFallback = configuration_.refusalFallback && !fallbackRejected_;
    const MessagesRequest request = prompt.messagesRequest(configuration_, withFallback);
    bool fallbackRefused = false;
    try {
        co_return co_await client_.send(request, credential, isAPIKey, progress);
    } catch (const AssistError& error) {
        // All three must hold: the beta was asked for, the request was called invalid, and the
        // message names the beta header. Any other invalid request would fail again in the same
        // way and is thrown on at once.
        fallbackRefused = withFallback && error.which() == AssistantCase::invalidRequest &&
                          error.message().find("anthropic-beta") != std::string::npos;
        if (!fallbackRefused) throw;
    }
    // The provider does not take the fallback beta: this and every later request go without it.
    fallbackRejected_ = true;
    detail::assistLog().info("The provider refused the fallback beta; sending again without it");
    // Made from the same prompt, so the two requests differ only in the fallback. An error of this
    // second send goes straight to the caller.
    const MessagesRequest plain = prompt.messagesRequest(configuration_, false);
    co_return co_await client_.send(plain, credential, isAPIKey, progress);
}

asio::awaitable<WritingNotes> WritingAssistant::loadNotes(WritingNoteContext context) {
    // A notes store, when there is one, answers alone and gets the whole context, the space
    // included; the two memory stores below know only accounts and threads.
    if (notes_) co_return co_await notes_->notes(std::move(context));
    WritingNotes notes;
    // Both memories are looked up by account, so without one there is nothing to ask for, even
    // when a thread is known.
    if (!context.accountID) co_return notes;
    if (workspaceMemory_) {
        // An account without a memory is no failure; its note simply stays unset.
        if (std::optional<AssistNote> memory = co_await workspaceMemory_->memory(*context.accountID)) {
            notes.account = WritingNote(std::move(memory->text));
        }
    }
    // A thread's memory needs the account and the thread ID together. It is added to the account's
    // note and does not replace it.
    if (context.threadID && threadMemory_) {
        if (std::optional<AssistNote> memory = co_await threadMemory_->memory(*context.accountID, *context.threadID)) {
            notes.thread = WritingNote(std::move(memory->text));
        }
    }
    co_return notes;
}

// Loads the notes or throws an AssistError, so callers need not know the stores' own exceptions. A
// request is not sent without its notes when they could not be read, as the answer would then
// silently ignore what the user wrote there.
asio::awaitable<WritingNotes> WritingAssistant::loadNotesOrFail(WritingNoteContext context) {
    std::exception_ptr failure;
    try {
        co_return co_await loadNotes(std::move(context));
    } catch (...) {
        // Kept as a pointer, so that the cancellation test and the log can both look at the
        // exception after the handler has ended.
        failure = std::current_exception();
    }
    // A cancelled load is the request's cancellation, not a failing store.
    if (isCancellation(failure)) throw AssistError(AssistantCase::cancelled);
    // Only the name of the exception's type is logged, not its message, which could carry text
    // from the store.
    detail::assistLog().error("Writing notes could not be read: %{public}s", thrownTypeName(failure));
    throw AssistError(AssistantCase::memoryUnavailable);
}

}  // namespace velmo
