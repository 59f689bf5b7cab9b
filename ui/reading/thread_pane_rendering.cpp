/*
 * Turns thread messages into documents for the renderer and keeps two per-message facts: whether
 * remote images may load, and what tracking was found. Each document carries a key of account,
 * thread and message id. The same conversion serves the open thread and a thread prerendered from
 * its own stream, which leaves the open one untouched.
 */
#include <asio/this_coro.hpp>
#include <exception>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

std::string ThreadPaneModel::messageKey(const ThreadID& thread, std::string_view messageID) {
    std::string key;
    // The 2 is room for the two separators: account "a1", thread "t9" and message "m3" need 6 + 2
    // bytes.
    key.reserve(thread.accountID.size() + thread.threadID.size() + messageID.size() + 2);
    key += thread.accountID;
    key += kKeySeparator;
    key += thread.threadID;
    key += kKeySeparator;
    key += messageID;
    return key;
}

// With no signed sender the lookup carries only the message id, so a saved address cannot help
// unsigned mail, while a grant for that very message still does.
bool ThreadPaneModel::allowsRemoteImages(const ThreadMessage& message) const {
    if (loadsAllRemoteImages.get()) return true;
    // A From address is the sender's own word: a tracker can write a saved sender's address. Only
    // mail that Gmail found signed by the sender's domain is taken to come from it.
    std::optional<std::string> sender;
    if (message.summary.from && message.summary.isSignedBySender) sender = message.summary.from->email;
    return allowedImageSenders->allowsImages(message.id, sender) || imagePermissions->allowsImages(message.id, sender);
}

std::optional<RenderDocument> ThreadPaneModel::renderDocument(const ThreadMessage& message) const {
    if (!thread.get()) return std::nullopt;
    return renderDocument(message, thread.get()->id);
}

std::optional<RenderDocument> ThreadPaneModel::renderDocument(const ThreadMessage& message,
                                                              const ThreadID& in) const {
    const auto* document = std::get_if<ThreadMessage::Document>(&message.content);
    if (!document) return std::nullopt;
    std::string key = messageKey(in, message.id);
    RenderMessage rendered{.id = key,
                           .html = document->body.html,
                           .text = document->body.text,
                           .remoteContent = allowsRemoteImages(message) ? RemoteContentPolicy::allowed
                                                                        : RemoteContentPolicy::blocked};
    return RenderDocument{std::move(key), {std::move(rendered)}};
}

// The early return keeps a repeated grant from reaching edit, so subscribers hear of it once. The
// grant is held by message id and outlives a change of thread.
void ThreadPaneModel::allowRemoteImages(const std::string& messageID) {
    if (imagePermissions->allowedMessageIDs.contains(messageID)) return;
    imagePermissions.edit([&](RemoteImagePermissions& permissions) { permissions.allowMessage(messageID); });
}

TrackingReport ThreadPaneModel::trackingReport(const ThreadMessage& message) const {
    if (!message.isDocument()) return TrackingReport(0, message.trackedLinkCount);
    // Until a report for the message has come in, a document counts as having no trackers.
    const auto found = documentTracking->find(message.id);
    return found == documentTracking->end() ? TrackingReport() : found->second;
}

void ThreadPaneModel::reportTracking(int pixels, int links, const std::string& messageID) {
    // The report is built before the comparison, so it is the stored form that is compared: -2
    // pixels and 4 links equals an earlier 0 and 4.
    const TrackingReport report(pixels, links);
    if (const auto found = documentTracking->find(messageID); found != documentTracking->end() && found->second == report) {
        return;
    }
    documentTracking.edit([&](auto& reports) { reports.insert_or_assign(messageID, report); });
}

asio::awaitable<std::vector<RenderDocument>> ThreadPaneModel::prerenderDocuments(ThreadSummary summary) {
    // After the first suspension the model may be gone, so from there on it is reached only
    // through this weak pointer.
    std::weak_ptr<ThreadPaneModel> weak = weak_from_this();
    auto stream = source->thread(summary.id);
    std::optional<ThreadDetail> detail;
    std::exception_ptr failure;
    try {
        detail = co_await stream.next();
    } catch (...) {
        // A handler may not contain co_await, so the failure is kept and judged after the try
        // block.
        failure = std::current_exception();
    }
    // A cancelled prerender is simply not wanted any more: it gives nothing rather than an error.
    if (failure && !isCancellation(failure)) std::rethrow_exception(failure);
    // A detail can still arrive after a cancellation, so the state is checked even when nothing
    // was thrown.
    const auto state = co_await asio::this_coro::cancellation_state;
    if (failure || !detail || cancellationArrived(state)) co_return std::vector<RenderDocument>{};
    const auto model = weak.lock();
    if (!model) co_return std::vector<RenderDocument>{};

    const auto messages = ThreadMessageRule::messages(*detail, summary.subject, summary.snippet);
    std::vector<RenderDocument> documents;
    for (const ThreadItem& item : ThreadFoldingRule::items(messages, ThreadFolding{})) {
        const auto* open = std::get_if<ThreadItem::Open>(&item.value);
        if (!open) continue;
        // The thread is passed explicitly because the pane may have another thread open, or none.
        if (auto document = model->renderDocument(open->message, summary.id)) documents.push_back(std::move(*document));
    }
    co_return documents;
}

}  // namespace velmo
