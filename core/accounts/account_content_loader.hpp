#pragma once
// Mail content fetched on demand for the interface, through each account's sync engine.
#include <memory>

#include "core/accounts/mail_content_loading.hpp"
#include "core/store/store.hpp"

namespace velmo {

class AccountRuntimes;

// Holds nothing but the shared runtime table and the store, so copies are interchangeable; every
// operation looks its account's runtime up again when it starts. It has no executor of its own:
// Gmail work runs on the account's engine, database reads on the store's readers.
class AccountContentLoader final : public MailContentLoading {
public:
    AccountContentLoader(std::shared_ptr<AccountRuntimes> runtimes, Store store);

    // Both let the account's engine load the opened thread's bodies now; its report and its
    // errors are dropped (the engine records its problems on the account row).
    asio::awaitable<void> openThread(std::string accountID, std::string threadID) override;
    asio::awaitable<void> loadBodies(std::string accountID, std::string threadID) override;
    // Loads the thread's bodies, then reads the file recorded for the message's part with that
    // content id (angle brackets around either side are ignored). All or nothing: none without a
    // runtime, after a failed body load, without a recorded file or when the file cannot be read.
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID,
                                                                          std::string messageID,
                                                                          std::string accountID,
                                                                          std::string threadID) override;
    // Every account in turn: its poll loop started when it is not running (also for an account
    // that must sign in again), then one sync awaited; reports and errors are dropped.
    asio::awaitable<void> refreshAll() override;
    // The engine's file of the attachment. `threadID` is not used. Throws AttachmentFailure
    // unavailable for an account without runtime, the engine's AttachmentDownloadError as the
    // matching AttachmentFailure, and any other error unchanged.
    asio::awaitable<std::filesystem::path> downloadAttachment(std::string messageID, std::string attachmentID,
                                                              std::string accountID, std::string threadID,
                                                              std::function<void(double)> progress) override;

private:
    std::shared_ptr<AccountRuntimes> runtimes_;
    Store store_;
};

}  // namespace velmo
