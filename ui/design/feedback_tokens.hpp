#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The moments the interface confirms with a sound and, under the pointer, a haptic. The case
// names are also the file-name stems of the feedback sounds.
enum class FeedbackMoment {
    archive,
    trash,
    read,
    step,
    threshold,
    snap,
    undo,
    snooze,
    move,
    send,
    failure,
    unsubscribe,
    inboxEmpty,
    accountConnected,
    emptyTrash,
};

template <>
struct RawNames<FeedbackMoment> {
    static constexpr std::pair<FeedbackMoment, std::string_view> table[] = {
        {FeedbackMoment::archive, "archive"},
        {FeedbackMoment::trash, "trash"},
        {FeedbackMoment::read, "read"},
        {FeedbackMoment::step, "step"},
        {FeedbackMoment::threshold, "threshold"},
        {FeedbackMoment::snap, "snap"},
        {FeedbackMoment::undo, "undo"},
        {FeedbackMoment::snooze, "snooze"},
        {FeedbackMoment::move, "move"},
        {FeedbackMoment::send, "send"},
        {FeedbackMoment::failure, "failure"},
        {FeedbackMoment::unsubscribe, "unsubscribe"},
        {FeedbackMoment::inboxEmpty, "inboxEmpty"},
        {FeedbackMoment::accountConnected, "accountConnected"},
        {FeedbackMoment::emptyTrash, "emptyTrash"},
    };
};

enum class HapticPattern { selection, light, firm, success, warning };

template <>
struct RawNames<HapticPattern> {
    static constexpr std::pair<HapticPattern, std::string_view> table[] = {
        {HapticPattern::selection, "selection"}, {HapticPattern::light, "light"}, {HapticPattern::firm, "firm"},
        {HapticPattern::success, "success"},     {HapticPattern::warning, "warning"},
    };
};

// The kinds of trackpad feedback a haptic service offers, and when it performs one. This desktop
// has no such service (the player is silent), so the table is kept as data for when one appears.
enum class HapticFeedbackPattern { alignment, generic, levelChange };
enum class HapticPerformanceTime { now, drawCompleted };

[[nodiscard]] HapticFeedbackPattern feedbackPattern(HapticPattern pattern) noexcept;
[[nodiscard]] HapticPerformanceTime performanceTime(HapticPattern pattern) noexcept;

// How often a moment comes in ordinary use; the rarer the moment, the louder its sound.
enum class FeedbackFrequency { many = 0, few = 1, rare = 2 };

// One tone of a feedback sound.
struct SoundPulse {
    double delay = 0;  // seconds after the sound starts
    double pitch = 0;  // hertz
    double level = 0;  // relative loudness
    double decay = 0;  // seconds; the pulse lasts four times this
    double noise = 0;  // share of noise, 0 to 1

    bool operator==(const SoundPulse&) const = default;
};

struct FeedbackSoundSpec {
    std::vector<SoundPulse> pulses;
    double peakDecibels = 0;  // level of the loudest sample, relative to full scale

    // The largest delay + `tailDecays` × decay over the pulses, in seconds; 0 without pulses.
    [[nodiscard]] double duration() const noexcept;

    bool operator==(const FeedbackSoundSpec&) const = default;
};

struct FeedbackSpec {
    FeedbackFrequency frequency = FeedbackFrequency::many;
    std::optional<HapticPattern> haptic;
    std::optional<FeedbackSoundSpec> sound;

    bool operator==(const FeedbackSpec&) const = default;
};

namespace FeedbackTokens {

// Peak levels, dBFS: routine, occasional and milestone sounds, and the quietest one (`step`).
inline constexpr double manyPeak = -42;
inline constexpr double fewPeak = -36;
inline constexpr double rarePeak = -32;
inline constexpr double stepPeak = -48;
// Seconds of linear fade-in at the start of every pulse.
inline constexpr double attack = 0.0008;
// A pulse lasts this many decay times.
inline constexpr double tailDecays = 4;
// The last share of a pulse's length that fades out along a raised cosine.
inline constexpr double releaseFraction = 0.3;
// The noise share nearly every pulse uses.
inline constexpr double noise = 0.55;
// The noise part of a pulse decays with this share of the pulse's decay time.
inline constexpr double noiseDecayRatio = 0.5;
inline constexpr double sampleRate = 44100;

// One partial of a pulse's tone: its frequency as a multiple of the pitch, and its amplitude.
struct Partial {
    double ratio;
    double amplitude;
};
// The fundamental and one inharmonic partial, which makes the tone sound struck.
inline constexpr std::array<Partial, 2> partials{{{1, 1}, {2.76, 0.08}}};
// Pitch multipliers of the three variants of each sound, so repeats do not sound identical.
inline constexpr std::array<double, 3> variants{1, 0.97, 1.03};

[[nodiscard]] FeedbackSpec spec(FeedbackMoment moment);
// The moment whose sound stands in for a haptic where none can be felt: the quiet step for the
// selection tick, which shares its pattern; none for the other patterns.
[[nodiscard]] std::optional<FeedbackMoment> audibleStandIn(HapticPattern pattern) noexcept;

}  // namespace FeedbackTokens

}  // namespace velmo
