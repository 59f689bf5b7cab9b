// The skeleton rows that practice actions and the composer need: accounts with their labels,
// generated threads with their labels, snoozes and list headers, and the messages of an opened
// thread.
#include <utility>

#include "core/accounts/mail_action_engine.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/thread_label.hpp"
#include "ui/practice/synthetic_engine.hpp"

namespace velmo {

namespace {

// The switch has no default, so a compiler can warn when a new StackKind is not handled. The
// return after it is reached only by a value outside the enumerators.
Stack syntheticStoredStack(StackKind stack) {
    switch (stack) {
        case StackKind::mustSee: return Stack::mustSee;
        case StackKind::fyi: return Stack::fyi;
        case StackKind::low: return Stack::low;
    }
    return Stack::mustSee;
}

MailAddress syntheticAddress(const Participant& participant) {
    return MailAddress{.name = participant.name.empty() ? std::nullopt : std::optional<std::string>(participant.name),
                       .email = participant.email};
}

std::vector<MailAddress> syntheticAddresses(const std::vector<Participant>& participants) {
    std::vector<MailAddress> addresses;
    addresses.reserve(participants.size());
    for (const auto& participant : participants) addresses.push_back(syntheticAddress(participant));
    return addresses;
}

// Writes the account row and the labels that actions put on its threads. Every insert ignores a
// row that already exists, so running it again for the same account changes nothing.
void writeSyntheticAccount(Connection& db, const SyntheticInbox::Account& account,
                           const std::vector<SyntheticSpace>& spaces) {
    const std::string id(account.id);
    MailRecords::insertOrIgnore(db, Account{.id = id, .email = std::string(account.address)});
    for (const std::string_view system : {"INBOX", "UNREAD", "TRASH"}) {
        MailRecords::insertOrIgnore(
            db, MailLabel{.accountID = id, .id = std::string(system), .name = std::string(system), .type = LabelType::system});
    }
    MailRecords::insertOrIgnore(db, MailLabel{.accountID = id,
                                              .id = std::string(SyntheticEngine::snoozedLabelID),
                                              .name = "Snoozed",
                                              .type = LabelType::user,
                                              .role = LabelRole::snoozed});
    // Every space gets a label here, including those past kMaxSpaces that generated threads do not
    // use, because an action can still add a thread to them. The space "Space 16" is named
    // "Spaces/Space 16".
    for (const auto& space : spaces) {
        MailRecords::insertOrIgnore(db, MailLabel{.accountID = id,
                                                  .id = space.id,
                                                  .name = "Spaces/" + space.name,
                                                  .type = LabelType::user,
                                                  .role = LabelRole::space});
    }
}

// The headers of a newsletter's list: a one-click link for an even sender, a mail address for an
// odd one. The action layer posts one-click only for mail whose sender's domain signed it, so the
// carrier comes from the list's domain with a passing signature.
std::map<std::string, std::string> syntheticListHeaders(int sender, const std::string& threadID) {
    // Sender 3 gets the mail address. Sender 4 with thread-12 gets a link ending in
    // /leave/thread-12, so the thread can be told from the link.
    if (sender % 2 != 0) {
        return {{"List-Unsubscribe", "<mailto:" + std::string(SyntheticEngine::listAddress) + "?subject=unsubscribe>"}};
    }
    return {{"List-Unsubscribe", "<https://" + std::string(SyntheticEngine::listHost) + "/leave/" + threadID + ">"},
            {"List-Unsubscribe-Post", "List-Unsubscribe=One-Click"},
            {"Authentication-Results", "mx.google.com; dkim=pass header.d=" + std::string(SyntheticEngine::listDomain)}};
}

void writeSyntheticThread(Connection& db, const SyntheticInbox& mailbox, const ThreadID& id, int index) {
    // A stored thread is left alone, so seeding it again does not undo what actions have changed
    // since. It also lets the plain inserts below assume that nothing is there yet, even when one
    // request lists a thread twice: the second pass finds the row written by the first.
    if (MailThread::fetchOne(db, id.accountID, id.threadID)) return;
    const SyntheticInbox::Profile profile = mailbox.baseProfile(index);
    const ThreadSummary summary = mailbox.generatedSummary(index, profile);
    const Timestamp lastDate = Timestamp::fromDate(summary.lastDate);
    // The row's flags and the labels below come from the same profile and must agree. The
    // summary's subject is not passed here; seedMessagesOnStrand sets it when the thread's
    // messages are written.
    MailRecords::insert(db, MailThread::withParticipants(id.accountID, id.threadID, std::nullopt, std::nullopt, {},
                                                         lastDate, summary.messageCount, profile.isUnread,
                                                         !profile.isSnoozed, syntheticStoredStack(profile.stack),
                                                         profile.hasAttachment, std::nullopt));
    std::vector<std::string> labels;
    // A thread has either INBOX or the snoozed label, not both. An unread, unsnoozed thread with
    // the bits of spaces 0 and 2 ends up with INBOX, UNREAD and the ids of those two spaces.
    if (!profile.isSnoozed) labels.emplace_back("INBOX");
    if (profile.isUnread) labels.emplace_back("UNREAD");
    if (profile.isSnoozed) labels.emplace_back(SyntheticEngine::snoozedLabelID);
    // Bounded by both limits: the mailbox may have fewer spaces than there are bits, or more, and
    // spaces beyond kMaxSpaces have no bit to test.
    for (std::size_t i = 0; i < mailbox.spaces.size() && i < SyntheticInbox::kMaxSpaces; ++i) {
        if (profile.spaces & SyntheticInbox::spaceBit(static_cast<int>(i))) labels.push_back(mailbox.spaces[i].id);
    }
    ThreadLabel::replaceLabels(db, id.accountID, id.threadID, labels);
    if (summary.snoozedUntil) {
        MailRecords::insert(db, SnoozeRecord{.accountID = id.accountID,
                                             .threadID = id.threadID,
                                             .wakeAt = Timestamp::fromDate(*summary.snoozedUntil)});
    }
    // Only newsletters need a message this early, because an unsubscribe works from the list
    // headers it carries. The body state is none, as no body is written with it.
    if (profile.stack == StackKind::low) {
        MailRecords::insert(db, Message{.accountID = id.accountID,
                                        .id = "message-" + std::to_string(index),
                                        .threadID = id.threadID,
                                        .from = MailAddress{.name = std::nullopt,
                                                            .email = std::string(SyntheticEngine::listAddress)},
                                        .date = lastDate,
                                        .headers = syntheticListHeaders(profile.sender, id.threadID),
                                        .bodyState = BodyState::none});
    }
}

}  // namespace

// Makes sure that the given threads and accounts have rows, writing only what is not there yet.
// Accounts are remembered in seededAccounts_, while threads are checked against the store itself.
asio::awaitable<void> SyntheticEngine::seedThreadsOnStrand(std::vector<ThreadID> threads,
                                                           std::set<std::string> accounts, Built built) {
    std::set<std::string> practiceAccounts;
    for (const auto& account : SyntheticInbox::accountsTable) practiceAccounts.emplace(account.id);
    std::vector<std::pair<ThreadID, int>> picked;
    for (const auto& thread : threads) {
        // The thread's account is requested along with it, so callers may pass an empty account
        // set. An unknown account does no harm in the set, because toWrite is filled from
        // accountsTable alone.
        accounts.insert(thread.accountID);
        // A thread of an account outside the table could not be stored (it has no account row);
        // skipping it keeps the other threads of the request.
        if (!practiceAccounts.contains(thread.accountID)) continue;
        // An id for which the mailbox has no index is dropped without an error.
        if (const auto index = mailbox_.threadIndex(thread.threadID)) picked.emplace_back(thread, *index);
    }
    std::vector<SyntheticInbox::Account> toWrite;
    for (const auto& account : SyntheticInbox::accountsTable) {
        const std::string id(account.id);
        if (accounts.contains(id) && !seededAccounts_.contains(id)) toWrite.push_back(account);
    }
    // With nothing to write, neither a store write nor any queue work is started.
    if (toWrite.empty() && picked.empty()) co_return;

    // The locals are captured by reference, which holds because the coroutine's frame stays alive
    // until the awaited write has finished.
    co_await built.store.write([this, &toWrite, &picked](Connection& db) {
        // Accounts go first within the same write, since a thread can only be stored once its
        // account has a row.
        for (const auto& account : toWrite) writeSyntheticAccount(db, account, mailbox_.spaces);
        for (const auto& [thread, index] : picked) writeSyntheticThread(db, mailbox_, thread, index);
    });

    // Accounts are marked only after the write has succeeded. If it throws, they stay unmarked and
    // the next request writes them again.
    std::set<std::string> written;
    for (const auto& account : toWrite) written.emplace(account.id);
    seededAccounts_.insert(written.begin(), written.end());
    // The set is moved away here, so it has to be copied into seededAccounts_ first. Queues are
    // prepared only for accounts written by this call.
    if (!written.empty()) co_await built.engine->prepareQueues(std::move(written));
}

// Fills in a thread's subject, messages and bodies, at most once per thread. A thread the mailbox
// does not know returns before it is marked, so a later call looks it up again.
asio::awaitable<void> SyntheticEngine::seedMessagesOnStrand(ThreadID thread, Store store) {
    if (seededMessages_.contains(thread)) co_return;
    const auto index = mailbox_.threadIndex(thread.threadID);
    if (!index) co_return;
    const std::optional<ThreadDetail> detail = mailbox_.detail(thread);
    if (!detail) co_return;
    // Marked before writing: a seeding that fails is not tried again.
    seededMessages_.insert(thread);
    const std::string subject = mailbox_.summary(*index).subject;

    co_await store.write([&thread, &detail, &subject](Connection& db) {
        // The subject is set only if the thread has a row; the messages below are written either
        // way.
        if (auto row = MailThread::fetchOne(db, thread.accountID, thread.threadID)) {
            row->subject = subject;
            MailRecords::update(db, *row);
        }
        std::vector<std::string> earlier;  // the Message-ID values written so far
        for (const auto& message : detail->messages) {
            const std::string messageID = "<" + message.id + "@" + std::string(mailHost) + ">";
            std::map<std::string, std::string> headers{{"Message-ID", messageID}};
            // The first message has no reply headers. The third gets In-Reply-To with the second's
            // id and References with the first and second, separated by a space. The chain follows
            // the order of detail->messages.
            if (!earlier.empty()) {
                std::string references;
                for (const auto& value : earlier) references += (references.empty() ? "" : " ") + value;
                headers.emplace("In-Reply-To", earlier.back());
                headers.emplace("References", std::move(references));
            }
            // Added only after the headers are built, so that a message does not list itself among
            // its references.
            earlier.push_back(messageID);
            std::optional<MailAddress> from;
            if (message.from) from = syntheticAddress(*message.from);
            // A message already stored under this id keeps its row, including any labels it has
            // gained.
            MailRecords::insertOrIgnore(db, Message{.accountID = thread.accountID,
                                                    .id = message.id,
                                                    .threadID = thread.threadID,
                                                    .from = std::move(from),
                                                    .to = syntheticAddresses(message.to),
                                                    .cc = syntheticAddresses(message.cc),
                                                    .date = Timestamp::fromDate(message.date),
                                                    .headers = std::move(headers),
                                                    .labelIDs = {message.isFromMe ? "SENT" : "INBOX"},
                                                    .bodyState = BodyState::loaded});
            // The row is written even when detail->bodies has no entry for the message. Its html
            // and text then keep their defaults, and the message marked as loaded still has a body
            // row to be read.
            MessageBody body{.accountID = thread.accountID, .messageID = message.id};
            if (const auto content = detail->bodies.find(message.id); content != detail->bodies.end()) {
                body.html = content->second.html;
                body.text = content->second.text;
            }
            MailRecords::insertOrIgnore(db, body);
        }
    });
}

}  // namespace velmo
