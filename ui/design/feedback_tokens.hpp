#pragma once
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
enum class FeedbackFrequency { many, few, rare };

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

    // The largest delay + 4 × decay over the pulses, in seconds; 0 without pulses.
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
[[nodiscard]] FeedbackSpec spec(FeedbackMoment moment);
}  // namespace FeedbackTokens

}  // namespace velmo
