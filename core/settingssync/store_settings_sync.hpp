#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/queries/inbox_label_syncing.hpp"
#include "core/settingssync/settings_sync_target.hpp"
#include "core/settingssync/store_sync_side.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"

namespace velmo {

// The settings-sync target over the mail database: spaces, senders' stacks, and each account's
// space exceptions, inbox labels, snoozes, thread stacks and writing note. A round is one write
// transaction: the mirror loaded from `settings_sync`, merged, applied and saved, all or nothing.
class StoreSettingsSync final : public SettingsSyncTarget, public InboxLabelSyncing {
public:
    // The tables whose committed changes nudge the engine, in this order.
    static const std::vector<std::string> kObservedTables;

    StoreSettingsSync(Store store, SystemLabels labels, SyncSpaceIcons icons);

    [[nodiscard]] bool handles(const std::string& document) const override;
    [[nodiscard]] SyncDocumentPolicy policy(const std::string& document) const override;
    [[nodiscard]] asio::awaitable<std::map<std::string, SyncDocument>> round(
        std::map<std::string, SyncDocument> documents, bool full, std::int64_t now, std::string device,
        SyncDeviceCopies copies) override;
    [[nodiscard]] asio::awaitable<void> reset() override;
    // An element after every committed transaction that changed an observed table, and for each
    // explicit nudge; an element not yet taken absorbs later ones. The round's own writes to the
    // mirror, threads and memberships wake nothing.
    [[nodiscard]] AsyncStream<std::monostate> nudges() override;

    // Reaches every stream open now; with none open, the next one made starts with it.
    void nudge();
    // The documents a round names now and the accounts' addresses, read at once from the
    // database in one read: start-up only, where the sync folder is opened.
    struct NamesNow {
        std::vector<std::string> documents;
        std::vector<std::string> addresses;
    };
    [[nodiscard]] NamesNow namesNow();
    // The account and labels are read again by the next round; this only nudges.
    asio::awaitable<void> inboxLabelsChanged(std::string email, std::vector<std::pair<std::string, Stack>> labels) override;

private:
    struct Nudges {
        std::mutex mutex;
        std::vector<AsyncStream<std::monostate>::Continuation> streams;
        bool waiting = false;
    };

    Store store_;
    SystemLabels labels_;
    SyncSpaceIcons icons_;
    std::shared_ptr<Nudges> nudges_ = std::make_shared<Nudges>();
};

}  // namespace velmo
