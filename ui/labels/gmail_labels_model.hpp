#pragma once
// The observable model behind every Gmail label screen: each watched account's label lines, the
// account whose labels are offered for review with its highlight and choices, the sort, the list
// focus, and the saves of inbox stacks, spaces and the manual order. It keeps no data of its own:
// everything comes from the labels source and every change goes back through it. Without a
// source it stays empty and does nothing. Main thread only; its tasks run there, hold it weakly
// and skip their work once it has gone.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/actions/label_action_failure.hpp"
#include "core/actions/label_receipt.hpp"
#include "core/queries/label_check.hpp"
#include "core/queries/label_overview.hpp"
#include "core/store/stack.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/hash/hash_fields.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/labels/label_list_focus.hpp"
#include "ui/labels/label_list_section.hpp"
#include "ui/labels/label_sort.hpp"
#include "ui/labels/label_stack_choice.hpp"
#include "ui/labels/label_tray.hpp"
#include "ui/labels/label_undo_notice.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class GmailLabelsSource;
class UserDefaults;

class GmailLabelsModel : public std::enable_shared_from_this<GmailLabelsModel> {
public:
    using Date = std::chrono::system_clock::time_point;
    // Suspends until the date; a date in the past returns at once, a cancelled wait quietly.
    using WaitUntil = std::function<asio::awaitable<void>(Date)>;
    using Labels = std::map<std::string, std::vector<LabelOverview>>;

    // What the review card chose for one label: the stack it feeds as inbox (none: not inbox)
    // and whether a space is made for it.
    struct Choice {
        std::optional<Stack> stack{};
        bool makesSpace = false;
        bool operator==(const Choice&) const = default;
    };

    // A check finding's remedy: the title of its button and what the button does.
    struct Fix {
        std::string title;
        std::function<void()> action;
    };

    // `sortDefaults` none: the sort is neither read nor written. `main` runs every task; `now`
    // dates the undo notices.
    [[nodiscard]] static std::shared_ptr<GmailLabelsModel> make(std::shared_ptr<GmailLabelsSource> source,
                                                                std::shared_ptr<UserDefaults> sortDefaults,
                                                                WaitUntil waitUntil, asio::any_io_executor main,
                                                                Clock now = systemClock());
    // Stops the stream tasks, which would otherwise keep their observations running for nothing;
    // saves under way go on and drop their reports.
    ~GmailLabelsModel();
    GmailLabelsModel(const GmailLabelsModel&) = delete;
    GmailLabelsModel& operator=(const GmailLabelsModel&) = delete;

    [[nodiscard]] bool hasSource() const noexcept { return source_ != nullptr; }
    [[nodiscard]] const WaitUntil& waitUntil() const noexcept { return waitUntil_; }

    // Follows the accounts awaiting a review and the failed label actions; once until stop().
    void start();
    // Follows exactly these accounts' labels, and the account under review's; a watched account
    // keeps its task, one left out loses it and its list.
    void watch(std::vector<std::string> accountIDs);
    // Puts the account under review ahead of the queue, taking it back from the deferred ones.
    void requestReview(const std::string& accountID);
    // Chooses the account under review from the queue: the requested one, else the first awaiting
    // one not deferred. A change of account clears its email, choices, highlight and save failure.
    void updateReview(std::vector<std::string> awaitingIDs);
    // Keeps the highlight on a label of the review list, the first when it is lost. Until the user
    // moves it, the highlight stays on the first label while the list reorders as it syncs.
    void ensureHighlight();
    // The user's highlight, kept through later lists.
    void highlight(const std::string& labelID);
    // Sets the label's inbox stack at once (none: not inbox) and saves it through the source; a
    // failed save sets `failedToSave`, says so, and keeps the local change.
    void setInboxStack(std::optional<Stack> stack, const std::string& labelID, const std::string& accountID);
    // Cancels the model's tasks; what it shows stays.
    void stop();

    // The label list. The account's labels in sections under the current sort.
    [[nodiscard]] std::vector<LabelListSection> sections(const std::string& accountID) const;
    // The labels of `sections` one after another: the order the list shows.
    [[nodiscard]] std::vector<LabelOverview> orderedLabels(const std::string& accountID) const;
    // The label need not be listed.
    void focus(const std::string& accountID, const std::string& labelID);
    void clearFocus();
    // Moves the focus by rows within the account's list, held at either end; a focused label that
    // is not listed counts as the first row.
    void moveFocus(int by);
    // The stack choice of that key ("1" to "3", "0") for the focused label; false without a focus
    // or for any other key, so the view can hand the key on.
    [[nodiscard]] bool chooseForFocus(const std::string& key);
    // Makes the label feed the choice and says so; nothing when it already does.
    void choose(const LabelStackChoice& choice, const std::string& accountID, const std::string& labelID);
    // Fills the lists of the accounts that have none yet with one read each; a list the live
    // stream delivered first is kept.
    void preloadLabels(const std::vector<std::string>& accountIDs);

    // The manual order. Moves the label to the target's place in the list's order, numbers every
    // label of the account by that order, switches to the manual sort and saves the order.
    void moveLabel(const std::string& accountID, const std::string& labelID, const std::string& onto);
    // Moves the focused label up or down within its section; nothing past either end.
    void moveFocusedLabel(int by);

    // Makes a space for the label through the source; its line shows the space once the source's
    // next list comes.
    void makeSpace(const std::string& accountID, const std::string& labelID);

    // The review card, over the account under review's labels in the source's order; with no
    // account under review every operation does nothing.
    [[nodiscard]] std::vector<LabelOverview> reviewLabels() const;
    [[nodiscard]] bool hasReviewLabels() const;
    // The user's edit, else the label's inbox stack (its proposed one without) and no space.
    [[nodiscard]] Choice choice(const LabelOverview& label) const;
    // Some review label would count as inbox or get a space.
    [[nodiscard]] bool hasChosenLabels() const;
    // "Use these labels" once a label counts, else "Skip".
    [[nodiscard]] std::string reviewConfirmTitle() const;
    // Makes the label feed the stack, or stop counting as inbox when its choice already does;
    // highlights it and says so. Nothing for a label not under review.
    void chooseStack(Stack stack, const std::string& labelID);
    // Switches whether a space is made for the label and says so; nothing for a label that has
    // a space already.
    void toggleSpace(const std::string& labelID);
    // Moves the highlight along the review list, held at either end; from no highlight, down
    // lands on the first label and up on the last.
    void moveHighlight(int by);
    // Up and down; with a label highlighted "1", "2", "3" and the lower-case "s". Whether the key
    // was one of the card's.
    [[nodiscard]] bool handleReviewKey(const InboxKey& key);
    // Each hands the card to the next awaiting account at once. Accepting saves the changed
    // stacks, makes the chosen spaces and records the review, stopping at the first failure;
    // skipping only records the review; putting off records nothing, so the next run offers the
    // account again.
    void acceptReview();
    void skipReview();
    void putOffReview();

    // Label actions. The first listed line of the label; none when the account or label is not
    // listed.
    [[nodiscard]] std::optional<LabelOverview> overview(const std::string& accountID, const std::string& labelID) const;
    // Every other label of the account in the list's order.
    [[nodiscard]] std::vector<LabelOverview> mergeCandidates(const std::string& accountID,
                                                             const std::string& labelID) const;
    // Each opens its tray in place of any open one, at the label's row unless given an anchor; a
    // rename or merge of a label that is not listed opens nothing. A merge given its target opens
    // in its confirming step.
    void beginRename(const std::string& accountID, const std::string& labelID,
                     std::optional<std::string> anchor = std::nullopt);
    void beginMerge(const std::string& accountID, const std::string& labelID,
                    std::optional<std::string> target = std::nullopt, std::optional<std::string> anchor = std::nullopt);
    void beginDelete(const std::string& accountID, const std::string& labelID,
                     std::optional<std::string> anchor = std::nullopt);
    // Tray edits; each does nothing unless the open tray is of its kind and step.
    void updateRenameDraft(std::string draft);
    // Moves the choosing step's highlight by candidates, held at either end; from no highlight,
    // down lands on the first and up on the last.
    void moveMergeHighlight(int by);
    void chooseMergeTarget(const std::string& labelID);
    void toggleDeleteAfter();
    void closeLabelTray();
    // Carries the open tray out through the source, keeping it open until the answer; a merge
    // still choosing only takes its highlight as the target.
    void confirmLabelTray();
    // Undoes the action of the shown notice; the source decides whether it still can.
    void undo();
    // Forgets the failure here at once, and at the source as far as it can.
    void dismissFailure(const LabelActionFailure& failure);

    // Label checks. Checks the account unless its check is running, and says how many things
    // it found.
    void check(const std::string& accountID);
    // The remedy offered for the finding; none where the model has none to offer.
    [[nodiscard]] std::optional<Fix> fixAction(const LabelCheckFinding& finding, const std::string& accountID);

    // Observed state, in the order views read it.
    Observable<Labels> labels;
    Observable<std::optional<std::string>> reviewAccountID;
    Observable<std::optional<std::string>> reviewEmail;
    Observable<std::optional<std::string>> highlighted;
    Observable<bool> failedToSave{false};
    Observable<std::map<std::string, Choice>> edits;
    Observable<std::set<std::string>> deferred;
    Observable<std::vector<std::string>> awaiting;
    Observable<std::optional<std::string>> requested;
    // Set by the list's views too; kept under "labels.sort" whenever it changes.
    Observable<LabelSort> sort{LabelSort::threads};
    Observable<std::optional<LabelListFocus>> listFocus;
    Observable<std::map<std::string, std::vector<LabelCheckFinding>>> findings;
    Observable<std::set<std::string>> checking;
    Observable<std::optional<LabelTray>> labelTray;
    Observable<std::optional<std::string>> trayProblem;
    Observable<std::optional<LabelUndoNotice>> undoNotice;
    Observable<std::vector<LabelActionFailure>> labelFailures;

    // Speaks a text for assistive technologies; the session sets it.
    std::function<void(std::string)> announce{};

private:
    struct Private {};

public:
    GmailLabelsModel(Private, std::shared_ptr<GmailLabelsSource> source, std::shared_ptr<UserDefaults> sortDefaults,
                     WaitUntil waitUntil, asio::any_io_executor main, Clock now);

private:
    using Weak = std::weak_ptr<GmailLabelsModel>;
    using ActionCall = std::function<asio::awaitable<LabelReceipt>()>;

    static asio::awaitable<void> runAction(Weak weak, LabelTray tray, ActionCall call);
    static asio::awaitable<void> expireNotice(Weak weak, WaitUntil waitUntil, std::string receiptID, Date deadline);
    static asio::awaitable<void> runUndo(Weak weak, std::shared_ptr<GmailLabelsSource> source, LabelReceipt receipt);
    static asio::awaitable<void> runAcceptance(Weak weak, std::shared_ptr<GmailLabelsSource> source,
                                               std::string accountID, std::map<std::string, std::optional<Stack>> stacks,
                                               std::vector<std::string> spaces, std::size_t counted);
    static asio::awaitable<void> runCheck(Weak weak, std::shared_ptr<GmailLabelsSource> source, std::string accountID);

    void startAction(LabelTray tray, ActionCall call);
    void actionSucceeded(const LabelTray& tray, LabelReceipt receipt);
    void actionFailed(const std::exception_ptr& failure);
    void dropFindings(const std::string& accountID, const std::string& labelID);
    void removeFinding(const std::string& accountID, const LabelCheckFinding& finding);
    void raiseUndoNotice(LabelReceipt receipt);
    void clearProblem() { trayProblem.set(std::nullopt); }
    // Sets the account under review aside for this run and hands the card to the next one.
    void closeReviewOf(const std::string& accountID);

    [[nodiscard]] const std::vector<LabelOverview>* listOf(const std::string& accountID) const;
    [[nodiscard]] std::optional<std::string> nameOf(const std::string& accountID, const std::string& labelID) const;
    void say(const std::string& text) const;
    void sortDidStore(LabelSort old);
    void applyOrder(const std::string& accountID, std::vector<std::string> order);

    std::shared_ptr<GmailLabelsSource> source_;
    std::shared_ptr<UserDefaults> sortDefaults_;
    WaitUntil waitUntil_;
    asio::any_io_executor main_;
    Clock now_;
    // The undo notice's end, the running label action or order save, and the failures' reader.
    // The label `ensureHighlight` put the highlight on, while the user has not moved it.
    std::optional<std::string> automaticHighlight_;
    std::optional<Task> undoExpiry_;
    std::optional<Task> labelWork_;
    std::optional<Task> failuresTask_;
    // One per watched account, reading its label stream; a finished one stays until left out.
    std::map<std::string, Task> tasks_;
    // Reads the awaiting-review stream; set while started.
    std::optional<Task> reviewTask_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::GmailLabelsModel::Choice> {
    std::size_t operator()(const velmo::GmailLabelsModel::Choice& choice) const noexcept {
        return velmo::hashFields(choice.stack, choice.makesSpace);
    }
};
