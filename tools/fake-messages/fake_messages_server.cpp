/*
 * Answers HTTP requests on a loopback port with answers queued beforehand, and keeps a record of
 * the requests. For each GET or POST, a worker thread of the HTTP library records the request and
 * takes one answer under a mutex, then writes its pieces to the socket, possibly cutting them
 * short or waiting before the last one. The caller's thread fills the queues, reads the record and
 * releases waiting pieces through the same mutex. An answer must be queued before the request it
 * is meant for arrives.
 */
#include "tools/fake-messages/fake_messages_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace velmo {
namespace {

// Folds only A to Z, so the result doesn't depend on the locale; the four-iterator std::equal
// makes names of different lengths unequal.
bool fakeMessagesSameName(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

}  // namespace

// With a repeated header the first match in stored order wins.
std::optional<std::string> FakeMessagesRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (fakeMessagesSameName(key, name)) return value;
    }
    return std::nullopt;
}

struct FakeMessagesServer::State {
    httplib::Server server;
    std::thread listener;
    // Set before the listener thread starts and not changed afterwards, so it is read without the
    // mutex.
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    int holding = 0;
    // Raised by each releaseHeld(): a held piece waits until it moves.
    std::uint64_t releases = 0;
    std::deque<FakeMessagesAnswer> answers;
    // Answers bound to one path, used before the general queue.
    std::map<std::string, std::deque<FakeMessagesAnswer>, std::less<>> routed;
    std::vector<FakeMessagesRequest> requests;

    // Waits for the next release, or less when the server stops; true when it stopped.
    bool hold() {
        std::unique_lock lock(mutex);
        ++holding;
        // Read under the same lock that raised the held count: whoever sees the count and then
        // releases is sure to move the number past this one. A release made earlier doesn't count.
        const std::uint64_t start = releases;
        changed.wait(lock, [this, start] { return stopping || releases != start; });
        --holding;
        return stopping;
    }

    FakeMessagesAnswer take(const httplib::Request& raw) {
        FakeMessagesRequest request{raw.method, raw.path, {}, raw.body};
        for (const auto& [name, value] : raw.headers) request.headers.emplace_back(name, value);
        std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
        // A path whose own queue has run dry falls through to the general queue.
        if (const auto route = routed.find(raw.path); route != routed.end() && !route->second.empty()) {
            FakeMessagesAnswer answer = std::move(route->second.front());
            route->second.pop_front();
            return answer;
        }
        if (answers.empty()) return FakeMessagesAnswer{.status = 500, .contentType = {}};
        FakeMessagesAnswer answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    void respond(FakeMessagesAnswer answer, httplib::Response& response) {
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.pieces.empty() && !answer.closeAfter) return;
        auto pieces = std::make_shared<std::vector<std::string>>(std::move(answer.pieces));
        const std::size_t length = std::accumulate(pieces->begin(), pieces->end(), std::size_t{0},
                                                   [](std::size_t sum, const std::string& piece) { return sum + piece.size(); });
        // Shared because the provider runs after this function has returned and must keep its
        // position between calls.
        auto next = std::make_shared<std::size_t>(0);
        const auto closeAfter = answer.closeAfter;
        const bool holdLast = answer.holdLastPiece;
        // A sized provider writes exactly the bytes given, one piece per call, so each piece
        // reaches the socket on its own.
        response.set_content_provider(
            length, answer.contentType,
            [this, pieces, next, closeAfter, holdLast](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // Returning false ends the transfer although the full length was announced. With
                // pieces of 5 and 5 bytes and a cut after 7, the first call sends 5, the second 2
                // of its 5, and the client gets 7 of 10 bytes.
                if (*next >= pieces->size() || (closeAfter && offset >= *closeAfter)) return false;
                if (holdLast && *next + 1 == pieces->size() && hold()) return false;
                std::string_view piece = (*pieces)[(*next)++];
                if (closeAfter) piece = piece.substr(0, std::min(piece.size(), *closeAfter - offset));
                if (!piece.empty() && !sink.write(piece.data(), piece.size())) return false;
                return !(closeAfter && offset + piece.size() >= *closeAfter);
            });
    }
};

FakeMessagesServer::FakeMessagesServer() : state_(std::make_unique<State>()) {
    State& state = *state_;
    // Bounds how long a kept-alive connection holds a worker once the server stops.
    state.server.set_keep_alive_timeout(1);
    state.server.set_tcp_nodelay(true);
    const auto handler = [&state](const httplib::Request& request, httplib::Response& response) {
        state.respond(state.take(request), response);
    };
    state.server.Get(".*", handler);
    state.server.Post(".*", handler);
    state.port = state.server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread exists, so no joinable thread is left behind when the state is
    // destroyed.
    if (state.port <= 0) throw std::runtime_error("the fake Messages server found no free port");
    state.listener = std::thread([&state] { state.server.listen_after_bind(); });
    // The socket already accepts connections; waiting for the accept loop only makes sure that
    // stop() in the destructor finds it running.
    while (!state.server.is_running()) std::this_thread::yield();
}

// Held pieces are woken first: a worker still waiting in hold() would keep the listener from
// finishing, and join() would block.
FakeMessagesServer::~FakeMessagesServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->server.stop();
    state_->listener.join();
}

std::string FakeMessagesServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

int FakeMessagesServer::port() const { return state_->port; }

void FakeMessagesServer::enqueue(FakeMessagesAnswer answer) {
    std::lock_guard lock(state_->mutex);
    state_->answers.push_back(std::move(answer));
}

void FakeMessagesServer::enqueue(std::string_view path, FakeMessagesAnswer answer) {
    std::lock_guard lock(state_->mutex);
    state_->routed[std::string(path)].push_back(std::move(answer));
}

std::vector<FakeMessagesRequest> FakeMessagesServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int FakeMessagesServer::heldPieces() const {
    std::lock_guard lock(state_->mutex);
    return state_->holding;
}

// Frees all pieces waiting now; one that is held later needs another call.
void FakeMessagesServer::releaseHeld() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->releases;
    }
    state_->changed.notify_all();
}

}  // namespace velmo
