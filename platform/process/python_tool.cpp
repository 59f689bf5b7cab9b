#include "platform/process/python_tool.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/files/temporary_directory.hpp"

namespace velmo {

std::optional<std::string> pythonProgram() {
    // The system's interpreter starts in a fraction of the time a version manager's shim takes.
    if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
    if (std::system("command -v python3 >/dev/null 2>&1") == 0) return "python3";
    return std::nullopt;
}

std::optional<ToolResult> runPythonTool(const std::string& script, const std::vector<std::string>& arguments,
                                        std::string_view input) {
    const auto python = pythonProgram();
    if (!python) return std::nullopt;
    std::vector<std::string> scriptAndArguments{script};
    scriptAndArguments.insert(scriptAndArguments.end(), arguments.begin(), arguments.end());
    return runTool(*python, scriptAndArguments, input);
}

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments, std::string_view input) {
    // The input goes through a file so that a large output can never block a large input.
    TemporaryDirectory directory;
    const auto inputPath = directory.file("input").string();
    {
        FILE* file = std::fopen(inputPath.c_str(), "wb");
        if (file == nullptr) throw std::system_error(errno, std::generic_category(), "writing the tool's input");
        const bool written = std::fwrite(input.data(), 1, input.size(), file) == input.size();
        std::fclose(file);
        if (!written) throw std::system_error(EIO, std::generic_category(), "writing the tool's input");
    }

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        const int in = ::open(inputPath.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(pipeEnds[1], STDOUT_FILENO) < 0) ::_exit(127);
        ::close(pipeEnds[0]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ToolResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) result.output.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR) break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace velmo
