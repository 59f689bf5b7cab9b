#include "platform/http/scripted_transport.hpp"

#include <charconv>
#include <cstdint>
#include <utility>

namespace velmo {
namespace {

std::int64_t announcedLength(const HttpHeaders& headers) {
    const auto text = headerValue(headers, "Content-Length");
    if (!text) return 0;
    std::int64_t length = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
    return error == std::errc() && end == text->data() + text->size() && length > 0 ? length : 0;
}

}  // namespace

ScriptedTransport::ScriptedTransport(std::vector<Exchange> script)
    : script_(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end())) {}

void ScriptedTransport::append(Exchange exchange) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(exchange));
}

std::vector<HttpRequest> ScriptedTransport::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedTransport::remaining() const {
    std::lock_guard lock(mutex_);
    return script_.size();
}

asio::awaitable<HttpStreamedResponse> ScriptedTransport::stream(HttpRequest request, HttpProgress progress) {
    request.check();
    Exchange exchange;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (script_.empty()) throw ScriptMismatch("no scripted exchange left for " + request.method + " " + request.url);
        exchange = std::move(script_.front());
        script_.pop_front();
    }
    if (exchange.method != request.method || exchange.url != request.url) {
        throw ScriptMismatch("expected " + exchange.method + " " + exchange.url + ", got " + request.method + " " +
                             request.url);
    }
    if (exchange.failure) throw UrlError(*exchange.failure);

    auto body = AsyncStream<std::string>::make();
    const std::int64_t expected = announcedLength(exchange.headers);
    std::int64_t received = 0;
    bool tooLarge = false;
    for (auto& piece : exchange.pieces) {
        const auto size = static_cast<std::int64_t>(piece.size());
        received += size;
        // As the network transport does: nothing past the caller's bound is handed on.
        if (request.maxBodyBytes && received > *request.maxBodyBytes) {
            tooLarge = true;
            break;
        }
        body.second.yield(std::move(piece));
        if (progress && size > 0) progress(received, expected);
    }
    if (tooLarge) body.second.fail(std::make_exception_ptr(UrlError(UrlError::Code::dataLengthExceedsMaximum)));
    else if (exchange.bodyFailure) body.second.fail(std::make_exception_ptr(UrlError(*exchange.bodyFailure)));
    else body.second.finish();
    HttpStreamedResponse response{HttpResponseHead{exchange.status, std::move(exchange.headers)}, std::move(body.first)};
    co_return response;
}

}  // namespace velmo
