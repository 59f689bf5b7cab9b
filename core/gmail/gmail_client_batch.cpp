// The batch runner and the batched fetch of GmailClient.
#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/gmail/gmail_batch_ranges.hpp"
#include "core/gmail/gmail_batch_request_part.hpp"
#include "core/gmail/gmail_batch_response_part.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_disposition.hpp"
#include "core/gmail/gmail_error_body.hpp"
#include "core/gmail/gmail_request_scheduler.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/sync_logger.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// Per answer kind of status 400 and above ("403 rateLimitExceeded", "404"), how many parts gave it.
using PassSummary = std::map<std::string, long>;

// The map keeps its keys sorted, so the lines of a pass come out in a steady order. An empty
// summary logs nothing.
void logPass(const PassSummary& summary) {
    for (const auto& [key, count] : summary) {
        syncLogger().notice("Gmail batch: %{public}ld parts answered %{public}s", count, key);
    }
}

// The outcomes in call order; a call left without one fails rather than going missing.
template <class Response>
std::vector<GmailOutcome<Response>> settled(std::vector<std::optional<GmailOutcome<Response>>> slots) {
    std::vector<GmailOutcome<Response>> outcomes;
    outcomes.reserve(slots.size());
    // The slots are moved from, so the list cannot be used again after this. Position in the
    // result is position in the call list.
    for (auto& slot : slots) {
        if (slot) {
            outcomes.push_back(std::move(*slot));
        } else {
            outcomes.emplace_back(GmailError::invalidResponse("batch result"));
        }
    }
    return outcomes;
}

}  // namespace

// Sends one batch and repeats only the calls that need it, pass by pass, until each has an
// outcome. Failures of single calls become outcomes; errors that concern more than one call are
// thrown and end the batch. When admitted is true the caller already holds a scheduler admission
// for these calls, and it must be given back on every path.
template <class Response>
asio::awaitable<std::vector<GmailOutcome<Response>>> GmailClient::batch(std::vector<GmailCall<Response>> calls,
                                                                        GmailPriority priority, bool admitted) {
    using Outcomes = std::vector<GmailOutcome<Response>>;
    // A lone call goes out as an ordinary request, without multipart wrapping. The admission is
    // passed on to execute, and the same split between outcome and thrown error applies as for a
    // larger batch.
    if (calls.size() == 1) {
        Outcomes one;
        try {
            one.emplace_back(co_await execute(std::move(calls.front()), priority, admitted, nullptr));
        } catch (const GmailError& error) {
            if (!error.concernsOneCall()) throw;
            one.emplace_back(error);
        }
        co_return one;
    }

    const std::optional<Url> url = absoluteURL(configuration_.batchPath);
    if (!url || calls.empty()) {
        // An empty list comes with nothing to send, but an admission handed in must still go back.
        if (admitted) {
            // The order matters: the cancelled state is read first, because the reset wipes it,
            // and the reset comes before the release, because a cancelled coroutine would throw at
            // the next await and keep the admission. The cancellation is raised again once the
            // release is done.
            const bool cancelled = cancellationArrived(co_await asio::this_coro::cancellation_state);
            co_await asio::this_coro::reset_cancellation_state();
            co_await scheduler_->release();
            if (cancelled) std::rethrow_exception(cancellationError());
        }
        if (!url) throw GmailError::invalidResponse("batch url");
        co_return Outcomes{};
    }

    const GmailRetryPolicy policy = configuration_.retry;
    const GmailClock clock = configuration_.clock;
    // One slot per call, empty until its outcome is known. pending holds positions in calls, not
    // the calls themselves, so outcomes keep their place however few calls a later pass sends.
    std::vector<std::optional<GmailOutcome<Response>>> results(calls.size());
    std::vector<std::size_t> pending(calls.size());
    std::iota(pending.begin(), pending.end(), std::size_t{0});
    std::int64_t attempt = 0;
    bool refreshed = false;
    bool passAdmitted = admitted;

    // Every pass builds its parts, units, limits and boundary anew, because it may carry fewer
    // calls than the one before.
    while (!pending.empty()) {
        std::vector<GmailBatchRequestPart> parts;
        std::int64_t passUnits = 0;
        bool idempotent = true;
        std::vector<GmailCost> passCosts;
        for (const std::size_t c : pending) {
            parts.emplace_back(calls[c]);
            passUnits += units(calls[c]);
            // The whole request counts as repeatable only if every call in it is: a single call
            // that is not forbids sending the body again blindly.
            idempotent = idempotent && calls[c].isIdempotent;
            passCosts.push_back(calls[c].cost);
        }
        const std::string boundary = GmailBatchRequestPart::makeBoundary();
        const std::string body = GmailBatchRequestPart::multipartBody(parts, boundary);
        const GmailExchangeLimits limits =
            configuration_.limits.batch(passCosts, static_cast<std::int64_t>(body.size()));
        // Called with a token each time a request is built. It holds its own copies of the body
        // and boundary, so the same pass can be built again with another token.
        RequestMaker makeRequest = [url = *url, userAgent = configuration_.userAgent, boundary, body,
                                    limits](const std::string& token) {
            return makeBatchRequest(url, userAgent, boundary, body, token, limits);
        };

        std::optional<RawResponse> raw;
        std::optional<GmailError> wholePass;
        try {
            raw = co_await perform(passUnits, priority, idempotent, false, "batch", passAdmitted, nullptr,
                                   std::move(makeRequest));
        } catch (const GmailError& error) {
            if (!error.concernsOneCall()) throw;
            wholePass = error;
        }
        // The admission handed in covers the first pass only. Later passes have to obtain their
        // own through perform.
        passAdmitted = false;

        std::vector<GmailBatchResponsePart> answered;
        if (!wholePass) {
            try {
                answered = GmailBatchResponsePart::parse(raw->data, headerValue(raw->response.headers, "Content-Type"));
            } catch (const GmailError& error) {
                wholePass = error;
            }
        }
        // Without a readable answer no call of this pass can be told from another, so all get the
        // same error. Outcomes from earlier passes stay as they are.
        if (wholePass) {
            for (const std::size_t c : pending) results[c] = *wholePass;
            break;
        }

        const auto matched = GmailBatchResponsePart::matchedToRequests(std::move(answered), pending.size());
        PassSummary summary;
        std::vector<std::size_t> retryList;
        std::vector<std::size_t> unauthorized;
        std::optional<Duration> passRetryAfter;
        bool passRateLimited = false;
        // p is the place in this pass and c the place in the full list. If calls 1 and 3 are the
        // ones repeated, pending is {1, 3} and the part at p = 1 belongs to call 3.
        for (std::size_t p = 0; p < pending.size(); ++p) {
            const std::size_t c = pending[p];
            // A call without an answer fails and is not repeated, since nothing tells whether it
            // was carried out.
            if (!matched[p]) {
                results[c] = GmailError::invalidResponse("missing batch part");
                continue;
            }
            const GmailBatchResponsePart& part = *matched[p];
            // Counts refused parts before deciding what becomes of them, so the log also shows
            // those that later succeed on a repeat.
            if (part.status >= 400) {
                const auto errorBody = GmailErrorBody::decode(part.body);
                std::string key = std::to_string(part.status);
                if (errorBody && errorBody->reason) key += " " + *errorBody->reason;
                ++summary[key];
            }
            std::optional<std::string_view> retryAfterHeader;
            if (const auto found = part.headers.find("retry-after"); found != part.headers.end()) {
                retryAfterHeader = found->second;
            }
            // Whether the call lists history is passed along because a 404 means something else
            // there: the start is too old rather than the item missing.
            const GmailDisposition disposition = GmailDisposition::classify(
                part.status, retryAfterHeader, part.body, calls[c].isHistoryList, clock.wallNow());
            if (std::holds_alternative<GmailDisposition::Success>(disposition.value)) {
                try {
                    // A success whose body cannot be read fails this one call only.
                    results[c] = decode<Response>(part.body);
                } catch (const GmailError& error) {
                    results[c] = error;
                }
                continue;
            }
            if (const auto* refused = std::get_if<GmailDisposition::Failure>(&disposition.value)) {
                results[c] = refused->error;
                continue;
            }
            if (std::holds_alternative<GmailDisposition::Unauthorized>(disposition.value)) {
                unauthorized.push_back(c);
                continue;
            }
            const auto& retry = std::get<GmailDisposition::Retry>(disposition.value);
            const bool tooLong = retry.retryAfter && *retry.retryAfter > policy.maxRetryAfter;
            // The wait asked for is longer than the policy allows, so the call fails at once and
            // reports the full wait to its caller. The scheduler is still held back, for the
            // longest time allowed.
            if (retry.rateLimited && tooLong) {
                co_await scheduler_->throttle(policy.maxRetryAfter);
                results[c] = GmailError::rateLimited(retry.retryAfter);
                continue;
            }
            // Only a server failure ends here. A rate-limited call was refused and not carried
            // out, so it may be repeated even when it is not idempotent.
            if (!retry.rateLimited && !calls[c].isIdempotent) {
                // Gmail may have carried the call out before its server failed.
                results[c] = GmailError::server(retry.status).markedMayHaveTakenEffect();
                continue;
            }
            // attempt starts at zero: with maxAttempts 3, attempts 0 and 1 may lead to another
            // pass, and at attempt 2 the test 2 + 1 >= 3 ends the call. An overlong wait still
            // seen here belongs to a server failure, the rate-limited case having been handled
            // above.
            if (attempt + 1 >= policy.maxAttempts || tooLong) {
                results[c] = retry.rateLimited ? GmailError::rateLimited(retry.retryAfter)
                                               : GmailError::server(retry.status);
                continue;
            }
            retryList.push_back(c);
            // The pass waits once for all its repeats, so the longest request counts: parts asking
            // for 2 and 5 seconds give 5.
            if (retry.retryAfter) passRetryAfter = std::max(passRetryAfter.value_or(Duration::zero()), *retry.retryAfter);
            passRateLimited = passRateLimited || retry.rateLimited;
        }

        if (!unauthorized.empty()) {
            // Parts still unauthorized after a new token will not be helped by another one. The
            // error is thrown for the whole batch, since every other call would use the same
            // account.
            if (refreshed) {
                logPass(summary);
                throw GmailError::needsReauth();
            }
            try {
                // Only to replace the token; the next pass's request loop asks for the current one.
                (void)co_await refreshedToken(raw->token);
            } catch (...) {
                logPass(summary);
                throw;
            }
            refreshed = true;
        }

        // Unauthorized and retried calls share the next pass. Sorting puts them back into call
        // order.
        std::vector<std::size_t> next = unauthorized;
        next.insert(next.end(), retryList.begin(), retryList.end());
        std::sort(next.begin(), next.end());
        // Only real retries wait and use up an attempt. A pass repeated just for a new token goes
        // out at once, and the refreshed flag keeps that to a single time.
        if (!retryList.empty()) {
            const Duration wait = policy.delay(attempt, passRetryAfter);
            // Holds back the scheduler's other requests as well, as the limit is not this batch's
            // alone.
            if (passRateLimited) co_await scheduler_->throttle(wait);
            try {
                co_await clock.sleep(wait);
            } catch (...) {
                // The sleep can be cancelled; the summary is written first so the answers of the
                // pass are not lost from the log.
                logPass(summary);
                throw;
            }
            logPass(summary);
            ++attempt;
        } else {
            logPass(summary);
        }
        pending = std::move(next);
    }

    co_return settled(std::move(results));
}

// Splits a list of any length into batches that fit the quota, runs them side by side and puts
// their outcomes back in call order. It obtains the admissions itself and hands one to each run of
// the overload above.
template <class Response>
asio::awaitable<std::vector<GmailOutcome<Response>>> GmailClient::batch(std::vector<GmailCall<Response>> calls,
                                                                        GmailPriority priority) {
    using Outcomes = std::vector<GmailOutcome<Response>>;
    if (calls.empty()) co_return Outcomes{};

    std::vector<std::int64_t> callUnits;
    callUnits.reserve(calls.size());
    for (const auto& call : calls) callUnits.push_back(units(call));
    const GmailQuotaBudget& budget = configuration_.quota.budget;
    // The ranges are half open, follow the call order, and are cut by both the number of calls and
    // the units allowed at this priority. With 180 units and calls of 10, a range ends after 18
    // calls.
    const auto ranges = batchRanges(callUnits, budget.maxCallsPerBatch, budget.batchUnits(priority));

    // What one batch task hands back: the calls it sent, from `first`, and their outcomes, or the
    // error that ended the batch.
    struct Finished {
        std::size_t first = 0;
        std::size_t count = 0;
        Outcomes outcomes;
        std::exception_ptr error;
    };
    // Set by a failing task and read by the loop that starts new ones. They may be on different
    // threads, hence the mutex; shared ownership keeps it alive for each task that holds it.
    struct Stop {
        std::mutex mutex;
        bool stopped = false;
    };
    auto stop = std::make_shared<Stop>();
    auto [finished, report] = AsyncStream<Finished>::make();
    std::vector<Task> started;
    const auto stopped = [&stop] {
        std::lock_guard lock(stop->mutex);
        return stop->stopped;
    };

    std::exception_ptr failure;
    std::vector<std::optional<GmailOutcome<Response>>> slots(calls.size());
    try {
        for (const GmailBatchRange& range : ranges) {
            if (stopped()) break;
            // The scheduler may admit only the range's leading calls, into the room the last
            // second has left; the rest of the range is asked for again.
            for (std::size_t first = range.lowerBound; first < range.upperBound;) {
                if (stopped()) break;
                // The units of the part of the range not yet sent, which shrinks with every
                // admission.
                std::vector<std::int64_t> leading(callUnits.begin() + static_cast<std::ptrdiff_t>(first),
                                                  callUnits.begin() + static_cast<std::ptrdiff_t>(range.upperBound));
                const std::size_t admitted = co_await scheduler_->acquireLeading(std::move(leading), priority);
                // At least one call is taken so the loop moves on, and never more than the range
                // has left. If 7 of 18 calls are admitted, this batch sends those 7 and the next
                // turn asks for the other 11.
                const std::size_t count = std::clamp<std::size_t>(admitted, 1, range.upperBound - first);
                // Copied and not moved, so each batch owns its calls while the full list remains
                // intact for later ranges.
                std::vector<GmailCall<Response>> batchCalls(calls.begin() + static_cast<std::ptrdiff_t>(first),
                                                            calls.begin() + static_cast<std::ptrdiff_t>(first + count));
                // The admission just obtained travels with the batch: the runner gives it back.
                auto run = [this, batchCalls = std::move(batchCalls), priority, first, count, stop,
                            report = report]() mutable -> asio::awaitable<void> {
                    try {
                        Outcomes outcomes = co_await batch(std::move(batchCalls), priority, true);
                        report.yield(Finished{first, count, std::move(outcomes), nullptr});
                    } catch (...) {
                        {
                            std::lock_guard lock(stop->mutex);
                            // Set before the error is reported, so the starting loop can stop even
                            // though it does not read the stream until all batches are started.
                            stop->stopped = true;
                        }
                        report.yield(Finished{first, count, {}, std::current_exception()});
                    }
                };
                // Spawned on the executor beneath the strand, so batches run side by side and not
                // one after another on the strand.
                started.push_back(Task::spawn(strand().get_inner_executor(), std::move(run)));
                first += count;
            }
        }
        // Collected as they finish, placed by position: a slow batch holds up no other.
        for (std::size_t received = 0; received < started.size(); ++received) {
            std::optional<Finished> done = co_await finished.next();
            if (!done) break;
            // The first error to arrive decides the result; outcomes already placed are given up
            // with it.
            if (done->error) std::rethrow_exception(done->error);
            const std::size_t count = std::min(done->count, done->outcomes.size());
            for (std::size_t k = 0; k < count; ++k) slots[done->first + k] = std::move(done->outcomes[k]);
        }
    } catch (...) {
        // Only kept here, because C++ does not allow co_await inside a catch handler and the
        // cleanup below has to await.
        failure = std::current_exception();
    }
    if (failure) {
        // Batches still running are stopped and awaited before the error leaves, so none
        // outlives the request that started it: they use the client, which the caller may let go
        // as soon as this returns. A wait cancelled again waits on (a runtime shutting down cancels
        // every parked wait until its pools are idle).
        for (const Task& task : started) task.cancel();
        // If the error was this coroutine's own cancellation, the next await would throw again, so
        // the state is reset before waiting for the tasks.
        co_await asio::this_coro::reset_cancellation_state();
        for (const Task& task : started) {
            // Join may come back before the task is done when the wait itself is cancelled, so
            // being finished is what ends the loop and not the return of join.
            while (!task.isFinished()) {
                co_await task.join(WaitErrors::dropped);
                co_await asio::this_coro::reset_cancellation_state();
            }
        }
        std::rethrow_exception(failure);
    }

    co_return settled(std::move(slots));
}

// The templates are defined in this source file, so other files can only link to the types
// instantiated here. A new record type needs its own line below, which covers both overloads.
#define VELMO_GMAIL_BATCH_RECORD(Record)                                                                          \
    template asio::awaitable<std::vector<GmailOutcome<Record>>> GmailClient::batch<Record>(                       \
        std::vector<GmailCall<Record>>, GmailPriority);                                                           \
    template asio::awaitable<std::vector<GmailOutcome<Record>>> GmailClient::batch<Record>(                       \
        std::vector<GmailCall<Record>>, GmailPriority, bool);

VELMO_GMAIL_BATCH_RECORD(GmailThread)
VELMO_GMAIL_BATCH_RECORD(GmailMessage)

#undef VELMO_GMAIL_BATCH_RECORD

}  // namespace velmo
