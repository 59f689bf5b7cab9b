/*
 * Keeps label lists for several accounts, picks the account under review, and tracks the sort,
 * focus and highlight that go with them. `start` and `watch` spawn tasks that read the source's
 * streams and hand their lists to the model through a weak pointer; `updateReview` picks the
 * account and has `watch` read its labels too. Choosing a stack or moving a label edits the local
 * list first, then spawns a save that reports a failure through `failedToSave`. Without a source
 * the calls that load or save do nothing. `stop`, also run by the destructor, ends the reading,
 * and `start` may follow it.
 */
#include "ui/labels/gmail_labels_model.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/labels/gmail_labels_source.hpp"
#include "ui/labels/label_list_layout.hpp"

namespace velmo {
namespace {

const Logger& labelsLog() {
    static const Logger logger("velmo", "labels");
    return logger;
}

using Weak = std::weak_ptr<GmailLabelsModel>;

// Hands each list of the stream to the model while it exists. A source's streams end rather than
// fail; one that fails anyway ends the same way, its last list kept.
template <class T>
asio::awaitable<void> readLabelsLists(std::shared_ptr<AsyncStream<T>> stream, Weak weak,
                                std::function<void(GmailLabelsModel&, T)> apply) {
    // The model is locked only while a list is applied, not while waiting for the next one, so a
    // quiet stream does not keep it alive.
    for (;;) {
        std::optional<T> list;
        try {
            list = co_await stream->next();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // Cancellation is passed on instead of logged, since `stop` and `watch` end these
            // tasks that way on purpose.
            if (isCancellation(failure)) throw;
            labelsLog().error("A labels stream ended with %{public}s", std::string_view(thrownTypeName(failure)));
        }
        // Reached both at the stream's regular end and after a logged failure, because `list` is
        // still empty when `next` throws.
        if (!list) co_return;
        if (const auto model = weak.lock()) apply(*model, std::move(*list));
    }
}

template <class T>
Task spawnLabelsReading(const asio::any_io_executor& main, AsyncStream<T> stream, Weak weak,
                  std::function<void(GmailLabelsModel&, T)> apply) {
    // The coroutine takes its own share of the stream, so the stream lives as long as the reading
    // does, whatever happens to the lambda that started it.
    auto held = std::make_shared<AsyncStream<T>>(std::move(stream));
    return Task::spawn(main, [held, weak = std::move(weak), apply = std::move(apply)] {
        return readLabelsLists<T>(held, weak, apply);
    });
}

// Runs one save through the source; a failure is logged and, while the model exists, reported to
// it. The save itself goes on when the model has gone.
asio::awaitable<void> saveLabelsReporting(std::function<asio::awaitable<void>()> save, Weak weak,
                                    std::function<void(GmailLabelsModel&)> failed) {
    // `save` is a by-value parameter, so whatever it captured stays in this coroutine's frame
    // until the awaited save is done. Passing it by reference would let those captures die early.
    std::exception_ptr failure;
    try {
        co_await save();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (isCancellation(failure)) std::rethrow_exception(failure);
    labelsLog().error("A labels save failed: %{public}s", std::string_view(thrownTypeName(failure)));
    if (const auto model = weak.lock()) failed(*model);
}

Task spawnLabelsSave(const asio::any_io_executor& main, std::function<asio::awaitable<void>()> save, Weak weak,
               std::function<void(GmailLabelsModel&)> failed) {
    return Task::spawn(main, [save = std::move(save), weak = std::move(weak), failed = std::move(failed)] {
        return saveLabelsReporting(save, weak, failed);
    });
}

void markFailed(GmailLabelsModel& model) { model.failedToSave.set(true); }

// The answer is dropped once another account is under review.
asio::awaitable<void> fetchReviewEmail(std::shared_ptr<GmailLabelsSource> source, std::string accountID, Weak weak) {
    // The model is locked only after the wait, and the account is compared again then, since the
    // review may have moved on in between. An absent email is stored as it is.
    std::optional<std::string> email = co_await source->email(accountID);
    const auto model = weak.lock();
    if (!model || model->reviewAccountID.get() != accountID) co_return;
    model->reviewEmail.set(std::move(email));
}

// A list the live stream delivered first is newer than the read: the read is dropped.
asio::awaitable<void> preloadOne(std::shared_ptr<GmailLabelsSource> source, std::string accountID, Weak weak) {
    std::vector<LabelOverview> read = co_await source->currentLabelOverviews(accountID);
    const auto model = weak.lock();
    // `preloadLabels` made the same check before spawning, but a stream can deliver during the
    // wait. An entry counts even when its list is empty.
    if (!model || model->labels->contains(accountID)) co_return;
    model->labels.edit([&](GmailLabelsModel::Labels& all) { all[accountID] = std::move(read); });
}

// Null for a missing list as well as a missing label, so the result of `listOf` can be passed
// straight in. The pointer leads into the list itself: do not keep it across an edit of that list.
const LabelOverview* findLabel(const std::vector<LabelOverview>* list, const std::string& labelID) {
    if (!list) return nullptr;
    const auto found = std::find_if(list->begin(), list->end(),
                                    [&](const LabelOverview& label) { return label.labelID == labelID; });
    return found == list->end() ? nullptr : &*found;
}

std::optional<std::size_t> indexOf(const std::vector<LabelOverview>& labels, const std::string& labelID) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].labelID == labelID) return i;
    }
    return std::nullopt;
}

}  // namespace

// The model has to be owned by a `shared_ptr`, because its tasks get their weak pointer from
// `weak_from_this`. That pointer is still empty inside the constructor, so reading begins in
// `start` and `watch`.
std::shared_ptr<GmailLabelsModel> GmailLabelsModel::make(std::shared_ptr<GmailLabelsSource> source,
                                                         std::shared_ptr<UserDefaults> sortDefaults,
                                                         WaitUntil waitUntil, asio::any_io_executor main,
                                                         Clock now) {
    return std::make_shared<GmailLabelsModel>(Private{}, std::move(source), std::move(sortDefaults),
                                              std::move(waitUntil), std::move(main), std::move(now));
}

GmailLabelsModel::GmailLabelsModel(Private, std::shared_ptr<GmailLabelsSource> source,
                                   std::shared_ptr<UserDefaults> sortDefaults, WaitUntil waitUntil,
                                   asio::any_io_executor main, Clock now)
    : source_(std::move(source)),
      sortDefaults_(std::move(sortDefaults)),
      waitUntil_(std::move(waitUntil)),
      main_(std::move(main)),
      now_(std::move(now)) {
    if (sortDefaults_) {
        const std::optional<nlohmann::json> stored = sortDefaults_->value(std::string(labelSortDefaultsKey));
        // A stored value that is not a string, or not a known sort, is ignored and the default
        // sort stays.
        if (stored && stored->is_string()) {
            if (const auto known = fromRaw<LabelSort>(stored->get<std::string>())) sort.set(*known);
        }
    }
    // Attached after the stored sort is loaded, so that loading does not write the same value
    // back.
    sort.setFollowUp([this](const LabelSort& old) { sortDidStore(old); });
}

GmailLabelsModel::~GmailLabelsModel() { stop(); }

void GmailLabelsModel::sortDidStore(LabelSort old) {
    if (!sortDefaults_ || sort.get() == old) return;
    sortDefaults_->setValue(std::string(labelSortDefaultsKey), std::string(rawValue(sort.get())));
}

void GmailLabelsModel::start() {
    // `reviewTask_` doubles as the mark that reading has begun: a second call does nothing until
    // `stop` resets it.
    if (!source_ || reviewTask_) return;
    const Weak weak = weak_from_this();
    failuresTask_ = spawnLabelsReading<std::vector<LabelActionFailure>>(
        main_, source_->failures(), weak,
        [](GmailLabelsModel& model, std::vector<LabelActionFailure> list) { model.labelFailures.set(std::move(list)); });
    reviewTask_ = spawnLabelsReading<std::vector<std::string>>(
        main_, source_->awaitingReview(), weak,
        [](GmailLabelsModel& model, std::vector<std::string> list) { model.updateReview(std::move(list)); });
}

// Makes the set of running label streams match `accountIDs` plus the account under review. An
// account already being read keeps its task. With A and B running and a call for B and C, A is
// cancelled and its list dropped, B is untouched and C is started.
void GmailLabelsModel::watch(std::vector<std::string> accountIDs) {
    if (!source_) return;
    std::set<std::string> wanted(accountIDs.begin(), accountIDs.end());
    // The account under review stays watched even when the caller leaves it out; otherwise its
    // labels would vanish in the middle of the review.
    if (reviewAccountID.get()) wanted.insert(*reviewAccountID.get());

    // Collected first, because erasing from `tasks_` inside the loop over it would invalidate the
    // iterator. Only accounts with a task are looked at, so a list that came from `preloadLabels`
    // alone stays.
    std::vector<std::string> leaving;
    for (const auto& [accountID, task] : tasks_) {
        if (!wanted.contains(accountID)) leaving.push_back(accountID);
    }
    for (const std::string& accountID : leaving) {
        tasks_.at(accountID).cancel();
        tasks_.erase(accountID);
        // With the entry gone, a later `preloadLabels` reads the account afresh instead of taking
        // the old list for current.
        labels.edit([&](Labels& all) { all.erase(accountID); });
    }

    const Weak weak = weak_from_this();
    for (const std::string& accountID : wanted) {
        if (tasks_.contains(accountID)) continue;
        tasks_.emplace(accountID, spawnLabelsReading<std::vector<LabelOverview>>(
                                      main_, source_->labelOverviews(accountID), weak,
                                      [accountID](GmailLabelsModel& model, std::vector<LabelOverview> list) {
                                          model.labels.edit(
                                              [&](Labels& all) { all[accountID] = std::move(list); });
                                          // Runs for a list of whichever account;
                                          // `ensureHighlight` itself looks only at the one under
                                          // review.
                                          model.ensureHighlight();
                                      }));
    }
}

void GmailLabelsModel::requestReview(const std::string& accountID) {
    if (!source_) return;
    // Has to come before `updateReview`, which clears a request for an account that is still
    // deferred.
    deferred.edit([&](std::set<std::string>& ids) { ids.erase(accountID); });
    requested.set(accountID);
    updateReview(awaiting.get());
}

// A requested account goes first, whether or not it is awaiting review; otherwise the first
// awaiting account that is not deferred is taken. With A and B awaiting and A deferred, B is next;
// after `requestReview` for A, A is no longer deferred and takes over.
void GmailLabelsModel::updateReview(std::vector<std::string> awaitingIDs) {
    awaiting.set(std::move(awaitingIDs));
    if (requested.get() && deferred->contains(*requested.get())) requested.set(std::nullopt);

    std::optional<std::string> next = requested.get();
    if (!next) {
        for (const std::string& accountID : awaiting.get()) {
            if (deferred->contains(accountID)) continue;
            next = accountID;
            break;
        }
    }
    // A new awaiting list that leads to the same account must not wipe the edits and highlight of
    // the review in progress.
    if (next == reviewAccountID.get()) return;

    // Set before `watch` and `ensureHighlight`, which both read it. The values below belong to the
    // previous account and are cleared with the change, also when no account is next.
    reviewAccountID.set(next);
    reviewEmail.set(std::nullopt);
    edits.set({});
    automaticHighlight_.reset();
    highlighted.set(std::nullopt);
    failedToSave.set(false);

    // The accounts already watched are passed along, since `watch` drops those it is not given.
    // This call therefore only adds.
    std::vector<std::string> watched;
    for (const auto& [accountID, task] : tasks_) watched.push_back(accountID);
    if (next) watched.push_back(*next);
    watch(std::move(watched));
    // The new account's list may already be here from an earlier watch or preload, so the
    // highlight need not wait for its stream.
    ensureHighlight();
    if (next && source_) {
        Task::spawn(main_, [source = source_, accountID = *next, weak = weak_from_this()] {
            return fetchReviewEmail(source, accountID, weak);
        });
    }
}

// Puts the highlight on the first label unless the user chose one that is still in the list. An
// automatic highlight follows the first label as lists change; a user's choice that has
// disappeared falls back to the first label and counts as automatic again.
void GmailLabelsModel::ensureHighlight() {
    const std::vector<LabelOverview>* review = reviewAccountID.get() ? listOf(*reviewAccountID.get()) : nullptr;
    if (!review || review->empty()) return;
    const bool userChose = highlighted.get() && highlighted.get() != automaticHighlight_;
    if (userChose && findLabel(review, *highlighted.get())) return;
    automaticHighlight_ = review->front().labelID;
    highlighted.set(automaticHighlight_);
}

void GmailLabelsModel::highlight(const std::string& labelID) {
    // Without this reset, choosing the label that is already highlighted automatically would not
    // count as the user's choice, and the next list could move the highlight away.
    automaticHighlight_.reset();
    highlighted.set(labelID);
}

void GmailLabelsModel::setInboxStack(std::optional<Stack> stack, const std::string& labelID,
                                     const std::string& accountID) {
    if (!source_) return;
    failedToSave.set(false);
    // Checked first because `all[accountID]` would create an empty entry for an unknown account,
    // which `preloadOne` would then take for a delivered list. The save below runs even when the
    // label is not known here.
    if (findLabel(listOf(accountID), labelID)) {
        labels.edit([&](Labels& all) {
            for (LabelOverview& label : all[accountID]) {
                if (label.labelID != labelID) continue;
                label.inboxStack = stack;
                break;
            }
        });
    }
    // The choice was spoken before its save; a failure is spoken too, or the user would believe it.
    const std::string subject = nameOf(accountID, labelID).value_or("this label");
    std::map<std::string, std::optional<Stack>> stacks{{labelID, stack}};
    spawnLabelsSave(
        main_, [source = source_, accountID, stacks] { return source->saveInboxStacks(accountID, stacks); },
        weak_from_this(), [subject](GmailLabelsModel& model) {
            model.failedToSave.set(true);
            model.say("Couldn\u2019t save the stack of " + subject + ". Try again.");
        });
}

// Ends the reading but leaves the lists in place. Saves are not cancelled here, so a choice made
// just before closing can still be stored.
void GmailLabelsModel::stop() {
    if (reviewTask_) reviewTask_->cancel();
    reviewTask_.reset();
    if (failuresTask_) failuresTask_->cancel();
    failuresTask_.reset();
    if (undoExpiry_) undoExpiry_->cancel();
    for (const auto& [accountID, task] : tasks_) task.cancel();
    tasks_.clear();
}

std::vector<LabelListSection> GmailLabelsModel::sections(const std::string& accountID) const {
    const std::vector<LabelOverview>* list = listOf(accountID);
    if (!list) return {};
    return LabelListLayout::sections(*list, sort.get());
}

// Flattens the sections into the order shown under the current sort. Labels are moved out of the
// sections built for this call, not out of the model's lists.
std::vector<LabelOverview> GmailLabelsModel::orderedLabels(const std::string& accountID) const {
    std::vector<LabelOverview> ordered;
    for (LabelListSection& section : sections(accountID)) {
        std::move(section.labels.begin(), section.labels.end(), std::back_inserter(ordered));
    }
    return ordered;
}

void GmailLabelsModel::focus(const std::string& accountID, const std::string& labelID) {
    listFocus.set(LabelListFocus{.accountID = accountID, .labelID = labelID});
}

void GmailLabelsModel::clearFocus() { listFocus.set(std::nullopt); }

void GmailLabelsModel::moveFocus(int by) {
    if (!listFocus.get()) return;
    const LabelListFocus current = *listFocus.get();
    const std::vector<LabelOverview> ordered = orderedLabels(current.accountID);
    // An empty list would make `last` -1, and `std::clamp` is undefined when its upper bound is
    // below its lower one.
    if (ordered.empty()) return;
    // A focused label that has left the list counts as row 0. Signed numbers let the sum go below
    // zero before it is clamped: in five rows, row 3 moved by 10 ends at row 4, and moved by -10
    // at row 0.
    const auto row = static_cast<long long>(indexOf(ordered, current.labelID).value_or(0));
    const long long last = static_cast<long long>(ordered.size()) - 1;
    const long long target = std::clamp(row + by, 0LL, last);
    focus(current.accountID, ordered[static_cast<std::size_t>(target)].labelID);
}

// True means the key stands for a choice and a row has focus, even if `choose` then finds nothing
// to change.
bool GmailLabelsModel::chooseForFocus(const std::string& key) {
    if (!listFocus.get()) return false;
    const std::optional<LabelStackChoice> choice = LabelStackChoice::fromKey(key);
    if (!choice) return false;
    const LabelListFocus current = *listFocus.get();
    choose(*choice, current.accountID, current.labelID);
    return true;
}

void GmailLabelsModel::choose(const LabelStackChoice& choice, const std::string& accountID,
                              const std::string& labelID) {
    // Without a source nothing would be saved, so nothing is said either.
    if (!source_) return;
    const LabelOverview* label = findLabel(listOf(accountID), labelID);
    // Picking the choice already in force neither saves nor speaks. For a label not in the list
    // the current stack is unknown, so only a choice that sets a stack goes on.
    if (label && LabelStackChoice::forInboxStack(label->inboxStack) == choice) return;
    const std::optional<Stack> stack = choice.inboxStack();
    if (!label && !stack) return;
    setInboxStack(stack, labelID, accountID);
    const std::string subject = nameOf(accountID, labelID).value_or("The label");
    if (!stack) say(subject + " does not count as inbox");
    else say(subject + " counts as inbox, " + std::string(choice.title()));
}

void GmailLabelsModel::preloadLabels(const std::vector<std::string>& accountIDs) {
    if (!source_ || accountIDs.empty()) return;
    for (const std::string& accountID : accountIDs) {
        if (labels->contains(accountID)) continue;
        Task::spawn(main_, [source = source_, accountID, weak = weak_from_this()] {
            return preloadOne(source, accountID, weak);
        });
    }
}

// Works on the order as shown, under whichever sort is in use, so the change to manual sort in
// `applyOrder` starts from the order the user sees. Nothing happens when either label is not in
// the list.
void GmailLabelsModel::moveLabel(const std::string& accountID, const std::string& labelID,
                                 const std::string& onto) {
    if (labelID == onto || !source_) return;
    std::vector<std::string> order;
    for (const LabelOverview& label : orderedLabels(accountID)) order.push_back(label.labelID);
    const auto from = std::find(order.begin(), order.end(), labelID);
    const auto to = std::find(order.begin(), order.end(), onto);
    if (from == order.end() || to == order.end()) return;
    // Both places come from the list before the removal: a label moved down lands just after its
    // target, one moved up just before it.
    const auto target = to - order.begin();
    // From A B C D, moving A onto C gives target 2: B C D remains and A goes in at 2, for B C A D.
    // Moving D onto B gives target 1 and A D B C. The target is at most the shortened list's size,
    // so it is a valid place to insert.
    order.erase(from);
    order.insert(order.begin() + target, labelID);
    applyOrder(accountID, std::move(order));
    say(nameOf(accountID, labelID).value_or("The label") + " moved");
}

// Moves the label within its own section only. A step past either end does nothing, unlike
// `moveFocus`, which stops at the edge row. The focus names the label and not the row, so it goes
// along with the label.
void GmailLabelsModel::moveFocusedLabel(int by) {
    if (!listFocus.get()) return;
    const LabelListFocus current = *listFocus.get();
    for (const LabelListSection& section : sections(current.accountID)) {
        const std::optional<std::size_t> row = indexOf(section.labels, current.labelID);
        if (!row) continue;
        const long long target = static_cast<long long>(*row) + by;
        if (target < 0 || target >= static_cast<long long>(section.labels.size())) return;
        moveLabel(current.accountID, current.labelID, section.labels[static_cast<std::size_t>(target)].labelID);
        return;
    }
}

void GmailLabelsModel::applyOrder(const std::string& accountID, std::vector<std::string> order) {
    if (labels->contains(accountID)) {
        labels.edit([&](Labels& all) {
            for (LabelOverview& label : all[accountID]) {
                const auto at = std::find(order.begin(), order.end(), label.labelID);
                // The position is the index in the new order: for B C A, B gets 0, C gets 1 and A
                // gets 2. A label that is not in the order loses its position.
                label.position = at == order.end() ? std::nullopt : std::optional<std::int64_t>(at - order.begin());
            }
        });
    }
    // Follows the new positions, so manual sort does not show the old ones first. The follow-up
    // set in the constructor also stores the changed sort.
    sort.set(LabelSort::manual);
    failedToSave.set(false);
    // A later move replaces the handle without cancelling this save: each carries its whole order.
    labelWork_ = spawnLabelsSave(
        main_, [source = source_, accountID, order = std::move(order)] { return source->saveLabelOrder(accountID, order); },
        weak_from_this(), markFailed);
}

// Changes nothing locally; only a failure is shown, through `failedToSave`.
void GmailLabelsModel::makeSpace(const std::string& accountID, const std::string& labelID) {
    if (!source_) return;
    failedToSave.set(false);
    spawnLabelsSave(
        main_, [source = source_, accountID, labelID] { return source->makeSpace(accountID, labelID); },
        weak_from_this(), markFailed);
}

// Null means no list has been stored for the account, which differs from a stored empty list. The
// pointer leads into `labels` and must not be kept across an edit of it.
const std::vector<LabelOverview>* GmailLabelsModel::listOf(const std::string& accountID) const {
    const auto found = labels->find(accountID);
    return found == labels->end() ? nullptr : &found->second;
}

std::optional<std::string> GmailLabelsModel::nameOf(const std::string& accountID, const std::string& labelID) const {
    const LabelOverview* label = findLabel(listOf(accountID), labelID);
    if (!label) return std::nullopt;
    return label->name;
}

void GmailLabelsModel::say(const std::string& text) const {
    // `announce` may be unset, in which case nothing is spoken.
    if (announce) announce(text);
}

}  // namespace velmo
