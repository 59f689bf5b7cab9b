#pragma once
#include <asio/awaitable.hpp>

#include <memory>

namespace velmo {

class SignatureProviding;

// A source whose composer signs mail: the app hands it the provider of send-as signatures.
class SignatureConsuming {
public:
    virtual ~SignatureConsuming() = default;

    // From now on every signature the composer reads comes from this provider.
    virtual asio::awaitable<void> useSignatures(std::shared_ptr<SignatureProviding> provider) = 0;
};

}  // namespace velmo
