// The labels review card of the labels model: the list it offers, each label's choice, its keys,
// what it says, and its three ways out (use the labels, skip, put off).
#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/gmail_labels_source.hpp"

namespace velmo {
namespace {

// A function-local static is built on first use, so the logger does not depend on the
// initialisation order of other globals.
const Logger& reviewLog() {
    static const Logger logger("velmo", "labels");
    return logger;
}

// The stacks as the card's digits pick them.
constexpr Stack kReviewDigitStacks[] = {Stack::mustSee, Stack::fyi, Stack::low};

// Runs one step of a review job: a cancellation goes on up, any other failure is logged and
// answers false.
asio::awaitable<bool> reviewStepSucceeded(std::function<asio::awaitable<void>()> step, std::string_view what) {
    std::exception_ptr failure;
    try {
        // The callable lives in this coroutine's frame while the step is suspended. The callers'
        // lambdas capture by reference, which holds because their own frames are suspended on this
        // call.
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    // Rethrowing ends the whole job, so a cancelled review is neither logged as an error nor shown
    // as a failed save.
    if (isCancellation(failure)) std::rethrow_exception(failure);
    reviewLog().error("%{public}s failed: %{public}s", what, std::string_view(thrownTypeName(failure)));
    co_return false;
}

// Skipping records the review alone; a failure is reported while the model exists.
asio::awaitable<void> recordSkippedReview(std::weak_ptr<GmailLabelsModel> weak, std::shared_ptr<GmailLabelsSource> source,
                                          std::string accountID) {
    if (co_await reviewStepSucceeded([&] { return source->markReviewed(accountID); }, "Recording a label review")) {
        co_return;
    }
    // The model is locked only after the wait, so a pending save does not keep it alive.
    if (const auto model = weak.lock()) model->failedToSave.set(true);
}

std::string inboxCountText(std::size_t count) {
    // Only one has its own wording; zero reads "0 labels count as inbox".
    if (count == 1) return "One label counts as inbox";
    return std::to_string(count) + " labels count as inbox";
}

}  // namespace

// Returns a copy, empty when no account is under review or its list is not there yet. Callers can
// go on using it after they change the model.
std::vector<LabelOverview> GmailLabelsModel::reviewLabels() const {
    if (!reviewAccountID.get()) return {};
    const std::vector<LabelOverview>* list = listOf(*reviewAccountID.get());
    return list ? *list : std::vector<LabelOverview>{};
}

bool GmailLabelsModel::hasReviewLabels() const {
    if (!reviewAccountID.get()) return false;
    // The same test as a non-empty reviewLabels(), without copying the list.
    const std::vector<LabelOverview>* list = listOf(*reviewAccountID.get());
    return list && !list->empty();
}

GmailLabelsModel::Choice GmailLabelsModel::choice(const LabelOverview& label) const {
    // An edit wins as a whole, even with an empty stack. A label proposed as FYI starts as FYI;
    // once the user turns it off, the edit holds no stack and the proposal must not come back.
    if (const auto edit = edits->find(label.labelID); edit != edits->end()) return edit->second;
    return Choice{.stack = label.inboxStack ? label.inboxStack : label.proposedStack, .makesSpace = false};
}

bool GmailLabelsModel::hasChosenLabels() const {
    const std::vector<LabelOverview> labels = reviewLabels();
    return std::any_of(labels.begin(), labels.end(), [this](const LabelOverview& label) {
        const Choice chosen = choice(label);
        // Current and proposed stacks count too, so this can be true before the user has touched
        // anything.
        return chosen.stack.has_value() || chosen.makesSpace;
    });
}

std::string GmailLabelsModel::reviewConfirmTitle() const {
    return hasChosenLabels() ? "Use these labels" : "Skip";
}

void GmailLabelsModel::chooseStack(Stack stack, const std::string& labelID) {
    const std::vector<LabelOverview> labels = reviewLabels();
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [&](const LabelOverview& line) { return line.labelID == labelID; });
    // An id outside the reviewed list changes nothing: no edit, no highlight, no announcement.
    if (label == labels.end()) return;
    Choice chosen = choice(*label);
    // Picking the stack a label already has turns it off: FYI on FYI gives none, FYI on low gives
    // FYI.
    chosen.stack = chosen.stack == stack ? std::nullopt : std::optional<Stack>(stack);
    edits.edit([&](std::map<std::string, Choice>& all) { all[labelID] = chosen; });
    highlight(labelID);
    if (!chosen.stack) say(label->name + " does not count as inbox");
    else say(label->name + " counts as inbox, " + std::string(LabelStackChoice::stack(stack).title()));
}

void GmailLabelsModel::toggleSpace(const std::string& labelID) {
    const std::vector<LabelOverview> labels = reviewLabels();
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [&](const LabelOverview& line) { return line.labelID == labelID; });
    // A label that already has a space cannot be given another, so the key leaves it as it is.
    if (label == labels.end() || label->hasSpace) return;
    const Choice before = choice(*label);
    edits.edit([&](std::map<std::string, Choice>& all) {
        // The stack is stored along with the flag, because an edit replaces the defaults
        // completely; without it a proposed stack would be lost.
        all[labelID] = Choice{.stack = before.stack, .makesSpace = !before.makesSpace};
    });
    highlight(labelID);
    say(before.makesSpace ? "No space for " + label->name : label->name + " gets a space");
}

void GmailLabelsModel::moveHighlight(int by) {
    const std::vector<LabelOverview> labels = reviewLabels();
    if (labels.empty()) return;
    const long long count = static_cast<long long>(labels.size());
    // Without a highlight the start lies just outside the list. With three labels, down goes from
    // -1 to 0 and up from 3 to 2. A highlighted id that is no longer listed starts the same way.
    long long at = by > 0 ? -1 : count;
    if (highlighted.get()) {
        for (long long i = 0; i < count; ++i) {
            if (labels[static_cast<std::size_t>(i)].labelID != *highlighted.get()) continue;
            at = i;
            break;
        }
    }
    // Clamping holds the highlight at the ends instead of wrapping round.
    const long long target = std::clamp(at + by, 0LL, count - 1);
    highlight(labels[static_cast<std::size_t>(target)].labelID);
}

bool GmailLabelsModel::handleReviewKey(const InboxKey& key) {
    using Special = InboxKey::Special;
    if (const auto* special = std::get_if<Special>(&key.value)) {
        // The result says whether the key was used. Up and down count as used even when the list
        // is empty and nothing moves.
        if (*special == Special::up) moveHighlight(-1);
        else if (*special == Special::down) moveHighlight(1);
        else return false;
        return true;
    }
    const std::string& character = std::get<std::string>(key.value);
    // Digits and "s" act on the highlighted label, so without one they are left to the caller.
    if (!highlighted.get()) return false;
    const std::string labelID = *highlighted.get();
    for (std::size_t digit = 0; digit < std::size(kReviewDigitStacks); ++digit) {
        // Index 0 answers to "1", so 1, 2 and 3 pick must-see, FYI and low.
        if (character != std::to_string(digit + 1)) continue;
        chooseStack(kReviewDigitStacks[digit], labelID);
        return true;
    }
    if (character == "s") {
        toggleSpace(labelID);
        return true;
    }
    return false;
}

void GmailLabelsModel::closeReviewOf(const std::string& accountID) {
    // The account is marked before updateReview runs, so the update works with the new set.
    // Marking it twice has no effect.
    deferred.edit([&](std::set<std::string>& ids) { ids.insert(accountID); });
    updateReview(awaiting.get());
}

void GmailLabelsModel::acceptReview() {
    if (!reviewAccountID.get() || !source_) return;
    // Copied, because closing the review may change the field while the job still needs the id.
    const std::string accountID = *reviewAccountID.get();
    std::map<std::string, std::optional<Stack>> stacks;
    std::vector<std::string> spaces;
    for (const LabelOverview& label : reviewLabels()) {
        const Choice chosen = choice(label);
        // Only differences are sent. FYI turned off is stored as an empty value, none changed to
        // low is stored as low, and an unchanged label gets no entry.
        if (!chosen.stack && label.inboxStack) stacks[label.labelID] = std::nullopt;
        else if (chosen.stack != label.inboxStack) stacks[label.labelID] = chosen.stack;
        if (chosen.makesSpace && !label.hasSpace) spaces.push_back(label.labelID);
    }
    // Counts the entries that set a stack, so two labels set and one turned off give 2. Labels
    // left unchanged are not part of the number.
    const auto counted = static_cast<std::size_t>(
        std::count_if(stacks.begin(), stacks.end(), [](const auto& entry) { return entry.second.has_value(); }));
    // Closes at once, without waiting for the save. The choices must be collected before this,
    // since they are read through the account under review.
    closeReviewOf(accountID);
    // The job holds the source strongly and the model weakly, so the save can finish without
    // keeping the model alive.
    Task::spawn(main_, [weak = weak_from_this(), source = source_, accountID, stacks = std::move(stacks),
                        spaces = std::move(spaces), counted] {
        return runAcceptance(weak, source, accountID, stacks, spaces, counted);
    });
}

asio::awaitable<void> GmailLabelsModel::runAcceptance(Weak weak, std::shared_ptr<GmailLabelsSource> source,
                                                      std::string accountID,
                                                      std::map<std::string, std::optional<Stack>> stacks,
                                                      std::vector<std::string> spaces, std::size_t counted) {
    // The steps run on when the model has gone; only the reports need it. What one step saved
    // stays when a later one fails.
    const auto failed = [&weak] {
        if (const auto model = weak.lock()) model->failedToSave.set(true);
    };
    if (!co_await reviewStepSucceeded([&] { return source->saveInboxStacks(accountID, stacks); },
                                      "Saving the reviewed inbox labels")) {
        failed();
        co_return;
    }
    for (const std::string& labelID : spaces) {
        if (!co_await reviewStepSucceeded([&] { return source->makeSpace(accountID, labelID); },
                                          "Making a reviewed label's space")) {
            failed();
            co_return;
        }
    }
    // Recorded last, so a failure in an earlier step leaves the account without a recorded review.
    if (!co_await reviewStepSucceeded([&] { return source->markReviewed(accountID); }, "Recording a label review")) {
        failed();
        co_return;
    }
    const auto model = weak.lock();
    if (!model) co_return;
    model->check(accountID);
    model->say(inboxCountText(counted));
}

void GmailLabelsModel::skipReview() {
    if (!reviewAccountID.get() || !source_) return;
    const std::string accountID = *reviewAccountID.get();
    // The edits are not sent; skipping records that the review took place and nothing else.
    closeReviewOf(accountID);
    Task::spawn(main_, [weak = weak_from_this(), source = source_, accountID] {
        return recordSkippedReview(weak, source, accountID);
    });
}

// Works without a source because it sends nothing: the account is just added to the deferred set.
void GmailLabelsModel::putOffReview() {
    if (!reviewAccountID.get()) return;
    closeReviewOf(*reviewAccountID.get());
}

}  // namespace velmo
