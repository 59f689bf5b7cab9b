/*
 * Checks the symbol, morphing and brand widgets by their results: texture pixels, the render nodes
 * of a snapshot, the animation state they report and their accessible properties. Tests that
 * depend on layout present a real window and run the main loop until a widget has a width, because
 * positions mean nothing before that. The animation switches are shared by the whole process, so
 * the morph fixture puts them back after each of its tests.
 */
#include "app/design/symbol_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/brand_views.hpp"
#include "app/design/morph_icon_view.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/design/symbol_drawing.hpp"
#include "app/gtk/frame_animator.hpp"

namespace velmo {
namespace {

// The alpha of each pixel of a texture, row by row.
std::vector<std::uint8_t> alphas(const Glib::RefPtr<Gdk::Texture>& texture) {
    const int width = texture->get_width();
    const int height = texture->get_height();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // The row stride is exactly four bytes per pixel, with no padding, so the alphas can be
    // indexed as row * width + column.
    gdk_texture_download(texture->gobj(), pixels.data(), static_cast<gsize>(width) * 4);
    std::vector<std::uint8_t> alpha;
    for (std::size_t i = 3; i < pixels.size(); i += 4) alpha.push_back(pixels[i]);  // cairo's ARGB32 in memory: B G R A
    return alpha;
}

TEST(SymbolTexture, StrokesGlyphsAndCopiesTheOutlinedIconInBlack) {
    initGtkForTests();
    const auto plus = symbolTexture(Symbol{Glyph::plus}, 24);
    ASSERT_TRUE(plus);
    const auto plusAlpha = alphas(plus);
    EXPECT_EQ(plusAlpha[12 * 24 + 12], 255);  // the crossing
    EXPECT_EQ(plusAlpha[2 * 24 + 2], 0);      // a corner
    EXPECT_EQ(plusAlpha[12 * 24 + 3], 0);     // left of the bar's round end at x = 5 - 1

    // The filled trash is asked for nowhere here: menus always show the outline, whose body is
    // open inside while the filled one is solid.
    const auto trash = symbolTexture(Symbol{Icon::trash}, 48);
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->get_width(), 48);
    const auto trashAlpha = alphas(trash);
    // At 48 pixels one unit of the 24-unit grid is two pixels, so row 28, column 16 is the point
    // (8, 14) in units.
    EXPECT_EQ(trashAlpha[28 * 48 + 16], 0);  // inside the body, between the outline and the inner lines
    EXPECT_GT(trashAlpha[14 * 48 + 24], 200);  // the rim line at y = 7 units
}

TEST(SymbolView, DrawsInItsSquareInTheForegroundColour) {
    initGtkForTests();
    Gtk::Window window;
    Gtk::Box row(Gtk::Orientation::HORIZONTAL);
    SymbolView glyph(Symbol{Glyph::close}, 18);
    SymbolView icon(Symbol{Icon::reply}, 20, true);
    // Wider than its 18-point square on purpose: the centring shows as an offset of (30 - 18) / 2
    // = 6.
    glyph.set_size_request(30, 18);
    row.append(glyph);
    row.append(icon);
    window.set_child(row);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return icon.get_width() > 0; }));
    for (SymbolView* view : {&glyph, &icon}) {
        GskRenderNode* node = widgetRenderNode(*view);
        const auto drawn = renderNodes(node, GSK_CAIRO_NODE);
        // One cairo node per view: glyph and icon both draw through a single context whose bounds
        // are the square, not the widget.
        ASSERT_EQ(drawn.size(), 1u);
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(drawn[0], &bounds);
        EXPECT_FLOAT_EQ(bounds.size.width, static_cast<float>(view->size()));
        if (view == &glyph) {
            EXPECT_FLOAT_EQ(bounds.origin.x, 6);  // centred in the 30-point width
        }
        // The nodes in `drawn` are used only before this point, while the root that holds them is
        // still referenced.
        gsk_render_node_unref(node);
    }
    window.unset_child();
    window.destroy();
}

// Shows a morphing icon and a morphing text side by side in a presented window, with animations
// on. The tests start from the copy glyph and the text "Reply", and their expected values rest on
// that.
class MorphViewTest : public testing::Test {
protected:
    void SetUp() override {
        // Set explicitly, so that the outcome doesn't depend on the settings of the machine that
        // runs the tests.
        Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
        row.append(icon);
        row.append(text);
        window.set_child(row);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped() && icon.get_width() > 0; }));
    }
    // Both switches outlive the window, so a test that turned motion off would otherwise change
    // the ones after it.
    void TearDown() override {
        Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
        Motion::setSettings({});
        window.unset_child();
        window.destroy();
    }

    // Starts GTK from a member's constructor. Members are built in the order they are declared, so
    // this one has to stay above the window and the widgets, which need GTK running; SetUp would
    // be too late.
    struct GtkStarted {
        GtkStarted() { initGtkForTests(); }
    } started;
    Gtk::Window window;
    Gtk::Box row{Gtk::Orientation::HORIZONTAL};
    MorphIconView icon{MorphIcon{MorphGlyph::copy, 16, std::nullopt, true}};
    MorphingTextView text{"Reply"};
};

TEST_F(MorphViewTest, MovesTheStrokesFromTheShownGeometryToTheNewGlyph) {
    icon.setGlyph(MorphGlyph::done);
    EXPECT_TRUE(icon.isAnimating());
    // No frame has run since setGlyph, so the strokes still stand where they started. The empty
    // fading geometry below tells a morph from a cross-fade.
    EXPECT_EQ(icon.shownGeometry(), geometry(MorphGlyph::copy));
    EXPECT_FALSE(icon.fadingGeometry().has_value());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !icon.isAnimating(); }));
    EXPECT_EQ(icon.shownGeometry(), geometry(MorphGlyph::done));
}

TEST_F(MorphViewTest, AnIconThatDoesNotMorphSwapsAtOnceEvenInsideAnAnimation) {
    // Animations are still on for the first swap and off for the second, so both show that the
    // icon's own setting is enough to stop the motion.
    icon.setMorphs(false);
    // The caller's own animated change carries no motion for the icon.
    icon.setGlyph(MorphGlyph::plus);
    EXPECT_FALSE(icon.isAnimating());
    EXPECT_EQ(icon.shownGeometry(), geometry(MorphGlyph::plus));
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    icon.setGlyph(MorphGlyph::close);
    EXPECT_FALSE(icon.isAnimating());
    EXPECT_EQ(icon.shownGeometry(), geometry(MorphGlyph::close));
}

// Motion can be reduced by the desktop's setting or by the process switch, and each is tried
// alone. Unlike a morph, the new glyph has its final geometry from the start while the old one is
// kept as the fading geometry.
TEST_F(MorphViewTest, ReducedMotionCrossFadesTheGlyphs) {
    for (const bool bySwitch : {false, true}) {
        SCOPED_TRACE(bySwitch ? "process switch" : "desktop setting");
        if (bySwitch) {
            Motion::setSettings({.reducesMotion = true});
        } else {
            Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
        }
        const MorphGlyph from = icon.icon().glyph;
        // The icon lives through both passes, so the target alternates: copy to done in the first,
        // done back to copy in the second. A fixed target would leave the second pass without a
        // change to animate.
        const MorphGlyph to = from == MorphGlyph::copy ? MorphGlyph::done : MorphGlyph::copy;
        icon.setGlyph(to);
        EXPECT_TRUE(icon.isAnimating());
        EXPECT_EQ(icon.fadingGeometry(), geometry(from));
        EXPECT_EQ(icon.shownGeometry(), geometry(to));  // drawn whole, fading in
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !icon.isAnimating(); }));
        // Both switches are put back within the loop, so the next pass is reduced by its own
        // switch alone.
        Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
        Motion::setSettings({});
    }
}

TEST_F(MorphViewTest, TextAnimatesOnlyWhenItChanges) {
    text.setText("Reply");
    EXPECT_FALSE(text.isAnimating());
    text.setText("Reply all");
    EXPECT_TRUE(text.isAnimating());
    EXPECT_EQ(text.text(), "Reply all");
    // The change to "Reply all" is still running here, so this also checks that an unanimated
    // change ends a running animation.
    withoutAnimation([&] { text.setText("Forward"); });
    EXPECT_FALSE(text.isAnimating());
}

TEST(BrandViews, TakeTheirWidthFromTheHeightAndStackTheLockupsLayers) {
    initGtkForTests();
    MarkView mark(Mark{.height = 40});
    EXPECT_NEAR(mark.width(), 31.66, 0.005);
    EXPECT_DOUBLE_EQ(WordmarkView(Wordmark{.height = 12}).width(), 44);
    LockupView lockup(Lockup{.height = 29});
    EXPECT_DOUBLE_EQ(lockup.width(), 108);
    ASSERT_EQ(lockup.layers().size(), 6u);
    EXPECT_EQ(lockup.layers().front().assetName, "LockupMark");

    Gtk::Window window;
    window.set_child(lockup);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return lockup.get_width() > 0; }));
    Lockup moving{.height = 29};
    moving.letters.resize(3);
    // With three letters the cairo nodes number four, against the six layers at the start. One
    // blurred letter must give exactly one blur node, so letters without blur get none.
    moving.letters[1].blur = 3;
    lockup.setLockup(moving);
    GskRenderNode* node = widgetRenderNode(lockup);
    EXPECT_EQ(renderNodes(node, GSK_CAIRO_NODE).size(), 4u);  // the mark and three letters
    const auto blurs = renderNodes(node, GSK_BLUR_NODE);
    ASSERT_EQ(blurs.size(), 1u);
    EXPECT_FLOAT_EQ(gsk_blur_node_get_radius(blurs[0]), 3);
    gsk_render_node_unref(node);
    window.unset_child();
    window.destroy();
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix decides the
// order: this runs ahead of the tests here that start GTK themselves.
TEST(BrandViewsDeathTest, EachIsOneAccessibleImageNamedVelmo) {
    expectInAccessibleProcess([] {
        bool named = true;
        MarkView mark(Mark{.height = 40});
        WordmarkView wordmark(Wordmark{.height = 12});
        LockupView lockup(Lockup{.height = 29});
        for (Gtk::Widget* view : std::initializer_list<Gtk::Widget*>{&mark, &wordmark, &lockup}) {
            // Returns null when the property matches, otherwise a newly allocated text of the
            // actual value, which has to be freed. g_free accepts null, so one call serves both
            // outcomes.
            char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(view->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                             "Velmo");
            // Having no child widgets means that no part of the lockup, such as a single letter,
            // appears as an element of its own.
            named = named && wrong == nullptr && view->get_first_child() == nullptr;
            g_free(wrong);
        }
        return named;
    });
}

}  // namespace
}  // namespace velmo
