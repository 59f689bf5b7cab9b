// The update feed's reader and its signature check: any bytes give a feed or an UpdateError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/update/update_error.hpp"
#include "ui/update/update_feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const velmo::UpdateFeed feed = velmo::UpdateFeed::parse(bytes);
        if (const auto* newest = feed.newest()) (void)velmo::compareVersions(newest->version, "1.4");
    } catch (const velmo::UpdateError&) {
        // The one way a feed is refused.
    }
    const auto half = bytes.substr(0, size / 2);
    (void)velmo::decodeUpdatePublicKey(half);
    try {
        velmo::verifyFeedSignature(velmo::UpdatePublicKey{}, bytes, half);
    } catch (const velmo::UpdateError&) {
        // A signature that does not hold is refused this way.
    }
    return 0;
}
