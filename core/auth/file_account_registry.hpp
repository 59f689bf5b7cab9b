#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/auth/account_registry.hpp"
#include "platform/files/private_file.hpp"

namespace velmo {

class AsyncRuntime;

// The registry as a JSON file: an array of accounts, pretty-printed with sorted keys, readable by
// its owner alone (0600, set before the first byte is written). The file is read once, on first
// use; changes made to it by anyone else afterwards are not seen. Every change is written to a
// temporary file in the same folder and renamed over the old one, so a reader never meets half a
// list. The application keeps its accounts in the database; this registry is for the tools that
// still use the file.
class FileAccountRegistry final : public AccountRegistry {
public:
    // File work runs on the runtime's blocking pool.
    explicit FileAccountRegistry(std::filesystem::path fileURL);
    FileAccountRegistry(std::filesystem::path fileURL, AsyncRuntime& runtime);
    FileAccountRegistry(const FileAccountRegistry&) = delete;
    FileAccountRegistry& operator=(const FileAccountRegistry&) = delete;

    // "$XDG_DATA_HOME/velmo/accounts.json" ("~/.local/share" when XDG_DATA_HOME is unset or not an
    // absolute path). The data folder is created when missing; "velmo" is left to the first write.
    // Throws std::filesystem::filesystem_error when the data folder cannot be made, and
    // std::runtime_error when neither variable names a folder.
    [[nodiscard]] static std::filesystem::path defaultFileURL();

    [[nodiscard]] const std::filesystem::path& fileURL() const noexcept { return fileURL_; }

    // A missing file is an empty list; an unreadable file or one that is not a JSON array of
    // accounts throws (std::filesystem::filesystem_error, nlohmann's error) and is tried again by
    // the next call.
    asio::awaitable<std::vector<SignedInAccount>> accounts() override;
    // The three changes write the whole list; a failed write keeps the list as it was before.
    asio::awaitable<void> save(SignedInAccount account) override;
    asio::awaitable<void> setAuthState(SignedInAccount::AuthState state, std::string accountID) override;
    // Writes even when nothing matched.
    asio::awaitable<void> remove(std::string accountID) override;

private:
    std::vector<SignedInAccount>& loadLocked();
    void writeLocked(std::vector<SignedInAccount> list);

    std::filesystem::path fileURL_;
    ReplacedFiles files_;  // a list a killed run was writing is cleared as the registry opens
    AsyncRuntime* runtime_;
    std::mutex mutex_;
    std::optional<std::vector<SignedInAccount>> cache_;
};

}  // namespace velmo
