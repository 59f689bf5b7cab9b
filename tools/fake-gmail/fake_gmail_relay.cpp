/*
 * Forwards TCP connections from a loopback port to a target port, with one thread accepting and
 * one pump thread per connection. The listener, the set of open descriptors and the thread list
 * are shared under one mutex. unplug() closes the listener and shuts the connections down, but
 * leaves closing them to their pumps; plug() listens again on the remembered port. The destructor
 * unplugs, raises the stop flag and joins the threads.
 */
#include "tools/fake-gmail/fake_gmail_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmo {
namespace {

// How often a waiting thread of the relay looks whether it is to stop.
constexpr int kRelayGlanceMs = 20;

sockaddr_in relayAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Port 0 lets the system choose a free port, which relayPort() then reads back; plug() passes that
// number to get the same port again.
int relayListen(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("the relay has no socket");
    const int yes = 1;
    // The port is taken again after an unplug while its broken connections may linger.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address = relayAddress(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw std::runtime_error("the relay cannot listen: " + std::string(std::strerror(error)));
    }
    return fd;
}

int relayPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

struct FakeGmailRelay::State {
    int targetPort = 0;
    int port = 0;
    // Atomic because the loops read it without holding the mutex.
    std::atomic<bool> stopping = false;
    std::mutex mutex;
    int listener = -1;          // -1 while unplugged
    std::set<int> connections;  // both ends of every relayed connection
    // The accept thread and the pumps, finished ones included; they are joined in the destructor.
    std::vector<std::thread> threads;

    void acceptLoop() {
        while (!stopping) {
            int fd = -1;
            {
                std::lock_guard lock(mutex);
                // Copied so that the poll below runs without the lock and unplug() need not wait
                // for it.
                fd = listener;
            }
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kRelayGlanceMs));
                continue;
            }
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, kRelayGlanceMs) <= 0) continue;
            std::lock_guard lock(mutex);
            // The lock is then held until the pair is registered, so unplug() sees a new
            // connection either not at all or with both its ends in the set.
            if (listener != fd) continue;  // unplugged meanwhile
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in target = relayAddress(targetPort);
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
                ::close(client);
                if (server >= 0) ::close(server);
                continue;
            }
            connections.insert(client);
            connections.insert(server);
            threads.emplace_back([this, client, server] { pump(client, server); });
        }
    }

    // Copies bytes both ways until either side closes or the relay breaks the connection.
    void pump(int client, int server) {
        std::array<char, 16384> buffer{};
        std::array<pollfd, 2> ends{pollfd{client, POLLIN, 0}, pollfd{server, POLLIN, 0}};
        bool open = true;
        while (open && !stopping) {
            if (::poll(ends.data(), ends.size(), kRelayGlanceMs) <= 0) continue;
            for (std::size_t side = 0; side < ends.size() && open; ++side) {
                // A hang-up or error also sets revents; the read then reports it as zero or
                // negative and ends the pump.
                if (ends[side].revents == 0) continue;
                const ssize_t count = ::read(ends[side].fd, buffer.data(), buffer.size());
                if (count <= 0) {
                    open = false;
                    break;
                }
                const int other = ends[1 - side].fd;
                // A write may take only part of the data: of 16384 bytes read, a first write of
                // 10000 leaves 6384 to send from offset 10000.
                for (ssize_t written = 0; written < count && open;) {
                    const ssize_t step = ::write(other, buffer.data() + written, static_cast<std::size_t>(count - written));
                    if (step <= 0) open = false;
                    else written += step;
                }
            }
        }
        // Erasing and closing under one lock keeps unplug() from shutting down a descriptor number
        // that has been closed and given to something else.
        std::lock_guard lock(mutex);
        connections.erase(client);
        connections.erase(server);
        ::close(client);
        ::close(server);
    }
};

FakeGmailRelay::FakeGmailRelay(int targetPort) : state_(std::make_shared<State>()) {
    state_->targetPort = targetPort;
    state_->listener = relayListen(0);
    state_->port = relayPort(state_->listener);
    // The threads hold a plain pointer to the state, which stays valid because the destructor
    // joins them before the state is released.
    state_->threads.emplace_back([state = state_.get()] { state->acceptLoop(); });
}

FakeGmailRelay::~FakeGmailRelay() {
    unplug();
    state_->stopping = true;
    std::vector<std::thread> threads;
    for (;;) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->threads.empty()) break;
            // Moved out so that the joins run without the lock, which a pump needs for its last
            // steps. The loop then looks again for threads added in the meantime.
            threads.swap(state_->threads);
        }
        for (std::thread& thread : threads) thread.join();
        threads.clear();
    }
}

std::string FakeGmailRelay::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void FakeGmailRelay::unplug() {
    std::lock_guard lock(state_->mutex);
    // May be called repeatedly: a second call finds no listener and only shuts down connections
    // whose pumps have not yet finished.
    if (state_->listener >= 0) ::close(state_->listener);
    state_->listener = -1;
    // Broken, not closed: the pumps close them once they see it.
    for (const int fd : state_->connections) ::shutdown(fd, SHUT_RDWR);
}

void FakeGmailRelay::plug() {
    std::lock_guard lock(state_->mutex);
    // Does nothing while plugged in. If the port cannot be taken, relayListen() throws before the
    // assignment and the relay stays unplugged.
    if (state_->listener < 0) state_->listener = relayListen(state_->port);
}

}  // namespace velmo
