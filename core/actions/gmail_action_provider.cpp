#include "core/actions/gmail_action_provider.hpp"

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

constexpr GmailPriority kPriority = GmailPriority::userInitiated;
constexpr std::int64_t kThreadPageSize = 500;

// Runs one operation and turns a GmailError that escapes it into its ActionFailure; every other
// error (cancellation, the provider's own refusals) passes unchanged.
template <class T>
asio::awaitable<T> translated(asio::awaitable<T> operation) {
    std::optional<GmailError> failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            co_return;
        } else {
            co_return co_await std::move(operation);
        }
    } catch (const GmailError& error) {
        failure = error;
    }
    throw ActionFailure::fromGmail(*failure);
}

std::string_view trimmedMessageID(std::string_view value) {
    constexpr std::string_view kTrimmed = "<> ";
    const auto first = value.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) return {};
    const auto last = value.find_last_not_of(kTrimmed);
    return value.substr(first, last - first + 1);
}

}  // namespace

GmailActionProvider::GmailActionProvider(std::shared_ptr<GmailAPI> api, ActionLabels labels)
    : api_(std::move(api)), labels_(std::move(labels)) {}

asio::awaitable<void> GmailActionProvider::perform(MailAction action, std::string threadID, ActionContext context) {
    using A = MailAction;
    GmailAPI& api = *api_;
    // Gmail knows no wake time: snoozing there is only the move to the snooze label.
    if (std::holds_alternative<A::Snooze>(action.value) && !context.snoozeLabelID) throw ActionFailure::permanent();
    // Gmail's labels move as the local write moved the stored ones: by the same patch. An
    // unsubscribe is only its archive here; the queue made the request itself before.
    ThreadPatch::LabelMoves moves =
        ThreadPatch::forward(action, labels_, context.snoozeLabelID, context.inboxLabelIDs).labelMoves(labels_);

    if (std::holds_alternative<A::Trash>(action.value)) {
        // Gmail's own trash call moves the thread out of the inbox into the trash.
        co_await translated(api.trashThread(threadID, kPriority));
        co_return;
    }
    if (std::holds_alternative<A::RestoreFromTrash>(action.value)) {
        // Only Gmail's untrash call takes a thread out of the trash; the rest is one modify.
        co_await translated(api.untrashThread(threadID, kPriority));
        std::erase(moves.remove, labels_.trash);
        if (moves.add.empty() && moves.remove.empty()) co_return;
    }
    // The labels that put the thread back in the inbox go as the local write recorded them,
    // repeats and an empty list included, so rows queued by an older run replay unchanged.
    const bool intoInbox = std::holds_alternative<A::MoveToInbox>(action.value) ||
                           std::holds_alternative<A::Unsnooze>(action.value);
    if (intoInbox && context.inboxLabelIDs) moves.add = *context.inboxLabelIDs;
    co_await translated(api.modifyThread(threadID, std::move(moves.add), std::move(moves.remove), kPriority));
}

asio::awaitable<void> GmailActionProvider::sendRaw(std::string data) {
    co_await translated(api_->send(std::move(data), std::nullopt, kPriority));
}

asio::awaitable<SentMail> GmailActionProvider::send(RawMail mail) {
    std::optional<std::string> ownThread = mail.threadID;
    const GmailMessageRef sent = co_await translated(api_->send(std::move(mail.data), std::move(mail.threadID), kPriority));
    co_return SentMail{.id = sent.id, .threadID = sent.threadId ? sent.threadId : ownThread};
}

asio::awaitable<std::optional<SentMail>> GmailActionProvider::findSent(std::string messageID) {
    const std::string_view trimmed = trimmedMessageID(messageID);
    if (trimmed.empty()) co_return std::nullopt;
    GmailListQuery query{.labelIDs = {},
                         .query = "rfc822msgid:" + std::string(trimmed),
                         .maxResults = 1,
                         .pageToken = std::nullopt,
                         .includeSpamTrash = true};
    const GmailMessagePage page = co_await translated(api_->listMessages(std::move(query), kPriority));
    if (!page.messages || page.messages->empty()) co_return std::nullopt;
    const GmailMessageRef& first = page.messages->front();
    co_return SentMail{.id = first.id, .threadID = first.threadId};
}

namespace {

// Deleting a label is done when Gmail no longer knows it; a label that still carries threads
// is never deleted.
asio::awaitable<void> deleteEmptyLabel(GmailAPI& api, std::string labelID) {
    std::optional<GmailLabel> label;
    try {
        label = co_await api.label(labelID, kPriority);
    } catch (const GmailError& error) {
        const bool gone = error.which() == GmailError::Case::notFound ||
                          (error.which() == GmailError::Case::api && error.status() == 404);
        if (!gone) throw;
    }
    if (!label) co_return;
    if (label->threadsTotal.value_or(0) != 0) throw ActionFailure::permanent();
    try {
        co_await api.deleteLabel(std::move(labelID), kPriority);
    } catch (const GmailError& error) {
        if (error.which() != GmailError::Case::notFound) throw;
    }
}

// One batch of thread modifications; a thread that no longer exists needs no change, and the
// first other failure ends the operation.
asio::awaitable<void> relabel(GmailAPI& api, std::vector<ThreadLabelChange> threads) {
    std::vector<GmailThreadModify> items;
    items.reserve(threads.size());
    for (ThreadLabelChange& thread : threads) {
        items.push_back(GmailThreadModify{std::move(thread.threadID), std::move(thread.add), std::move(thread.remove)});
    }
    const std::vector<GmailOutcome<GmailThread>> outcomes = co_await api.modifyThreads(std::move(items), kPriority);
    for (const GmailOutcome<GmailThread>& outcome : outcomes) {
        const auto* error = std::get_if<GmailError>(&outcome);
        if (error != nullptr && error->which() != GmailError::Case::notFound) throw *error;
    }
}

}  // namespace

asio::awaitable<void> GmailActionProvider::applyLabelChange(LabelChange change) {
    using C = LabelChange;
    GmailAPI& api = *api_;
    if (auto* rename = std::get_if<C::Rename>(&change.value)) {
        co_await translated(api.renameLabel(std::move(rename->labelID), std::move(rename->name), kPriority));
    } else if (std::holds_alternative<C::Merge>(change.value)) {
        throw ActionFailure::permanent();
    } else if (auto* relabelChange = std::get_if<C::Relabel>(&change.value)) {
        co_await translated(relabel(api, std::move(relabelChange->threads)));
    } else if (auto* deletion = std::get_if<C::Delete>(&change.value)) {
        co_await translated(deleteEmptyLabel(api, std::move(deletion->labelID)));
    }
}

asio::awaitable<std::vector<std::string>> GmailActionProvider::threadIDs(std::vector<std::string> labelIDs) {
    GmailListQuery query{.labelIDs = std::move(labelIDs),
                         .query = std::nullopt,
                         .maxResults = kThreadPageSize,
                         .pageToken = std::nullopt,
                         .includeSpamTrash = true};
    std::vector<std::string> ids;
    while (true) {
        GmailThreadPage page = co_await translated(api_->listThreads(query, kPriority));
        if (page.threads) {
            for (GmailThreadRef& thread : *page.threads) ids.push_back(std::move(thread.id));
        }
        if (!page.nextPageToken) co_return ids;
        query.pageToken = std::move(page.nextPageToken);
    }
}

}  // namespace velmo
