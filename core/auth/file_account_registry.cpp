#include "core/auth/file_account_registry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/auth/detail/account_list.hpp"
#include "platform/files/private_file.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

// The whole file, or nothing when there is none.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail("cannot open the account list", path, errno);
    }
    std::string text;
    char buffer[4096];
    while (true) {
        const auto count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(descriptor);
            fail("cannot read the account list", path, error);
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

FileAccountRegistry::FileAccountRegistry(std::filesystem::path fileURL)
    : FileAccountRegistry(std::move(fileURL), AsyncRuntime::shared()) {}

FileAccountRegistry::FileAccountRegistry(std::filesystem::path fileURL, AsyncRuntime& runtime)
    : fileURL_(std::move(fileURL)), files_(ReplacedFiles::ofFile(fileURL_)), runtime_(&runtime) {}

std::filesystem::path FileAccountRegistry::defaultFileURL() {
    // The XDG base directory rules: a relative XDG_DATA_HOME is invalid and ignored.
    std::filesystem::path dataHome;
    if (auto configured = absoluteVariable("XDG_DATA_HOME")) {
        dataHome = std::move(*configured);
    } else if (auto home = absoluteVariable("HOME")) {
        dataHome = *home / ".local" / "share";
    } else {
        throw std::runtime_error("neither XDG_DATA_HOME nor HOME names a folder");
    }
    std::filesystem::create_directories(dataHome);
    return dataHome / "velmo" / "accounts.json";
}

std::vector<SignedInAccount>& FileAccountRegistry::loadLocked() {
    if (cache_) return *cache_;
    std::vector<SignedInAccount> list;
    if (const auto text = readWholeFile(fileURL_)) {
        list = nlohmann::json::parse(*text).get<std::vector<SignedInAccount>>();
    }
    cache_ = std::move(list);
    return *cache_;
}

void FileAccountRegistry::writeLocked(std::vector<SignedInAccount> list) {
    const auto folder = fileURL_.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    // nlohmann's objects keep their keys sorted.
    const std::string text = nlohmann::json(list).dump(2);
    files_.replace(fileURL_.filename(), text);
    cache_ = std::move(list);
}

asio::awaitable<std::vector<SignedInAccount>> FileAccountRegistry::accounts() {
    auto work = [this] {
        std::lock_guard lock(mutex_);
        return loadLocked();
    };
    co_return co_await runtime_->runBlocking(std::move(work));
}

asio::awaitable<void> FileAccountRegistry::save(SignedInAccount account) {
    auto work = [this, account = std::move(account)]() mutable {
        std::lock_guard lock(mutex_);
        auto list = loadLocked();
        detail::saveAccount(list, std::move(account));
        writeLocked(std::move(list));
    };
    co_await runtime_->runBlocking(std::move(work));
}

asio::awaitable<void> FileAccountRegistry::setAuthState(SignedInAccount::AuthState state, std::string accountID) {
    auto work = [this, state, accountID = std::move(accountID)] {
        std::lock_guard lock(mutex_);
        auto list = loadLocked();
        detail::setAuthState(list, state, accountID);
        writeLocked(std::move(list));
    };
    co_await runtime_->runBlocking(std::move(work));
}

asio::awaitable<void> FileAccountRegistry::remove(std::string accountID) {
    auto work = [this, accountID = std::move(accountID)] {
        std::lock_guard lock(mutex_);
        auto list = loadLocked();
        detail::removeAccount(list, accountID);
        writeLocked(std::move(list));
    };
    co_await runtime_->runBlocking(std::move(work));
}

}  // namespace velmo
