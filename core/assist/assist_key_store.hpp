#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmo {

// A failure of a writing-help key store. what() names the case for the log; it never holds the
// text that was to be stored.
class AssistKeyStoreError : public std::runtime_error {
public:
    enum class Case : std::uint8_t {
        keychain,    // a keyring call failed with status()
        invalidKey,  // the text to store is blank or holds a character that may not be stored
    };

    [[nodiscard]] static AssistKeyStoreError keychain(std::int32_t status);
    [[nodiscard]] static AssistKeyStoreError invalidKey();

    [[nodiscard]] Case which() const noexcept { return which_; }
    // The keyring's status code of a keychain failure, 0 for invalidKey.
    [[nodiscard]] std::int32_t status() const noexcept { return status_; }

    bool operator==(const AssistKeyStoreError& other) const noexcept {
        return which_ == other.which_ && status_ == other.status_;
    }

private:
    AssistKeyStoreError(Case which, std::int32_t status);

    Case which_;
    std::int32_t status_;
};

// The one secret text of the writing help: the user's own API key or the relay's install token.
// Both implementations check what is written the same way (validatedAssistKey).
class AssistKeyStore {
public:
    virtual ~AssistKeyStore() = default;

    // The stored text exactly as stored, or nothing when there is none.
    [[nodiscard]] virtual std::optional<std::string> read() = 0;
    // Stores the validated text in place of any stored one; throws invalidKey and keeps the
    // stored one when it does not validate.
    virtual void write(std::string_view key) = 0;
    // Removes the stored text; removing none is no error.
    virtual void remove() = 0;
};

// The text trimmed of white space and line breaks at both ends, when what is left is not empty
// and holds only printable ASCII without the space (U+0021 to U+007E); a key with a space or a
// non-ASCII letter inside is refused, not cleaned.
[[nodiscard]] std::optional<std::string> validatedAssistKey(std::string_view key);

}  // namespace velmo
