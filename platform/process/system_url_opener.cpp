/*
 * Checks that an address is http or https with a host, spawns the opener program with it and
 * returns once the program has started. FileActions describes the descriptors the child gets and
 * lives until the spawn call has used them. A detached thread then collects the child's exit
 * status.
 */
#include "platform/process/system_url_opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace velmo {
namespace {

bool isWebAddress(const Url& url) {
    // "HTTP:no-host" has a scheme but no host, so it is turned down here.
    if (!url.scheme() || !url.percentEncodedHost() || url.percentEncodedHost()->empty()) return false;
    std::string scheme = *url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

class FileActions {
public:
    FileActions() {
        if (const int error = ::posix_spawn_file_actions_init(&actions_); error != 0) fail(error);
        // The destructor does not run when the constructor throws, so each failure after init
        // destroys the actions itself.
        if (const int error = ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            error != 0) {
            ::posix_spawn_file_actions_destroy(&actions_);
            fail(error);
        }
        // Closes descriptors 3 and up in the child, even those without close-on-exec.
        if (const int error = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1); error != 0) {
            ::posix_spawn_file_actions_destroy(&actions_);
            fail(error);
        }
    }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    [[nodiscard]] const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

private:
    [[noreturn]] static void fail(int error) {
        throw std::system_error(error, std::generic_category(), "preparing the browser's start");
    }
    posix_spawn_file_actions_t actions_{};
};

}  // namespace

SystemUrlOpener::SystemUrlOpener(std::string program) : program_(std::move(program)) {}

void SystemUrlOpener::open(const Url& url) {
    if (!isWebAddress(url)) throw std::invalid_argument("Only http and https addresses are opened in the browser.");
    const FileActions actions;
    // argv takes pointers to mutable characters, hence local copies of both texts.
    std::string program = program_;
    std::string address = url.text();
    char* const argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    const int error = program.find('/') == std::string::npos
                          ? ::posix_spawnp(&child, program.c_str(), actions.get(), nullptr, argv, environ)
                          : ::posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv, environ);
    if (error != 0) throw std::system_error(error, std::generic_category(), "starting " + program_);
    // Without a wait the ended child would stay a zombie. The thread captures only the pid, so it
    // may outlive this opener.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace velmo
