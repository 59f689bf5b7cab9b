#include "core/sending/signature_relay.hpp"

#include <utility>

namespace velmo {

asio::awaitable<std::optional<std::string>> SignatureProviding::signature(std::string accountID) {
    co_return co_await signature(std::move(accountID), std::nullopt);
}

void SignatureRelay::use(std::shared_ptr<SignatureProviding> provider) {
    std::lock_guard lock(mutex_);
    provider_ = std::move(provider);
}

std::shared_ptr<SignatureProviding> SignatureRelay::provider() const {
    std::lock_guard lock(mutex_);
    return provider_;
}

asio::awaitable<std::optional<std::string>> SignatureRelay::signature(std::string accountID,
                                                                      std::optional<std::string> address) {
    const std::shared_ptr<SignatureProviding> provider = this->provider();
    if (!provider) co_return std::nullopt;
    co_return co_await provider->signature(std::move(accountID), std::move(address));
}

asio::awaitable<bool> SignatureRelay::requestsReadReceiptByDefault() {
    const std::shared_ptr<SignatureProviding> provider = this->provider();
    if (!provider) co_return false;
    co_return co_await provider->requestsReadReceiptByDefault();
}

}  // namespace velmo
