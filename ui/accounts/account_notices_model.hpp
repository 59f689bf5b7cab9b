#pragma once
// The state behind the thread list's account notice card: which notice shows, the sync failure
// that has lasted long enough to be told, and the notices the user closed. Lives as long as the
// card's view; main thread only.
#include <asio/any_io_executor.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/accounts/account_notice.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class InboxModel;

class AccountNoticesModel {
public:
    // How long an account must stay the sync-failure candidate before its notice shows.
    static constexpr std::chrono::seconds kLastingDelay{10};

    // What the inbox shows that the notices read.
    struct ListState {
        std::vector<AccountSummary> accounts{};  // the sidebar's, in its order
        bool showsThreads = false;

        bool operator==(const ListState&) const = default;
    };

    // Follows the controller's failure and sign-in state at once; the list comes from `follow`
    // or `setList`. `sleep` times the lasting sync failure.
    AccountNoticesModel(std::shared_ptr<AccountsController> accounts, asio::any_io_executor main, Sleep sleep);
    ~AccountNoticesModel();
    AccountNoticesModel(const AccountNoticesModel&) = delete;
    AccountNoticesModel& operator=(const AccountNoticesModel&) = delete;

    // Reads the inbox's sidebar accounts and list content, again whenever they change.
    void follow(std::shared_ptr<InboxModel> inbox);
    void setList(ListState list);

    // The notice the card shows; none hides it.
    Observable<std::optional<AccountNotice>> notice;

    [[nodiscard]] const std::optional<std::string>& lastingError() const noexcept { return lastingError_; }
    [[nodiscard]] const std::set<std::string>& dismissed() const noexcept { return dismissed_; }
    [[nodiscard]] AccountNoticeInputs inputs() const;

    // The primary button.
    void perform(const AccountNotice& notice);
    // Close: a failure is cleared at the controller, any other notice stays closed while its
    // problem lasts.
    void dismiss(const std::string& id);

    // The list content's "threads" case.
    [[nodiscard]] static ListState listState(const InboxModel& inbox);

private:
    void refresh();
    // Restarts the lasting task when the candidate changed.
    void followCandidate(const std::optional<std::string>& candidateID);
    void forgetClosed(const AccountNoticeInputs& inputs);

    std::shared_ptr<AccountsController> accounts_;
    asio::any_io_executor main_;
    Sleep sleep_;
    ListState list_{};
    std::optional<std::string> lastingError_{};
    std::set<std::string> dismissed_{};
    // The lasting task's key; unset until the first run.
    std::optional<std::optional<std::string>> candidateKey_{};
    std::optional<Task> lasting_{};
    // The sidebar's sync states at the last look; unset before the first.
    std::optional<std::vector<AccountSyncState>> syncStates_{};
    // Tasks hold it weakly: a sleep that ends after the model went writes nothing.
    std::shared_ptr<AccountNoticesModel*> self_;
    std::shared_ptr<InboxModel> inbox_{};
    std::vector<Subscription> subscriptions_{};
};

}  // namespace velmo
