#pragma once
#include <asio/any_io_executor.hpp>

#include <memory>

#include "core/sending/signature_providing.hpp"

namespace velmo {

class SettingsModel;

// The mail back end's signatures and read-receipt default, read from the settings at every call,
// so an edited signature applies to the next mail. Callable from any thread: each call hops to
// the model's main executor, reads there and resumes the caller on its own executor, never
// blocking it. Keeps the model weakly; once it is gone there is no signature and no receipt.
class SettingsSignatures final : public SignatureProviding {
public:
    explicit SettingsSignatures(const std::shared_ptr<SettingsModel>& settings);

    using SignatureProviding::signature;
    // None for an account the settings do not list, and for a blank signature; a signature is
    // given exactly as stored, untrimmed.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> signature(
        std::string accountID, std::optional<std::string> address) override;
    [[nodiscard]] asio::awaitable<bool> requestsReadReceiptByDefault() override;

private:
    std::weak_ptr<SettingsModel> settings_;
    asio::any_io_executor main_;
};

}  // namespace velmo
