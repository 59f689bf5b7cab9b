/*
 * Turns a map of text settings into onboarding options, reads preset answers from one compact
 * string, and decides whether the onboarding should run. Values are looked up by exact key, and
 * text that can't be read mostly falls back to a default or is skipped, so one bad setting doesn't
 * stop the rest. The final decision uses the fields filled in by the reading step.
 */
#include "ui/onboarding/onboarding_options.hpp"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmo {
namespace {

using OptionTexts = std::map<std::string, std::string, std::less<>>;

// Returns a copy, so the result doesn't depend on the map staying alive. The map's transparent
// comparison lets the view be looked up without building a string.
std::optional<std::string> optionText(const OptionTexts& texts, std::string_view key) {
    const auto found = texts.find(key);
    if (found == texts.end()) return std::nullopt;
    return found->second;
}

// The defaults' boolean reading: absent is false; YES, true and 1 are true.
bool flagOf(const OptionTexts& texts, std::string_view key) {
    const auto text = optionText(texts, key);
    // The match is exact, so "yes" or "TRUE" reads as false.
    return text && (*text == "YES" || *text == "true" || *text == "1");
}

// The defaults' number reading: the number the text begins with, 0 when it begins with none. A
// film time that is no finite number could not place the film anywhere, so it reads as 0 too.
double numberOf(std::string_view text) {
    double value = 0;
    // Text after the number is accepted, so "2.5s" gives 2.5. A leading plus sign or blank is not,
    // and gives 0; "inf" parses but is caught by the finite check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return 0;
    return value;
}

// The pieces of `text` between `separator`s, empty ones dropped.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    // The pieces are views into the caller's text and are valid only as long as it is.
    std::vector<std::string_view> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        // When no separator is left, find returns npos, and min turns that into the end of the
        // text. Without it, the step to end + 1 would wrap to 0 and the loop would start over.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// A decimal whole number with an optional sign, within 64 bits; none for anything else.
std::optional<std::int64_t> answerNumber(std::string_view text) {
    // from_chars refuses a plus sign, so one is removed by hand; the next check turns away "+"
    // alone and "++3".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Unlike numberOf, this needs the whole text to be used up, so "3x" is no number.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

constexpr std::string_view kDiagnosticKeys[] = {
    "VelmoScenario", "VelmoScript", "VelmoScrollBenchmark", "VelmoArrivals", "VelmoStore", "VelmoStoreFixture",
    "VelmoFakeAccount",
};

}  // namespace

OnboardingOptions OnboardingOptions::read(const OptionTexts& texts) {
    OnboardingOptions options;
    const auto mode = optionText(texts, "VelmoOnboarding");
    // A missing or unknown mode matches neither word and leaves the default in place.
    if (mode == "always") options.mode = Mode::always;
    if (mode == "never") options.mode = Mode::never;
    if (const auto step = optionText(texts, "VelmoOnboardingStep")) options.step = OnboardingStep::fromStepKey(*step);
    options.account = optionText(texts, "VelmoOnboardingAccount");
    options.store = optionText(texts, "VelmoOnboardingStore");
    options.skipsIntro = optionText(texts, "VelmoIntro") == "skip";
    if (const auto time = optionText(texts, "VelmoIntroTime")) options.introTime = numberOf(*time);
    const auto sound = optionText(texts, "VelmoIntroSound");
    options.isSoundOff = sound == "off";
    options.isSoundSilent = sound == "silent";
    options.usesLongNames = flagOf(texts, "VelmoOnboardingLongNames");
    options.exportsSound = flagOf(texts, "VelmoIntroSoundExport");
    options.reducesTransparency = flagOf(texts, "VelmoReduceTransparency");
    options.increasesContrast = flagOf(texts, "VelmoIncreaseContrast");
    options.hasDiagnosticArguments =
        std::ranges::any_of(kDiagnosticKeys, [&](std::string_view key) { return texts.contains(key); });
    options.answers = readAnswers(optionText(texts, "VelmoOnboardingAnswers").value_or(""));
    return options;
}

// Entries are split by blanks, as in "question=1,3", with options counted from 1. A malformed
// entry or an unknown question is skipped whole, a bad number only by itself.
OnboardingAnswers OnboardingOptions::readAnswers(std::string_view text) {
    OnboardingAnswers answers;
    for (const std::string_view entry : pieces(text, ' ')) {
        const auto parts = pieces(entry, '=');
        if (parts.size() != 2) continue;
        const auto question = fromRaw<OnboardingQuestion>(parts[0]);
        if (!question) continue;
        const auto count = static_cast<std::int64_t>(options(*question).size());
        for (const std::string_view piece : pieces(parts[1], ',')) {
            const auto number = answerNumber(piece);
            // The range check comes before the cast, so the cast can't lose digits and the index
            // is valid. With four options, 4 becomes index 3, while 0 and 5 are dropped.
            if (!number || *number < 1 || *number > count) continue;
            answers.chooseOption(static_cast<int>(*number - 1), *question);
        }
    }
    return answers;
}

bool OnboardingOptions::runsOnboarding() const noexcept {
    switch (mode) {
        case Mode::always: return true;
        case Mode::never: return false;
        case Mode::automatic: break;
    }
    // Automatic mode runs unless a diagnostic key is present, whatever its value, and a given
    // step, intro time or store outweighs such a key.
    return step || introTime || store || !hasDiagnosticArguments;
}

// An unlisted word gives no outcome at all, which callers can tell apart from "waiting", the word
// for the unavailable result.
std::optional<AccountConnectionResult> scriptedOutcome(std::string_view text) {
    if (text == "connected") return AccountConnectionResult::connected(std::string(kScriptedAccountAddress));
    if (text == "cancelled") return AccountConnectionResult::cancelled();
    if (text == "offline") return AccountConnectionResult::offline();
    if (text == "failed") return AccountConnectionResult::failed();
    if (text == "waiting") return AccountConnectionResult::unavailable();
    return std::nullopt;
}

}  // namespace velmo
