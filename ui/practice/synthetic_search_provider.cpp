/*
 * Makes a search provider whose yes or no is settled in advance and arrives after a delay.
 * preset() turns a name into arguments for the delay constructor, which wraps sleepThenAnswer() in
 * a callable and passes it to the general constructor, where the share is clamped.
 */
#include "ui/practice/synthetic_search_provider.hpp"

#include <chrono>
#include <utility>

namespace velmo {
namespace {

constexpr double kPresetLocalShare = 0.6;

double clampedShare(double share) noexcept {
    // Written as a negation so that NaN, which compares false, also gives 0. A share of -0.2
    // becomes 0 and 1.4 becomes 1.
    if (!(share > 0)) return 0;
    return share > 1 ? 1 : share;
}

// A free coroutine, so that its parameters live in its own frame rather than in the callable
// that started it.
asio::awaitable<bool> sleepThenAnswer(Sleep sleep, Duration delay, bool answer) {
    // A cancelled delay still answers; the cancelled asker drops it.
    (void)co_await sleptOut(std::move(sleep), delay);
    co_return answer;
}

}  // namespace

SyntheticSearchProvider::SyntheticSearchProvider(double localShare, bool asksOnItsOwn, Answer answer)
    : localShare(clampedShare(localShare)), asksOnItsOwn(asksOnItsOwn), answer(std::move(answer)) {}

SyntheticSearchProvider::SyntheticSearchProvider(bool asksOnItsOwn, Duration delay, bool answer, double localShare,
                                                 Sleep sleep)
    : SyntheticSearchProvider(localShare, asksOnItsOwn, [sleep = std::move(sleep), delay, answer] {
          // The captured sleep is copied for each call, not moved out, so the provider can be
          // asked repeatedly.
          return sleepThenAnswer(sleep, delay, answer);
      }) {}

std::optional<SyntheticSearchProvider> SyntheticSearchProvider::preset(std::string_view name, Sleep sleep) {
    using std::chrono::milliseconds;
    using std::chrono::hours;
    struct Preset {
        std::string_view name;
        bool asksOnItsOwn;
        Duration delay;
        bool answer;
    };
    static constexpr Preset kPresets[] = {
        {"asks", true, milliseconds(900), true},
        {"offer", false, milliseconds(900), true},
        {"fails", false, milliseconds(900), false},
        {"slow", false, hours(1), true},
    };
    for (const Preset& preset : kPresets) {
        // The name must match exactly, including case; any other text ends in nullopt.
        if (preset.name == name) {
            return SyntheticSearchProvider(preset.asksOnItsOwn, preset.delay, preset.answer, kPresetLocalShare,
                                           std::move(sleep));
        }
    }
    return std::nullopt;
}

}  // namespace velmo
