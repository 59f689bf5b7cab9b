#include "platform/keychain/keychain.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/keychain/keychain_error.hpp"
#include "platform/keychain/system_keychain.hpp"

extern char** environ;

namespace velmo {
namespace {

std::optional<std::string> programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::string candidate = directory + "/" + name;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A child process with its standard input and output on pipes and its errors in a file.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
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
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { (void)finish(); }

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
        const auto runSession = programOnPath("dbus-run-session");
        const auto keyringDaemon = programOnPath("gnome-keyring-daemon");
        if (!runSession || !keyringDaemon) {
            missing_ = "the system keyring test needs dbus-run-session and gnome-keyring-daemon "
                       "(Debian packages dbus and gnome-keyring, installed by scripts/setup)";
            return;
        }
        const auto& root = home_.path();
        for (const char* folder : {"data", "config", "cache", "runtime"}) std::filesystem::create_directory(root / folder);
        chmod((root / "runtime").c_str(), 0700);
        const char* path = std::getenv("PATH");
        const std::vector<std::string> environment = {
            "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
            "HOME=" + root.string(),
            "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_CACHE_HOME=" + (root / "cache").string(),
            "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
        };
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
            problem_ = "the private keyring session did not start: " + fileText(root / "session-errors.txt");
            return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    TemporaryDirectory home_;
    std::optional<ChildProcess> session_;
    std::string missing_;
    std::string problem_;
};

template <class K>
class KeychainContract : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (std::is_same_v<K, SystemKeychain>) {
            const PrivateKeyring& keyring = PrivateKeyring::shared();
            if (!keyring.missingPrograms().empty()) GTEST_SKIP() << keyring.missingPrograms();
            ASSERT_TRUE(keyring.problem().empty()) << keyring.problem();
        }
    }

    // Accounts are named after the test, so tests that share one keyring never meet.
    KeychainQuery query(const std::string& account, std::optional<std::string> accessGroup = std::nullopt,
                        std::string service = "velmo.contract") const {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return KeychainQuery{std::move(service), std::string(test->name()) + "/" + account, std::move(accessGroup)};
    }

    K keychain;
};

using Keychains = ::testing::Types<InMemoryKeychain, SystemKeychain>;
TYPED_TEST_SUITE(KeychainContract, Keychains);

TYPED_TEST(KeychainContract, ReadsBackTheBytesItAddedAndNothingForAMissingItem) {
    const std::string bytes("{\"a\":1}\0\xff\n", 10);
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt);
    EXPECT_EQ(this->keychain.label(this->query("ann")), std::nullopt);

    this->keychain.add(this->query("ann"), bytes, "Velmo account");

    EXPECT_EQ(this->keychain.read(this->query("ann")), bytes);
    EXPECT_EQ(this->keychain.label(this->query("ann")), "Velmo account");
}

TYPED_TEST(KeychainContract, UpdateReplacesOnlyTheDataOfAnExistingItem) {
    EXPECT_FALSE(this->keychain.update(this->query("ann"), "first"));
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt) << "an update never creates an item";

    this->keychain.add(this->query("ann"), "first", "Velmo account");
    EXPECT_TRUE(this->keychain.update(this->query("ann"), "second"));

    EXPECT_EQ(this->keychain.read(this->query("ann")), "second");
    EXPECT_EQ(this->keychain.label(this->query("ann")), "Velmo account");
}

TYPED_TEST(KeychainContract, AddReplacesTheItemOfTheSameIdentity) {
    this->keychain.add(this->query("ann"), "first", "first label");
    this->keychain.add(this->query("ann"), "second", "second label");

    EXPECT_EQ(this->keychain.read(this->query("ann")), "second");
    EXPECT_EQ(this->keychain.label(this->query("ann")), "second label");
    EXPECT_TRUE(this->keychain.remove(this->query("ann")));
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt) << "no second item was left behind";
}

TYPED_TEST(KeychainContract, RemoveDeletesTheItemAndSaysWhetherOneMatched) {
    this->keychain.add(this->query("ann"), "data", "Velmo account");

    EXPECT_TRUE(this->keychain.remove(this->query("ann")));
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt);
    EXPECT_FALSE(this->keychain.remove(this->query("ann")));
}

TYPED_TEST(KeychainContract, KeepsItemsOfOtherAccountsAndServicesApart) {
    this->keychain.add(this->query("ann"), "ann's", "Velmo account");
    this->keychain.add(this->query("bob"), "bob's", "Velmo account");
    this->keychain.add(this->query("ann", std::nullopt, "velmo.other"), "other service", "Other");

    EXPECT_TRUE(this->keychain.update(this->query("ann"), "ann's new"));
    EXPECT_FALSE(this->keychain.remove(this->query("bob", std::nullopt, "velmo.other")));

    EXPECT_EQ(this->keychain.read(this->query("ann")), "ann's new");
    EXPECT_EQ(this->keychain.read(this->query("bob")), "bob's");
    EXPECT_EQ(this->keychain.read(this->query("ann", std::nullopt, "velmo.other")), "other service");
}

TYPED_TEST(KeychainContract, AQueryWithoutAccessGroupMatchesEveryGroup) {
    this->keychain.add(this->query("ann", "group.a"), "in group a", "Velmo account");

    EXPECT_EQ(this->keychain.read(this->query("ann", "group.b")), std::nullopt);
    EXPECT_FALSE(this->keychain.update(this->query("ann", "group.b"), "changed"));
    EXPECT_EQ(this->keychain.read(this->query("ann", "group.a")), "in group a");
    EXPECT_EQ(this->keychain.read(this->query("ann")), "in group a");

    EXPECT_TRUE(this->keychain.remove(this->query("ann")));
    EXPECT_EQ(this->keychain.read(this->query("ann", "group.a")), std::nullopt);
}

// Run in a child process whose session bus address leads nowhere, since libsecret keeps the
// first bus it reached for the life of the process.
TEST(SystemKeychain, FailsAsNotAvailableWhereNoKeyringServiceRuns) {
    if (std::getenv("VELMO_KEYCHAIN_WITHOUT_SERVICE") != nullptr) {
        SystemKeychain keychain;
        const KeychainQuery query{"velmo.contract", "ann", std::nullopt};
        const auto statusOf = [](const auto& call) {
            try {
                call();
            } catch (const KeychainError& error) {
                return error.status();
            }
            return 0;
        };
        EXPECT_EQ(statusOf([&] { (void)keychain.read(query); }), KeychainError::notAvailable);
        EXPECT_EQ(statusOf([&] { keychain.add(query, "data", "Velmo account"); }), KeychainError::notAvailable);
        EXPECT_EQ(statusOf([&] { keychain.remove(query); }), KeychainError::notAvailable);
        return;
    }
    TemporaryDirectory folder;
    std::vector<std::string> environment{
        "VELMO_KEYCHAIN_WITHOUT_SERVICE=1",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder.path() / "no-bus").string(),
        "XDG_RUNTIME_DIR=" + folder.path().string(),
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        if (text.starts_with("ASAN_OPTIONS=") || text.starts_with("UBSAN_OPTIONS=") || text.starts_with("TSAN_OPTIONS=") ||
            text.starts_with("PATH=")) {
            environment.push_back(text);
        }
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ChildProcess child({std::filesystem::read_symlink("/proc/self/exe").string(),
                        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                       environment, folder.path() / "errors.txt");
    ASSERT_TRUE(child.started());
    const std::string output = child.readAll();
    EXPECT_EQ(child.finish(), 0) << output << fileText(folder.path() / "errors.txt");
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace velmo
