/*
 * Puts a message's inline images into files on disk and records their paths in the attachment
 * table. Images whose bytes came with the message are written directly by storeInlineImages. The
 * rest go through fetchInlineImages, which picks the parts worth fetching, downloads them
 * concurrently, writes the files and then updates the rows in one store write. An attachment's
 * index in its message ties the steps together, as it is part of the file name and the key of the
 * stored paths. A failed part ends without a path and does not stop the others.
 */
#include "core/sync/inline_images.hpp"

#include <asio/this_coro.hpp>

#include <exception>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/sync/safe_path_component.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_step_failure.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/files/private_file.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The row needs all three keys; the attachment key is the value of storedAttachmentID, not the
// remote id used for the download.
constexpr std::string_view kInlineImageSetPath =
    "UPDATE attachment SET local_path = :path\n"
    "WHERE account_id = :account AND message_id = :message AND attachment_id = :attachment";

// One fetched part; none when the call failed, which only costs that part its file.
using InlineImageBytes = std::vector<std::optional<std::string>>;

// Its parameters are taken by value, so the coroutine's frame owns what it needs. The number is
// the part's slot in results, and since each task writes its own slot, the order in which
// downloads finish does not matter.
asio::awaitable<void> fetchInlineImagePart(GmailSource source, InlineImages::PartReference part, SyncPriority priority,
                                           std::shared_ptr<InlineImageBytes> results, std::size_t number) {
    try {
        (*results)[number] = co_await source.fetchAttachment(part.messageID, part.remoteID, priority);
    } catch (...) {
        // A part that cannot be fetched keeps no local path; the others go on.
    }
}

// Waits for every task; a cancellation of the waiter cancels them all, waits for their end and
// is then thrown.
asio::awaitable<void> joinInlineImageJobs(const std::vector<Task>& tasks) {
    std::exception_ptr cancelled;
    for (const Task& task : tasks) {
        try {
            // fetchInlineImagePart swallows its own errors, so an exception here is taken as the
            // waiter being cancelled.
            co_await task.join();
        } catch (...) {
            cancelled = std::current_exception();
            break;
        }
    }
    // The second test catches a cancellation that arrived without making a join throw, for example
    // when the tasks had already ended.
    if (!cancelled && !cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    for (const Task& task : tasks) task.cancel();
    // Without the reset, the still cancelled state would make the next joins throw at once, before
    // the tasks have ended.
    co_await asio::this_coro::reset_cancellation_state();
    for (const Task& task : tasks) {
        try {
            co_await task.join();
        } catch (...) {
            // Each part keeps its own failure; the waiter's cancellation is thrown below.
        }
    }
    std::rethrow_exception(cancellationError());
}

// "<index>-<name>", as imagePath names an image; a download's files lie a folder further down.
bool isInlineImageName(std::string_view name) {
    // "3-photo.png" matches: the first non-digit is the dash at position 1. "photo.png" and "-x"
    // fail because no digit comes first, and "123" fails because nothing follows the digits.
    const std::size_t digits = name.find_first_not_of("0123456789");
    return digits != 0 && digits != std::string_view::npos && name[digits] == '-';
}

// One row to update once its file is on disk; attachmentID is the table's key for the attachment.
struct InlineImagePath {
    std::string messageID;
    std::string attachmentID;
    std::string path;
};

}  // namespace

InlineImages::InlineImages(std::string accountID, std::optional<std::filesystem::path> attachmentsDirectory,
                           std::int64_t maxInlineImageBytes, GmailSource source, Store store)
    : accountID_(std::move(accountID)),
      attachmentsDirectory_(std::move(attachmentsDirectory)),
      maxInlineImageBytes_(maxInlineImageBytes),
      source_(std::move(source)),
      store_(std::move(store)) {}

// Takes the account, the folder, the size limit, the source and the store from the engine, so
// callers need not pass settings that could disagree with it.
InlineImages InlineImages::of(const SyncEngine& engine) {
    return InlineImages(engine.accountID(), engine.configuration().attachmentsDirectory,
                        engine.configuration().maxInlineImageBytes, engine.source(), engine.store());
}

// Constructing the ReplacedFiles is the whole step; no replace() follows. It gets the same name
// test as writeImage, so both agree on which files count as inline images.
void InlineImages::clearLeftovers(const std::filesystem::path& accountFolder) {
    const ReplacedFiles cleared(accountFolder, isInlineImageName, 1);
}

// Builds folder / message / "index-name". The index keeps two images with the same file name in
// one message apart, and its digits and dash are what isInlineImageName looks for. An image
// without a name is called "inline", so index 2 gives "2-inline". Message id and file name come
// from mail, so both pass through safePathComponent.
std::filesystem::path InlineImages::imagePath(const std::string& messageID, std::size_t index,
                                              const std::optional<std::string>& filename) const {
    const std::filesystem::path folder =
        SyncEngine::attachmentFolder(accountID_, attachmentsDirectory_.value_or(std::filesystem::path()));
    return folder / safePathComponent(messageID) /
           (std::to_string(index) + "-" + safePathComponent(filename.value_or("inline")));
}

std::optional<std::string> InlineImages::writeImage(const std::string& messageID, std::size_t index,
                                                    const std::optional<std::string>& filename,
                                                    const std::string& bytes) const noexcept {
    // Without a configured directory nothing is written; imagePath would otherwise build on an
    // empty path.
    if (!attachmentsDirectory_) return std::nullopt;
    try {
        const std::filesystem::path file = imagePath(messageID, index, filename);
        // The message's folder has to exist before the file can be put into it.
        makePrivateDirectories(file.parent_path(), *attachmentsDirectory_);
        // Owner-only and replaced whole: a reader meets the old image or the new one.
        ReplacedFiles(file.parent_path(), isInlineImageName).replace(file.filename(), bytes);
        return file.string();
    } catch (...) {
        // The part keeps no local path, as one that could not be fetched.
        logDroppedSyncStep(accountID_, "write an inline image", std::current_exception());
        return std::nullopt;
    }
}

// Handles images whose bytes are already in the parsed message. The result maps an attachment's
// index to its file path; indexes that are not inline, have no data or could not be written are
// absent.
std::map<std::size_t, std::string> InlineImages::storeInlineImages(const std::vector<ParsedAttachment>& attachments,
                                                                   const std::string& messageID) const noexcept {
    std::map<std::size_t, std::string> paths;
    for (std::size_t index = 0; index < attachments.size(); ++index) {
        const ParsedAttachment& attachment = attachments[index];
        // Data that is present but empty is skipped too, so no zero-length image file is made
        // here.
        if (!attachment.isInline || !attachment.data || attachment.data->empty()) continue;
        std::optional<std::string> path = writeImage(messageID, index, attachment.filename, *attachment.data);
        if (path) paths.emplace(index, std::move(*path));
    }
    return paths;
}

// Lists the inline parts that still need a download: those with no path yet, with a remote id to
// fetch by, and within the size limit.
std::vector<InlineImages::Job> InlineImages::jobs(const std::vector<StoredBody>& stored) const {
    std::vector<Job> jobs;
    for (const StoredBody& body : stored) {
        const std::vector<ParsedAttachment>& attachments = body.body.attachments;
        for (std::size_t index = 0; index < attachments.size(); ++index) {
            const ParsedAttachment& attachment = attachments[index];
            if (!attachment.isInline || body.paths.contains(index) || !attachment.remoteID) continue;
            // The limit is inclusive: with 1000, a part of 1000 bytes fits and one of 1001 does
            // not. A part of unknown size is let through unless the limit is negative, so a
            // negative limit turns off downloads for those as well.
            const bool fits = attachment.size ? *attachment.size <= maxInlineImageBytes_ : maxInlineImageBytes_ >= 0;
            if (!fits) continue;
            jobs.push_back(Job{.messageID = body.messageID,
                               .index = index,
                               .attachment = attachment,
                               .remoteID = *attachment.remoteID});
        }
    }
    return jobs;
}

// Starts one task for each part and waits for them together. The answer has one entry for each
// part in the same order, empty where the download failed. No limit on concurrency is set here.
asio::awaitable<std::vector<std::optional<std::string>>> InlineImages::fetchParts(std::vector<PartReference> parts,
                                                                                SyncPriority priority) const {
    const auto executor = co_await asio::this_coro::executor;
    // Shared with the tasks, so the slots outlive this frame if a task is still running. The
    // vector has its full size from the start and is never resized while tasks write to it.
    auto results = std::make_shared<InlineImageBytes>(parts.size());
    std::vector<Task> tasks;
    tasks.reserve(parts.size());
    for (std::size_t number = 0; number < parts.size(); ++number) {
        // The lambda is no coroutine itself; it passes copies on to one, so the running download
        // does not depend on the captures.
        auto body = [source = source_, part = parts[number], priority, results, number] {
            return fetchInlineImagePart(source, part, priority, results, number);
        };
        tasks.push_back(Task::spawn(executor, std::move(body)));
    }
    // Has to finish before the results are moved out, since a running task could still write to
    // its slot.
    co_await joinInlineImageJobs(tasks);
    co_return std::move(*results);
}

// Returns the number of images that got both a file and a row update, which can be lower than the
// number fetched.
asio::awaitable<int> InlineImages::fetchInlineImages(const std::vector<StoredBody>& stored,
                                                     SyncPriority priority) const {
    if (!attachmentsDirectory_) co_return 0;
    const std::vector<Job> pending = jobs(stored);
    if (pending.empty()) co_return 0;

    std::vector<PartReference> parts;
    parts.reserve(pending.size());
    // Keeps the order of pending, because results[number] is matched with pending[number] below.
    for (const Job& job : pending) parts.push_back(PartReference{job.messageID, job.remoteID});
    const std::vector<std::optional<std::string>> results = co_await fetchParts(std::move(parts), priority);

    std::vector<InlineImagePath> rows;
    for (std::size_t number = 0; number < pending.size(); ++number) {
        if (!results[number]) continue;
        const Job& job = pending[number];
        // The file is written before its row, so the table does not name a file that has yet to be
        // made.
        std::optional<std::string> path = writeImage(job.messageID, job.index, job.attachment.filename, *results[number]);
        if (!path) continue;
        rows.push_back(InlineImagePath{job.messageID, storedAttachmentID(job.attachment, job.index), std::move(*path)});
    }
    if (rows.empty()) co_return 0;

    // The rows are captured by reference; they live in this coroutine's frame, which stays in
    // place while the write is awaited.
    auto write = [&rows, account = accountID_](Connection& db) {
        for (const InlineImagePath& row : rows) {
            db.execute(kInlineImageSetPath, {{":path", row.path},
                                             {":account", account},
                                             {":message", row.messageID},
                                             {":attachment", row.attachmentID}});
        }
    };
    // In this const method store_ is const as well; the local copy gives write() an object it may
    // change.
    Store store = store_;
    co_await store.write(std::move(write));
    co_return static_cast<int>(rows.size());
}

}  // namespace velmo
