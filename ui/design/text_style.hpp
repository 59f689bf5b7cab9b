#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// The three type families: the desktop's serif, sans-serif and monospaced faces.
enum class Typeface { serif, sans, mono };

// The fontconfig family a typeface is set in: "serif", "sans-serif", "monospace".
[[nodiscard]] std::string_view fontFamily(Typeface typeface) noexcept;

enum class FontWeight { regular, medium, semibold, bold };

// A font as the toolkit's text layout takes it.
struct FontSpec {
    std::string family;
    FontWeight weight = FontWeight::regular;
    double size = 0;  // points, drawn as that many device-independent pixels
    bool tabularDigits = false;

    // Pango's description text: family, weight word unless regular, size in pixels
    // ("sans-serif Semi-Bold 13px").
    [[nodiscard]] std::string pangoDescription() const;
    // The OpenType features to switch on, as Pango's font-features text: "tnum" or nothing.
    [[nodiscard]] std::string_view fontFeatures() const noexcept;

    bool operator==(const FontSpec&) const = default;
};

// The eleven styles all text is set in; views never choose a size of their own.
class TextStyle {
public:
    static const TextStyle display;
    static const TextStyle threadSubject;
    static const TextStyle rowSubjectUnread;
    static const TextStyle rowSubject;
    static const TextStyle rowSender;
    static const TextStyle answer;
    static const TextStyle rowMatch;
    static const TextStyle metadata;
    static const TextStyle metadataMatch;
    static const TextStyle body;
    static const TextStyle keyHint;
    static const std::array<TextStyle, 11> allCases;

    // Body text's line height, a multiple of its size (the mail renderer and the style sheets).
    static constexpr double bodyLineHeight = 1.5;

    [[nodiscard]] constexpr std::string_view caseName() const noexcept { return caseName_; }
    [[nodiscard]] constexpr Typeface typeface() const noexcept { return typeface_; }
    [[nodiscard]] constexpr double size() const noexcept { return size_; }
    [[nodiscard]] constexpr FontWeight weight() const noexcept { return weight_; }
    // Extra space between lines, in points.
    [[nodiscard]] constexpr double lineSpacing() const noexcept { return lineSpacing_; }
    // The numeric weight: bold 700, semibold 600, medium 500, otherwise 400.
    [[nodiscard]] int cssWeight() const noexcept;

    // The style's font; with tabular digits, every digit takes the same width.
    [[nodiscard]] FontSpec font(bool monospacedDigits = false) const;

    bool operator==(const TextStyle&) const = default;

private:
    constexpr TextStyle(std::string_view caseName, Typeface typeface, double size, FontWeight weight,
                        double lineSpacing) noexcept
        : caseName_(caseName), typeface_(typeface), size_(size), weight_(weight), lineSpacing_(lineSpacing) {}

    std::string_view caseName_;
    Typeface typeface_;
    double size_;
    FontWeight weight_;
    double lineSpacing_;
};

inline constexpr TextStyle TextStyle::display{"display", Typeface::serif, 24, FontWeight::medium, 0};
inline constexpr TextStyle TextStyle::threadSubject{"threadSubject", Typeface::serif, 18, FontWeight::medium, 0};
inline constexpr TextStyle TextStyle::rowSubjectUnread{"rowSubjectUnread", Typeface::sans, 13, FontWeight::semibold, 0};
inline constexpr TextStyle TextStyle::rowSubject{"rowSubject", Typeface::sans, 13, FontWeight::regular, 0};
inline constexpr TextStyle TextStyle::rowSender{"rowSender", Typeface::sans, 13, FontWeight::medium, 0};
inline constexpr TextStyle TextStyle::answer{"answer", Typeface::sans, 15, FontWeight::regular, 0};
inline constexpr TextStyle TextStyle::rowMatch{"rowMatch", Typeface::sans, 13, FontWeight::bold, 0};
inline constexpr TextStyle TextStyle::metadata{"metadata", Typeface::sans, 12, FontWeight::regular, 0};
inline constexpr TextStyle TextStyle::metadataMatch{"metadataMatch", Typeface::sans, 12, FontWeight::semibold, 0};
inline constexpr TextStyle TextStyle::body{"body", Typeface::sans, 15, FontWeight::regular, 5};
inline constexpr TextStyle TextStyle::keyHint{"keyHint", Typeface::mono, 11, FontWeight::regular, 0};
inline constexpr std::array<TextStyle, 11> TextStyle::allCases{
    display, threadSubject, rowSubjectUnread, rowSubject, rowSender, answer,
    rowMatch, metadata, metadataMatch, body, keyHint,
};

// Lines text up by the middle of its capitals: the first-baseline guide a view aligned this way
// reports, so rows aligned on first baselines centre their capitals.
struct CapHeightAlignment {
    double capHeight = 0;                 // of the view's own style
    std::optional<double> otherCapHeight;  // of the style it lines up with, when there is one

    // With no other style: the view's vertical centre plus half the cap height. With one: the
    // first baseline moved by half the difference of the two cap heights.
    [[nodiscard]] double guide(double viewHeight, double firstBaseline) const noexcept;
};

}  // namespace velmo
