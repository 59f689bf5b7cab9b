/*
 * Runs HTTP exchanges on one network thread that drives curl's multi interface. stream queues a
 * Transfer and waits for its head; the thread begins it, and curl's callbacks pass the head and
 * then the body pieces into two streams. Callers reach the thread through two queues and a stop
 * flag under a mutex, while the active transfers belong to the thread alone. A failure goes to the
 * head stream until the head is delivered, and to the body stream afterwards. The transport stops
 * and joins the thread before it lets go of the engine.
 */
#include "platform/http/curl_transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/log/logger.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest the network thread sleeps while transfers are under way and curl has nothing due.
constexpr milliseconds kLongestPoll{1000};

const Logger& networkLog() {
    static const Logger logger("velmo", "network");
    return logger;
}

// curl's global set-up has to come before its other calls. call_once also makes a second
// transport, built at the same moment, wait until the first has finished it.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasHeader(const HttpHeaders& headers, std::string_view name) { return headerValue(headers, name).has_value(); }

// One exchange, owned by the network thread from the moment it is handed over.
struct Transfer {
    Transfer(std::uint64_t id, HttpRequest request, HttpProgress progress, milliseconds idleTimeout,
             AsyncStream<HttpResponseHead>::Continuation head, AsyncStream<std::string>::Continuation body)
        : id(id),
          request(std::move(request)),
          progress(std::move(progress)),
          idleTimeout(idleTimeout),
          head(std::move(head)),
          body(std::move(body)) {}
    // The handle goes first because it still points at both lists, which curl does not copy. It
    // must already be out of the multi handle, which detach sees to. A transfer that never began
    // holds three nulls and frees nothing.
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (headerList != nullptr) curl_slist_free_all(headerList);
        if (connectTo != nullptr) curl_slist_free_all(connectTo);
    }
    // curl keeps this object's address as the context of its callbacks, so it must stay where it
    // was made.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Any byte moving either way, or a header line, counts as activity.
    void touch() { lastActivity = SteadyClock::now(); }

    // Hands the final answer's head to the waiting caller; false when the caller is gone.
    bool deliverHead() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Set before the yield, and kept when the yield is refused, so a head is offered only
        // once. Ending the head stream below runs its termination callback, which queues a
        // cancellation; abandon ignores that one because it finds this flag set.
        headDelivered = true;
        HttpResponseHead answer{static_cast<int>(status), std::move(received)};
        const bool taken = head.yield(std::move(answer));
        head.finish();
        if (!taken) consumerGone = true;
        return taken;
    }

    std::uint64_t id;
    // Must live as long as the handle: curl reads the body from here and makes no copy.
    HttpRequest request;
    HttpProgress progress;
    milliseconds idleTimeout;
    AsyncStream<HttpResponseHead>::Continuation head;
    AsyncStream<std::string>::Continuation body;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* connectTo = nullptr;
    HttpHeaders received;
    bool headDelivered = false;
    // This and tooLarge keep the reason a callback refused bytes. curl reports both cases as the
    // same write error, so finish could not tell them apart without them.
    bool consumerGone = false;
    bool tooLarge = false;
    std::int64_t bodyBytes = 0;  // decoded
    SteadyClock::time_point lastActivity = SteadyClock::now();
    // The counts curl last reported, against which onTransferProgress recognises new bytes.
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;
};

std::size_t onHeaderLine(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    transfer.touch();
    // Lines after the head are trailers of a chunked body; nobody asks for them.
    if (transfer.headDelivered) return length;
    if (readResponseHeaderLine(transfer.received, std::string_view(buffer, length))) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // A 1xx status is interim, so its head is held back and the final answer's lines are
        // awaited. Returning 0 for a line that has bytes makes curl end the transfer.
        if (status >= 200 && !transfer.deliverHead()) return 0;
    }
    return length;
}

std::size_t onBodyBytes(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    transfer.touch();
    if (!transfer.headDelivered && !transfer.deliverHead()) return 0;
    // Counted after decoding: what a gzip answer grows into is what the caller would hold.
    transfer.bodyBytes += static_cast<std::int64_t>(length);
    // With a limit of 100, pieces of 60 and 40 both pass. One more byte makes 101 and stops the
    // transfer, and the piece that crosses the limit is not handed on.
    if (transfer.request.maxBodyBytes && transfer.bodyBytes > *transfer.request.maxBodyBytes) {
        transfer.tooLarge = true;
        return 0;  // curl ends the transfer with a write error, told as the body's length
    }
    if (!transfer.body.yield(std::string(buffer, length))) {
        transfer.consumerGone = true;
        return 0;  // curl ends the transfer with a write error, which nobody hears of
    }
    return length;
}

// curl calls this from time to time even when nothing moves. Only a changed count may therefore
// renew the activity time; renewing it on each call would keep a stalled transfer from going idle.
int onTransferProgress(void* context, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t,
                       curl_off_t uploadNow) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (downloadNow != transfer.downloaded || uploadNow != transfer.uploaded) transfer.touch();
    const bool grew = downloadNow > transfer.downloaded;
    transfer.downloaded = downloadNow;
    transfer.uploaded = uploadNow;
    // The total is 0 while curl does not know it. The callback runs on the network thread, so a
    // slow one holds up every transfer of the engine.
    if (grew && transfer.progress) transfer.progress(downloadNow, downloadTotal);
    return 0;
}

}  // namespace

int curlPollMilliseconds(long curlWait, std::optional<milliseconds> untilIdleDue) {
    // Without transfers nothing can time out: the thread sleeps until a request or a cancellation
    // wakes it, rather than waking each second of an idle session for nothing.
    if (!untilIdleDue && curlWait < 0) return kPollUntilWoken;
    // A negative curlWait means curl has no timer set. A curlWait of 5000 with 300 ms left until
    // the idle limit gives 300; -1 with 30000 left gives the cap of 1000; an idle limit already
    // passed by 20 ms gives 0, so expireIdle runs again at once.
    milliseconds wait = curlWait < 0 ? kLongestPoll : std::min(kLongestPoll, milliseconds(curlWait));
    if (untilIdleDue) wait = std::min(wait, std::max(milliseconds(0), *untilIdleDue));
    return static_cast<int>(wait.count());
}

class CurlTransport::Engine : public std::enable_shared_from_this<Engine> {
public:
    explicit Engine(Configuration configuration) : configuration_(std::move(configuration)) {
        initialiseCurlOnce();
        multi_ = curl_multi_init();
        if (multi_ == nullptr) throw UrlError(UrlError::Code::unknown);
        // Started last, because run uses multi_ at once. A throw above leaves no thread behind to
        // join.
        thread_ = std::thread([this] { run(); });
    }

    // Ends the network thread; called once, from the owning transport, never from that thread.
    void stop() {
        {
            // The flag and the wakeup share one lock. The thread frees multi_ only after it has
            // read the flag under this mutex, so the wakeup still meets a live handle.
            std::lock_guard lock(mutex_);
            stopping_ = true;
            curl_multi_wakeup(multi_);
        }
        thread_.join();
    }

    void start(HttpRequest request, HttpProgress progress, AsyncStream<HttpResponseHead>::Continuation head,
               AsyncStream<std::string>::Continuation body) {
        const std::uint64_t id = nextId_.fetch_add(1);
        const milliseconds idle = request.idleTimeout.value_or(configuration_.idleTimeout);
        // Weak, so a stream that a caller still holds does not keep the engine alive after its
        // transport is gone; the callbacks then find nothing and do nothing.
        std::weak_ptr<Engine> weak = weak_from_this();
        // The head stream also ends when the head is delivered; only an end before that
        // (the caller cancelled) stops the exchange. The body stream ends early only when
        // its reader is gone.
        head.onTermination([weak, id] {
            if (auto engine = weak.lock()) engine->cancel(id, true);
        });
        body.onTermination([weak, id] {
            if (auto engine = weak.lock()) engine->cancel(id, false);
        });
        auto transfer =
            std::make_shared<Transfer>(id, std::move(request), std::move(progress), idle, std::move(head), std::move(body));
        {
            std::lock_guard lock(mutex_);
            // After stopping_ is set the thread may already have emptied the queue for the last
            // time. The transfer is then not moved from, and it fails below instead of waiting for
            // ever.
            if (!stopping_) {
                incoming_.push_back(std::move(transfer));
                curl_multi_wakeup(multi_);
                return;
            }
        }
        // Failed outside the lock: the stream's end runs the termination callbacks, which take it.
        transfer->head.fail(std::make_exception_ptr(UrlError(UrlError::Code::cancelled)));
    }

private:
    // Names the transfer by id and not by pointer, since it may have ended by the time the thread
    // reads this. Whether the head is out is judged then as well, on the thread that sets
    // headDelivered.
    struct Cancellation {
        std::uint64_t id;
        bool onlyBeforeHead;
    };

    // Runs on whichever thread ends a stream, the network thread included, so it only queues the
    // request. The stopping_ check also keeps it from waking a multi handle that shutDown has
    // freed.
    void cancel(std::uint64_t id, bool onlyBeforeHead) {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        cancellations_.push_back({id, onlyBeforeHead});
        curl_multi_wakeup(multi_);
    }

    void run() {
        while (true) {
            std::vector<std::shared_ptr<Transfer>> incoming;
            std::vector<Cancellation> cancellations;
            {
                // Held only for the swaps. The work below can end streams, whose callbacks call
                // cancel and take this same mutex, so holding it longer would deadlock.
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                incoming.swap(incoming_);
                cancellations.swap(cancellations_);
            }
            // New transfers begin before cancellations are handled. A request started and
            // cancelled within one round is then found in active_; in the other order its
            // cancellation would be lost and it would run on.
            for (auto& transfer : incoming) begin(std::move(transfer));
            for (const auto& cancellation : cancellations) abandon(cancellation);
            int running = 0;
            curl_multi_perform(multi_, &running);
            // Finished transfers are collected before the idle check, so one that has just
            // completed is not reported as timed out.
            collectFinished();
            expireIdle();
            // A wakeup sent before this call still makes it return at once, so a request queued
            // since the swap does not wait out the poll.
            curl_multi_poll(multi_, nullptr, 0, nextWait(), nullptr);
        }
        shutDown();
    }

    // Sets up the curl handle for one transfer and adds it to the multi handle. Each early return
    // first fails the head stream; the last reference then goes, and the destructor frees whatever
    // was already made.
    void begin(std::shared_ptr<Transfer> transfer) {
        CURL* easy = curl_easy_init();
        if (easy == nullptr) {
            transfer->head.fail(std::make_exception_ptr(UrlError(UrlError::Code::unknown)));
            return;
        }
        transfer->easy = easy;
        Transfer* context = transfer.get();
        const HttpRequest& request = transfer->request;

        // Keeps curl from using signals for its time-outs, which would not suit a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Verification cannot be turned off: every peer is checked against the system store, or
        // against the configuration's own certificates in its place.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 asks that the certificate name the URL's host. That host still counts when
        // connectAddress sends the connection elsewhere.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (configuration_.trustedCertificates) {
            curl_blob certificates{configuration_.trustedCertificates->data(),
                                   configuration_.trustedCertificates->size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &certificates);
        }
        if (request.totalTimeout) {
            // curl takes 0 as no limit at all, so a time-out of zero or less is raised to 1 ms.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, request.totalTimeout->count())));
        }
        if (request.connectAddress) {
            // "::address:": any host and port of the URL goes to this address at the same port.
            const bool isV6 = request.connectAddress->find(':') != std::string::npos;
            // curl separates the parts of an entry with colons, so an IPv6 address, which has
            // colons of its own, goes in brackets.
            const std::string entry = isV6 ? "::[" + *request.connectAddress + "]:" : "::" + *request.connectAddress + ":";
            transfer->connectTo = curl_slist_append(transfer->connectTo, entry.c_str());
            curl_easy_setopt(easy, CURLOPT_CONNECT_TO, transfer->connectTo);
        }
        // Sets the lowest version: TLS 1.2 or later.
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // curl also decodes the answer, so onBodyBytes sees and counts plain bytes.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
        // A redirect is not followed: its 3xx status is above 200, so it reaches the caller as an
        // ordinary head.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps a proxy's answer to CONNECT away from onHeaderLine, which would otherwise gather
        // its lines with the server's.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, context);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, context);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, context);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onTransferProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, context);
        // curl calls the progress function only when this is switched off.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

        if (request.body) {
            // The size is given outright, so a body with zero bytes in it is sent whole.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
            // POSTFIELDS makes the request a POST; any other method with a body replaces only the
            // word on the request line.
            if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        } else if (request.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }

        for (const auto& header : request.headers) {
            // "Name;" is curl's spelling of a header sent with an empty value.
            const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
        }
        // curl would otherwise label a body as a form, and hold a large one back for
        // "100-continue"; neither is wanted by any caller.
        if (request.body && !hasHeader(request.headers, "Content-Type")) {
            transfer->headerList = curl_slist_append(transfer->headerList, "Content-Type:");
        }
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

        const CURLcode urlResult = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        if (urlResult != CURLE_OK) {
            fail(*transfer, urlResult, 0);
            return;
        }
        // Restarts the idle clock, so time spent in the queue does not count against the request.
        transfer->touch();
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            transfer->head.fail(std::make_exception_ptr(UrlError(UrlError::Code::unknown)));
            return;
        }
        active_.emplace(easy, std::move(transfer));
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            const auto found = active_.find(message->easy_handle);
            if (found == active_.end()) continue;
            // Copied before detach, because curl drops the message once its handle leaves the
            // multi handle.
            const CURLcode result = message->data.result;
            auto transfer = detach(found);
            finish(*transfer, result);
        }
    }

    // The two flags are looked at before the result, since a transfer stopped by a callback also
    // arrives here as a write error and would be logged and told as a network failure.
    void finish(Transfer& transfer, CURLcode result) {
        if (transfer.consumerGone) {
            networkLog().debug("%{public}s %{private}s stopped by its reader", transfer.request.method, transfer.request.url);
            return;
        }
        if (transfer.tooLarge) {
            networkLog().notice("%{public}s %{private}s stopped: the answer passed %lld bytes", transfer.request.method,
                                transfer.request.url, static_cast<long long>(*transfer.request.maxBodyBytes));
            deliverFailure(transfer, UrlError::Code::dataLengthExceedsMaximum);
            return;
        }
        if (result != CURLE_OK) {
            long osErrno = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osErrno);
            fail(transfer, result, static_cast<int>(osErrno));
            return;
        }
        // The head normally went out with its last header line; this offers it for an answer that
        // ended without that, so the body is never finished ahead of it.
        if (!transfer.headDelivered && !transfer.deliverHead()) return;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        networkLog().debug("%{public}s %{private}s answered %ld after %ld bytes", transfer.request.method,
                           transfer.request.url, status, static_cast<long>(transfer.downloaded));
        transfer.body.finish();
    }

    void fail(Transfer& transfer, CURLcode result, int osErrno) {
        const UrlError::Code code = UrlError::codeForCurl(result, osErrno);
        networkLog().notice("%{public}s %{private}s failed: %{public}s (%d)", transfer.request.method,
                            transfer.request.url, curl_easy_strerror(result), static_cast<int>(code));
        deliverFailure(transfer, code);
    }

    static void deliverFailure(Transfer& transfer, UrlError::Code code) {
        auto error = std::make_exception_ptr(UrlError(code));
        if (transfer.headDelivered) transfer.body.fail(error);
        else transfer.head.fail(error);
    }

    // Ends a transfer without telling either stream, since the side that would listen has gone.
    // The map is keyed by handle, so the id takes a linear search.
    void abandon(const Cancellation& cancellation) {
        const auto found = std::find_if(active_.begin(), active_.end(),
                                        [&](const auto& entry) { return entry.second->id == cancellation.id; });
        if (found == active_.end()) return;
        if (cancellation.onlyBeforeHead && found->second->headDelivered) return;
        auto transfer = detach(found);
        networkLog().debug("%{public}s %{private}s cancelled", transfer->request.method, transfer->request.url);
    }

    // The idle time-out of URL loading: no byte either way for that long, connecting included.
    void expireIdle() {
        const auto now = SteadyClock::now();
        std::vector<std::shared_ptr<Transfer>> expired;
        for (auto entry = active_.begin(); entry != active_.end();) {
            const auto& transfer = entry->second;
            if (now - transfer->lastActivity >= transfer->idleTimeout) {
                // Taken before detach erases the entry; erasing from an unordered_map leaves the
                // other iterators valid. The failures are delivered after the loop, when the map
                // is settled.
                auto next = std::next(entry);
                expired.push_back(detach(entry));
                entry = next;
            } else {
                ++entry;
            }
        }
        for (auto& transfer : expired) {
            networkLog().notice("%{public}s %{private}s idle for %ld ms", transfer->request.method,
                                transfer->request.url, static_cast<long>(transfer->idleTimeout.count()));
            deliverFailure(*transfer, UrlError::Code::timedOut);
        }
    }

    int nextWait() const {
        long curlWait = -1;
        curl_multi_timeout(multi_, &curlWait);
        std::optional<milliseconds> untilIdleDue;
        const auto now = SteadyClock::now();
        for (const auto& [easy, transfer] : active_) {
            const auto due = transfer->lastActivity + transfer->idleTimeout;
            // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and make the
            // thread spin until the limit is reached.
            const auto untilDue = std::chrono::ceil<milliseconds>(due - now);
            untilIdleDue = std::min(untilIdleDue.value_or(untilDue), untilDue);
        }
        return curlPollMilliseconds(curlWait, untilIdleDue);
    }

    // The one way out of active_. It moves the transfer out before the entry is erased and takes
    // the handle off the multi handle before the destructor can clean it up, which is the order
    // curl asks for.
    std::shared_ptr<Transfer> detach(std::unordered_map<CURL*, std::shared_ptr<Transfer>>::iterator entry) {
        auto transfer = std::move(entry->second);
        curl_multi_remove_handle(multi_, entry->first);
        active_.erase(entry);
        return transfer;
    }

    // Last work of the network thread. Queued transfers have no curl handle yet and fail through
    // their head stream; active ones are detached first. The multi handle goes only when it holds
    // no transfer.
    void shutDown() {
        std::vector<std::shared_ptr<Transfer>> pending;
        {
            std::lock_guard lock(mutex_);
            pending.swap(incoming_);
        }
        for (auto& transfer : pending) deliverFailure(*transfer, UrlError::Code::cancelled);
        while (!active_.empty()) {
            auto transfer = detach(active_.begin());
            deliverFailure(*transfer, UrlError::Code::cancelled);
        }
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }

    Configuration configuration_;
    CURLM* multi_ = nullptr;
    // Atomic because start may run on several threads at once; an id tells a late cancellation
    // from a newer transfer.
    std::atomic<std::uint64_t> nextId_{1};

    std::mutex mutex_;  // guards the three below, and waking the thread
    bool stopping_ = false;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    std::vector<Cancellation> cancellations_;

    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;  // network thread only
    std::thread thread_;
};

CurlTransport::CurlTransport() : CurlTransport(Configuration{}) {}

CurlTransport::CurlTransport(Configuration configuration) : engine_(std::make_shared<Engine>(configuration)) {}

// Returns only after the thread has failed the remaining exchanges as cancelled and ended. Streams
// already handed out may outlive the transport.
CurlTransport::~CurlTransport() { engine_->stop(); }

// Completes as soon as the head arrives; the body follows through the stream in the response, and
// so does a failure that comes later. check runs first, so a request it rejects by throwing never
// reaches the engine.
asio::awaitable<HttpStreamedResponse> CurlTransport::stream(HttpRequest request, HttpProgress progress) {
    request.check();
    auto head = AsyncStream<HttpResponseHead>::make();
    auto body = AsyncStream<std::string>::make();
    engine_->start(std::move(request), std::move(progress), head.second, body.second);
    std::optional<HttpResponseHead> received = co_await head.first.next();
    // The engine always delivers a head or an error; an end without either is a broken answer.
    if (!received) throw UrlError(UrlError::Code::badServerResponse);
    HttpStreamedResponse response{std::move(*received), std::move(body.first)};
    co_return response;
}

}  // namespace velmo
