#pragma once
// A private PulseAudio server for the microphone tests: `pulseaudio -n` with only a socket in a
// temporary folder and a null sink, whose monitor records what is played into the sink. Not ready
// where pulseaudio is not installed or does not start; tests then skip. Stopped by its destructor.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/temporary_directory.hpp"

extern char** environ;

namespace velmo::test {

class PrivateSoundServer {
public:
    static constexpr const char* kSink = "velmo_test";

    PrivateSoundServer() {
        const auto home = folder_.path().string();
        std::vector<std::string> words{"pulseaudio",
                                       "-n",
                                       "--daemonize=no",
                                       "--exit-idle-time=-1",
                                       "--log-level=error",
                                       "-L",
                                       "module-native-protocol-unix socket=" + socket().string() + " auth-anonymous=1",
                                       "-L",
                                       std::string("module-null-sink sink_name=") + kSink};
        std::vector<std::string> environment{"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home,
                                             "PATH=/usr/bin:/bin"};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawnp(&child_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
            child_ = -1;
            return;
        }
        // The server makes its socket once its modules are loaded.
        for (int attempt = 0; attempt < 100 && !ready(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer() {
        if (child_ <= 0) return;
        ::kill(child_, SIGTERM);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }

    [[nodiscard]] bool ready() const {
        return child_ > 0 && std::filesystem::exists(socket()) && ::waitpid(child_, nullptr, WNOHANG) == 0;
    }
    [[nodiscard]] std::filesystem::path socket() const { return folder_.path() / "native"; }
    // libpulse's address of the server.
    [[nodiscard]] std::string address() const { return "unix:" + socket().string(); }
    // The source that records what is played into the sink.
    [[nodiscard]] static std::string monitor() { return std::string(kSink) + ".monitor"; }

private:
    TemporaryDirectory folder_;
    pid_t child_ = -1;
};

}  // namespace velmo::test
