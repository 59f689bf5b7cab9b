/*
 * Supplies what the mailbox interface can answer by itself: defaults for operations an
 * implementation may leave out, the forms without a priority, and the hash of a thread
 * modification. The defaults are coroutines that throw, give an empty list, or build on a required
 * operation: modifyThreads goes through modifyThread, and the attachment fetch with progress goes
 * through the plain one. The forms without a priority are ordinary functions that add a fixed
 * priority and return the awaitable of the virtual overload, so an override answers them too.
 */
#include "core/gmail/gmail_api.hpp"

#include <string_view>
#include <utility>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

// A practice mailbox leaves some changes out; asking it for one fails like a bad answer would.
template <class Result>
[[noreturn]] Result notImplemented(std::string_view operation) {
    // Nothing is ever returned: Result only gives each co_return below an operand of its
    // coroutine's type, void included.
    throw GmailError::invalidResponse(std::string(operation) + " is not implemented by this GmailAPI");
}

}  // namespace

// The throw sits in a coroutine body, so the error reaches the caller when it awaits the result,
// not when it makes the call.
asio::awaitable<GmailLabel> GmailAPI::renameLabel(std::string, std::string, GmailPriority) {
    co_return notImplemented<GmailLabel>("renameLabel");
}

asio::awaitable<void> GmailAPI::deleteLabel(std::string, GmailPriority) {
    co_return notImplemented<void>("deleteLabel");
}

asio::awaitable<GmailThread> GmailAPI::untrashThread(std::string, GmailPriority) {
    co_return notImplemented<GmailThread>("untrashThread");
}

// The coroutine owns `items`, so the loop may move the IDs out of each one. Every pass that goes
// on appends exactly one outcome, which keeps results in step with the input: if only the second
// of three items fails with a 503, the list is thread, error, thread.
asio::awaitable<std::vector<GmailOutcome<GmailThread>>> GmailAPI::modifyThreads(std::vector<GmailThreadModify> items,
                                                                                GmailPriority priority) {
    std::vector<GmailOutcome<GmailThread>> outcomes;
    outcomes.reserve(items.size());
    for (GmailThreadModify& item : items) {
        std::optional<GmailError> failure;
        try {
            // Awaiting before the next pass keeps the changes one after another. An asio awaitable
            // is move-only, so the named one has to be moved into co_await.
            auto change = modifyThread(std::move(item.threadID), std::move(item.add), std::move(item.remove), priority);
            GmailThread thread = co_await std::move(change);
            outcomes.emplace_back(std::move(thread));
        } catch (const GmailError& error) {
            // Any other failure would meet every following item as well, so it ends the modification.
            if (!error.concernsOneCall()) throw;
            failure = error;
        }
        if (failure) outcomes.emplace_back(*std::move(failure));
    }
    co_return outcomes;
}

// The expected size is ignored here. If the plain fetch throws, the coroutine ends at the co_await
// and no progress is reported.
asio::awaitable<std::string> GmailAPI::attachment(std::string messageID, std::string attachmentID,
                                                  std::optional<std::int64_t>, GmailPriority priority,
                                                  Progress progress) {
    auto fetch = attachment(std::move(messageID), std::move(attachmentID), priority);
    std::string bytes = co_await std::move(fetch);
    // Calling an empty std::function throws, so a caller may pass one to go without reports.
    if (progress) progress(1.0);
    co_return bytes;
}

asio::awaitable<std::vector<GmailSendAs>> GmailAPI::sendAs(GmailPriority) { co_return std::vector<GmailSendAs>{}; }

asio::awaitable<GmailProfile> GmailAPI::profile() { return profile(GmailPriority::sync); }

asio::awaitable<std::vector<GmailLabel>> GmailAPI::labels() { return labels(GmailPriority::sync); }

// Creating a label runs at sync here, unlike modifyThread, trashThread and send.
asio::awaitable<GmailLabel> GmailAPI::createLabel(std::string name) {
    return createLabel(std::move(name), GmailPriority::sync);
}

asio::awaitable<GmailThreadPage> GmailAPI::listThreads(GmailListQuery query) {
    return listThreads(std::move(query), GmailPriority::sync);
}

asio::awaitable<GmailThread> GmailAPI::thread(std::string id, GmailThreadFormat format) {
    return thread(std::move(id), format, GmailPriority::sync);
}

asio::awaitable<std::vector<GmailOutcome<GmailThread>>> GmailAPI::threads(std::vector<std::string> ids,
                                                                          GmailThreadFormat format) {
    return threads(std::move(ids), format, GmailPriority::sync);
}

asio::awaitable<GmailMessagePage> GmailAPI::listMessages(GmailListQuery query) {
    return listMessages(std::move(query), GmailPriority::sync);
}

asio::awaitable<GmailMessage> GmailAPI::message(std::string id, GmailMessageFormat format) {
    return message(std::move(id), format, GmailPriority::sync);
}

asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> GmailAPI::messages(std::vector<std::string> ids,
                                                                            GmailMessageFormat format) {
    return messages(std::move(ids), format, GmailPriority::sync);
}

asio::awaitable<GmailHistoryPage> GmailAPI::history(std::string startHistoryID, std::optional<std::string> pageToken) {
    return history(std::move(startHistoryID), std::move(pageToken), GmailPriority::sync);
}

asio::awaitable<GmailWatchResponse> GmailAPI::watch(std::string topicName, std::vector<std::string> labelIDs) {
    return watch(std::move(topicName), std::move(labelIDs), GmailPriority::sync);
}

asio::awaitable<GmailThread> GmailAPI::modifyThread(std::string id, std::vector<std::string> add,
                                                    std::vector<std::string> remove) {
    return modifyThread(std::move(id), std::move(add), std::move(remove), GmailPriority::userInitiated);
}

asio::awaitable<GmailThread> GmailAPI::trashThread(std::string id) {
    return trashThread(std::move(id), GmailPriority::userInitiated);
}

// Without an override of the two-argument form, this ends in the default above and fails with
// invalidResponse.
asio::awaitable<GmailThread> GmailAPI::untrashThread(std::string id) {
    return untrashThread(std::move(id), GmailPriority::userInitiated);
}

asio::awaitable<GmailMessageRef> GmailAPI::send(std::string raw, std::optional<std::string> threadID) {
    return send(std::move(raw), std::move(threadID), GmailPriority::userInitiated);
}

asio::awaitable<std::string> GmailAPI::attachment(std::string messageID, std::string attachmentID) {
    return attachment(std::move(messageID), std::move(attachmentID), GmailPriority::userInitiated);
}

}  // namespace velmo

// Feeds the same fields that equality compares, in order, so equal values hash alike. For t1 with
// add [A, B] and nothing to remove, the seed starts from t1 and takes in 2, A, B, 0; with add [A]
// and remove [B] it takes in 1, A, 1, B.
std::size_t std::hash<velmo::GmailThreadModify>::operator()(const velmo::GmailThreadModify& modify) const noexcept {
    const std::hash<std::string> text;
    std::size_t seed = text(modify.threadID);
    const auto combine = [&seed](std::size_t value) {
        // Shifting the running seed into each step makes the result depend on the order of the
        // IDs, not just on which ones occur.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    // The lengths keep ["a", "b"] + [] apart from ["a"] + ["b"].
    combine(modify.add.size());
    for (const auto& id : modify.add) combine(text(id));
    combine(modify.remove.size());
    for (const auto& id : modify.remove) combine(text(id));
    return seed;
}
