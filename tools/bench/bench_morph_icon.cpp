// The morphing icon's per-frame work: interpolating two glyph geometries, rebuilding the filled
// outline of a 16-point icon and filling it with cairo into a 2× device surface, as each frame of
// a morph does. Walks copy → done and chevronDown → expand through 1,000 fractions; prints the best
// of 20 runs per frame against the 0.2 ms budget. Single-threaded. Run by hand from a release build
// folder: bench_morph_icon
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

#include "app/design/symbol_drawing.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/design/morph_icon.hpp"

namespace velmo::bench_morph_icon {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 1000;
constexpr int kRuns = 20;
constexpr double kBudgetMilliseconds = 0.2;

double bestFrameMilliseconds(MorphGlyph fromGlyph, MorphGlyph toGlyph) {
    const MorphIcon icon{toGlyph, 16, std::nullopt, true};
    const MorphGeometry from = geometry(fromGlyph);
    const MorphGeometry to = geometry(toGlyph);
    const double lineWidth = icon.shape().lineWidth;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            const double fraction = static_cast<double>(frame) / (kFrames - 1);
            appendShapePath(cr, MorphIconShape{from.interpolated(to, fraction), lineWidth}.path({{0, 0}, {16, 16}}));
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_fill(cr);
        }
        const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
        best = std::min(best, elapsed.count() / kFrames);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return best;
}

}  // namespace

int benchMain(int, char**) {
    bool within = true;
    for (const auto& [from, to, name] : {std::tuple{MorphGlyph::copy, MorphGlyph::done, "copy -> done"},
                                         std::tuple{MorphGlyph::chevronDown, MorphGlyph::expand, "chevronDown -> expand"}}) {
        const double perFrame = bestFrameMilliseconds(from, to);
        within = within && perFrame < kBudgetMilliseconds;
        std::printf("%-22s %.4f ms per frame (budget %.1f ms)\n", name, perFrame, kBudgetMilliseconds);
    }
    return within ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_morph_icon", benchMain};

}  // namespace velmo::bench_morph_icon
