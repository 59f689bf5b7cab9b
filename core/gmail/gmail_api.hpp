#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/gmail/gmail_call.hpp"
#include "core/gmail/gmail_priority.hpp"

namespace velmo {

class GmailError;
struct GmailSendAs;

// What one item of a batched operation ended with: its record, or its own failure.
template <class Response>
using GmailOutcome = std::variant<Response, GmailError>;

// One thread's label change inside a batched modification.
struct GmailThreadModify {
    std::string threadID;
    std::vector<std::string> add;     // label IDs; may be empty
    std::vector<std::string> remove;  // label IDs; may be empty

    bool operator==(const GmailThreadModify&) const = default;
};

// An account's Gmail mailbox as the rest of the program reaches it: the sync engine, the mail
// actions and the account runtime hold only this and never see HTTP. Every operation fails with
// GmailError or the cancellation error.
//
// Contract of every implementation:
// - labels and sendAs never fail for want of entries: an account without any gives an empty list;
// - threads, modifyThreads and messages give exactly one outcome per input item, in input order,
//   repeated IDs included; an item failing on its own is a failure outcome and the others go on,
//   while a failure of the whole exchange is thrown; an empty input gives an empty result;
// - a missing thread, message, label or attachment fails with notFound; only history fails with
//   historyTooOld, when its start ID has expired;
// - `progress` of the attachment fetch may be called any number of times, or never: the
//   operation's return, not a call with 1, marks the end of the transfer.
class GmailAPI {
public:
    using Progress = std::function<void(double)>;  // a fraction from 0 to 1; callable from any thread

    virtual ~GmailAPI() = default;

    [[nodiscard]] virtual asio::awaitable<GmailProfile> profile(GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<GmailLabel> createLabel(std::string name, GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) = 0;
    // Default: fails with invalidResponse "renameLabel is not implemented by this GmailAPI".
    [[nodiscard]] virtual asio::awaitable<GmailLabel> renameLabel(std::string id, std::string name,
                                                                  GmailPriority priority);
    // Default: fails with invalidResponse "deleteLabel is not implemented by this GmailAPI".
    [[nodiscard]] virtual asio::awaitable<void> deleteLabel(std::string id, GmailPriority priority);
    [[nodiscard]] virtual asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query,
                                                                       GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<GmailThread> thread(std::string id, GmailThreadFormat format,
                                                              GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string> ids,
                                                                                          GmailThreadFormat format,
                                                                                          GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string> add,
                                                                    std::vector<std::string> remove,
                                                                    GmailPriority priority) = 0;
    // Default: one modifyThread per item, strictly one after another. A failure that concerns
    // the item alone (rateLimited, server, api, invalidResponse, historyTooOld, notFound) is its
    // outcome; any other ends the whole operation with that error.
    [[nodiscard]] virtual asio::awaitable<std::vector<GmailOutcome<GmailThread>>> modifyThreads(
        std::vector<GmailThreadModify> items, GmailPriority priority);
    [[nodiscard]] virtual asio::awaitable<GmailThread> trashThread(std::string id, GmailPriority priority) = 0;
    // Default: fails with invalidResponse "untrashThread is not implemented by this GmailAPI".
    [[nodiscard]] virtual asio::awaitable<GmailThread> untrashThread(std::string id, GmailPriority priority);
    [[nodiscard]] virtual asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query,
                                                                         GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<GmailMessage> message(std::string id, GmailMessageFormat format,
                                                                GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(
        std::vector<std::string> ids, GmailMessageFormat format, GmailPriority priority) = 0;
    // `raw` is the complete RFC 822 message; `threadID` files it into that thread.
    [[nodiscard]] virtual asio::awaitable<GmailMessageRef> send(std::string raw, std::optional<std::string> threadID,
                                                                GmailPriority priority) = 0;
    // The attachment's bytes.
    [[nodiscard]] virtual asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID,
                                                                  GmailPriority priority) = 0;
    // The same with progress reports; `expectedSize` is the attachment's size in bytes when known.
    // Default: the plain fetch, then one report of 1.0 once the bytes are there; a failure
    // reports nothing.
    [[nodiscard]] virtual asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID,
                                                                  std::optional<std::int64_t> expectedSize,
                                                                  GmailPriority priority, Progress progress);
    // `startHistoryID` is the decimal text Gmail gave.
    [[nodiscard]] virtual asio::awaitable<GmailHistoryPage> history(std::string startHistoryID,
                                                                    std::optional<std::string> pageToken,
                                                                    GmailPriority priority) = 0;
    [[nodiscard]] virtual asio::awaitable<GmailWatchResponse> watch(std::string topicName,
                                                                    std::vector<std::string> labelIDs,
                                                                    GmailPriority priority) = 0;
    // Default: an empty list, without asking anyone.
    [[nodiscard]] virtual asio::awaitable<std::vector<GmailSendAs>> sendAs(GmailPriority priority);

    // The same operations at a fixed priority: sync for reading, userInitiated for the changes
    // a person waits on. The program's own callers always name a priority.
    [[nodiscard]] asio::awaitable<GmailProfile> profile();
    [[nodiscard]] asio::awaitable<std::vector<GmailLabel>> labels();
    [[nodiscard]] asio::awaitable<GmailLabel> createLabel(std::string name);
    [[nodiscard]] asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query);
    [[nodiscard]] asio::awaitable<GmailThread> thread(std::string id, GmailThreadFormat format);
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string> ids,
                                                                                  GmailThreadFormat format);
    [[nodiscard]] asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query);
    [[nodiscard]] asio::awaitable<GmailMessage> message(std::string id, GmailMessageFormat format);
    [[nodiscard]] asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(std::vector<std::string> ids,
                                                                                    GmailMessageFormat format);
    [[nodiscard]] asio::awaitable<GmailHistoryPage> history(std::string startHistoryID,
                                                            std::optional<std::string> pageToken);
    [[nodiscard]] asio::awaitable<GmailWatchResponse> watch(std::string topicName, std::vector<std::string> labelIDs);
    [[nodiscard]] asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string> add,
                                                            std::vector<std::string> remove);
    [[nodiscard]] asio::awaitable<GmailThread> trashThread(std::string id);
    [[nodiscard]] asio::awaitable<GmailThread> untrashThread(std::string id);
    [[nodiscard]] asio::awaitable<GmailMessageRef> send(std::string raw, std::optional<std::string> threadID);
    [[nodiscard]] asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID);

protected:
    GmailAPI() = default;
    GmailAPI(const GmailAPI&) = default;
    GmailAPI& operator=(const GmailAPI&) = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::GmailThreadModify> {
    std::size_t operator()(const velmo::GmailThreadModify& modify) const noexcept;
};
