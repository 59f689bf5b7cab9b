/*
 * Applies a label patch to the database and builds the patch that undoes it. LabelPatch::apply
 * feeds each entry to a LabelPatchRun, whose methods read the current rows first, skip what would
 * change nothing, write the rest and record the opposite change in one shared inverse. Along the
 * way the run collects the touched labels and a flag for space membership, and finish does that
 * derived work once at the end. The code opens no transaction of its own, so a thrown error leaves
 * earlier writes for the caller to roll back.
 */
#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/actions/detail/canonical_fields.hpp"
#include "core/actions/label_patch.hpp"
#include "core/queries/restacking.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/space_membership.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/thread_label.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// EXISTS yields one row holding 0 or 1 even when nothing matches, which is the form labelPatchAsks
// expects.
constexpr std::string_view kLabelPatchThreadExists = R"sql(
SELECT EXISTS (SELECT 1 FROM thread WHERE account_id = :accountID AND id = :threadID)
)sql";
constexpr std::string_view kLabelPatchMessageLabels = R"sql(
SELECT label_ids FROM message WHERE account_id = :accountID AND id = :messageID
)sql";
constexpr std::string_view kLabelPatchSetMessageLabels = R"sql(
UPDATE message SET label_ids = :labelIDs WHERE account_id = :accountID AND id = :messageID
)sql";
constexpr std::string_view kLabelPatchInboxStack = R"sql(
SELECT stack FROM inbox_label WHERE account_id = :accountID AND label_id = :labelID
)sql";
// Tied to the label kind, so a rule of another kind with the same value is neither found here nor
// deleted by the next statement.
constexpr std::string_view kLabelPatchRuleExists = R"sql(
SELECT EXISTS (SELECT 1 FROM space_rule WHERE space_id = :spaceID AND kind = 'label' AND value = :value)
)sql";
constexpr std::string_view kLabelPatchDeleteRule = R"sql(
DELETE FROM space_rule WHERE space_id = :spaceID AND kind = 'label' AND value = :value
)sql";
constexpr std::string_view kLabelPatchSpaceExists = R"sql(
SELECT EXISTS (SELECT 1 FROM space WHERE id = :spaceID)
)sql";

// Compares by canonical text, so an id held in another Unicode spelling still counts as held.
bool labelPatchListHolds(const std::vector<std::string>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&id](const std::string& held) { return detail::sameText(held, id); });
}

bool labelPatchAsks(Connection& db, std::string_view sql, const SqlArguments& arguments) {
    // No result at all is read as a no.
    return db.fetchInt64(sql, arguments).value_or(0) != 0;
}

// One application's running state: the inverse being built, the labels whose threads must be
// derived again, and whether space membership must be recomputed.
class LabelPatchRun {
public:
    // The account id is copied into the run, while the connection is only referenced and must
    // outlive it.
    LabelPatchRun(Connection& db, std::string_view accountID) : db_(db), accountID_(accountID) {}

    void restoreLabel(const MailLabel& label) {
        // A label that is already there stays as it is, even if its name differs from the one in
        // the patch.
        if (MailLabel::fetchOne(db_, accountID_, label.id)) return;
        MailRecords::insert(db_, label);
        // Recorded only after a real insert, so undoing cannot delete a label that existed before.
        inverse_.removeLabelIDs.push_back(label.id);
        touch(label.id);
        recompute_ = true;
    }

    void rename(const std::string& labelID, const std::string& name) {
        std::optional<MailLabel> label = MailLabel::fetchOne(db_, accountID_, labelID);
        // Names that differ only in Unicode spelling count as the same, so neither a write nor an
        // inverse entry follows.
        if (!label || detail::sameText(label->name, name)) return;
        // The old name has to be saved before the next line overwrites it.
        inverse_.names.insert_or_assign(labelID, label->name);
        label->name = name;
        MailRecords::update(db_, *label);
        touch(labelID);
        recompute_ = true;
    }

    void changeThread(const ThreadLabelChange& change) {
        const SqlArguments thread{{":accountID", accountID_}, {":threadID", change.threadID}};
        // A thread that is gone is skipped, so no label rows are inserted for it.
        if (!labelPatchAsks(db_, kLabelPatchThreadExists, thread)) return;
        // Held labels by their composed form, each to the id as stored, so a removal deletes the
        // stored row and its undo puts back the same text.
        std::unordered_map<std::string, std::string> held;
        for (std::string& id : ThreadLabel::labelIDs(db_, accountID_, change.threadID)) {
            // The key must be made before the id is moved into the map in the next line.
            std::string key = detail::composed(id);
            held.emplace(std::move(key), std::move(id));
        }
        std::vector<std::string> added;
        std::vector<std::string> removed;
        // Both lists are checked against the labels held before any write. An id named in both is
        // therefore removed if it was held and added if it was not.
        for (const std::string& id : change.add) {
            if (!held.contains(detail::composed(id))) added.push_back(id);
        }
        for (const std::string& id : change.remove) {
            const auto found = held.find(detail::composed(id));
            if (found != held.end()) removed.push_back(found->second);
        }
        // Without an effective change there is no inverse entry, and no label is marked for
        // restacking.
        if (added.empty() && removed.empty()) return;

        for (const std::string& id : added) {
            MailRecords::insert(db_, ThreadLabel{.accountID = accountID_, .threadID = change.threadID, .labelID = id});
        }
        for (const std::string& id : removed) {
            MailRecords::deleteByKey<ThreadLabel>(db_, {accountID_, change.threadID, id});
        }
        // The lists swap places: what was removed is to be added again, and what was added is to
        // be removed.
        inverse_.threads.push_back(ThreadLabelChange{.threadID = change.threadID, .add = removed, .remove = added});
        const std::set<std::string> addedSet(added.begin(), added.end());
        const std::set<std::string> removedSet(removed.begin(), removed.end());
        // Membership is updated for this one thread here, which is why recompute_ is not set.
        SpaceMembership::labelsChanged(db_, accountID_, change.threadID, addedSet, removedSet);
        touched_.insert(addedSet.begin(), addedSet.end());
        touched_.insert(removedSet.begin(), removedSet.end());
    }

    // Edits the label list kept in the message row itself. It marks no label as touched and asks
    // for no recomputation of spaces.
    void changeMessage(const MessageLabelChange& change) {
        const SqlArguments message{{":accountID", accountID_}, {":messageID", change.messageID}};
        const auto column = db_.fetchOne(kLabelPatchMessageLabels, message,
                                         [](const Row& row) { return row.optionalText(0); });
        // Empty here means that no row was found; a row whose column is NULL goes on with an inner
        // empty value.
        if (!column) return;
        // NULL and text that is not a list of strings both count as an empty list.
        const std::vector<std::string> current = decodeStringListColumn(*column).value_or(std::vector<std::string>{});

        std::vector<std::string> added;
        std::vector<std::string> removed;
        for (const std::string& id : change.add) {
            if (!labelPatchListHolds(current, id)) added.push_back(id);
        }
        for (const std::string& id : change.remove) {
            if (labelPatchListHolds(current, id)) removed.push_back(id);
        }
        // Returning before the write also leaves an unreadable column text untouched when the
        // patch adds nothing.
        if (added.empty() && removed.empty()) return;

        std::vector<std::string> next;
        // Kept ids stay in their order and new ones go to the end. With [A,B,C], adding C and D
        // and removing A gives [B,C,D], since C is already held.
        std::copy_if(current.begin(), current.end(), std::back_inserter(next),
                     [&removed](const std::string& id) { return !labelPatchListHolds(removed, id); });
        next.insert(next.end(), added.begin(), added.end());
        db_.execute(kLabelPatchSetMessageLabels, {{":labelIDs", encodeStringListColumn(next)},
                                                  {":accountID", accountID_},
                                                  {":messageID", change.messageID}});
        inverse_.messages.push_back(MessageLabelChange{.messageID = change.messageID, .add = removed, .remove = added});
    }

    void chooseInbox(const InboxChoice& choice) {
        const SqlArguments key{{":accountID", accountID_}, {":labelID", choice.labelID}};
        // The outer optional tells whether there is a row, the inner one whether its stack is
        // NULL.
        const std::optional<std::optional<std::string>> text =
            db_.fetchOne(kLabelPatchInboxStack, key, [](const Row& row) { return row.optionalText(0); });
        // A missing row, NULL or a text that names no stack all count as none.
        std::optional<Stack> current;
        if (text && *text) current = fromRaw<Stack>(**text);
        // Two absent stacks are equal, so asking for none leaves a row with an unknown stack text
        // in place.
        if (choice.stack == current) return;

        InboxLabelRecord::setStack(db_, accountID_, choice.labelID, choice.stack);
        inverse_.inbox.push_back(InboxChoice{.labelID = choice.labelID, .stack = current});
        // The stack of a label feeds its threads' derived state, so they must be restacked in
        // finish.
        touch(choice.labelID);
    }

    // Label rules match label names across accounts, so no label id is touched.
    void changeRule(const RuleChange& change) {
        // Each half is filled in only if it took effect, so the inverse may hold one without the
        // other.
        std::optional<std::string> removed;
        std::optional<std::string> added;
        if (change.remove) {
            const SqlArguments rule{{":spaceID", change.spaceID}, {":value", *change.remove}};
            if (labelPatchAsks(db_, kLabelPatchRuleExists, rule)) {
                db_.execute(kLabelPatchDeleteRule, rule);
                removed = change.remove;
            }
        }
        // The removal above has already run, so a change that removes and adds the same value
        // finds the rule gone and inserts it again.
        if (change.add && labelPatchAsks(db_, kLabelPatchSpaceExists, {{":spaceID", change.spaceID}}) &&
            !labelPatchAsks(db_, kLabelPatchRuleExists, {{":spaceID", change.spaceID}, {":value", *change.add}})) {
            const SpaceRule rule(change.spaceID, SpaceRuleKind::label, *change.add);
            MailRecords::insert(db_, rule);
            // The inverse names the value as stored (trimmed), so that undoing finds the row.
            added = rule.value;
        }
        if (!removed && !added) return;
        inverse_.rules.push_back(RuleChange{.spaceID = change.spaceID, .remove = added, .add = removed});
        recompute_ = true;
    }

    void removeLabel(const std::string& labelID) {
        std::optional<MailLabel> label = MailLabel::fetchOne(db_, accountID_, labelID);
        if (!label) return;
        MailRecords::deleteByKey<MailLabel>(db_, {label->accountID, label->id});
        // The whole row is kept, as the inverse must insert the label again and not just name it.
        inverse_.restoreLabels.push_back(*label);
        touch(labelID);
        recompute_ = true;
    }

    // Must be the last call on a run, because it moves the inverse out. Both steps wait until here
    // so that they see the final rows and run at most once per patch.
    LabelPatch finish(const SystemLabels& systemLabels) {
        // Passes no restriction to the recomputation, since label rules match names and a change
        // can reach threads that the patch does not list.
        if (recompute_) recomputeSpaceMembership(db_, std::nullopt);
        if (!touched_.empty()) restackInboxLabels(db_, accountID_, touched_, systemLabels);
        return std::move(inverse_);
    }

private:
    void touch(const std::string& labelID) { touched_.insert(labelID); }

    Connection& db_;
    std::string accountID_;
    LabelPatch inverse_;
    // A set, so a label touched by several entries is restacked once.
    std::set<std::string> touched_;
    // Set by changes to label rows and rules; thread, message and inbox changes leave it alone.
    bool recompute_ = false;
};

}  // namespace

LabelPatch LabelPatch::apply(Connection& db, std::string_view accountID, const SystemLabels& systemLabels) const {
    LabelPatchRun run(db, accountID);
    // Restoring comes first and removing last so that an inverse can be replayed in the same
    // order. If a patch renames L1 from A to B and then removes it, the inverse holds the row
    // named B and the name A: replaying inserts B, then renames it to A.
    for (const MailLabel& label : restoreLabels) run.restoreLabel(label);
    // A map iterates in ascending key order, byte order for the ids.
    for (const auto& [labelID, name] : names) run.rename(labelID, name);
    for (const ThreadLabelChange& change : threads) run.changeThread(change);
    for (const MessageLabelChange& change : messages) run.changeMessage(change);
    for (const InboxChoice& choice : inbox) run.chooseInbox(choice);
    for (const RuleChange& change : rules) run.changeRule(change);
    for (const std::string& labelID : removeLabelIDs) run.removeLabel(labelID);
    return run.finish(systemLabels);
}

}  // namespace velmo
