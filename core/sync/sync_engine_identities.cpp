// The engine's services that reach Gmail for something other than mail: the send-as addresses
// and the labels that stand for spaces.
#include <utility>
#include <vector>

#include "core/sending/send_as_store.hpp"
#include "core/store/label_role.hpp"
#include "core/store/label_type.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_step_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

// The label of a space as the store knows it: the name the space's label has, when the space
// exists, and the id of the account's label of that name, when there is one.
struct SpaceLabelLookup {
    std::optional<std::string> name{};
    std::optional<std::string> labelID{};
};

SpaceLabelLookup spaceLabelLookup(Connection& db, const std::string& spaceID, const std::string& accountID) {
    SpaceLabelLookup lookup;
    if (const std::optional<MailSpace> space = MailRecords::fetchByKey<MailSpace>(db, {spaceID})) {
        lookup.name = space->labelName();
    }
    lookup.labelID = MailSpace::labelID(db, spaceID, accountID);
    return lookup;
}

}  // namespace

asio::awaitable<void> SyncEngine::refreshSendAs(Account account) {
    auto onStrand = [this, account = std::move(account)]() -> asio::awaitable<void> {
        // Set before asking, so that a failed attempt is not repeated by this engine.
        if (hasRefreshedSenders_) co_return;
        hasRefreshedSenders_ = true;
        std::vector<SendAsAddress> addresses;
        try {
            addresses = co_await source_.sendAsAddresses(account.id, SyncPriority::sync);
        } catch (...) {
            logDroppedSyncStep(account.id, "read the send-as addresses", std::current_exception());
            co_return;
        }
        // An empty list is more likely a passing fault than an account without addresses.
        if (addresses.empty()) co_return;
        auto replace = [&addresses, id = account.id](Connection& db) { SendAsStore::replace(db, id, addresses); };
        try {
            co_await store_.write(std::move(replace));
        } catch (...) {
            logDroppedSyncStep(account.id, "store the send-as addresses", std::current_exception());
        }
    };
    co_await isolated(std::move(onStrand));
}

asio::awaitable<std::string> SyncEngine::spaceLabelID(std::string spaceID) {
    std::optional<std::string> labelID;
    auto onStrand = [this, &labelID, spaceID = std::move(spaceID)] {
        auto find = [this, &labelID, spaceID] { return detail::keepResult(spaceLabelIDOnStrand(spaceID), labelID); };
        return runHeld(std::move(find));
    };
    co_await isolated(std::move(onStrand));
    co_return std::move(*labelID);
}

asio::awaitable<std::string> SyncEngine::spaceLabelIDOnStrand(std::string spaceID) {
    std::shared_ptr<SpaceLabelGate>& slot = spaceLabelGates_[spaceID];
    if (!slot) slot = std::make_shared<SpaceLabelGate>();
    const std::shared_ptr<SpaceLabelGate> gate = slot;
    ++gate->callers;
    // Runs on the strand however the call ends, waiting or working.
    struct Leave {
        SyncEngine& engine;
        const std::string& spaceID;
        const std::shared_ptr<SpaceLabelGate>& gate;
        ~Leave() {
            if (--gate->callers > 0) return;
            const auto found = engine.spaceLabelGates_.find(spaceID);
            if (found != engine.spaceLabelGates_.end() && found->second == gate) engine.spaceLabelGates_.erase(found);
        }
    } leave{*this, spaceID, gate};
    const AsyncSemaphore::Permit permit = co_await gate->turn.acquire();

    auto read = [&spaceID, accountID = accountID_](Connection& db) {
        return spaceLabelLookup(db, spaceID, accountID);
    };
    const SpaceLabelLookup lookup = co_await store_.read(std::move(read));
    if (lookup.labelID) co_return *lookup.labelID;
    if (!lookup.name) throw SyncError::spaceMissing();

    const Account account = co_await loadAccount();
    const RemoteLabel created = co_await source_.createLabel(*lookup.name, SyncPriority::userInitiated);
    auto insert = [&created, id = accountID_](SyncWriter& writer) {
        MailRecords::insert(writer.db(), MailLabel{.accountID = id,
                                                   .id = created.id,
                                                   .name = created.name,
                                                   .type = LabelType::user,
                                                   .role = LabelRole::space});
    };
    co_await withWriter(account, std::move(insert));
    co_return created.id;
}

}  // namespace velmo
