// The accounts file, as another program may have left it: a list read whole or refused with one of
// the documented errors, and every change written so that it reads back as the list it made.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/auth/file_account_registry.hpp"
#include "platform/async/async_runtime.hpp"
#include "tools/fuzz/fuzz_scratch.hpp"

namespace {

velmo::AsyncRuntime& runtime() {
    static velmo::AsyncRuntime shared(1, 1);
    return shared;
}

template <class T>
T run(asio::awaitable<T> work) {
    return velmo::blockOn(runtime().workers(), std::move(work));
}

void run(asio::awaitable<void> work) { velmo::blockOn(runtime().workers(), std::move(work)); }

std::vector<velmo::SignedInAccount> reread(const std::filesystem::path& path) {
    velmo::FileAccountRegistry fresh(path, runtime());
    return run(fresh.accounts());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = velmo::fuzz::scratchFolder() / "accounts.json";
    velmo::fuzz::writeFile(path, velmo::fuzz::text(data, size));
    velmo::FileAccountRegistry registry(path, runtime());

    std::vector<velmo::SignedInAccount> list;
    try {
        list = run(registry.accounts());
    } catch (const nlohmann::json::exception&) {
        return 0;  // not a JSON array of accounts: refused, as documented
    }

    // A change keeps every other account and writes a file that reads back as the new list.
    velmo::SignedInAccount added{.id = "fuzz-id", .email = "fuzz@example.com"};
    run(registry.save(added));
    std::vector<velmo::SignedInAccount> expected = list;
    bool replaced = false;
    for (auto& account : expected) {
        if (!replaced && account.id == added.id) {
            account = added;
            replaced = true;
        }
    }
    if (!replaced) expected.push_back(added);
    VELMO_FUZZ_EXPECT(run(registry.accounts()) == expected);
    VELMO_FUZZ_EXPECT(reread(path) == expected);

    if (!list.empty()) {
        run(registry.setAuthState(velmo::SignedInAccount::AuthState::needsReauth, list.front().id));
        run(registry.remove(list.front().id));
        std::erase_if(expected, [&](const velmo::SignedInAccount& account) { return account.id == list.front().id; });
        VELMO_FUZZ_EXPECT(reread(path) == expected);
    }
    return 0;
}
