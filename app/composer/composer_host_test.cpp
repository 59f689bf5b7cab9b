#include "app/composer/composer_host.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/composer/composer_card.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/gtk/golden_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/composer/composer_model_fixture.hpp"

namespace velmo {
namespace {

// A host over plain content in a window of the given size.
struct ComposerHostFixture {
    GtkStarted started;
    ComposerFixture composer;
    Gtk::Window window;
    Gtk::Overlay layers;
    Gtk::Box content;
    std::unique_ptr<ComposerHost> host = std::make_unique<ComposerHost>(composer.model);

    explicit ComposerHostFixture(int width) {
        window.set_decorated(false);
        window.set_default_size(width, 700);
        layers.set_child(content);
        layers.add_overlay(*host);
        window.set_child(layers);
        window.present();
    }
    ~ComposerHostFixture() {
        layers.remove_overlay(*host);
        host.reset();
        window.unset_child();
        window.destroy();
        composer.main.runUntilNoWork();
    }
    bool laidOut() {
        return iterateMainLoopUntil([&] {
            composer.main.runUntilIdle();
            return host->cardFrame() && host->get_width() > 0;
        });
    }
};

}  // namespace

TEST(ComposerHost, ANewMailFloatsInTheBottomTrailingCornerAtMost560Wide) {
    for (const int width : {1200, 500}) {
        SCOPED_TRACE(width);
        ComposerHostFixture f(width);
        EXPECT_EQ(f.host->card(), nullptr);
        EXPECT_FALSE(f.host->get_can_target()) << "an empty layer lets the pointer through";

        f.composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
        ASSERT_NE(f.host->card(), nullptr);
        ASSERT_TRUE(f.laidOut());
        const Rect frame = *f.host->cardFrame();
        EXPECT_LE(frame.size.width, ComposerHost::kMaxCardWidth);
        EXPECT_EQ(frame.size.width, std::min<double>(ComposerHost::kMaxCardWidth, f.host->get_width() - 48));
        EXPECT_EQ(frame.origin.x + frame.size.width, f.host->get_width() - ComposerHost::kInset);
        EXPECT_EQ(frame.origin.y + frame.size.height, f.host->get_height() - ComposerHost::kInset);
        EXPECT_TRUE(f.host->contains(frame.origin.x + 1, frame.origin.y + 1));
        EXPECT_FALSE(f.host->contains(1, 1)) << "beside the card the content takes the pointer";
    }
}

// The card's hairline once stood at the layer's top left, a ghost outline over the sidebar.
TEST(ComposerHost, DrawsNothingAwayFromTheCard) {
    ComposerHostFixture f(1200);
    f.composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
    ASSERT_TRUE(f.laidOut());
    const Rect frame = *f.host->cardFrame();
    GskRenderNode* drawn = widgetRenderNode(*f.host);
    ASSERT_NE(drawn, nullptr);
    const int width = f.host->get_width();
    const int height = f.host->get_height();
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(picture);
    gsk_render_node_draw(drawn, cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    gsk_render_node_unref(drawn);
    // Past the shadow's reach only the content beneath shows.
    constexpr double kShadowReach = 48;
    int strays = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool nearCard = x >= frame.origin.x - kShadowReach && y >= frame.origin.y - kShadowReach;
            if (!nearCard && (pixelAt(picture, x, y) >> 24) != 0) ++strays;
        }
    }
    cairo_surface_destroy(picture);
    EXPECT_EQ(strays, 0);
}

TEST(ComposerHost, RepliesAndForwardsFloatNoCard) {
    ComposerHostFixture f(1000);
    for (const DraftKind kind : {DraftKind::reply, DraftKind::forward}) {
        f.composer.openSession(composerDraftOfKind("d1", kind));
        EXPECT_EQ(f.host->card(), nullptr);
    }
    f.composer.openSession(composerDraftOfKind("d2", DraftKind::new_));
    ComposerCard* card = f.host->card();
    ASSERT_NE(card, nullptr);
    f.composer.model->setSubject("Plans");
    EXPECT_EQ(f.host->card(), card) << "the card follows its own draft's changes";
    f.composer.model->closeSession();
    f.composer.main.runUntilIdle();
    EXPECT_EQ(f.host->card(), nullptr);
}

}  // namespace velmo
