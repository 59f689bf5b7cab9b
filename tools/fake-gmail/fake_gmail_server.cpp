/*
 * Serves a fake Gmail API over HTTP or TLS on loopback, with answers that a test can script,
 * delay, hold or cut off. The handler waits out a stall, records the request, picks an answer and
 * sends it. An answer comes from a standing or queued script, else from the quota's refusal or a
 * mailbox; a batch is split and its parts take the same path. Worker threads and test calls share
 * State under one mutex, and one condition variable wakes every kind of waiter. Shutdown must wake
 * the waiters before it joins the listener.
 */
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/fake-gmail/self_signed_server.hpp"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace velmo {
namespace {

constexpr std::string_view kBatchPath = "/batch/gmail/v1";

std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    // windowBits 15 + 16: a gzip wrapper (RFC 1952) rather than zlib's.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound() gives the largest size the output can reach, so a single deflate() with
    // Z_FINISH is enough and the string is then cut to what was written.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd(), so the stream's memory is released on failure too.
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

bool acceptsGzip(const FakeRequest& request) {
    const auto accepted = request.header("Accept-Encoding");
    // A substring test: "deflate, gzip" counts, and quality values are not weighed.
    return accepted && accepted->find("gzip") != std::string::npos;
}

// The query of a target as sent: httplib keeps parameters sorted by name, but the order of the
// raw target is the order the client wrote.
std::vector<std::pair<std::string, std::string>> queryOf(std::string_view target) {
    std::vector<std::pair<std::string, std::string>> query;
    const auto question = target.find('?');
    if (question == std::string_view::npos) return query;
    std::string_view rest = target.substr(question + 1);
    // Repeated names are kept and a name without "=" gets an empty value: "?b=1&a=2&b" gives (b,
    // 1), (a, 2), (b, ""). The flag passed to decode_url turns "+" into a space, as in form
    // encoding.
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        const auto equals = item.find('=');
        query.emplace_back(httplib::detail::decode_url(std::string(item.substr(0, equals)), true),
                           equals == std::string_view::npos
                               ? std::string()
                               : httplib::detail::decode_url(std::string(item.substr(equals + 1)), true));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return query;
}

FakeRequest recorded(const httplib::Request& request) {
    FakeRequest out;
    out.method = request.method;
    out.target = request.target;
    out.path = request.path;
    out.query = queryOf(request.target);
    for (const auto& [name, value] : request.headers) out.headers.emplace_back(name, value);
    // Keeps "no body" apart from "empty body": a request with Content-Length: 0 gets an empty
    // string, one without either header gets no value.
    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) out.body = request.body;
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Header lines up to the first empty line (CR LF or LF endings), and what follows it.
std::pair<std::vector<std::pair<std::string, std::string>>, std::string_view> headerBlock(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> headers;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The line ending is consumed before the empty-line test, so the returned rest begins
        // right at the body. Without a further line ending the text is used up and the rest is
        // empty.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) break;
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                 std::string(trimmed(line.substr(colon + 1))));
        }
    }
    return {std::move(headers), text};
}

// Changes ASCII letters only, whatever the locale, and keeps the length, so an offset found in the
// result also fits the original text.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

std::optional<std::string> valueOf(const std::vector<std::pair<std::string, std::string>>& headers,
                                   std::string_view name) {
    // Names match without regard to case, and the first match wins when a header is repeated.
    for (const auto& [key, value] : headers) {
        if (lowered(key) == lowered(name)) return value;
    }
    return std::nullopt;
}

// The boundary parameter of a multipart Content-Type, quotes removed.
std::optional<std::string> boundaryOf(std::string_view contentType) {
    // Searched in lower case but cut from the original, because the boundary's own case matters:
    // `multipart/mixed; Boundary="aB1"; x=y` gives aB1.
    const auto at = lowered(contentType).find("boundary=");
    if (at == std::string::npos) return std::nullopt;
    std::string_view value = contentType.substr(at + 9);
    value = trimmed(value.substr(0, value.find(';')));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

// One application/http part of a batch request: its Content-ID and the request it carries,
// which goes out with the batch's own credentials.
struct BatchPart {
    std::optional<std::string> contentID;
    FakeRequest request;
};

// Peels one part in layers: the part's headers, an empty line, the request line, the request's
// headers, an empty line, the body. An absent result makes batchParts() reject the whole batch.
std::optional<BatchPart> batchPart(std::string_view text, const FakeRequest& outer) {
    auto [partHeaders, inner] = headerBlock(text);
    BatchPart part;
    part.contentID = valueOf(partHeaders, "Content-ID");
    const auto lineEnd = inner.find('\n');
    const std::string_view requestLine = trimmed(inner.substr(0, lineEnd));
    inner.remove_prefix(lineEnd == std::string_view::npos ? inner.size() : lineEnd + 1);
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    // The target is what stands between the first and the last space, so "GET /x HTTP/1.1" gives
    // "/x", while "GET /x" has only one space and is rejected.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return std::nullopt;
    FakeRequest& request = part.request;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    // Here "+" stays a plus sign, since only a query uses it for a space.
    request.path = httplib::detail::decode_url(request.target.substr(0, request.target.find('?')), false);
    request.query = queryOf(request.target);
    auto [headers, body] = headerBlock(inner);
    request.headers = std::move(headers);
    // A part's own Authorization header wins; the batch's is a fallback, so parts of one batch can
    // speak for different accounts.
    if (!request.header("Authorization")) {
        if (auto value = outer.header("Authorization")) request.headers.emplace_back("Authorization", *std::move(value));
    }
    if (const auto length = valueOf(request.headers, "Content-Length")) {
        std::size_t size = 0;
        const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), size);
        // The length must be a whole number and no more than the text at hand. With
        // "Content-Length: 5", the text "hello\r\n" yields "hello"; without the header the request
        // has no body.
        if (error != std::errc() || end != length->data() + length->size() || size > body.size()) return std::nullopt;
        request.body = std::string(body.substr(0, size));
    }
    return part;
}

// The parts of a multipart/mixed batch body, in order; absent when it is not one.
// The token of a request's "Authorization: Bearer" header; empty without one.
std::string bearerOf(const FakeRequest& request) {
    constexpr std::string_view prefix = "Bearer ";
    const auto value = request.header("Authorization");
    if (!value || !value->starts_with(prefix)) return {};
    return value->substr(prefix.size());
}

std::optional<std::vector<BatchPart>> batchParts(const FakeRequest& outer) {
    const auto contentType = outer.header("Content-Type");
    const auto boundary = contentType ? boundaryOf(*contentType) : std::nullopt;
    if (!boundary || !outer.body) return std::nullopt;
    const std::string delimiter = "--" + *boundary;
    const std::string_view body = *outer.body;
    std::vector<BatchPart> parts;
    auto at = body.find(delimiter);
    if (at == std::string_view::npos) return std::nullopt;
    // At the top of each round `at` stands on a delimiter. For boundary b and body
    // "--b\r\nP1\r\n--b--", the first round moves from 0 to 3, finds the next delimiter's line
    // break at 7 and takes "P1"; `at` becomes 9, then 12, where "--" ends the batch.
    for (;;) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--") return parts;
        const auto next = body.find("\r\n" + delimiter, at);
        // A batch that lacks its closing delimiter is rejected as a whole, even if earlier parts
        // were readable.
        if (next == std::string_view::npos) return std::nullopt;
        std::string_view text = body.substr(at, next - at);
        if (text.starts_with("\r\n")) text.remove_prefix(2);
        auto part = batchPart(text, outer);
        if (!part) return std::nullopt;
        parts.push_back(*std::move(part));
        at = next + 2;
    }
}

// Used for the status lines inside a batch answer; a code not listed still gets a word, so the
// line keeps its three fields.
std::string_view reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 409: return "Conflict";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// "<item-3>" is answered as "<response-item-3>".
std::string responseContentID(std::string_view contentID) {
    if (contentID.starts_with('<') && contentID.ends_with('>')) {
        return "<response-" + std::string(contentID.substr(1, contentID.size() - 2)) + ">";
    }
    return "response-" + std::string(contentID);
}

// Gmail's own refusal of a user who spent the minute's units.
FakeAnswer quotaRefusal(std::chrono::nanoseconds wait) {
    // Rounded up, so that a client which waits as told does not come back too early: 1.5 s becomes
    // 2, and a wait of zero becomes 1.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    FakeAnswer answer;
    answer.status = 429;
    answer.headers = {{"Retry-After", std::to_string(std::max<long long>(seconds, 1))}};
    answer.body = R"({"error":{"code":429,"message":"User-rate limit exceeded.",)"
                  R"("errors":[{"message":"User-rate limit exceeded.","domain":"usageLimits",)"
                  R"("reason":"userRateLimitExceeded"}],"status":"RESOURCE_EXHAUSTED"}})";
    return answer;
}

FakeAnswer badBatch() {
    FakeAnswer answer;
    answer.status = 400;
    answer.body = R"({"error":{"code":400,"message":"Failed to parse batch request.",)"
                  R"("errors":[{"message":"Failed to parse batch request.","domain":"global",)"
                  R"("reason":"badRequest"}],"status":"INVALID_ARGUMENT"}})";
    return answer;
}

}  // namespace

struct FakeGmailServer::State {
    // The initialisers depend on the declaration order of the members: `owned` takes the server
    // out of `selfSigned`, which keeps the certificate, and `server` then refers to what `owned`
    // holds. Reordering the fields would break this.
    State(Security security, std::string emailAddress)
        : tls(security == Security::selfSignedTls),
          selfSigned(tls ? selfSignedServer() : SelfSigned{std::make_unique<httplib::Server>(), {}}),
          owned(std::move(selfSigned.server)),
          server(*owned),
          mailbox(std::move(emailAddress)) {}

    bool tls;
    SelfSigned selfSigned;
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    // Joinable exactly while the server is meant to be listening; stopListening() and
    // listenAgain() decide by that.
    std::thread listener;
    int port = 0;
    FakeGmailMailbox mailbox;

    mutable std::mutex mutex;
    // Shared by delays, held answers and stalls, which wait on different conditions, so it has to
    // be signalled with notify_all().
    std::condition_variable stopped;
    bool stopping = false;
    bool stalling = false;
    int holding = 0;
    // Raised by each releaseHeld(): a held answer waits until it moves.
    std::uint64_t releases = 0;
    // Used once each: takeAnswer() removes the first one that fits the request.
    std::deque<FakeAnswer> answers;
    // Given to every request for as long as it is set, ahead of the failures by token and the
    // queue.
    std::optional<FakeAnswer> standing;
    // Other accounts' mailboxes by the token their requests carry, and the failures of some.
    std::map<std::string, std::unique_ptr<FakeGmailMailbox>> others;
    std::map<std::string, FakeAnswer> standingFor;
    std::vector<FakeRequest> requests;
    std::optional<std::string> token;
    std::shared_ptr<FakeGmailQuota> quota;
    std::function<void(const FakeRequest&)> observer;

    void startListener() {
        listener = std::thread([this] { server.listen_after_bind(); });
        // The socket already accepts connections; waiting for the accept loop only makes sure
        // that a stop() right after finds it running.
        while (!server.is_running()) std::this_thread::yield();
    }

    // Waits for the duration, or less when the server stops; true when it stopped.
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        // The wait gives up the mutex, so other requests and the test's calls go on meanwhile.
        return stopped.wait_for(lock, duration, [this] { return stopping; });
    }

    // Waits for the next release, or less when the server stops; true when it stopped.
    bool hold() {
        std::unique_lock lock(mutex);
        ++holding;
        // Comparing a counter rather than a flag ties an answer to the releases after it: one held
        // at count 2 is freed by the step to 3, while one held after that step waits for 4.
        const std::uint64_t start = releases;
        stopped.wait(lock, [this, start] { return stopping || releases != start; });
        --holding;
        return stopping;
    }

    // While the server stalls: waits until it answers again or stops, and true.
    bool waitOutStall() {
        std::unique_lock lock(mutex);
        if (!stalling) return false;
        stopped.wait(lock, [this] { return stopping || !stalling; });
        // Also true when the stall ended through answerAgain(): the handler then sends 503 rather
        // than serving the late request.
        return true;
    }

    void record(const FakeRequest& request) {
        std::function<void(const FakeRequest&)> observe;
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
            observe = observer;
        }
        // Called without the lock, so the observer may use the server's own methods. It runs on
        // the worker thread, so the answer waits until it returns, and the request is already in
        // the list by then.
        if (observe) observe(request);
    }

    std::optional<FakeAnswer> takeAnswer(const FakeRequest& request) {
        std::lock_guard lock(mutex);
        if (standing) return standing;
        if (const auto failing = standingFor.find(bearerOf(request)); failing != standingFor.end()) return failing->second;
        // A script without a method or path fits any value there. With a script for /a queued
        // before an open one, a request for /b takes the second and leaves the first in place.
        const auto found = std::find_if(answers.begin(), answers.end(), [&](const FakeAnswer& answer) {
            return (!answer.method || *answer.method == request.method) && (!answer.path || *answer.path == request.path);
        });
        if (found == answers.end()) return std::nullopt;
        FakeAnswer answer = std::move(*found);
        answers.erase(found);
        return answer;
    }

    // The mailbox's own answer, carried out now and sent as the scripted one shapes it.
    static FakeAnswer shapedBy(const FakeAnswer& scripted, FakeAnswer carried) {
        // Only the timing and the cut-off come from the script; status, headers and body stay
        // those of the carried answer.
        carried.delay = scripted.delay;
        carried.dripBytes = scripted.dripBytes;
        carried.dripInterval = scripted.dripInterval;
        carried.dropAfter = scripted.dropAfter;
        carried.held = scripted.held;
        return carried;
    }

    // A scripted answer, else the mailbox's once the request's units are charged.
    FakeAnswer answer(const FakeRequest& request) {
        if (auto scripted = takeAnswer(request)) {
            if (!scripted->afterMailbox) return *std::move(scripted);
            // This route goes straight to the mailbox, so such a request costs no quota units.
            return shapedBy(*scripted, mailboxAnswer(request));
        }
        std::shared_ptr<FakeGmailQuota> limit;
        {
            std::lock_guard lock(mutex);
            // Copied under the lock, so the quota object lives through the charge even if
            // enforceQuota() replaces it meanwhile; the charge itself uses the quota's own lock.
            limit = quota;
        }
        if (limit) {
            // Charged before the token is checked, so a request that ends in 401 has still spent
            // its units. One quota serves whatever accounts the server knows.
            if (const auto wait = limit->charge(FakeGmailQuota::units(request.method, request.path))) {
                return quotaRefusal(*wait);
            }
        }
        return mailboxAnswer(request);
    }

    // Every part answered as it would be on its own, in the order sent.
    FakeAnswer batchAnswer(const FakeRequest& request) {
        // The batch request is matched against the scripts before its parts are, so a queued
        // script without a method or path is used up by the batch itself. To reach a part, a
        // script has to name that part's method or path.
        if (auto scripted = takeAnswer(request)) {
            if (!scripted->afterMailbox) return *std::move(scripted);
            return shapedBy(*scripted, partsAnswer(request));
        }
        return partsAnswer(request);
    }

    FakeAnswer partsAnswer(const FakeRequest& request) {
        const auto parts = batchParts(request);
        if (!parts) return badBatch();
        const std::string boundary = "batch_fake_gmail_answer";
        std::string body;
        for (const auto& part : *parts) {
            // Each part takes the full route, with its own script lookup and its own charge, so
            // one part can be refused with 429 while others succeed. Delay, hold, drip and cut-off
            // of a part's answer have no effect, as only its status, headers and body are written
            // out.
            const FakeAnswer answered = answer(part.request);
            body += "--" + boundary + "\r\nContent-Type: application/http\r\n";
            if (part.contentID) body += "Content-ID: " + responseContentID(*part.contentID) + "\r\n";
            body += "\r\nHTTP/1.1 " + std::to_string(answered.status) + " " +
                    std::string(reasonPhrase(answered.status)) + "\r\n";
            if (!answered.body.empty()) body += "Content-Type: " + answered.contentType + "\r\n";
            for (const auto& [name, value] : answered.headers) body += name + ": " + value + "\r\n";
            // Written even for an empty body, as 0, so that the reader of the batch knows where
            // the part's answer ends.
            body += "Content-Length: " + std::to_string(answered.body.size()) + "\r\n\r\n" + answered.body + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        FakeAnswer whole;
        whole.body = std::move(body);
        whole.contentType = "multipart/mixed; boundary=" + boundary;
        whole.gzip = true;
        return whole;
    }

    FakeAnswer mailboxAnswer(const FakeRequest& request) {
        std::optional<std::string> required;
        {
            std::lock_guard lock(mutex);
            required = token;
        }
        FakeGmailMailbox* other = nullptr;
        {
            std::lock_guard lock(mutex);
            // Looked up before the required token is compared: a token registered through
            // addMailbox() stays accepted whatever requireToken() asks for. Other tokens reach the
            // main mailbox only if they match, or if none is required.
            if (const auto found = others.find(bearerOf(request)); found != others.end()) other = found->second.get();
        }
        FakeGmailReply reply;
        if (other != nullptr) {
            reply = other->handle(request);
        } else if (required && request.header("Authorization") != "Bearer " + *required) {
            reply.status = 401;
            reply.body = R"({"error":{"code":401,"message":"Request had invalid authentication credentials.",)"
                         R"("errors":[{"message":"Invalid Credentials","domain":"global","reason":"authError",)"
                         R"("location":"Authorization","locationType":"header"}],"status":"UNAUTHENTICATED"}})";
        } else {
            reply = mailbox.handle(request);
        }
        FakeAnswer answer;
        answer.status = reply.status;
        answer.body = std::move(reply.body);
        answer.gzip = true;
        return answer;
    }

    void respond(const FakeRequest& request, FakeAnswer answer, httplib::Response& response) {
        // A held answer waits for its release first and only then begins its delay. Either wait
        // reports true when the server is stopping, and the request then ends with 503.
        if ((answer.held && hold()) || (answer.delay.count() > 0 && pause(answer.delay))) {
            response.status = 503;
            return;
        }
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.body.empty() && !answer.dropAfter) return;
        // Shared with the provider below, which httplib calls after this function has returned and
        // `answer` is gone.
        auto payload = std::make_shared<std::string>(std::move(answer.body));
        if (answer.gzip && acceptsGzip(request)) {
            *payload = gzipped(*payload);
            response.set_header("Content-Encoding", "gzip");
        }
        // Without a drip size the whole payload is one piece.
        const std::size_t piece = answer.dripBytes > 0 ? answer.dripBytes : payload->size();
        const auto interval = answer.dripInterval;
        const auto dropAfter = answer.dropAfter;
        // A sized provider: httplib compresses only whole bodies and chunked providers itself,
        // so what goes out is exactly the payload made here.
        response.set_content_provider(
            payload->size(), answer.contentType,
            [this, payload, piece, interval, dropAfter](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Offsets count bytes as sent, thus after compression. With 100 bytes, pieces of
                // 40 and a drop after 60, the first call sends 40, the second is cut to 20 and
                // returns false, which breaks the connection short of the announced 100.
                if (dropAfter && offset >= *dropAfter) return false;
                // No pause before the first piece; a server that stops during a pause ends the
                // transfer.
                if (offset > 0 && interval.count() > 0 && pause(interval)) return false;
                std::size_t count = std::min(piece, length);
                if (dropAfter) count = std::min(count, *dropAfter - offset);
                if (count > 0 && !sink.write(payload->data() + offset, count)) return false;
                return !(dropAfter && offset + count >= *dropAfter);
            });
    }
};

FakeGmailServer::FakeGmailServer(Security security, std::string emailAddress)
    : state_(std::make_unique<State>(security, std::move(emailAddress))) {
    State& state = *state_;
    // Bounds how long a kept-alive connection holds a worker once the server stops.
    state.server.set_keep_alive_timeout(1);
    // Sends small pieces at once instead of letting the system gather them, so a dripped body
    // arrives as dripped.
    state.server.set_tcp_nodelay(true);
    // The captured reference stays good because the state lives on the heap and the destructor
    // joins the listener before releasing it.
    const auto handler = [&state](const httplib::Request& raw, httplib::Response& response) {
        // A stalled request is turned away before it is recorded, so neither requests() nor the
        // observer learns of it.
        if (state.waitOutStall()) {
            response.status = 503;
            return;
        }
        const FakeRequest request = recorded(raw);
        state.record(request);
        FakeAnswer answer = request.path == kBatchPath ? state.batchAnswer(request) : state.answer(request);
        state.respond(request, std::move(answer), response);
    };
    state.server.Get(".*", handler);
    state.server.Post(".*", handler);
    state.server.Put(".*", handler);
    state.server.Patch(".*", handler);
    state.server.Delete(".*", handler);
    state.port = state.server.bind_to_any_port("127.0.0.1");
    // Checked before the listener thread starts, so the exception leaves no thread to join.
    if (state.port <= 0) throw std::runtime_error("the fake Gmail server found no free port");
    state.startListener();
}

FakeGmailServer::~FakeGmailServer() {
    {
        std::lock_guard lock(state_->mutex);
        // Set under the lock so that a waiter cannot miss it between testing its condition and
        // going to sleep.
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    state_->server.stop();
    // The listener returns only once the workers are done, which is why held, delayed and stalled
    // requests had to be woken first.
    if (state_->listener.joinable()) state_->listener.join();
}

void FakeGmailServer::stopListening() {
    if (!state_->listener.joinable()) return;
    // Unlike the destructor this does not wake waiting requests, so the join lasts until held or
    // stalled ones are released by another thread. Recorded requests, scripts and mailboxes are
    // kept.
    state_->server.stop();
    state_->listener.join();
}

void FakeGmailServer::listenAgain() {
    if (state_->listener.joinable()) return;
    // Binds the same port, so baseUrl() stays true for clients. On failure the server remains
    // stopped and the call can be repeated.
    if (!state_->server.bind_to_port("127.0.0.1", state_->port)) {
        throw std::runtime_error("the fake Gmail server could not listen on its port again");
    }
    state_->startListener();
}

std::string FakeGmailServer::baseUrl() const {
    return (state_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(state_->port);
}

int FakeGmailServer::port() const { return state_->port; }

const std::string& FakeGmailServer::certificatePem() const { return state_->selfSigned.certificatePem; }

void FakeGmailServer::enqueue(FakeAnswer answer) {
    std::lock_guard lock(state_->mutex);
    state_->answers.push_back(std::move(answer));
}

void FakeGmailServer::answerEveryRequest(std::optional<FakeAnswer> answer, std::optional<std::string> token) {
    std::lock_guard lock(state_->mutex);
    // Without a token this sets the answer for everybody, or clears it when `answer` is absent.
    // With a token only that account's entry is set or erased, and it takes effect only while no
    // general answer stands.
    if (!token) {
        state_->standing = std::move(answer);
    } else if (answer) {
        state_->standingFor.insert_or_assign(*token, *std::move(answer));
    } else {
        state_->standingFor.erase(*token);
    }
}

FakeGmailMailbox& FakeGmailServer::addMailbox(std::string token, std::string emailAddress) {
    std::lock_guard lock(state_->mutex);
    auto& added = state_->others[std::move(token)];
    // A known token gets a new mailbox in place of its old one, which ends the life of the
    // reference returned earlier. Adding other tokens leaves existing references intact, since the
    // map holds pointers.
    added = std::make_unique<FakeGmailMailbox>(std::move(emailAddress));
    return *added;
}

std::vector<FakeRequest> FakeGmailServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int FakeGmailServer::asked(std::string_view method, std::string_view path) const {
    int count = 0;
    const std::string line = std::string(method) + " " + std::string(path);
    // Runs over a copy of the list, so requests arriving during the count are not included.
    for (const FakeRequest& request : requests()) {
        if (request.method == method && request.path == path) ++count;
        // Parts of a batch are not recorded on their own and are found by text in its body. A
        // part's path is therefore compared as written, while a direct request's path is compared
        // decoded.
        if (!request.body || request.path.find("/batch/") == std::string::npos) continue;
        // A part's request line: the method, the path, then its query or the protocol.
        for (std::size_t at = request.body->find(line); at != std::string::npos;
             at = request.body->find(line, at + line.size())) {
            const char after = at + line.size() < request.body->size() ? (*request.body)[at + line.size()] : ' ';
            // For "GET /gmail/v1/users/me/messages", a part that goes on with "/42" is not
            // counted, while one that goes on with "?maxResults=5" or " HTTP/1.1" is.
            if (after == '?' || after == ' ') ++count;
        }
    }
    return count;
}

FakeGmailMailbox& FakeGmailServer::mailbox() { return state_->mailbox; }

int FakeGmailServer::heldAnswers() const {
    std::lock_guard lock(state_->mutex);
    // releaseHeld() frees only answers that are already waiting, so a test should see the expected
    // count here before it calls it.
    return state_->holding;
}

void FakeGmailServer::releaseHeld() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->releases;
    }
    state_->stopped.notify_all();
}

void FakeGmailServer::stall() {
    std::lock_guard lock(state_->mutex);
    // Affects requests whose handler starts from now on; those already past the check are answered
    // normally.
    state_->stalling = true;
}

void FakeGmailServer::answerAgain() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stalling = false;
    }
    state_->stopped.notify_all();
}

void FakeGmailServer::requireToken(std::optional<std::string> token) {
    std::lock_guard lock(state_->mutex);
    // Without a value, any token or none is accepted for the main mailbox.
    state_->token = std::move(token);
}

void FakeGmailServer::observeRequests(std::function<void(const FakeRequest&)> observer) {
    std::lock_guard lock(state_->mutex);
    // An empty function ends the observing; a call already under way finishes on its own copy.
    state_->observer = std::move(observer);
}

void FakeGmailServer::enforceQuota(std::shared_ptr<FakeGmailQuota> quota) {
    std::lock_guard lock(state_->mutex);
    // A null pointer lifts the limit.
    state_->quota = std::move(quota);
}

}  // namespace velmo
