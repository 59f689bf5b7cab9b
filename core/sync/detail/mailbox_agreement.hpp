/*
 * Copies a fake Gmail mailbox into plain values and lists, as readable lines, where one account's
 * SQLite rows say something else. MailboxSnapshot::of has an overload for each fake, and both
 * yield the same shape, so the comparison does not depend on the source.
 * MailboxAgreement::differences then goes through labels, threads and messages, gathering lines in
 * one shared vector rather than stopping at the first mismatch. Id lists are compared before
 * details, so a thread or message without a row is reported once and its details are skipped. A
 * snapshot does not follow later changes to the fake; take a new one after them.
 */
#pragma once
// Whether a store holds what a Gmail mailbox holds, read from both sides: the mailbox as a plain
// value made from the fake's own records, the store through its tables. What the store derives
// (stack, spaces, inbox place) is decided again from the mailbox's facts by the pure rules, with
// the account's stored lookups (overrides, inbox labels, written-to addresses), so a sync that
// brought the wrong facts shows. Include only from tests.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/content/list_mail.hpp"
#include "core/content/mime_decoding.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/queries/restacking.hpp"
#include "core/rules/inbox_labels.hpp"
#include "core/rules/inbox_rule.hpp"
#include "core/rules/message_facts.hpp"
#include "core/rules/stack_facts.hpp"
#include "core/rules/stack_rules.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_rules.hpp"
#include "core/sync/mailbox_traits.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_mailbox.hpp"

namespace velmo::detail {

// One message as the mailbox holds it.
struct MailboxSnapshotMessage {
    std::string id;
    std::string threadID;
    std::vector<std::string> labelIDs;
    // Milliseconds, passed unchanged into Timestamp and compared as a bare number with the stored
    // date.
    std::int64_t date = 0;
    std::string from;  // header text
    std::string to;
    std::string subject;
    // No value means the snapshot makes no claim, and the stored text is not compared with it. An
    // empty string is a claim: the stored text must then be empty or NULL. The same holds for
    // html.
    std::optional<std::string> text;
    std::optional<std::string> html;
    // Its presence matters as well as its value: facts() hands the header to the list mail check
    // only when there is one.
    std::optional<std::string> listUnsubscribe;
    std::vector<std::string> fileNames;
};

// A whole mailbox: its label names by id and its messages by id.
struct MailboxSnapshot {
    std::string email;
    std::map<std::string, std::string> labels;
    // The map's order by id is relied on: the comparisons walk it to build id lists that are
    // matched against rows read with ORDER BY id.
    std::map<std::string, MailboxSnapshotMessage> messages;

    // Read from the in-memory Gmail's state in one critical section.
    static MailboxSnapshot of(const InMemoryGmail& gmail) {
        MailboxSnapshot snapshot{.email = gmail.email(), .labels = {}, .messages = {}};
        // Everything is copied out inside the callback, so the snapshot holds no reference into
        // the guarded state once withState returns.
        gmail.withState([&snapshot](const InMemoryGmail::State& state) {
            for (const auto& label : state.labels) snapshot.labels.emplace(label.id, label.name);
            for (const auto& [id, message] : state.messages) {
                MailboxSnapshotMessage copy{.id = id,
                                            .threadID = message.threadID,
                                            .labelIDs = message.labelIDs,
                                            .date = message.date,
                                            .from = message.from,
                                            .to = message.to,
                                            .subject = message.subject,
                                            .text = message.text,
                                            .html = message.html,
                                            .listUnsubscribe = message.listUnsubscribe,
                                            .fileNames = {}};
                for (const auto& file : message.files) copy.fileNames.push_back(file.filename);
                snapshot.messages.emplace(id, std::move(copy));
            }
        });
        return snapshot;
    }

    // Read from the loopback fake's mailbox; its headers by name, in any letter case.
    static MailboxSnapshot of(const FakeGmailMailbox& fake) {
        MailboxSnapshot snapshot{.email = fake.emailAddress(), .labels = fake.labelNames(), .messages = {}};
        for (const FakeGmailMessage& message : fake.messages()) {
            // The first header whose name matches wins, and names of different lengths never
            // match. The result tells a missing header from an empty one, which List-Unsubscribe
            // below keeps, while From, To and Subject fall back to an empty string.
            const auto header = [&message](std::string_view name) -> std::optional<std::string> {
                for (const auto& [key, value] : message.headers) {
                    if (std::ranges::equal(key, name, [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                        return value;
                    }
                }
                return std::nullopt;
            };
            // This source leaves html without a value, so the HTML comparison is skipped for its
            // messages.
            MailboxSnapshotMessage copy{.id = message.id,
                                        .threadID = message.threadId,
                                        .labelIDs = message.labelIds,
                                        .date = message.internalDate,
                                        .from = header("From").value_or(""),
                                        .to = header("To").value_or(""),
                                        .subject = header("Subject").value_or(""),
                                        .text = message.text,
                                        .html = std::nullopt,
                                        .listUnsubscribe = header("List-Unsubscribe"),
                                        .fileNames = {}};
            for (const auto& file : message.attachments) copy.fileNames.push_back(file.filename);
            snapshot.messages.emplace(message.id, std::move(copy));
        }
        return snapshot;
    }

    // Groups messages by thread id. The pointers lead into `messages`, so they hold only while
    // this snapshot lives and its map is not changed. An entry comes into being with its first
    // message, so no group is empty, and within a group the messages stand in id order, not date
    // order.
    [[nodiscard]] std::map<std::string, std::vector<const MailboxSnapshotMessage*>> threads() const {
        std::map<std::string, std::vector<const MailboxSnapshotMessage*>> byThread;
        for (const auto& [id, message] : messages) byThread[message.threadID].push_back(&message);
        return byThread;
    }
};

// The disagreements between the mailbox and one account's rows, one line each; none when they
// agree. Bodies are compared for every message the store marks loaded.
class MailboxAgreement {
public:
    // The three comparisons read independently of each other; their order only sets the order of
    // the lines. An empty result means agreement.
    static std::vector<std::string> differences(const MailboxSnapshot& mailbox, Connection& db,
                                                const std::string& accountID) {
        MailboxAgreement agreement(mailbox, db, accountID);
        agreement.compareLabels();
        agreement.compareThreads();
        agreement.compareMessages();
        // The move is spelled out because a member of a local object would otherwise be copied on
        // return.
        return std::move(agreement.differences_);
    }

private:
    // The mailbox and the connection are kept by reference and must outlive this object, which
    // lives only for one call of differences().
    MailboxAgreement(const MailboxSnapshot& mailbox, Connection& db, std::string accountID)
        : mailbox_(mailbox), db_(db), accountID_(std::move(accountID)) {}

    using Texts = std::vector<std::string>;

    // Returns the first column of each row as text. The account id is appended here, so every
    // statement passed in must use :accountID and callers bind only their other parameters. NULL
    // becomes the text "NULL" so that it shows up in a difference instead of vanishing.
    Texts column(std::string_view sql, SqlArguments arguments = {}) {
        arguments.push_back({":accountID", accountID_});
        return db_.fetchAll(sql, arguments, [](const Row& row) { return row.optionalText(0).value_or("NULL"); });
    }
    void differ(std::string line) { differences_.push_back(std::move(line)); }
    // Both sides must have exactly the same type T, which is why callers build Texts or
    // std::string explicitly. The values are turned into JSON only when they differ, which quotes
    // strings and keeps a line break inside a value from splitting the line.
    template <class T>
    void expectSame(const std::string& what, const T& mailbox, const T& store) {
        if (mailbox != store) differ(what + ": mailbox " + nlohmann::json(mailbox).dump() + ", store " + nlohmann::json(store).dump());
    }

    void compareLabels() {
        std::map<std::string, std::string> stored;
        // column() hands back one text per row, so id and name travel as one JSON array, such as
        // ["Label_1","Work"], and are taken apart below. The JSON quoting keeps names with commas
        // or quotes intact.
        for (const std::string& row : column("SELECT json_array(id, name) FROM label WHERE account_id = :accountID")) {
            const auto pair = nlohmann::json::parse(row);
            stored.emplace(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
        expectSame("labels", mailbox_.labels, stored);
    }

    // A JSON array of texts, given as itself or as its text; none for null.
    static Texts jsonTexts(const nlohmann::json& value) {
        if (value.is_null()) return {};
        return (value.is_string() ? nlohmann::json::parse(value.get<std::string>()) : value).get<Texts>();
    }

    static std::optional<MailAddress> address(const std::string& header) { return MIMEDecoding::parseAddress(header); }

    // The facts the rules judge by, built from the mailbox alone. The snapshot carries no Cc, so
    // cc stays empty, and List-Unsubscribe is the only header the list mail check gets to see.
    MessageFacts facts(const MailboxSnapshotMessage& message) const {
        std::map<std::string, std::string> headers;
        if (message.listUnsubscribe) headers.emplace("List-Unsubscribe", *message.listUnsubscribe);
        return MessageFacts{.id = message.id,
                            .date = Timestamp{message.date},
                            .from = address(message.from),
                            .to = MIMEDecoding::parseAddressList(message.to),
                            .cc = {},
                            .labelIDs = message.labelIDs,
                            .isListMail = ListMail::isListMail(headers)};
    }

    void compareThreads() {
        const auto threads = mailbox_.threads();
        Texts expectedIDs;
        for (const auto& entry : threads) expectedIDs.push_back(entry.first);
        // Compared as whole lists in both directions: a thread the store lacks and one it should
        // no longer have both show up here. The map gives its keys in byte order, so the statement
        // has to sort as well.
        expectSame("threads", expectedIDs, column("SELECT id FROM thread WHERE account_id = :accountID ORDER BY id"));

        // Inbox labels, spaces and lookups are the same for all threads of the account, so they
        // are set up once before the loop.
        const SystemLabels& system = MailboxTraits::gmail().labels;
        const InboxLabels inboxLabels{InboxLabelRecord::stacks(db_, accountID_)};
        const std::vector<SpaceDefinition> spaces = SpaceDefinition::fetchAll(db_);
        StoreStackLookups lookups(db_, accountID_);
        for (const auto& [threadID, messages] : threads) {
            const auto row = db_.fetchOne(
                "SELECT json_array(message_count, last_date, is_unread, in_inbox, stack, has_attachment, subject) "
                "FROM thread WHERE account_id = :accountID AND id = :id",
                {{":accountID", accountID_}, {":id", threadID}}, [](const Row& r) { return r.text(0); });
            if (!row) continue;  // reported with the thread ids
            std::vector<MessageFacts> all;
            std::set<std::string> labelIDs;
            // One label list per message, kept beside the union in labelIDs: the union answers
            // whether the thread has a label at all, but loses which labels sit together on one
            // message, and the inbox rule is given the separate lists.
            std::vector<std::vector<std::string>> labelLists;
            bool isListMail = false;
            bool hasFiles = false;
            std::int64_t lastDate = 0;
            const MailboxSnapshotMessage* oldest = messages.front();
            for (const MailboxSnapshotMessage* message : messages) {
                all.push_back(facts(*message));
                labelIDs.insert(message->labelIDs.begin(), message->labelIDs.end());
                labelLists.push_back(message->labelIDs);
                isListMail = isListMail || all.back().isListMail;
                hasFiles = hasFiles || !message->fileNames.empty();
                lastDate = std::max(lastDate, message->date);
                // The oldest message supplies the expected subject, with the lower id winning when
                // dates are equal. With a at 300, b at 100 and c at 100, b replaces a, c does not
                // replace b, and lastDate ends at 300.
                if (std::pair(message->date, message->id) < std::pair(oldest->date, oldest->id)) oldest = message;
            }
            const StackFacts stackFacts =
                StackFacts::fromMessages(all, mailbox_.email, system, labelIDs, isListMail, inboxLabels);
            const Stack stack = StackRules::stack(StackRules::gatherSignals(stackFacts, threadID, lookups));
            // The order must match the json_array in the statement above and the names in the
            // message below. Flags are written as 1 and 0 because that is how SQLite returns them;
            // true would be a different JSON text.
            const nlohmann::json expected = {messages.size(),
                                             lastDate,
                                             labelIDs.contains(system.unread) ? 1 : 0,
                                             InboxRule::isInInbox(labelLists, system.inbox, system.trash, inboxLabels) ? 1 : 0,
                                             std::string(rawValue(stack)),
                                             hasFiles ? 1 : 0,
                                             oldest->subject};
            // The stored row is parsed and dumped again so that both sides come from the same
            // serializer and differ only in values, not in spacing or escapes.
            expectSame("thread " + threadID + " (count, last date, unread, inbox, stack, files, subject)",
                       expected.dump(), nlohmann::json::parse(*row).dump());

            expectSame("labels of thread " + threadID, Texts(labelIDs.begin(), labelIDs.end()),
                       column("SELECT label_id FROM thread_label WHERE account_id = :accountID AND thread_id = :id "
                              "ORDER BY label_id",
                              {{":id", threadID}}));

            SpaceThreadFacts spaceFacts{.accountEmail = mailbox_.email, .participants = {}, .labelNames = {}};
            for (const MailAddress& participant : MessageFacts::participants(all, mailbox_.email)) {
                spaceFacts.participants.push_back(participant.email);
            }
            for (const std::string& labelID : labelIDs) {
                const auto name = mailbox_.labels.find(labelID);
                // A label id the mailbox has no name for adds nothing to the space facts.
                if (name != mailbox_.labels.end()) spaceFacts.labelNames.insert(name->second);
            }
            // Threads taken out of a space by an exception row: the expected spaces are worked out
            // with these exclusions, so the exceptions themselves are taken from the store as
            // given.
            const Texts excluded = column(
                "SELECT space_id FROM space_exception WHERE account_id = :accountID AND thread_id = :id", {{":id", threadID}});
            const std::set<std::string> spaceIDs =
                SpaceRules::spaceIDs(spaceFacts, spaces, std::set<std::string>(excluded.begin(), excluded.end()));
            expectSame("spaces of thread " + threadID, Texts(spaceIDs.begin(), spaceIDs.end()),
                       column("SELECT space_id FROM thread_space WHERE account_id = :accountID AND thread_id = :id "
                              "ORDER BY space_id",
                              {{":id", threadID}}));
        }
    }

    void compareMessages() {
        Texts expectedIDs;
        for (const auto& entry : mailbox_.messages) expectedIDs.push_back(entry.first);
        expectSame("messages", expectedIDs, column("SELECT id FROM message WHERE account_id = :accountID ORDER BY id"));
        // A list rather than a set, so a message indexed twice shows as well as one that is not
        // indexed.
        expectSame("search rows", expectedIDs,
                   column("SELECT message_id FROM search_index WHERE account_id = :accountID ORDER BY message_id"));

        for (const auto& [id, message] : mailbox_.messages) {
            // Positions in the array: 0 thread, 1 date, 2 labels, 3 sender address, 4 body state,
            // 5 to 8 the search row's thread, subject, sender and body, 9 text, 10 html, 11 file
            // names. Adding a column in the middle shifts every stored[n] below. The left joins
            // keep a message that has no search or body row, with nulls in those places. The
            // search row is found by rowid, so it must share the message's rowid. Attachments with
            // a content id are left out of the file names.
            const auto row = db_.fetchOne(
                "SELECT json_array(m.thread_id, m.date, m.label_ids, json_extract(m.from_addr, '$.email'), m.body_state, "
                "s.thread_id, s.subject, s.sender, s.body, b.text, b.html, "
                "(SELECT json_group_array(filename) FROM (SELECT filename FROM attachment a WHERE a.account_id = "
                "m.account_id AND a.message_id = m.id AND a.content_id IS NULL ORDER BY filename))) "
                "FROM message m LEFT JOIN search_index s ON s.rowid = m.rowid "
                "LEFT JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id "
                "WHERE m.account_id = :accountID AND m.id = :id",
                {{":accountID", accountID_}, {":id", id}}, [](const Row& r) { return r.text(0); });
            if (!row) continue;  // reported with the message ids
            const auto stored = nlohmann::json::parse(*row);
            const std::string what = "message " + id;
            const auto from = address(message.from);
            std::vector<std::string> labels = message.labelIDs;
            // Label order carries no meaning here, so both sides are sorted; a repeated label
            // would still show.
            std::ranges::sort(labels);
            std::vector<std::string> storedLabels = jsonTexts(stored[2]);
            std::ranges::sort(storedLabels);
            expectSame(what + " thread", message.threadID, stored[0].get<std::string>());
            expectSame(what + " date", message.date, stored[1].get<std::int64_t>());
            expectSame(what + " labels", labels, storedLabels);
            expectSame(what + " sender", from ? from->email : std::string("NULL"),
                       stored[3].is_null() ? std::string("NULL") : stored[3].get<std::string>());
            // Compared as JSON text because a missing search row gives [null,null], which then
            // reads as a difference, whereas fetching a string from null would throw.
            expectSame(what + " search row", nlohmann::json::array({message.threadID, message.subject}).dump(),
                       nlohmann::json::array({stored[5], stored[6]}).dump());
            const std::string sender = from ? (from->name && !from->name->empty() ? *from->name + " " : "") + from->email : "";
            expectSame(what + " search sender", sender, stored[7].is_null() ? std::string() : stored[7].get<std::string>());
            // Until the body is loaded, its text, HTML and files have nothing to be held against;
            // everything above is checked whatever the body state.
            if (stored[4] != "loaded") continue;
            if (message.text) expectSame(what + " text", *message.text, stored[9].is_null() ? std::string() : stored[9].get<std::string>());
            if (message.html) expectSame(what + " html", *message.html, stored[10].is_null() ? std::string() : stored[10].get<std::string>());
            // Both values come from the store: the indexed body must equal the saved text, or both
            // be null. In a reported line, the value after "mailbox" is therefore the one from
            // message_body.
            expectSame(what + " searched body", stored[9], stored[8]);
            std::vector<std::string> files = message.fileNames;
            std::ranges::sort(files);
            expectSame(what + " files", files, jsonTexts(stored[11]));
        }
    }

    const MailboxSnapshot& mailbox_;
    Connection& db_;
    std::string accountID_;
    std::vector<std::string> differences_;
};

}  // namespace velmo::detail
