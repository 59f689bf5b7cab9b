/*
 * Serves requests for mail content by finding the account's runtime and handing the work to its
 * sync engine. Opening a thread and refreshing swallow the engine's errors, an inline image turns
 * its failures into no image, and a download reports them by throwing. An inline image joins both
 * sources: the engine loads the bodies first, then the store is asked for the path of the file
 * recorded for the part. Arguments are taken by value because the coroutines outlive the call that
 * started them.
 */
#include "core/accounts/account_content_loader.hpp"

#include <string_view>
#include <utility>

#include "core/accounts/account_runtimes.hpp"
#include "core/accounts/detail/mail_accounts_sign_in.hpp"
#include "core/accounts/attachment_failure.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/sync/attachment_download_error.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/files/file_bytes.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The placeholders are filled by position: account, message, bare content id. SQLite's trim strips
// either bracket from both ends of the stored id, as contentLoaderBareID does for the one asked
// for.
constexpr std::string_view kContentLoaderInlinePath =
    "SELECT local_path FROM attachment\nWHERE account_id = ? AND message_id = ? AND local_path IS NOT NULL\n"
    "  AND trim(content_id, '<>') = ?";

// A content id as a message's HTML names it, "<...>" or bare; the brackets are no part of the id.
std::string contentLoaderBareID(std::string_view contentID) {
    // For "<logo1>" first is 1 and last is 5, so five characters from 1 are kept: "logo1". An
    // unpaired bracket, as in "<logo1", is dropped as well. Empty input or brackets alone give an
    // empty id.
    const std::size_t first = contentID.find_first_not_of("<>");
    if (first == std::string_view::npos) return {};
    const std::size_t last = contentID.find_last_not_of("<>");
    return std::string(contentID.substr(first, last - first + 1));
}

}  // namespace

AccountContentLoader::AccountContentLoader(std::shared_ptr<AccountRuntimes> runtimes, Store store)
    : runtimes_(std::move(runtimes)), store_(std::move(store)) {}

asio::awaitable<void> AccountContentLoader::openThread(std::string accountID, std::string threadID) {
    const std::optional<AccountRuntime> runtime = runtimes_->find(accountID);
    // An account without a runtime is passed over quietly, and nothing is asked of Gmail.
    if (!runtime) co_return;
    try {
        (void)co_await runtime->engine->loadBodiesForOpenedThread(std::move(threadID));
    } catch (...) {
        // The engine has recorded the failure in the account's sync state; the reader shows that.
    }
}

// The same work under a second name of the interface, so both requests treat a missing runtime and
// errors alike.
asio::awaitable<void> AccountContentLoader::loadBodies(std::string accountID, std::string threadID) {
    co_await openThread(std::move(accountID), std::move(threadID));
}

asio::awaitable<std::optional<std::vector<std::uint8_t>>> AccountContentLoader::inlineImage(std::string contentID,
                                                                                          std::string messageID,
                                                                                          std::string accountID,
                                                                                          std::string threadID) {
    const std::optional<AccountRuntime> runtime = runtimes_->find(accountID);
    if (!runtime) co_return std::nullopt;
    bool loaded = true;
    try {
        (void)co_await runtime->engine->loadBodiesForOpenedThread(std::move(threadID));
    } catch (...) {
        logDroppedFailure(detail::mailAccountsLogger(), LogLevel::notice, "An opened thread's bodies could not be loaded",
                          std::current_exception());
        loaded = false;
    }
    // A failed load ends the request even when an earlier one left a usable file on record.
    if (!loaded) co_return std::nullopt;

    std::optional<std::string> path;
    try {
        // The lambda owns its strings because it is handed to the store and run there. They must
        // be listed below in the order of the query's placeholders.
        auto read = [accountID = std::move(accountID), messageID = std::move(messageID),
                     bareID = contentLoaderBareID(contentID)](Connection& db) {
            return fetchTextInOrder(db, kContentLoaderInlinePath, {accountID, messageID, bareID});
        };
        path = co_await store_.read(std::move(read));
    } catch (...) {
        logDroppedFailure(detail::mailAccountsLogger(), LogLevel::notice, "An inline image's path could not be read",
                          std::current_exception());
        // A failed read is then treated like a missing row.
        path.reset();
    }
    if (!path) co_return std::nullopt;
    co_return readFileBytes(*path);
}

// Start and sync have separate try blocks so that a failure in one account keeps neither its own
// sync nor the next account from being tried.
asio::awaitable<void> AccountContentLoader::refreshAll() {
    for (const AccountRuntime& runtime : runtimes_->all()) {
        try {
            co_await runtime.engine->start(std::nullopt);
        } catch (...) {
            // Starting only schedules the loop; whatever went wrong, the sync below is still tried.
        }
        try {
            (void)co_await runtime.engine->sync();
        } catch (...) {
            // The engine records its own failure on the account; the next account is still synced.
        }
    }
}

asio::awaitable<std::filesystem::path> AccountContentLoader::downloadAttachment(std::string messageID,
                                                                                std::string attachmentID,
                                                                                std::string accountID,
                                                                                std::string threadID,
                                                                                std::function<void(double)> progress) {
    (void)threadID;
    const std::optional<AccountRuntime> runtime = runtimes_->find(accountID);
    // Unlike the other requests, a download must give a path, so a missing runtime is an error
    // here.
    if (!runtime) throw AttachmentFailure(AttachmentFailure::Case::unavailable);
    std::optional<AttachmentFailure> failure;
    try {
        co_return co_await runtime->engine->downloadAttachment(std::move(messageID), std::move(attachmentID),
                                                                std::move(progress));
    } catch (const AttachmentDownloadError& error) {
        failure.emplace(error);
    }
    // Reached only after the handler has filled `failure`: success returns inside the try block,
    // and other errors leave the coroutine there.
    throw *failure;
}

}  // namespace velmo
