#pragma once
// Included only by tests: a private keyring on a session bus of the test's own, and the child
// processes the keyring tests start (the session, the keyring's own command-line tool).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/temporary_directory.hpp"

namespace velmo {

inline std::optional<std::string> keyringProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::string candidate = directory + "/" + name;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

inline std::string keyringFileText(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A child process with its standard input and output on pipes and its errors in a file.
class KeyringChildProcess {
public:
    KeyringChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const std::filesystem::path& errorFile) {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const int result = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
        if (result != 0) pid_ = -1;
    }
    KeyringChildProcess(const KeyringChildProcess&) = delete;
    KeyringChildProcess& operator=(const KeyringChildProcess&) = delete;
    ~KeyringChildProcess() { (void)finish(); }

    [[nodiscard]] bool started() const noexcept { return pid_ > 0; }

    // The child's output up to the first line break (without it), or up to its end; gives up
    // after a minute without output.
    std::string readLine() { return readUntil('\n'); }
    std::string readAll() { return readUntil(std::nullopt); }

    // Closes the child's input and waits for it; its exit status, or -1.
    int finish() {
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
        input_ = output_ = -1;
        if (pid_ <= 0) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string readUntil(std::optional<char> end) {
        std::string text;
        char byte = 0;
        pollfd ready{output_, POLLIN, 0};
        while (poll(&ready, 1, 60'000) == 1 && read(output_, &byte, 1) == 1 && byte != end) text.push_back(byte);
        return text;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// A session bus of our own with gnome-keyring-daemon on it, its login keyring unlocked, and
// every file it writes in a temporary home: the tests never see the desktop's real keyring.
// One per test process, since libsecret keeps its first bus connection; it ends with the
// process, when its input closes.
class PrivateKeyring {
public:
    static PrivateKeyring& shared() {
        static PrivateKeyring keyring;
        return keyring;
    }

    [[nodiscard]] const std::string& missingPrograms() const noexcept { return missing_; }
    [[nodiscard]] const std::string& problem() const noexcept { return problem_; }

private:
    PrivateKeyring() {
        const auto runSession = keyringProgramOnPath("dbus-run-session");
        const auto keyringDaemon = keyringProgramOnPath("gnome-keyring-daemon");
        if (!runSession || !keyringDaemon) {
            missing_ = "the system keyring test needs dbus-run-session and gnome-keyring-daemon "
                       "(Debian packages dbus and gnome-keyring, installed by scripts/setup)";
            return;
        }
        const auto& root = home_.path();
        for (const char* folder : {"data", "config", "cache", "runtime"}) std::filesystem::create_directory(root / folder);
        chmod((root / "runtime").c_str(), 0700);
        const char* path = std::getenv("PATH");
        std::vector<std::string> environment = {
            "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
            "HOME=" + root.string(),
            "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_CACHE_HOME=" + (root / "cache").string(),
            "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
        };
        // The test run's marker (.ci/run), by which whatever outlives the run is found.
        if (const char* mark = std::getenv("VELMO_RUN_MARK")) environment.push_back(std::string("VELMO_RUN_MARK=") + mark);
        // A login keyring made with a password starts unlocked; with an empty one the daemon
        // would ask for it through a prompt, which has no display here.
        const std::string script =
            "printf %s velmo-test | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null || exit 1\n"
            "printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"\n"
            "read -r _ || true\n";
        session_.emplace(std::vector<std::string>{*runSession, "--", "sh", "-c", script}, environment,
                         root / "session-errors.txt");
        const std::string address = session_->started() ? session_->readLine() : std::string();
        if (address.empty()) {
            session_->finish();
            problem_ = "the private keyring session did not start: " + keyringFileText(root / "session-errors.txt");
            return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    TemporaryDirectory home_;
    std::optional<KeyringChildProcess> session_;
    std::string missing_;
    std::string problem_;
};

}  // namespace velmo
