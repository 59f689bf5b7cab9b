#include "ui/debug/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmo {
namespace {

// A script plays a session of minutes; longer waits summed past any deadline a clock can hold.
constexpr double kLongestScriptWait = 3600;

// The seconds a "wait" step adds: a decimal number up to an hour, 0 for anything else. A wait
// never goes backwards, which would run later steps before earlier ones.
double scriptWaitSeconds(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value) || value < 0 || value > kLongestScriptWait) return 0;
    return value;
}

}  // namespace

InputScript InputScript::parse(std::string_view text) {
    InputScript script;
    double delay = kFirstDelay;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        std::string_view step = text.substr(start, space - start);
        start = space + 1;
        while (step.starts_with(':')) step.remove_prefix(1);
        const std::size_t colon = step.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view verb = step.substr(0, colon);
        const std::string_view argument = step.substr(colon + 1);
        if (verb.empty() || argument.empty()) continue;
        if (verb == "wait") {
            delay += scriptWaitSeconds(argument);
            continue;
        }
        script.steps.push_back({std::string(verb), std::string(argument), delay});
        delay += kStepSpacing;
    }
    script.endDelay = delay;
    return script;
}

std::optional<ScriptCondition> ScriptCondition::parse(std::string_view argument) {
    if (argument == "settled") return ScriptCondition{Kind::settled, {}, {}};
    if (argument == "laidout") return ScriptCondition{Kind::laidout, {}, {}};
    static constexpr std::string_view dumps[] = {"state",    "composer",   "labels", "accounts", "palette",
                                                 "settings", "onboarding", "todos",  "jumps"};
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos || equals + 1 == argument.size()) return std::nullopt;
    const std::string_view name = argument.substr(0, equals);
    std::string text(argument.substr(equals + 1));
    std::ranges::replace(text, '_', ' ');
    if (name == "log") return ScriptCondition{Kind::log, std::move(text), {}};
    if (std::ranges::find(dumps, name) != std::end(dumps)) return ScriptCondition{Kind::dump, std::move(text), std::string(name)};
    return std::nullopt;
}

bool SettleWatch::observe(double now, std::uint64_t frames, bool sized) {
    // A window still short of its asked size is about to lay out again, however quiet it is.
    if (!sized || frames_ != frames) {
        frames_ = sized ? std::optional(frames) : std::nullopt;
        since_ = now;
        return false;
    }
    return now - since_ >= ScriptCondition::kQuiet;
}

}  // namespace velmo
