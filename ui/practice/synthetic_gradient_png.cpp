#include "ui/practice/synthetic_gradient_png.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include <png.h>

namespace velmo {
namespace {

struct Colour {
    double red, green, blue;
};

constexpr std::array<Colour, 5> kGradientColours = {{
    {0.78, 0.72, 0.64},
    {0.62, 0.68, 0.66},
    {0.70, 0.62, 0.58},
    {0.58, 0.62, 0.70},
    {0.74, 0.70, 0.60},
}};

// Larger pictures than this are refused rather than allocated: no inline image comes near it.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

std::uint8_t channel(double value) noexcept {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp back to the setjmp below; nothing with a destructor is made
// between the two, so the jump skips no clean-up.
bool encode(const std::vector<png_bytep>& rows, int width, int height, std::vector<std::uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    // Fixed settings, so the same picture always encodes to the same bytes.
    png_set_compression_level(png, 9);
    png_set_compression_strategy(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> syntheticGradientPNG(int width, int height, int seed) {
    if (width <= 0 || height <= 0 || seed < 0) return std::nullopt;
    if (static_cast<std::int64_t>(width) * height > kMaxPixels) return std::nullopt;
    const Colour& first = kGradientColours[static_cast<std::size_t>(seed % 5)];
    const Colour& second = kGradientColours[static_cast<std::size_t>((seed / 7 + 2) % 5)];
    try {
        // The gradient runs from (0, 0) to (width, height) with the origin at the lower left, as a
        // bitmap context draws it: the first colour at the bottom-left corner, the second at the
        // top right. Each pixel takes the colour at its centre, clamped to the end points.
        const double w = width;
        const double h = height;
        const double axis = w * w + h * h;
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int row = 0; row < height; ++row) {
            std::uint8_t* line = pixels.data() + stride * static_cast<std::size_t>(row);
            rows[static_cast<std::size_t>(row)] = line;
            const double y = h - (row + 0.5);
            for (int column = 0; column < width; ++column) {
                const double x = column + 0.5;
                const double t = std::clamp((x * w + y * h) / axis, 0.0, 1.0);
                std::uint8_t* pixel = line + static_cast<std::size_t>(column) * 4;
                pixel[0] = channel(first.red + t * (second.red - first.red));
                pixel[1] = channel(first.green + t * (second.green - first.green));
                pixel[2] = channel(first.blue + t * (second.blue - first.blue));
                pixel[3] = 255;
            }
        }
        std::vector<std::uint8_t> out;
        if (!encode(rows, width, height, out)) return std::nullopt;
        return out;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> syntheticInlineImagePNG(std::string_view contentID) {
    if (contentID.starts_with("hero")) return syntheticGradientPNG(1200, 480, utf8ByteSum(contentID));
    if (contentID.starts_with("logo")) return syntheticGradientPNG(240, 80, utf8ByteSum(contentID));
    return syntheticGradientPNG(400, 400, utf8ByteSum(contentID));
}

int utf8ByteSum(std::string_view text) noexcept {
    unsigned sum = 0;
    for (const char c : text) sum += static_cast<unsigned char>(c);
    return static_cast<int>(sum & static_cast<unsigned>(std::numeric_limits<int>::max()));
}

}  // namespace velmo
