/*
 * Checks the swipe frame by reading the render nodes it produces: transforms give the row's
 * offset, clips the uncovered strip and opacity nodes the running fades. The fixture shows a frame
 * of 400 × 64 in a real window and drives it with a clock the tests advance by hand. The last test
 * uses the widget's own frame clock instead, to cover destruction during a spring.
 */
#include "app/threadlist/row_swipe_frame.hpp"

#include <gtest/gtest.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"

namespace velmo {
namespace {

// A row content that counts how often it is drawn.
class CountedRowContent final : public Gtk::Widget {
public:
    // Stays the same while the frame replays its recording, which is how the tests tell a replay
    // from a fresh drawing.
    int drawn = 0;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int&, int&) const override {
        // The same size as the window's default and as the Size{400, 64} from which the expected
        // strip is computed.
        minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? 400 : 64;
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        ++drawn;
        const GdkRGBA colour{0.2f, 0.4f, 0.6f, 1.f};
        graphene_rect_t bounds;
        graphene_rect_init(&bounds, 0, 0, 400, 64);
        gtk_snapshot_append_color(snapshot->gobj(), &colour, &bounds);
    }
};

class RowSwipeFrameTest : public ::testing::Test {
protected:
    RowSwipeFrameTest() {
        frame = std::make_unique<RowSwipeFrame>([this] { return now; });
        frame->setChild(&content);
        window.set_child(*frame);
        window.set_default_size(400, 64);
        window.present();
        // The frame makes no action picture while its width is zero, so the tests wait for the
        // allocation.
        iterateMainLoopUntil([&] { return frame->get_width() == 400; });
    }
    ~RowSwipeFrameTest() override {
        // The content is a member, not a managed widget, so it is detached before the members are
        // destroyed.
        window.unset_child();
        frame->setChild(nullptr);
        window.destroy();
    }

    // The translation of the moved picture and the clip of the action strip in one drawing.
    struct Drawn {
        std::optional<float> offset;
        std::optional<graphene_rect_t> strip;
        int fades = 0;
    };
    Drawn draw() {
        Drawn drawn;
        GskRenderNode* root = widgetRenderNode(*frame);
        for (GskRenderNode* node : renderNodes(root, GSK_TRANSFORM_NODE)) {
            float dx = 0;
            float dy = 0;
            gsk_transform_to_translate(gsk_transform_node_get_transform(node), &dx, &dy);
            // Transforms without a sideways shift are skipped, so a row drawn at offset 0 reads as
            // having no offset.
            if (dx != 0) drawn.offset = dx;
        }
        // Copied by value, because the rectangle belongs to the node and the root is released
        // below.
        for (GskRenderNode* node : renderNodes(root, GSK_CLIP_NODE)) drawn.strip = *gsk_clip_node_get_clip(node);
        drawn.fades = static_cast<int>(renderNodes(root, GSK_OPACITY_NODE).size());
        if (root) gsk_render_node_unref(root);
        return drawn;
    }

    // Declared first, so the toolkit starts before the widgets are constructed and outlasts them.
    GtkStarted gtk;
    Gtk::Window window;
    CountedRowContent content;
    std::unique_ptr<RowSwipeFrame> frame;
    double now = 10;
};

TEST_F(RowSwipeFrameTest, TrackingMovesTheRecordedPictureAndShowsTheActionOnlyInTheUncoveredStrip) {
    const auto& swipe = frame->swipe();
    swipe->beginSwipe({"a", "t"});
    swipe->placeSwipe(100, false);
    Drawn drawn = draw();
    ASSERT_TRUE(drawn.offset.has_value());
    EXPECT_FLOAT_EQ(*drawn.offset, 100);
    ASSERT_TRUE(drawn.strip.has_value());
    const Rect strip =
        SwipeGeometry::uncoveredStrip(RowSwipeAction::archive, 100, ThreadRowGeometry::card(Size{400, 64}));
    EXPECT_FLOAT_EQ(drawn.strip->origin.x, static_cast<float>(strip.origin.x));
    EXPECT_FLOAT_EQ(drawn.strip->size.width, static_cast<float>(strip.size.width));
    const int drawnOnce = content.drawn;

    // The armed flag is false at 120 and 140, and true at 170 and 200. It changes once, which with
    // the first placement makes the two action pictures expected below.
    for (double offset : {120.0, 140.0, 170.0, 200.0}) swipe->placeSwipe(offset, offset >= 160);
    drawn = draw();
    EXPECT_FLOAT_EQ(*drawn.offset, 200);
    // The row's own picture was not drawn again; the action picture was made for the armed change only.
    EXPECT_EQ(content.drawn, drawnOnce);
    EXPECT_EQ(frame->contentRecordings(), 1);
    EXPECT_EQ(frame->actionPicturesMade(), 2);

    // At rest again, the row draws itself, and a new swipe records its picture afresh.
    swipe->endSwipe();
    // Drawing at rest marks the recording stale, so the next swipe brings the count to 2.
    drawn = draw();
    EXPECT_FALSE(drawn.offset.has_value());
    EXPECT_FALSE(drawn.strip.has_value());
    swipe->beginSwipe({"a", "t"});
    swipe->placeSwipe(-30, false);
    drawn = draw();
    EXPECT_FLOAT_EQ(*drawn.offset, -30);
    EXPECT_EQ(frame->contentRecordings(), 2);
}

TEST_F(RowSwipeFrameTest, AReducedMotionArchiveFadesThePictureOutAndLeavesNothing) {
    const auto& swipe = frame->swipe();
    swipe->beginSwipe({"a", "t"});
    swipe->placeSwipe(-200, true);
    // Records the row before the fling, so there is a picture to fade.
    draw();
    swipe->flingSwipe(true, -400, -900);
    // A third of the way through, exactly one opacity group is expected. The next step brings the
    // clock to 4/3 of the fade, past its end.
    now += SwipeRowState::kReducedMotionFade / 3;
    Drawn drawn = draw();
    EXPECT_EQ(drawn.fades, 1);
    now += SwipeRowState::kReducedMotionFade;
    // Called by hand, since a frame with an injected clock registers no tick callback.
    swipe->tick();
    EXPECT_FALSE(swipe->isMoving());
    drawn = draw();
    EXPECT_EQ(drawn.fades, 0);
    EXPECT_FALSE(drawn.offset.has_value());
    EXPECT_FALSE(drawn.strip.has_value());
}

// The list lets go of a row whose swipe is still springing back: the toolkit finalizes it with its
// frame-clock tick still registered, which must not be removed from a widget that is gone.
TEST(RowSwipeFrame, IsFinalizedWhileItsRowStillSpringsWithoutComplaint) {
    GtkStarted gtk;
    // Outside the inner block, so complaints raised while the window and the frame are torn down
    // are counted too.
    ToolkitComplaints complaints;
    {
        Gtk::Window window;
        // Without a clock argument the frame registers a real tick callback, which is what this
        // test needs.
        auto* frame = Gtk::make_managed<RowSwipeFrame>();
        CountedRowContent content;
        frame->setChild(&content);
        window.set_child(*frame);
        window.set_default_size(400, 64);
        window.present();
        iterateMainLoopUntil([&] { return frame->get_width() == 400; });
        frame->swipe()->beginSwipe({"a", "t"});
        frame->swipe()->placeSwipe(120, false);
        frame->swipe()->settleSwipe(false, -300);
        ASSERT_TRUE(frame->swipe()->isMoving());
        // The content is a local declared after the frame and must leave it first; unsetting the
        // window's child then lets go of the frame while its spring is still moving.
        frame->setChild(nullptr);
        window.unset_child();
        window.destroy();
    }
    EXPECT_EQ(complaints.count(), 0);
}

}  // namespace
}  // namespace velmo
