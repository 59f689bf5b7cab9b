#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/assist/assist_key_store.hpp"

namespace velmo {

class Keychain;

// The writing help's key in the keyring: one item of a service and an account (and an access
// group when given). New items go to the keyring's default collection, which the desktop
// session unlocks and locks and which never leaves this computer. Keeps no state of its own:
// the keyring serialises its calls.
class KeychainAssistKeyStore final : public AssistKeyStore {
public:
    static constexpr std::string_view service = "Velmo.Assist";
    static constexpr std::string_view apiKeyAccount = "anthropic-api-key";

    KeychainAssistKeyStore(Keychain& keychain, std::string service, std::string account,
                           std::optional<std::string> accessGroup = std::nullopt);

    // Nothing as well for an item whose bytes are not UTF-8. A keyring failure throws keychain
    // with its status.
    [[nodiscard]] std::optional<std::string> read() override;
    // Updates the data of an existing item, else adds one.
    void write(std::string_view key) override;
    void remove() override;

private:
    Keychain* keychain_;
    std::string service_;
    std::string account_;
    std::optional<std::string> accessGroup_;
};

}  // namespace velmo
