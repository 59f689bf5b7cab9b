/*
 * Renders IntroFilmView frames to image surfaces without a window and checks them in two ways:
 * against stored golden pictures, and by comparing two renderings that differ in one property, to
 * see where the ink changed. The frames come from IntroTimeline or are built by small helpers that
 * show one element. The stage is 640 by 560 and the drawing is centred, so expected positions are
 * offsets from 320, 280.
 */
#include "app/onboarding/intro_film_view.hpp"

#include <gtest/gtest.h>
#include <gsk/gsk.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/design/token_colors.hpp"
#include "app/gtk/golden_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/threadlist/pinned_row_fonts_fixture.hpp"
#include "ui/onboarding/intro_timeline.hpp"

namespace velmo {
namespace {

// Serves as both the stage and the drawn area, which puts the film's origin at pixel 320, 280.
constexpr Size kFilmStage = IntroFilmView::defaultStage;

using FilmPicture = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A frame drawn without a window, with the pinned fonts, over the dark ground the host's veil gives.
FilmPicture drawFilm(const IntroFrame& frame, bool increasesContrast = false) {
    // The snapshot is used up by gtk_snapshot_free_to_node and must not be touched afterwards. The
    // Pango context can be released before that, since the drawing is already recorded.
    GtkSnapshot* snapshot = gtk_snapshot_new();
    PangoContext* fonts = pango_font_map_create_context(pinnedRowFontMap());
    IntroFilmView::draw(snapshot, fonts, frame, kFilmStage, increasesContrast, kFilmStage);
    g_object_unref(fonts);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    FilmPicture picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kFilmStage.width),
                                                   static_cast<int>(kFilmStage.height)),
                        cairo_surface_destroy);
    cairo_t* cr = cairo_create(picture.get());
    const Gdk::RGBA ground = tokenColor(ColorToken::surfaceBase, Appearance{true, false});
    cairo_set_source_rgb(cr, ground.get_red(), ground.get_green(), ground.get_blue());
    cairo_paint(cr);
    // A snapshot in which nothing was drawn yields a null node, as an empty frame may; the picture
    // is then the bare ground.
    if (node != nullptr) {
        gsk_render_node_draw(node, cr);
        gsk_render_node_unref(node);
    }
    cairo_destroy(cr);
    // Pixels are read straight from the surface's memory later, so pending drawing has to be
    // written out first.
    cairo_surface_flush(picture.get());
    return picture;
}

void expectFilmGolden(const FilmPicture& picture, const std::string& name) {
    expectGoldenIn("app/onboarding/goldens", picture.get(), name);
}

// The bounds of the pixels where two pictures differ; empty (width 0) when they are the same.
struct Difference {
    // The starting values lie beyond the far side of the picture, so the first differing pixel
    // replaces all four. The bounds are inclusive: one differing pixel at 10 gives left and right
    // both 10.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    [[nodiscard]] bool isEmpty() const { return right < 0; }
};
// Walks the size of the first picture, so both have to be equally large, as those from drawFilm
// are.
Difference differenceOf(const FilmPicture& a, const FilmPicture& b) {
    Difference d;
    for (int y = 0; y < cairo_image_surface_get_height(a.get()); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(a.get()); ++x) {
            if (pixelAt(a.get(), x, y) == pixelAt(b.get(), x, y)) continue;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

IntroFrame filmAt(double time) { return IntroTimeline{IntroTimeline::Variant::full, kFilmStage}.frame(time); }

// One miniature with its nine rows side by side, the third selected, the archive key held.
IntroFrame rowsFrame(std::optional<int> selectedRow) {
    IntroMiniature miniature;
    for (std::size_t i = 0; i < miniature.rows.size(); ++i) {
        // Rows are 24 high and 30 apart, so they do not touch: row 0 is centred at -120, row 2 at
        // -60 and row 8 at 120.
        miniature.rows[i] = IntroPlacement{.y = -120 + 30.0 * static_cast<double>(i)};
    }
    miniature.selectedRow = selectedRow;
    // Lit even when no row is selected, so a missing key cap must come from the selection and not
    // from the hint.
    miniature.hints[static_cast<std::size_t>(IntroHint::archive)] = 1;
    IntroFrame frame;
    frame.miniatures = {miniature};
    frame.miniatureOpacities = {1};
    return frame;
}

IntroFrame ringFrame(double ring) {
    IntroMiniature miniature;
    miniature.pill = IntroPlacement::rest();
    miniature.ring = ring;
    // The same in each ring frame, so the key cap cancels out when two of them are compared and
    // the ring is what differs.
    miniature.hints[static_cast<std::size_t>(IntroHint::undo)] = 0.4;
    IntroFrame frame;
    frame.miniatures = {miniature};
    frame.miniatureOpacities = {1};
    frame.miniatureScale = 1;
    return frame;
}

class IntroFilmViewTest : public ::testing::Test, protected GtkStarted {
protected:
    void SetUp() override {
        // Text shapes depend on the font, so without the pinned fonts the goldens could not match;
        // the test is skipped rather than failed.
        if (pinnedRowFontMap() == nullptr) GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
};

TEST_F(IntroFilmViewTest, TheDefaultFrameIsAnEmptyDarkStageNamedByTheProduct) {
    const FilmPicture empty = drawFilm(IntroFrame{});
    const Gdk::RGBA ground = tokenColor(ColorToken::surfaceBase, Appearance{true, false});
    // Packs the ground as ARGB32 stores it, alpha in the top byte and blue in the lowest. Adding
    // 0.5 before the cast rounds to the nearest step: 0.5 becomes 128.
    const std::uint32_t groundPixel = 0xFF000000u | static_cast<std::uint32_t>(ground.get_red() * 255 + 0.5) << 16 |
                                      static_cast<std::uint32_t>(ground.get_green() * 255 + 0.5) << 8 |
                                      static_cast<std::uint32_t>(ground.get_blue() * 255 + 0.5);
    int inked = 0;
    for (int y = 0; y < 560; ++y) {
        for (int x = 0; x < 640; ++x) inked += pixelAt(empty.get(), x, y) != groundPixel ? 1 : 0;
    }
    EXPECT_EQ(inked, 0);
    expectFilmGolden(empty, "default");
    EXPECT_EQ(IntroFilmView::accessibleLabel(IntroFrame{}), "Velmo");
}

// Times are in the timeline's own units, and the trace names the frame that failed, as one loop
// covers them all.
TEST_F(IntroFilmViewTest, FramesOfTheFilmMatchTheirGoldens) {
    for (const auto& [time, name] : {std::pair{1.0, "film-1.0"}, {2.8, "film-2.8"}, {3.4, "film-3.4"},
                                     {6.0, "film-6.0"}, {11.7, "film-11.7"}}) {
        SCOPED_TRACE(name);
        expectFilmGolden(drawFilm(filmAt(time)), name);
    }
}

TEST_F(IntroFilmViewTest, IncreasedContrastChangesOnlyTheCaptionsColour) {
    IntroFrame frame;
    frame.caption = 1;
    frame.captionPlacement = IntroPlacement::rest();
    EXPECT_EQ(IntroFilmView::accessibleLabel(frame), "Spaces keep work and home apart.");
    const FilmPicture plain = drawFilm(frame);
    // The frames are equal but for the contrast flag, so the differing pixels mark where the
    // caption's ink lies.
    const FilmPicture strong = drawFilm(frame, true);
    expectFilmGolden(strong, "caption-1-contrast");
    const Difference d = differenceOf(plain, strong);
    ASSERT_FALSE(d.isEmpty());
    // The text sits 196 points below the stage's centre, on two lines at most.
    EXPECT_GT(d.top, 280 + 196 - 40);
    EXPECT_LT(d.bottom, 280 + 196 + 40);

    IntroFrame lower = frame;
    lower.captionPlacement.y = 20;
    const Difference moved = differenceOf(drawFilm(lower), drawFilm(IntroFrame{}));
    // Compared with an empty stage, the difference is the whole caption, whose middle should move
    // with the placement to 496. The tolerance of 6 allows for ink that is not centred in its text
    // box.
    EXPECT_NEAR((moved.top + moved.bottom) / 2.0, 280 + 196 + 20, 6);
}

TEST_F(IntroFilmViewTest, TheSweepCrossesOnlyTheMark) {
    IntroFrame frame;
    frame.stamp = IntroPlacement::rest();
    // Without the card the mark is the stamp's only ink, so light spilling past the mark's shape
    // would show up as a difference.
    frame.stampCard = 0;
    const FilmPicture bare = drawFilm(frame);
    frame.sweep = 0.5;
    const FilmPicture swept = drawFilm(frame);
    expectFilmGolden(swept, "sweep-0.5");
    const Difference d = differenceOf(bare, swept);
    ASSERT_FALSE(d.isEmpty());
    // The mark's width follows from its proportions: about 57 at height 72, so the sweep must stay
    // within 290.5 and 349.5 across and 243 and 317 down, including one pixel for smoothed edges.
    const double markWidth = 0.7914588170586945 * 72;
    EXPECT_GE(d.left, 320 - markWidth / 2 - 1);
    EXPECT_LE(d.right, 320 + markWidth / 2 + 1);
    EXPECT_GE(d.top, 280 - 36 - 1);
    EXPECT_LE(d.bottom, 280 + 36 + 1);
    // Centred: the band's ink is balanced about the mark's middle.
    EXPECT_NEAR((d.left + d.right) / 2.0, 320, 6);
}

TEST_F(IntroFilmViewTest, HiddenLettersDrawNoLockup) {
    IntroFrame frame = filmAt(3.4);
    // Were the stamp invisible at this time, the comparison with the stamp hidden would show
    // nothing.
    ASSERT_GT(frame.stamp.opacity, 0);
    IntroFrame withoutLetters = frame;
    withoutLetters.letters = hiddenPlacements<5>();
    IntroFrame withoutLockupOrStamp = withoutLetters;
    withoutLockupOrStamp.stamp = IntroPlacement::hidden();
    // Hiding the letters takes away ink beyond the stamp...
    EXPECT_FALSE(differenceOf(drawFilm(frame), drawFilm(withoutLetters)).isEmpty());
    // ...and what is left is only the stamp, at its own place.
    const Difference stampOnly = differenceOf(drawFilm(withoutLetters), drawFilm(withoutLockupOrStamp));
    // Covers half of the stamp's 116-high canvas, 58, with a little to spare, enlarged by its
    // scale and by three times its blur for the soft edge. A scale below 1 does not shrink the
    // allowance.
    const double reach = 60 * std::max(frame.stamp.scale, 1.0) + frame.stamp.blur * 3;
    if (!stampOnly.isEmpty()) {
        EXPECT_GE(stampOnly.left, 320 + frame.stamp.x - reach);
        EXPECT_LE(stampOnly.right, 320 + frame.stamp.x + reach);
    }
}

TEST_F(IntroFilmViewTest, OnlyTheSelectedRowShowsTheArchiveKey) {
    const FilmPicture selected = drawFilm(rowsFrame(2));
    expectFilmGolden(selected, "rows-selected-2");
    const Difference d = differenceOf(drawFilm(rowsFrame(std::nullopt)), selected);
    ASSERT_FALSE(d.isEmpty());
    // Row 2 is 24 points high at 60 points above the centre; nothing else changes.
    EXPECT_GE(d.top, 280 - 60 - 12 - 1);
    EXPECT_LE(d.bottom, 280 - 60 + 12 + 1);
    // The key cap lies at the row's trailing end, past the bars.
    const Difference cap = differenceOf(drawFilm(rowsFrame(2)), [] {
        IntroFrame frame = rowsFrame(2);
        frame.miniatures[0].hints[static_cast<std::size_t>(IntroHint::archive)] = 0;
        return drawFilm(frame);
    }());
    ASSERT_FALSE(cap.isEmpty());
    EXPECT_GT(cap.left, 320 + 40);
    // The row ends at 470; the cap itself is placed to end 8 before that.
    EXPECT_LE(cap.right, 320 + 150);
}

TEST_F(IntroFilmViewTest, TheRingDrawsWhatIsLeftFromTheTop) {
    const FilmPicture empty = drawFilm(ringFrame(0));
    const FilmPicture full = drawFilm(ringFrame(1));
    expectFilmGolden(empty, "ring-0");
    expectFilmGolden(full, "ring-1");
    const Difference d = differenceOf(empty, full);
    ASSERT_FALSE(d.isEmpty());
    // The ring is 14 points across, at the notice's leading end.
    EXPECT_LE(d.right - d.left, 16);
    EXPECT_LT(d.right, 320);
    // A quarter of the time left covers the top right of the ring only.
    const Difference quarter = differenceOf(empty, drawFilm(ringFrame(0.25)));
    ASSERT_FALSE(quarter.isEmpty());
    // The arc runs from the top to the right, so it should stay right of and above the centre. The
    // 3 pixels absorb the rounded line ends, which reach one point past the arc.
    EXPECT_GE(quarter.left, (d.left + d.right) / 2 - 3);
    EXPECT_LE(quarter.bottom, (d.top + d.bottom) / 2 + 3);
}

// Builds a real widget, unlike the tests that call draw directly, to check that the role set in
// the class init reaches the instance.
TEST_F(IntroFilmViewTest, TheWidgetIsOneImageNamedByTheCaption) {
    IntroFilmView view(IntroFrame{}, kFilmStage, false);
    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(view.gobj())), GTK_ACCESSIBLE_ROLE_IMG);
    IntroFrame captioned;
    captioned.caption = 2;
    view.setFrame(captioned);
    // Reads the name through the stored frame, which also shows that setFrame kept the new
    // caption.
    EXPECT_EQ(IntroFilmView::accessibleLabel(view.frame()), "One key per action. All of it can be undone.");
}

}  // namespace
}  // namespace velmo
