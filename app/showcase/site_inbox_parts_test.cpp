#include "app/showcase/site_inbox_parts.hpp"

#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include "app/design/styled_button.hpp"
#include "app/search/search_views_fixture.hpp"
#include "app/showcase/detail/site_drawing.hpp"
#include "app/showcase/site_field_text.hpp"
#include "app/showcase/site_parts_fixture.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/triage_option_row.hpp"

namespace velmo {
namespace {

class SiteInboxParts : public SearchViewsTest {
protected:
    // The luminance of one device pixel of the widget drawn at `scale`.
    static double luminanceAt(Gtk::Widget& widget, int scale, int x, int y) {
        GdkPaintable* paintable = gtk_widget_paintable_new(widget.gobj());
        GtkSnapshot* snapshot = gtk_snapshot_new();
        const int width = widget.get_width() * scale;
        const int height = widget.get_height() * scale;
        gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget.gobj()));
        const graphene_rect_t area{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &area);
        std::vector<guchar> bytes(static_cast<std::size_t>(width) * height * 4);
        gdk_texture_download(texture, bytes.data(), static_cast<gsize>(width) * 4);
        g_object_unref(texture);
        gsk_render_node_unref(node);
        g_object_unref(paintable);
        const guchar* pixel = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];  // BGRA, premultiplied
        // Over white, so that a transparent pixel reads as light.
        const double alpha = pixel[3] / 255.0;
        const auto over = [&](int channel) { return pixel[channel] / 255.0 + (1 - alpha); };
        return 0.2126 * over(2) + 0.7152 * over(1) + 0.0722 * over(0);
    }
};

TEST_F(SiteInboxParts, TheUndoPillsRingDrawsAQuarterFromTheTopClockwiseBesideTheTitle) {
    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived", .startedAt = kSearchNow});
    const auto pill = SiteParts::undoPill(*model, 0.25);
    ASSERT_TRUE(pill);
    SiteUndoPill view(*pill);
    present(view);
    EXPECT_EQ(view.title().get_text(), "Archived");
    EXPECT_EQ(view.ring().remaining(), 0.25);
    // The ring, 14 points square, at scale 2: a radius of 12 device pixels about (14, 14). The arc
    // covers the quarter from twelve to three o'clock; the other quarters show only the light track.
    auto& ring = const_cast<detail::SiteRing&>(view.ring());
    const double arc = luminanceAt(ring, 2, 14 + 8, 14 - 8);     // half past one
    const double before = luminanceAt(ring, 2, 14 - 8, 14 - 8);  // half past ten
    const double after = luminanceAt(ring, 2, 14 + 8, 14 + 8);   // half past four
    EXPECT_LT(arc + 0.2, before);
    EXPECT_LT(arc + 0.2, after);
}

TEST_F(SiteInboxParts, TheSearchFieldShowsThePromptUntilASearchRunsAndFollowsTheModel) {
    SiteSearchField field(model);
    present(field);
    EXPECT_EQ(field.field().get_text(), "Search all mail");
    EXPECT_TRUE(field.field().showsPrompt());
    model->search.openSearch("invoice", SearchScope::sent());
    main.runUntilIdle();
    EXPECT_EQ(field.field().get_text(), "invoice");
    EXPECT_FALSE(field.field().showsPrompt());
}

TEST_F(SiteInboxParts, TheChipsFollowTheFiltersAndTheSearchAndNoPressChangesTheModel) {
    SiteFilterChips chips(model);
    present(chips);
    ASSERT_EQ(chips.chips().size(), 4U);
    EXPECT_FALSE(chips.showsScopeChips());
    EXPECT_EQ(chips.shown().back(), (SiteParts::Chip{"From", false}));
    for (const auto& chip : chips.chips()) EXPECT_FALSE(std::get<ChipButtonStyle>(chip->style()).isOn);

    pressEveryButton(chips);
    main.runUntilIdle();
    EXPECT_FALSE(model->isSearching());
    EXPECT_EQ(model->search.activeFilters(), ThreadFilters{});

    model->search.openSearch("invoice");
    main.runUntilIdle();
    EXPECT_TRUE(chips.showsScopeChips());
    EXPECT_EQ(chips.chips().size(), 3U);
    for (const auto& chip : chips.shown()) EXPECT_NE(chip.title, "Needs reply");
}

TEST_F(SiteInboxParts, TheSnoozeTrayListsTheOpenTraysRowsOrOnlyItsFieldAndFooter) {
    SiteSnoozeTray tray(model, "");
    present(tray);
    EXPECT_TRUE(tray.rows().empty());
    EXPECT_FALSE(tray.hint().get_visible());
    EXPECT_TRUE(tray.footer().get_visible());
    EXPECT_EQ(tray.field().get_text(), "fri 9am, in 2 weeks");

    model->trays.openTray(InboxTray{InboxTray::Space{}});
    model->trays.trayHighlight.set(1);
    ASSERT_EQ(tray.rows().size(), 2U);
    EXPECT_EQ(tray.rows()[0]->option().id, "s1");
    EXPECT_FALSE(tray.rows()[0]->isHighlighted());
    EXPECT_TRUE(tray.rows()[1]->isHighlighted());

    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    model->trays.snoozeText.set("whenever");
    EXPECT_TRUE(tray.rows().empty());
    EXPECT_TRUE(tray.hint().get_visible());
    EXPECT_EQ(std::string(tray.hint().get_text()), "No time in that. Try “fri 9am” or “in 2 weeks”.");
    EXPECT_EQ(tray.panel().label(), "Snooze");
}

}  // namespace
}  // namespace velmo
