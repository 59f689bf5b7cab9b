#include "app/renderer/renderer_environment.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

// A listening Unix socket at `path`, as an X server leaves in its socket folder.
class BoundSocket {
public:
    explicit BoundSocket(const std::filesystem::path& path) : descriptor_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        bound_ = bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket() { close(descriptor_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    [[nodiscard]] bool bound() const noexcept { return bound_; }

private:
    int descriptor_;
    bool bound_ = false;
};

// The sandboxed web process reaches an X server only through the socket file of its display.
TEST(RendererEnvironment, TheSandboxReachesAnXServerThroughItsSocketFileAlone) {
    const TemporaryDirectory folder;
    const BoundSocket server(folder.file("X3"));
    ASSERT_TRUE(server.bound());
    std::ofstream(folder.file("X4")) << "not a socket";
    const struct {
        const char* display;
        bool reaches;
    } cases[] = {
        {":3", true},
        {":3.0", true},
        {":4", false},  // a plain file there
        {":5", false},  // gone
        {":", true},    // names no server: not judged here
        {":x", true},
        {"localhost:10.0", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(RendererEnvironment::sandboxReachesX11(c.display, folder.path()), c.reaches);
    }
}

}  // namespace
}  // namespace velmo
