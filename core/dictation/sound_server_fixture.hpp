#pragma once
// A private PulseAudio server for the microphone and sound tests: `pulseaudio -n` with only a socket
// in a temporary folder and a null sink, whose monitor records what is played into the sink. Not
// ready where pulseaudio is not installed or does not start; tests then skip. Stopped by its
// destructor. `MonitorRecording` records that monitor with parec.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// What the server's null sink plays, recorded from its monitor by parec into a file of 16-bit mono
// samples for as long as the recording lives. A file, not a pipe: the recorder writes at its own
// pace and its samples can be counted while it runs, which places events of the test in it.
class MonitorRecording {
public:
    static constexpr int kRate = 44100;

    MonitorRecording(const PrivateSoundServer& server, std::filesystem::path file) : file_(std::move(file)) {
        std::vector<std::string> words{"parec",
                                       "--server=" + server.address(),
                                       "--device=" + PrivateSoundServer::monitor(),
                                       "--raw",
                                       "--format=s16le",
                                       "--rate=" + std::to_string(kRate),
                                       "--channels=1",
                                       // Small fragments, so the file keeps up with the sink.
                                       "--latency-msec=10",
                                       file_.string()};
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (::posix_spawnp(&child_, argv[0], &actions, nullptr, argv.data(), environ) != 0) child_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;
    ~MonitorRecording() { finish(); }

    // Waits until the recorder has written a tenth of a second, so that what follows is recorded.
    [[nodiscard]] bool waitUntilRecording() const {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (child_ <= 0 || ::waitpid(child_, nullptr, WNOHANG) != 0) return false;
            if (frames() >= kRate / 10) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    // The samples written so far: the position in the recording of what the sink plays now.
    [[nodiscard]] std::size_t frames() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(file_, error);
        return error ? 0 : static_cast<std::size_t>(size / sizeof(std::int16_t));
    }
    // Stops the recorder and answers everything it recorded.
    [[nodiscard]] std::vector<std::int16_t> stop() {
        finish();
        std::vector<std::int16_t> samples(frames());
        std::ifstream(file_, std::ios::binary)
            .read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
        return samples;
    }

private:
    void finish() {
        if (child_ <= 0) return;
        ::kill(child_, SIGTERM);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

    std::filesystem::path file_;
    pid_t child_ = -1;
};

}  // namespace velmo::test
