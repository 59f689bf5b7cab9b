// The label actions, their undo notice, the failures list and the label checks of the labels
// model: the trays the user edits, the jobs that carry them out, and the fixes of the findings.
#include <asio/this_coro.hpp>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "core/actions/label_action_error.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/gmail_labels_source.hpp"

namespace velmo {
namespace {

const Logger& labelActionsLog() {
    static const Logger logger("velmo", "labels");
    return logger;
}

// Label names and ids are the same text when Unicode calls them canonically equivalent.
bool sameLabelText(std::string_view a, std::string_view b) { return a == b || composed(a) == composed(b); }

// The tray of this kind, or none when another is open.
template <class Kind>
const Kind* openTray(const std::optional<LabelTray>& tray) {
    return tray ? std::get_if<Kind>(&tray->value) : nullptr;
}

std::string findingsCountText(std::size_t count) {
    if (count == 0) return std::string(LabelCheck::allClear);
    if (count == 1) return "One thing to look at";
    return std::to_string(count) + " things to look at";
}

void logLabelFailure(std::string_view what, const std::exception_ptr& failure) {
    labelActionsLog().error("%{public}s failed: %{public}s", what, std::string_view(thrownTypeName(failure)));
}

// Whether the finding is about this label, by id or, for similar names, by its name.
bool concernsLabel(const LabelCheckFinding& finding, const std::string& labelID, const std::string& name) {
    using F = LabelCheckFinding;
    if (const auto* similar = std::get_if<F::SimilarNames>(&finding.value)) {
        return sameLabelText(similar->first, name) || sameLabelText(similar->second, name);
    }
    if (const auto* empty = std::get_if<F::EmptyLabel>(&finding.value)) return sameLabelText(empty->labelID, labelID);
    if (const auto* both = std::get_if<F::InboxAndSpace>(&finding.value)) return sameLabelText(both->labelID, labelID);
    if (const auto* unseen = std::get_if<F::UnseenMail>(&finding.value)) return sameLabelText(unseen->labelID, labelID);
    return false;  // a space without its label stays until the space is mended
}

// Runs the call; a cancellation goes on up, any other failure is logged and handed back.
asio::awaitable<std::exception_ptr> failureOf(std::function<asio::awaitable<void>()> call, std::string_view what) {
    try {
        co_await call();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (isCancellation(failure)) throw;
        logLabelFailure(what, failure);
        co_return failure;
    }
    co_return nullptr;
}

// The entry is gone from the model either way; a failed dismissal only leaves the source's row.
asio::awaitable<void> dismissAtSource(std::shared_ptr<GmailLabelsSource> source, std::string failureID) {
    std::vector<std::string> ids{std::move(failureID)};
    (void)co_await failureOf([&] { return source->dismissFailures(ids); }, "Dismissing a label failure");
}

const LabelOverview* labelNamed(const std::vector<LabelOverview>& labels, const std::string& name) {
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [&](const LabelOverview& label) { return sameLabelText(label.name, name); });
    return found == labels.end() ? nullptr : &*found;
}

}  // namespace

std::optional<LabelOverview> GmailLabelsModel::overview(const std::string& accountID,
                                                        const std::string& labelID) const {
    const std::vector<LabelOverview>* list = listOf(accountID);
    if (!list) return std::nullopt;
    for (const LabelOverview& label : *list) {
        if (sameLabelText(label.labelID, labelID)) return label;
    }
    return std::nullopt;
}

std::vector<LabelOverview> GmailLabelsModel::mergeCandidates(const std::string& accountID,
                                                             const std::string& labelID) const {
    std::vector<LabelOverview> candidates = orderedLabels(accountID);
    std::erase_if(candidates, [&](const LabelOverview& label) { return sameLabelText(label.labelID, labelID); });
    return candidates;
}

void GmailLabelsModel::beginRename(const std::string& accountID, const std::string& labelID,
                                   std::optional<std::string> anchor) {
    const std::optional<LabelOverview> label = overview(accountID, labelID);
    if (!label) return;
    clearProblem();
    labelTray.set(LabelTray{LabelTray::Rename{.accountID = accountID,
                                              .labelID = labelID,
                                              .draft = label->name,
                                              .anchor = anchor.value_or(labelRowAnchor(accountID, labelID))}});
}

void GmailLabelsModel::beginMerge(const std::string& accountID, const std::string& labelID,
                                  std::optional<std::string> target, std::optional<std::string> anchor) {
    if (!overview(accountID, labelID)) return;
    clearProblem();
    std::optional<std::string> highlight = target;
    if (!highlight) {
        const std::vector<LabelOverview> candidates = mergeCandidates(accountID, labelID);
        if (!candidates.empty()) highlight = candidates.front().labelID;
    }
    labelTray.set(LabelTray{LabelTray::Merge{.accountID = accountID,
                                             .labelID = labelID,
                                             .target = std::move(target),
                                             .highlighted = std::move(highlight),
                                             .deleteAfter = false,
                                             .anchor = anchor.value_or(labelRowAnchor(accountID, labelID))}});
}

void GmailLabelsModel::beginDelete(const std::string& accountID, const std::string& labelID,
                                   std::optional<std::string> anchor) {
    clearProblem();
    labelTray.set(LabelTray{LabelTray::Delete{
        .accountID = accountID, .labelID = labelID, .anchor = anchor.value_or(labelRowAnchor(accountID, labelID))}});
}

void GmailLabelsModel::updateRenameDraft(std::string draft) {
    const auto* rename = openTray<LabelTray::Rename>(labelTray.get());
    if (!rename) return;
    LabelTray::Rename edited = *rename;
    edited.draft = std::move(draft);
    clearProblem();
    labelTray.set(LabelTray{std::move(edited)});
}

void GmailLabelsModel::moveMergeHighlight(int by) {
    const auto* merge = openTray<LabelTray::Merge>(labelTray.get());
    if (!merge || merge->target) return;
    const std::vector<LabelOverview> candidates = mergeCandidates(merge->accountID, merge->labelID);
    if (candidates.empty()) return;
    const long long count = static_cast<long long>(candidates.size());
    long long index = by > 0 ? -1 : count;
    if (merge->highlighted) {
        for (long long i = 0; i < count; ++i) {
            if (!sameLabelText(candidates[static_cast<std::size_t>(i)].labelID, *merge->highlighted)) continue;
            index = i;
            break;
        }
    }
    const long long moved = std::clamp(index + by, 0LL, count - 1);
    LabelTray::Merge edited = *merge;
    edited.highlighted = candidates[static_cast<std::size_t>(moved)].labelID;
    labelTray.set(LabelTray{std::move(edited)});
}

void GmailLabelsModel::chooseMergeTarget(const std::string& labelID) {
    const auto* merge = openTray<LabelTray::Merge>(labelTray.get());
    if (!merge) return;
    LabelTray::Merge edited = *merge;
    edited.target = labelID;
    edited.highlighted = labelID;
    labelTray.set(LabelTray{std::move(edited)});
}

void GmailLabelsModel::toggleDeleteAfter() {
    const auto* merge = openTray<LabelTray::Merge>(labelTray.get());
    if (!merge || !merge->target) return;
    LabelTray::Merge edited = *merge;
    edited.deleteAfter = !edited.deleteAfter;
    labelTray.set(LabelTray{std::move(edited)});
}

void GmailLabelsModel::closeLabelTray() {
    labelTray.set(std::nullopt);
    clearProblem();
}

void GmailLabelsModel::confirmLabelTray() {
    if (!labelTray.get() || !source_) return;
    const LabelTray tray = *labelTray.get();
    const std::shared_ptr<GmailLabelsSource> source = source_;
    if (const auto* rename = std::get_if<LabelTray::Rename>(&tray.value)) {
        std::string name(trimWhitespaceAndNewlines(rename->draft));
        const std::optional<LabelOverview> label = overview(rename->accountID, rename->labelID);
        if (label && sameLabelText(label->name, name)) {
            closeLabelTray();
            return;
        }
        startAction(tray, [source, accountID = rename->accountID, labelID = rename->labelID, name = std::move(name)] {
            return source->renameLabel(accountID, labelID, name);
        });
    } else if (const auto* merge = std::get_if<LabelTray::Merge>(&tray.value)) {
        if (merge->target) {
            startAction(tray, [source, accountID = merge->accountID, labelID = merge->labelID, into = *merge->target,
                               deleteAfter = merge->deleteAfter] {
                return source->mergeLabel(accountID, labelID, into, deleteAfter);
            });
        } else if (merge->highlighted) {
            LabelTray::Merge confirming = *merge;
            confirming.target = merge->highlighted;
            labelTray.set(LabelTray{std::move(confirming)});
        }
    } else if (const auto* remove = std::get_if<LabelTray::Delete>(&tray.value)) {
        startAction(tray, [source, accountID = remove->accountID, labelID = remove->labelID] {
            return source->deleteLabel(accountID, labelID);
        });
    }
}

void GmailLabelsModel::startAction(LabelTray tray, ActionCall call) {
    // A newer action replaces the handle without cancelling this one: each answers for its own tray.
    labelWork_ = Task::spawn(main_, [weak = weak_from_this(), tray = std::move(tray), call = std::move(call)] {
        return runAction(weak, tray, call);
    });
}

asio::awaitable<void> GmailLabelsModel::runAction(Weak weak, LabelTray tray, ActionCall call) {
    std::optional<LabelReceipt> receipt;
    const std::exception_ptr failure = co_await failureOf(
        [&]() -> asio::awaitable<void> { receipt = co_await call(); }, "A label action");
    const auto model = weak.lock();
    if (!model) co_return;
    if (receipt) model->actionSucceeded(tray, std::move(*receipt));
    else model->actionFailed(failure);
}

void GmailLabelsModel::actionSucceeded(const LabelTray& tray, LabelReceipt receipt) {
    const auto [accountID, labelID] = std::visit(
        [](const auto& open) { return std::pair<std::string, std::string>(open.accountID, open.labelID); }, tray.value);
    dropFindings(accountID, labelID);
    if (labelTray.get() == tray) closeLabelTray();
    std::string title = receipt.title;
    raiseUndoNotice(std::move(receipt));
    say(title);
}

void GmailLabelsModel::actionFailed(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const LabelActionError& refused) {
        trayProblem.set(std::string(refused.what()));
        return;
    } catch (...) {
        // Logged where it arose; the user is only offered a retry.
    }
    trayProblem.set("Couldn\u2019t do that. Try again");
}

void GmailLabelsModel::dropFindings(const std::string& accountID, const std::string& labelID) {
    const std::optional<LabelOverview> label = overview(accountID, labelID);
    if (!label || !findings->contains(accountID)) return;
    findings.edit([&](std::map<std::string, std::vector<LabelCheckFinding>>& all) {
        std::erase_if(all[accountID],
                      [&](const LabelCheckFinding& finding) { return concernsLabel(finding, labelID, label->name); });
    });
}

void GmailLabelsModel::removeFinding(const std::string& accountID, const LabelCheckFinding& finding) {
    if (!findings->contains(accountID)) return;
    findings.edit([&](std::map<std::string, std::vector<LabelCheckFinding>>& all) {
        std::erase(all[accountID], finding);
    });
}

void GmailLabelsModel::raiseUndoNotice(LabelReceipt receipt) {
    const std::string receiptID = receipt.id;
    undoNotice.set(LabelUndoNotice{.receipt = std::move(receipt), .startedAt = now_()});
    if (undoExpiry_) undoExpiry_->cancel();
    undoExpiry_ = Task::spawn(main_, [weak = weak_from_this(), wait = waitUntil_, receiptID,
                                      deadline = Date(undoNotice.get()->deadline())] {
        return expireNotice(weak, wait, receiptID, deadline);
    });
}

asio::awaitable<void> GmailLabelsModel::expireNotice(Weak weak, WaitUntil waitUntil, std::string receiptID,
                                                     Date deadline) {
    co_await waitUntil(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    const auto model = weak.lock();
    if (!model) co_return;
    // A newer action's notice outlives this one's deadline.
    if (model->undoNotice.get() && model->undoNotice.get()->receipt.id == receiptID) model->undoNotice.set(std::nullopt);
}

void GmailLabelsModel::undo() {
    if (!undoNotice.get() || !source_) return;
    LabelReceipt receipt = undoNotice.get()->receipt;
    undoNotice.set(std::nullopt);
    if (undoExpiry_) undoExpiry_->cancel();
    labelWork_ = Task::spawn(main_, [weak = weak_from_this(), source = source_, receipt = std::move(receipt)] {
        return runUndo(weak, source, receipt);
    });
}

asio::awaitable<void> GmailLabelsModel::runUndo(Weak weak, std::shared_ptr<GmailLabelsSource> source,
                                                LabelReceipt receipt) {
    const std::exception_ptr failure =
        co_await failureOf([&] { return source->undoLabelAction(receipt); }, "A label undo");
    const auto model = weak.lock();
    if (!model) co_return;
    model->say(failure ? "That can\u2019t be undone any more." : "Undone");
}

void GmailLabelsModel::dismissFailure(const LabelActionFailure& failure) {
    // The failure may be one of the list's own entries, or held by what the edit's observers drop.
    const std::string id = failure.id;
    labelFailures.edit([&](std::vector<LabelActionFailure>& list) {
        std::erase_if(list, [&](const LabelActionFailure& entry) { return entry.id == id; });
    });
    if (!source_) return;
    Task::spawn(main_, [source = source_, id] { return dismissAtSource(source, id); });
}

void GmailLabelsModel::check(const std::string& accountID) {
    if (!source_ || checking->contains(accountID)) return;
    checking.edit([&](std::set<std::string>& ids) { ids.insert(accountID); });
    Task::spawn(main_, [weak = weak_from_this(), source = source_, accountID] {
        return runCheck(weak, source, accountID);
    });
}

asio::awaitable<void> GmailLabelsModel::runCheck(Weak weak, std::shared_ptr<GmailLabelsSource> source,
                                                 std::string accountID) {
    std::optional<std::vector<LabelCheckFinding>> found;
    const std::exception_ptr failure = co_await failureOf(
        [&]() -> asio::awaitable<void> { found = co_await source->checkLabels(accountID); }, "A label check");
    const auto model = weak.lock();
    if (!model) co_return;
    // A failed check keeps what the last one found, rather than passing for a clean one.
    const std::size_t count = found ? found->size() : 0;
    if (found) {
        model->findings.edit([&](std::map<std::string, std::vector<LabelCheckFinding>>& all) {
            all[accountID] = std::move(*found);
        });
    }
    model->checking.edit([&](std::set<std::string>& ids) { ids.erase(accountID); });
    model->say(failure ? "Couldn\u2019t check the labels. Try again." : findingsCountText(count));
}

std::optional<GmailLabelsModel::Fix> GmailLabelsModel::fixAction(const LabelCheckFinding& finding,
                                                                 const std::string& accountID) {
    using F = LabelCheckFinding;
    const Weak weak = weak_from_this();
    // Each fix asks for the model when it runs, and reads the anchor then.
    const auto fix = [&](std::string title, std::function<void(GmailLabelsModel&)> apply) {
        return Fix{.title = std::move(title), .action = [weak, apply = std::move(apply)] {
                       if (const auto model = weak.lock()) apply(*model);
                   }};
    };
    const auto choosing = [&](std::string title, LabelStackChoice choice, std::string labelID) {
        return fix(std::move(title), [finding, accountID, choice, labelID = std::move(labelID)](GmailLabelsModel& model) {
            model.choose(choice, accountID, labelID);
            model.removeFinding(accountID, finding);
        });
    };

    if (const auto* empty = std::get_if<F::EmptyLabel>(&finding.value)) {
        return fix("Delete in Gmail", [finding, accountID, labelID = empty->labelID](GmailLabelsModel& model) {
            model.clearProblem();
            model.beginDelete(accountID, labelID, checkFindingAnchor(finding));
        });
    }
    if (const auto* similar = std::get_if<F::SimilarNames>(&finding.value)) {
        const std::vector<LabelOverview>* labels = listOf(accountID);
        const LabelOverview* first = labels ? labelNamed(*labels, similar->first) : nullptr;
        const LabelOverview* second = labels ? labelNamed(*labels, similar->second) : nullptr;
        if (!first || !second) return std::nullopt;
        // The label with more threads stays; on a tie the first named does.
        const bool keepsSecond = second->threadCount > first->threadCount;
        const LabelOverview& kept = keepsSecond ? *second : *first;
        const LabelOverview& merged = keepsSecond ? *first : *second;
        return fix("Merge into " + kept.name,
                   [finding, accountID, mergedID = merged.labelID, keptID = kept.labelID](GmailLabelsModel& model) {
                       model.beginMerge(accountID, mergedID, keptID, checkFindingAnchor(finding));
                   });
    }
    if (const auto* both = std::get_if<F::InboxAndSpace>(&finding.value)) {
        return choosing("Stop counting as inbox", LabelStackChoice::notInInbox(), both->labelID);
    }
    if (const auto* unseen = std::get_if<F::UnseenMail>(&finding.value)) {
        return choosing("Count as inbox, FYI", LabelStackChoice::stack(Stack::fyi), unseen->labelID);
    }
    return std::nullopt;  // a space whose label is gone is mended in the space's own settings
}

}  // namespace velmo
