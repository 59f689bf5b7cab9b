/*
 * Turns a request for one attachment of a stored message into the path of a file on disk, with
 * concurrent requests for the same attachment sharing one transfer. A request moves onto the
 * engine's strand, joins the entry in attachmentDownloads_ or starts a task for it, waits, and
 * takes the file or the error from the shared record. The task reuses a recorded file that still
 * exists; otherwise it fetches the bytes, writes them and records the path last. The fetch falls
 * back on the refetched message when the stored attachment id is made up or stale.
 */
#include "core/sync/sync_engine.hpp"

#include <asio/this_coro.hpp>

#include <system_error>
#include <utility>

#include "core/content/attachment_file_name.hpp"
#include "core/content/parsed_body.hpp"
#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/store/attachment.hpp"
#include "core/store/mail_records.hpp"
#include "core/sync/attachment_download.hpp"
#include "core/sync/attachment_download_error.hpp"
#include "core/sync/attachment_quarantine.hpp"
#include "core/sync/remote_message.hpp"
#include "core/sync/safe_path_component.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/files/private_file.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kEngineAttachmentRow = R"sql(
SELECT * FROM attachment WHERE account_id = :accountID AND message_id = :messageID AND attachment_id = :attachmentID
)sql";
constexpr std::string_view kEngineAttachmentThread = R"sql(
SELECT thread_id FROM message WHERE account_id = :accountID AND id = :messageID
)sql";
constexpr std::string_view kEngineAttachmentRecordPath = R"sql(
UPDATE attachment SET local_path = :localPath
WHERE account_id = :accountID AND message_id = :messageID AND attachment_id = :attachmentID
)sql";

// Gmail forgets attachment ids when it re-stores a message; the message itself still has the part.
bool engineAttachmentIdIsStale(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GmailError& gmail) {
        // Besides notFound, a plain api error counts when its status is 400 or 404. An api error
        // with status 403 gives false, so fetchAttachmentData passes it on without refetching the
        // message.
        return gmail.which() == GmailError::Case::notFound ||
               (gmail.which() == GmailError::Case::api && (gmail.status() == 400 || gmail.status() == 404));
    } catch (...) {
        // Only Gmail can say that it forgot the id.
        return false;
    }
}

// Both values come from one store read. The thread id is needed because a message is refetched
// through its thread; if either value is empty the download ends as notFound.
struct EngineAttachmentLookup {
    std::optional<Attachment> row;
    std::optional<std::string> threadID;
};

}  // namespace

// Not a coroutine itself: it moves its by-value arguments into a closure and returns the awaitable
// from isolated, so nothing refers to the caller's strings once this call has returned.
asio::awaitable<std::filesystem::path> SyncEngine::downloadAttachment(std::string messageID, std::string attachmentID,
                                                                       std::function<void(double)> progress) {
    auto onStrand = [this, messageID = std::move(messageID), attachmentID = std::move(attachmentID),
                     progress = std::move(progress)]() mutable {
        // Moving out of the captures spends them, so the closure is good for one call.
        return downloadAttachmentOnStrand(std::move(messageID), std::move(attachmentID), std::move(progress));
    };
    return isolated(std::move(onStrand));
}

asio::awaitable<std::filesystem::path> SyncEngine::downloadAttachmentOnStrand(std::string messageID,
                                                                               std::string attachmentID,
                                                                               std::function<void(double)> progress) {
    // A closed engine answers as if the request were cancelled, before it can add a transfer to
    // the map.
    if (isClosed_) std::rethrow_exception(cancellationError());
    const std::string key = AttachmentDownload::key(messageID, attachmentID);
    std::shared_ptr<AttachmentDownloadTask> download;
    // There is no co_await between this lookup and the emplace below, so two requests on the
    // strand cannot both miss and start the same transfer twice.
    if (const auto running = attachmentDownloads_.find(key); running != attachmentDownloads_.end()) {
        // A joining request only waits: the transfer reports to the request that started it.
        download = running->second;
    } else {
        download = std::make_shared<AttachmentDownloadTask>();
        // The entry goes in before the task is spawned, so the cleanup in runAttachmentDownload
        // has an entry to find however soon the transfer ends.
        attachmentDownloads_.emplace(key, download);
        // Not a child of this request: cancelling one requester leaves the transfer to the others.
        auto body = [self = shared_from_this(), download, key, messageID, attachmentID, progress]() {
            // The captured self keeps the engine alive for the transfer, even if the requesters
            // are gone. The other captures are copied into by-value parameters, which the
            // coroutine's frame then owns.
            return self->runAttachmentDownload(download, key, messageID, attachmentID, progress);
        };
        download->task = Task::spawn(strand(), std::move(body));
    }
    co_await download->task->join();
    // A finished transfer has set either error or file. The error must be checked first, because
    // file is empty after a failure and could not be dereferenced.
    if (download->error) std::rethrow_exception(download->error);
    co_return *download->file;
}

// Stores the outcome in the shared record instead of letting an exception leave the task, so that
// every request waiting on the join can read the same result.
asio::awaitable<void> SyncEngine::runAttachmentDownload(std::shared_ptr<AttachmentDownloadTask> download,
                                                        std::string key, std::string messageID,
                                                        std::string attachmentID,
                                                        std::function<void(double)> progress) {
    try {
        download->file = co_await performAttachmentDownload(messageID, attachmentID, progress);
    } catch (...) {
        download->error = std::current_exception();
    }
    // Compares the record as well as the key, so a transfer removes only its own entry. Waiting
    // requests hold the record themselves and still read it after the erase; a later request
    // starts afresh, which lets a failed download be retried.
    if (const auto entry = attachmentDownloads_.find(key);
        entry != attachmentDownloads_.end() && entry->second == download) {
        attachmentDownloads_.erase(entry);
    }
}

asio::awaitable<std::filesystem::path> SyncEngine::performAttachmentDownload(
    const std::string& messageID, const std::string& attachmentID, const std::function<void(double)>& progress) {
    auto lookup = [this, &messageID, &attachmentID](Connection& db) {
        return EngineAttachmentLookup{
            MailRecords::fetchOne<Attachment>(db, kEngineAttachmentRow,
                                              {{":accountID", accountID_},
                                               {":messageID", messageID},
                                               {":attachmentID", attachmentID}}),
            db.fetchText(kEngineAttachmentThread, {{":accountID", accountID_}, {":messageID", messageID}})};
    };
    const EngineAttachmentLookup found = co_await store_.read(std::move(lookup));
    // A row whose message is not stored counts as not found too, since it has no thread to refetch
    // from.
    if (!found.row || !found.threadID) throw AttachmentDownloadError(AttachmentDownloadError::Case::notFound);
    const Attachment& row = *found.row;

    if (row.localPath) {
        // With an error code, exists does not throw: a path that cannot be checked reads as absent
        // and the attachment is downloaded again.
        std::error_code missing;
        if (std::filesystem::exists(*row.localPath, missing)) {
            if (progress) progress(1.0);
            co_return std::filesystem::path(*row.localPath);
        }
    }
    // Checked after the recorded file, so an engine without a folder can still hand out an
    // existing file, and before the fetch, so no transfer is spent on bytes that have nowhere to
    // go.
    if (!configuration_.attachmentsDirectory) {
        throw AttachmentDownloadError(AttachmentDownloadError::Case::unavailable);
    }
    // One folder per attachment id, so two parts of one message never collide on their names.
    const std::filesystem::path folder = attachmentFolder(accountID_, *configuration_.attachmentsDirectory) /
                                         safePathComponent(messageID) / "files" /
                                         AttachmentDownload::folderName(attachmentID);
    const std::filesystem::path file = folder / AttachmentFileName::safeName(row.filename, row.mimeType);

    std::string bytes;
    std::exception_ptr fetchFailure;
    try {
        bytes = co_await fetchAttachmentData(row, *found.threadID, progress);
    } catch (...) {
        fetchFailure = std::current_exception();
    }
    if (fetchFailure) {
        // Cancellation keeps its own kind of error; other failures are translated into an
        // AttachmentDownloadError for the requester.
        if (isCancellation(fetchFailure)) std::rethrow_exception(cancellationError());
        throw AttachmentDownloadError::from(fetchFailure);
    }
    // A cancellation can arrive although the fetch succeeded. Stopping here leaves the disk and
    // the row untouched.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) std::rethrow_exception(cancellationError());

    try {
        // The account's, the message's and the file's folders are the user's alone, as the
        // attachments' folder is.
        makePrivateDirectories(folder, *configuration_.attachmentsDirectory);
        AttachmentDownload::writeFile(file, bytes);
    } catch (const std::filesystem::filesystem_error&) {
        throw AttachmentDownloadError(AttachmentDownloadError::Case::failed);
    }
    // Both calls work on the written file, and come before the path is recorded, so later requests
    // are not pointed at a file that still lacks these steps.
    AttachmentQuarantine::apply(file, "Velmo");
    AttachmentDownload::excludeFromBackup(file);

    // The id as requested, even when the bytes came under a newer one: the row is found by it.
    auto record = [this, &row, &file](Connection& db) {
        db.execute(kEngineAttachmentRecordPath, {{":localPath", file.string()},
                                                 {":accountID", accountID_},
                                                 {":messageID", row.messageID},
                                                 {":attachmentID", row.attachmentID}});
    };
    // The closure refers to row and file in this coroutine's frame, which stays in place while the
    // write is awaited.
    co_await store_.write(std::move(record));
    if (progress) progress(1.0);
    co_return file;
}

asio::awaitable<std::string> SyncEngine::fetchAttachmentData(const Attachment& row, const std::string& threadID,
                                                             const std::function<void(double)>& progress) {
    // Made up when the message was stored, for a part Gmail gave no attachment id: only the
    // message itself knows the part.
    if (row.attachmentID.starts_with("part-")) {
        const std::optional<ParsedAttachment> match = co_await refetchAttachment(row, threadID);
        // Data that came inside the message needs no second request; otherwise the part's current
        // id is used to fetch it.
        if (match && match->data) co_return *match->data;
        if (match && match->remoteID) co_return co_await fetchAttachmentBytes(row, *match->remoteID, progress);
        throw AttachmentDownloadError(AttachmentDownloadError::Case::notFound);
    }

    std::exception_ptr first;
    try {
        co_return co_await fetchAttachmentBytes(row, row.attachmentID, progress);
    } catch (...) {
        // A handler cannot contain co_await, so the error is kept and the fallback runs after the
        // catch block.
        first = std::current_exception();
    }
    if (!engineAttachmentIdIsStale(first)) std::rethrow_exception(first);
    const std::optional<ParsedAttachment> match = co_await refetchAttachment(row, threadID);
    if (match && match->data) co_return *match->data;
    // If the refetched part has the same id, asking again would only repeat the request that just
    // failed, so the first error is rethrown below.
    if (match && match->remoteID && *match->remoteID != row.attachmentID) {
        co_return co_await fetchAttachmentBytes(row, *match->remoteID, progress);
    }
    std::rethrow_exception(first);
}

asio::awaitable<std::string> SyncEngine::fetchAttachmentBytes(const Attachment& row, const std::string& attachmentID,
                                                              const std::function<void(double)>& progress) {
    // An empty std::function throws when called, so a missing callback is replaced by one that
    // does nothing.
    GmailAPI::Progress report = progress ? progress : GmailAPI::Progress([](double) {});
    try {
        co_return co_await source_.api()->attachment(row.messageID, attachmentID, row.size,
                                                     GmailPriority::userInitiated, std::move(report));
    } catch (const GmailError& error) {
        // These two cases leave as SyncError, which engineAttachmentIdIsStale does not recognise,
        // so no refetch is tried. The other Gmail errors are rethrown unchanged because that check
        // reads their case and status.
        if (error.which() == GmailError::Case::offline) throw SyncError::offline();
        if (error.which() == GmailError::Case::needsReauth) throw SyncError::needsReauth();
        throw;
    }
}

asio::awaitable<std::optional<ParsedAttachment>> SyncEngine::refetchAttachment(const Attachment& row,
                                                                               const std::string& threadID) {
    std::vector<GmailSource::WantedBodies> wanted{GmailSource::WantedBodies{threadID, {row.messageID}}};
    const GmailSource::FetchedBodies fetched =
        co_await source_.fetchBodies(std::move(wanted), SyncPriority::userInitiated);
    for (const RemoteMessage& message : fetched.messages) {
        if (message.id != row.messageID) continue;
        // A message without a body gives the same empty result as a message that was not returned;
        // the caller treats both as no match.
        if (!message.body) co_return std::nullopt;
        co_return AttachmentDownload::match(message.body->attachments, row);
    }
    co_return std::nullopt;
}

}  // namespace velmo
