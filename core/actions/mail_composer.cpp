#include "core/actions/mail_composer.hpp"

#include <algorithm>
#include <map>
#include <system_error>
#include <utility>
#include <variant>

#include "core/actions/mail_actions.hpp"
#include "core/content/attachment_file_name.hpp"
#include "core/sending/reply_rules.hpp"
#include "core/sending/send_again.hpp"
#include "core/sending/send_as_rules.hpp"
#include "core/sending/send_as_store.hpp"
#include "core/sending/send_checks.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/send_queue.hpp"
#include "core/sending/signature_providing.hpp"
#include "core/store/account.hpp"
#include "core/store/attachment.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/own_addresses.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kComposerEarlierDraft =
    "SELECT * FROM draft WHERE account_id = :account AND thread_id = :thread AND kind = :kind "
    "ORDER BY updated_at DESC LIMIT 1";
constexpr std::string_view kComposerAllDrafts = "SELECT * FROM draft ORDER BY updated_at DESC";
constexpr std::string_view kComposerDraftIDs = "SELECT id FROM draft";
constexpr std::string_view kComposerDeleteDraft = "DELETE FROM draft WHERE id = :id";

// The intent's thread and message; absent for new mail.
struct ComposerIntentTarget {
    std::string threadID;
    std::optional<std::string> messageID;
};

std::optional<ComposerIntentTarget> composerIntentTarget(const DraftIntent& intent) {
    return std::visit(
        [](const auto& value) -> std::optional<ComposerIntentTarget> {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, DraftIntent::New>) {
                return std::nullopt;
            } else {
                return ComposerIntentTarget{value.threadID, value.message};
            }
        },
        intent.value);
}

// What the signature provider said, asked before the draft's transaction.
struct ComposerSignatures {
    std::optional<std::string> account;
    std::map<std::string, std::optional<std::string>> byAddress;  // keyed lower-cased
    bool requestsReadReceipt = false;

    // An address with an entry of its own takes it, an absent one too; others take the account's.
    [[nodiscard]] std::string openingText(const std::optional<std::string>& address) const {
        if (address) {
            const auto found = byAddress.find(lowercased(*address));
            if (found != byAddress.end()) return ReplyRules::openingText(found->second);
        }
        return ReplyRules::openingText(account);
    }
};

std::optional<std::string> composerDefaultEmail(const std::vector<SendAsAddress>& senders) {
    const std::optional<SendAsAddress> chosen = SendAsRules::defaultAddress(senders);
    if (!chosen) return std::nullopt;
    return chosen->email;
}

// The Gmail id of the stored message that is the parent: the newest with its date and sender.
std::optional<std::string> composerParentMessageID(Connection& db, const std::string& accountID,
                                                   const std::string& threadID, const ParentMail& parent) {
    const std::vector<Message> messages = Message::fetchThreadMessages(db, accountID, threadID);
    for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
        if (message->date == parent.date && message->from == parent.from) return message->id;
    }
    return std::nullopt;
}

// One write: the draft found again or made for the intent.
Draft composerDraftForIntent(Connection& db, const std::string& accountID, const std::string& draftID,
                             Timestamp now, const ComposerSignatures& signatures, const DraftIntent& intent,
                             const std::vector<SendAsAddress>& senders, const TimeZone& timeZone) {
    const std::optional<Account> account = MailRecords::fetchByKey<Account>(db, {accountID});
    if (!account) throw SendError::accountMissing();
    Draft draft{.id = draftID, .accountID = accountID, .updatedAt = now,
                .requestsReadReceipt = signatures.requestsReadReceipt};

    const std::optional<ComposerIntentTarget> target = composerIntentTarget(intent);
    if (!target) {
        draft.fromEmail = composerDefaultEmail(senders);
        draft.bodyText = signatures.openingText(draft.fromEmail);
        MailRecords::insert(db, draft);
        return draft;
    }
    if (std::holds_alternative<DraftIntent::SendAgain>(intent.value)) throw SendError::sourceMissing();
    const bool isForward = std::holds_alternative<DraftIntent::Forward>(intent.value);
    const DraftKind kind = isForward ? DraftKind::forward : DraftKind::reply;

    std::optional<Draft> earlier = MailRecords::fetchOne<Draft>(
        db, kComposerEarlierDraft,
        {{":account", accountID}, {":thread", target->threadID}, {":kind", std::string(rawValue(kind))}});
    if (earlier) return std::move(*earlier);

    std::set<std::string> ownAddresses = SendAsStore::ownAddresses(db);
    ownAddresses.insert(lowercased(account->email));
    const std::optional<ParentMail> parent =
        loadParentMail(db, accountID, target->threadID, target->messageID, ownAddresses);

    draft.threadID = target->threadID;
    draft.kind = kind;
    std::optional<std::string> fromEmail;
    if (parent) {
        std::vector<std::string> emails;
        emails.reserve(senders.size());
        for (const SendAsAddress& sender : senders) emails.push_back(sender.email);
        fromEmail = SendAsRules::replyAddress(*parent, emails);
    }
    if (!fromEmail) fromEmail = composerDefaultEmail(senders);
    draft.fromEmail = fromEmail;
    const std::string signatureText = signatures.openingText(fromEmail);
    draft.bodyText = signatureText;

    if (!parent) {
        const std::optional<MailThread> thread = MailRecords::fetchByKey<MailThread>(db, {accountID, target->threadID});
        const std::string subject = thread && thread->subject ? *thread->subject : std::string();
        draft.subject = isForward ? ReplyRules::forwardSubject(subject) : ReplyRules::replySubject(subject);
    } else {
        const std::optional<std::string> stored = composerParentMessageID(db, accountID, target->threadID, *parent);
        draft.inReplyTo = stored ? stored : target->messageID;
        if (isForward) {
            draft.subject = ReplyRules::forwardSubject(parent->subject);
            std::string body = "\n\n" + ReplyRules::forwardedBlock(*parent, timeZone);
            if (!signatureText.empty()) body += "\n" + signatureText;
            draft.bodyText = std::move(body);
        } else {
            draft.subject = ReplyRules::replySubject(parent->subject);
            ReplyRules::Recipients recipients = ReplyRules::recipients(
                *parent, std::holds_alternative<DraftIntent::ReplyAll>(intent.value), ownAddresses);
            draft.to = std::move(recipients.to);
            draft.cc = std::move(recipients.cc);
        }
    }
    MailRecords::insert(db, draft);
    return draft;
}

struct ComposerSentAgain {
    Draft draft;
    std::vector<SendAgain::CarriedFile> files;
};

// One write: the new draft made from the user's own sent mail, and the files to copy into it.
ComposerSentAgain composerSendAgain(Connection& db, const std::string& accountID, const std::string& draftID,
                                    Timestamp now, bool requestsReadReceipt, const DraftIntent::SendAgain& source) {
    const std::optional<Account> account = MailRecords::fetchByKey<Account>(db, {accountID});
    if (!account) throw SendError::accountMissing();
    Draft draft{.id = draftID, .accountID = accountID, .updatedAt = now, .requestsReadReceipt = requestsReadReceipt};
    if (!SendAgain::fill(draft, db, accountID, source.threadID, source.message)) {
        throw SendError::sourceMissing();
    }
    MailRecords::insert(db, draft);
    return {std::move(draft), SendAgain::attachments(db, accountID, source.threadID, source.message)};
}

}  // namespace

MailComposer::MailComposer(Store store, std::shared_ptr<MailActions> actions, DraftFiles files,
                           std::shared_ptr<SignatureProviding> signatures, SendLimits limits, TimeZone timeZone)
    : files_(std::move(files)),
      limits_(limits),
      store_(std::move(store)),
      actions_(std::move(actions)),
      signatures_(std::move(signatures)),
      timeZone_(timeZone) {}

MailComposer::~MailComposer() = default;

void MailComposer::useAttachmentFetcher(std::optional<AttachmentFetcher> fetcher) {
    std::lock_guard guard(fetcherLock_);
    fetcher_ = std::move(fetcher);
}

std::optional<AttachmentFetcher> MailComposer::currentFetcher() const {
    std::lock_guard guard(fetcherLock_);
    return fetcher_;
}

asio::awaitable<Draft> MailComposer::draft(DraftIntent intent, std::string accountID) {
    if (const auto* source = std::get_if<DraftIntent::SendAgain>(&intent.value)) {
        co_return co_await sendAgain(*source, std::move(accountID));
    }
    const std::vector<SendAsAddress> senders =
        co_await store_.read([&accountID](Connection& db) { return SendAsStore::addresses(db, accountID); });
    ComposerSignatures signatures;
    signatures.account = co_await signatures_->signature(accountID);
    for (const SendAsAddress& sender : senders) {
        std::string address = lowercased(sender.email);
        signatures.byAddress[address] = co_await signatures_->signature(accountID, address);
    }
    signatures.requestsReadReceipt = co_await signatures_->requestsReadReceiptByDefault();
    const Timestamp now = actions_->clock().now();
    const std::string draftID = randomUpperCaseUUID();
    Draft opened = co_await store_.write([&](Connection& db) {
        return composerDraftForIntent(db, accountID, draftID, now, signatures, intent, senders, timeZone_);
    });
    if (std::holds_alternative<DraftIntent::Forward>(intent.value) && opened.id == draftID) {
        co_return co_await takeOverAttachments(std::move(opened));
    }
    co_return opened;
}

asio::awaitable<Draft> MailComposer::sendAgain(DraftIntent::SendAgain source, std::string accountID) {
    const Timestamp now = actions_->clock().now();
    const bool requestsReadReceipt = co_await signatures_->requestsReadReceiptByDefault();
    const std::string draftID = randomUpperCaseUUID();
    ComposerSentAgain made = co_await store_.write([&](Connection& db) {
        return composerSendAgain(db, accountID, draftID, now, requestsReadReceipt, source);
    });

    std::vector<std::string> copied;
    for (const SendAgain::CarriedFile& file : made.files) {
        try {
            copied.push_back(files_.add(file.path, file.filename, draftID).path);
        } catch (const std::exception&) {
            continue;
        }
    }
    if (copied.empty()) co_return made.draft;

    co_return co_await store_.write([&](Connection& db) {
        std::optional<Draft> stored = MailRecords::fetchByKey<Draft>(db, {draftID});
        if (!stored) return made.draft;
        stored->attachments = copied;
        MailRecords::update(db, *stored);
        return std::move(*stored);
    });
}

asio::awaitable<Draft> MailComposer::takeOverAttachments(Draft draft) {
    if (!draft.inReplyTo) co_return draft;
    const std::string accountID = draft.accountID;
    const std::string messageID = *draft.inReplyTo;
    std::vector<Attachment> rows = co_await store_.read(
        [&accountID, &messageID](Connection& db) { return Attachment::fetchAll(db, accountID, messageID); });
    std::erase_if(rows, [](const Attachment& row) { return row.contentID.has_value(); });
    const std::optional<AttachmentFetcher> fetcher = currentFetcher();

    std::vector<std::string> copied;
    for (const Attachment& row : rows) {
        std::optional<std::filesystem::path> source;
        std::error_code missing;
        if (row.localPath && std::filesystem::exists(*row.localPath, missing)) {
            source = *row.localPath;
        } else if (fetcher && *fetcher) {
            try {
                source = co_await (*fetcher)(accountID, row.messageID, row.attachmentID);
            } catch (const std::exception&) {
                source.reset();
            }
        }
        if (!source) continue;
        try {
            copied.push_back(
                files_.add(*source, AttachmentFileName::safeName(row.filename, row.mimeType), draft.id).path);
        } catch (const std::exception&) {
            continue;
        }
    }
    if (copied.empty()) co_return draft;

    const Timestamp now = actions_->clock().now();
    co_return co_await store_.write([&](Connection& db) {
        std::optional<Draft> stored = MailRecords::fetchByKey<Draft>(db, {draft.id});
        if (!stored) return draft;
        stored->attachments.insert(stored->attachments.end(), copied.begin(), copied.end());
        stored->updatedAt = now;
        MailRecords::update(db, *stored);
        return std::move(*stored);
    });
}

asio::awaitable<void> MailComposer::save(Draft draft) {
    draft.updatedAt = actions_->clock().now();
    co_await store_.write([&draft](Connection& db) { MailRecords::upsert(db, draft); });
}

asio::awaitable<void> MailComposer::update(std::string draftID, std::function<void(Draft&)> change) {
    const Timestamp now = actions_->clock().now();
    co_await store_.write([&](Connection& db) {
        std::optional<Draft> stored = MailRecords::fetchByKey<Draft>(db, {draftID});
        if (!stored) return;
        change(*stored);
        stored->updatedAt = now;
        MailRecords::update(db, *stored);
    });
}

asio::awaitable<std::optional<Draft>> MailComposer::draft(std::string draftID) {
    co_return co_await store_.read(
        [&draftID](Connection& db) { return MailRecords::fetchByKey<Draft>(db, {draftID}); });
}

asio::awaitable<std::vector<Draft>> MailComposer::drafts() {
    co_return co_await store_.read(
        [](Connection& db) { return MailRecords::fetchAll<Draft>(db, kComposerAllDrafts); });
}

asio::awaitable<void> MailComposer::discard(std::string draftID) {
    co_await store_.write([&draftID](Connection& db) { db.execute(kComposerDeleteDraft, {{":id", draftID}}); });
    files_.removeAll(draftID);
}

asio::awaitable<DraftFile> MailComposer::attach(std::filesystem::path file, std::string draftID) {
    DraftFile copy = files_.add(file, std::nullopt, draftID);
    const Timestamp now = actions_->clock().now();
    co_await store_.write([&](Connection& db) {
        std::optional<Draft> stored = MailRecords::fetchByKey<Draft>(db, {draftID});
        if (!stored) return;
        stored->attachments.push_back(copy.path);
        stored->updatedAt = now;
        MailRecords::update(db, *stored);
    });
    co_return copy;
}

asio::awaitable<void> MailComposer::removeAttachment(std::string path, std::string draftID) {
    const Timestamp now = actions_->clock().now();
    co_await store_.write([&](Connection& db) {
        std::optional<Draft> stored = MailRecords::fetchByKey<Draft>(db, {draftID});
        if (!stored) return;
        std::erase(stored->attachments, path);
        stored->updatedAt = now;
        MailRecords::update(db, *stored);
    });
    files_.remove(path);
}

std::vector<DraftFile> MailComposer::attachments(const Draft& draft) const {
    std::vector<DraftFile> listed;
    for (const std::string& path : draft.attachments) {
        const std::optional<std::int64_t> size = DraftFiles::size(path);
        if (!size) continue;
        listed.push_back(DraftFile{.path = path,
                                   .filename = std::filesystem::path(path).filename().string(),
                                   .size = *size});
    }
    return listed;
}

asio::awaitable<void> MailComposer::sweepFiles() {
    std::vector<std::string> names;
    std::error_code listing;
    for (std::filesystem::directory_iterator entry(files_.directory(), listing), end; !listing && entry != end;
         entry.increment(listing)) {
        names.push_back(entry->path().filename().string());
    }
    if (listing || names.empty()) co_return;

    std::set<std::string> owners;
    try {
        owners = co_await store_.read([](Connection& db) {
            std::set<std::string> ids;
            db.forEachRow(kComposerDraftIDs, {}, [&ids](const Row& row) { ids.insert(row.text(0)); });
            for (const QueuedMail& mail : listOutbox(db)) {
                if (!std::holds_alternative<QueuedMail::Phase::Sent>(mail.phase.value)) ids.insert(mail.draftID);
            }
            return ids;
        });
    } catch (const std::exception&) {
        co_return;
    }
    // A folder is named after its draft's id with the characters a folder name may not carry left
    // out, so an owner keeps both spellings.
    std::set<std::string> kept = owners;
    for (const std::string& id : owners) kept.insert(files_.directory(id).filename().string());
    for (const std::string& name : names) {
        if (kept.contains(name)) continue;
        // The listed entry itself: the folder its name would clean to may be another draft's.
        files_.remove((files_.directory() / name).string());
    }
}

asio::awaitable<std::optional<std::string>> MailComposer::quotedSender(std::string accountID, std::string threadID,
                                                                      std::optional<std::string> messageID) {
    std::optional<ParentMail> parent;
    try {
        parent = co_await store_.read([&](Connection& db) {
            return loadParentMail(db, accountID, threadID, messageID, SendAsStore::ownAddresses(db));
        });
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!parent || !ReplyRules::quote(*parent, timeZone_) || !parent->from) co_return std::nullopt;
    if (parent->from->name && !parent->from->name->empty()) co_return parent->from->name;
    if (parent->from->email.empty()) co_return std::nullopt;
    co_return parent->from->email;
}

std::vector<SendFriction> MailComposer::friction(const Draft& draft) const {
    std::vector<std::int64_t> sizes;
    for (const DraftFile& file : attachments(draft)) sizes.push_back(file.size);
    return SendChecks::friction(draft, sizes, limits_);
}

asio::awaitable<std::vector<MailAddress>> MailComposer::suggestions(std::string typed,
                                                                    std::set<std::string> excluding,
                                                                    std::size_t limit) {
    const Timestamp now = actions_->clock().now();
    std::optional<CachedRecipients> cached;
    {
        std::lock_guard guard(recipientsLock_);
        cached = recipients_;
    }
    if (!cached || now.milliseconds >= cached->loadedAt.milliseconds + recipientCacheLifetimeMilliseconds) {
        std::optional<RecipientIndex> loaded;
        try {
            loaded = co_await store_.read([](Connection& db) { return RecipientIndex::load(db); });
        } catch (const std::exception&) {
            loaded.reset();
        }
        CachedRecipients fresh{.index = loaded ? std::move(*loaded) : cached ? std::move(cached->index)
                                                                             : RecipientIndex{},
                               .loadedAt = now};
        {
            std::lock_guard guard(recipientsLock_);
            recipients_ = fresh;
        }
        cached = std::move(fresh);
    }
    co_return cached->index.suggestions(typed, now, limit, excluding);
}

asio::awaitable<std::vector<SendAsAddress>> MailComposer::senders() {
    co_return co_await store_.read(
        [](Connection& db) { return SendAsStore::addresses(db, std::nullopt); });
}

AsyncStream<std::vector<SendAsAddress>> MailComposer::observeSenders() const {
    return store_.observe<std::vector<SendAsAddress>>(
        {"send_as"}, [](Connection& db) { return SendAsStore::addresses(db, std::nullopt); });
}

asio::awaitable<SendReceipt> MailComposer::send(std::string draftID) {
    co_return co_await actions_->send(std::move(draftID), limits_, timeZone_);
}

asio::awaitable<SendReceipt> MailComposer::schedule(std::string draftID, Timestamp at) {
    co_return co_await actions_->schedule(std::move(draftID), at, limits_, timeZone_);
}

asio::awaitable<SendReceipt> MailComposer::retrySend(std::string actionID) {
    co_return co_await actions_->retrySend(std::move(actionID), limits_, timeZone_);
}

asio::awaitable<Draft> MailComposer::undoSend(std::string actionID) {
    co_return co_await actions_->undoSend(std::move(actionID));
}

asio::awaitable<SendReceipt> MailComposer::sendReadReceipt(std::string accountID, std::string messageID) {
    co_return co_await actions_->sendReadReceipt(std::move(accountID), std::move(messageID));
}

asio::awaitable<bool> MailComposer::undoReadReceipt(std::string actionID) {
    co_return co_await actions_->undoReadReceipt(std::move(actionID));
}

asio::awaitable<void> MailComposer::dismissFailedSend(std::string actionID) {
    co_await actions_->dismissFailedSend(std::move(actionID));
}

asio::awaitable<std::vector<QueuedMail>> MailComposer::scheduledMail() {
    co_return co_await actions_->scheduledMail();
}

asio::awaitable<std::vector<QueuedMail>> MailComposer::queuedMail() {
    co_return co_await actions_->queuedMail();
}

AsyncStream<std::vector<QueuedMail>> MailComposer::observeQueuedMail() const {
    return actions_->observeQueuedMail();
}

}  // namespace velmo
