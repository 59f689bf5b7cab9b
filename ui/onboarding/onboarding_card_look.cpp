/*
 * Works out sizes, texts and key caps for the first-run cards purely from the values passed in,
 * keeping nothing between calls. The footer built from the model only gathers the model's answers
 * and passes them to the second overload, which holds the rules, so those can be exercised without
 * a model. The card's width leans on isWide for the structure step. The account line is picked by
 * the sign-in's phase first, and the two sign-in flags count only when no phase has claimed the
 * line.
 */
#include "ui/onboarding/onboarding_card_look.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace velmo {

bool OnboardingCardLook::isWide(const OnboardingStep& step, double areaWidth) noexcept {
    return step == OnboardingStep::structure && areaWidth >= kWideFrom;
}

double OnboardingCardLook::width(const OnboardingStep& step, double areaWidth) noexcept {
    double limit = kCardWidth;
    if (isWide(step, areaWidth)) limit = kWideWidth;
    else if (step.which() == OnboardingStep::Case::question) limit = kQuestionWidth;
    // The margin comes off the area before the limit applies: a question in 500 gets min(452, 520)
    // = 452, while an account card there gets 440. In an area of 40 the difference is -8, which
    // the outer max turns into 0.
    return std::max(std::min(areaWidth - kSideMargin, limit), 0.0);
}

double OnboardingCardLook::maximumHeight(double areaHeight) noexcept {
    return std::max(areaHeight - kHeightReserve, 0.0);
}

OnboardingFooterLook OnboardingFooterLook::of(const OnboardingModel& onboarding) {
    return of(onboarding.state->step, onboarding.canGoBack(), onboarding.canSkip(), onboarding.canContinue(),
              onboarding.primaryTitle());
}

OnboardingFooterLook OnboardingFooterLook::of(const OnboardingStep& step, bool canGoBack, bool canSkip,
                                              bool canContinue, std::string primaryTitle) {
    using namespace OnboardingCardLook;
    OnboardingFooterLook look;
    if (canGoBack) {
        look.back = Button{.title = "Back", .key = std::string(kEscapeKey), .spokenHint = std::string(kEscapeSpoken)};
    }
    // Return skips while there is nothing to go on with yet.
    const bool returnSkips = canSkip && !canContinue;
    if (canSkip) {
        const bool onAccount = step == OnboardingStep::account;
        std::optional<std::string> key;
        // The account card gives Skip a key of its own, because Enter there belongs to the sign-in
        // button.
        if (onAccount) key = std::string(kSkipKey);
        else if (returnSkips) key = std::string(kReturnKey);
        look.skip = Button{.title = "Skip",
                           .key = std::move(key),
                           .spokenHint = std::string(onAccount ? kSkipKey : kReturnSpoken)};
    }
    // The main button gives up its Enter cap only when Skip has taken it. With neither Skip nor a
    // way on, as during a sign-in, it keeps the cap but is disabled.
    look.primary = Button{.title = std::move(primaryTitle),
                          .key = returnSkips ? std::nullopt : std::optional(std::string(kReturnKey)),
                          .spokenHint = std::string(returnSkips ? kChooseFirst : kReturnSpoken),
                          .isEnabled = canContinue};
    return look;
}

AccountLineLook AccountLineLook::of(const OnboardingModel::AccountPhase& phase, bool canSignIn, bool signInIsOff) {
    using Phase = OnboardingModel::AccountPhase;
    const auto notice = [](std::string title, std::string detail) {
        return AccountLineLook{.kind = Kind::notice, .title = std::move(title), .detail = std::move(detail)};
    };
    if (const auto* connected = std::get_if<Phase::Connected>(&phase.value)) {
        return {.kind = Kind::connected, .title = std::string(OnboardingCardLook::kConnected), .detail = connected->email};
    }
    if (const auto* failed = std::get_if<Phase::Failed>(&phase.value)) {
        // From the third failure on, the stored reason is no longer shown and the advice changes
        // to going on without an account.
        if (failed->attempts >= 3) {
            return notice("Still couldn’t sign in.", "Go on without an account and add it later in Settings.");
        }
        return notice("Couldn’t sign in.", failed->reason.value_or("Google did not answer. Nothing is lost."));
    }
    if (std::holds_alternative<Phase::Connecting>(phase.value)) {
        return notice("Finish signing in in your browser.", "Velmo waits here.");
    }
    if (std::holds_alternative<Phase::Cancelled>(phase.value)) {
        return notice("No account added.", "Sign in now, or later in Settings.");
    }
    if (std::holds_alternative<Phase::Offline>(phase.value)) {
        return notice("This computer is offline.", "Sign in once it is connected, or go on without an account for now.");
    }
    // An idle sign-in gets this far. If signing in is possible the default look, of kind none,
    // leaves the line empty.
    if (canSignIn) return {};
    return notice(signInIsOff ? "Sign-in is off in this launch, which runs on invented mail."
                              : "This build has no Google client ID, so it cannot sign in.",
                  "Velmo runs on practice mail here: invented threads, nothing of yours.");
}

PlanRowLook PlanRowLook::of(bool isTicked, bool showsTick, bool isCompact) noexcept {
    PlanRowLook look;
    // A tick needs both flags. The All row passes isTicked without showsTick, so it keeps the
    // subject style below yet gets the primary colour, which follows isTicked alone.
    look.showsTick = isTicked && showsTick;
    look.nameStyle = look.showsTick ? &TextStyle::rowSender : &TextStyle::rowSubject;
    look.nameColor = isTicked ? ColorToken::textPrimary : ColorToken::textSecondary;
    look.iconColor = look.nameColor;
    look.minimumHeight = isCompact ? kCompactHeight : kHeight;
    return look;
}

std::optional<std::string> PlanRowLook::key(std::optional<int> tickedPosition) {
    // Positions 0 to 9 map straight to their digit, so 3 gives "Ctrl+3"; 10 has no single digit
    // key and gets none.
    if (!tickedPosition || *tickedPosition < 0 || *tickedPosition > 9) return std::nullopt;
    return "Ctrl+" + std::to_string(*tickedPosition);
}

}  // namespace velmo
