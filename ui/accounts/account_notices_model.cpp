/*
 * Keeps one observable notice in step with the controller's failure and sign-in state and with the
 * accounts and list content of the inbox. Changes from these sources end in refresh, which reads
 * the inputs afresh, drops closed notices that no longer apply, restarts the timer if the sync
 * failure candidate changed, and then publishes. The timer's task comes back through refresh too,
 * so a failure that has lasted takes the same path as any other change.
 */
#include "ui/accounts/account_notices_model.hpp"

#include <algorithm>
#include <iterator>
#include <variant>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {

AccountNoticesModel::AccountNoticesModel(std::shared_ptr<AccountsController> accounts, asio::any_io_executor main,
                                         Sleep sleep)
    : accounts_(std::move(accounts)),
      main_(std::move(main)),
      sleep_(std::move(sleep)),
      self_(std::make_shared<AccountNoticesModel*>(this)) {
    // The callbacks hold a bare this, so their subscriptions are kept in the model; as the last
    // declared member they are destroyed before the state that refresh reads.
    subscriptions_.push_back(accounts_->failure().subscribe([this] { refresh(); }));
    subscriptions_.push_back(accounts_->signingIn().subscribe([this] { refresh(); }));
    refresh();
}

AccountNoticesModel::~AccountNoticesModel() {
    self_.reset();
    if (lasting_) lasting_->cancel();
}

void AccountNoticesModel::follow(std::shared_ptr<InboxModel> inbox) {
    inbox_ = std::move(inbox);
    // read dereferences inbox_, so inbox_ has to be set before the first subscription is made.
    const auto read = [this] { setList(listState(*inbox_)); };
    // Everything the list content is worked out from.
    subscriptions_.push_back(inbox_->sidebar.subscribe(read));
    subscriptions_.push_back(inbox_->phase.subscribe(read));
    subscriptions_.push_back(inbox_->layout.subscribe(read));
    subscriptions_.push_back(inbox_->search.session.subscribe(read));
    subscriptions_.push_back(inbox_->query.subscribe(read));
    read();
}

AccountNoticesModel::ListState AccountNoticesModel::listState(const InboxModel& inbox) {
    const InboxModel::Content content = inbox.content();
    const auto* state = std::get_if<InboxModel::Content::State>(&content.value);
    // Content of another kind than State gives a null pointer and counts as not showing threads.
    return {inbox.sidebar->accounts, state != nullptr && *state == InboxModel::Content::State::threads};
}

void AccountNoticesModel::setList(ListState list) {
    // An equal list stops here, so a new query or phase that leaves the accounts and the threads
    // flag as they were causes no refresh.
    if (list == list_ && syncStates_) return;
    list_ = std::move(list);
    refresh();
}

AccountNoticeInputs AccountNoticesModel::inputs() const {
    return {accounts_->failure().get(), accounts_->isSigningIn(), accounts_->canSignIn(), list_.accounts,
            list_.showsThreads};
}

void AccountNoticesModel::refresh() {
    const AccountNoticeInputs now = inputs();
    // Both steps before the publishing change what currentNotice is given: forgetClosed trims
    // dismissed_, followCandidate may clear lastingError_.
    forgetClosed(now);
    const auto candidate = syncFailureCandidate(now);
    followCandidate(candidate ? std::optional(candidate->id) : std::nullopt);
    notice.set(currentNotice(now, lastingError_, dismissed_));
}

void AccountNoticesModel::forgetClosed(const AccountNoticeInputs& inputs) {
    std::vector<AccountSyncState> states;
    states.reserve(inputs.accounts.size());
    for (const AccountSummary& account : inputs.accounts) states.push_back(account.syncState);
    // States are compared by position: [idle, error] turning into [idle, idle] is a change, and so
    // is an account added or removed. The first look has nothing to compare with and forgets
    // nothing.
    const bool changed = syncStates_ && *syncStates_ != states;
    syncStates_ = std::move(states);
    if (!changed) return;
    const std::set<std::string> applicable = applicableNoticeIDs(inputs);
    std::set<std::string> kept;
    // std::set keeps both ranges sorted, as set_intersection requires. With dismissed {a, b} and
    // applicable {b, c} only b stays closed, so a shows again if its problem returns.
    std::set_intersection(dismissed_.begin(), dismissed_.end(), applicable.begin(), applicable.end(),
                          std::inserter(kept, kept.end()));
    dismissed_ = std::move(kept);
}

void AccountNoticesModel::followCandidate(const std::optional<std::string>& candidateID) {
    // An unchanged candidate keeps its running wait; otherwise unrelated refreshes would start the
    // ten seconds over. The refresh made by the timer stops here as well, or it would clear the
    // lastingError_ just set.
    if (candidateKey_ && *candidateKey_ == candidateID) return;
    candidateKey_ = candidateID;
    if (lasting_) lasting_->cancel();
    lasting_.reset();
    lastingError_.reset();
    if (!candidateID) return;
    std::weak_ptr<AccountNoticesModel*> weak = self_;
    lasting_ = Task::spawn(main_, [weak, sleep = sleep_, id = *candidateID]() -> asio::awaitable<void> {
        co_await sleep(kLastingDelay);
        const auto self = weak.lock();
        // Gone, or the candidate changed while the wake-up was on its way.
        if (!self || (*self)->candidateKey_ != std::optional(std::optional(id))) co_return;
        (*self)->lastingError_ = id;
        (*self)->refresh();
    });
}

void AccountNoticesModel::perform(const AccountNotice& shown) {
    switch (shown.perform) {
        case AccountNoticeAction::retryFailure:
            accounts_->retryFailure();
            break;
        case AccountNoticeAction::signInAgain:
            accounts_->beginSignIn(shown.accountID);
            break;
        case AccountNoticeAction::syncAll:
            if (!accounts_->mail()) break;
            Task::spawn(main_, [accounts = accounts_]() -> asio::awaitable<void> { co_await accounts->syncAll(); });
            break;
    }
}

void AccountNoticesModel::dismiss(const std::string& id) {
    if (isFailureNoticeID(id)) {
        accounts_->failure().set(std::nullopt);  // told back to refresh
        return;
    }
    // dismissed_ is plain state that nothing observes, so refresh is called by hand.
    dismissed_.insert(id);
    refresh();
}

}  // namespace velmo
