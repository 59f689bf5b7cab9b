#pragma once
// Pictures compared with golden PNGs kept beside the tests.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/source-tree/source_tree.hpp"

namespace velmo {

inline std::uint32_t pixelAt(cairo_surface_t* surface, int x, int y) {
    const auto* row = cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// How far two pictures of one size differ: the largest difference of any channel, and how many
// channels differ by more than `tolerance`.
struct ChannelDifference {
    int worst = 0;
    int over = 0;
};
inline ChannelDifference channelDifference(cairo_surface_t* a, cairo_surface_t* b, int tolerance) {
    ChannelDifference difference;
    for (int y = 0; y < cairo_image_surface_get_height(a); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(a); ++x) {
            const std::uint32_t pa = pixelAt(a, x, y);
            const std::uint32_t pb = pixelAt(b, x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(static_cast<int>((pa >> shift) & 0xFF) - static_cast<int>((pb >> shift) & 0xFF));
                difference.worst = std::max(difference.worst, d);
                if (d > tolerance) ++difference.over;
            }
        }
    }
    return difference;
}

// Compares with the golden PNG `directory`/`name`.png of the source tree; VELMO_UPDATE_GOLDENS=1
// writes it instead.
inline void expectGoldenIn(const std::string& directory, cairo_surface_t* surface, const std::string& name) {
    const std::string path = sourceTreePath(directory + "/" + name + ".png");
    if (const char* update = std::getenv("VELMO_UPDATE_GOLDENS"); update != nullptr && std::string(update) == "1") {
        ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        return;
    }
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(golden), CAIRO_STATUS_SUCCESS) << path;
    ASSERT_EQ(cairo_image_surface_get_width(golden), cairo_image_surface_get_width(surface)) << name;
    ASSERT_EQ(cairo_image_surface_get_height(golden), cairo_image_surface_get_height(surface)) << name;
    // Anti-aliasing may move an edge pixel a little between library builds; shapes may not move.
    constexpr int kTolerance = 24;
    const ChannelDifference difference = channelDifference(surface, golden, kTolerance);
    cairo_surface_destroy(golden);
    EXPECT_EQ(difference.over, 0) << name << ": worst channel difference " << difference.worst;
}

}  // namespace velmo
