#include "ui/design/token_css.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/actions/mail_actions.hpp"
#include "ui/design/elevation.hpp"
#include "ui/design/emphasis.hpp"
#include "ui/design/glyph.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/press_size.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/spring_curve.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

using ColorSetFile = TokenCSS::ColorSet::File;

// A component's text as a number: the whole text, read in the classic locale whatever the process's.
std::optional<double> colorComponent(const std::map<std::string, std::string>& components, const char* key) {
    const auto found = components.find(key);
    if (found == components.end() || found->second.empty()) return std::nullopt;
    std::istringstream text(found->second);
    text.imbue(std::locale::classic());
    double value = 0;
    text >> std::noskipws >> value;
    if (text.fail() || !text.eof()) return std::nullopt;
    return value;
}

bool hasAppearance(const ColorSetFile::Entry& entry, std::string_view appearance, std::string_view value) {
    if (!entry.appearances) return false;
    for (const auto& candidate : *entry.appearances) {
        if (candidate.appearance == appearance && candidate.value == value) return true;
    }
    return false;
}

ColorSetFile decodeColorSetFile(std::string_view contents) {
    const nlohmann::json json = nlohmann::json::parse(contents);
    ColorSetFile file;
    for (const nlohmann::json& item : json.at("colors")) {
        ColorSetFile::Entry entry;
        if (const auto appearances = item.find("appearances"); appearances != item.end() && !appearances->is_null()) {
            entry.appearances.emplace();
            for (const nlohmann::json& appearance : *appearances) {
                entry.appearances->push_back(
                    {appearance.at("appearance").get<std::string>(), appearance.at("value").get<std::string>()});
            }
        }
        const nlohmann::json& color = item.at("color");
        entry.color.colorSpace = color.at("color-space").get<std::string>();
        entry.color.components = color.at("components").get<std::map<std::string, std::string>>();
        file.colors.push_back(std::move(entry));
    }
    return file;
}

// The spring's position (0 at the start, 1 at the target) `time` seconds in.
double springPosition(double response, double dampingFraction, double time) noexcept {
    return SpringCurve{response, dampingFraction}.value(time);
}

// The squared distance of the curve through (x1, y1, x2, y2) from the samples, each found on the
// curve by bisecting its x.
struct BezierFit {
    std::vector<std::pair<double, double>> samples;

    [[nodiscard]] double error(const std::array<double, 4>& p) const noexcept {
        double sum = 0;
        for (const auto& [x, y] : samples) {
            double low = 0;
            double high = 1;
            for (int step = 0; step < 40; ++step) {
                const double mid = (low + high) / 2;
                if (x > bezier(mid, p[0], p[2])) {
                    low = mid;
                } else {
                    high = mid;
                }
            }
            const double s = (low + high) / 2;
            const double miss = bezier(s, p[1], p[3]) - y;
            sum += miss * miss;
        }
        return sum;
    }

    static double bezier(double s, double first, double second) noexcept {
        return 3 * (1 - s) * (1 - s) * s * first + 3 * (1 - s) * s * s * second + s * s * s;
    }
};

// Lines of the sheet, each at its indentation level.
class SheetWriter {
public:
    void line(int level, std::string_view text) {
        if (!text.empty()) {
            text_.append(static_cast<std::size_t>(2 * level), ' ');
            text_ += text;
        }
        text_ += '\n';
    }
    void blank() { line(0, ""); }
    void property(int level, std::string_view name, std::string_view value) {
        line(level, "--" + std::string(name) + ": " + std::string(value) + ";");
    }
    void comment(int level, std::string_view text) { line(level, "/* " + std::string(text) + " */"); }

    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    std::string text_;
};

struct SiteSize {
    std::string_view styleSheetName;
    double points;
};

// The sizes of the parts the site rebuilds, in the sheet's order; the icon sizes stand among them.
constexpr SiteSize kSiteSizes[] = {
    {"title-bar-height", Layout::titleBarHeight},
    {"sidebar-width", Layout::sidebarWidth},
    {"sidebar-row-height", Layout::sidebarRowHeight},
    {"row-height", Layout::rowHeight},
    {"row-height-compact", Layout::rowHeightCompact},
    {"row-line-pitch", Layout::rowLinePitch},
    {"row-inset", Layout::rowInset},
    {"row-text-padding", Layout::rowTextPadding},
    {"row-fill-gap", Layout::rowFillGap},
    {"list-leading-inset", Layout::listLeadingInset},
    {"list-trailing-inset", Layout::listTrailingInset},
    {"date-header-height", Layout::dateHeaderHeight},
    {"stack-header-height", Layout::stackHeaderHeight},
    {"stack-dot-size", Layout::stackDotSize},
    {"unread-mark-size", Layout::unreadMarkSize},
    {"time-column-min-width", Layout::timeColumnMinWidth},
    {"space-chip-height", Layout::spaceChipHeight},
    {"chip-height", Layout::chipHeight},
    {"control-height", Layout::controlHeight},
    {"key-hint-size", Layout::keyHintSize},
    {"floating-bar-height", Layout::floatingBarHeight},
    {"floating-bar-inset", Layout::floatingBarInset},
    {"countdown-ring-size", Layout::countdownRingSize},
    {"tray-row-height", Layout::trayRowHeight},
    {"tray-min-width", Layout::trayMinWidth},
    {"todo-row-height", Layout::todoRowHeight},
    {"todo-check-size", Layout::todoCheckSize},
    {"reply-field-height", Layout::replyFieldHeight},
    {"composer-send-width", Layout::composerSendWidth},
    {"rewrite-tray-width", Layout::rewriteTrayWidth},
    {"thread-column-max-width", Layout::threadColumnMaxWidth},
    {IconSize::exported[0].styleSheetName, IconSize::exported[0].points},
    {IconSize::exported[1].styleSheetName, IconSize::exported[1].points},
    {IconSize::exported[2].styleSheetName, IconSize::exported[2].points},
    {IconSize::exported[3].styleSheetName, IconSize::exported[3].points},
    {"sidebar-row-gap", Layout::sidebarRowGap},
    {"filter-bar-height", Layout::filterBarHeight},
    {"list-footer-height", Layout::listFooterHeight},
    {"sync-status-height", Layout::syncStatusHeight},
    {"subject-min-width", Layout::subjectMinWidth},
    {"subject-floor-width", Layout::subjectFloorWidth},
    {"account-label-max-width", Layout::accountLabelMaxWidth},
    {"space-chip-max-width", Layout::spaceChipMaxWidth},
    {"text-overhang", Layout::textOverhang},
    {"toolbar-button", Layout::toolbarButton},
    {"toolbar-group-gap", Layout::toolbarGroupGap},
    {"thread-gutter", Layout::threadGutter},
    {"thread-trailing-gutter", Layout::threadTrailingGutter},
    {"own-message-indent", Layout::ownMessageIndent},
    {"folded-message-height", Layout::foldedMessageHeight},
    {"reading-width", Layout::readingWidth},
    {"composer-label-width", Layout::composerLabelWidth},
    {"composer-body-min-height", Layout::composerBodyMinHeight},
    {"recipient-chip-max-width", Layout::recipientChipMaxWidth},
    {"chip-remove-button", Layout::chipRemoveButton},
    {"tray-text-width", Layout::trayTextWidth},
    {"todo-row-two-line-height", Layout::todoRowTwoLineHeight},
    {"todo-header-height", Layout::todoHeaderHeight},
    {"hit-target", Layout::hitTarget},
    {"address-pill-gap", Layout::addressPillGap},
    {"address-pill-horizontal", Layout::addressPillHorizontal},
};
static_assert(std::size(kSiteSizes) == 61);

std::string pixels(double points) { return TokenCSS::number(points) + "px"; }

std::string shadow(Elevation elevation, bool isDark) {
    return "0 " + pixels(ElevationShadow::offsetY(elevation)) + " " + pixels(2 * ElevationShadow::radius(elevation)) +
           " rgb(0 0 0 / " + TokenCSS::number(ElevationShadow::opacity(elevation, isDark)) + ")";
}

std::string_view fontVariable(Typeface typeface) {
    switch (typeface) {
        case Typeface::serif: return "var(--font-serif)";
        case Typeface::mono: return "var(--font-mono)";
        case Typeface::sans: break;
    }
    return "var(--font-sans)";
}

void writeColors(SheetWriter& out, int level, const std::vector<TokenCSS::ColorSet>& sets,
                 TokenCSS::RGBA TokenCSS::ColorSet::*variant) {
    for (std::size_t i = 0; i < sets.size(); ++i) {
        out.property(level, styleSheetName(allCases<ColorToken>()[i]), TokenCSS::color(sets[i].*variant));
    }
}

void writeShadows(SheetWriter& out, int level, bool isDark) {
    out.property(level, "shadow-card", shadow(Elevation::card, isDark));
    out.property(level, "shadow-tray", shadow(Elevation::tray, isDark));
}

}  // namespace

TokenCSS::ExportError::ExportError(Case which, std::string assetName)
    : std::runtime_error("Color set " + assetName + " is not an sRGB color set this export can read"),
      which_(which),
      assetName_(std::move(assetName)) {}

TokenCSS::ColorSet TokenCSS::readColorSet(std::string_view assetName, std::string_view contents) {
    const auto unreadable = [&] { return ExportError(ExportError::Case::unreadableColorSet, std::string(assetName)); };
    ColorSetFile file;
    try {
        file = decodeColorSetFile(contents);
    } catch (const nlohmann::json::exception&) {
        throw unreadable();
    }
    std::map<std::string, RGBA> variants;
    for (const auto& entry : file.colors) {
        if (entry.color.colorSpace != "srgb" || entry.color.components.empty()) throw unreadable();
        const auto red = colorComponent(entry.color.components, "red");
        const auto green = colorComponent(entry.color.components, "green");
        const auto blue = colorComponent(entry.color.components, "blue");
        const auto alpha = colorComponent(entry.color.components, "alpha");
        if (!red || !green || !blue || !alpha) throw unreadable();
        std::string key = hasAppearance(entry, "luminosity", "dark") ? "dark" : "light";
        if (hasAppearance(entry, "contrast", "high")) key += "-high";
        variants[key] = RGBA{*red, *green, *blue, *alpha};
    }
    const auto variant = [&](const char* key) -> std::optional<RGBA> {
        const auto found = variants.find(key);
        if (found == variants.end()) return std::nullopt;
        return found->second;
    };
    const auto light = variant("light");
    if (!light) throw unreadable();
    return ColorSet{*light, variant("dark").value_or(*light), variant("light-high"), variant("dark-high")};
}

TokenCSS::ColorSet TokenCSS::readColorSet(const std::filesystem::path& catalogue, ColorToken token) {
    const std::string assetName(rawValue(token));
    std::ifstream file(catalogue / (assetName + ".colorset") / "Contents.json", std::ios::binary);
    if (!file.is_open()) throw ExportError(ExportError::Case::unreadableColorSet, assetName);
    std::stringstream contents;
    contents << file.rdbuf();
    return readColorSet(assetName, contents.str());
}

std::vector<TokenCSS::ColorSet> TokenCSS::readColorSets(const std::filesystem::path& catalogue) {
    std::vector<ColorSet> sets;
    for (const ColorToken token : allCases<ColorToken>()) sets.push_back(readColorSet(catalogue, token));
    return sets;
}

std::string TokenCSS::number(double value) {
    const double rounded = std::round(value * 1000) / 1000;
    char text[64];
    if (rounded == std::floor(rounded)) {
        // No "-0" for a value that rounds to nothing.
        std::snprintf(text, sizeof text, "%.0f", rounded == 0 ? 0.0 : rounded);
        return text;
    }
    std::snprintf(text, sizeof text, "%.3f", rounded);
    std::string written = text;
    while (written.back() == '0') written.pop_back();
    return written;
}

int TokenCSS::colorByte(double component) noexcept {
    return component <= 0 ? 0 : static_cast<int>(std::round(std::min(1.0, component) * 255));
}

std::string TokenCSS::color(const RGBA& colour) {
    const auto byte = colorByte;
    char text[64];
    if (colour.alpha >= 1) {
        std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(colour.red), byte(colour.green), byte(colour.blue));
        return text;
    }
    std::snprintf(text, sizeof text, "rgb(%d %d %d / ", byte(colour.red), byte(colour.green), byte(colour.blue));
    return text + number(colour.alpha) + ")";
}

std::string TokenCSS::milliseconds(double seconds) {
    return std::to_string(static_cast<long long>(std::round(seconds * 1000))) + "ms";
}

std::string TokenCSS::cubicBezier(const TimingCurve& curve) {
    return "cubic-bezier(" + number(curve.x1) + ", " + number(curve.y1) + ", " + number(curve.x2) + ", " +
           number(curve.y2) + ")";
}

double TokenCSS::springLength(double response, double dampingFraction) {
    const double end = 10 * response;
    if (!(end > 0)) return 0.001;
    double last = 0;
    // A running sum, as a page's sampler steps, not exact multiples of a millisecond.
    for (double t = 0; t < end; t += 0.001) {
        if (std::abs(1 - springPosition(response, dampingFraction, t)) >= 0.001) last = t;
    }
    return std::round((last + 0.001) * 1000) / 1000;
}

TimingCurve TokenCSS::nearestBezier(double response, double dampingFraction) {
    const double length = springLength(response, dampingFraction);
    BezierFit fit;
    bool overshoots = false;
    for (int i = 1; i <= 59; ++i) {
        const double x = i / 60.0;
        const double y = springPosition(response, dampingFraction, x * length);
        overshoots = overshoots || y > 1;
        fit.samples.emplace_back(x, y);
    }
    const double cap = overshoots ? std::numeric_limits<double>::infinity() : 1.0;

    constexpr std::array<std::array<double, 4>, 3> kStarts{{{0.2, 0.8, 0.3, 1.0}, {0.3, 1.5, 0.6, 1.0},
                                                            {0.25, 1.0, 0.5, 1.0}}};
    constexpr std::array<double, 5> kSteps{0.1, 0.05, 0.02, 0.01, 0.005};
    std::array<double, 4> best = kStarts[0];
    double bestError = std::numeric_limits<double>::infinity();
    for (const auto& start : kStarts) {
        std::array<double, 4> point = start;
        point[1] = std::min(point[1], cap);
        point[3] = std::min(point[3], cap);
        double error = fit.error(point);
        for (const double step : kSteps) {
            bool improved = true;
            while (improved) {
                improved = false;
                for (std::size_t coordinate = 0; coordinate < 4; ++coordinate) {
                    for (const double sign : {-1.0, 1.0}) {
                        std::array<double, 4> trial = point;
                        double value = point[coordinate] + sign * step;
                        if (coordinate % 2 == 0) {
                            value = value <= 0 ? 0 : std::min(value, 1.0);
                        } else {
                            value = std::min(value, cap);
                        }
                        trial[coordinate] = value;
                        const double trialError = fit.error(trial);
                        if (trialError < error - 1e-12) {
                            point = trial;
                            error = trialError;
                            improved = true;
                        }
                    }
                }
            }
        }
        if (error < bestError) {
            best = point;
            bestError = error;
        }
    }
    const auto twoDecimals = [](double value) { return std::round(value * 100) / 100; };
    return TimingCurve{twoDecimals(best[0]), twoDecimals(best[1]), twoDecimals(best[2]), twoDecimals(best[3])};
}

std::string TokenCSS::exactCurve(double response, double dampingFraction) {
    const double length = springLength(response, dampingFraction);
    std::string curve = "linear(";
    for (int k = 0; k < 24; ++k) {
        curve += number(springPosition(response, dampingFraction, (k / 24.0) * length));
        curve += ", ";
    }
    return curve + "1)";
}

std::string TokenCSS::styleSheet(const std::filesystem::path& catalogue) {
    return styleSheet(readColorSets(catalogue));
}

std::string TokenCSS::styleSheet(const std::vector<ColorSet>& sets) {
    SheetWriter out;
    out.line(0, "/* Generated by tools/tokens/export_css from ui/design and ui/resources/Colors.");
    out.line(0, "   Do not edit: change the token, then run tools/tokens/export_css. CI checks this file. */");
    out.line(0, ":root {");
    out.line(1, "color-scheme: light dark;");
    out.comment(1, "Colour, light (DESIGN.md 5.1)");
    writeColors(out, 1, sets, &ColorSet::light);
    out.blank();

    out.comment(1, "Type (DESIGN.md 5.2). SF Pro stands in for Suisse Int'l until it is licensed");
    out.property(1, "font-serif", "ui-serif, Georgia, serif");
    out.property(1, "font-sans", "-apple-system, sans-serif");
    out.property(1, "font-mono", "ui-monospace, Menlo, monospace");
    for (const TextStyle& style : TextStyle::allCases) {
        const std::string prefix = "type-" + styleSheetWords(style.caseName());
        out.property(1, prefix + "-family", fontVariable(style.typeface()));
        out.property(1, prefix + "-size", pixels(style.size()));
        out.property(1, prefix + "-weight", std::to_string(style.cssWeight()));
    }
    out.property(1, "type-body-line-height", number(TextStyle::bodyLineHeight));
    out.property(1, "type-body-line-spacing", pixels(TextStyle::body.lineSpacing()));
    out.blank();

    out.comment(1, "Spacing, on the 4 pt grid (DESIGN.md 5.3)");
    for (const auto& step : Spacing::steps) out.property(1, "space-" + std::to_string(step.n), pixels(step.points));
    out.blank();

    out.comment(1, "Radius, continuous corners in the app (DESIGN.md 5.3)");
    out.property(1, "radius-control", pixels(Radius::control));
    out.property(1, "radius-row", pixels(Radius::row));
    out.property(1, "radius-card", pixels(Radius::card));
    out.property(1, "radius-tray", pixels(Radius::tray));
    out.property(1, "radius-chip", pixels(Radius::chip));
    out.property(1, "radius-skeleton", pixels(Radius::skeleton));
    out.blank();

    out.comment(1, "Lines");
    out.property(1, "stroke-focus-ring", pixels(Stroke::focusRing));
    out.property(1, "stroke-countdown-ring", pixels(Stroke::countdownRing));
    out.property(1, "stroke-choice-mark", pixels(Stroke::choiceMark));
    out.property(1, Chevron::styleSheetName, pixels(Chevron::strokeStyle().lineWidth));
    out.blank();

    out.comment(1, "Sizes of the parts the site rebuilds");
    for (const auto& size : kSiteSizes) out.property(1, size.styleSheetName, pixels(size.points));
    out.blank();

    out.comment(1, "Elevation, light. A CSS blur is twice the radius of the app's shadow");
    writeShadows(out, 1, false);
    out.blank();

    out.comment(1, "Opacities");
    for (const auto& emphasis : Emphasis::exported) out.property(1, emphasis.styleSheetName, number(emphasis.opacity));
    out.blank();

    out.comment(1, "Motion (DESIGN.md 8). Each spring: its length, the nearest cubic-bezier, the exact curve");
    for (const Motion& spring : {Motion::row, Motion::tray, Motion::rowToThread, Motion::moment}) {
        const std::string name = "motion-" + std::string(spring.styleSheetName());
        const std::string length = milliseconds(springLength(spring.response(), spring.dampingFraction()));
        const std::string easing = cubicBezier(nearestBezier(spring.response(), spring.dampingFraction()));
        out.property(1, name + "-duration", length);
        out.property(1, name + "-easing", easing);
        out.property(1, name + "-spring", exactCurve(spring.response(), spring.dampingFraction()));
        out.property(1, name, length + " " + easing);
    }
    const std::string easeOut = cubicBezier(Animation::kEaseOutCurve);
    const std::string fade = milliseconds(0.15);
    out.property(1, "motion-exit", fade + " " + easeOut);
    out.property(1, "motion-reduced", fade + " " + easeOut);
    out.property(1, "motion-hover-out",
                 milliseconds(Motion::hoverOutDuration) + " " + cubicBezier(Motion::hoverOutCurve));
    out.property(1, "motion-row-action",
                 milliseconds(Motion::rowActionDuration) + " " + cubicBezier(Motion::rowActionCurve));
    out.property(1, "motion-row-action-duration", milliseconds(Motion::rowActionDuration));
    out.property(1, "motion-reduced-duration", fade);
    out.property(1, "motion-fold", milliseconds(Motion::foldDuration) + " " + cubicBezier(Motion::rowActionCurve));
    // Whole seconds of the undo window: a fraction of a second is dropped.
    const auto undoSeconds = std::chrono::duration_cast<std::chrono::seconds>(MailActions::standardUndoWindow);
    out.property(1, "motion-countdown", milliseconds(static_cast<double>(undoSeconds.count())) + " linear");
    out.property(1, "motion-tray-start-scale", number(Motion::trayStartScale));
    out.property(1, "motion-tray-end-scale", number(Motion::trayEndScale));
    out.property(1, "motion-bar-rise", pixels(Motion::barRise));
    out.property(1, "motion-stamp-start-scale", number(Motion::stampStartScale));
    out.property(1, "motion-press-scale-small", number(PressSize::small.scale()));
    out.property(1, "motion-press-scale-regular", number(PressSize::regular.scale()));
    out.property(1, "motion-press-scale-large", number(PressSize::large.scale()));
    out.line(0, "}");
    out.blank();

    out.comment(0, R"(Dark: the system's, unless the page sets data-theme="light"; or data-theme="dark".)");
    out.line(0, "@media (prefers-color-scheme: dark) {");
    out.line(1, R"(:root:not([data-theme="light"]) {)");
    writeColors(out, 2, sets, &ColorSet::dark);
    writeShadows(out, 2, true);
    out.line(1, "}");
    out.line(0, "}");
    out.blank();
    out.line(0, R"(:root[data-theme="dark"] {)");
    writeColors(out, 1, sets, &ColorSet::dark);
    writeShadows(out, 1, true);
    out.line(0, "}");

    const bool hasContrast = std::any_of(sets.begin(), sets.end(), [](const ColorSet& set) {
        return set.lightContrast.has_value() || set.darkContrast.has_value();
    });
    if (hasContrast) {
        // A set with only one contrast variant falls back to its ordinary colour on the other side.
        const auto writeContrast = [&](int level, bool isDark) {
            for (std::size_t i = 0; i < sets.size(); ++i) {
                const ColorSet& set = sets[i];
                if (!set.lightContrast && !set.darkContrast) continue;
                const RGBA colour = isDark ? set.darkContrast.value_or(set.dark) : set.lightContrast.value_or(set.light);
                out.property(level, styleSheetName(allCases<ColorToken>()[i]), color(colour));
            }
        };
        out.blank();
        out.comment(0, "Increase Contrast (DESIGN.md 13).");
        out.line(0, "@media (prefers-contrast: more) {");
        out.line(1, ":root {");
        writeContrast(2, false);
        out.line(1, "}");
        out.line(0, "}");
        out.blank();
        out.line(0, "@media (prefers-contrast: more) and (prefers-color-scheme: dark) {");
        out.line(1, R"(:root:not([data-theme="light"]) {)");
        writeContrast(2, true);
        out.line(1, "}");
        out.line(0, "}");
    }
    return out.take();
}

}  // namespace velmo
