// The session's Gmail labels manager: its source over the account stack's store, its start and
// the first load of every account's labels, and the inbox's way into the labels review.
#include "ui/session/app_session.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/accounts/mail_accounts.hpp"
#include "core/queries/local_inbox_labels.hpp"
#include "core/settingssync/store_settings_sync.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/store_gmail_labels.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// Asks for the labels of all signed-in accounts in one call. The account stack is held for the
// length of the read, the labels model only weakly, so a session that ends meanwhile can let the
// model go.
asio::awaitable<void> preloadEveryAccountsLabels(std::shared_ptr<MailAccounts> mail,
                                                 std::weak_ptr<GmailLabelsModel> weak) {
    const std::vector<SignedInAccount> signedIn = co_await mail->accounts();
    // Locked after the wait and not before it: a handle taken earlier would keep the model alive
    // for as long as the accounts take to read.
    const auto labels = weak.lock();
    if (!labels) co_return;
    std::vector<std::string> ids;
    for (const SignedInAccount& account : signedIn) ids.push_back(account.id);
    labels->preloadLabels(ids);
}

// The stored accounts join the accounts whose labels are already held; the labels model watches
// them all.
asio::awaitable<void> watchEveryAccountsLabels(std::shared_ptr<MailAccounts> mail, std::shared_ptr<GmailLabelsModel> labels) {
    const std::vector<SignedInAccount> signedIn = co_await mail->accounts();
    // The set removes duplicates and sorts: held labels for a1 and a2 and stored accounts a2 and
    // a3 give a1, a2, a3, each watched once.
    std::set<std::string> ids;
    for (const auto& [id, overviews] : labels->labels.get()) ids.insert(id);
    for (const SignedInAccount& account : signedIn) ids.insert(account.id);
    labels->watch(std::vector<std::string>(ids.begin(), ids.end()));
}

// Opens the review for the first signed-in account. Both parts come in weakly because the inbox
// keeps the callback that leads here; if either is gone, or nobody is signed in, nothing happens.
asio::awaitable<void> reviewFirstAccountsLabels(std::weak_ptr<MailAccounts> weakMail,
                                                std::weak_ptr<GmailLabelsModel> weak) {
    const auto mail = weakMail.lock();
    if (!mail) co_return;
    const std::vector<SignedInAccount> signedIn = co_await mail->accounts();
    const auto labels = weak.lock();
    if (!labels || signedIn.empty()) co_return;
    labels->requestReview(signedIn.front().id);
}

}  // namespace

// Makes the labels model in every run, but gives it a source only when there is an account stack
// with mail. The methods below test hasSource before they do account work.
void AppSession::makeGmailLabels() {
    std::shared_ptr<GmailLabelsSource> labelsSource;
    if (const auto& mail = accounts_ ? accounts_->mail() : nullptr) {
        // The stack may have no inbox source yet; the labels then get no mail actions.
        const auto& shown = accounts_->source();
        // Without the store target, inbox labels stay on this computer.
        std::shared_ptr<InboxLabelSyncing> syncing = settingsCloud_.store;
        if (!syncing) syncing = std::make_shared<LocalInboxLabels>();
        labelsSource = std::make_shared<StoreGmailLabels>(mail->store(), SystemLabels::gmail(), std::move(syncing),
                                                          shown ? shown->mailActions() : nullptr);
    }
    std::shared_ptr<UserDefaults> sortDefaults;
    // A run that keeps off the user's data passes null here, so the model never gets hold of the
    // user's defaults.
    if (!options_.keepsOffUserData) sortDefaults = environment_.defaults;
    gmailLabels_ = GmailLabelsModel::make(std::move(labelsSource), std::move(sortDefaults),
                                          ComposerModel::clockWait(environment_.clock, systemUptimeSleep()),
                                          environment_.main, environment_.clock);
}

// Needs makeGmailLabels to have run, as the model is used without a check. The announcer is set
// before the start so that nothing said during it is lost. The start itself happens even without a
// source; only the preload is skipped.
void AppSession::startGmailLabels() {
    gmailLabels_->announce = environment_.announce;
    gmailLabels_->start();
    const auto& mail = accounts_ ? accounts_->mail() : nullptr;
    if (!mail || !gmailLabels_->hasSource()) return;
    // The capture copies the shared pointer behind the reference, so the task does not depend on
    // the session's own member.
    Task::spawn(environment_.main, [mail, weak = std::weak_ptr<GmailLabelsModel>(gmailLabels_)] {
        return preloadEveryAccountsLabels(mail, weak);
    });
}

// Unlike the start, this tolerates a model that has not been made yet. The task holds the model
// strongly, so it lives until the new watch is set.
void AppSession::refreshLabelAccounts() {
    checkMainThread();
    const auto& mail = accounts_ ? accounts_->mail() : nullptr;
    if (!mail || !gmailLabels_ || !gmailLabels_->hasSource()) return;
    Task::spawn(environment_.main, [mail, labels = gmailLabels_] { return watchEveryAccountsLabels(mail, labels); });
}

// True only if an account stack and a shown database both exist and are the same database; a store
// file opened at launch beside the accounts gives false.
bool AppSession::showsAccountsDatabase() const {
    const auto& mail = accounts_ ? accounts_->mail() : nullptr;
    return mail && database.get() && sameDatabase(*database.get(), mail->store());
}

// Sets or clears the inbox's callback. Clearing matters when an inbox was wired before and the
// shown database has since changed: the review would otherwise act on accounts whose mail is not
// on screen.
void AppSession::wireLabelsReview(InboxModel& inbox) {
    if (!gmailLabels_ || !gmailLabels_->hasSource() || !showsAccountsDatabase()) {
        inbox.onChooseInboxLabels = nullptr;
        return;
    }
    // Captures the executor and two weak handles but not the session, so the inbox may keep the
    // callback longer than the session lives.
    inbox.onChooseInboxLabels = [main = environment_.main, mail = std::weak_ptr<MailAccounts>(accounts_->mail()),
                                 weak = std::weak_ptr<GmailLabelsModel>(gmailLabels_)] {
        Task::spawn(main, [mail, weak] { return reviewFirstAccountsLabels(mail, weak); });
    };
}

}  // namespace velmo
