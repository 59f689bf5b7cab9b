/*
 * Joins the account runtimes to the store-backed inbox source. The public function fills the
 * source's options from the accounts and their configuration, makes the source and registers it as
 * the accounts' observer. The two coroutines before it serve the source later: they look the
 * account up in the runtime table when they run, so they see accounts added or removed since the
 * source was made. An account without a runtime gives null or nullopt, not an error.
 */
#include "ui/accounts/mail_accounts_source.hpp"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/accounts/account_content_loader.hpp"
#include "core/accounts/account_runtimes.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "core/actions/action_labels.hpp"
#include "core/store/system_labels.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/cancellation.hpp"
#include "ui/sources/mail_search_transport.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// How long a search waits before asking Gmail on its own, and how many threads it asks for.
constexpr Duration kMailAccountsSearchSettle = std::chrono::milliseconds(600);
constexpr std::int64_t kMailAccountsSearchLimit = 50;

// Both parameters are taken by value because the coroutine can outlive the caller's arguments.
asio::awaitable<std::shared_ptr<RemoteMailSearching>> mailAccountsRemoteSearcher(std::shared_ptr<AccountRuntimes> runtimes,
                                                                       std::string accountID) {
    const auto runtime = runtimes->find(accountID);
    co_return runtime ? std::shared_ptr<RemoteMailSearching>(runtime->engine) : nullptr;
}

asio::awaitable<std::optional<std::string>> mailAccountsSpaceLabel(std::shared_ptr<AccountRuntimes> runtimes, std::string spaceID,
                                                         std::string accountID) {
    const auto runtime = runtimes->find(accountID);
    if (!runtime) co_return std::nullopt;
    std::exception_ptr failure;
    try {
        co_return co_await runtime->engine->spaceLabelID(std::move(spaceID));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only cancellation travels on, so a cancelled caller stops; other failures become nullopt,
    // the same answer as for an account without a runtime.
    if (isCancellation(failure)) std::rethrow_exception(failure);
    co_return std::nullopt;
}

}  // namespace

std::shared_ptr<StoreInboxSource> makeMailAccountsSource(const std::shared_ptr<MailAccounts>& accounts,
                                                         SpaceIconSettings icons, DraftFiles draftFiles) {
    // A reference here, but the closures below capture by copy, so each owns a share of the table.
    const std::shared_ptr<AccountRuntimes>& runtimes = accounts->runtimes();
    const MailAccounts::Configuration& configuration = accounts->configuration();
    // Every closure holds the runtime table, never the accounts object.
    StoreInboxSource::Options options;
    options.labels = ActionLabels::gmail();
    options.loader = std::make_shared<AccountContentLoader>(runtimes, accounts->store());
    options.icons = std::move(icons);
    options.transport = accounts->actionTransport();
    options.draftFiles = std::move(draftFiles);
    options.createSpaceLabel = [runtimes](std::string spaceID, std::string accountID) {
        return mailAccountsSpaceLabel(runtimes, std::move(spaceID), std::move(accountID));
    };
    options.searchTransport = MailSearchTransport{
        .remote = [runtimes](std::string accountID) { return mailAccountsRemoteSearcher(runtimes, std::move(accountID)); },
        .settle = kMailAccountsSearchSettle,
        .limit = kMailAccountsSearchLimit,
    };
    options.profileLabels = SystemLabels::gmail();
    // The executor under the strand, not the strand itself, so the source's work is not serialized
    // with the accounts' own.
    options.executor = accounts->strand().get_inner_executor();
    options.actionClock = configuration.actionClock;
    options.undoWindow = configuration.undoWindow;
    options.undoSendDelay = configuration.undoSendDelay;
    std::shared_ptr<StoreInboxSource> source = StoreInboxSource::make(accounts->store(), std::move(options));
    accounts->observe(source);
    return source;
}

}  // namespace velmo
