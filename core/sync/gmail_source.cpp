/*
 * Carries out the engine's mailbox reads, and the creation of labels, as Gmail client calls and
 * converts the answers to the engine's records. Each client call is awaited through mapped, which
 * translates the errors the engine handles itself, while failures of single items inside a batch
 * arrive as values and are sorted by the fetch methods. Inbox loading takes two steps: inboxHead
 * lists ids, and its byMessage flag must go with them to fetchInboxHead, which needs it to know
 * what the ids name. Bodies are fetched in two concurrent batches, followed by a second round for
 * threads that could not be read.
 */
#include "core/sync/gmail_source.hpp"

#include <asio/co_spawn.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/store/system_labels.hpp"
#include "core/sync/gmail_change_page.hpp"
#include "core/sync/gmail_remote_message.hpp"
#include "core/sync/gmail_remote_thread.hpp"
#include "core/sync/gmail_search_query.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_source_error.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kNewestMessagesPage = 500;
// Both bounds apply to the doubled limit in searchThreads, which halves them before clamping.
constexpr std::int64_t kSearchPageFloor = 50;
constexpr std::int64_t kSearchPageCeiling = 500;
constexpr int kBadRequest = 400;

// Called inside a handler of `error`: offline and a needed sign-in are the engine's own cases,
// everything else goes on as it came.
[[noreturn]] void rethrowMapped(const GmailError& error) {
    if (error.which() == GmailError::Case::offline) throw SyncError::offline();
    if (error.which() == GmailError::Case::needsReauth) throw SyncError::needsReauth();
    // A bare throw re-raises the exception being handled, with its full type and content. Outside
    // a handler it would end the program.
    throw;
}

template <class T>
asio::awaitable<T> mapped(asio::awaitable<T> call) {
    try {
        // The call does its work only when awaited, so the await has to sit inside the try for its
        // errors to be caught here. Exceptions other than GmailError leave unchanged.
        co_return co_await std::move(call);
    } catch (const GmailError& error) {
        rethrowMapped(error);
    }
}

RemoteLabel remoteLabel(const GmailLabel& label) {
    return RemoteLabel{.id = label.id, .name = label.name, .isSystem = label.isSystem()};
}

// The pointer refers into the outcome and is valid only as long as that outcome lives; null means
// the item succeeded.
const GmailError* failureOf(const GmailOutcome<GmailThread>& outcome) { return std::get_if<GmailError>(&outcome); }
const GmailError* failureOf(const GmailOutcome<GmailMessage>& outcome) { return std::get_if<GmailError>(&outcome); }

bool isNotFound(const GmailError& error) noexcept { return error.which() == GmailError::Case::notFound; }
bool isRateLimited(const GmailError& error) noexcept { return error.which() == GmailError::Case::rateLimited; }
bool isUnreadable(const GmailError& error) noexcept { return error.which() == GmailError::Case::invalidResponse; }

void mergeCandidate(std::optional<SyncProblem>& problem, const GmailError& error) {
    // An error that maps to no sync problem leaves the one collected so far as it is.
    if (const std::optional<SyncProblem> candidate = syncProblemFromGmail(error)) {
        FetchedThreads::mergeProblem(problem, *candidate);
    }
}

// Thread ids of message references in first-seen order, each once, at most `limit`; references
// without a thread id are skipped. `pick` chooses what a thread's first reference contributes.
template <class Pick>
auto firstPerThread(const GmailMessagePage& page, std::int64_t limit, Pick pick) {
    // The element type follows from what pick returns, so the same walk yields message ids for the
    // inbox head and thread references for a search.
    std::vector<decltype(pick(std::declval<const GmailMessageRef&>()))> picked;
    if (limit <= 0 || !page.messages) return picked;
    std::unordered_set<std::string> seen;
    for (const GmailMessageRef& ref : *page.messages) {
        // The missing id is tested before it is dereferenced, and insert reports false for a
        // thread already seen. References of threads A, A, B with a limit of 2 give the first A
        // and then B. Because pick runs after this test, it may dereference threadId itself.
        if (!ref.threadId || !seen.insert(*ref.threadId).second) continue;
        picked.push_back(pick(ref));
        if (static_cast<std::int64_t>(picked.size()) >= limit) break;
    }
    return picked;
}

// A message of a full-format answer. One Gmail sent without its payload did not bring its body:
// it counts as not delivered, so that the loader retries it rather than storing it empty.
std::optional<RemoteMessage> bodyFromGmail(const GmailMessage& wire, const std::optional<std::string>& threadID) {
    if (!wire.payload) return std::nullopt;
    return remoteMessageFromGmail(wire, threadID);
}

// Full-format message results paired with their ids by position, added to `fetched`.
void readFullMessages(const std::vector<std::string>& ids, const std::vector<GmailOutcome<GmailMessage>>& results,
                      GmailSource::FetchedBodies& fetched) {
    // Pairing stops at the shorter list, so neither index can run past its end.
    const std::size_t paired = std::min(ids.size(), results.size());
    for (std::size_t index = 0; index < paired; ++index) {
        if (const GmailError* failure = failureOf(results[index])) {
            // The id is noted separately because the merged problem keeps no trace of which
            // message was throttled.
            if (isRateLimited(*failure)) fetched.rateLimited.insert(ids[index]);
            mergeCandidate(fetched.problem, *failure);
            continue;
        }
        // These messages were not fetched through a thread, so there is no enclosing thread id to
        // pass along. A message that yields nothing is left out without adding a problem.
        if (std::optional<RemoteMessage> message = bodyFromGmail(std::get<GmailMessage>(results[index]), std::nullopt)) {
            fetched.messages.push_back(std::move(*message));
        }
    }
}

// The results go to an out parameter so that the coroutine returns void and fits
// bothOrFirstFailure. The caller must keep both api and out alive until it finishes.
asio::awaitable<void> fullMessages(GmailAPI& api, std::vector<std::string> ids, GmailPriority priority,
                                   std::vector<GmailOutcome<GmailMessage>>& out) {
    // An empty batch makes no request and leaves out untouched, which lets fetchBodies start both
    // halves without checking which one has work.
    if (ids.empty()) co_return;
    out = co_await mapped(api.messages(std::move(ids), GmailMessageFormat::full, priority));
}

asio::awaitable<void> fullThreads(GmailAPI& api, std::vector<std::string> ids, GmailPriority priority,
                                  std::vector<GmailOutcome<GmailThread>>& out) {
    if (ids.empty()) co_return;
    out = co_await mapped(api.threads(std::move(ids), GmailThreadFormat::full, priority));
}

// Runs both at once. When one fails the other is cancelled and awaited, and the first failure is
// thrown; a cancellation of the caller reaches both.
asio::awaitable<void> bothOrFirstFailure(asio::awaitable<void> first, asio::awaitable<void> second) {
    const auto executor = co_await asio::this_coro::executor;
    // Deferred operations do not start until async_wait launches the group, so both run side by
    // side. The wait ends only when both have finished, even after an error, so neither still
    // writes to the caller's variables afterwards.
    const auto [order, firstError, secondError] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(executor, std::move(first), asio::experimental::deferred),
            asio::co_spawn(executor, std::move(second), asio::experimental::deferred))
            .async_wait(asio::experimental::wait_for_one_error(), asio::use_awaitable);
    const std::array<std::exception_ptr, 2> errors{firstError, secondError};
    // The order array lists the operations as they completed. If the second fails and the first
    // then ends as cancelled, order is 1, 0 and the second's error is thrown, not the cancellation
    // it caused.
    for (const std::size_t index : order) {
        if (errors.at(index)) std::rethrow_exception(errors.at(index));
    }
}

}  // namespace

// The client is shared with copies of this object and is dereferenced without a check by the
// operations, so it must not be null.
GmailSource::GmailSource(std::shared_ptr<GmailAPI> api, GmailSyncPlan plan, std::int64_t inboxHeadCount)
    : api_(std::move(api)), plan_(plan), inboxHeadCount_(inboxHeadCount) {}

asio::awaitable<RemoteProfile> GmailSource::profile(SyncPriority priority) const {
    const GmailProfile profile = co_await mapped(api_->profile(gmailPriority(priority)));
    co_return RemoteProfile{
        .email = profile.emailAddress, .historyID = profile.historyId, .threadsTotal = profile.threadsTotal};
}

asio::awaitable<std::optional<std::int64_t>> GmailSource::inboxThreadCount(SyncPriority priority) const {
    // The total comes from the label's own record, so no threads have to be listed to count them.
    const GmailLabel inbox = co_await mapped(api_->label(SystemLabels::gmail().inbox, gmailPriority(priority)));
    co_return inbox.threadsTotal;
}

asio::awaitable<std::vector<RemoteLabel>> GmailSource::labels(SyncPriority priority) const {
    const std::vector<GmailLabel> labels = co_await mapped(api_->labels(gmailPriority(priority)));
    std::vector<RemoteLabel> result;
    result.reserve(labels.size());
    for (const GmailLabel& label : labels) result.push_back(remoteLabel(label));
    co_return result;
}

asio::awaitable<RemoteLabel> GmailSource::createLabel(std::string name, SyncPriority priority) const {
    const GmailLabel label = co_await mapped(api_->createLabel(std::move(name), gmailPriority(priority)));
    co_return remoteLabel(label);
}

asio::awaitable<std::vector<SendAsAddress>> GmailSource::sendAsAddresses(std::string accountID,
                                                                         SyncPriority priority) const {
    const std::vector<GmailSendAs> identities = co_await mapped(api_->sendAs(gmailPriority(priority)));
    std::vector<SendAsAddress> addresses;
    addresses.reserve(identities.size());
    for (const GmailSendAs& identity : identities) {
        // The account id is copied into each address because the loop needs it again for the next
        // one. A primary or default flag that Gmail leaves out counts as false.
        addresses.push_back(SendAsAddress{.accountID = accountID,
                                          .email = identity.sendAsEmail,
                                          .displayName = identity.displayName,
                                          .replyTo = identity.replyToAddress,
                                          .isPrimary = identity.isPrimary.value_or(false),
                                          .isDefault = identity.isDefault.value_or(false),
                                          .isVerified = identity.isVerified(),
                                          .position = 0});
    }
    co_return addresses;
}

asio::awaitable<GmailSource::InboxHead> GmailSource::inboxHead(SyncPriority priority) const {
    // The page size stays open here because the two head paths below need different ones.
    GmailListQuery query{
        .labelIDs = {SystemLabels::gmail().inbox}, .query = {}, .maxResults = {}, .pageToken = {}};
    if (plan_.headPath == GmailSyncPlan::HeadPath::threads) {
        // A thread listing names each thread once, so the head count can serve directly as the
        // page size.
        query.maxResults = inboxHeadCount_;
        const GmailThreadPage page = co_await mapped(api_->listThreads(std::move(query), gmailPriority(priority)));
        InboxHead head{.byMessage = false};
        if (page.threads) {
            for (const GmailThreadRef& thread : *page.threads) head.ids.push_back(thread.id);
        }
        co_return head;
    }
    // Several of the newest messages may belong to one thread, so the page is larger than the head
    // count would suggest. With a head count of 50, up to 500 messages are searched for 50
    // distinct threads; fewer come back when the page holds fewer.
    query.maxResults = kNewestMessagesPage;
    const GmailMessagePage page = co_await mapped(api_->listMessages(std::move(query), gmailPriority(priority)));
    // Message ids are returned here although the duplicates are judged by thread id, so byMessage
    // has to be true for fetchInboxHead to request messages.
    co_return InboxHead{
        .ids = firstPerThread(page, inboxHeadCount_, [](const GmailMessageRef& ref) { return ref.id; }),
        .byMessage = true};
}

asio::awaitable<GmailSource::FetchedInboxHead> GmailSource::fetchInboxHead(std::vector<std::string> ids,
                                                                           bool byMessage,
                                                                           SyncPriority priority) const {
    // The same strings name threads or messages depending on this flag, and a wrong value would
    // ask Gmail for the wrong kind of record.
    if (!byMessage) {
        FetchedThreads fetched = co_await fetchThreads(std::move(ids), priority);
        // Only the threads and the failure count go on. Missing threads are not counted as failed,
        // and neither they nor the collected problem reach the caller by this route.
        co_return FetchedInboxHead{.threads = std::move(fetched.threads), .failed = fetched.failed};
    }
    FetchedMessages fetched = co_await fetchMessages(std::move(ids), priority);
    FetchedInboxHead head{.failed = fetched.failed};
    head.threads.reserve(fetched.messages.size());
    for (RemoteMessage& message : fetched.messages) {
        // Each message becomes its own thread record. If the caller passes two messages of one
        // thread, the result holds two records with the same id, as nothing is merged here.
        std::string threadID = message.threadID;
        head.threads.push_back(RemoteThread{.id = std::move(threadID), .messages = {std::move(message)}});
    }
    co_return head;
}

asio::awaitable<FetchedThreads> GmailSource::fetchThreads(std::vector<std::string> ids,
                                                          SyncPriority priority) const {
    FetchedThreads fetched;
    if (ids.empty()) co_return fetched;
    // The ids are copied into the call, not moved, because the loop below needs them to tell which
    // thread each result belongs to.
    const std::vector<GmailOutcome<GmailThread>> results =
        co_await mapped(api_->threads(ids, GmailThreadFormat::metadata, gmailPriority(priority)));
    const std::size_t paired = std::min(ids.size(), results.size());
    for (std::size_t index = 0; index < paired; ++index) {
        const GmailError* failure = failureOf(results[index]);
        if (!failure) {
            fetched.threads.push_back(remoteThreadFromGmail(std::get<GmailThread>(results[index])));
        } else if (isNotFound(*failure)) {
            // A deleted thread is an answer, not a failure, so it is listed apart and adds neither
            // to the count nor to the problem.
            fetched.missing.push_back(ids[index]);
        } else {
            fetched.recordFailure(ids[index], syncProblemFromGmail(*failure));
        }
    }
    co_return fetched;
}

asio::awaitable<GmailSource::FetchedMessages> GmailSource::fetchMessages(std::vector<std::string> ids,
                                                                         SyncPriority priority) const {
    FetchedMessages fetched;
    if (ids.empty()) co_return fetched;
    const std::vector<GmailOutcome<GmailMessage>> results =
        co_await mapped(api_->messages(ids, GmailMessageFormat::metadata, gmailPriority(priority)));
    const SystemLabels& labels = SystemLabels::gmail();
    // This loop runs over all results, not just the paired ones, so a failure without a matching
    // id still counts. In that case failed is larger than the number of failedIDs.
    for (std::size_t index = 0; index < results.size(); ++index) {
        const GmailOutcome<GmailMessage>& result = results[index];
        if (const GmailError* failure = failureOf(result)) {
            // A message that no longer exists is skipped without a count, an id or a problem, and
            // unlike fetchThreads this method does not report it as missing.
            if (isNotFound(*failure)) continue;
            ++fetched.failed;
            if (index < ids.size()) fetched.failedIDs.push_back(ids[index]);
            mergeCandidate(fetched.problem, *failure);
            continue;
        }
        std::optional<RemoteMessage> message = remoteMessageFromGmail(std::get<GmailMessage>(result), std::nullopt);
        // A message that cannot be converted, or whose labels keep it out of the store, is dropped
        // without counting as failed. The number of messages plus failed can therefore be less
        // than the number of ids.
        if (message && labels.storesMessage(message->labelIDs)) fetched.messages.push_back(std::move(*message));
    }
    co_return fetched;
}

asio::awaitable<GmailSource::ThreadRefPage> GmailSource::threadRefs(ThreadScope scope,
                                                                    std::optional<std::string> pageToken,
                                                                    std::int64_t pageSize,
                                                                    SyncPriority priority) const {
    // The page token is copied because the error handler below still has to know whether one was
    // given. A scope that matches none of the branches leaves label and query empty, so the
    // listing is not narrowed.
    GmailListQuery query{.labelIDs = {}, .query = {}, .maxResults = pageSize, .pageToken = pageToken};
    if (const auto* label = std::get_if<ThreadScope::Label>(&scope.value)) {
        query.labelIDs = {label->labelID};
    } else if (const auto* recent = std::get_if<ThreadScope::Recent>(&scope.value)) {
        // For 30 days this gives newer_than:30d.
        query.query = "newer_than:" + std::to_string(recent->days) + "d";
    } else if (std::holds_alternative<ThreadScope::Inbox>(scope.value)) {
        query.labelIDs = {SystemLabels::gmail().inbox};
    }
    GmailThreadPage page;
    try {
        page = co_await mapped(api_->listThreads(std::move(query), gmailPriority(priority)));
    } catch (const GmailError& error) {
        // Gmail answers a page token it no longer accepts with 400; the listing starts over.
        if (pageToken && error.which() == GmailError::Case::api && error.status() == kBadRequest) {
            throw SyncSourceError(SyncSourceError::Case::cursorExpired);
        }
        throw;
    }
    ThreadRefPage result{.nextPageToken = std::move(page.nextPageToken)};
    if (page.threads) {
        for (GmailThreadRef& thread : *page.threads) {
            result.refs.push_back(RemoteThreadRef{.id = std::move(thread.id), .historyID = std::move(thread.historyId)});
        }
    }
    co_return result;
}

asio::awaitable<std::vector<RemoteThreadRef>> GmailSource::searchThreads(const SearchQuery& search,
                                                                         std::int64_t limit,
                                                                         SyncPriority priority) const {
    std::string text = gmailSearchQuery(search);
    // This check comes before any request: an empty query would not narrow the listing at all, and
    // Gmail would answer with messages that match nothing the user asked for.
    if (text.empty() || limit <= 0) co_return std::vector<RemoteThreadRef>{};
    // Twice the limit leaves room for threads matched by several messages; clamped before doubling
    // so no limit overflows.
    GmailListQuery query{.labelIDs = {},
                         .query = std::move(text),
                         .maxResults = 2 * std::clamp(limit, kSearchPageFloor / 2, kSearchPageCeiling / 2),
                         .pageToken = {}};
    const GmailMessagePage page = co_await mapped(api_->listMessages(std::move(query), gmailPriority(priority)));
    // Dereferencing threadId is valid because firstPerThread skips references without one before
    // it calls this function. The original limit applies here, not the clamped one.
    co_return firstPerThread(page, limit, [](const GmailMessageRef& ref) { return RemoteThreadRef{.id = *ref.threadId}; });
}

asio::awaitable<GmailSource::FetchedBodies> GmailSource::fetchBodies(std::vector<WantedBodies> wanted,
                                                                     SyncPriority priority) const {
    std::vector<std::string> singleIDs;
    std::vector<const WantedBodies*> threadPairs;
    std::vector<std::string> threadIDs;
    // An entry without message ids falls through both branches and causes no request.
    for (const WantedBodies& pair : wanted) {
        if (pair.messageIDs.size() == 1) {
            singleIDs.push_back(pair.messageIDs.front());
        } else if (pair.messageIDs.size() > 1) {
            // The pointers refer into wanted, which must not change while they are in use. Both
            // lists grow together, so the same index names the same thread in the request and in
            // its results.
            threadPairs.push_back(&pair);
            threadIDs.push_back(pair.threadID);
        }
    }

    std::vector<GmailOutcome<GmailMessage>> singleResults;
    std::vector<GmailOutcome<GmailThread>> threadResults;
    const GmailPriority gmail = gmailPriority(priority);
    // The single ids are copied because they are paired with their results afterwards. The thread
    // ids can be moved, since threadPairs still tells which thread each result belongs to. An
    // exception from either batch ends the whole fetch, and the results of the other are lost.
    co_await bothOrFirstFailure(fullMessages(*api_, singleIDs, gmail, singleResults),
                                fullThreads(*api_, std::move(threadIDs), gmail, threadResults));

    FetchedBodies fetched;
    readFullMessages(singleIDs, singleResults, fetched);
    std::vector<std::string> unreadable;
    const std::size_t threadsPaired = std::min(threadPairs.size(), threadResults.size());
    for (std::size_t index = 0; index < threadsPaired; ++index) {
        const WantedBodies& pair = *threadPairs[index];
        if (const GmailError* failure = failureOf(threadResults[index])) {
            // The refusal covers the whole thread, so all messages wanted from it are marked as
            // throttled.
            if (isRateLimited(*failure)) fetched.rateLimited.insert(pair.messageIDs.begin(), pair.messageIDs.end());
            // These ids wait for the second round below. The problem is merged all the same, so it
            // can remain set even when that round delivers every message.
            if (isUnreadable(*failure)) unreadable.insert(unreadable.end(), pair.messageIDs.begin(), pair.messageIDs.end());
            mergeCandidate(fetched.problem, *failure);
            continue;
        }
        const GmailThread& thread = std::get<GmailThread>(threadResults[index]);
        if (!thread.messages) continue;
        for (const GmailMessage& wire : *thread.messages) {
            // A thread's answer can hold messages nobody asked for, such as two wanted ones among
            // ten, and only the wanted ones are kept. A wanted id that the thread does not contain
            // is left out without an error.
            if (std::find(pair.messageIDs.begin(), pair.messageIDs.end(), wire.id) == pair.messageIDs.end()) continue;
            if (std::optional<RemoteMessage> message = bodyFromGmail(wire, thread.id)) {
                fetched.messages.push_back(std::move(*message));
            }
        }
    }
    if (!unreadable.empty()) {
        // One message Gmail sent in a form that cannot be read spoils its thread's whole answer;
        // asked for one by one, the others still come and only that one is retried later.
        std::vector<GmailOutcome<GmailMessage>> results;
        // This round starts only after both batches are done, and its messages are appended after
        // theirs. An exception thrown here ends the whole fetch, while a failure of one message is
        // recorded as in the first round.
        co_await fullMessages(*api_, unreadable, gmail, results);
        readFullMessages(unreadable, results, fetched);
    }
    co_return fetched;
}

asio::awaitable<std::string> GmailSource::fetchAttachment(std::string messageID, std::string attachmentID,
                                                          SyncPriority priority) const {
    co_return co_await mapped(api_->attachment(std::move(messageID), std::move(attachmentID), gmailPriority(priority)));
}

asio::awaitable<ChangePage> GmailSource::changes(std::string since, std::optional<std::string> cursor,
                                                 SyncPriority priority) const {
    GmailHistoryPage page;
    try {
        // Both strings are moved into the request, so neither may be read after this line,
        // including in the handler.
        page = co_await mapped(api_->history(std::move(since), std::move(cursor), gmailPriority(priority)));
    } catch (const GmailError& error) {
        // Gmail keeps history for a limited time; an older start needs a resync.
        if (error.which() == GmailError::Case::historyTooOld) {
            throw SyncSourceError(SyncSourceError::Case::changesExpired);
        }
        throw;
    }
    co_return changePageFromGmail(page);
}

}  // namespace velmo
