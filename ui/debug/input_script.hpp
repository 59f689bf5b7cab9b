#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// One step of an input script: what it does (the verb), what to (the argument, never empty and
// never holding a space) and when it runs, in seconds after the script starts.
struct ScriptStep {
    std::string verb;
    std::string argument;
    double delay = 0;

    bool operator==(const ScriptStep&) const = default;
};

// An input script as the launch option --script gives it: steps separated by spaces, each a verb
// and an argument joined by a colon ("swipe:400,120,0.6,flick"). Every step's deadline is fixed
// when the script starts, so a slow step never pushes the later ones back; "wait:<seconds>" only
// moves the later deadlines. An "until:<condition>" step holds the steps after it until its
// condition holds (`ScriptCondition`): their deadlines then count from that moment.
struct InputScript {
    // The first step runs this long after the start, each later one this much after the one before.
    static constexpr double kFirstDelay = 0.3;  // seconds
    static constexpr double kStepSpacing = 0.12;

    // The steps to run, in order; "wait" steps are already counted into the deadlines.
    std::vector<ScriptStep> steps;
    // The deadline after the last step: where the next step would have run, waits counted.
    double endDelay = kFirstDelay;

    // Never fails: a step without a colon, verb or argument is skipped.
    [[nodiscard]] static InputScript parse(std::string_view text);
};

// What an "until" step waits for:
//   settled     every window has drawn no frame for `kQuiet` and has the size a resize step last
//               asked of it: what the step before changed is laid out and painted;
//   laidout     every shown widget has kept its place and size for `kQuiet`, every window at its
//               asked size: for windows that animate without end, as the first run's do;
//   log=TEXT    a line whose message holds TEXT was logged after the last step that acts (no
//               "until") began, or since the script's start;
//   DUMP=LINE   the text dump DUMP (state, composer, labels, accounts, palette, settings,
//               onboarding, todos or jumps, as "dump" writes it) holds a line that begins
//               with LINE.
// In TEXT and LINE an underscore stands for a space. Each fails the run once `kDeadline` has
// passed without it.
struct ScriptCondition {
    enum class Kind { settled, laidout, log, dump };

    static constexpr double kQuiet = 0.25;      // seconds
    static constexpr double kDeadline = 60;     // seconds
    static constexpr double kPollInterval = 0.05;

    Kind kind = Kind::settled;
    std::string text;
    std::string dump;  // the dump's name, for Kind::dump

    bool operator==(const ScriptCondition&) const = default;

    // None for an argument that names no condition, or a condition without its text.
    [[nodiscard]] static std::optional<ScriptCondition> parse(std::string_view argument);
};

// Decides "settled" or "laidout" from samples of the windows taken as time goes: a sample is a
// number that any change waited for changes (the windows' frame counters and their count, or a
// hash of every shown widget's place and size) and whether every window has its asked size.
// Settled once one unchanged sample with every size right has held for `ScriptCondition::kQuiet`.
class SettleWatch {
public:
    // Takes the sample seen at `now` (seconds, any monotonic origin); true once settled.
    bool observe(double now, std::uint64_t frames, bool sized);

private:
    std::optional<std::uint64_t> frames_;
    double since_ = 0;
};

}  // namespace velmo
