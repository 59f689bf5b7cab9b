#include "app/design/text_fonts.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <string>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

TEST(TextFonts, ReadCapHeightsFromTheDesktopsFonts) {
    initGtkForTests();
    const Pango::FontDescription unread = fontDescription(TextStyle::rowSubjectUnread);
    EXPECT_EQ(unread.get_family(), "sans-serif");
    EXPECT_EQ(unread.get_weight(), Pango::Weight::SEMIBOLD);
    EXPECT_TRUE(unread.get_size_is_absolute());
    EXPECT_EQ(unread.get_size(), 13 * PANGO_SCALE);

    // Capitals stand between half and nine tenths of the size in any text face.
    for (const TextStyle& style : TextStyle::allCases) {
        SCOPED_TRACE(style.caseName());
        const double height = capHeight(style);
        EXPECT_GT(height, 0.5 * style.size());
        EXPECT_LT(height, 0.9 * style.size());
    }
    EXPECT_GT(capHeight(TextStyle::display), capHeight(TextStyle::threadSubject));
    // One face at two sizes: the same fraction of the size, but for the rounding of its scale.
    EXPECT_NEAR(capHeight(TextStyle::rowSubject) / 13, capHeight(TextStyle::answer) / 15, 0.01);

    Gtk::Label label("12:45");
    applyTextStyle(label, TextStyle::keyHint, true);
    PangoAttrList* attributes = gtk_label_get_attributes(label.gobj());
    ASSERT_NE(attributes, nullptr);
    gchar* text = pango_attr_list_to_string(attributes);
    const std::string written = text;
    g_free(text);
    EXPECT_NE(written.find("font-desc \"monospace 11px\""), std::string::npos) << written;
    EXPECT_NE(written.find("font-features \"tnum\""), std::string::npos) << written;
}

}  // namespace
}  // namespace velmo
