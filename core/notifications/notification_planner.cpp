/*
 * Turns one view of the mail, the settings and the previous ledger into a plan: what to withdraw,
 * what to post, the badge and the ledger for the next pass. A one-shot object copies the ledger,
 * withdraws what stopped qualifying, refreshes what stands, posts arrivals and raises the floors,
 * in that order, since each stage builds on the ledger the one before it left. A floor date per
 * account and a last decided date per thread keep the same mail from alerting twice. The current
 * time comes with the input, not from a clock.
 */
#include "core/notifications/notification_planner.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "core/notifications/notification_identifier.hpp"
#include "core/notifications/notification_policy.hpp"
#include "core/notifications/notification_wording.hpp"

namespace velmo {

namespace {

std::optional<std::string> groupSpaceID(const NotificationGroup& group) {
    const NotificationSpace* space = group.space();
    return space ? std::optional<std::string>(space->id) : std::nullopt;
}

// One key serves as the ledger's index for summaries and as the group ID on posts, so singles and
// the summary of one group share it. The group without a space passes nullopt.
std::string groupKey(const NotificationGroup& group) { return NotificationIdentifier::group(groupSpaceID(group)); }

// Equal dates fall back to the ref, so the order, and with it the names in a summary, is the same
// on every pass.
bool newestFirst(const NotifiableThread* a, const NotifiableThread* b) {
    if (a->lastDate != b->lastDate) return a->lastDate > b->lastDate;
    return a->ref > b->ref;
}

}  // namespace

std::vector<NotificationPost> NotificationPlan::posts() const {
    std::vector<NotificationPost> result;
    for (const NotificationOperation& operation : operations) {
        if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) result.push_back(post->post);
    }
    return result;
}

std::vector<std::string> NotificationPlan::withdrawals() const {
    std::vector<std::string> result;
    for (const NotificationOperation& operation : operations) {
        if (const auto* withdraw = std::get_if<NotificationOperation::Withdraw>(&operation.value)) {
            result.push_back(withdraw->identifier);
        }
    }
    return result;
}

// Nullopt means the thread must not notify at all. A thread in several spaces gets one group, the
// first in its own order whose settings include its stack: if the first space excludes the stack
// and the second allows it, the second is used.
std::optional<NotificationGroup> NotificationPlanner::group(const NotifiableThread& thread,
                                                            const NotificationSettings& settings) {
    const Stack stack = thread.effectiveStack();
    if (thread.spaces.empty()) {
        if (SpaceNotificationSettings::defaultStacks().contains(stack)) return NotificationGroup::all();
        return std::nullopt;
    }
    // A space without an entry notifies for the default stacks, as the settings window shows it.
    for (const NotificationSpace& space : thread.spaces) {
        if (settings.stacks(space.id).contains(stack)) return NotificationGroup::of(space);
    }
    return std::nullopt;
}

// The working state of one evaluation; each stage edits the ledger and collects operations.
class NotificationPlanner::Planning {
public:
    // Keeps pointers into input.threads, so the input must outlive this object.
    Planning(const Input& input, const NotificationLedger& ledger) : input_(input), ledger_(ledger) {
        for (const NotifiableThread& thread : input.threads) threads_.insert_or_assign(thread.ref, &thread);
        const auto* authorized = std::get_if<NotificationAuthorization::Authorized>(&input.authorization.value);
        delivers_ = input.settings.isEnabled && authorized != nullptr;
        for (const std::string& account : input.accountIDs) {
            // A new account starts with its floor at now, so mail dated up to now is not an
            // arrival. Its name is also kept for this pass, because mail dated ahead of now would
            // still pass that floor.
            if (ledger_.floors.try_emplace(account, input.now).second) newAccounts_.insert(account);
        }
        const std::set<std::string> accounts(input.accountIDs.begin(), input.accountIDs.end());
        // Removed accounts lose their floor and decisions, so an account that comes back is
        // treated as new again.
        std::erase_if(ledger_.floors, [&](const auto& entry) { return !accounts.contains(entry.first); });
        std::erase_if(ledger_.decided, [&](const auto& entry) { return !accounts.contains(entry.first.accountID); });
    }

    // Callable only on an rvalue, because it moves the ledger and the collected posts out of the
    // object.
    NotificationPlan run() && {
        withdrawStale();
        refreshPosted();
        postArrivals();
        advanceFloors();
        NotificationPlan plan;
        // Withdrawals go before posts because both can name the same identifier: when every thread
        // of a summary stops qualifying and enough new ones arrive in that group, the old summary
        // is withdrawn and a new one is posted under the same key. The other order would remove
        // the new one.
        for (std::string& identifier : withdrawals_) {
            plan.operations.push_back({NotificationOperation::Withdraw{std::move(identifier)}});
        }
        for (NotificationPost& post : posts_) plan.operations.push_back({NotificationOperation::Post{std::move(post)}});
        const auto* authorized = std::get_if<NotificationAuthorization::Authorized>(&input_.authorization.value);
        // The badge depends on its own setting and the authorization's badge flag, not on
        // isEnabled, so it can show a count while posts are switched off.
        const bool badges = input_.settings.badge == NotificationSettings::Badge::unreadMustSee && authorized &&
                            authorized->badge;
        plan.badge = badges ? input_.unreadMustSee : 0;
        plan.ledger = std::move(ledger_);
        plan.suppressed = suppressed_;
        plan.awaitingSummary = std::move(awaitingSummary_);
        return plan;
    }

private:
    using Arrival = std::pair<const NotifiableThread*, NotificationGroup>;

    const NotifiableThread* thread(const ThreadRef& ref) const {
        const auto found = threads_.find(ref);
        return found == threads_.end() ? nullptr : found->second;
    }

    // With delivers_ false nothing is eligible, so switching notifications off or losing
    // authorization makes stage 1 withdraw every standing single and summary. A settings change
    // that leaves a thread without a group has the same effect for that thread.
    bool isEligible(const ThreadRef& ref) const {
        const NotifiableThread* candidate = thread(ref);
        return delivers_ && candidate && candidate->isUnread && candidate->inInbox && !candidate->newestIsFromUser &&
               group(*candidate, input_.settings).has_value();
    }

    // Stage 1: what no longer qualifies goes; a summary that lost only some threads shrinks quietly.
    void withdrawStale() {
        for (auto entry = ledger_.posted.begin(); entry != ledger_.posted.end();) {
            if (isEligible(entry->first)) {
                ++entry;
                continue;
            }
            // The identifier is built before the erase, which destroys the key it is made from.
            withdrawals_.push_back(NotificationIdentifier::thread(entry->first));
            entry = ledger_.posted.erase(entry);
        }
        for (auto entry = ledger_.summaries.begin(); entry != ledger_.summaries.end();) {
            NotificationLedger::Summary& summary = entry->second;
            const std::size_t before = summary.threads.size();
            std::erase_if(summary.threads, [&](const ThreadRef& ref) { return !isEligible(ref); });
            if (summary.threads.empty()) {
                withdrawals_.push_back(NotificationIdentifier::summary(entry->first));
                entry = ledger_.summaries.erase(entry);
                continue;
            }
            // A standing summary may shrink to a single thread and stay a summary; the minimum of
            // two applies only when one is created. postedAt is left alone, as nothing new
            // arrived.
            if (summary.threads.size() != before) add(summaryPost(entry->first, summary, true));
            ++entry;
        }
    }

    // Stage 2: a newer message re-alerts a single; restore and rewrites re-post quietly.
    void refreshPosted() {
        for (auto& [ref, posted] : ledger_.posted) {
            const NotifiableThread* current = thread(ref);
            if (!current) continue;
            const std::optional<NotificationGroup> currentGroup = group(*current, input_.settings);
            if (!currentGroup) continue;
            // Only a later date alerts. If the newest message disappears and the thread's date
            // falls from 500 to 400, the entry keeps 500, and a message dated 450 stays silent.
            if (posted.lastDate < current->lastDate) {
                posted.lastDate = current->lastDate;
                posted.postedAt = input_.now;
                ledger_.decided.insert_or_assign(ref, current->lastDate);
                postThread(*current, *currentGroup, false);
            } else if (input_.restore.contains(ref) || input_.rewritesDisplayed) {
                posted.postedAt = input_.now;
                postThread(*current, *currentGroup, true);
            }
        }
        // Taken after the loop above and before any restored thread is added, so it describes what
        // already stands.
        const std::set<ThreadRef> standing = ledger_.standingThreads();
        for (const ThreadRef& ref : input_.restore) {
            if (standing.contains(ref) || !isEligible(ref)) continue;
            const NotifiableThread& restored = *thread(ref);
            // withSummary starts false because the quiet post below reads it: a restored thread
            // comes back without its summary line until a later alert.
            ledger_.posted.insert_or_assign(ref, NotificationLedger::Posted{.lastDate = restored.lastDate,
                                                                            .postedAt = input_.now,
                                                                            .withSummary = false});
            // Recording the date as decided keeps stage 3 from alerting for the message that was
            // just restored quietly.
            ledger_.decided.insert_or_assign(ref, restored.lastDate);
            postThread(restored, *group(restored, input_.settings), true);
        }
        for (const auto& [key, summary] : ledger_.summaries) {
            if (input_.rewritesDisplayed) add(summaryPost(key, summary, true));
            // Newer messages inside a summary never raise a notification of their own.
            for (const ThreadRef& ref : summary.threads) {
                const NotifiableThread* member = thread(ref);
                if (!member) continue;
                auto [decision, inserted] = ledger_.decided.try_emplace(ref, member->lastDate);
                // The decision only moves forward. With 400 decided and a member now dated 500, it
                // becomes 500, so once the summary is gone the thread needs a message later than
                // 500 to alert.
                if (!inserted) decision->second = std::max(decision->second, member->lastDate);
            }
        }
    }

    // Stage 3: threads newer than their floor and their last decision, oldest first.
    void postArrivals() {
        const std::set<ThreadRef> standing = ledger_.standingThreads();
        std::vector<const NotifiableThread*> ordered;
        ordered.reserve(threads_.size());
        for (const auto& entry : threads_) ordered.push_back(entry.second);
        // Oldest first decides the order of groups and of singles within them; the ref breaks ties
        // so that equal dates sort the same way each time.
        std::sort(ordered.begin(), ordered.end(), [](const NotifiableThread* a, const NotifiableThread* b) {
            if (a->lastDate != b->lastDate) return a->lastDate < b->lastDate;
            return a->ref < b->ref;
        });
        std::vector<Arrival> arrivals;
        for (const NotifiableThread* candidate : ordered) {
            if (standing.contains(candidate->ref)) continue;
            const auto floor = ledger_.floors.find(candidate->ref.accountID);
            // The comparison is strict, so mail dated exactly at the floor is old. An account
            // without a floor is not in the input's account list and posts no arrivals.
            if (floor == ledger_.floors.end() || !(floor->second < candidate->lastDate)) continue;
            // One lookup both records a first decision and finds an earlier one. A thread dated
            // 150 with no decision stores 150 and goes on; on the next pass 150 is not later than
            // 150 and it stops here.
            auto [decision, inserted] = ledger_.decided.try_emplace(candidate->ref, candidate->lastDate);
            if (!inserted) {
                if (!(decision->second < candidate->lastDate)) continue;
                decision->second = candidate->lastDate;
            }
            // Decided even when skipped below, so that a new account's mail and a thread read or
            // left out now stay silent later.
            if (newAccounts_.contains(candidate->ref.accountID)) continue;
            if (!candidate->isUnread || !candidate->inInbox || candidate->newestIsFromUser) continue;
            std::optional<NotificationGroup> candidateGroup = group(*candidate, input_.settings);
            if (!candidateGroup) continue;
            if (delivers_) {
                arrivals.emplace_back(candidate, std::move(*candidateGroup));
            } else {
                // Counts threads that would have been posted had delivery been on. They are
                // already decided, so turning notifications on later does not bring them up.
                ++suppressed_;
            }
        }
        postGrouped(arrivals);
    }

    void postGrouped(const std::vector<Arrival>& arrivals) {
        std::vector<std::pair<NotificationGroup, std::vector<const NotifiableThread*>>> groups;
        for (const Arrival& arrival : arrivals) {
            auto existing = std::find_if(groups.begin(), groups.end(),
                                         [&](const auto& entry) { return entry.first == arrival.second; });
            if (existing == groups.end()) {
                groups.emplace_back(arrival.second, std::vector<const NotifiableThread*>{});
                // emplace_back may reallocate the vector, so the iterator is taken again rather
                // than reused.
                existing = std::prev(groups.end());
            }
            existing->second.push_back(arrival.first);
        }
        std::vector<std::pair<NotificationGroup, std::vector<const NotifiableThread*>>> remaining;
        std::size_t total = 0;
        for (auto& entry : groups) {
            const std::string key = groupKey(entry.first);
            const auto standing = ledger_.summaries.find(key);
            // A group whose summary still stands absorbs its arrivals there, even a single one,
            // and alerts once. Those threads do not count towards the limit that decides on new
            // summaries.
            if (standing == ledger_.summaries.end()) {
                total += entry.second.size();
                remaining.push_back(std::move(entry));
                continue;
            }
            for (const NotifiableThread* member : entry.second) standing->second.threads.insert(member->ref);
            standing->second.postedAt = input_.now;
            add(summaryPost(key, standing->second, false));
        }
        // The total spans all remaining groups, but each group is summarised by itself. If the
        // limit were 3, groups of 3 and 1 make 4, so the three share a summary and the one posts
        // alone; four groups of 1 also pass the limit, yet all post singly.
        const bool summarises = total > static_cast<std::size_t>(NotificationPolicy::singlePostLimit);
        const auto summarised = [summarises](std::size_t members) { return summarises && members >= 2; };
        for (const auto& [arrivalGroup, members] : remaining) {
            if (!summarised(members.size())) continue;
            NotificationLedger::Summary summary{.postedAt = input_.now};
            if (const NotificationSpace* space = arrivalGroup.space()) summary.space = *space;
            for (const NotifiableThread* member : members) summary.threads.insert(member->ref);
            const std::string key = groupKey(arrivalGroup);
            // The post is built before the summary is moved into the ledger, since the move would
            // empty its threads.
            add(summaryPost(key, summary, false));
            ledger_.summaries.insert_or_assign(key, std::move(summary));
        }
        // Then every arrival that no new summary took, group by group, oldest first within a group.
        for (const auto& [arrivalGroup, members] : remaining) {
            if (summarised(members.size())) continue;
            for (const NotifiableThread* member : members) {
                // The entry must be in place first, because postThread looks it up with operator[]
                // and would otherwise create an empty one without date or post time.
                ledger_.posted.insert_or_assign(member->ref,
                                                NotificationLedger::Posted{.lastDate = member->lastDate,
                                                                           .postedAt = input_.now,
                                                                           .withSummary = member->summaryLine.has_value()});
                postThread(*member, arrivalGroup, false);
            }
        }
    }

    // Expects the ledger entry to exist and decides whether the text uses the summary line. An
    // alert takes the line if there is one and remembers that choice; a quiet post follows the
    // remembered choice, so a line that turned up since the alert does not change what is
    // displayed.
    void postThread(const NotifiableThread& posted, const NotificationGroup& currentGroup, bool quietly) {
        NotificationLedger::Posted& entry = ledger_.posted[posted.ref];
        bool usesSummary = false;
        if (quietly) {
            usesSummary = posted.summaryLine.has_value() && entry.withSummary;
        } else {
            entry.withSummary = posted.summaryLine.has_value();
            usesSummary = entry.withSummary;
            // Only alerts ask for a missing summary line, and only when content is shown, since
            // the text would have no use for it otherwise.
            if (!usesSummary && input_.settings.showsContent) awaitingSummary_.push_back(posted.ref);
        }
        NotificationText text =
            NotificationWording::threadText(posted, currentGroup, input_.settings.showsContent, usesSummary);
        add(NotificationPost{.identifier = NotificationIdentifier::thread(posted.ref),
                             .groupID = groupKey(currentGroup),
                             .title = std::move(text.title),
                             .subtitle = std::move(text.subtitle),
                             .body = std::move(text.body),
                             .target = {NotificationTarget::Thread{posted.ref}},
                             .presentation = quietly ? NotificationPost::Presentation::quiet
                                                     : NotificationPost::Presentation::alert,
                             .playsSound = !quietly && input_.settings.playsSound,
                             .loginSecret = posted.loginSecret});
    }

    // The count comes from the ledger's thread set, the names from the threads found in the input.
    // Three threads from senders A, B and A, newest first, give a count of 3 and the names A, B.
    NotificationPost summaryPost(const std::string& key, const NotificationLedger::Summary& summary,
                                 bool quietly) const {
        std::vector<const NotifiableThread*> members;
        for (const ThreadRef& ref : summary.threads) {
            if (const NotifiableThread* member = thread(ref)) members.push_back(member);
        }
        std::sort(members.begin(), members.end(), newestFirst);
        std::vector<std::string> names;
        for (const NotifiableThread* member : members) {
            std::optional<std::string> name = NotificationWording::senderName(member->sender);
            // The linear search keeps the first occurrence, so each name stands at its sender's
            // newest thread. Senders without a name are left out but still counted.
            if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(std::move(*name));
        }
        NotificationText text =
            NotificationWording::summaryText(static_cast<std::int64_t>(summary.threads.size()), summary.space, names,
                                             input_.settings.showsContent);
        std::optional<std::string> spaceID;
        // Without a space the target's ID stays empty, which leads to all mail.
        if (summary.space) spaceID = summary.space->id;
        return NotificationPost{.identifier = NotificationIdentifier::summary(key),
                                .groupID = key,
                                .title = std::move(text.title),
                                .body = std::move(text.body),
                                .target = {NotificationTarget::Space{std::move(spaceID)}},
                                .presentation = quietly ? NotificationPost::Presentation::quiet
                                                        : NotificationPost::Presentation::alert,
                                .playsSound = !quietly && input_.settings.playsSound};
    }

    // A later decision about one notification replaces the earlier and moves to the end.
    void add(NotificationPost post) {
        // Stages 1 and 2 post summaries quietly and stage 3 with an alert, so a summary that
        // shrinks and gains a thread in one pass ends as one alerting post.
        std::erase_if(posts_, [&](const NotificationPost& earlier) { return earlier.identifier == post.identifier; });
        posts_.push_back(std::move(post));
    }

    // Stage 4: each floor trails the newest date seen (never past now) by the floor lag, so that
    // mail synced late, or out of date order, still counts as new for a while.
    void advanceFloors() {
        std::map<std::string, Timestamp> latest;
        for (const auto& [ref, seen] : threads_) {
            // Capping at now keeps a message dated in the future from lifting the floor past the
            // present and silencing the mail that follows.
            const Timestamp capped = std::min(input_.now, seen->lastDate);
            auto [entry, inserted] = latest.try_emplace(ref.accountID, capped);
            if (!inserted) entry->second = std::max(entry->second, capped);
        }
        for (const auto& [account, time] : latest) {
            const auto floor = ledger_.floors.find(account);
            // A damaged date within the lag of the earliest time there is can raise no floor, and
            // subtracting from it would overflow.
            if (floor == ledger_.floors.end() ||
                time.milliseconds < std::numeric_limits<std::int64_t>::min() + NotificationPolicy::floorLag) {
                continue;
            }
            const Timestamp lagged{time.milliseconds - NotificationPolicy::floorLag};
            // A floor only rises. With now at 1000, dates 900 and 5000, and a lag of 100 for
            // example, the newest capped date is 1000 and the floor becomes 900, unless it is
            // already higher.
            if (floor->second < lagged) floor->second = lagged;
        }
        // Must follow the raising of the floors. A decision at or below its floor is no longer
        // needed, because stage 3 turns away the same dates by the floor alone; dropping it keeps
        // the ledger from growing without end.
        std::erase_if(ledger_.decided, [&](const auto& entry) {
            const auto floor = ledger_.floors.find(entry.first.accountID);
            return floor == ledger_.floors.end() || !(floor->second < entry.second);
        });
    }

    const Input& input_;
    // A working copy: the caller's ledger stays untouched, and the edited one leaves through the
    // plan.
    NotificationLedger ledger_;
    std::vector<std::string> withdrawals_;
    std::vector<NotificationPost> posts_;
    std::int64_t suppressed_ = 0;
    std::vector<ThreadRef> awaitingSummary_;
    std::map<ThreadRef, const NotifiableThread*> threads_;  // a later duplicate wins
    bool delivers_ = false;
    // Accounts that had no floor when this pass began; their mail is decided but not posted.
    std::set<std::string> newAccounts_;
};

// The temporary lives only for this expression, so its reference and pointers into the input do
// not outlast the call.
NotificationPlan NotificationPlanner::plan(const Input& input, const NotificationLedger& ledger) {
    return Planning(input, ledger).run();
}

}  // namespace velmo
