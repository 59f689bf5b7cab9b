/*
 * Runs sync rounds against the mail database and tells listeners when local data has changed. A
 * round merges the incoming documents with the stored mirror and the database, and returns the
 * documents to push. Commits to observed tables and explicit nudges feed the same streams. The
 * open streams and the flag for a nudge that nobody was there to take share one mutex.
 */
#include "core/settingssync/store_settings_sync.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include "core/settingssync/store_sync_name.hpp"
#include "core/settingssync/sync_mirror.hpp"
#include "core/settingssync/sync_mirror_storage.hpp"
#include "core/settingssync/sync_reconciler.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

const std::vector<std::string> StoreSettingsSync::kObservedTables{
    "account",         "label",          "space",  "space_rule",      "space_exception", "inbox_label",
    "snooze",          "thread_stack_override", "sender_override", "assist_workspace_memory"};

namespace {

// Holds the commit observation of one nudge stream until the stream ends.
struct StoreSettingsSyncCancellableBox {
    // Declared first and so destroyed last: the registration goes while the writer whose observers
    // it belongs to is still held.
    std::shared_ptr<DatabaseWriter> writer;
    std::mutex mutex;
    std::optional<TransactionObservers::Registration> cancellable;
};

}  // namespace

StoreSettingsSync::StoreSettingsSync(Store store, SystemLabels labels, SyncSpaceIcons icons)
    : store_(std::move(store)), labels_(std::move(labels)), icons_(std::move(icons)) {}

StoreSettingsSync::NamesNow StoreSettingsSync::namesNow() {
    return store_.readSync([this](Connection& db) {
        // Listing names does not use the time, so 0 will do.
        NamesNow names{.documents = StoreSyncSide(db, labels_, icons_, 0).documentNames(), .addresses = {}};
        db.forEachRow("SELECT email FROM account", {}, [&names](const Row& row) { names.addresses.push_back(row.text(0)); });
        return names;
    });
}

bool StoreSettingsSync::handles(const std::string& document) const { return StoreSyncName::parse(document).has_value(); }

SyncDocumentPolicy StoreSettingsSync::policy(const std::string& document) const { return StoreSyncName::policy(document); }

asio::awaitable<std::map<std::string, SyncDocument>> StoreSettingsSync::round(std::map<std::string, SyncDocument> documents,
                                                                              bool full, std::int64_t now, std::string device,
                                                                              SyncDeviceCopies copies) {
    // Captures the parameters by reference; they live in the coroutine's frame, which lasts until
    // the awaited write is done.
    const auto work = [&](Connection& db) {
        const SyncMirror loaded = loadMirror(db);
        // The merge changes this copy, so that saving gets the state before and after.
        SyncMirror mirror = loaded;
        StoreSyncSide side(db, labels_, icons_, now);
        const std::set<std::string> push = SyncReconciler::reconcile(mirror, side, documents, full, now, device, copies);
        saveMirror(mirror, loaded, db);
        std::map<std::string, SyncDocument> written;
        for (const std::string& name : push) {
            // A name to push that has no document in the mirror is left out of the result.
            if (const auto document = mirror.documents.find(name); document != mirror.documents.end()) {
                written.emplace(name, document->second);
            }
        }
        return written;
    };
    co_return co_await store_.write(work);
}

asio::awaitable<void> StoreSettingsSync::reset() {
    const auto work = [](Connection& db) { resetMirror(db); };
    co_await store_.write(work);
}

AsyncStream<std::monostate> StoreSettingsSync::nudges() {
    auto made = AsyncStream<std::monostate>::makeKeepingNewest();
    const AsyncStream<std::monostate>::Continuation out = made.second;
    auto box = std::make_shared<StoreSettingsSyncCancellableBox>();
    box->writer = store_.writer();
    const std::set<std::string> observed(kObservedTables.begin(), kObservedTables.end());
    // Holds its own copies of the stream end and the table set, because it runs on commits long
    // after this call has returned.
    auto onCommit = [out, observed](const std::set<std::string>& changed) {
        if (std::any_of(changed.begin(), changed.end(), [&observed](const std::string& table) { return observed.contains(table); })) {
            out.yield(std::monostate{});
        }
    };
    {
        std::lock_guard lock(box->mutex);
        box->cancellable.emplace(box->writer->observers().add(std::move(onCommit)));
    }
    bool startsNudged = false;
    {
        // Joining the list and taking the flag under one lock leaves no gap: a concurrent nudge()
        // either finds this stream or has set the flag for it.
        std::lock_guard lock(nudges_->mutex);
        std::erase_if(nudges_->streams, [](const auto& stream) { return stream.isTerminated(); });
        nudges_->streams.push_back(out);
        startsNudged = std::exchange(nudges_->waiting, false);
    }
    // The handler's share of the box keeps the registration alive after this call; when the stream
    // ends, the reset stops the observation.
    out.onTermination([box] {
        std::lock_guard lock(box->mutex);
        box->cancellable.reset();
    });
    if (startsNudged) out.yield(std::monostate{});
    return std::move(made.first);
}

void StoreSettingsSync::nudge() {
    std::vector<AsyncStream<std::monostate>::Continuation> streams;
    {
        std::lock_guard lock(nudges_->mutex);
        std::erase_if(nudges_->streams, [](const auto& stream) { return stream.isTerminated(); });
        if (nudges_->streams.empty()) {
            nudges_->waiting = true;
            return;
        }
        // Copied so that the streams are woken outside the lock, and code run by a yield can call
        // nudge() or nudges() without a deadlock.
        streams = nudges_->streams;
    }
    for (const auto& stream : streams) stream.yield(std::monostate{});
}

asio::awaitable<void> StoreSettingsSync::inboxLabelsChanged(std::string, std::vector<std::pair<std::string, Stack>>) {
    nudge();
    co_return;
}

}  // namespace velmo
