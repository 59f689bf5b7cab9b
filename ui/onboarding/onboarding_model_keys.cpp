/*
 * Turns key presses into onboarding actions and tells the caller whether a key was used.
 * handleFilmKey acts only at the intro; handleKey reads the phase once, settles the done phase
 * itself and passes the keys of a card on to handleCardKey. False leaves the key to the caller,
 * while true can also mean that the key was taken and changed nothing.
 */
#include "ui/onboarding/onboarding_model.hpp"

namespace velmo {
namespace {

// The value of a typed digit 0 to 9; none for any other text.
std::optional<int> typedDigit(const std::string& typed) {
    if (typed.size() != 1 || typed[0] < '0' || typed[0] > '9') return std::nullopt;
    return typed[0] - '0';
}

}  // namespace

void OnboardingModel::handleFilmKey(const std::optional<InboxKey>& key) {
    if (state->step != OnboardingStep::intro) return;
    if (key == InboxKey::character("m")) toggleSound();
    else filmFinished();
}

bool OnboardingModel::handleKey(const InboxKey& key, bool shift, bool command) {
    const Phase shown = phase();
    if (std::holds_alternative<Phase::Done>(shown.value)) {
        // This test comes before the one on command, so Ctrl with Return completes too.
        if (key != InboxKey::special(InboxKey::Special::return_)) return false;
        complete();
        return true;
    }
    const auto* card = std::get_if<Phase::Card>(&shown.value);
    // Ctrl chords belong to the window (its menu and quit), never to a card.
    if (!card || command) return false;
    return handleCardKey(card->step, key, shift);
}

bool OnboardingModel::handleCardKey(OnboardingStep step, const InboxKey& key, bool shift) {
    using Special = InboxKey::Special;
    const bool structure = step == OnboardingStep::structure;
    if (const auto* special = std::get_if<Special>(&key.value)) {
        switch (*special) {
            case Special::up:
            case Special::down: {
                if (!structure) return false;
                const int offset = *special == Special::up ? -1 : 1;
                if (shift) moveFocusedSpace(offset);
                else moveFocus(offset);
                return true;
            }
            case Special::return_:
                // Return skips only where there is nothing to continue with. If neither is
                // possible, the key still counts as used.
                if (canSkip() && !canContinue()) skip();
                else if (canContinue()) primaryAction();
                return true;
            case Special::escape:
                // An open rename is cancelled first and the card stays; going back takes a second
                // press.
                if (renamingSpace->has_value()) cancelRename();
                else if (canGoBack()) goBack();
                return true;
            case Special::delete_:
                if (!structure) return false;
                untickFocused();
                return true;
            case Special::left:
            case Special::right:
            case Special::tab:
            case Special::f9:
                return false;
        }
        return false;
    }
    const std::string& typed = std::get<std::string>(key.value);
    // The digits count from 1 and the options from 0, so 2 picks index 1. A 0 falls through and
    // ends up unused.
    if (const auto digit = typedDigit(typed); digit && *digit >= 1 && step.askedQuestion()) {
        chooseOption(*digit - 1);
        return true;
    }
    if (typed == "s" && step == OnboardingStep::account) {
        // Like Skip, S never turns an account already connected into practice mail, whose plan
        // would lose that account's labels.
        if (accountPhase->isConnecting() || !canSignIn() || state->account == AccountOutcome::connected) return false;
        continueWithPractice();
        return true;
    }
    if (typed == " " && step.offeredChoice()) {
        setChoice(!choiceValue());
        return true;
    }
    if (!structure) return false;
    if (typed == " ") {
        // toggleTick takes its id by reference and sets focusedSpace itself, so it gets a string
        // of its own.
        if (focusedSpace->has_value()) toggleTick(std::string(**focusedSpace));
        return true;
    }
    if (typed == "r") {
        startRename(std::nullopt);
        return true;
    }
    if (typed == "n") {
        addSpace();
        return true;
    }
    return false;
}

}  // namespace velmo
