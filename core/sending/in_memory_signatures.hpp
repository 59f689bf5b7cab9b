#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/sending/signature_providing.hpp"

namespace velmo {

// Signatures held in memory, per account and per sending address; addresses are compared
// lower-cased. Safe to use from any thread.
class InMemorySignatures final : public SignatureProviding {
public:
    // Address keys are lower-cased; of keys that differ only in case, the first is kept.
    explicit InMemorySignatures(std::map<std::string, std::string> signatures = {},
                                const std::map<std::string, std::string>& addresses = {});

    // Sets the account's signature; none removes it.
    void setForAccount(std::optional<std::string> signature, const std::string& accountID);
    // Sets the signature of a sending address; none removes it.
    void setForAddress(std::optional<std::string> signature, const std::string& address);
    void setRequestsReadReceipt(bool requests);

    using SignatureProviding::signature;
    // The address's signature when it has one, else the account's.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> signature(
        std::string accountID, std::optional<std::string> address) override;
    [[nodiscard]] asio::awaitable<bool> requestsReadReceiptByDefault() override;

private:
    [[nodiscard]] std::optional<std::string> lookup(const std::string& accountID,
                                                    const std::optional<std::string>& address) const;
    [[nodiscard]] bool asksForReadReceipt() const;

    // Each guarded by its own mutex, held only for one map access or copy.
    mutable std::mutex signaturesMutex_;
    std::map<std::string, std::string> signatures_;
    mutable std::mutex addressMutex_;
    std::map<std::string, std::string> addressSignatures_;
    mutable std::mutex receiptMutex_;
    bool asksForReadReceipt_ = false;
};

}  // namespace velmo
