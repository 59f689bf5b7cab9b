/*
 * Keeps a child process on one end of a socket pair and exchanges length-prefixed messages with it
 * over the other. The constructor starts the child, ask() sends one input and reads one answer,
 * and the destructor closes the socket and blocks until the child exits. The stream has no marker
 * to find its place by, so ask() holds the mutex over the whole exchange and reads exactly the
 * bytes announced.
 */
#include "platform/process/tool_session.hpp"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace velmo {

namespace {

void sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // A socket rather than a pipe, so that a tool that died gives EPIPE instead of SIGPIPE.
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) throw std::runtime_error("the tool stopped reading its input");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

class Reader {
public:
    explicit Reader(int socket) : socket_(socket) {}

    // Reads byte by byte so that nothing past the newline is taken: a Reader lives for one ask()
    // and could not pass surplus bytes on.
    std::string line() {
        std::string text;
        for (char c = byte(); c != '\n'; c = byte()) text += c;
        return text;
    }

    // Loops because recv may give fewer bytes than asked; a count of 0 returns without touching
    // the socket.
    std::string bytes(std::size_t count) {
        std::string text(count, '\0');
        for (std::size_t done = 0; done < count;) {
            const ssize_t got = ::recv(socket_, text.data() + done, count - done, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw std::runtime_error("the tool ended before its answer");
            done += static_cast<std::size_t>(got);
        }
        return text;
    }

private:
    char byte() { return bytes(1)[0]; }

    int socket_;
};

}  // namespace

ToolSession::ToolSession(const std::string& program, const std::vector<std::string>& arguments) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, which must not grow after this.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (child == 0) {
        // dup2 leaves close-on-exec off on the copies, so standard input and output survive the
        // exec.
        if (::dup2(ends[1], STDIN_FILENO) < 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    // With the child's end closed here, the child's exit reads as end of stream in ask().
    socket_ = ends[0];
    child_ = child;
}

ToolSession::~ToolSession() {
    // End of input ends the tool's loop.
    ::close(socket_);
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
}

ToolResult ToolSession::ask(std::string_view input) {
    std::lock_guard lock(mutex_);
    sendAll(socket_, std::to_string(input.size()) + "\n");
    sendAll(socket_, input);
    Reader reader(socket_);
    const std::string head = reader.line();
    // For "ok 3" the space is at 2, the verdict "ok" and the length 3; without a space the verdict
    // is the whole line, and the test below rejects it.
    const std::size_t space = head.find(' ');
    const std::string verdict = head.substr(0, space);
    if (space == std::string::npos || (verdict != "ok" && verdict != "failed")) {
        throw std::runtime_error("the tool answered out of turn: " + head);
    }
    ToolResult result;
    result.exitStatus = verdict == "ok" ? 0 : 1;
    result.output = reader.bytes(std::stoul(head.substr(space + 1)));
    return result;
}

std::unique_ptr<ToolSession> startPythonSession(const std::string& script, const std::vector<std::string>& arguments) {
    const auto python = pythonProgram();
    if (!python) return nullptr;
    std::vector<std::string> scriptAndArguments{script};
    scriptAndArguments.insert(scriptAndArguments.end(), arguments.begin(), arguments.end());
    return std::make_unique<ToolSession>(*python, scriptAndArguments);
}

}  // namespace velmo
