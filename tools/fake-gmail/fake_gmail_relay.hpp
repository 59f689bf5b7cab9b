#pragma once
#include <memory>
#include <string>

namespace velmo {

// A loopback TCP relay in front of a server on 127.0.0.1, which a test can unplug: then every
// connection to it is refused and every open one broken, as when the network is gone, until it
// is plugged in again on the same port. Clients that must lose Gmail talk to the fake through it.
class FakeGmailRelay {
public:
    explicit FakeGmailRelay(int targetPort);
    ~FakeGmailRelay();
    FakeGmailRelay(const FakeGmailRelay&) = delete;
    FakeGmailRelay& operator=(const FakeGmailRelay&) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    [[nodiscard]] std::string baseUrl() const;
    // Any thread.
    void unplug();
    void plug();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velmo
