/*
 * Works out which spaces a thread belongs to and writes only the difference to thread_space, along
 * two paths. The per-thread path reads the thread, its label names and its exceptions, lets
 * SpaceRules compute the wanted ids, then deletes and inserts what differs. The bulk path collects
 * wanted rows in the temporary table space_wanted, drops the excepted ones and reconciles
 * thread_space with the rest. A change to matching in one path needs its counterpart in the other.
 * Adopting a label inserts a space and then runs the bulk path for it alone.
 */
#include "core/store/space_membership.hpp"

#include <algorithm>
#include <iterator>

#include "core/store/json_column.hpp"
#include "core/store/label_role.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/space_rules.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

// One thread in memory.

constexpr std::string_view kCurrentSpaces = R"sql(
SELECT space_id FROM thread_space WHERE account_id = :accountID AND thread_id = :threadID
)sql";

// The inner join means that a thread without its account row reads as no thread at all, and
// refresh then removes its memberships.
constexpr std::string_view kThreadWithAccount = R"sql(
SELECT thread.participants, thread.in_inbox, thread.stack, thread.last_date, thread.is_unread,
       account.email
FROM thread
JOIN account ON account.id = thread.account_id
WHERE thread.account_id = :accountID AND thread.id = :threadID
)sql";

// Rules compare label names, not ids. A thread_label row whose label is absent drops out of the
// join and contributes no name.
constexpr std::string_view kLabelNames = R"sql(
SELECT label.name
FROM thread_label
JOIN label ON label.account_id = thread_label.account_id AND label.id = thread_label.label_id
WHERE thread_label.account_id = :accountID AND thread_label.thread_id = :threadID
)sql";

constexpr std::string_view kExceptions = R"sql(
SELECT space_id FROM space_exception WHERE account_id = :accountID AND thread_id = :threadID
)sql";

constexpr std::string_view kDeleteMembership = R"sql(
DELETE FROM thread_space WHERE account_id = :accountID AND thread_id = :threadID AND space_id = :spaceID
)sql";

constexpr std::string_view kInsertMembership = R"sql(
INSERT OR IGNORE INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread)
VALUES (:accountID, :threadID, :spaceID, :inInbox, :stack, :lastDate, :isUnread)
)sql";

// Label changes.

constexpr std::string_view kLabelMattersToSpaces = R"sql(
SELECT EXISTS (
    SELECT 1 FROM label
    WHERE label.account_id = :accountID AND label.id = :labelID
      AND (EXISTS (SELECT 1 FROM space_rule WHERE space_rule.kind = 'label' AND space_rule.value = label.name)
           OR EXISTS (SELECT 1 FROM space WHERE :labelPrefix || space.name = label.name))
)
)sql";

// Goes from the label id to its name and from there to the space: adding "Spaces/Work" deletes the
// thread's exception for the space named "Work". The comparison is exact, so "spaces/work" deletes
// nothing.
constexpr std::string_view kDeleteExceptionOfBackedSpace = R"sql(
DELETE FROM space_exception
WHERE account_id = :accountID AND thread_id = :threadID
  AND space_id IN (SELECT space.id FROM label
                   JOIN space ON label.name = :labelPrefix || space.name
                   WHERE label.account_id = :accountID AND label.id = :labelID)
)sql";

// Whole spaces in SQL. A scoped run appends its filter (bound to :spaceID) where the step says.

constexpr std::string_view kPrepareWanted = R"sql(
CREATE TEMP TABLE IF NOT EXISTS space_wanted (
    account_id TEXT NOT NULL,
    thread_id TEXT NOT NULL,
    space_id TEXT NOT NULL,
    PRIMARY KEY (account_id, thread_id, space_id)
) WITHOUT ROWID;
DELETE FROM temp.space_wanted;
)sql";

// Stops inside the WHERE clause, so that a scoped run can append its AND. Rules of other kinds are
// left out here and so start no step.
constexpr std::string_view kRuleKinds = R"sql(
SELECT DISTINCT kind FROM space_rule
WHERE kind IN ('account', 'label', 'sender', 'domain'))sql";

// Folds only the account's address; rule.value is compared as stored and therefore has to be in
// lower case already. One rule wants every thread of the matching account.
constexpr std::string_view kWantAccountRules = R"sql(
INSERT OR IGNORE INTO temp.space_wanted (account_id, thread_id, space_id)
SELECT thread.account_id, thread.id, rule.space_id
FROM space_rule AS rule
JOIN account ON lowercased(account.email) = rule.value
JOIN thread ON thread.account_id = account.id
WHERE rule.kind = 'account')sql";

// Label names match exactly, case included: a rule for "Travel" does not want threads labelled
// "travel". The name is looked up across accounts, since a rule carries no account.
constexpr std::string_view kWantLabelRules = R"sql(
INSERT OR IGNORE INTO temp.space_wanted (account_id, thread_id, space_id)
SELECT thread_label.account_id, thread_label.thread_id, rule.space_id
FROM space_rule AS rule
JOIN label ON label.name = rule.value
JOIN thread_label ON thread_label.account_id = label.account_id AND thread_label.label_id = label.id
WHERE rule.kind = 'label')sql";

// Ends in a join condition instead of a WHERE, so the appended filter extends that condition. The
// label's role plays no part here.
constexpr std::string_view kWantSpaceLabels = R"sql(
INSERT OR IGNORE INTO temp.space_wanted (account_id, thread_id, space_id)
SELECT thread_label.account_id, thread_label.thread_id, space.id
FROM space
JOIN label ON label.name = :labelPrefix || space.name
JOIN thread_label ON thread_label.account_id = label.account_id AND thread_label.label_id = label.id)sql";

// The participants as the in-memory rules see them: a value that does not decode as a list of
// addresses (objects with a text "email" and, if any, a text or null "name") counts as none, and
// the account's own address is left out.
constexpr std::string_view kWantParticipantRulesHead = R"sql(
INSERT OR IGNORE INTO temp.space_wanted (account_id, thread_id, space_id)
SELECT participant.account_id, participant.thread_id, rule.space_id
FROM (
    SELECT thread.account_id AS account_id, thread.id AS thread_id,
           lowercased(json_extract(entry.value, '$.email')) AS address
    FROM thread
    JOIN account ON account.id = thread.account_id
    JOIN json_each(CASE WHEN json_valid(thread.participants) THEN
                       CASE WHEN json_type(thread.participants) = 'array' AND NOT EXISTS (
                                SELECT 1 FROM json_each(thread.participants) AS element
                                WHERE CASE WHEN element.type = 'object' THEN
                                               json_type(element.value, '$.email') IS NOT 'text'
                                               OR coalesce(json_type(element.value, '$.name'), 'null')
                                                  NOT IN ('null', 'text')
                                           ELSE 1 END)
                            THEN thread.participants ELSE '[]' END
                   ELSE '[]' END) AS entry
    WHERE lowercased(json_extract(entry.value, '$.email')) IS NOT lowercased(account.email)
) AS participant
JOIN space_rule AS rule ON rule.kind IN ('sender', 'domain'))sql";

// A domain is everything after the first "@"; a subdomain ends in "." and the value inside it.
constexpr std::string_view kWantParticipantRulesTail = R"sql(
WHERE (rule.kind = 'sender' AND participant.address = rule.value)
   OR (rule.kind = 'domain' AND rule.value <> '' AND instr(participant.address, '@') > 0
       AND (substr(participant.address, instr(participant.address, '@') + 1) = rule.value
            OR (substr(participant.address, -length(rule.value) - 1) = '.' || rule.value
                AND length(participant.address) - instr(participant.address, '@') > length(rule.value))))
)sql";

// Has to run after the last step that adds wanted rows, because an exception outranks whichever
// rule or label asked for the space.
constexpr std::string_view kDropExceptedWanted = R"sql(
DELETE FROM temp.space_wanted
WHERE EXISTS (SELECT 1 FROM space_exception AS exception
              WHERE exception.account_id = space_wanted.account_id
                AND exception.thread_id = space_wanted.thread_id
                AND exception.space_id = space_wanted.space_id)
)sql";

// A scoped run must append its filter: space_wanted then holds rows of one space only, and without
// the filter the memberships of the other spaces would look unwanted and be deleted.
constexpr std::string_view kDeleteUnwanted = R"sql(
DELETE FROM thread_space
WHERE NOT EXISTS (SELECT 1 FROM temp.space_wanted AS wanted
                  WHERE wanted.account_id = thread_space.account_id
                    AND wanted.thread_id = thread_space.thread_id
                    AND wanted.space_id = thread_space.space_id))sql";

// Needs no scope filter, since the wanted rows are already limited to the scope. The join to
// thread supplies the copied columns and drops wanted rows whose thread does not exist, such as
// those from a leftover thread_label row.
constexpr std::string_view kInsertWanted = R"sql(
INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread)
SELECT wanted.account_id, wanted.thread_id, wanted.space_id,
       thread.in_inbox, thread.stack, thread.last_date, thread.is_unread
FROM temp.space_wanted AS wanted
JOIN thread ON thread.account_id = wanted.account_id AND thread.id = wanted.thread_id
WHERE NOT EXISTS (SELECT 1 FROM thread_space AS kept
                  WHERE kept.account_id = wanted.account_id
                    AND kept.thread_id = wanted.thread_id
                    AND kept.space_id = wanted.space_id)
)sql";

constexpr std::string_view kClearWanted = "DELETE FROM temp.space_wanted";

// Each filter names the column as its own statement qualifies it. They begin with a line break
// because the statements they extend end without one, and the words would otherwise run together.
constexpr std::string_view kSpaceFilter = "\n  AND space_id = :spaceID";
constexpr std::string_view kRuleFilter = "\n  AND rule.space_id = :spaceID";
constexpr std::string_view kLabelSpaceFilter = "\n  AND space.id = :spaceID";
constexpr std::string_view kMembershipFilter = "\n  AND thread_space.space_id = :spaceID";

// Adopting label spaces.

constexpr std::string_view kLabelSpaceNames = R"sql(
SELECT DISTINCT substr(name, :nameStart) AS space_name FROM label
WHERE role = :role AND substr(name, 1, :prefixLength) = :labelPrefix)sql";
constexpr std::string_view kAccountFilter = "\n  AND account_id = :accountID";
constexpr std::string_view kByName = "\nORDER BY space_name";

// Ignores case, unlike the label match above: an existing space "TRAVEL" keeps "Travel" from being
// adopted beside it.
constexpr std::string_view kSpaceNamedAlike = R"sql(
SELECT EXISTS (SELECT 1 FROM space WHERE lowercased(name) = lowercased(:name))
)sql";

// Puts the filter between base and tail. The participant statement depends on this: its head ends
// in a join condition that the filter extends, and its tail opens the WHERE clause.
std::string statement(std::string_view base, const std::optional<std::string>& spaceID, std::string_view filter,
                      std::string_view tail = {}) {
    std::string text(base);
    if (spaceID) text += filter;
    text += tail;
    return text;
}

// Adds :spaceID under the same condition as statement() adds the filter, so the bound names match
// the names in the text. Use the two with the same spaceID.
SqlArguments scopedArguments(const std::optional<std::string>& spaceID, SqlArguments arguments = {}) {
    if (spaceID) arguments.emplace_back(":spaceID", *spaceID);
    return arguments;
}

// Reads the first column as text. The set drops duplicates and gives the sorted order that
// set_difference in refresh relies on.
std::set<std::string> texts(Connection& db, std::string_view sql, const SqlArguments& arguments) {
    std::set<std::string> values;
    db.forEachRow(sql, arguments, [&](const Row& row) { values.insert(row.text(0)); });
    return values;
}

bool exists(Connection& db, std::string_view sql, const SqlArguments& arguments) {
    return db.fetchInt64(sql, arguments).value_or(0) != 0;
}

// What the thread's rows copy from the thread, kept in the column form read.
struct ThreadRow {
    SpaceThreadFacts facts;
    SqlValue inInbox, stack, lastDate, isUnread;
};

// Empty when the thread or its account is not there. The label names stay empty here; refresh
// fills them in.
std::optional<ThreadRow> threadRow(Connection& db, std::string_view accountID, std::string_view threadID) {
    return db.fetchOne(kThreadWithAccount, {{":accountID", accountID}, {":threadID", threadID}}, [](const Row& row) {
        ThreadRow thread{.facts = {.accountEmail = row.text("email"), .participants = {}, .labelNames = {}},
                         .inInbox = row.value(row.index("in_inbox")),
                         .stack = row.value(row.index("stack")),
                         .lastDate = row.value(row.index("last_date")),
                         .isUnread = row.value(row.index("is_unread"))};
        // Participants that are null or do not decode count as an empty list, so such a thread can
        // still be wanted through its account or labels.
        for (auto& address :
             decodeAddressListColumn(row.optionalText("participants")).value_or(std::vector<MailAddress>{})) {
            thread.facts.participants.push_back(std::move(address.email));
        }
        return thread;
    });
}

// Computes the wanted set and applies only the difference. With current {stale, work} and wanted
// {trips, work}, "stale" is deleted, "trips" is inserted and the row for "work" is not written.
void refresh(Connection& db, std::string_view accountID, std::string_view threadID,
             const std::vector<SpaceDefinition>& definitions) {
    const SqlArguments thread{{":accountID", accountID}, {":threadID", threadID}};
    const std::set<std::string> current = texts(db, kCurrentSpaces, thread);
    // With no spaces defined nothing can be wanted, so the current rows go without the thread
    // being read.
    if (definitions.empty()) return SpaceMembership::removeMemberships(db, accountID, threadID, current);
    auto row = threadRow(db, accountID, threadID);
    if (!row) return SpaceMembership::removeMemberships(db, accountID, threadID, current);
    // A thread can carry several labels, so their names come from a query of their own; they must
    // be in place before SpaceRules reads the facts.
    row->facts.labelNames = texts(db, kLabelNames, thread);
    const std::set<std::string> wanted = SpaceRules::spaceIDs(row->facts, definitions, texts(db, kExceptions, thread));

    std::set<std::string> leaving;
    // Both ranges have to be sorted by the same order, which std::set guarantees.
    std::set_difference(current.begin(), current.end(), wanted.begin(), wanted.end(),
                        std::inserter(leaving, leaving.end()));
    SpaceMembership::removeMemberships(db, accountID, threadID, leaving);
    for (const auto& spaceID : wanted) {
        if (current.contains(spaceID)) continue;
        // Binds the column values as they were read from the thread, without decoding them, so the
        // copies equal their source.
        db.execute(kInsertMembership, {{":accountID", accountID},
                                       {":threadID", threadID},
                                       {":spaceID", spaceID},
                                       {":inInbox", row->inInbox},
                                       {":stack", row->stack},
                                       {":lastDate", row->lastDate},
                                       {":isUnread", row->isUnread}});
    }
}

}  // namespace

namespace SpaceMembership {

void refreshThread(Connection& db, std::string_view accountID, std::string_view threadID) {
    // Loads the definitions on each call; for many threads use the overload that takes a catalog.
    refresh(db, accountID, threadID, SpaceDefinition::fetchAll(db));
}

void refreshThread(Connection& db, std::string_view accountID, std::string_view threadID, const Catalog& catalog) {
    refresh(db, accountID, threadID, catalog.definitions);
}

void removeMemberships(Connection& db, std::string_view accountID, std::string_view threadID,
                       const std::set<std::string>& spaceIDs) {
    for (const auto& spaceID : spaceIDs) {
        db.execute(kDeleteMembership, {{":accountID", accountID}, {":threadID", threadID}, {":spaceID", spaceID}});
    }
}

void labelsChanged(Connection& db, std::string_view accountID, std::string_view threadID,
                   const std::set<std::string>& added, const std::set<std::string>& removed) {
    // Removed labels count as much as added ones, since losing a label can end a membership.
    std::set<std::string> changed = added;
    changed.insert(removed.begin(), removed.end());
    // Looks the names up by label id, so the label rows must still exist at this point; an id
    // without a row matches nothing.
    const bool matters = std::any_of(changed.begin(), changed.end(), [&](const std::string& labelID) {
        return exists(db, kLabelMattersToSpaces,
                      {{":accountID", accountID}, {":labelID", labelID}, {":labelPrefix", SpaceRules::labelPrefix}});
    });
    if (!matters) return;
    // Goes through the added labels only, and before the refresh: an exception still in the table
    // would keep the thread out of the space it has just been labelled for.
    for (const auto& labelID : added) {
        db.execute(kDeleteExceptionOfBackedSpace, {{":accountID", accountID},
                                                   {":threadID", threadID},
                                                   {":labelID", labelID},
                                                   {":labelPrefix", SpaceRules::labelPrefix}});
    }
    refreshThread(db, accountID, threadID);
}

std::vector<std::string> adoptLabelSpaces(Connection& db, const std::optional<std::string>& accountID) {
    std::string sql(kLabelSpaceNames);
    // SQLite's substr counts from 1, so the name starts one past the prefix: for "Spaces/" with 7
    // characters it starts at 8. The sizes are in bytes, which equal characters as long as the
    // prefix is ASCII.
    SqlArguments arguments{{":nameStart", static_cast<std::int64_t>(SpaceRules::labelPrefix.size() + 1)},
                           {":prefixLength", static_cast<std::int64_t>(SpaceRules::labelPrefix.size())},
                           {":labelPrefix", SpaceRules::labelPrefix},
                           {":role", rawValue(LabelRole::space)}};
    if (accountID) {
        sql += kAccountFilter;
        arguments.emplace_back(":accountID", *accountID);
    }
    sql += kByName;
    // Collects the names before the loop starts inserting. DISTINCT folds equal names from several
    // accounts into one.
    const std::vector<std::string> names = db.fetchAll(sql, arguments, [](const Row& row) { return row.text(0); });

    std::vector<std::string> adopted;
    for (const auto& name : names) {
        const std::string_view trimmed = trimSpacesAndTabs(name);
        // Trimming can only shorten, so a differing size means blanks at an end. The empty case is
        // a label that is the bare prefix.
        if (trimmed.empty() || trimmed.size() != name.size()) continue;
        // Asked anew for each name, so that a space made earlier in this loop counts too: of
        // "Work" and "work" the first in order is adopted and the second skipped.
        if (exists(db, kSpaceNamedAlike, {{":name", name}})) continue;

        std::string id = MailSpace::unusedID(db, lowercased(name));
        MailRecords::insert(db, MailSpace{.id = id, .name = name, .icon = "", .sortOrder = MailSpace::nextSortOrder(db)});
        // The space row has to be in the table first, because the recomputation finds the labelled
        // threads by joining on its name. It covers the threads of all accounts, even when the
        // adoption was limited to one.
        recomputeSpaceMembership(db, id);
        adopted.push_back(std::move(id));
    }
    return adopted;
}

}  // namespace SpaceMembership

// Gathers, drops, deletes, inserts, in that order. Rows already right are touched by neither the
// delete nor the insert, so a second run in a row writes nothing to thread_space.
void recomputeSpaceMembership(Connection& db, const std::optional<std::string>& spaceID) {
    // Empties the table as well as creating it, since it outlives a single run on this connection
    // and leftover rows would count as wanted.
    db.execute(kPrepareWanted);
    // The kinds in use within the scope; a kind without rules lets its step be skipped, which
    // spares the walk over the participants in particular.
    const std::set<std::string> kinds =
        texts(db, statement(kRuleKinds, spaceID, kSpaceFilter), scopedArguments(spaceID));
    const auto has = [&](SpaceRuleKind kind) { return kinds.contains(std::string(rawValue(kind))); };

    if (has(SpaceRuleKind::account)) {
        db.execute(statement(kWantAccountRules, spaceID, kRuleFilter), scopedArguments(spaceID));
    }
    if (has(SpaceRuleKind::label)) {
        db.execute(statement(kWantLabelRules, spaceID, kRuleFilter), scopedArguments(spaceID));
    }
    // Runs without looking at the kinds, because a space's own label grants membership even where
    // the space has no rules.
    db.execute(statement(kWantSpaceLabels, spaceID, kLabelSpaceFilter),
               scopedArguments(spaceID, {{":labelPrefix", SpaceRules::labelPrefix}}));
    // One statement serves both kinds, so either of them is enough to run it, and it runs once
    // when both occur.
    if (has(SpaceRuleKind::sender) || has(SpaceRuleKind::domain)) {
        db.execute(statement(kWantParticipantRulesHead, spaceID, kRuleFilter, kWantParticipantRulesTail),
                   scopedArguments(spaceID));
    }
    db.execute(kDropExceptedWanted, {});
    db.execute(statement(kDeleteUnwanted, spaceID, kMembershipFilter), scopedArguments(spaceID));
    db.execute(kInsertWanted, {});
    db.execute(kClearWanted, {});
}

}  // namespace velmo
