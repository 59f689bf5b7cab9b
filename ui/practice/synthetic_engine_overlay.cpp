// What the action machinery left in the scratch store, read back as mutations of the generated
// mailbox, and the stream that says when to read it again.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "core/accounts/mail_action_engine.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/failed_action.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/practice_change_token.hpp"
#include "core/practice/practice_rows.hpp"
#include "core/store/message_body.hpp"
#include "platform/async/task.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/text/decimal_integer.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/practice/detail/practice_store_log.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_gradient_png.hpp"
#include "ui/sources/local_action_marks.hpp"
#include "ui/sources/store_thread_actions.hpp"

namespace velmo {

namespace {

// Counts from the Unix epoch: 1793534400000 becomes 2026-11-01 12:00 UTC.
SyntheticEngine::Date syntheticDate(std::int64_t milliseconds) {
    return SyntheticEngine::Date(std::chrono::milliseconds(milliseconds));
}

// The n of "thread-" n, any number: the overlay does not hold threads to the mailbox's count.
std::optional<int> syntheticThreadNumber(std::string_view threadID) {
    constexpr std::string_view prefix = "thread-";
    if (!threadID.starts_with(prefix)) return std::nullopt;
    const auto number = decimalInteger(threadID.substr(prefix.size()));
    // "thread-12" gives 12. "thread-2147483648" is one more than an int holds and gives none, so
    // the cast below cannot overflow.
    if (!number || *number < 0 || *number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*number);
}

std::vector<Participant> syntheticParticipants(const std::vector<MailAddress>& addresses) {
    std::vector<Participant> participants;
    // An address without a name keeps an empty one, and the order of the addresses is kept.
    for (const auto& address : addresses) participants.push_back(Participant{address.name.value_or(""), address.email});
    return participants;
}

// The part of the overlay that one read of the store gives.
struct SyntheticStoreOverlay {
    // Keyed by the number in the thread id alone; the account is not part of the key.
    std::map<int, SyntheticInbox::Mutation> mutations;
    std::optional<SyntheticEngine::Date> nextPendingCheck;
    std::map<int, std::vector<SyntheticEngine::SentMessage>> sent;
};

// Runs synchronously inside one store read. The caller passes the time in, so local states and the
// next pending check are judged against the same moment.
SyntheticStoreOverlay readSyntheticOverlay(Connection& db, const SyntheticInbox& mailbox, SyntheticEngine::Date now) {
    const PracticeRows rows = PracticeRows::read(db);
    const LocalActionMarks marks = loadLocalActionMarks(db);

    SyntheticStoreOverlay overlay;
    // Sent mail is gathered first because the thread loop below looks up its count. Messages are
    // appended in the order of rows.sent, with no sorting here.
    for (const Message& message : rows.sent) {
        const auto index = syntheticThreadNumber(message.threadID);
        if (!index) continue;
        const auto body = MessageBody::fetchOne(db, message.accountID, message.id);
        // A message whose body row or plain text is missing is still listed, with empty text.
        overlay.sent[*index].push_back(SyntheticEngine::SentMessage{
            .id = message.id,
            .date = syntheticDate(message.date.milliseconds),
            .to = syntheticParticipants(message.to),
            .cc = syntheticParticipants(message.cc),
            .text = body && body->text ? *body->text : std::string()});
    }
    for (const MailThread& thread : rows.threads) {
        const auto index = syntheticThreadNumber(thread.id);
        if (!index) continue;
        const ThreadRef ref{thread.accountID, thread.id};
        // Gives the reference below something lasting to bind to when a thread has no labels,
        // without copying a set for each thread.
        static const std::set<std::string> none;
        const auto found = rows.threadLabels.find(ref);
        const std::set<std::string>& threadLabels = found == rows.threadLabels.end() ? none : found->second;
        const auto wake = rows.wakes.find(ref);
        SyntheticInbox::Mutation mutation = SyntheticEngine::storedMutation(
            mailbox, thread.isUnread, thread.inInbox, threadLabels,
            wake == rows.wakes.end() ? std::nullopt
                                     : std::optional<SyntheticEngine::Date>(syntheticDate(wake->second.milliseconds)));
        // storedMutation() works from the stored flags, labels and wake time only, so the local
        // state and the sent mail are added here.
        mutation.localState = marks.localState(ThreadID{thread.accountID, thread.id}, now);
        // Threads without sent mail keep the default count and snippet. Otherwise the snippet is
        // the one in the thread's own row, not text cut from the last sent message.
        if (const auto sent = overlay.sent.find(*index); sent != overlay.sent.end()) {
            mutation.sentCount = static_cast<std::int64_t>(sent->second.size());
            mutation.sentSnippet = thread.snippet;
        }
        overlay.mutations[*index] = std::move(mutation);
    }
    overlay.nextPendingCheck = marks.nextReveal(now);
    return overlay;
}

}  // namespace

// Both overlay reading and expectedMutation() end here, so a predicted change and the stored one
// are worked out by the same rules.
SyntheticInbox::Mutation SyntheticEngine::storedMutation(const SyntheticInbox& mailbox, bool isUnread, bool inInbox,
                                                         const std::set<std::string>& labels, std::optional<Date> wake) {
    const bool snoozed = labels.contains(std::string(snoozedLabelID));
    SyntheticInbox::Mutation mutation;
    mutation.isUnread = isUnread;
    // The label alone decides that a thread is snoozed. With no wake time stored, Date::max()
    // marks "snoozed, time unknown"; expectedMutation() turns that mark back into a missing time.
    if (snoozed) mutation.snoozedUntil = wake.value_or(Date::max());
    // A snoozed thread is out of the inbox but not gone. Without the label, inInbox false gives
    // isGone true; with it, isGone stays false.
    mutation.isGone = !snoozed && !inInbox;
    // The spaces are kept as bits of a 16-bit value, so spaces beyond kMaxSpaces are left out
    // instead of being shifted past its end.
    const std::size_t spaceCount = std::min(mailbox.spaces.size(), SyntheticInbox::kMaxSpaces);
    for (std::size_t i = 0; i < spaceCount; ++i) {
        // Bits follow the position in mailbox.spaces: labels for the first and third space set the
        // bits for 0 and 2. Reordering the spaces would change what a stored mask means.
        if (labels.contains(mailbox.spaces[i].id)) mutation.spaces |= SyntheticInbox::spaceBit(static_cast<int>(i));
    }
    mutation.isTrashed = labels.contains(ActionLabels::gmail().trash);
    return mutation;
}

// Works without the store. It rebuilds the thread's row from what the mailbox shows, applies the
// patch the action would write, and reads the result back through storedMutation().
std::optional<SyntheticInbox::Mutation> SyntheticEngine::expectedMutation(const SyntheticInbox& mailbox, int index,
                                                                          const ThreadAction& action) {
    if (index < 0 || index >= mailbox.count) return std::nullopt;
    std::optional<MailAction> core;
    if (const auto* added = std::get_if<ThreadAction::AddToSpace>(&action.value)) {
        // A space's id is its label id, so the asynchronous resolver is not needed here.
        core = MailAction{MailAction::AddLabel{.labelID = added->spaceID}};
    } else if (const auto* removed = std::get_if<ThreadAction::RemoveFromSpace>(&action.value)) {
        core = MailAction{MailAction::RemoveLabel{.labelID = removed->spaceID}};
    } else if (!std::holds_alternative<ThreadAction::Unsubscribe>(action.value)) {
        core = StoreThreadActions::plainCoreAction(action);
    }
    // An unsubscribe arrives here with no core action and gets no prediction.
    if (!core) return std::nullopt;

    // The thread's stored row: as the last overlay read it, or as seeding writes it.
    const ActionLabels& gmail = ActionLabels::gmail();
    const std::size_t spaceCount = std::min(mailbox.spaces.size(), SyntheticInbox::kMaxSpaces);
    // Remembers the local state and sent mail of an earlier mutation. For an untouched thread it
    // keeps its defaults.
    SyntheticInbox::Mutation kept;
    bool isUnread = false;
    bool inInbox = true;
    std::uint16_t spaces = 0;
    std::set<std::string> labels;
    std::optional<Date> wake;
    if (const auto found = mailbox.mutations.find(index); found != mailbox.mutations.end()) {
        kept = found->second;
        isUnread = kept.isUnread;
        // Undoes the isGone rule of storedMutation(). A snoozed thread has isGone false there, so
        // the snooze must be tested too or the thread would count as being in the inbox.
        inInbox = !kept.isGone && !kept.snoozedUntil;
        spaces = kept.spaces;
        if (kept.snoozedUntil) {
            labels.insert(std::string(snoozedLabelID));
            // Date::max() is the mark for a missing wake time and not a real date, so it must not
            // be carried on as one.
            if (*kept.snoozedUntil != Date::max()) wake = kept.snoozedUntil;
        }
        if (kept.isTrashed) labels.insert(gmail.trash);
    } else {
        // A thread without a mutation starts from its generated profile: in the inbox unless
        // snoozed, and never with the trash label.
        const SyntheticInbox::Profile profile = mailbox.baseProfile(index);
        isUnread = profile.isUnread;
        inInbox = !profile.isSnoozed;
        spaces = profile.spaces;
        if (profile.isSnoozed) {
            labels.insert(std::string(snoozedLabelID));
            wake = mailbox.generatedSummary(index, profile).snoozedUntil;
        }
    }
    for (std::size_t i = 0; i < spaceCount; ++i) {
        // Turns the bits back into label ids, because the patch adds and removes labels by id.
        if (spaces & SyntheticInbox::spaceBit(static_cast<int>(i))) labels.insert(mailbox.spaces[i].id);
    }

    const ThreadPatch patch = ThreadPatch::forward(*core, gmail, std::string(snoozedLabelID), std::nullopt);
    // An empty field in the patch means the action leaves that value alone.
    if (patch.inInbox) inInbox = *patch.inInbox;
    if (patch.isUnread) isUnread = *patch.isUnread;
    for (const std::string& id : patch.addLabelIDs) labels.insert(id);
    // Removals come after additions, so an id named in both lists ends up removed.
    for (const std::string& id : patch.removeLabelIDs) labels.erase(id);
    // There are three cases: no wake in the patch keeps the present time, an At sets a new one,
    // and any other value clears it.
    if (patch.wake) {
        const auto* at = std::get_if<ThreadPatch::Wake::At>(&patch.wake->value);
        wake = at ? std::optional<Date>(syntheticDate(at->time.milliseconds)) : std::nullopt;
    }

    SyntheticInbox::Mutation expected = storedMutation(mailbox, isUnread, inInbox, labels, wake);
    // The action does not alter these three, so they are carried over from the earlier mutation.
    expected.localState = kept.localState;
    expected.sentCount = kept.sentCount;
    expected.sentSnippet = kept.sentSnippet;
    return expected;
}

asio::awaitable<AsyncStream<SyntheticEngine::Tick>> SyntheticEngine::changes() {
    auto body = [this]() -> asio::awaitable<std::optional<AsyncStream<Tick>>> {
        std::optional<Built> built;
        try {
            built = co_await build();
        } catch (...) {
            logDroppedFailure(detail::practiceStoreLog(), LogLevel::error, "Practice engine could not start",
                              std::current_exception());
        }
        // A tick carries no data, so a slow reader loses nothing when several collapse into the
        // newest: one read of the overlay covers them.
        auto [stream, continuation] = AsyncStream<Tick>::makeKeepingNewest();
        if (!built) {
            // The caller gets a stream that has already ended, not an exception, so its reading
            // loop simply finishes.
            continuation.finish();
            co_return std::move(stream);
        }
        // Off the engine's strand: the observation only reads the store.
        auto observe = [store = built->store, continuation = continuation]() -> asio::awaitable<void> {
            auto tokens = observePracticeChangeTokens(store);
            try {
                while (co_await tokens.next()) {
                    // A refused tick means the stream takes no more, so the observation stops as
                    // well.
                    if (!continuation.yield(Tick{})) break;
                }
            } catch (...) {
                logDroppedFailure(detail::practiceStoreLog(), LogLevel::error, "Practice store observation ended",
                                  std::current_exception());
            }
            // Reached after a normal end and after a logged error alike, so the reader is not left
            // waiting for a tick that cannot come.
            continuation.finish();
        };
        auto task = Task::spawn(executor_, std::move(observe));
        // Ties the observation to the stream: when the stream terminates, the task waiting for the
        // next token is cancelled.
        continuation.onTermination([task] { task.cancel(); });
        co_return std::move(stream);
    };
    std::optional<AsyncStream<Tick>> stream = co_await isolated(std::move(body));
    co_return std::move(*stream);
}

asio::awaitable<SyntheticEngine::Overlay> SyntheticEngine::overlay() {
    auto body = [this]() -> asio::awaitable<Overlay> {
        // Uses the engine's own clock, so pending times follow a virtual clock too.
        const Date now = syntheticDate(clock_.now().milliseconds);
        Overlay overlay;
        if (!built_) co_return overlay;
        // A copy keeps the store and engine alive over the awaits below.
        Built built = *built_;
        try {
            // The work may run on a store thread. It touches only mailbox_, which is const, and
            // the time it has copied.
            auto read = [this, now](Connection& db) { return readSyntheticOverlay(db, mailbox_, now); };
            // Read into a separate value first, so a read that throws leaves the overlay's maps
            // empty and not half filled.
            SyntheticStoreOverlay stored = co_await built.store.read(std::move(read));
            overlay.mutations = std::move(stored.mutations);
            overlay.nextPendingCheck = stored.nextPendingCheck;
            overlay.sent = std::move(stored.sent);
        } catch (...) {
            // The overlay goes without the store's changes until the next read.
            logDroppedFailure(detail::practiceStoreLog(), LogLevel::error, "Practice store could not be read",
                              std::current_exception());
        }
        // Has its own try block: failed actions are still reported when the store read above went
        // wrong, and the other way round.
        try {
            const std::vector<FailedAction> failed = co_await built.engine->actions()->failedActions();
            for (const auto& one : failed) overlay.failures.push_back(co_await threadActionFailure(one, *this));
        } catch (...) {
            logDroppedFailure(detail::practiceStoreLog(), LogLevel::error, "Practice failed actions could not be read",
                              std::current_exception());
            // An error part way through the list would leave some failures converted and others
            // not, so the partial list is dropped.
            overlay.failures.clear();
        }
        co_return overlay;
    };
    return isolated(std::move(body));
}

std::vector<std::uint8_t> inventedFileData(const AttachmentSummary& attachment) {
    const std::string mime = lowercased(attachment.mimeType.value_or(""));
    const std::filesystem::path name(attachment.filename);
    // The check for an extension is needed because substr(1) throws on an empty string.
    // "Notes.PDF" gives "pdf".
    const std::string extension = lowercased(name.has_extension() ? name.extension().string().substr(1) : "");
    // Either sign is enough: "Signed copy.pdf" without a MIME type still becomes a PDF, titled
    // "Signed copy".
    if (mime == "application/pdf" || extension == "pdf") {
        const std::string pdf = InMemoryGmail::onePagePDF(name.stem().string());
        return {pdf.begin(), pdf.end()};
    }
    if (mime.starts_with("image/")) {
        // The length of the file name varies the picture: "Floor plan.png" passes 14, and names of
        // equal length pass the same number. If no PNG can be made, the function goes on to the
        // cases below.
        if (auto png = syntheticGradientPNG(800, 600, static_cast<int>(attachment.filename.size()))) return *png;
    }
    if (mime == "text/html" || extension == "html" || extension == "htm") {
        // Every outside part points at the loopback port the window checks listen on, so a preview
        // that fetched or ran anything would be seen there.
        const std::string page = "<!DOCTYPE html>\n<html><head><title>" + name.stem().string() +
                                 "</title>\n<link rel=\"stylesheet\" href=\"http://127.0.0.1:" +
                                 std::to_string(kSyntheticLoopbackPort) + "/style.css\">\n<script src=\"http://127.0.0.1:" +
                                 std::to_string(kSyntheticLoopbackPort) + "/script.js\"></script></head>\n<body><h1>" +
                                 name.stem().string() + "</h1>\n<img src=\"http://127.0.0.1:" +
                                 std::to_string(kSyntheticLoopbackPort) +
                                 "/pixel.png\" alt=\"\">\n<p>An invented page of the synthetic mailbox.</p>\n"
                                 "<script>fetch('http://127.0.0.1:" + std::to_string(kSyntheticLoopbackPort) +
                                 "/ran');</script></body></html>\n";
        return {page.begin(), page.end()};
    }
    // The fallback for other types: "Photos.zip" gets these few lines of text, not a real archive.
    const std::string text = attachment.filename + "\n\nAn invented file of the synthetic mailbox.\n";
    return {text.begin(), text.end()};
}

}  // namespace velmo
