#pragma once
#include <memory>

namespace velmo {

class AccountManaging;
class MailAccounts;

// The settings' and onboarding's account manager over the accounts: the throwing forms, its
// signInAgain throwing what MailAccounts::signInError gives for the accounts' result.
[[nodiscard]] std::shared_ptr<AccountManaging> accountManager(std::shared_ptr<MailAccounts> accounts);

}  // namespace velmo
