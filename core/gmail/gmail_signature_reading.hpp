#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace velmo {

// Reads an account's signature from its Gmail settings, for the settings to import.
class GmailSignatureReading {
public:
    virtual ~GmailSignatureReading() = default;

    // The plain-text signature, or none when no identity has one; fails as the Gmail call does.
    [[nodiscard]] virtual asio::awaitable<std::optional<std::string>> signature() = 0;

protected:
    GmailSignatureReading() = default;
    GmailSignatureReading(const GmailSignatureReading&) = default;
    GmailSignatureReading& operator=(const GmailSignatureReading&) = default;
};

}  // namespace velmo
