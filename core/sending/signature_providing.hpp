#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace velmo {

// Where the composer's signatures and read-receipt default come from; the interface layer
// decides, the composer back end only asks. Implementations never fail.
class SignatureProviding {
public:
    virtual ~SignatureProviding() = default;

    // The signature for mail from `address` of the account; without an address, the account's.
    [[nodiscard]] virtual asio::awaitable<std::optional<std::string>> signature(
        std::string accountID, std::optional<std::string> address) = 0;
    // Whether new mail asks for a read receipt unless the user says otherwise.
    [[nodiscard]] virtual asio::awaitable<bool> requestsReadReceiptByDefault() = 0;

    // The account's signature, whatever the sending address.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> signature(std::string accountID);

protected:
    SignatureProviding() = default;
    SignatureProviding(const SignatureProviding&) = default;
    SignatureProviding& operator=(const SignatureProviding&) = default;
};

}  // namespace velmo
