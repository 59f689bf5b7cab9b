#pragma once
#include <memory>
#include <mutex>

#include "core/sending/signature_providing.hpp"

namespace velmo {

// A provider that forwards to one installed later, so the composer back end can be made before
// the settings that own the signatures exist. Without a provider it answers no signature and no
// read receipt. Shared by reference; safe to use from any thread.
class SignatureRelay final : public SignatureProviding {
public:
    SignatureRelay() = default;

    // Installs `provider` in place of any earlier one; a lookup already under way finishes with
    // the provider it started with.
    void use(std::shared_ptr<SignatureProviding> provider);

    using SignatureProviding::signature;
    [[nodiscard]] asio::awaitable<std::optional<std::string>> signature(
        std::string accountID, std::optional<std::string> address) override;
    [[nodiscard]] asio::awaitable<bool> requestsReadReceiptByDefault() override;

private:
    [[nodiscard]] std::shared_ptr<SignatureProviding> provider() const;

    mutable std::mutex mutex_;
    std::shared_ptr<SignatureProviding> provider_;  // guarded by mutex_, never held across an await
};

}  // namespace velmo
