#include "app/composer/composer_host.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/composer/composer_card.hpp"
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
