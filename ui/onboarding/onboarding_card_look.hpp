#pragma once
// What the first run's cards show, worked out without a toolkit: the card's size in the area it
// is given, the footer's buttons with their key caps and spoken hints, the account card's line
// for each phase of the sign-in, and the looks of the structure card's rows. The views only draw
// these. Pure functions, for any thread.
#include <optional>
#include <string>
#include <string_view>

#include "ui/design/color_token.hpp"
#include "ui/design/text_style.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/onboarding_step.hpp"

namespace velmo {

namespace OnboardingCardLook {

inline constexpr double kSideMargin = 48;  // the card leaves 24 on each side of the area
inline constexpr double kWideFrom = 768;   // a structure card this wide or wider lays out wide
inline constexpr double kWideWidth = 720;
inline constexpr double kQuestionWidth = 520;
inline constexpr double kCardWidth = 440;
inline constexpr double kTopPadding = 36;
inline constexpr double kHeightReserve = 52 + 16;
inline constexpr double kRadius = 20;
inline constexpr double kEdge = 24;
inline constexpr double kAccountLineHeight = 48;

// Key caps as this desktop names the keys, and what assistive technologies hear of them.
inline constexpr std::string_view kEscapeKey = "Esc";
inline constexpr std::string_view kReturnKey = "Enter";
inline constexpr std::string_view kSkipKey = "S";
inline constexpr std::string_view kSpaceKey = "Space";
inline constexpr std::string_view kEscapeSpoken = "Escape";
inline constexpr std::string_view kReturnSpoken = "Return";
inline constexpr std::string_view kChooseFirst = "Choose an answer first";

inline constexpr std::string_view kWelcomeTitle = "Welcome to Velmo";
inline constexpr std::string_view kWelcomeDetail =
    "Velmo orders your mail by what it means: what needs you, what informs you, and what can wait. A few short "
    "questions set it up. Every one of them can be skipped.";
inline constexpr std::string_view kAccountTitle = "Add your first account";
inline constexpr std::string_view kAccountDetail =
    "You sign in with Google in your browser. Velmo never sees your password, and your mail stays on this computer.";
inline constexpr std::string_view kConnected = "Connected";
inline constexpr std::string_view kMoreAboutThis = "More about this";
inline constexpr std::string_view kLess = "Less";
inline constexpr std::string_view kProgressLabel = "Progress";

// The structure card lays out wide from 768 of width.
[[nodiscard]] bool isWide(const OnboardingStep& step, double areaWidth) noexcept;
// min(width − 48, the step's limit: 720 wide, 520 on a question, 440 otherwise); 0 when that is not
// positive.
[[nodiscard]] double width(const OnboardingStep& step, double areaWidth) noexcept;
// The tallest the card may be: the height less 68, never below 0.
[[nodiscard]] double maximumHeight(double areaHeight) noexcept;

}  // namespace OnboardingCardLook

// The footer of a card, from the leading edge: Back, a gap, Skip, the main button.
struct OnboardingFooterLook {
    struct Button {
        std::string title;
        std::optional<std::string> key{};  // the cap beside the title
        std::string spokenHint;
        bool isEnabled = true;
        bool operator==(const Button&) const = default;
    };
    std::optional<Button> back{};
    std::optional<Button> skip{};
    Button primary{};

    // Return presses exactly one of Skip and the main button; the cap says which.
    [[nodiscard]] static OnboardingFooterLook of(const OnboardingModel& onboarding);
    // The same from what the model answers, for the card's `step`.
    [[nodiscard]] static OnboardingFooterLook of(const OnboardingStep& step, bool canGoBack, bool canSkip,
                                                 bool canContinue, std::string primaryTitle);
    bool operator==(const OnboardingFooterLook&) const = default;
};

// The account card's line under its heading: nothing (its 48 of height stay), a notice of a title
// and a detail, or the connected address beside a tick.
struct AccountLineLook {
    enum class Kind { none, notice, connected };
    Kind kind = Kind::none;
    std::string title{};
    std::string detail{};  // the address when connected

    // `signInIsOff` tells a launch that keeps off the user's data from a build without a client.
    [[nodiscard]] static AccountLineLook of(const OnboardingModel::AccountPhase& phase, bool canSignIn,
                                            bool signInIsOff);
    bool operator==(const AccountLineLook&) const = default;
};

// A structure card row's name and height: ticked rows name their space in the sender style and the
// primary colour, unticked ones in the subject style and the secondary colour; the All row (ticked,
// no tick shown) in the subject style and the primary colour.
struct PlanRowLook {
    static constexpr double kHeight = 44;
    static constexpr double kCompactHeight = 36;
    static constexpr double kRadius = 8;
    // Laid out, see-through, in place of a missing key so every row keeps its texts as wide.
    static constexpr std::string_view kKeyPlaceholder = "Ctrl+0";

    const TextStyle* nameStyle = &TextStyle::rowSubject;
    ColorToken nameColor = ColorToken::textSecondary;
    ColorToken iconColor = ColorToken::textSecondary;
    bool showsTick = false;  // the tick mark is drawn
    double minimumHeight = kHeight;

    [[nodiscard]] static PlanRowLook of(bool isTicked, bool showsTick, bool isCompact) noexcept;
    // "Ctrl+1" … "Ctrl+9" for the first nine ticked rows, "Ctrl+0" for All; none beyond.
    [[nodiscard]] static std::optional<std::string> key(std::optional<int> tickedPosition);
};

}  // namespace velmo
