/*
 * Turns a text style into Pango attributes on labels, a CSS rule for text views, and a measured
 * height of capitals. The label functions all work on the label's single attribute list:
 * applyTextStyle replaces it, while addLineSpacing and applyTextStyleSized copy it, add one
 * attribute and set the copy. Line spacing therefore has to be added after the style, or the next
 * styling drops it. Text views get a stylesheet rule that is registered once per class name, and
 * cap heights go through a per-thread cache in front of measureCapHeight.
 */
#include "app/design/text_fonts.hpp"

#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/textview.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace velmo {

Pango::FontDescription fontDescription(const TextStyle& style) {
    return Pango::FontDescription(style.font().pangoDescription());
}

void applyTextStyle(Gtk::Label& label, const TextStyle& style, bool monospacedDigits) {
    const FontSpec font = style.font(monospacedDigits);
    PangoAttrList* attributes = pango_attr_list_new();
    PangoFontDescription* description = pango_font_description_from_string(font.pangoDescription().c_str());
    // The attribute takes its own copy of the description, so the description is freed right
    // after. The list in turn takes ownership of each inserted attribute, which is why no
    // attribute is freed here.
    pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
    pango_font_description_free(description);
    if (!font.fontFeatures().empty()) {
        pango_attr_list_insert(attributes, pango_attr_font_features_new(std::string(font.fontFeatures()).c_str()));
    }
    // The label takes its own reference to the list, so the one made here is given up afterwards.
    // Attributes set on the label earlier are replaced, not merged.
    gtk_label_set_attributes(label.gobj(), attributes);
    pango_attr_list_unref(attributes);
}

void addLineSpacing(Gtk::Label& label, const TextStyle& style, double extra) {
    // A throwaway layout in the label's own context gives the natural height of one line in this
    // font, whatever text the label holds.
    const auto probe = label.create_pango_layout("Ag");
    probe->set_font_description(fontDescription(style));
    int width = 0;
    int height = 0;
    probe->get_pixel_size(width, height);
    // Works on a copy, because the label still holds the list it returned. A label without
    // attributes yields null, and a new list is started for it.
    PangoAttrList* attributes = pango_attr_list_copy(gtk_label_get_attributes(label.gobj()));
    if (!attributes) attributes = pango_attr_list_new();
    // Line height is given in Pango units: a probe height of 18 with an extra of 4 becomes 22 *
    // 1024 = 22528. It is absolute, so it replaces the font's own line height instead of adding to
    // it.
    pango_attr_list_insert(attributes,
                           pango_attr_line_height_new_absolute(static_cast<int>((height + extra) * PANGO_SCALE)));
    gtk_label_set_attributes(label.gobj(), attributes);
    pango_attr_list_unref(attributes);
}

void applyTextStyleSized(Gtk::Label& label, const TextStyle& style, double size, bool monospacedDigits) {
    applyTextStyle(label, style, monospacedDigits);
    // Needs no null check, unlike addLineSpacing, because applyTextStyle has just set a list on
    // the label.
    PangoAttrList* attributes = pango_attr_list_copy(gtk_label_get_attributes(label.gobj()));
    // Inserted after the font description over the same range, so this size wins while family and
    // weight stay those of the style.
    pango_attr_list_insert(attributes, pango_attr_size_new_absolute(static_cast<int>(size * PANGO_SCALE)));
    gtk_label_set_attributes(label.gobj(), attributes);
    pango_attr_list_unref(attributes);
}

void applyTextViewStyle(Gtk::TextView& view, const TextStyle& style, const char* cssClass) {
    static std::unordered_set<std::string> added;
    // The set lives as long as the process, so the first style passed for a class name fixes its
    // rule. A later call with the same name and another style adds just the class to the view and
    // keeps the first font.
    if (added.insert(cssClass).second) {
        const Pango::FontDescription font = fontDescription(style);
        // Pango stores sizes multiplied by PANGO_SCALE: 13312 / 1024 gives 13. The unit below
        // follows the description, px for an absolute size and pt otherwise.
        const double size = font.get_size() / static_cast<double>(PANGO_SCALE);
        const std::string selector = std::string("textview.") + cssClass;
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data(selector + " { font-family: \"" + font.get_family().raw() + "\"; font-weight: " +
                                 std::to_string(static_cast<int>(font.get_weight())) + "; font-size: " +
                                 std::to_string(size) + (font.get_size_is_absolute() ? "px" : "pt") + "; } " +
                                 selector + ", " + selector + " > text { background: none; }");
        Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    view.add_css_class(cssClass);
}

namespace {

// Loads the font anew on every call and returns 0 when no font can be loaded or its scale is zero.
// capHeight keeps the result, zeros included, so a failed load is not repeated until the cache is
// reset.
double measureCapHeight(PangoFontMap* fontMap, const TextStyle& style) {
    const std::unique_ptr<PangoContext, decltype(&g_object_unref)> context(pango_font_map_create_context(fontMap),
                                                                          g_object_unref);
    const Pango::FontDescription description = fontDescription(style);
    const std::unique_ptr<PangoFont, decltype(&g_object_unref)> font(
        pango_font_map_load_font(fontMap, context.get(), description.gobj()), g_object_unref);
    if (!font) return 0;
    // Owned by the Pango font and valid as long as that is, so it is not released here.
    hb_font_t* shaping = pango_font_get_hb_font(font.get());
    hb_position_t height = 0;
    hb_ot_metrics_get_position_with_fallback(shaping, HB_OT_METRICS_TAG_CAP_HEIGHT, &height);
    int xScale = 0;
    int yScale = 0;
    hb_font_get_scale(shaping, &xScale, &yScale);
    // Guards the division below. With a scale of 1000, a cap height of 700 and a style size of 13,
    // the result is 0.7 * 13 = 9.1.
    if (yScale == 0) return 0;
    // Harfbuzz measures in units of its scale, which is one em: the fraction of an em times the
    // style's size in points.
    return static_cast<double>(height) / yScale * style.size();
}

}  // namespace

double capHeight(const TextStyle& style) {
    // Headers lay themselves out on every frame of an animation, and loading a font costs more than
    // the rest of their layout: heights are kept per font until the font map changes (fonts
    // installed, or another map made the default).
    struct Kept {
        PangoFontMap* fontMap = nullptr;
        guint serial = 0;
        std::unordered_map<std::string, double> heights;
    };
    // Pango's default font map is itself per thread, so a cache per thread matches it and needs no
    // lock.
    static thread_local Kept kept;
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    const guint serial = pango_font_map_get_serial(fontMap);
    // Both are compared, since two different maps can carry the same serial. A mismatch drops
    // every kept height at once.
    if (kept.fontMap != fontMap || kept.serial != serial) kept = {fontMap, serial, {}};
    // The size is part of the key because the kept value is already multiplied by it.
    std::string key = style.font().pangoDescription() + "|" + std::to_string(style.size());
    if (const auto found = kept.heights.find(key); found != kept.heights.end()) return found->second;
    const double height = measureCapHeight(fontMap, style);
    kept.heights.emplace(std::move(key), height);
    return height;
}

}  // namespace velmo
