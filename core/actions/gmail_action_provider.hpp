#pragma once
#include <memory>

#include "core/actions/action_labels.hpp"
#include "core/actions/mail_action_provider.hpp"

namespace velmo {

class GmailAPI;

// Carries an account's queued work to Gmail through its Gmail client: each request becomes one
// or a few calls, made one after another at priority userInitiated, and the client's errors
// become ActionFailure values by ActionFailure::fromGmail. It keeps no state besides the client
// and the labels; copies are interchangeable and may be used from any number of tasks.
class GmailActionProvider final : public MailActionProvider {
public:
    // `labels` is always ActionLabels::gmail() in the running program.
    explicit GmailActionProvider(std::shared_ptr<GmailAPI> api, ActionLabels labels = ActionLabels::gmail());

    [[nodiscard]] const std::shared_ptr<GmailAPI>& api() const noexcept { return api_; }
    [[nodiscard]] const ActionLabels& labels() const noexcept { return labels_; }

    asio::awaitable<void> perform(MailAction action, std::string threadID, ActionContext context) override;
    asio::awaitable<void> sendRaw(std::string data) override;
    asio::awaitable<SentMail> send(RawMail mail) override;
    // Looks the Message-ID up with Gmail's "rfc822msgid:" search, once, without brackets.
    asio::awaitable<std::optional<SentMail>> findSent(std::string messageID) override;
    // Renames and deletes labels and relabels threads; a merge is refused for good (the queue
    // carries a merge out as a relabel), and so is the deletion of a label that still has threads.
    asio::awaitable<void> applyLabelChange(LabelChange change) override;
    // Every page of Gmail's thread list for the labels, spam and trash included.
    asio::awaitable<std::vector<std::string>> threadIDs(std::vector<std::string> labelIDs) override;

private:
    std::shared_ptr<GmailAPI> api_;
    ActionLabels labels_;
};

}  // namespace velmo
