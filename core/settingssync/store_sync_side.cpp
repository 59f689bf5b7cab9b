/*
 * Presents the mail database to sync as entries of key and text, and writes merged entries back.
 * Reading and applying both parse the document name, then find the account through a map from
 * entry key to account id that the constructor fills once. Applying returns false when the
 * document, its account or something the entry needs is not here, and true when the entry is
 * settled, even if it was passed over as unreadable. An entry without a value is a removal.
 */
#include "core/settingssync/store_sync_side.hpp"

#include <utility>

#include "core/queries/inbox_label_hand_over.hpp"
#include "core/queries/restacking.hpp"
#include "core/queries/stack_overrides.hpp"
#include "core/settingssync/detail/settings_sync_logger.hpp"
#include "core/settingssync/detail/store_sync_statements.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/snooze_payload.hpp"
#include "core/settingssync/space_payload.hpp"
#include "core/store/assist_memory_record.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_exception.hpp"
#include "core/store/stack.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kStoreSyncAccounts = R"sql(
SELECT id, email FROM account
)sql";
constexpr std::string_view kStoreSyncSenders = R"sql(
SELECT email, stack FROM sender_override
)sql";
constexpr std::string_view kStoreSyncExceptions = R"sql(
SELECT thread_id, space_id FROM space_exception WHERE account_id = :accountID
)sql";
constexpr std::string_view kStoreSyncSnoozes = R"sql(
SELECT * FROM snooze WHERE account_id = :accountID
)sql";
constexpr std::string_view kStoreSyncThreads = R"sql(
SELECT thread_id, stack FROM thread_stack_override WHERE account_id = :accountID
)sql";
constexpr std::string_view kStoreSyncAccountLabels = R"sql(
SELECT id FROM label WHERE account_id = :accountID
)sql";
constexpr std::string_view kStoreSyncSpaceExists = R"sql(
SELECT EXISTS (SELECT 1 FROM space WHERE id = :id)
)sql";

// The single key of a notes document; entries under another key are passed over.
constexpr std::string_view kStoreSyncNoteKey = "note";

const Logger& storeSyncLog() { return detail::settingsSyncLogger(); }

// Exactly one of the three raw texts.
std::optional<Stack> storeSyncStack(const std::string& text) { return fromRaw<Stack>(text); }

// Used both when reading and when applying a note, so the two sides agree on which bodies count as
// no note.
bool storeSyncBlank(std::string_view text) { return trimWhitespaceAndNewlines(text).empty(); }

// The first column becomes the key and the second the value; if a key repeats, the first row wins.
std::map<std::string, std::string> storeSyncPairs(Connection& db, std::string_view sql, const SqlArguments& arguments) {
    std::map<std::string, std::string> values;
    db.forEachRow(sql, arguments, [&values](const Row& row) { values.emplace(row.text(0), row.text(1)); });
    return values;
}

std::map<std::string, std::string> storeSyncSpaces(Connection& db) {
    const std::map<std::string, std::string> colours = MailSpace::iconColors(db);
    std::map<std::string, std::string> values;
    for (const SpaceDefinition& definition : SpaceDefinition::fetchAll(db)) {
        SpacePayload payload{.n = definition.space.name, .i = definition.space.icon, .o = definition.space.sortOrder, .r = {}, .c = std::nullopt};
        for (const SpaceRule& rule : definition.rules) payload.r.push_back({std::string(rawValue(rule.kind)), rule.value});
        // Without this, the same rules read in another order would encode to other text and look
        // like a change.
        payload.sortRules();
        // Colours are read apart from the definitions; a space without one leaves "c" out.
        if (const auto colour = colours.find(definition.space.id); colour != colours.end()) payload.c = colour->second;
        values.emplace(definition.space.id, payload.encoded());
    }
    return values;
}

}  // namespace

// An empty icon is accepted as it is and does not bring in the fallback.
bool SyncSpaceIcons::accepts(std::string_view icon) const { return icon.empty() || names.contains(icon); }

StoreSyncSide::StoreSyncSide(Connection& db, SystemLabels labels, const SyncSpaceIcons& icons, std::int64_t now)
    : db_(db), labels_(std::move(labels)), icons_(icons), now_(now) {
    db_.forEachRow(kStoreSyncAccounts, {}, [this](const Row& row) {
        // Should two rows give the same entry key, the account read first keeps it.
        accounts_.try_emplace(SettingsSyncKey::entryKey(row.text(1)), row.text(0));
    });
}

// Names the shared documents even when they have no content, and five more for each account: two
// accounts give 2 + 2 * 5 = 12 names.
std::vector<std::string> StoreSyncSide::documentNames() {
    std::vector<std::string> names{"spaces", "senders"};
    for (const auto& [hash, id] : accounts_) {
        for (const StoreSyncKind kind : {StoreSyncKind::exceptions, StoreSyncKind::labels, StoreSyncKind::snoozes,
                                         StoreSyncKind::threads, StoreSyncKind::notes}) {
            names.push_back(StoreSyncName{.kind = kind, .account = hash}.name());
        }
    }
    return names;
}

// None when no account here has this key, as when only another device has that account.
std::optional<std::string> StoreSyncSide::accountOf(const StoreSyncName& name) const {
    const auto found = accounts_.find(name.account);
    if (found == accounts_.end()) return std::nullopt;
    return found->second;
}

// An unknown document, an account that is not here and a document without content all give the
// same empty map.
std::map<std::string, std::string> StoreSyncSide::localValues(const std::string& document) {
    const auto name = StoreSyncName::parse(document);
    if (!name) return {};
    if (name->kind == StoreSyncKind::spaces) return storeSyncSpaces(db_);
    if (name->kind == StoreSyncKind::senders) return storeSyncPairs(db_, kStoreSyncSenders, {});
    const auto accountID = accountOf(*name);
    if (!accountID) return {};
    const SqlArguments byAccount{{":accountID", *accountID}};
    std::map<std::string, std::string> values;
    switch (name->kind) {
        case StoreSyncKind::exceptions:
            db_.forEachRow(kStoreSyncExceptions, byAccount,
                           [&values](const Row& row) { values.emplace(row.text(0) + " " + row.text(1), "1"); });
            break;
        case StoreSyncKind::labels:
            // Without a hand-over for the account the document simply has no entries.
            if (const auto handOver = InboxLabelHandOver::read(db_, *accountID)) {
                for (const auto& [label, stack] : handOver->labels) values.emplace(label, rawValue(stack));
            }
            break;
        case StoreSyncKind::snoozes:
            for (const SnoozeRecord& snooze : MailRecords::fetchAll<SnoozeRecord>(db_, kStoreSyncSnoozes, byAccount)) {
                // A snooze without restore labels passes that on, so its text has no "l", which
                // differs from an empty list.
                values.emplace(snooze.threadID,
                               SnoozePayload{.w = snooze.wakeAt.milliseconds, .l = snooze.restoreLabelIDs}.encoded());
            }
            break;
        case StoreSyncKind::threads:
            values = storeSyncPairs(db_, kStoreSyncThreads, byAccount);
            break;
        case StoreSyncKind::notes:
            // A blank body is how a note deleted elsewhere stays here with its tags and tone.
            if (const auto note = MailRecords::fetchByKey<WorkspaceMemoryRecord>(db_, {*accountID});
                note && !storeSyncBlank(note->body)) {
                values.emplace(kStoreSyncNoteKey, note->body);
            }
            break;
        // Both were answered before the switch; they are listed so that it names each kind.
        case StoreSyncKind::spaces:
        case StoreSyncKind::senders:
            break;
    }
    return values;
}

bool StoreSyncSide::apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) {
    const auto name = StoreSyncName::parse(document);
    if (!name) return false;
    if (name->kind == StoreSyncKind::spaces) return applySpace(value, entry);
    if (name->kind == StoreSyncKind::senders) return applySender(value, entry);
    const auto accountID = accountOf(*name);
    // The entry belongs to an account that is not on this computer, so there is nothing to write
    // it to.
    if (!accountID) return false;
    switch (name->kind) {
        case StoreSyncKind::exceptions: return applyException(value, entry, *accountID);
        case StoreSyncKind::labels: return applyLabel(value, entry, *accountID);
        case StoreSyncKind::snoozes: return applySnooze(value, entry, *accountID);
        case StoreSyncKind::threads: return applyThread(value, entry, *accountID);
        case StoreSyncKind::notes: return applyNote(value, entry, *accountID);
        case StoreSyncKind::spaces:
        case StoreSyncKind::senders:
            break;
    }
    return false;
}

bool StoreSyncSide::applySpace(const std::optional<std::string>& value, const std::string& spaceID) {
    if (!value) {
        MailSpace::deleteSpace(db_, spaceID);
        return true;
    }
    const auto payload = SpacePayload::decoded(*value);
    // An unreadable text counts as settled and leaves the local space untouched; it must not pass
    // for a removal, which would delete the space.
    if (!payload) {
        storeSyncLog().info("Space %{private}s arrived unreadable and was left as it is", spaceID);
        return true;
    }
    std::string icon = payload->i;
    if (!icons_.accepts(icon)) {
        const auto existing = MailRecords::fetchByKey<MailSpace>(db_, {spaceID});
        // An icon unknown here leaves a space its present one. With "mail" and "label" known and
        // "label" as fallback, an unknown icon keeps "mail" on a space that shows it, and gives a
        // new space "label".
        icon = existing ? existing->icon : icons_.fallback;
        storeSyncLog().info("Space %{private}s arrived with icon %{private}s, which is no space icon here; it shows %{public}s",
                            spaceID, payload->i, icon);
    }
    std::vector<SpaceRule::Content> rules;
    for (const auto& pair : payload->r) {
        // Drops pairs of another length, with an empty value or of an unknown kind, and keeps the
        // rest: {"sender", ""} goes without costing the space its other rules.
        if (pair.size() != 2 || pair[1].empty()) continue;
        const auto kind = fromRaw<SpaceRuleKind>(pair[0]);
        if (kind) rules.push_back({.kind = *kind, .value = pair[1]});
    }
    // Upserts the row in place, so exceptions and members survive, replaces the rules by the
    // distinct non-empty normalised ones and rebuilds the space's members.
    const SpaceDefinition definition(MailSpace{.id = spaceID, .name = payload->n, .icon = icon, .sortOrder = payload->o}, rules);
    definition.save(db_);
    std::optional<std::string> colour = payload->c;
    // An empty colour is treated as none. The call below is made without a colour too, so that one
    // removed elsewhere does not linger here.
    if (colour && colour->empty()) colour.reset();
    MailSpace::setIconColor(db_, colour, spaceID);
    return true;
}

bool StoreSyncSide::applySender(const std::optional<std::string>& value, const std::string& email) {
    std::optional<Stack> stack;
    if (value) {
        stack = storeSyncStack(*value);
        // Returning here keeps unreadable text apart from a removal: past this point an empty
        // `stack` means that the override is lifted.
        if (!stack) return true;
    }
    // Stores the address trimmed and lowercased and re-sorts that sender's inbox threads.
    setSenderStackOverride(db_, email, stack, Timestamp{now_}, labels_);
    return true;
}

bool StoreSyncSide::applyException(const std::optional<std::string>& value, const std::string& entry,
                                   const std::string& accountID) {
    const auto space = entry.find(' ');
    // For "t1 s9" the blank is at 2, which gives thread "t1" and space "s9". Texts with no blank,
    // or with nothing before or after the first one, name no pair and are passed over.
    if (space == std::string::npos || space == 0 || space + 1 == entry.size()) return true;
    const SpaceException exception{.accountID = accountID, .threadID = entry.substr(0, space), .spaceID = entry.substr(space + 1)};
    if (value) {
        // An exception needs its space, which may arrive later in the same round, so false reports
        // that it could not be applied yet. A removal skips this check, as it needs no space.
        if (db_.fetchInt64(kStoreSyncSpaceExists, {{":id", exception.spaceID}}).value_or(0) == 0) return false;
        exception.add(db_);
    } else {
        exception.remove(db_);
    }
    return true;
}

bool StoreSyncSide::applyLabel(const std::optional<std::string>& value, const std::string& name,
                               const std::string& accountID) {
    // Entries go by label name, while the stacks are stored by label id, so the name is looked up
    // among this account's labels first.
    const auto labelID = fetchTextInOrder(db_, detail::kStoreSyncUserLabel, {accountID, name});
    // With no such label, a removal has nothing left to do and is settled, while a stack to set
    // has nowhere to go and gives false.
    if (!labelID) return !value;
    std::optional<Stack> stack;
    if (value) {
        stack = storeSyncStack(*value);
        // A text that is no stack leaves the label as it is; passing on the empty `stack` would
        // take its stack away.
        if (!stack) return true;
    }
    setInboxLabelStacks(db_, accountID, {{*labelID, stack}}, labels_);
    return true;
}

bool StoreSyncSide::applySnooze(const std::optional<std::string>& value, const std::string& threadID,
                                const std::string& accountID) {
    if (!value) {
        // Removes the snooze row and nothing else; the restore labels are not moved here.
        MailRecords::deleteByKey<SnoozeRecord>(db_, {accountID, threadID});
        return true;
    }
    auto payload = SnoozePayload::decoded(*value);
    // The local snooze, if there is one, stays when the text cannot be read.
    if (!payload) {
        storeSyncLog().info("A snooze of account %{public}s arrived unreadable and was left as it is", accountID);
        return true;
    }
    if (payload->l) {
        // Waking moves these labels in Gmail, so only the account's own labels are kept.
        std::set<std::string> known{labels_.inbox, labels_.unread, labels_.sent, labels_.trash};
        // This system label is optional, so it is added only when set.
        if (labels_.important) known.insert(*labels_.important);
        for (const auto& [id, category] : labels_.categories) known.insert(id);
        db_.forEachRow(kStoreSyncAccountLabels, {{":accountID", accountID}}, [&known](const Row& row) { known.insert(row.text(0)); });
        std::vector<std::string> kept;
        for (auto& id : *payload->l) {
            // With L1 known and L9 not, {L1, L9} becomes {L1}. An id is moved only in this branch,
            // so the log line below still has its text.
            if (known.contains(id)) {
                kept.push_back(std::move(id));
            } else {
                storeSyncLog().info("A snooze of account %{public}s named label %{private}s, which the account lacks; it was left out",
                                    accountID, id);
            }
        }
        // If no label is left, the list is empty but present, which is not the same as a snooze
        // that came without one.
        payload->l = std::move(kept);
    }
    // The row goes by account and thread, so a snooze arriving for a thread that has one replaces
    // its wake time and labels.
    MailRecords::upsert(db_, SnoozeRecord{.accountID = accountID, .threadID = threadID, .wakeAt = Timestamp{payload->w},
                                          .restoreLabelIDs = std::move(payload->l)});
    return true;
}

bool StoreSyncSide::applyThread(const std::optional<std::string>& value, const std::string& threadID,
                                const std::string& accountID) {
    std::optional<Stack> stack;
    if (value) {
        stack = storeSyncStack(*value);
        // As with senders, unreadable text must not reach the call below, where an empty `stack`
        // lifts the override.
        if (!stack) return true;
    }
    // Decides the thread's stack again from its stored signals, or from the override alone when
    // none are stored; a thread with neither keeps its stack.
    setThreadStackOverride(db_, accountID, threadID, stack, Timestamp{now_}, labels_);
    return true;
}

bool StoreSyncSide::applyNote(const std::optional<std::string>& value, const std::string& entry,
                              const std::string& accountID) {
    if (entry != kStoreSyncNoteKey) return true;
    // A removal and a blank text both become an empty body, which localValues() then reports as no
    // entry, so the deletion reads back as one.
    const std::string body = value && !storeSyncBlank(*value) ? *value : std::string();
    auto note = MailRecords::fetchByKey<WorkspaceMemoryRecord>(db_, {accountID});
    if (!note) {
        // With neither a note here nor text to store, no row is made.
        if (body.empty()) return true;
        note = WorkspaceMemoryRecord{.accountID = accountID, .body = {}, .updatedAt = {}, .tags = std::nullopt, .tone = std::nullopt};
    }
    // Only the body travels: the tags and tone written on this computer stay.
    note->body = body;
    // Takes the time handed to the constructor, so the rows written by one instance share it.
    note->updatedAt = Timestamp{now_};
    MailRecords::upsert(db_, *note);
    return true;
}

}  // namespace velmo
