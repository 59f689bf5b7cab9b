/*
 * Plays a Gmail mailbox from memory, with switches for outages, holds, delays and refused bodies.
 * All of it lives in one shared state, which mailboxes made by withTokenProvider have in common.
 * enter carries the steps before a request is answered: get a token, wait out a hold, sleep for
 * the latency, then be logged or fail with the outage. Threads that modify returns are written as
 * JSON and read back through GmailClient's decoder, so they take the form a client would decode.
 */
#include "core/practice/in_memory_gmail.hpp"

#include <asio/this_coro.hpp>

#include <charconv>
#include <exception>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_token_provider.hpp"
#include "core/gmail/sync_problem.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/resumer.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

constexpr std::string_view kPageTokenPrefix = "page-";
// The page size when a query names none.
constexpr std::int64_t kDefaultPageSize = 100;

// Commas go between ids only, so INBOX and UNREAD give "INBOX,UNREAD" and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty()) text += ",";
        text += id;
    }
    return text;
}

// The start of the page a token names: "page-" and an index up to `count`, digits only.
std::optional<std::size_t> pageStart(std::string_view token, std::size_t count) {
    if (!token.starts_with(kPageTokenPrefix)) return std::nullopt;
    const std::string_view digits = token.substr(kPageTokenPrefix.size());
    std::size_t start = 0;
    // from_chars stops at the first character that is no digit, so `end` must be compared too:
    // "page-12x" parses 12 but is refused. A number too large for size_t sets the error. A start
    // equal to `count` passes and gives an empty page.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), start);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || start > count) {
        return std::nullopt;
    }
    return start;
}

}  // namespace

GmailError InMemoryGmail::Outage::error() const {
    switch (which_) {
        case Case::refused:
            // A refusal whose reason reads as rate limiting is reported as such; any other keeps
            // its reason in a 403.
            if (classifyProviderError(reason_) == SyncProblem::rateLimited) return GmailError::rateLimited(std::nullopt);
            return GmailError::api(403, reason_, std::nullopt);
        case Case::needsReauth: return GmailError::needsReauth();
        case Case::offline: return GmailError::offline();
        case Case::server: return GmailError::server(503);
    }
    // Reached only if which_ holds none of the cases above; it then counts as a server failure.
    return GmailError::server(503);
}

// Each system label uses its id as its name too.
std::vector<InMemoryGmail::StoredLabel> InMemoryGmail::systemLabels() {
    static constexpr std::string_view ids[] = {
        "INBOX", "UNREAD", "IMPORTANT", "SENT", "TRASH", "SPAM", "DRAFT", "CATEGORY_PERSONAL",
        "CATEGORY_UPDATES", "CATEGORY_FORUMS", "CATEGORY_PROMOTIONS", "CATEGORY_SOCIAL",
    };
    std::vector<StoredLabel> labels;
    for (const std::string_view id : ids) labels.push_back({std::string(id), std::string(id), "system"});
    return labels;
}

// A size below one would hand out the current token as the next one, and a client following
// tokens would never get past that page, so it is refused like a bad token.
std::optional<InMemoryGmail::PageSlice> InMemoryGmail::pageSlice(std::size_t count, const GmailListQuery& query) {
    std::size_t start = 0;
    if (query.pageToken) {
        const auto named = pageStart(*query.pageToken, count);
        if (!named) return std::nullopt;
        start = *named;
    }
    const std::int64_t size = query.maxResults.value_or(kDefaultPageSize);
    if (size < 1) return std::nullopt;
    const auto wanted = static_cast<std::uint64_t>(size);
    // Comparing what is left with the size avoids adding a huge size to `start`, which could
    // overflow. The subtraction cannot wrap, since pageStart refuses a start past `count`. With
    // 250 items and size 100, start 0 ends at 100 and names "page-100"; start 200 has 50 left,
    // ends at 250 and names no next page.
    const std::size_t end = count - start <= wanted ? count : start + static_cast<std::size_t>(wanted);
    PageSlice slice{start, end, std::nullopt};
    if (end < count) slice.nextPageToken = std::string(kPageTokenPrefix) + std::to_string(end);
    return slice;
}

std::string InMemoryGmail::jsonData(const nlohmann::json& object) {
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        // Text that is not UTF-8 cannot be written as JSON; "{}" then fails every record with a required key.
        return "{}";
    }
}

template <class Record>
Record InMemoryGmail::decodeWireRecord(std::string_view data) {
    return GmailClient::decode<Record>(data);
}

// The template's body is in this source file, so other sources can link only against the record
// types instantiated here. A new record type needs its own line.
template GmailProfile InMemoryGmail::decodeWireRecord<GmailProfile>(std::string_view);
template GmailLabel InMemoryGmail::decodeWireRecord<GmailLabel>(std::string_view);
template GmailThreadPage InMemoryGmail::decodeWireRecord<GmailThreadPage>(std::string_view);
template GmailMessagePage InMemoryGmail::decodeWireRecord<GmailMessagePage>(std::string_view);
template GmailThread InMemoryGmail::decodeWireRecord<GmailThread>(std::string_view);
template GmailMessage InMemoryGmail::decodeWireRecord<GmailMessage>(std::string_view);
template GmailMessageRef InMemoryGmail::decodeWireRecord<GmailMessageRef>(std::string_view);
template GmailHistoryPage InMemoryGmail::decodeWireRecord<GmailHistoryPage>(std::string_view);
template GmailWatchResponse InMemoryGmail::decodeWireRecord<GmailWatchResponse>(std::string_view);

const GmailError& InMemoryGmail::refusedBodyError() {
    // A function-local static, so the returned reference stays valid.
    static const GmailError error = GmailError::api(403, "forbidden", std::nullopt);
    return error;
}

// Starts a mailbox with a fresh state that no other one shares.
InMemoryGmail::InMemoryGmail(std::string email, std::shared_ptr<GmailTokenProvider> tokenProvider, Clock now,
                             Sleep sleep)
    : InMemoryGmail(std::move(email), std::move(tokenProvider), std::move(now), std::move(sleep),
                    std::make_shared<Shared>()) {}

// Joins the state it is given, which is how withTokenProvider makes a second mailbox over the same
// mail.
InMemoryGmail::InMemoryGmail(std::string email, std::shared_ptr<GmailTokenProvider> tokenProvider, Clock now,
                             Sleep sleep, std::shared_ptr<Shared> shared)
    : email_(std::move(email)),
      tokenProvider_(std::move(tokenProvider)),
      now_(std::move(now)),
      sleep_(std::move(sleep)),
      shared_(std::move(shared)) {}

// Only the token provider differs. Mail, outages, holds and the call log are common to both, so a
// change made through one shows in the other.
InMemoryGmail InMemoryGmail::withTokenProvider(std::shared_ptr<GmailTokenProvider> tokenProvider) const {
    return InMemoryGmail(email_, std::move(tokenProvider), now_, sleep_, shared_);
}

void InMemoryGmail::load(std::vector<Message> messages) {
    withState([&messages](State& state) {
        for (auto& message : messages) state.insert(std::move(message), false);
    });
}

void InMemoryGmail::deliver(Message message) {
    withState([&message](State& state) { state.insert(std::move(message), true); });
}

void InMemoryGmail::modifyThreadElsewhere(const std::string& threadID, const std::vector<std::string>& add,
                                          const std::vector<std::string>& remove) {
    withState([&](State& state) { state.changeLabels(threadID, add, remove); });
}

std::string InMemoryGmail::addUserLabel(std::string name) {
    return withState([&name](State& state) { return state.addUserLabel(std::move(name)); });
}

bool InMemoryGmail::deleteMessageElsewhere(const std::string& messageID) {
    return withState([&messageID](State& state) { return state.deleteMessage(messageID); });
}

// The lower bound has to move along with the clearing, or it would still cover ids whose entries
// are gone.
void InMemoryGmail::forgetHistory() {
    withState([](State& state) {
        state.history.clear();
        state.historyKeptFrom = state.historyID;
    });
}

// Passing nullopt ends the outage. A request notices it only at the last step of enter, so one
// already parked or sleeping is affected as well.
void InMemoryGmail::setOutage(std::optional<Outage> outage) {
    withState([&outage](State& state) { state.outage = std::move(outage); });
}

// Stops requests that have yet to reach the wait in enter; those already past it carry on.
void InMemoryGmail::hold() {
    withState([](State& state) { state.isHeld = true; });
}

// The flag is cleared and the queue taken under one lock, so no request can join the queue after
// it was emptied and be left parked. Resuming waits until the lock is released, because the code
// it sets going may need the same mutex.
void InMemoryGmail::release() {
    std::vector<std::shared_ptr<Resumer<bool>>> waiters;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->state.isHeld = false;
        waiters = std::exchange(shared_->state.waiters, {});
    }
    for (const auto& waiter : waiters) waiter->resume(true);
}

void InMemoryGmail::setLatency(std::optional<Duration> latency) {
    withState([&latency](State& state) { state.latency = latency; });
}

// Replaces both settings at once, so a call that changes one must repeat the other.
void InMemoryGmail::setBodyBehaviour(std::optional<Duration> latency, bool refuses) {
    withState([&](State& state) {
        state.bodyLatency = latency;
        state.refusesBodies = refuses;
    });
}

void InMemoryGmail::setInlineBodyLimit(std::optional<std::size_t> bytes) {
    withState([bytes](State& state) { state.inlineBodyLimit = bytes; });
}

void InMemoryGmail::setSendAs(std::vector<GmailSendAs> identities) {
    withState([&identities](State& state) { state.sendAs = std::move(identities); });
}

void InMemoryGmail::setSentListener(std::function<void(const std::string& raw, std::size_t number)> listener) {
    withState([&listener](State& state) { state.sentListener = std::move(listener); });
}

void InMemoryGmail::setCallListener(std::function<void(const std::string&)> listener) {
    withState([&listener](State& state) { state.callListener = std::move(listener); });
}

// The caller gets a copy, so requests logged later do not appear in it.
std::vector<std::string> InMemoryGmail::calls() const {
    return withState([](const State& state) { return state.calls; });
}

std::vector<std::string> InMemoryGmail::sent() const {
    return withState([](const State& state) { return state.sent; });
}

std::size_t InMemoryGmail::threadCount() const {
    return withState([](const State& state) { return state.threads.size(); });
}

std::set<std::string> InMemoryGmail::labelIDs(std::string_view threadID) const {
    return withState([&threadID](const State& state) { return state.labelIDsInThread(threadID); });
}

// Should two labels share an id, the later one's name wins.
std::map<std::string, std::string> InMemoryGmail::labelNames() const {
    return withState([](const State& state) {
        std::map<std::string, std::string> names;
        for (const auto& label : state.labels) names.insert_or_assign(label.id, label.name);
        return names;
    });
}

// The order matters: the token comes before the hold, and logging comes last, so a request that
// fails or is cancelled on the way never appears in calls().
asio::awaitable<void> InMemoryGmail::enter(std::string callLogText) {
    // The token itself is thrown away; only whether one can be had counts. Without a provider this
    // step is skipped.
    if (tokenProvider_) {
        try {
            (void)co_await tokenProvider_->accessToken();
        } catch (const GmailTokenProviderError&) {
            throw GmailError::needsReauth();
        } catch (...) {
            // A request cancelled while the token comes ends as cancelled, not as a token failure.
            const std::exception_ptr failure = std::current_exception();
            if (isCancellation(failure)) throw;
            // Passes on the type name of the failure, not its message.
            throw GmailError::tokenUnavailable(thrownTypeName(failure));
        }
    }
    co_await waitWhileHeld();
    // Read after the hold, so a latency set while the request was parked still applies.
    const auto latency = withState([](const State& state) { return state.latency; });
    if (latency) co_await sleep_(*latency);
    // Catches a cancellation that came during the hold or the sleep. Standing before the outage
    // step, it makes a cancelled request end as cancelled even during an outage.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) std::rethrow_exception(cancellationError());
    // Checking the outage and logging happen in one step on the state, so the log entry and the
    // result agree.
    const auto outage = withState([&callLogText](State& state) {
        if (!state.outage) state.record(std::move(callLogText));
        return state.outage;
    });
    if (outage) throw outage->error();
}

// Parks the request while the service is held; a request cancelled meanwhile leaves the queue.
asio::awaitable<void> InMemoryGmail::waitWhileHeld() {
    // A shortcut for the usual case. The flag is tested again under the lock when the waiter
    // registers, because release may run in between.
    if (!withState([](const State& state) { return state.isHeld; })) co_return;
    // Held weakly because the state owns the waiters: a cancel callback owning the state in turn
    // could keep the whole ring alive.
    std::weak_ptr<Shared> weakShared = shared_;
    auto registerWaiter = [weakShared](std::shared_ptr<Resumer<bool>> resumer) {
        bool parked = false;
        if (const auto shared = weakShared.lock()) {
            std::lock_guard lock(shared->mutex);
            if (shared->state.isHeld) {
                shared->state.waiters.push_back(resumer);
                parked = true;
            }
        }
        // The hold ended before this request could queue, or the state is gone. No later release
        // would wake it, so it resumes at once. The lock was dropped with the block above.
        if (!parked) {
            resumer->resume(true);
            return;
        }
        // Weak for the same reason: a waiter's own cancel callback must not keep it alive.
        std::weak_ptr<Resumer<bool>> weakWaiter = resumer;
        resumer->onCancel([weakShared, weakWaiter] {
            const auto shared = weakShared.lock();
            const auto waiter = weakWaiter.lock();
            if (!shared || !waiter) return;
            std::lock_guard lock(shared->mutex);
            // If release has already taken the queue, there is nothing to erase and this does no
            // harm.
            std::erase(shared->state.waiters, waiter);
        });
    };
    (void)co_await park<bool>(std::move(registerWaiter));
}

// Reports whether the body is to be refused and leaves throwing to the caller. Both settings are
// read before the sleep, so a change made during it does not touch this request.
asio::awaitable<bool> InMemoryGmail::enterBody() {
    const auto [latency, refuses] =
        withState([](const State& state) { return std::pair(state.bodyLatency, state.refusesBodies); });
    if (latency) co_await sleep_(*latency);
    co_return refuses;
}

// Trashing thread t1 would read "modify:t1:+[TRASH]-[INBOX]".
std::string InMemoryGmail::modifyLogText(const std::string& threadID, const std::vector<std::string>& add,
                                         const std::vector<std::string>& remove) {
    return "modify:" + threadID + ":+[" + joined(add) + "]-[" + joined(remove) + "]";
}

// Neither waits nor logs, so callers do that themselves, as modifyEach does with its log entries.
GmailThread InMemoryGmail::modify(const std::string& threadID, const std::vector<std::string>& add,
                                  const std::vector<std::string>& remove) {
    withState([&](State& state) {
        // Tested in the same step as the change, so an unknown thread fails before any label is
        // touched.
        if (!state.threads.contains(threadID)) throw GmailError::notFound();
        state.changeLabels(threadID, add, remove);
    });
    // Another request may run between the change and the reading, as between two calls to Gmail.
    const auto data = withState([&threadID](const State& state) -> std::optional<std::string> {
        const auto object = state.threadObject(threadID, "minimal");
        if (!object) return std::nullopt;
        return jsonData(*object);
    });
    // The thread may have vanished since its labels were changed; that too is reported as not
    // found.
    if (!data) throw GmailError::notFound();
    return decodeWireRecord<GmailThread>(*data);
}

GmailThread InMemoryGmail::trash(const std::string& threadID) {
    return modify(threadID, {"TRASH"}, {"INBOX"});
}

// Takes TRASH off but does not restore INBOX, which trash removed, so the thread does not return
// to the inbox by this call.
GmailThread InMemoryGmail::untrash(const std::string& threadID) {
    return modify(threadID, {}, {"TRASH"});
}

// Gives one outcome per item, in the order of the items. A failure fills its own place and the
// rest still run, with earlier changes kept.
std::vector<GmailOutcome<GmailThread>> InMemoryGmail::modifyEach(const std::vector<GmailThreadModify>& items) {
    std::vector<GmailOutcome<GmailThread>> outcomes;
    outcomes.reserve(items.size());
    for (const auto& item : items) {
        // Logged before the attempt, so an item for an unknown thread still shows in calls().
        withState([&item](State& state) {
            state.record(modifyLogText(item.threadID, item.add, item.remove));
        });
        try {
            outcomes.emplace_back(modify(item.threadID, item.add, item.remove));
        } catch (const GmailError& error) {
            // Keeps the error's own kind, such as not found; other standard exceptions become an
            // invalid response below.
            outcomes.emplace_back(error);
        } catch (const std::exception&) {
            outcomes.emplace_back(GmailError::invalidResponse("modify"));
        }
    }
    return outcomes;
}

}  // namespace velmo
