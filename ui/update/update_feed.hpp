#pragma once
// The signed update feed: a JSON object {"serial": N, "items": [...]}, each item with "version"
// (dotted numbers, compared part by part), "displayVersion", "url" (https only), "length" (bytes)
// and "sha256" (64 hexadecimal digits) of a .tar.xz archive. Beside it at the feed's address plus
// ".sig" lies the base64 of a detached Ed25519 signature of the feed's exact bytes, checked before
// a single byte of the feed is parsed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct UpdateFeedItem {
    std::string version;
    std::string displayVersion;
    std::string url;
    std::uint64_t length = 0;
    std::string sha256;  // lower-case hexadecimal
    bool operator==(const UpdateFeedItem&) const = default;
};

struct UpdateFeed {
    std::int64_t serial = 0;
    std::vector<UpdateFeedItem> items{};

    // The largest archive a feed may name.
    static constexpr std::uint64_t kLongestArchive = 1ULL << 30;

    // Throws UpdateError (feedUnreadable) for anything but a well-formed feed.
    [[nodiscard]] static UpdateFeed parse(std::string_view json);
    // The item of the highest version; none for an empty feed.
    [[nodiscard]] const UpdateFeedItem* newest() const;
};

// Dotted versions compared part by part, a missing part counting as 0 ("1.4" == "1.4.0"):
// negative, 0 or positive. Parts that are not numbers count as 0.
[[nodiscard]] int compareVersions(std::string_view one, std::string_view other);
// Only digits between single dots, as "1.4.2": safe as a folder name, too.
[[nodiscard]] bool isDottedVersion(std::string_view version);

using UpdatePublicKey = std::array<std::uint8_t, 32>;
// The base64 of a raw Ed25519 public key, blanks around it ignored; none unless it is 32 bytes.
[[nodiscard]] std::optional<UpdatePublicKey> decodeUpdatePublicKey(std::string_view base64);
// Throws UpdateError (signatureInvalid) unless `signatureText` (base64, blanks around it ignored)
// is a valid signature of `feed` under `key`.
void verifyFeedSignature(const UpdatePublicKey& key, std::string_view feed, std::string_view signatureText);

}  // namespace velmo
