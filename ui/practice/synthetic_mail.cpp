/*
 * Plays a text script as a series of steps, each of which writes rows to the store, calls a hook,
 * waits, or adds to the dump file. run parses the script and gives each step to perform; new mail
 * goes through makeThread and writeThreads, while replies change a thread already in the inbox. No
 * step calls the mailbox source: a separate task observes the store, builds summaries with
 * arrivals and passes each list on. start has to come before mail steps, because it fills the
 * accounts and spaces they index. New threads and replies share one counter, which picks table
 * rows and numbers the ids.
 */
#include "ui/practice/synthetic_mail.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

#include "core/notifications/notification_status_reporting.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/arrival_threads.hpp"
#include "core/store/thread_label.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"

namespace velmo {
namespace {

// Built on first use, so the logger does not depend on the order in which static objects are
// initialised.
const Logger& mailLog() {
    static const Logger logger("velmo", "arrivals");
    return logger;
}

// The fields are views of string literals, which last as long as the program, so rows can be
// handed around by reference without owning anything.
struct TableRow {
    std::string_view name;
    std::string_view email;
    std::string_view subject;
    std::string_view text;
};

// Five invented people, indexed by the counter modulo 5.
constexpr std::array<TableRow, 5> kTable = {{
    {"Maren Okafor", "maren.okafor@example.org", "Dates for the studio visit",
     "Could you look at this before Thursday? I would like to send it out by the end of the week."},
    {"Tomas Lindqvist", "tomas@lindqvist.example.net", "Draft of the proposal",
     "Thanks, that works for me. I have added the two points we talked about."},
    {"Ines Varga", "ines.varga@example.com", "Question about the invoice",
     "One more thing: the numbers on page three do not match the summary yet."},
    {"Priya Castellano", "priya@castellano.example.org", "Notes from this morning",
     "I can do Tuesday or Wednesday morning. Tell me which suits you better."},
    {"Jonah Whitfield", "jonah.whitfield@example.net", "Room for Thursday",
     "Here is the version with your changes. Let me know if anything is missing."},
}};

// Sender of the "fyi" step, and also the other party of a reply when the thread has no participant
// besides the user.
constexpr std::string_view kParcelName = "Swiftparcel";
constexpr std::string_view kParcelEmail = "tracking@swiftparcel.example.com";
constexpr std::string_view kSignInName = "Keyhold";
constexpr std::string_view kSignInEmail = "no-reply@keyhold.example.com";
constexpr std::string_view kSignInCode = "482913";

// Follows the row's text directly, hence the leading space; the closing line break puts the
// signature added by bodyText on a line of its own.
constexpr std::string_view kBodyTail =
    " It is about the plan for the spring issue: the three open pages, the order of the interviews and the photo "
    "for the cover. Nothing else has changed since the last round.\n\nBest,\n";

// The words of a script, in the order they are tried.
const std::array<std::pair<std::string_view, SyntheticMail::Step>, 19>& scriptWords() {
    using Step = SyntheticMail::Step;
    using Plain = Step::Plain;
    // Wraps an action in the three layers a Respond step needs, so the "do:" rows below stay one
    // line each.
    const auto action = [](NotificationAction chosen) {
        return Step{Step::Respond{NotificationResponse{NotificationResponse::Action{chosen}}}};
    };
    // The size is part of the type here and in the return type, so a new word means raising both.
    // With a size larger than the list, the compiler fills the rest with empty words and default
    // steps; parse skips empty pieces, so such rows would not match.
    static const std::array<std::pair<std::string_view, Step>, 19> table = {{
        {"mail", Step{Plain::mail}},
        {"reply", Step{Plain::reply}},
        {"fyi", Step{Plain::fyi}},
        {"code", Step{Plain::code}},
        {"burst", Step{Plain::burst}},
        {"own", Step{Plain::own}},
        {"read", Step{Plain::read}},
        {"archive", Step{Plain::archive}},
        {"click", Step{Step::Respond{NotificationResponse{NotificationResponse::Open{}}}}},
        {"click:summary", Step{Plain::openSummary}},
        {"do:archive", action(NotificationAction::archive)},
        {"do:read", action(NotificationAction::markRead)},
        {"do:reply", action(NotificationAction::reply)},
        {"do:copy", action(NotificationAction::copyCode)},
        {"yes", Step{Step::Answer{true}}},
        {"no", Step{Step::Answer{false}}},
        {"hide", Step{Step::ShowContent{false}}},
        {"show", Step{Step::ShowContent{true}}},
        {"dump", Step{Plain::dump}},
    }};
    return table;
}

// The seconds of a wait: a finite decimal of at least 0, the whole text.
std::optional<double> waitSeconds(std::string_view text) {
    // Reached by a bare "wait:", which is dropped like other malformed waits.
    if (text.empty()) return std::nullopt;
    double seconds = 0;
    // from_chars ignores the locale and stops at the first character it cannot use, so the end
    // pointer has to be checked too: "1.5" is read whole, while "1.5s" stops before the "s" and is
    // refused. A value too large for a double, such as "1e999", comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", and a NaN would pass the comparison with 0, so
    // finiteness is tested separately.
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

// Signs with the sender's name or, when there is none, with the email address, as happens for the
// user's own replies.
std::string bodyText(std::string_view text, const MailAddress& sender) {
    std::string body = "Hello,\n\n";
    body += text;
    body += kBodyTail;
    body += sender.name ? *sender.name : sender.email;
    return body;
}

MailAddress addressOf(std::string_view name, std::string_view email) {
    return MailAddress{.name = std::string(name), .email = std::string(email)};
}

// Needs a counter of at least 0, since a negative remainder would become a huge index. Counter 1
// gives the second row and counter 5 the first, so a fresh session starts with the second person.
const TableRow& rowOf(int counter) { return kTable[static_cast<std::size_t>(counter % 5)]; }

// Whether the message counts as the user's, by the optional comparison of the mirror.
bool isFromUser(const Message& message, const std::optional<std::string>& user) {
    // Without a known address, a message with no sender counts as the user's. With a known address
    // the rule turns round: a missing sender is then not the user.
    if (!user) return !message.from.has_value();
    return message.from && message.from->email == *user;
}

// A failed store write of a step is logged and dropped, its rows rolled back: the script goes on
// with the next step.
template <class Work>
asio::awaitable<void> writeOrLog(Store& store, Work work, std::string_view what) {
    // The closures passed in capture the caller's locals by reference. That holds because the
    // caller awaits this coroutine at once, so its frame outlives the write.
    try {
        co_await store.write(std::move(work));
    } catch (const std::exception&) {
        // Cancellation must travel on to the caller; logged as a failed write, it would let a
        // cancelled script carry on with its next step.
        if (isCancellation(std::current_exception())) throw;
        const std::string kind = thrownTypeName(std::current_exception());
        mailLog().error("%{public}s could not be written: %{public}s", what, std::string_view(kind));
    }
}

}  // namespace

// Only the space character separates pieces, so a tab or line break stays inside its piece and
// makes the word unknown. Table words are compared whole, which keeps "click" and "click:summary"
// apart.
std::vector<SyntheticMail::Step> SyntheticMail::parse(std::string_view script) {
    std::vector<Step> steps;
    std::size_t start = 0;
    while (start <= script.size()) {
        const std::size_t space = script.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? script.size() : space;
        const std::string_view piece = script.substr(start, end - start);
        // Steps past the separator. After the last piece this gives size + 1, which ends the loop;
        // two spaces in a row give an empty piece, skipped below. "mail  wait:2" thus yields
        // "mail", an empty piece and "wait:2".
        start = end + 1;
        if (piece.empty()) continue;
        bool known = false;
        for (const auto& [word, step] : scriptWords()) {
            if (piece != word) continue;
            steps.push_back(step);
            known = true;
            break;
        }
        if (known) continue;
        constexpr std::string_view kWait = "wait:";
        if (piece.starts_with(kWait)) {
            if (const auto seconds = waitSeconds(piece.substr(kWait.size()))) steps.push_back(Step{Step::Wait{*seconds}});
        }
    }
    return steps;
}

SyntheticMail::SyntheticMail(Store store, std::shared_ptr<SyntheticInboxSource> source, Environment environment)
    : store_(std::move(store)), source_(std::move(source)), environment_(std::move(environment)) {
    // An environment may carry an empty clock or sleep; both are replaced here so that now and the
    // wait step can call them unchecked.
    if (!environment_.clock) environment_.clock = systemClock();
    if (!environment_.sleep) environment_.sleep = systemSleep();
}

SyntheticMail::~SyntheticMail() {
    // Only asks the task to end, as a destructor cannot await. The task holds its own stream and a
    // weak pointer to the source, and nothing of this object; stop is the way to wait for its end.
    if (mirror_) mirror_->cancel();
}

Timestamp SyntheticMail::now() const { return Timestamp::fromDate(environment_.clock()); }

asio::awaitable<void> SyntheticMail::start(std::shared_ptr<SyntheticInboxSource> source) {
    // Replaces the source given to the constructor, even with null. In that case the accounts and
    // spaces stay as they were.
    source_ = std::move(source);
    if (source_) {
        InboxStream<SidebarSnapshot> sidebar = source_->sidebar(std::nullopt);
        // Takes one snapshot and lets the stream go, so later sidebar changes do not reach the
        // accounts and spaces kept here. A stream that ends without a snapshot leaves them
        // unchanged.
        if (const std::optional<SidebarSnapshot> first = co_await sidebar.next()) {
            accounts_ = first->accounts;
            spaces_ = first->spaces;
        }
    }
    std::vector<Account> accountRows;
    std::vector<MailLabel> labelRows;
    for (const AccountSummary& account : accounts_) {
        accountRows.push_back(Account{.id = account.id, .email = account.email});
        // Each account gets a label for every space, so 2 accounts and 3 spaces make 6 rows.
        // makeThread can then pair any account with any space id.
        for (const SpaceSummary& space : spaces_) {
            labelRows.push_back(MailLabel{.accountID = account.id,
                                          .id = space.id,
                                          .name = "Spaces/" + space.name,
                                          .type = LabelType::user,
                                          .role = LabelRole::space});
        }
    }
    // Accounts are written before the labels that name them by accountID. Upserting lets a
    // repeated start meet the rows of an earlier one.
    auto upsert = [&accountRows, &labelRows](Connection& db) {
        for (const Account& row : accountRows) MailRecords::upsert(db, row);
        for (const MailLabel& row : labelRows) MailRecords::upsert(db, row);
    };
    co_await writeOrLog(store_, upsert, "The practice accounts");
    // Comes last because the mirror copies the account addresses when it starts.
    startMirror();
}

std::map<std::string, std::string> SyntheticMail::accountEmails() const {
    std::map<std::string, std::string> emails;
    // The first entry of an id wins.
    for (const AccountSummary& account : accounts_) emails.emplace(account.id, account.email);
    return emails;
}

void SyntheticMail::startMirror() {
    if (mirror_) mirror_->cancel();
    // The fetch owns its copy of the addresses and does not refer to this object. A later change
    // to the accounts therefore reaches the summaries only through another startMirror.
    std::function<std::vector<ThreadSummary>(Connection&)> fetch = [emails = accountEmails()](Connection& db) {
        return arrivals(db, emails);
    };
    AsyncStream<std::vector<ThreadSummary>> observed = store_.observeReads(std::move(fetch));
    auto stream = std::make_shared<AsyncStream<std::vector<ThreadSummary>>>(std::move(observed));
    // Only a weak pointer goes into the task, so the mirror does not keep the mailbox source
    // alive.
    mirror_ = Task::spawn(environment_.main, [stream, weak = std::weak_ptr(source_)]() -> asio::awaitable<void> {
        // The inner lambda captures nothing and takes its values as parameters. Parameters are
        // copied into the coroutine frame, whereas captures live in the closure, which may be gone
        // when the coroutine resumes.
        return [](std::shared_ptr<AsyncStream<std::vector<ThreadSummary>>> delivered,
                  std::weak_ptr<SyntheticInboxSource> target) -> asio::awaitable<void> {
            try {
                while (std::optional<std::vector<ThreadSummary>> list = co_await delivered->next()) {
                    // Locked anew for each delivery and released at the end of the round, so no
                    // strong reference is held while waiting for the next list. Once the source is
                    // gone the mirror ends.
                    const auto shown = target.lock();
                    if (!shown) co_return;
                    shown->setArrivals(std::move(*list));
                }
            } catch (const std::exception&) {
                // A cancelled mirror ends as cancelled and is not logged as a failed fetch.
                if (isCancellation(std::current_exception())) throw;
                // A failed fetch ends the mirror; the mailbox keeps the arrivals it had.
                const std::string kind = thrownTypeName(std::current_exception());
                mailLog().info("The arrivals mirror ended: %{public}s", std::string_view(kind));
            }
        }(stream, weak);
    });
}

// Does nothing when no mirror is held, so it can be called repeatedly.
asio::awaitable<void> SyntheticMail::stop() {
    if (!mirror_) co_return;
    const Task ending = *mirror_;
    // Cleared before the wait: a mirror started while this one is still ending is stored in the
    // empty member and is not dropped when the wait returns.
    mirror_.reset();
    ending.cancel();
    co_await ending.joinToTheEnd(WaitErrors::dropped);
}

// Keeps the order of the inbox query. Each thread costs further reads for its messages and space
// labels, all on the same connection.
std::vector<ThreadSummary> SyntheticMail::arrivals(Connection& db, const std::map<std::string, std::string>& emails) {
    std::vector<ThreadSummary> summaries;
    for (const MailThread& thread : ArrivalThreads::inboxArrivals(db)) summaries.push_back(summary(thread, emails, db));
    return summaries;
}

ThreadSummary SyntheticMail::summary(const MailThread& thread, const std::map<std::string, std::string>& emails,
                                     Connection& db) {
    std::optional<std::string> user;
    // An account missing from the map leaves the user unknown, which changes the participant
    // filter and both tests for the user's messages below.
    if (const auto found = emails.find(thread.accountID); found != emails.end()) user = found->second;
    const std::vector<Message> messages = Message::fetchThreadMessages(db, thread.accountID, thread.id);
    ThreadSummary made;
    made.id = ThreadID{.accountID = thread.accountID, .threadID = thread.id};
    made.subject = thread.subject.value_or("");
    made.snippet = thread.snippet.value_or("");
    for (const MailAddress& address : thread.participants()) {
        // Leaves the user out, so the list shows the other side. With an unknown user everyone is
        // kept.
        if (user && address.email == *user) continue;
        made.participants.push_back(Participant{.name = address.name.value_or(""), .email = address.email});
    }
    for (const Message& message : messages) made.includesMe = made.includesMe || isFromUser(message, user);
    // Relies on the messages being ordered oldest first. A thread without messages is treated like
    // one whose last message has no sender: from the user if the address is unknown, otherwise
    // not.
    made.isLastFromMe = messages.empty() ? !user.has_value() : isFromUser(messages.back(), user);
    made.lastDate = ThreadSummary::Date(std::chrono::duration_cast<ThreadSummary::Date::duration>(
        std::chrono::milliseconds(thread.lastDate.milliseconds)));
    made.messageCount = thread.messageCount;
    made.isUnread = thread.isUnread;
    made.stack = thread.stack;
    made.hasAttachment = thread.hasAttachment;
    made.spaceIDs = ArrivalThreads::spaceLabelIDs(db, thread.accountID, thread.id);
    made.localState = ThreadLocalState::synced;
    return made;
}

// Each step finishes before the next begins. An exception that leaves a step, such as a
// cancellation, ends the run and the remaining steps are not performed.
asio::awaitable<void> SyntheticMail::run(std::string script) {
    std::vector<Step> steps = parse(script);
    for (Step& step : steps) co_await perform(std::move(step));
}

// Builds the rows in memory only; nothing is stored until writeThreads. The date comes from the
// caller, which lets a burst space its threads out.
std::optional<SyntheticMail::NewThread> SyntheticMail::makeThread(std::size_t account, Sender sender,
                                                                  std::string subject, std::string text, Stack stack,
                                                                  Timestamp date, std::optional<std::size_t> space) {
    if (account >= accounts_.size()) return std::nullopt;
    const AccountSummary& owner = accounts_[account];
    ++counter_;
    // The ids follow from the counter: the first thread is "arrival-1" and its message
    // "arrival-1-m1".
    const std::string threadID = "arrival-" + std::to_string(counter_);
    const MailAddress from = addressOf(sender.name, sender.email);
    NewThread made{
        .thread = MailThread::withParticipants(owner.id, threadID, std::move(subject), text, {from}, date, 1, true,
                                               true, stack, false, std::nullopt),
        .message = Message{.accountID = owner.id,
                           .id = threadID + "-m1",
                           .threadID = threadID,
                           .from = from,
                           .to = {MailAddress{.name = std::nullopt, .email = owner.email}},
                           .date = date,
                           .bodyState = BodyState::loaded},
        .body = MessageBody{.accountID = owner.id, .messageID = threadID + "-m1", .text = bodyText(text, from)},
        .spaceID = std::nullopt,
    };
    // An index beyond the known spaces leaves the thread without a label but still creates it,
    // unlike an unknown account.
    if (space && *space < spaces_.size()) made.spaceID = spaces_[*space].id;
    return made;
}

asio::awaitable<void> SyntheticMail::writeThreads(std::vector<std::optional<NewThread>> threads) {
    std::vector<NewThread> made;
    for (auto& thread : threads) {
        if (thread) made.push_back(std::move(*thread));
    }
    // Without a matching account there is nothing to insert, so no write is started.
    if (made.empty()) co_return;
    // All threads go into one write, so a burst is stored completely or not at all. Within a
    // thread the order is thread, message, body, label, each row coming after those it names by
    // id.
    auto insert = [&made](Connection& db) {
        for (const NewThread& each : made) {
            MailRecords::insert(db, each.thread);
            MailRecords::insert(db, each.message);
            MailRecords::insert(db, each.body);
            if (each.spaceID) {
                MailRecords::insert(db, ThreadLabel{.accountID = each.thread.accountID,
                                                    .threadID = each.thread.id,
                                                    .labelID = *each.spaceID});
            }
        }
    };
    co_await writeOrLog(store_, insert, "Scripted new mail");
}

// The number is used up even if the write finds no thread to reply to. With the counter at 2, a
// reply to "arrival-2" takes row 3 and the id "arrival-2-m3". A reply to a thread of this session
// has a number of at least 2, so it does not collide with the "-m1" of the first message.
asio::awaitable<void> SyntheticMail::writeReply(bool own) {
    ++counter_;
    const int number = counter_;
    const std::string text(rowOf(number).text);
    const std::map<std::string, std::string> emails = accountEmails();
    const Timestamp date = now();
    // Number, text, addresses and date are settled beforehand, so the closure uses only locals of
    // this coroutine. The thread is looked up inside the write, in the same transaction that
    // changes it.
    auto reply = [&](Connection& db) {
        std::optional<MailThread> thread = ArrivalThreads::newestInInbox(db);
        if (!thread) return;
        const auto found = emails.find(thread->accountID);
        // The user's address is needed to tell the two sides apart; an account without one gets no
        // reply.
        if (found == emails.end()) return;
        const std::string& user = found->second;
        std::optional<MailAddress> other;
        // The first participant who is not the user becomes the other side, even when the thread
        // has several.
        for (const MailAddress& participant : thread->participants()) {
            if (participant.email == user) continue;
            other = participant;
            break;
        }
        if (!other) other = addressOf(kParcelName, kParcelEmail);
        const MailAddress userAddress{.name = std::nullopt, .email = user};
        Message message{.accountID = thread->accountID,
                        .id = thread->id + "-m" + std::to_string(number),
                        .threadID = thread->id,
                        .from = own ? userAddress : *other,
                        .to = {own ? *other : userAddress},
                        .date = date,
                        .bodyState = BodyState::loaded};
        MailRecords::insert(db, message);
        MailRecords::insert(db, MessageBody{.accountID = thread->accountID,
                                            .messageID = message.id,
                                            .text = bodyText(text, own ? userAddress : *other)});
        // The thread row repeats facts about its newest message, so date, count and snippet have
        // to change together with the insert.
        thread->lastDate = date;
        thread->messageCount += 1;
        thread->snippet = text;
        // Only a reply from the other side makes the thread unread; the user's own leaves the flag
        // as it was.
        if (!own) thread->isUnread = true;
        MailRecords::update(db, *thread);
    };
    co_await writeOrLog(store_, reply, "A scripted reply");
}

asio::awaitable<void> SyntheticMail::respondOnNewest(NotificationResponse response) {
    // Checked before the read, so an unbound hook costs no query.
    if (!respond) co_return;
    std::optional<MailThread> newest;
    try {
        newest = co_await store_.read([](Connection& db) { return ArrivalThreads::newest(db); });
    } catch (const std::exception&) {
        if (isCancellation(std::current_exception())) throw;
        const std::string kind = thrownTypeName(std::current_exception());
        mailLog().error("The newest thread could not be read: %{public}s", std::string_view(kind));
    }
    // Covers both an empty result and a failed read that was logged above; in either case the hook
    // is not called.
    if (!newest) co_return;
    NotificationTarget target{NotificationTarget::Thread{ThreadRef{newest->accountID, newest->id}}};
    co_await respond(std::move(response), std::move(target));
}

asio::awaitable<void> SyntheticMail::dump() {
    if (!reporter) co_return;
    // The entry is complete only after both awaits, and joins dumps_ after that. If either throws,
    // the earlier dumps and the file stay as they were.
    std::string entry = co_await reporter->reportStatus();
    const std::optional<std::string> badge = co_await reporter->launcherBadge();
    entry += "\nlauncher badge: " + badge.value_or("nothing");
    dumps_.push_back(std::move(entry));
    // The file always holds every dump so far, with a blank line between two: dumps A and B are
    // written as A, an empty line, then B.
    std::string joined;
    for (const std::string& each : dumps_) {
        if (!joined.empty()) joined += "\n\n";
        joined += each;
    }
    // A failed write is logged by the writer; the next dump writes the whole file again.
    if (environment_.dumpFolder) {
        (void)writeDiagnosticsFile(joined, kDumpName, *environment_.dumpFolder);
    } else {
        (void)writeDiagnosticsFile(joined, kDumpName);
    }
}

// Handles the four alternatives that carry a value first, each returning on its own, and leaves
// the plain words to the switch. A hook that is not set makes its step a no-op.
asio::awaitable<void> SyntheticMail::perform(Step step) {
    using Plain = Step::Plain;
    if (const auto* responding = std::get_if<Step::Respond>(&step.value)) {
        co_await respondOnNewest(responding->response);
        co_return;
    }
    if (const auto* answering = std::get_if<Step::Answer>(&step.value)) {
        if (answer) answer(answering->yes);
        co_return;
    }
    if (const auto* showing = std::get_if<Step::ShowContent>(&step.value)) {
        if (setShowsContent) co_await setShowsContent(showing->shows);
        co_return;
    }
    if (const auto* waiting = std::get_if<Step::Wait>(&step.value)) {
        // Beyond what the clock holds a wait is as long as it can be.
        const std::chrono::duration<double> asked(waiting->seconds);
        // The comparison is done in floating seconds before any cast, because casting a value
        // beyond the target's range is undefined. "wait:1e300" takes the maximum, while "wait:0.5"
        // is cast as usual.
        const Duration wait = asked >= std::chrono::duration<double>(Duration::max())
                                  ? Duration::max()
                                  : std::chrono::duration_cast<Duration>(asked);
        (void)co_await sleptOut(environment_.sleep, wait, WaitErrors::dropped);
        co_return;
    }
    // Plain is the one alternative left at this point. A new alternative in the variant needs a
    // branch above, or this get would throw.
    switch (std::get<Plain>(step.value)) {
        case Plain::mail: {
            // Looks one ahead because makeThread raises the counter: at counter 0 this takes row
            // 1, and the thread becomes "arrival-1".
            const TableRow& row = rowOf(counter_ + 1);
            std::vector<std::optional<NewThread>> made;
            // Goes to the second account and the first space, dated 100 ms before the clock. With
            // fewer than two accounts makeThread returns nothing and the step writes nothing.
            made.push_back(makeThread(1, {row.name, row.email}, std::string(row.subject), std::string(row.text),
                                      Stack::mustSee, Timestamp{now().milliseconds - 100}, 0));
            co_await writeThreads(std::move(made));
            break;
        }
        case Plain::fyi: {
            const TableRow& row = rowOf(counter_ + 1);
            std::vector<std::optional<NewThread>> made;
            // Subject and text come from the table as for "mail", but the sender is the parcel
            // service and the stack is fyi.
            made.push_back(makeThread(1, {kParcelName, kParcelEmail}, std::string(row.subject), std::string(row.text),
                                      Stack::fyi, Timestamp{now().milliseconds - 100}, 0));
            co_await writeThreads(std::move(made));
            break;
        }
        case Plain::code: {
            const std::string name(kSignInName);
            std::vector<std::optional<NewThread>> made;
            // Uses no table row, yet makeThread still raises the counter, so the next "mail" skips
            // one person. This thread gets no space.
            made.push_back(makeThread(1, {kSignInName, kSignInEmail}, "Your " + name + " sign-in code",
                                      "Your " + name + " verification code is " + std::string(kSignInCode) +
                                          ". It expires in 15 minutes.",
                                      Stack::mustSee, Timestamp{now().milliseconds - 100}, std::nullopt));
            co_await writeThreads(std::move(made));
            break;
        }
        case Plain::burst: {
            std::vector<std::optional<NewThread>> made;
            // Offsets 100, 99, 98 and 97 make each thread newer than the one before, as long as
            // the clock does not go back. Starting at counter 0, the loop takes rows 1 to 4 and
            // the thread after it row 0, so all five people appear.
            for (int offset = 100; offset > 96; --offset) {
                const TableRow& row = rowOf(counter_ + 1);
                made.push_back(makeThread(1, {row.name, row.email}, std::string(row.subject), std::string(row.text),
                                          Stack::mustSee, Timestamp{now().milliseconds - offset}, 0));
            }
            const TableRow& row = rowOf(counter_ + 1);
            // The newest of the burst, at 96 ms, goes to the first account and second space. With
            // a single account it is the only one written.
            made.push_back(makeThread(0, {row.name, row.email}, std::string(row.subject), std::string(row.text),
                                      Stack::mustSee, Timestamp{now().milliseconds - 96}, 1));
            co_await writeThreads(std::move(made));
            break;
        }
        case Plain::reply:
            co_await writeReply(false);
            break;
        case Plain::own:
            co_await writeReply(true);
            break;
        case Plain::read:
        case Plain::archive: {
            const bool reads = std::get<Plain>(step.value) == Plain::read;
            // The thread is picked inside the write, so choosing and changing it happen in one
            // transaction. The results are dropped because the script goes on the same way
            // whatever they say.
            auto change = [reads](Connection& db) {
                if (reads) (void)ArrivalThreads::markNewestUnreadRead(db);
                else (void)ArrivalThreads::archiveNewestInInbox(db);
            };
            co_await writeOrLog(store_, change, "A scripted read or archive");
            break;
        }
        case Plain::openSummary: {
            if (!respond) break;
            NotificationTarget::Space space;
            // Without spaces the id keeps its default and the hook is still called. Unlike
            // "click", this step does not read the store.
            if (!spaces_.empty()) space.id = spaces_.front().id;
            NotificationResponse opened{NotificationResponse::Open{}};
            NotificationTarget target{space};
            co_await respond(std::move(opened), std::move(target));
            break;
        }
        case Plain::dump:
            co_await dump();
            break;
    }
}

}  // namespace velmo
