// What drawing one frame of the intro film costs: every 60 Hz refresh of the full 12-second film,
// laid out on its 640 × 560 stage in a 1280 × 800 window, snapshotted and rendered into a texture
// by GTK's cairo renderer, timed on the wall clock from the snapshot to the finished texture.
// Printed: the median and the 95th percentile per frame against the 8 ms and 16 ms budgets.
// Single-threaded; needs a display for GTK (run_under_xvfb). Run by hand from a release build
// folder: bench_intro_film
#include <gsk/gsk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <gtkmm/init.h>

#include "app/onboarding/intro_film_view.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/onboarding/intro_timeline.hpp"

namespace velmo::bench_intro_film {
namespace {

using FilmBenchClock = std::chrono::steady_clock;

constexpr int kFilmRefreshRate = 60;
constexpr Size kFilmWindow{1280, 800};
constexpr double kFilmMedianBudget = 8;
constexpr double kFilmTailBudget = 16;

double filmPercentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int benchMain(int, char**) {
    gtk_init();
    Gtk::init_gtkmm_internals();
    GdkSurface* surface = gdk_surface_new_toplevel(gdk_display_get_default());
    GskRenderer* renderer = gsk_cairo_renderer_new();
    GError* error = nullptr;
    if (!gsk_renderer_realize(renderer, surface, &error)) {
        std::fprintf(stderr, "the cairo renderer does not start: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    PangoContext* fonts = pango_font_map_create_context(pango_cairo_font_map_get_default());
    const IntroTimeline timeline{.variant = IntroTimeline::Variant::full, .stage = IntroFilmView::defaultStage};
    const int refreshes = static_cast<int>(timeline.duration() * kFilmRefreshRate) + 1;
    const graphene_rect_t viewport{{0, 0}, {static_cast<float>(kFilmWindow.width), static_cast<float>(kFilmWindow.height)}};
    std::vector<double> times;
    for (int pass = 0; pass < 2; ++pass) {
        for (int refresh = 0; refresh < refreshes; ++refresh) {
            const IntroFrame frame = timeline.frame(static_cast<double>(refresh) / kFilmRefreshRate);
            const auto start = FilmBenchClock::now();
            GtkSnapshot* snapshot = gtk_snapshot_new();
            IntroFilmView::draw(snapshot, fonts, frame, IntroFilmView::defaultStage, false, kFilmWindow);
            GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
            if (node != nullptr) {
                GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
                g_object_unref(texture);
                gsk_render_node_unref(node);
            }
            // The first pass warms the image caches of the brand images.
            if (pass == 1) times.push_back(std::chrono::duration<double, std::milli>(FilmBenchClock::now() - start).count());
        }
    }
    g_object_unref(fonts);
    gsk_renderer_unrealize(renderer);
    g_object_unref(renderer);
    gdk_surface_destroy(surface);
    const double median = filmPercentile(times, 0.5);
    const double tail = filmPercentile(times, 0.95);
    const bool within = median < kFilmMedianBudget && tail < kFilmTailBudget;
    std::printf("intro film at %.0f × %.0f, cairo renderer: %zu frames, median %.2f ms (budget %.0f), p95 %.2f ms "
                "(budget %.0f)\n%s\n",
                kFilmWindow.width, kFilmWindow.height, times.size(), median, kFilmMedianBudget, tail, kFilmTailBudget,
                within ? "within budget" : "OVER BUDGET");
    return within ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_intro_film", benchMain};

}  // namespace velmo::bench_intro_film
