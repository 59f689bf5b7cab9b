#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The private scheme a page's inline images are requested under, and which the content rule
// lists let through.
inline constexpr std::string_view kInlineImageScheme = "velmo-cid";

// The bytes of one inline part of a message, as a page's "velmo-cid" request receives them.
struct InlineImage {
    std::vector<std::uint8_t> data;

    bool operator==(const InlineImage&) const = default;
};

// Where the inline-image scheme gets a page's pictures. `messageID` is the RenderMessage id of the
// message the request belongs to. Implementations may be asked from any task, several at once.
class InlineImageProviding {
public:
    virtual ~InlineImageProviding() = default;
    virtual asio::awaitable<std::optional<InlineImage>> image(std::string messageID, std::string contentID) = 0;
};

// The private scheme an allowed message's web images are requested under: the page names
// "velmo-remote:" followed by the https address, and the application fetches it itself.
inline constexpr std::string_view kRemoteImageScheme = "velmo-remote";

// Where the remote-image scheme gets an allowed web image: the bytes at the https `url`, or
// nothing when it may not or cannot be fetched. Asked from any task, several at once.
class RemoteImageProviding {
public:
    virtual ~RemoteImageProviding() = default;
    virtual asio::awaitable<std::optional<InlineImage>> image(std::string url) = 0;
};

}  // namespace velmo
