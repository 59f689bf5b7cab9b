#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/content/time_zone.hpp"
#include "core/sending/draft_files.hpp"
#include "core/sending/draft_intent.hpp"
#include "core/sending/queued_mail.hpp"
#include "core/sending/recipient_index.hpp"
#include "core/sending/send_friction.hpp"
#include "core/sending/send_limits.hpp"
#include "core/sending/send_receipt.hpp"
#include "core/store/draft.hpp"
#include "core/store/send_as_address.hpp"
#include "core/store/store.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class MailActions;
class SignatureProviding;

// Downloads an attachment that is not on disk yet: (account id, Gmail message id, Gmail
// attachment id) to the downloaded file. Fails when it cannot.
using AttachmentFetcher =
    std::function<asio::awaitable<std::filesystem::path>(std::string, std::string, std::string)>;

// The composer's back end over one mail database, for every account in it: opens drafts for each
// intent with recipients, subject, sending address, signature and copied attachments filled in,
// keeps the drafts and their files, runs the send checks, suggests recipients and hands sends to
// MailActions. Shared by its users; any thread may call it. Its only mutable state is the cached
// recipient index and the fetcher, each behind a lock held only to read or replace it.
class MailComposer final {
public:
    MailComposer(Store store, std::shared_ptr<MailActions> actions, DraftFiles files,
                 std::shared_ptr<SignatureProviding> signatures, SendLimits limits, TimeZone timeZone);
    ~MailComposer();

    MailComposer(const MailComposer&) = delete;
    MailComposer& operator=(const MailComposer&) = delete;

    [[nodiscard]] const SendLimits& limits() const noexcept { return limits_; }
    // The mail actions this composer sends through; follow-ups are set and observed there.
    [[nodiscard]] const std::shared_ptr<MailActions>& actions() const noexcept { return actions_; }

    // Replaces the fetcher; none clears it. Without one, forwards take over only the attachments
    // already on disk.
    void useAttachmentFetcher(std::optional<AttachmentFetcher> fetcher);

    // Opens the draft for the intent. A reply and a reply-all of one thread share its reply draft
    // and a forward has its own, both found again while they exist; new mail, and mail sent
    // again, always gets a new one. Throws SendError::accountMissing, writing nothing, when the
    // account is gone, and SendError::sourceMissing when there is nothing of the user's to send
    // again.
    [[nodiscard]] asio::awaitable<Draft> draft(DraftIntent intent, std::string accountID);
    // Inserts the draft, or replaces the row with its id, stamped now.
    [[nodiscard]] asio::awaitable<void> save(Draft draft);
    // Applies the change to the stored draft and stamps it now; nothing for a draft that is gone.
    [[nodiscard]] asio::awaitable<void> update(std::string draftID, std::function<void(Draft&)> change);
    [[nodiscard]] asio::awaitable<std::optional<Draft>> draft(std::string draftID);
    // Every account's drafts, most recently changed first.
    [[nodiscard]] asio::awaitable<std::vector<Draft>> drafts();
    // Deletes the draft and then its folder; a missing draft is no failure.
    [[nodiscard]] asio::awaitable<void> discard(std::string draftID);

    // Copies the file into the draft's folder and lists the copy on the draft, when it still
    // exists. A failed copy is thrown, with nothing written; the copy is returned either way.
    [[nodiscard]] asio::awaitable<DraftFile> attach(std::filesystem::path file, std::string draftID);
    // Takes every entry equal to the path off the draft, then deletes the file when it lies in the
    // draft folders.
    [[nodiscard]] asio::awaitable<void> removeAttachment(std::string path, std::string draftID);
    // The draft's files that can be measured, in its order; they need not lie in the draft folders.
    [[nodiscard]] std::vector<DraftFile> attachments(const Draft& draft) const;
    // Deletes every entry of the draft folders that neither a draft nor a send not yet done owns.
    // Never fails.
    [[nodiscard]] asio::awaitable<void> sweepFiles();

    // Who the quote of an answer in the thread names: the parent's sender's name, else its
    // address; none without a parent, without a quote or when the read fails.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> quotedSender(std::string accountID,
                                                                          std::string threadID,
                                                                          std::optional<std::string> messageID);
    [[nodiscard]] std::vector<SendFriction> friction(const Draft& draft) const;

    // The best `limit` correspondents for the typed text, leaving out `excluding`, from an index
    // loaded at most once per `recipientCacheLifetime`. A failed load keeps the index held before
    // (or an empty one) for as long, so it is not tried on every key press. Never fails.
    [[nodiscard]] asio::awaitable<std::vector<MailAddress>> suggestions(std::string typed,
                                                                       std::set<std::string> excluding,
                                                                       std::size_t limit);
    static constexpr std::int64_t recipientCacheLifetimeMilliseconds = 300'000;

    // Every account's verified send-as addresses; once and after every change of them.
    [[nodiscard]] asio::awaitable<std::vector<SendAsAddress>> senders();
    [[nodiscard]] AsyncStream<std::vector<SendAsAddress>> observeSenders() const;

    // Sending goes through MailActions with this composer's limits and time zone.
    [[nodiscard]] asio::awaitable<SendReceipt> send(std::string draftID);
    [[nodiscard]] asio::awaitable<SendReceipt> schedule(std::string draftID, Timestamp at);
    [[nodiscard]] asio::awaitable<SendReceipt> retrySend(std::string actionID);
    [[nodiscard]] asio::awaitable<Draft> undoSend(std::string actionID);
    [[nodiscard]] asio::awaitable<SendReceipt> sendReadReceipt(std::string accountID, std::string messageID);
    // True when a read receipt that had not started was withdrawn.
    [[nodiscard]] asio::awaitable<bool> undoReadReceipt(std::string actionID);
    // Deletes the send when it failed; anything else stays.
    [[nodiscard]] asio::awaitable<void> dismissFailedSend(std::string actionID);
    [[nodiscard]] asio::awaitable<std::vector<QueuedMail>> scheduledMail();
    [[nodiscard]] asio::awaitable<std::vector<QueuedMail>> queuedMail();
    [[nodiscard]] AsyncStream<std::vector<QueuedMail>> observeQueuedMail() const;

private:
    // A new draft from the user's own sent mail in the thread, with copies of its files.
    [[nodiscard]] asio::awaitable<Draft> sendAgain(DraftIntent::SendAgain source, std::string accountID);
    // Copies the attachments of the message the new forward answers into its folder.
    [[nodiscard]] asio::awaitable<Draft> takeOverAttachments(Draft draft);
    [[nodiscard]] std::optional<AttachmentFetcher> currentFetcher() const;

    const DraftFiles files_;
    const SendLimits limits_;
    Store store_;
    const std::shared_ptr<MailActions> actions_;
    const std::shared_ptr<SignatureProviding> signatures_;
    const TimeZone timeZone_;

    struct CachedRecipients {
        RecipientIndex index;
        Timestamp loadedAt;
    };
    mutable std::mutex recipientsLock_;  // guards recipients_ only; never held across a wait
    std::optional<CachedRecipients> recipients_;
    mutable std::mutex fetcherLock_;  // guards fetcher_ only; never held across a wait
    std::optional<AttachmentFetcher> fetcher_;
};

}  // namespace velmo
