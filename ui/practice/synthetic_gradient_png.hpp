#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo {

// A soft two-colour diagonal gradient as PNG bytes: the stand-in picture of practice inline images
// and invented image attachments. The seed picks the colours; the same arguments always give the
// same bytes. None when the size is not drawable or the encoder fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> syntheticGradientPNG(int width, int height, int seed);

// The picture an inline image shows, sized by its role: a content id beginning with "hero" is a
// 1200 × 480 banner, "logo" a 240 × 80 logo, anything else 400 × 400; the id's bytes pick the colours.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> syntheticInlineImagePNG(std::string_view contentID);

// The sum of the text's UTF-8 byte values from 0, wrapping within the non-negative ints.
[[nodiscard]] int utf8ByteSum(std::string_view text) noexcept;

}  // namespace velmo
