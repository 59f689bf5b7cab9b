/*
 * Serves the composer's requests by calling the core MailComposer and translating its records to
 * the interface's values and back. The stateless helpers in the unnamed namespace do the
 * translation; the class holds a core pointer and an executor, both const after construction. An
 * awaited request moves its arguments into a `work` coroutine, sends it through
 * storeComposerOnWorkers, and inside it catches and logs what the core throws before giving an
 * empty, false or failed answer. The observing methods instead build a producer that subscribes to
 * the core and relays converted lists. Saving, attaching, sending and scheduling address a stored
 * draft by its ID, so draft() has to make it first.
 */
#include "ui/sources/store_mail_composer.hpp"

#include <asio/strand.hpp>

#include <exception>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/actions/mail_actions.hpp"
#include "core/sending/send_error.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/produced_stream.hpp"
#include "platform/async/run_on.hpp"
#include "platform/log/dropped_failure.hpp"
#include "ui/sources/detail/sources_logger.hpp"

namespace velmo {
namespace {

using StoreComposerDate = MailComposing::Date;

StoreComposerDate storeComposerDate(Timestamp timestamp) { return timestamp.date(); }

// Overload for optional fields: an unset time stays unset instead of turning into the epoch.
std::optional<StoreComposerDate> storeComposerDate(const std::optional<Timestamp>& timestamp) {
    if (!timestamp) return std::nullopt;
    return storeComposerDate(*timestamp);
}

// Used when edits go back to the core. The round trip is not exact, because Timestamp counts
// milliseconds: a date of 7'000'500 microseconds is stored as 7'001.
std::optional<Timestamp> storeComposerTimestamp(const std::optional<StoreComposerDate>& date) {
    if (!date) return std::nullopt;
    return Timestamp::fromDate(*date);
}

// A missing name becomes an empty string here and storeComposerAddresses turns an empty one back
// into no name, so an address without a name survives loading and saving unchanged.
Participant storeComposerParticipant(const MailAddress& address) {
    return Participant{.name = address.name.value_or(std::string()), .email = address.email};
}

// One participant for each address, in the same order and with duplicates kept.
std::vector<Participant> storeComposerParticipants(const std::vector<MailAddress>& addresses) {
    std::vector<Participant> participants;
    participants.reserve(addresses.size());
    for (const MailAddress& address : addresses) participants.push_back(storeComposerParticipant(address));
    return participants;
}

// An empty name is no name.
std::vector<MailAddress> storeComposerAddresses(const std::vector<Participant>& participants) {
    std::vector<MailAddress> addresses;
    addresses.reserve(participants.size());
    for (const Participant& participant : participants) {
        addresses.push_back(MailAddress{
            .name = participant.name.empty() ? std::nullopt : std::optional<std::string>(participant.name),
            .email = participant.email});
    }
    return addresses;
}

// Core records hold account and thread as separate fields, while the interface's ThreadID needs
// both. Without a thread ID, as in a new mail, the answer is none even though the account is
// known.
std::optional<ThreadID> storeComposerThread(const std::string& accountID, const std::optional<std::string>& threadID) {
    if (!threadID) return std::nullopt;
    return ThreadID{.accountID = accountID, .threadID = *threadID};
}

// The intent in the core's terms, with the account the draft is made in.
std::pair<DraftIntent, std::string> storeComposerIntent(const ComposeIntent& intent) {
    // The pair carries the account separately because the core's intent cases hold only thread and
    // message IDs. New names its account itself; the other cases take it from their ThreadID.
    return std::visit(
        [](const auto& c) -> std::pair<DraftIntent, std::string> {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, ComposeIntent::New>) {
                return {DraftIntent{DraftIntent::New{}}, c.accountID};
            } else if constexpr (std::is_same_v<Case, ComposeIntent::Reply>) {
                return {DraftIntent{DraftIntent::Reply{c.thread.threadID, c.messageID}}, c.thread.accountID};
            } else if constexpr (std::is_same_v<Case, ComposeIntent::ReplyAll>) {
                return {DraftIntent{DraftIntent::ReplyAll{c.thread.threadID, c.messageID}}, c.thread.accountID};
            } else if constexpr (std::is_same_v<Case, ComposeIntent::Forward>) {
                return {DraftIntent{DraftIntent::Forward{c.thread.threadID, c.messageID}}, c.thread.accountID};
            } else {
                // Whatever is left is treated as SendAgain, so a case added to ComposeIntent needs
                // its own branch above this one.
                return {DraftIntent{DraftIntent::SendAgain{c.thread.threadID, c.messageID}}, c.thread.accountID};
            }
        },
        intent.value);
}

// Never fails: a quoted sender that cannot be read is left out.
asio::awaitable<ComposeDraft> storeComposerConvert(MailComposer& composer, Draft draft) {
    std::vector<ComposeAttachment> attachments;
    // The stored file's path doubles as the attachment's ID. removeAttachment gets that same
    // string back from the interface and hands it to the core, so the two must stay in step.
    for (DraftFile& file : composer.attachments(draft)) {
        attachments.push_back(ComposeAttachment{
            .id = std::move(file.path), .filename = std::move(file.filename), .size = file.size});
    }
    std::optional<std::string> quotedSender;
    // The lookup runs for a reply that belongs to a thread. New mails, forwards and replies
    // without a thread skip it, and with it the wait and the possible failure.
    if (draft.kind == DraftKind::reply && draft.threadID) {
        try {
            quotedSender = co_await composer.quotedSender(draft.accountID, *draft.threadID,
                                                                                    draft.inReplyTo);
        } catch (...) {
            // The reply opens without the quoted sender's line.
            logDroppedFailure(detail::sourcesLogger(), LogLevel::notice, "Could not read the quoted sender", std::current_exception());
            quotedSender = std::nullopt;
        }
    }
    // Fields are read rather than moved out of `draft`, since accountID serves both the draft and
    // its thread. A missing subject or body becomes an empty string, so saving such a draft again
    // stores empty text where there was none before.
    co_return ComposeDraft{.id = draft.id,
                           .accountID = draft.accountID,
                           .kind = draft.kind,
                           .thread = storeComposerThread(draft.accountID, draft.threadID),
                           .to = storeComposerParticipants(draft.to),
                           .cc = storeComposerParticipants(draft.cc),
                           .bcc = storeComposerParticipants(draft.bcc),
                           .subject = draft.subject.value_or(std::string()),
                           .body = draft.bodyText.value_or(std::string()),
                           .attachments = std::move(attachments),
                           .quotedSender = std::move(quotedSender),
                           .scheduledFor = storeComposerDate(draft.sendAt),
                           .remindAt = storeComposerDate(draft.followUpAt),
                           .from = draft.fromEmail,
                           .asksForReadReceipt = draft.requestsReadReceipt};
}

// send and schedule pass true for `keepsSchedule`. sendReadReceipt passes false, so a read receipt
// never shows a chosen time even if the core filled one in; sendsAt is given either way.
ComposeSendReceipt storeComposerReceipt(const SendReceipt& receipt, bool keepsSchedule) {
    return ComposeSendReceipt{.id = receipt.id,
                              .draftID = receipt.draftID,
                              .thread = storeComposerThread(receipt.accountID, receipt.threadID),
                              .sendsAt = storeComposerDate(receipt.sendsAt),
                              .scheduledFor = keepsSchedule ? storeComposerDate(receipt.scheduledFor) : std::nullopt};
}

// Scheduled carries its time and Failed its reason; the other phases carry no data. The closing
// else turns whatever is left into `sent`, so a phase added to the core needs its own branch or it
// would be shown as a sent mail.
ComposeSendStatus::Phase storeComposerPhase(const QueuedMail::Phase& phase) {
    return std::visit(
        [](const auto& c) -> ComposeSendStatus::Phase {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, QueuedMail::Phase::Scheduled>) {
                return ComposeSendStatus::Phase::scheduled(storeComposerDate(c.sendsAt));
            } else if constexpr (std::is_same_v<Case, QueuedMail::Phase::Retrying>) {
                return ComposeSendStatus::Phase::retrying();
            } else if constexpr (std::is_same_v<Case, QueuedMail::Phase::Sending>) {
                return ComposeSendStatus::Phase::sending();
            } else if constexpr (std::is_same_v<Case, QueuedMail::Phase::Failed>) {
                return ComposeSendStatus::Phase::failed(c.reason);
            } else {
                return ComposeSendStatus::Phase::sent();
            }
        },
        phase.value);
}

// The converter that outgoing() hands to the relay. The recipients come from the mail's `to` list
// alone.
ComposeSendStatus storeComposerStatus(const QueuedMail& mail) {
    return ComposeSendStatus{.id = mail.id,
                             .draftID = mail.draftID,
                             .accountID = mail.accountID,
                             .thread = storeComposerThread(mail.accountID, mail.threadID),
                             .subject = mail.subject,
                             .phase = storeComposerPhase(mail.phase),
                             .scheduledFor = storeComposerDate(mail.scheduledFor),
                             .recipients = storeComposerParticipants(mail.to),
                             .isReadReceipt = mail.isReadReceipt};
}

// firedAt is reduced to a flag: the interface learns that the reminder has fired, not when.
ThreadFollowUp storeComposerFollowUp(const FollowUp& followUp) {
    return ThreadFollowUp{.thread = ThreadID{.accountID = followUp.accountID, .threadID = followUp.threadID},
                          .sentAt = storeComposerDate(followUp.sentAt),
                          .remindAt = storeComposerDate(followUp.remindAt),
                          .hasFired = followUp.firedAt.has_value()};
}

// The name is taken from mailAddress() and not from displayName. A sender stored as "  Ann Lee\t"
// arrives as "Ann Lee", and one stored as a single blank arrives with an empty name.
ComposeSender storeComposerSender(const SendAsAddress& address) {
    return ComposeSender{.accountID = address.accountID,
                         .email = address.email,
                         .name = address.mailAddress().name.value_or(std::string()),
                         .isDefault = address.isDefault};
}

// Rethrows the kept exception to sort it by type. A SendError that is `blocked` and carries a
// friction becomes a blocked outcome naming that friction. Any other SendError leaves its handler
// and ends as the plain failure without a log line, while foreign exceptions are logged on the way
// there. `error` must not be null, because rethrowing a null exception_ptr is undefined.
ComposeSendOutcome storeComposerFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SendError& sendError) {
        if (sendError.which() == SendError::Case::blocked && sendError.friction()) {
            return ComposeSendOutcome::blocked(*sendError.friction());
        }
    } catch (...) {
        // Not the sender's own error: shown as the plain failure.
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not queue a mail", error);
    }
    return ComposeSendOutcome::failed();
}

// Relays a core observation, each list converted entry by entry; the stream finishes when the
// core's ends or fails, and stops when its consumer goes.
template <class Core, class Value, class Convert>
asio::awaitable<void> storeComposerRelay(AsyncStream<std::vector<Core>> source,
                                         typename AsyncStream<std::vector<Value>>::Continuation out, Convert convert,
                                         const char* what) {
    try {
        while (std::optional<std::vector<Core>> list = co_await source.next()) {
            // Built anew for each list, because yield takes the vector over.
            std::vector<Value> values;
            values.reserve(list->size());
            for (const Core& one : *list) values.push_back(convert(one));
            // yield answers false once the consumer is gone. Returning then ends the coroutine,
            // which releases `source` as well.
            if (!out.yield(std::move(values))) co_return;
        }
    } catch (...) {
        // The core's observation failed: the stream finishes without a last value.
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, what, std::current_exception());
    }
}

// The requests run on the shared workers, never on the caller's thread, and answer on the
// caller's executor.
template <class Body>
auto storeComposerOnWorkers(const asio::any_io_executor& executor, Body body) {
    // Each request gets a strand of its own over the executor. The steps of one request therefore
    // never overlap, even on a pool with several threads, while separate requests can still run at
    // the same time.
    return runOn(asio::make_strand(executor), std::move(body));
}

}  // namespace

// A default-constructed any_io_executor tests false, so leaving the argument out picks the shared
// workers. `composer` must not be null, since the requests dereference it.
StoreMailComposer::StoreMailComposer(std::shared_ptr<MailComposer> composer, asio::any_io_executor executor)
    : composer_(std::move(composer)), executor_(executor ? std::move(executor) : AsyncRuntime::shared().workers()) {}

void StoreMailComposer::useAttachmentFetcher(std::optional<AttachmentFetcher> fetcher) {
    composer_->useAttachmentFetcher(std::move(fetcher));
}

// Answered directly on the caller's thread, without the hop to the workers that the awaited
// requests make.
SendLimits StoreMailComposer::limits() const {
    return composer_->limits();
}

// Runs inside the work of attach and removeAttachment, so it is already on the workers and does
// not hop itself; a new caller has to provide that. A read that throws and a draft that does not
// exist give the same none, and the log tells them apart.
asio::awaitable<std::optional<ComposeDraft>> StoreMailComposer::storedDraft(std::string draftID) {
    std::optional<Draft> stored;
    try {
        stored = co_await composer_->draft(std::move(draftID));
    } catch (...) {
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not read a draft", std::current_exception());
        stored = std::nullopt;
    }
    if (!stored) co_return std::nullopt;
    co_return co_await storeComposerConvert(*composer_, std::move(*stored));
}

// Translates the intent into the core's case and account, lets the core make the draft, then
// converts it, which for a reply includes looking up the quoted sender. None means that no draft
// was made, for example because the account does not exist.
asio::awaitable<std::optional<ComposeDraft>> StoreMailComposer::draft(ComposeIntent intent) {
    // The intent is moved into the closure so that it lives as long as the work, and `mutable`
    // lets the body move it on. `this` is captured as a plain pointer, so the adapter must outlive
    // the awaited request; the same holds for the other `work` closures.
    auto work = [this, intent = std::move(intent)]() mutable -> asio::awaitable<std::optional<ComposeDraft>> {
        std::pair<DraftIntent, std::string> core = storeComposerIntent(intent);
        std::optional<Draft> made;
        try {
            made = co_await composer_->draft(std::move(core.first), std::move(core.second));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not make a draft", std::current_exception());
            made = std::nullopt;
        }
        if (!made) co_return std::nullopt;
        co_return co_await storeComposerConvert(*composer_, std::move(*made));
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

asio::awaitable<std::vector<ComposeDraft>> StoreMailComposer::drafts() {
    auto work = [this]() -> asio::awaitable<std::vector<ComposeDraft>> {
        std::vector<Draft> stored;
        try {
            stored = co_await composer_->drafts();
        } catch (...) {
            // The list shows no drafts rather than failing the composer's view of them.
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not list the drafts", std::current_exception());
            stored.clear();
        }
        std::vector<ComposeDraft> converted;
        converted.reserve(stored.size());
        // Converted one after another, as each reply may wait for its quoted sender. The core's
        // order is kept, and a failed lookup costs that one draft its quote, not its place in the
        // list.
        for (Draft& one : stored) converted.push_back(co_await storeComposerConvert(*composer_, std::move(one)));
        co_return converted;
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// Hands the core a function that writes the edited fields over the stored record. What that
// function does not name keeps its stored value, such as kind, thread and attachments, so an
// outdated file list in the interface cannot drop a file.
asio::awaitable<bool> StoreMailComposer::save(ComposeDraft draft) {
    auto work = [this, draft = std::move(draft)]() mutable -> asio::awaitable<bool> {
        // Copied out before `draft` is moved into `change` below; after that move draft.id can no
        // longer be relied on.
        std::string draftID = draft.id;
        // The lambda is not mutable, so `edited` is const in its body and the fields are copied
        // out of it. Applying the change a second time would therefore write the same values.
        auto change = [edited = std::move(draft)](Draft& stored) {
            stored.accountID = edited.accountID;
            stored.to = storeComposerAddresses(edited.to);
            stored.cc = storeComposerAddresses(edited.cc);
            stored.bcc = storeComposerAddresses(edited.bcc);
            stored.subject = edited.subject;
            stored.bodyText = edited.body;
            // An unset date clears the stored one, so saving is also how a schedule or a reminder
            // is taken off the draft.
            stored.sendAt = storeComposerTimestamp(edited.scheduledFor);
            stored.followUpAt = storeComposerTimestamp(edited.remindAt);
            stored.fromEmail = edited.from;
            stored.requestsReadReceipt = edited.asksForReadReceipt;
        };
        try {
            co_await composer_->update(std::move(draftID), std::move(change));
        } catch (...) {
            // The composer keeps the text and says it is not saved.
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not save a draft", std::current_exception());
            co_return false;
        }
        co_return true;
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// Answers nothing either way: a failure goes to the log, and the draft simply stays in the next
// drafts() list.
asio::awaitable<void> StoreMailComposer::discard(std::string draftID) {
    auto work = [this, draftID = std::move(draftID)]() mutable -> asio::awaitable<void> {
        try {
            co_await composer_->discard(std::move(draftID));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not discard a draft",
                              std::current_exception());
        }
    };
    co_await storeComposerOnWorkers(executor_, std::move(work));
}

asio::awaitable<std::optional<ComposeDraft>> StoreMailComposer::attach(std::vector<std::filesystem::path> files,
                                                                       std::string draftID) {
    auto work = [this, files = std::move(files),
                 draftID = std::move(draftID)]() mutable -> asio::awaitable<std::optional<ComposeDraft>> {
        for (std::filesystem::path& file : files) {
            try {
                // draftID is passed without a move, because the following files and the read after
                // the loop still need it.
                static_cast<void>(co_await composer_->attach(std::move(file), draftID));
            } catch (...) {
                // Skipped: the other files are still attached.
                logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not attach a file", std::current_exception());
            }
        }
        // Reads the draft back instead of adding to a local copy, so the answer lists what was
        // really stored, whether some files were skipped or `files` was empty. A draft that is
        // gone gives none.
        co_return co_await storedDraft(std::move(draftID));
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// attachmentID is the ID given out by storeComposerConvert, that is, the stored file's path.
// Getting a draft back does not mean that the removal worked; its attachment list tells.
asio::awaitable<std::optional<ComposeDraft>> StoreMailComposer::removeAttachment(std::string attachmentID,
                                                                                 std::string draftID) {
    auto work = [this, attachmentID = std::move(attachmentID),
                 draftID = std::move(draftID)]() mutable -> asio::awaitable<std::optional<ComposeDraft>> {
        try {
            co_await composer_->removeAttachment(std::move(attachmentID), draftID);
        } catch (...) {
            // The draft read back below still shows the attachment.
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not remove an attachment",
                              std::current_exception());
        }
        co_return co_await storedDraft(std::move(draftID));
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// Takes the stored draft as the base and lays the edited fields over this copy, which is checked
// and then dropped. Nothing is written back, so checking does not count as saving.
asio::awaitable<std::vector<SendFriction>> StoreMailComposer::friction(ComposeDraft draft) {
    auto work = [this, draft = std::move(draft)]() mutable -> asio::awaitable<std::vector<SendFriction>> {
        std::optional<Draft> stored;
        try {
            stored = co_await composer_->draft(draft.id);
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not read a draft for its checks", std::current_exception());
            stored = std::nullopt;
        }
        // Without a stored draft there is nothing to check, and the list is empty just as for a
        // draft without objections. An empty list is thus no proof that the draft exists.
        if (!stored) co_return std::vector<SendFriction>{};
        stored->to = storeComposerAddresses(draft.to);
        stored->cc = storeComposerAddresses(draft.cc);
        stored->bcc = storeComposerAddresses(draft.bcc);
        stored->subject = std::move(draft.subject);
        stored->bodyText = std::move(draft.body);
        co_return composer_->friction(*stored);
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

asio::awaitable<std::vector<Participant>> StoreMailComposer::recipients(std::string matching,
                                                                        std::vector<std::string> excluding, int limit) {
    auto work = [this, matching = std::move(matching), excluding = std::move(excluding),
                 limit]() mutable -> asio::awaitable<std::vector<Participant>> {
        // Must come before the cast below: -1 as a std::size_t would be the largest possible count
        // instead of none.
        if (limit <= 0) co_return std::vector<Participant>{};
        std::vector<MailAddress> found;
        try {
            found = co_await composer_->suggestions(std::move(matching),
                                                    std::set<std::string>(excluding.begin(), excluding.end()),
                                                    static_cast<std::size_t>(limit));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::notice, "Could not suggest recipients", std::current_exception());
            found.clear();
        }
        co_return storeComposerParticipants(found);
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// Only the ID travels to the core, so edits have to be saved before this is called or the older
// stored text is what gets queued.
asio::awaitable<ComposeSendOutcome> StoreMailComposer::send(std::string draftID) {
    auto work = [this, draftID = std::move(draftID)]() mutable -> asio::awaitable<ComposeSendOutcome> {
        std::exception_ptr error;
        try {
            const SendReceipt receipt = co_await composer_->send(std::move(draftID));
            co_return ComposeSendOutcome::queued(storeComposerReceipt(receipt, true));
        } catch (...) {
            error = std::current_exception();
        }
        // The try block returns on success, so this line is reached only after an exception and
        // `error` is set, as storeComposerFailure requires.
        co_return storeComposerFailure(error);
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// Takes the same path as send, with a chosen time. `at` is rounded to whole milliseconds before
// the core sees it.
asio::awaitable<ComposeSendOutcome> StoreMailComposer::schedule(std::string draftID, Date at) {
    auto work = [this, draftID = std::move(draftID),
                 at = std::move(at)]() mutable -> asio::awaitable<ComposeSendOutcome> {
        std::exception_ptr error;
        try {
            const SendReceipt receipt = co_await composer_->schedule(std::move(draftID), Timestamp::fromDate(at));
            co_return ComposeSendOutcome::queued(storeComposerReceipt(receipt, true));
        } catch (...) {
            error = std::current_exception();
        }
        co_return storeComposerFailure(error);
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

AsyncStream<std::vector<ThreadFollowUp>> StoreMailComposer::followUps() {
    using Continuation = AsyncStream<std::vector<ThreadFollowUp>>::Continuation;
    // The producer keeps what actions() returned and not `this`, so it does not touch the adapter
    // later on. The core is subscribed to when the producer is called, not here.
    auto producer = [actions = composer_->actions()](Continuation out) {
        return storeComposerRelay<FollowUp, ThreadFollowUp>(actions->observeFollowUps(), std::move(out),
                                                            storeComposerFollowUp, "Could not follow the follow-ups");
    };
    return produceStream<std::vector<ThreadFollowUp>>(executor_, std::move(producer));
}

// An unset remindAt is passed on as no time, which removes the thread's follow-up. False means
// that the core threw, as it does when the last message of the thread is not the user's own.
asio::awaitable<bool> StoreMailComposer::setFollowUp(std::optional<Date> remindAt, ThreadID thread) {
    auto work = [this, remindAt = std::move(remindAt), thread = std::move(thread)]() mutable -> asio::awaitable<bool> {
        try {
            co_await composer_->actions()->setFollowUp(std::move(thread.accountID), std::move(thread.threadID),
                                                       storeComposerTimestamp(remindAt));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not set a follow-up",
                              std::current_exception());
            co_return false;
        }
        co_return true;
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

// One ID can name a queued read receipt or a queued mail, and the caller does not say which. The
// receipt is tried first and the mail second; a failure in the first step does not stop the
// second.
asio::awaitable<std::optional<ComposeDraft>> StoreMailComposer::undoSend(std::string sendID) {
    auto work = [this, sendID = std::move(sendID)]() mutable -> asio::awaitable<std::optional<ComposeDraft>> {
        bool withdrawnReceipt = false;
        try {
            // sendID is not moved here, because the attempt to take back a mail below still needs
            // it.
            withdrawnReceipt = co_await composer_->undoReadReceipt(sendID);
        } catch (...) {
            // Then it may be a mail's send that is taken back.
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not take back a read receipt",
                              std::current_exception());
            withdrawnReceipt = false;
        }
        // None is the success answer here, as a withdrawn receipt has no draft to reopen. Further
        // down, none means that no mail was taken back.
        if (withdrawnReceipt) co_return std::nullopt;
        std::optional<Draft> back;
        try {
            back = co_await composer_->undoSend(std::move(sendID));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not take back a send",
                              std::current_exception());
            back = std::nullopt;
        }
        if (!back) co_return std::nullopt;
        co_return co_await storeComposerConvert(*composer_, std::move(*back));
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

asio::awaitable<std::optional<ComposeSendReceipt>> StoreMailComposer::sendReadReceipt(std::string messageID,
                                                                                      ThreadID thread) {
    auto work = [this, messageID = std::move(messageID),
                 thread = std::move(thread)]() mutable -> asio::awaitable<std::optional<ComposeSendReceipt>> {
        std::optional<SendReceipt> receipt;
        try {
            // Only the account of `thread` goes to the core, together with the message ID.
            receipt = co_await composer_->sendReadReceipt(std::move(thread.accountID), std::move(messageID));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not send a read receipt", std::current_exception());
            receipt = std::nullopt;
        }
        // None when no receipt was queued, as for a message that did not ask for one.
        if (!receipt) co_return std::nullopt;
        co_return storeComposerReceipt(*receipt, false);
    };
    co_return co_await storeComposerOnWorkers(executor_, std::move(work));
}

AsyncStream<std::vector<ComposeSendStatus>> StoreMailComposer::outgoing() {
    using Continuation = AsyncStream<std::vector<ComposeSendStatus>>::Continuation;
    // Holds the shared pointer instead of `this`, so the core composer stays alive while the
    // producer does, even if the adapter is destroyed first.
    auto producer = [composer = composer_](Continuation out) {
        return storeComposerRelay<QueuedMail, ComposeSendStatus>(composer->observeQueuedMail(), std::move(out),
                                                                 storeComposerStatus, "Could not follow the outgoing mail");
    };
    return produceStream<std::vector<ComposeSendStatus>>(executor_, std::move(producer));
}

// Gives no answer. Success shows in outgoing(), whose next list no longer has the entry; a failure
// is logged and the entry stays.
asio::awaitable<void> StoreMailComposer::dismissFailure(std::string sendID) {
    auto work = [this, sendID = std::move(sendID)]() mutable -> asio::awaitable<void> {
        try {
            co_await composer_->dismissFailedSend(std::move(sendID));
        } catch (...) {
            logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not dismiss a failed send",
                              std::current_exception());
        }
    };
    co_await storeComposerOnWorkers(executor_, std::move(work));
}

AsyncStream<std::vector<ComposeSender>> StoreMailComposer::senders() {
    using Continuation = AsyncStream<std::vector<ComposeSender>>::Continuation;
    // Shares ownership of the core composer for the same reason as in outgoing().
    auto producer = [composer = composer_](Continuation out) {
        return storeComposerRelay<SendAsAddress, ComposeSender>(composer->observeSenders(), std::move(out),
                                                                storeComposerSender, "Could not follow the senders");
    };
    return produceStream<std::vector<ComposeSender>>(executor_, std::move(producer));
}

}  // namespace velmo
