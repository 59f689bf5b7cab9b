#include "platform/process/system_url_opener.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

// A descriptor this process holds open without close-on-exec, standing for a listening socket.
constexpr int kHeldDescriptor = 200;

// A stand-in for xdg-open that reports what it was given through a named pipe: its argument
// count, its first argument, and whether it inherited the held descriptor.
class ReportingProgram {
public:
    ReportingProgram() {
        const auto fifo = folder.file("report");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::ofstream(program) << "#!/bin/sh\n"
                               << "if [ -e /proc/$$/fd/" << kHeldDescriptor << " ]\n"
                               << "then held=inherited; else held=closed; fi\n"
                               << "printf '%s\\n%s\\n%s\\n' \"$#\" \"$1\" \"$held\" > '" << fifo.string() << "'\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        // Opened without blocking before the program runs; read until the program closes it.
        reader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~ReportingProgram() { ::close(reader_); }

    // What the program wrote; a time-out only guards against a program that never ran.
    std::string report() const {
        std::string text;
        pollfd waiting{reader_, POLLIN, 0};
        while (::poll(&waiting, 1, 10000) > 0) {
            char buffer[512];
            const ssize_t count = ::read(reader_, buffer, sizeof buffer);
            if (count == 0) break;
            if (count > 0) text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }

    TemporaryDirectory folder;
    std::filesystem::path program = folder.file("opener");

private:
    int reader_ = -1;
};

TEST(SystemUrlOpener, GivesTheAddressAsOneArgumentWithoutAShellAndNothingElseOfOurs) {
    ReportingProgram reporter;
    const int devNull = ::open("/dev/null", O_RDONLY);
    ASSERT_EQ(::dup2(devNull, kHeldDescriptor), kHeldDescriptor);
    ::close(devNull);
    // Text a shell would have split, expanded or run.
    const auto url = Url::parse("https://accounts.example/o/auth?a=1&b=$(id)&c='x';d*e");
    ASSERT_TRUE(url.has_value());

    SystemUrlOpener(reporter.program.string()).open(*url);

    EXPECT_EQ(reporter.report(), "1\n" + url->text() + "\nclosed\n");
    ::close(kHeldDescriptor);
}

TEST(SystemUrlOpener, OpensOnlyWebAddresses) {
    ReportingProgram reporter;
    SystemUrlOpener opener(reporter.program.string());
    for (const char* text : {"file:///etc/passwd", "mailto:ann@example.com", "javascript:alert(1)", "/relative/path",
                             "HTTP:no-host"}) {
        const auto url = Url::parse(text);
        ASSERT_TRUE(url.has_value()) << text;
        EXPECT_THROW(opener.open(*url), std::invalid_argument) << text;
    }

    opener.open(*Url::parse("HTTP://127.0.0.1:8080/"));
    EXPECT_EQ(reporter.report(), "1\nHTTP://127.0.0.1:8080/\nclosed\n");
}

TEST(SystemUrlOpener, AMissingProgramIsAnError) {
    TemporaryDirectory folder;
    EXPECT_THROW(SystemUrlOpener(folder.file("absent").string()).open(*Url::parse("https://example.com/")),
                 std::system_error);
    EXPECT_THROW(SystemUrlOpener("velmo-no-such-opener").open(*Url::parse("https://example.com/")), std::system_error);
}

}  // namespace
}  // namespace velmo
