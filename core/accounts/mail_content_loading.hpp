#pragma once
// What the inbox source asks of the account runtime's content loader: bodies of an opened thread,
// inline images, attachment files, and a sync of every account.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// Any thread may call it. None of the operations but `downloadAttachment` throws; an account
// without a runtime makes the first two return at once and the third give none.
class MailContentLoading {
public:
    virtual ~MailContentLoading() = default;

    // Tells the account's sync engine that the thread was opened, so its bodies come first.
    virtual asio::awaitable<void> openThread(std::string accountID, std::string threadID) = 0;
    // The same request for the thread of a message whose body is missing.
    virtual asio::awaitable<void> loadBodies(std::string accountID, std::string threadID) = 0;
    // An inline image's bytes once stored locally, fetched first when needed; none when they
    // cannot be had.
    virtual asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID,
                                                                                  std::string messageID,
                                                                                  std::string accountID,
                                                                                  std::string threadID) = 0;
    // Starts every account's sync engine where needed and waits for one sync pass of each.
    virtual asio::awaitable<void> refreshAll() = 0;
    // The attachment's local file, downloaded when needed; `progress` gets fractions from 0 to 1.
    // Throws AttachmentFailure.
    virtual asio::awaitable<std::filesystem::path> downloadAttachment(std::string messageID, std::string attachmentID,
                                                                      std::string accountID, std::string threadID,
                                                                      std::function<void(double)> progress) = 0;
};

}  // namespace velmo
