#pragma once
// The composer's stand-in when it is made without a mail-composing service: every request gets
// its empty answer, and the composer marks itself unable to compose. Read receipts and the
// senders' stream keep the protocol's empty defaults.
#include "ui/sources/mail_composing.hpp"

namespace velmo {

class NoMailbox final : public MailComposing {
public:
    [[nodiscard]] SendLimits limits() const override;
    [[nodiscard]] bool canSend() const override;
    asio::awaitable<std::optional<ComposeDraft>> draft(ComposeIntent intent) override;
    asio::awaitable<std::vector<ComposeDraft>> drafts() override;
    asio::awaitable<bool> save(ComposeDraft draft) override;
    asio::awaitable<void> discard(std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> attach(std::vector<std::filesystem::path> files,
                                                        std::string draftID) override;
    asio::awaitable<std::optional<ComposeDraft>> removeAttachment(std::string attachmentID,
                                                                  std::string draftID) override;
    asio::awaitable<std::vector<SendFriction>> friction(ComposeDraft draft) override;
    asio::awaitable<std::vector<Participant>> recipients(std::string matching, std::vector<std::string> excluding,
                                                         int limit) override;
    asio::awaitable<ComposeSendOutcome> send(std::string draftID) override;
    asio::awaitable<ComposeSendOutcome> schedule(std::string draftID, Date at) override;
    AsyncStream<std::vector<ThreadFollowUp>> followUps() override;
    asio::awaitable<bool> setFollowUp(std::optional<Date> remindAt, ThreadID thread) override;
    asio::awaitable<std::optional<ComposeDraft>> undoSend(std::string sendID) override;
    AsyncStream<std::vector<ComposeSendStatus>> outgoing() override;
    asio::awaitable<void> dismissFailure(std::string sendID) override;
};

}  // namespace velmo
