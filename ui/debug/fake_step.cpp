/*
 * Walks from the weak session to its fixture accounts, holding a strong reference so that the
 * session outlives the call to them.
 */
#include "ui/debug/fake_step.hpp"

#include "ui/accounts/accounts_controller.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {

void applyFakeStep(const std::weak_ptr<AppSession>& session, std::string_view word) {
    const std::shared_ptr<AppSession> held = session.lock();
    if (!held) return;
    const std::shared_ptr<AccountsController>& accounts = held->accounts();
    if (!accounts || !accounts->fake()) return;
    accounts->fake()->apply(word, accounts->fakeControl());
}

}  // namespace velmo
