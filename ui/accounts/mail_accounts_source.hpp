#pragma once
// Where the application is composed, until it has a shell of its own: the store-backed inbox
// source made over the account runtime.
#include <memory>

#include "core/sending/draft_files.hpp"
#include "ui/sources/space_icon_settings.hpp"

namespace velmo {

class MailAccounts;
class StoreInboxSource;

// The inbox source over the accounts' store, with the action engine carried by their runtimes,
// their content loader, space-label creation through each account's engine and the remote
// search (settle 0.6 s, limit 50); the accounts then tell it what they do. Its streams run on
// the accounts' executor. Call it once, before the accounts start.
[[nodiscard]] std::shared_ptr<StoreInboxSource> makeMailAccountsSource(const std::shared_ptr<MailAccounts>& accounts,
                                                                       SpaceIconSettings icons, DraftFiles draftFiles);

}  // namespace velmo
