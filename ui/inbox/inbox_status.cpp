#include "ui/inbox/inbox_status.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "ui/reading/thread_pane_model.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {
namespace {

constexpr std::string_view kPartSeparator = " \u00B7 ";
constexpr std::string_view kDiskFullNotice = "The disk is full. Velmo can\u2019t save new mail until there is space.";

bool isLiveSync(AccountSyncState state) {
    return state == AccountSyncState::initial || state == AccountSyncState::delta;
}

std::string syncingAccounts(int count, const Locale& locale) {
    if (count < 2) return "Syncing";
    return "Syncing " + wholeNumber(count, locale) + " accounts";
}

// Waits, then runs `then` on the status unless the task was cancelled meanwhile or its owner is
// gone.
asio::awaitable<void> waitThen(InboxStatus::Wait wait, Duration duration, std::weak_ptr<InboxStatus> weak,
                               void (*then)(InboxStatus&)) {
    const bool waitedOut = co_await sleptOut(std::move(wait), duration);
    if (!waitedOut) co_return;
    if (auto status = weak.lock()) then(*status);
}

// A running sync's share in whole percent, counted in integers: the fraction's floating point
// reads 29 of 100 as 28.999... Cut, not rounded: 99.9 % of a running sync is 99 %, never 100 %.
std::optional<std::int64_t> runningPercent(const SyncProgressSummary& progress) {
    if (!progress.total || *progress.total <= 0) return std::nullopt;
    const std::int64_t done = std::clamp<std::int64_t>(progress.done, 0, *progress.total);
    return std::min<std::int64_t>(done * 100 / *progress.total, 99);
}

void setIfChanged(Observable<bool>& property, bool value) {
    if (property.get() != value) property.set(value);
}

// The last sync step of some account failed: out of reach, refused or stopped on an error. A
// sync that ends so is no reason to say "Up to date".
bool lastStepFailed(const SidebarSnapshot& snapshot) {
    return snapshot.isDiskFull || snapshot.showsOffline() || std::ranges::any_of(snapshot.accounts, [](const AccountSummary& account) {
               return account.syncIssue || account.syncState == AccountSyncState::error;
           });
}

}  // namespace

InboxStatus::InboxStatus(Fields fields, Wait upToDateWait, Wait syncLineWait)
    : upToDateWait(std::move(upToDateWait)),
      syncLineWait(std::move(syncLineWait)),
      fields_(fields),
      liveStatusLine([this] { return statusLine(); }, fields.sidebar, fields.accountNames, fields.phase,
                     fields.storeDamage, liveSyncCount, isShowingUpToDate, fields.threadPane.showsBodyLoading) {}

InboxStatus::~InboxStatus() {
    for (const auto* task : {&upToDateTask, &progressLineTask}) {
        if (*task) (*task)->cancel();
    }
}

std::weak_ptr<InboxStatus> InboxStatus::weakSelf() { return std::shared_ptr<InboxStatus>(owner_.lock(), this); }

std::optional<std::string> statusHeadline(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto cut = text->find(kPartSeparator);
    return cut == std::string::npos ? *text : text->substr(0, cut);
}

std::optional<std::string> InboxStatus::statusNotice() const {
    // Nothing else the line could say holds while the mail cannot be read.
    if (fields_.storeDamage.get() == StoreDamage::found) return std::string(kDamagedLine);
    const SidebarSnapshot& snapshot = fields_.sidebar.get();
    // Before any other notice: whatever else is wrong, nothing new can be kept until there is room.
    if (snapshot.isDiskFull) return std::string(kDiskFullNotice);
    if (const auto reauth = snapshot.accountNeedingReauth()) return reauth->email + " needs you to sign in again.";
    if (snapshot.showsOffline()) return "Offline. Showing saved mail.";
    for (const auto& account : snapshot.accounts) {
        if (!account.syncIssue) continue;
        const auto named = fields_.accountNames->find(account.id);
        const std::string& name =
            named != fields_.accountNames->end() && !named->second.empty() ? named->second : account.email;
        return name + ": " + std::string(line(*account.syncIssue));
    }
    // An account whose last step failed for no named reason (Gmail answering 5xx, say) is told as
    // the account notice words it, so the line never says "Up to date" beside that notice.
    for (const auto& account : snapshot.accounts) {
        if (account.syncState == AccountSyncState::error) return syncFailureLine(account.email);
    }
    if (fields_.storeDamage.get() == StoreDamage::repaired) return std::string(kRepairedLine);
    if (!snapshot.syncProgress.isActive()) {
        if (fields_.phase.get() == ListPhase::firstSync()) return "Getting your mail.";
        return std::nullopt;
    }
    return syncStatus()->line;
}

std::optional<std::string> InboxStatus::statusLine() const {
    if (auto notice = statusNotice()) return notice;
    if (fields_.sidebar->accounts.empty()) return std::nullopt;
    const int syncing = liveSyncCount.get();
    // A body on its way counts as a sync, so the line never says "Up to date" meanwhile.
    if (fields_.threadPane.showsBodyLoading.get()) return syncingAccounts(syncing, fields_.locale);
    if (syncing <= 0) return "Up to date";
    return syncingAccounts(syncing, fields_.locale);
}

std::optional<SyncStatus> InboxStatus::syncStatus() const {
    const SyncProgressSummary& progress = fields_.sidebar->syncProgress;
    // The sync cannot store what it fetches: a progress line would say it moves on.
    if (fields_.sidebar->isDiskFull) return std::nullopt;
    if (!progress.isActive()) {
        if (!isShowingUpToDate.get() || lastStepFailed(fields_.sidebar.get()) ||
            fields_.storeDamage.get() == StoreDamage::found) {
            return std::nullopt;
        }
        return SyncStatus{"Up to date", 1.0, true};
    }
    return SyncStatus{progressLine(progress, fields_.locale), progress.fraction(), false};
}

std::optional<SyncLine> InboxStatus::syncLine() const {
    if (const auto status = syncStatus()) {
        if (!isProgressLineDue.get()) return std::nullopt;
        return SyncLine{status->fraction};
    }
    if (liveSyncCount.get() > 0 || fields_.threadPane.showsBodyLoading.get()) return SyncLine{};
    return std::nullopt;
}

std::optional<std::string> InboxStatus::stackStatus() const {
    if (fields_.search.get()) return std::nullopt;
    auto status = syncStatus();
    if (!status) return std::nullopt;
    return std::move(status->line);
}

std::string InboxStatus::progressLine(const SyncProgressSummary& progress, const Locale& locale) {
    using Phase = SyncProgressSummary::Phase;
    std::vector<std::string> parts;
    switch (progress.phase) {
        case Phase::labels:
        case Phase::inbox:
        case Phase::bodies:
            parts.emplace_back("Getting your mail");
            if (progress.total && *progress.total > 0) {
                const auto total = *progress.total;
                parts.push_back(wholeNumber(std::min(progress.done, total), locale) + " of " +
                                wholeNumber(total, locale));
            }
            break;
        case Phase::backfill:
            parts.emplace_back("Loading older mail");
            if (const auto percent = runningPercent(progress)) parts.push_back(std::to_string(*percent) + "%");
            break;
        case Phase::idle: parts.emplace_back("Up to date"); break;
    }
    if (progress.isRetrying) parts.emplace_back("Paused, trying again");
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += kPartSeparator;
        joined += part;
    }
    return joined;
}

void InboxStatus::updateLiveSyncCount() {
    int count = 0;
    for (const auto& account : fields_.sidebar->accounts) {
        if (isLiveSync(account.syncState)) ++count;
    }
    if (liveSyncCount.get() != count) liveSyncCount.set(count);
}

void InboxStatus::noteSyncProgress(const SyncProgressSummary& previous) {
    const std::weak_ptr<InboxStatus> weak = weakSelf();
    if (fields_.sidebar->syncProgress.isActive()) {
        if (upToDateTask) upToDateTask->cancel();
        upToDateTask.reset();
        setIfChanged(isShowingUpToDate, false);
        scheduleProgressLine();
        return;
    }
    if (progressLineTask) progressLineTask->cancel();
    progressLineTask.reset();
    if (previous.isActive() && fields_.hasSeenSidebar && !lastStepFailed(fields_.sidebar.get())) {
        // A sync just ended: "Up to date" for a moment, the line (when it showed) now full.
        setIfChanged(isShowingUpToDate, true);
        if (upToDateTask) upToDateTask->cancel();
        const Wait wait = upToDateWait;
        upToDateTask = Task::spawn(fields_.mainExecutor, [wait, weak] {
            return waitThen(wait, kUpToDateMoment, weak, [](InboxStatus& status) {
                setIfChanged(status.isShowingUpToDate, false);
                setIfChanged(status.isProgressLineDue, false);
            });
        });
        return;
    }
    if (!isShowingUpToDate.get()) setIfChanged(isProgressLineDue, false);
}

// A sync shorter than the delay never draws a determinate line.
void InboxStatus::scheduleProgressLine() {
    if (isProgressLineDue.get() || progressLineTask) return;
    const Wait wait = syncLineWait;
    const std::weak_ptr<InboxStatus> weak = weakSelf();
    progressLineTask = Task::spawn(fields_.mainExecutor, [wait, weak] {
        return waitThen(wait, kSyncLineDelay, weak, [](InboxStatus& status) {
            status.progressLineTask.reset();
            setIfChanged(status.isProgressLineDue, true);
        });
    });
}

}  // namespace velmo
