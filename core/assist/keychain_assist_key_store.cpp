/*
 * Reads, writes and removes one keyring item, addressed by the same service, account and access
 * group in every call. Each keyring call runs inside one wrapper that logs a keyring failure and
 * throws the key store's own error with the status kept. Key validation and the UTF-8 check happen
 * outside that wrapper, so their outcomes are not logged as keyring failures.
 */
#include "core/assist/keychain_assist_key_store.hpp"

#include <utility>

#include "core/assist/detail/assist_log.hpp"
#include "platform/keychain/keychain.hpp"
#include "platform/keychain/keychain_error.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// What the desktop's keyring manager shows for the item.
constexpr std::string_view kAssistKeyItemLabel = "Velmo writing help";

// The keyring's own words go to the log, never the item's data; the caller gets the status.
template <class Call>
auto withAssistKeychain(const char* operation, Call&& call) {
    // Only KeychainError is translated; any other exception passes through unchanged.
    try {
        return call();
    } catch (const KeychainError& error) {
        detail::assistLog().error("Keyring %{public}s of the writing-help key failed: status %d, %{public}s", operation,
                     error.status(), error.detail());
        throw AssistKeyStoreError::keychain(error.status());
    }
}

}  // namespace

// Keeps a pointer to the keychain without owning it, so the keychain must outlive this store.
KeychainAssistKeyStore::KeychainAssistKeyStore(Keychain& keychain, std::string service, std::string account,
                                               std::optional<std::string> accessGroup)
    : keychain_(&keychain), service_(std::move(service)), account_(std::move(account)), accessGroup_(std::move(accessGroup)) {}

std::optional<std::string> KeychainAssistKeyStore::read() {
    auto data = withAssistKeychain("read", [&] { return keychain_->read(KeychainQuery{service_, account_, accessGroup_}); });
    if (!data || !isValidUTF8(*data)) return std::nullopt;
    return data;
}

void KeychainAssistKeyStore::write(std::string_view key) {
    const auto validated = validatedAssistKey(key);
    if (!validated) throw AssistKeyStoreError::invalidKey();
    const KeychainQuery query{service_, account_, accessGroup_};
    withAssistKeychain("write", [&] {
        // The label is given only when an item is added; an update passes just the data. A failure
        // in either step is logged as a write.
        if (!keychain_->update(query, *validated)) keychain_->add(query, *validated, kAssistKeyItemLabel);
    });
}

void KeychainAssistKeyStore::remove() {
    withAssistKeychain("removal", [&] { (void)keychain_->remove(KeychainQuery{service_, account_, accessGroup_}); });
}

}  // namespace velmo
