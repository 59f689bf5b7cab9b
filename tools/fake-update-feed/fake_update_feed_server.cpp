/*
 * Answers HTTPS GET requests on a loopback port from bodies held in memory and records each path
 * asked for. The handler runs on the server's side while put() and requests() run on the caller's,
 * so the bodies and the recorded paths share one mutex. The constructor returns only once the
 * server is running, so url() works at once, and the destructor stops it before the state is
 * freed.
 */
#include "tools/fake-update-feed/fake_update_feed_server.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "tools/fake-gmail/self_signed_server.hpp"

namespace velmo {

struct FakeUpdateFeedServer::State {
    SelfSigned tls;
    int port = 0;
    std::thread thread;
    mutable std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> requests;
};

FakeUpdateFeedServer::FakeUpdateFeedServer() : state_(std::make_unique<State>()) {
    state_->tls = selfSignedServer();
    State* state = state_.get();
    state->tls.server->Get(".*", [state](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(state->mutex);
        // Recorded before the lookup, so a path answered with 404 is listed too.
        state->requests.push_back(request.path);
        const auto found = state->files.find(request.path);
        if (found == state->files.end()) {
            response.status = 404;
            return;
        }
        response.set_content(found->second, "application/octet-stream");
    });
    state->port = state->tls.server->bind_to_any_port("127.0.0.1");
    if (state->port <= 0) throw std::runtime_error("the update feed server found no port");
    state->thread = std::thread([state] { state->tls.server->listen_after_bind(); });
    while (!state->tls.server->is_running()) std::this_thread::yield();
}

FakeUpdateFeedServer::~FakeUpdateFeedServer() {
    // Stopping comes first: the thread sits in listen_after_bind() until then, and join() would
    // wait forever.
    state_->tls.server->stop();
    if (state_->thread.joinable()) state_->thread.join();
}

void FakeUpdateFeedServer::put(const std::string& path, std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->files[path] = std::move(body);
}

std::string FakeUpdateFeedServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(state_->port) + path;
}

const std::string& FakeUpdateFeedServer::certificatePem() const { return state_->tls.certificatePem; }

std::vector<std::string> FakeUpdateFeedServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

}  // namespace velmo
