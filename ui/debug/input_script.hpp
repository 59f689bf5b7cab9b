#pragma once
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
// moves the later deadlines.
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

}  // namespace velmo
