#include "app/threadlist/row_drawing.hpp"

#include <adwaita.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/design/symbol_drawing.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/image_asset.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr double kRowIconSide = 16;
constexpr std::string_view kRowEllipsis = "\u2026";

const TextStyle& rowFontStyle(RowFont font) {
    switch (font) {
        case RowFont::sender: return TextStyle::rowSender;
        case RowFont::subject: return TextStyle::rowSubject;
        case RowFont::unreadSubject: return TextStyle::rowSubjectUnread;
        case RowFont::match: return TextStyle::rowMatch;
        case RowFont::meta: return TextStyle::metadata;
        case RowFont::metaDigits: return TextStyle::metadata;
        case RowFont::metaMatch: return TextStyle::metadataMatch;
        case RowFont::key: return TextStyle::keyHint;
    }
    return TextStyle::metadata;
}

std::size_t appearanceSlot(Appearance appearance) noexcept {
    return (appearance.isDark ? 1U : 0U) + (appearance.increasedContrast ? 2U : 0U);
}

guint16 colorChannel(double value) { return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535)); }

void insertAttribute(PangoAttrList* list, PangoAttribute* attribute, std::size_t begin, std::size_t end) {
    attribute->start_index = static_cast<guint>(begin);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

}  // namespace

AppearanceRedraw::AppearanceRedraw(GtkWidget* widget) {
    adw_init();
    AdwStyleManager* manager = adw_style_manager_get_default();
    const auto redraw = +[](GObject*, GParamSpec*, gpointer target) { gtk_widget_queue_draw(GTK_WIDGET(target)); };
    handlers_[0] = g_signal_connect(manager, "notify::dark", G_CALLBACK(redraw), widget);
    handlers_[1] = g_signal_connect(manager, "notify::high-contrast", G_CALLBACK(redraw), widget);
}

AppearanceRedraw::~AppearanceRedraw() {
    AdwStyleManager* manager = adw_style_manager_get_default();
    for (const unsigned long handler : handlers_) g_signal_handler_disconnect(manager, handler);
}

RowDrawing& RowDrawing::shared() {
    static RowDrawing* drawing = new RowDrawing(pango_cairo_font_map_get_default());
    return *drawing;
}

RowDrawing::RowDrawing(PangoFontMap* fontMap)
    : fontMap_(PANGO_FONT_MAP(g_object_ref(fontMap))), context_(pango_font_map_create_context(fontMap_)) {
    // Widths must not depend on the device scale: the row is laid out in points and drawn at 1×
    // and 2× alike, so metrics are not hinted.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    for (std::size_t k = 0; k < kRowFontCount; ++k) {
        const auto font = static_cast<RowFont>(k);
        const FontSpec spec = rowFontStyle(font).font(font == RowFont::metaDigits);
        fonts_[k] = pango_font_description_from_string(spec.pangoDescription().c_str());
    }
    PangoFont* subject = pango_font_map_load_font(fontMap_, context_, fonts_[static_cast<std::size_t>(RowFont::subject)]);
    if (subject) {
        hb_font_t* shaping = pango_font_get_hb_font(subject);
        hb_position_t height = 0;
        hb_ot_metrics_get_position_with_fallback(shaping, HB_OT_METRICS_TAG_CAP_HEIGHT, &height);
        int xScale = 0;
        int yScale = 0;
        hb_font_get_scale(shaping, &xScale, &yScale);
        if (yScale != 0) subjectCapHeight_ = static_cast<double>(height) / yScale * TextStyle::rowSubject.size();
        g_object_unref(subject);
    }
}

RowDrawing::~RowDrawing() {
    for (auto* font : fonts_) pango_font_description_free(font);
    for (auto& [key, mask] : masks_) cairo_surface_destroy(mask);
    for (auto& [key, ground] : grounds_) cairo_surface_destroy(ground);
    if (preparedOptions_ != nullptr) cairo_font_options_destroy(preparedOptions_);
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

void RowDrawing::prepare(cairo_t* cr) {
    // Pango takes every update of the context for a change and lays out every kept line again on
    // its next use; only a new transform or new font options of the target are one.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    const bool same = preparedOptions_ != nullptr && cairo_font_options_equal(options, preparedOptions_) &&
                      matrix.xx == preparedMatrix_.xx && matrix.yx == preparedMatrix_.yx &&
                      matrix.xy == preparedMatrix_.xy && matrix.yy == preparedMatrix_.yy;
    if (same) {
        cairo_font_options_destroy(options);
        return;
    }
    pango_cairo_update_context(cr, context_);
    if (preparedOptions_ != nullptr) cairo_font_options_destroy(preparedOptions_);
    preparedOptions_ = options;
    preparedMatrix_ = matrix;
    lines_.clear();
}

const Gdk::RGBA& RowDrawing::color(ColorToken token, Appearance appearance) {
    auto& cache = colors_[appearanceSlot(appearance)];
    auto found = cache.find(token);
    if (found == cache.end()) found = cache.emplace(token, tokenColor(token, appearance)).first;
    return found->second;
}

void RowDrawing::setSource(cairo_t* cr, ColorToken token, Appearance appearance) {
    const Gdk::RGBA& rgba = color(token, appearance);
    cairo_set_source_rgba(cr, rgba.get_red(), rgba.get_green(), rgba.get_blue(), rgba.get_alpha());
}

cairo_surface_t* RowDrawing::iconMask(Icon icon, bool filled, double scale) {
    const auto key = std::make_tuple(icon, filled, scale == 0 ? 0.0 : scale);
    if (const auto found = masks_.find(key); found != masks_.end()) return found->second;
    const std::string name = assetName(icon, filled);
    if (!imageAsset(name)) return nullptr;
    const int side = std::max(1, static_cast<int>(std::lround(kRowIconSide * scale)));
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(mask);
    drawTemplateImage(cr, name, side, side, Gdk::RGBA(0, 0, 0, 1));
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    masks_.emplace(key, mask);
    return mask;
}

cairo_surface_t* RowDrawing::keptGround(Size size, double scale, Appearance appearance,
                                        const std::function<void(cairo_t*)>& draw) {
    // A few sizes at most live at once (a window's width at one or two scales); any more were
    // left behind by resizing.
    constexpr std::size_t kGroundsKept = 8;
    const auto key = std::make_tuple(size.width, size.height, scale, appearanceSlot(appearance));
    if (const auto found = grounds_.find(key); found != grounds_.end()) return found->second;
    const int width = static_cast<int>(std::lround(size.width * scale));
    const int height = static_cast<int>(std::lround(size.height * scale));
    if (width < 1 || height < 1) return nullptr;
    cairo_surface_t* ground = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(ground) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(ground);
        return nullptr;
    }
    cairo_t* cr = cairo_create(ground);
    cairo_scale(cr, scale, scale);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(ground);
    if (grounds_.size() >= kGroundsKept) {
        for (auto& [kept, image] : grounds_) cairo_surface_destroy(image);
        grounds_.clear();
    }
    grounds_.emplace(key, ground);
    return ground;
}

bool RowDrawing::hasIconMask(Icon icon, bool filled, double scale) const {
    return masks_.count(std::make_tuple(icon, filled, scale == 0 ? 0.0 : scale)) > 0;
}

void RowDrawing::drawIcon(cairo_t* cr, Icon icon, bool filled, double scale, Point origin, ColorToken token,
                          Appearance appearance) {
    cairo_surface_t* mask = iconMask(icon, filled, scale);
    if (!mask) return;
    const double side = cairo_image_surface_get_width(mask);
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    cairo_scale(cr, kRowIconSide / side, kRowIconSide / side);
    setSource(cr, token, appearance);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
}

PangoAttrList* RowDrawing::attributes(const RowRun& run, Appearance appearance) {
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& span : run.spans) {
        const auto fontIndex = static_cast<std::size_t>(span.font);
        insertAttribute(list, pango_attr_font_desc_new(fonts_[fontIndex]), span.begin, span.end);
        if (span.font == RowFont::metaDigits) insertAttribute(list, pango_attr_font_features_new("tnum"), span.begin, span.end);
        const Gdk::RGBA& rgba = color(span.color, appearance);
        insertAttribute(list,
                        pango_attr_foreground_new(colorChannel(rgba.get_red()), colorChannel(rgba.get_green()),
                                                  colorChannel(rgba.get_blue())),
                        span.begin, span.end);
        insertAttribute(list, pango_attr_foreground_alpha_new(colorChannel(rgba.get_alpha())), span.begin, span.end);
    }
    return list;
}

RowLine RowDrawing::line(const RowRun& run, Appearance appearance) {
    // The key holds every input of the line: its text, each span's bytes, font and colour, and the
    // appearance the colours resolve in.
    std::string key;
    key.reserve(run.text.size() + 1 + run.spans.size() * 4 * sizeof(std::size_t));
    key.push_back(static_cast<char>(appearanceSlot(appearance)));
    for (const auto& span : run.spans) {
        for (const std::size_t field : {span.begin, span.end, static_cast<std::size_t>(span.font),
                                        static_cast<std::size_t>(span.color)}) {
            key.append(reinterpret_cast<const char*>(&field), sizeof field);
        }
    }
    key.append(run.text);
    if (const auto found = lines_.find(key); found != lines_.end()) return found->second;
    RowLine made = typeset(run, appearance);
    if (lines_.size() >= kLinesKept) lines_.clear();
    lines_.emplace(std::move(key), made);
    return made;
}

RowLine RowDrawing::typeset(const RowRun& run, Appearance appearance) {
    std::shared_ptr<PangoLayout> layout(pango_layout_new(context_), g_object_unref);
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), run.text.data(), static_cast<int>(run.text.size()));
    PangoAttrList* list = attributes(run, appearance);
    pango_layout_set_attributes(layout.get(), list);
    pango_attr_list_unref(list);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {std::move(layout), static_cast<double>(logical.width) / PANGO_SCALE};
}

double RowDrawing::measure(std::string_view text, RowFont font) {
    constexpr std::size_t kMeasuredTextsKept = 1024;
    auto key = std::make_pair(font, std::string(text));
    if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
    if (widths_.size() >= kMeasuredTextsKept) widths_.clear();
    const double width = typeset(RowRun(text, font, ColorToken::textPrimary), Appearance{}).width;
    widths_.emplace(std::move(key), width);
    return width;
}

double RowDrawing::prefixWidth(const RowLine& line, std::size_t byte) {
    if (!line) return 0;
    const char* text = pango_layout_get_text(line.layout.get());
    if (byte >= std::char_traits<char>::length(text)) return line.width;
    PangoRectangle position{};
    pango_layout_index_to_pos(line.layout.get(), static_cast<int>(byte), &position);
    return static_cast<double>(position.x) / PANGO_SCALE;
}

RowLine RowDrawing::fit(const RowRun& run, double width, std::size_t ellipsisByte, Appearance appearance) {
    return fit(run, line(run, appearance), width, ellipsisByte, appearance);
}

RowLine RowDrawing::fit(const RowRun& run, RowLine whole, double width, std::size_t ellipsisByte,
                        Appearance appearance) {
    if (whole.width <= width) return whole;
    const RowRun::Span* style = run.spanAt(ellipsisByte);
    const RowRun token(kRowEllipsis, style ? style->font : RowFont::meta,
                       style ? style->color : ColorToken::textPrimary);
    RowLine tokenLine = line(token, appearance);
    using Cut = RowLineCut::Cut<RowLine>;
    // Cuts at the character under the point where the ellipsis must start.
    const RowLineCut::Truncate<RowLine> truncate = [&](const RowLine&, double aim, const RowLine&) -> std::optional<Cut> {
        int index = 0;
        int trailing = 0;
        const double x = std::max(0.0, aim - tokenLine.width);
        pango_layout_xy_to_index(whole.layout.get(), static_cast<int>(x * PANGO_SCALE), 0, &index, &trailing);
        RowRun cut;
        cut.text = run.text.substr(0, static_cast<std::size_t>(index));
        for (const auto& span : run.spans) {
            if (span.begin >= cut.text.size()) break;
            cut.spans.push_back({span.begin, std::min(span.end, cut.text.size()), span.font, span.color});
        }
        cut.append(kRowEllipsis, token.spans[0].font, token.spans[0].color);
        RowLine made = line(cut, appearance);
        return Cut{made, made.width};
    };
    const auto result = RowLineCut::cut<RowLine>(Cut{whole, whole.width}, width, Cut{tokenLine, tokenLine.width}, truncate);
    if (!result) return {};
    return result->line;
}

RowLine RowDrawing::fitWithSuffix(const RowRun& run, double width, Appearance appearance) {
    if (run.empty()) return {};
    const RowLine whole = line(run, appearance);
    if (whole.width <= width) return whole;
    const bool mainOverflows = prefixWidth(whole, run.mainLength) > width;
    return fit(run, whole, width, mainOverflows ? 0 : run.text.size() - 1, appearance);
}

RowLine RowDrawing::fitMiddle(const RowRun& run, double width, Appearance appearance) {
    if (const RowLine whole = line(run, appearance); whole.width <= width) return whole;
    // Typeset afresh: the kept lines are shared and must stay whole.
    RowLine cut = typeset(run, appearance);
    pango_layout_set_width(cut.layout.get(), static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_ellipsize(cut.layout.get(), PANGO_ELLIPSIZE_MIDDLE);
    PangoRectangle logical{};
    pango_layout_get_extents(cut.layout.get(), nullptr, &logical);
    cut.width = static_cast<double>(logical.width) / PANGO_SCALE;
    return cut;
}

void RowDrawing::drawLineWhole(cairo_t* cr, const RowLine& line, double x, double baseline) {
    if (!line) return;
    cairo_move_to(cr, x, baseline - static_cast<double>(pango_layout_get_baseline(line.layout.get())) / PANGO_SCALE);
    pango_cairo_show_layout(cr, line.layout.get());
}

void RowDrawing::drawLine(cairo_t* cr, const RowLine& line, double x, double baseline) {
    if (!line) return;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    cairo_save(cr);
    cairo_rectangle(cr, x - 1, top, line.width + 2, bottom - top);
    cairo_clip(cr);
    drawLineWhole(cr, line, x, baseline);
    cairo_restore(cr);
}

}  // namespace velmo
