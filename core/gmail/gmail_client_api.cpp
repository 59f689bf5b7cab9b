// GmailClient's side of GmailAPI: every operation builds its call, runs it at the caller's
// priority through the typed send (or the batched one) and shapes the decoded record.
// Retrying, admission and token refresh all happen below, in the request loop.
#include <cstdint>
#include <memory>
#include <utility>

#include "core/gmail/gmail_client.hpp"

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_signature.hpp"
#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

// Shared by both attachment forms, so a body whose data does not decode fails alike in each, with
// invalidResponse "attachment data", after the exchange itself has succeeded.
std::string attachmentContent(const GmailAttachmentBody& body) {
    auto bytes = body.decodedData();
    if (!bytes) throw GmailError::invalidResponse("attachment data");
    // Moving the optional before dereferencing it lets the decoded bytes be moved out instead of
    // copied, which counts for large attachments.
    return *std::move(bytes);
}

// The base64 text of an attachment of `size` bytes, and room for the JSON around it. A size so
// large that the estimate leaves the integer range is as good as unknown.
std::optional<std::int64_t> expectedTransferBytes(std::optional<std::int64_t> size) noexcept {
    // With no size known ahead, the delegate gets no expected bytes, and progress then depends on
    // the length the transfer announces.
    if (!size) return std::nullopt;
    std::int64_t bytes = 0;
    // Base64 turns every 3 bytes into 4 characters: 3000 bytes give 1000 * 4 + 256 = 4256. The
    // division comes first and drops a remainder, so 3001 bytes also give 4256; the one group of 4
    // characters lost that way is covered by the 256. Both builtins return true when the result
    // does not fit, and the wrapped value is then discarded.
    if (__builtin_mul_overflow(*size / 3, std::int64_t{4}, &bytes) || __builtin_add_overflow(bytes, 256, &bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// One call per item, in item order, for the batched fetch.
template <class Item, class Build>
auto callsFor(const std::vector<Item>& items, Build build) {
    // The call to build inside decltype is never evaluated, so items.front() is harmless on an
    // empty list, which yields an empty vector of calls.
    std::vector<decltype(build(items.front()))> calls;
    calls.reserve(items.size());
    // Item order has to be kept and no item skipped, duplicates included: the batched send returns
    // its outcomes in call order, and position is how a caller matches outcome to item.
    for (const auto& item : items) calls.push_back(build(item));
    return calls;
}

}  // namespace

// Like the other operations that only forward, this is a plain function and not a coroutine: it
// hands back the awaitable of execute. Whatever building the call throws therefore leaves at the
// call itself, not at the co_await.
asio::awaitable<GmailProfile> GmailClient::profile(GmailPriority priority) {
    return execute(GmailCalls::profile(), priority);
}

asio::awaitable<std::vector<GmailLabel>> GmailClient::labels(GmailPriority priority) {
    auto request = execute(GmailCalls::labels(), priority);
    // An asio awaitable is move-only and can be awaited once, so the named one has to be moved
    // into co_await.
    GmailLabelList list = co_await std::move(request);
    // An answer that carries no label list counts as an empty list, not as a failure.
    co_return std::move(list.labels).value_or(std::vector<GmailLabel>{});
}

// The parameter may be gone before the returned awaitable is awaited, so the call built here must
// not refer back to it. The same holds for the other forwarding operations that take strings or
// lists.
asio::awaitable<GmailLabel> GmailClient::createLabel(std::string name, GmailPriority priority) {
    return execute(GmailCalls::createLabel(name), priority);
}

asio::awaitable<GmailLabel> GmailClient::label(std::string id, GmailPriority priority) {
    return execute(GmailCalls::label(id), priority);
}

asio::awaitable<GmailLabel> GmailClient::renameLabel(std::string id, std::string name, GmailPriority priority) {
    return execute(GmailCalls::renameLabel(id, name), priority);
}

asio::awaitable<void> GmailClient::deleteLabel(std::string id, GmailPriority priority) {
    auto request = execute(GmailCalls::deleteLabel(id), priority);
    // The decoded record is dropped; success is simply that nothing was thrown.
    co_await std::move(request);
}

// Runs a single call and so returns a single page; following further pages is up to the caller.
asio::awaitable<GmailThreadPage> GmailClient::listThreads(GmailListQuery query, GmailPriority priority) {
    return execute(GmailCalls::threads(query), priority);
}

asio::awaitable<GmailThread> GmailClient::thread(std::string id, GmailThreadFormat format, GmailPriority priority) {
    return execute(GmailCalls::thread(id, format, GmailMetadataHeaders::standard), priority);
}

asio::awaitable<std::vector<GmailOutcome<GmailThread>>> GmailClient::threads(std::vector<std::string> ids,
                                                                             GmailThreadFormat format,
                                                                             GmailPriority priority) {
    auto calls = callsFor(ids, [format](const std::string& id) {
        return GmailCalls::thread(id, format, GmailMetadataHeaders::standard);
    });
    // Without the third argument this picks the overload that cuts the list into batches and takes
    // their admissions itself, not the runner for one batch.
    return batch(std::move(calls), priority);
}

asio::awaitable<GmailThread> GmailClient::modifyThread(std::string id, std::vector<std::string> add,
                                                       std::vector<std::string> remove, GmailPriority priority) {
    return execute(GmailCalls::modifyThread(id, add, remove), priority);
}

// Each item brings its own labels to add and remove, so one request can mix different changes.
// Admitted batches run at the same time, so two items for the same thread must not rely on being
// applied in list order.
asio::awaitable<std::vector<GmailOutcome<GmailThread>>> GmailClient::modifyThreads(std::vector<GmailThreadModify> items,
                                                                                   GmailPriority priority) {
    auto calls = callsFor(items, [](const GmailThreadModify& item) {
        return GmailCalls::modifyThread(item.threadID, item.add, item.remove);
    });
    return batch(std::move(calls), priority);
}

asio::awaitable<GmailThread> GmailClient::trashThread(std::string id, GmailPriority priority) {
    return execute(GmailCalls::trashThread(id), priority);
}

asio::awaitable<GmailThread> GmailClient::untrashThread(std::string id, GmailPriority priority) {
    return execute(GmailCalls::untrashThread(id), priority);
}

asio::awaitable<GmailMessagePage> GmailClient::listMessages(GmailListQuery query, GmailPriority priority) {
    return execute(GmailCalls::messages(query), priority);
}

asio::awaitable<GmailMessage> GmailClient::message(std::string id, GmailMessageFormat format, GmailPriority priority) {
    return execute(GmailCalls::message(id, format, GmailMetadataHeaders::standard), priority);
}

asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> GmailClient::messages(std::vector<std::string> ids,
                                                                               GmailMessageFormat format,
                                                                               GmailPriority priority) {
    auto calls = callsFor(ids, [format](const std::string& id) {
        return GmailCalls::message(id, format, GmailMetadataHeaders::standard);
    });
    return batch(std::move(calls), priority);
}

// Both forms are marked as not repeatable, so the request loop never sends a message twice
// after a failure that leaves open whether Gmail took it.
asio::awaitable<GmailMessageRef> GmailClient::send(std::string raw, std::optional<std::string> threadID,
                                                   GmailPriority priority) {
    // A raw text of exactly uploadThreshold bytes still goes through the plain send; one byte more
    // takes the upload form.
    if (raw.size() <= GmailCalls::uploadThreshold) return execute(GmailCalls::send(raw, threadID), priority);
    return execute(GmailCalls::sendUpload(raw, threadID, std::nullopt), priority);
}

asio::awaitable<std::string> GmailClient::attachment(std::string messageID, std::string attachmentID,
                                                     GmailPriority priority) {
    // No delegate goes along here, so nothing is reported and no expected size reaches the request
    // loop.
    auto request = execute(GmailCalls::attachment(messageID, attachmentID), priority);
    const GmailAttachmentBody body = co_await std::move(request);
    co_return attachmentContent(body);
}

// When the answer announces no length, the expected size stands in for the total; the
// delegate stops short of 1, and the return of the bytes marks the end.
asio::awaitable<std::string> GmailClient::attachment(std::string messageID, std::string attachmentID,
                                                     std::optional<std::int64_t> expectedSize, GmailPriority priority,
                                                     Progress progress) {
    // The delegate gets the estimated transfer size, not the attachment's own: the answer carries
    // base64 inside JSON, so for 3000 bytes the fraction is measured against 4256. The callback
    // must be callable from any thread.
    auto delegate =
        std::make_shared<TransferProgressDelegate>(expectedTransferBytes(expectedSize), std::move(progress));
    // The false states that no admission is held yet, so the request loop obtains its own; true
    // would have it use and give back one that was never taken.
    auto request = execute(GmailCalls::attachment(messageID, attachmentID), priority, false, std::move(delegate));
    const GmailAttachmentBody body = co_await std::move(request);
    co_return attachmentContent(body);
}

asio::awaitable<GmailHistoryPage> GmailClient::history(std::string startHistoryID, std::optional<std::string> pageToken,
                                                       GmailPriority priority) {
    return execute(GmailCalls::history(startHistoryID, pageToken, std::nullopt, std::nullopt), priority);
}

asio::awaitable<GmailWatchResponse> GmailClient::watch(std::string topicName, std::vector<std::string> labelIDs,
                                                       GmailPriority priority) {
    return execute(GmailCalls::watch(topicName, labelIDs), priority);
}

asio::awaitable<std::vector<GmailSendAs>> GmailClient::sendAs(GmailPriority priority) {
    auto request = execute(GmailCalls::sendAsList(), priority);
    GmailSendAsList list = co_await std::move(request);
    // As with labels, an answer without the list gives an empty vector.
    co_return std::move(list.sendAs).value_or(std::vector<GmailSendAs>{});
}

// Makes the same call as sendAs but at a fixed priority, and leaves it to
// GmailSignature::plainText to derive the text or report none. A missing list is passed on as an
// empty one, so that function decides this case too.
asio::awaitable<std::optional<std::string>> GmailClient::signature() {
    auto request = execute(GmailCalls::sendAsList(), GmailPriority::userInitiated);
    const GmailSendAsList list = co_await std::move(request);
    co_return GmailSignature::plainText(list.sendAs.value_or(std::vector<GmailSendAs>{}));
}

}  // namespace velmo
