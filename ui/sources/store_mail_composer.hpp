#pragma once
// The composer's requests over the core's composer back end: every request is one or two calls
// into the core, its records converted to the interface's compose values, and every failure
// turned into the request's empty answer.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/mail_composer.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {

class StoreMailComposer final : public MailComposing {
public:
    // `executor` runs the streams' producer tasks; the shared workers when empty.
    explicit StoreMailComposer(std::shared_ptr<MailComposer> composer, asio::any_io_executor executor = {});

    // The core composer the requests go to.
    [[nodiscard]] const std::shared_ptr<MailComposer>& core() const noexcept { return composer_; }

    // Hands the fetcher to the core composer unchanged; none removes it.
    void useAttachmentFetcher(std::optional<AttachmentFetcher> fetcher);

    [[nodiscard]] SendLimits limits() const override;

    asio::awaitable<std::optional<ComposeDraft>> draft(ComposeIntent intent) override;
    asio::awaitable<std::vector<ComposeDraft>> drafts() override;
    asio::awaitable<bool> save(ComposeDraft draft) override;
    asio::awaitable<void> discard(std::string draftID) override;
    // Each file is attached on its own: one that cannot be copied is skipped, the others still go.
    asio::awaitable<std::optional<ComposeDraft>> attach(std::vector<std::filesystem::path> files,
                                                        std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> removeAttachment(std::string attachmentID,
                                                                  std::string draftID) override;
    // The checks of the stored draft with the edited recipients, subject and body; its files (and
    // From address) as stored.
    asio::awaitable<std::vector<SendFriction>> friction(ComposeDraft draft) override;
    // A negative limit gives none.
    asio::awaitable<std::vector<Participant>> recipients(std::string matching, std::vector<std::string> excluding,
                                                         int limit) override;
    asio::awaitable<ComposeSendOutcome> send(std::string draftID) override;
    asio::awaitable<ComposeSendOutcome> schedule(std::string draftID, Date at) override;
    // Each stream subscribes to the core on its own and finishes when the core's observation ends
    // or fails; dropping it cancels its producer.
    AsyncStream<std::vector<ThreadFollowUp>> followUps() override;
    asio::awaitable<bool> setFollowUp(std::optional<Date> remindAt, ThreadID thread) override;
    // A queued read receipt is withdrawn (answering none); otherwise the send comes back as a draft.
    asio::awaitable<std::optional<ComposeDraft>> undoSend(std::string sendID) override;
    asio::awaitable<std::optional<ComposeSendReceipt>> sendReadReceipt(std::string messageID,
                                                                       ThreadID thread) override;
    AsyncStream<std::vector<ComposeSendStatus>> outgoing() override;
    asio::awaitable<void> dismissFailure(std::string sendID) override;
    AsyncStream<std::vector<ComposeSender>> senders() override;

private:
    // The stored draft converted, or none when it is gone or cannot be read.
    asio::awaitable<std::optional<ComposeDraft>> storedDraft(std::string draftID);

    const std::shared_ptr<MailComposer> composer_;
    const asio::any_io_executor executor_;
};

}  // namespace velmo
