#pragma once
// An HTTPS server on 127.0.0.1 with a fresh self-signed certificate, answering GET requests for the
// files put into it (an update feed, its signature, archives) and 404 for anything else.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmo {

class FakeUpdateFeedServer {
public:
    FakeUpdateFeedServer();
    ~FakeUpdateFeedServer();
    FakeUpdateFeedServer(const FakeUpdateFeedServer&) = delete;
    FakeUpdateFeedServer& operator=(const FakeUpdateFeedServer&) = delete;

    // Serves `body` at `path` ("/feed.json") from now on, replacing what was there.
    void put(const std::string& path, std::string body);
    // "https://127.0.0.1:<port>" + path.
    [[nodiscard]] std::string url(const std::string& path) const;
    // The certificate a client must trust to reach this server, and no other.
    [[nodiscard]] const std::string& certificatePem() const;
    // The paths asked for, in order.
    [[nodiscard]] std::vector<std::string> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmo
