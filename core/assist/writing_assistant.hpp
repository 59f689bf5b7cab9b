#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/assist/anthropic_messages_client.hpp"
#include "core/assist/assist_configuration.hpp"
#include "core/assist/assist_input_size.hpp"
#include "core/assist/assist_operation.hpp"
#include "core/assist/assist_outcome.hpp"
#include "core/assist/assist_progress.hpp"
#include "core/assist/assist_thread.hpp"
#include "core/assist/draft_result.hpp"
#include "core/assist/messages_result.hpp"
#include "core/assist/polish_result.hpp"
#include "core/assist/rewrite_result.hpp"
#include "core/assist/suggestion_set.hpp"
#include "core/assist/tone_result.hpp"
#include "core/assist/writing_note_context.hpp"
#include "core/assist/writing_notes.hpp"
#include "core/assist/writing_requests.hpp"
#include "platform/async/actor.hpp"

namespace velmo {

class AssistKeyStore;
class AssistRelay;
class HttpTransport;
class ThreadMemoryStore;
class WorkspaceMemoryStore;
class WritingNotesStore;
struct AssistPrompt;

// The writing help's service: rewrites, first drafts, polished dictation and learned tone. Each
// request gathers the notes of its context, builds its prompt, refuses one that is too long,
// obtains the credential and sends through its own Messages client. An actor: requests run on its
// strand and interleave at their waits, so several may be under way at once. It writes to no store.
class WritingAssistant final : public Actor {
public:
    // How requests are authorised; fixed at creation.
    struct Access {
        // The user's own API key, read from the store for every request.
        struct OwnKey {
            std::shared_ptr<AssistKeyStore> keyStore;
        };
        // The relay's install token as a bearer token, to the relay's write address.
        struct Relay {
            std::shared_ptr<AssistRelay> relay;
        };
        std::variant<OwnKey, Relay> value;
    };

    // Own key with the plain memory stores and no notes store. Without a session the assistant
    // makes the writing help's own (AnthropicMessagesClient::makeSession()).
    WritingAssistant(const asio::any_io_executor& executor, std::shared_ptr<AssistKeyStore> keyStore,
                     std::shared_ptr<ThreadMemoryStore> threadMemory,
                     std::shared_ptr<WorkspaceMemoryStore> workspaceMemory, AssistConfiguration configuration,
                     std::shared_ptr<HttpTransport> session = nullptr);
    // Own key with a writing-notes store.
    WritingAssistant(const asio::any_io_executor& executor, std::shared_ptr<AssistKeyStore> keyStore,
                     std::shared_ptr<WritingNotesStore> notes, AssistConfiguration configuration,
                     std::shared_ptr<HttpTransport> session = nullptr);
    // Through the relay: the configuration's endpoint becomes the relay's write address.
    WritingAssistant(const asio::any_io_executor& executor, std::shared_ptr<AssistRelay> relay,
                     std::shared_ptr<WritingNotesStore> notes, AssistConfiguration configuration,
                     std::shared_ptr<HttpTransport> session = nullptr);

    // Whether a request could be authorised now: always through the relay; with an own key, when
    // the store holds one that is not blank. Never throws; reads only the key store.
    [[nodiscard]] bool isConfigured() const;

    // Each throws only AssistError; `progress` goes to the Messages client unchanged.
    // Up to three alternatives of the selection, or of the draft without one.
    [[nodiscard]] asio::awaitable<AssistOutcome<RewriteResult>> rewrite(RewriteRequest request,
                                                                        AssistProgressCallback progress = {});
    [[nodiscard]] asio::awaitable<AssistOutcome<DraftResult>> draft(DraftRequest request,
                                                                    AssistProgressCallback progress = {});
    [[nodiscard]] asio::awaitable<AssistOutcome<PolishResult>> polish(PolishRequest request,
                                                                      AssistProgressCallback progress = {});
    // From the first 50 samples that are not blank, with no account, thread or space.
    [[nodiscard]] asio::awaitable<AssistOutcome<ToneResult>> learnTone(ToneRequest request,
                                                                       AssistProgressCallback progress = {});
    // The size the rewrite's prompt would have; checks no text, reads no credential, sends nothing.
    // Throws memoryUnavailable when the notes cannot be read.
    [[nodiscard]] asio::awaitable<AssistInputSize> inputSize(RewriteRequest request);

    [[nodiscard]] const Access& access() const noexcept { return access_; }
    [[nodiscard]] const AssistConfiguration& configuration() const noexcept { return configuration_; }
    // Read on the strand only; tests read it once the requests are done.
    [[nodiscard]] bool fallbackRejected() const noexcept { return fallbackRejected_; }

private:
    // The context fields every kind of request carries.
    struct Context {
        std::optional<std::string> accountID;
        std::optional<AssistThread> thread;
        AssistThreadScope threadScope;
        std::optional<std::string> spaceID;
        std::optional<std::string> toneProfile;
    };

    WritingAssistant(const asio::any_io_executor& executor, Access access,
                     std::shared_ptr<ThreadMemoryStore> threadMemory,
                     std::shared_ptr<WorkspaceMemoryStore> workspaceMemory, std::shared_ptr<WritingNotesStore> notes,
                     AssistConfiguration configuration, std::shared_ptr<HttpTransport> session);

    asio::awaitable<AssistOutcome<SuggestionSet>> perform(AssistOperation operation, Context context,
                                                          AssistProgressCallback progress);
    asio::awaitable<MessagesResult> sendThroughRelay(const AssistPrompt& prompt, AssistRelay& relay,
                                                     const AssistProgressCallback& progress);
    asio::awaitable<MessagesResult> sendPrompt(const AssistPrompt& prompt, const std::string& credential,
                                               bool isAPIKey, const AssistProgressCallback& progress);
    asio::awaitable<WritingNotes> loadNotes(WritingNoteContext context);
    // loadNotes with every failure as memoryUnavailable, logged.
    asio::awaitable<WritingNotes> loadNotesOrFail(WritingNoteContext context);

    Access access_;
    std::shared_ptr<ThreadMemoryStore> threadMemory_;
    std::shared_ptr<WorkspaceMemoryStore> workspaceMemory_;
    std::shared_ptr<WritingNotesStore> notes_;
    AssistConfiguration configuration_;
    std::shared_ptr<HttpTransport> session_;
    AnthropicMessagesClient client_;
    bool fallbackRejected_ = false;
};

}  // namespace velmo
