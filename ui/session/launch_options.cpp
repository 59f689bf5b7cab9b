#include "ui/session/launch_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "ui/practice/synthetic_thread_kind.hpp"

namespace velmo {
namespace {

struct KnownKey {
    std::string_view key;
    bool isFlag;
};

// Every key a launch option may give, this run's and the other parts' (onboarding, updates,
// notifications...), so that --help lists them all and none is taken for a typo.
constexpr KnownKey kKnownKeys[] = {
    {"VelmoScenario", false}, {"VelmoAppearance", false}, {"VelmoWindowSize", false}, {"VelmoRows", false},
    {"VelmoSettings", false}, {"VelmoSettingsFixture", false}, {"VelmoScript", false}, {"VelmoThread", false},
    {"VelmoOpenThread", false}, {"VelmoOffscreen", true}, {"VelmoFront", true}, {"VelmoScrollBenchmark", true},
    {"VelmoReduceMotion", true}, {"VelmoMorphSlowdown", false}, {"VelmoMomentSlowdown", false},
    {"VelmoArrivals", false}, {"VelmoNotifications", false}, {"VelmoOnDevice", false}, {"VelmoStore", false},
    {"VelmoStoreFixture", false}, {"VelmoFakeAccount", false}, {"VelmoFakeThreads", false}, {"VelmoSound", false},
    {"VelmoDictationAudio", false}, {"VelmoDictationState", false}, {"VelmoWritingHelpStub", false},
    {"VelmoScreenShare", false}, {"VelmoWritingHelpOwnKey", false},
    // The onboarding's own.
    {"VelmoOnboarding", false}, {"VelmoOnboardingStep", false}, {"VelmoOnboardingAccount", false},
    {"VelmoOnboardingStore", false}, {"VelmoOnboardingAnswers", false}, {"VelmoOnboardingLongNames", true},
    {"VelmoIntro", false}, {"VelmoIntroTime", false}, {"VelmoIntroSound", false}, {"VelmoIntroSoundExport", true},
    {"VelmoReduceTransparency", true}, {"VelmoIncreaseContrast", true},
    // Updates and what's new.
    {"VelmoUpdate", false}, {"VelmoUpdateFeed", false}, {"VelmoWhatsNew", false}, {"VelmoWhatsNewSeen", false},
    // Search and spaces.
    {"VelmoSearchProvider", false}, {"VelmoRecentSearches", false}, {"VelmoSpaceIcons", false},
};

constexpr std::string_view kOnboardingKeys[] = {
    "VelmoOnboarding", "VelmoOnboardingStep", "VelmoOnboardingAccount", "VelmoOnboardingStore",
    "VelmoOnboardingAnswers", "VelmoOnboardingLongNames", "VelmoIntro", "VelmoIntroTime", "VelmoIntroSound",
    "VelmoIntroSoundExport", "VelmoReduceTransparency", "VelmoIncreaseContrast",
};

constexpr std::string_view kDiagnosticKeys[] = {
    "VelmoScenario", "VelmoScript", "VelmoScrollBenchmark", "VelmoArrivals", "VelmoStore", "VelmoStoreFixture",
    "VelmoFakeAccount",
};

// Options that show the ordinary inbox in another way and so still use the user's own data.
constexpr std::string_view kUserDataKeys[] = {
    "VelmoAppearance", "VelmoWindowSize", "VelmoRows", "VelmoOnboarding", "VelmoIntro", "VelmoIntroSound",
    "VelmoReduceMotion", "VelmoSound", "VelmoWritingHelpOwnKey",
};

const KnownKey* knownByOption(std::string_view name) {
    for (const KnownKey& known : kKnownKeys) {
        if (optionName(known.key) == name) return &known;
    }
    return nullptr;
}

// The whole text as a finite decimal number, or none.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// An integer option: a number's whole part (within long), 0 for a text that is not a number.
long integer(std::string_view text) {
    const std::optional<double> value = number(text);
    if (!value) return 0;
    constexpr double kLimit = 1e15;
    return static_cast<long>(std::clamp(std::trunc(*value), -kLimit, kLimit));
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

}  // namespace

std::optional<std::string> LaunchArguments::text(std::string_view key) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::string optionName(std::string_view key) {
    constexpr std::string_view kPrefix = "Velmo";
    if (key.starts_with(kPrefix)) key.remove_prefix(kPrefix.size());
    std::string name = "--";
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) name += '-';
            name += static_cast<char>(c + 32);
        } else {
            name += c;
        }
    }
    return name;
}

LaunchArguments parseLaunchArguments(std::span<const std::string> arguments) {
    LaunchArguments parsed;
    const auto notAnOption = [&](const std::string& argument) {
        parsed.complaints.push_back("\"" + argument + "\" is not an option; velmo takes only options");
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // The options end here, and velmo takes nothing but options.
            for (std::size_t rest = i + 1; rest < arguments.size(); ++rest) notAnOption(arguments[rest]);
            break;
        }
        if (argument == "--help") {
            parsed.asksHelp = true;
            continue;
        }
        if (!argument.starts_with("--")) {
            notAnOption(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const KnownKey* known = knownByOption(name);
        if (!known) {
            parsed.complaints.push_back("unknown option " + name);
            continue;
        }
        std::string value;
        if (known->isFlag) {
            if (equals != std::string::npos) {
                parsed.complaints.push_back(name + " takes no value, as in " + argument);
                continue;
            }
            value = "true";
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() && arguments[i + 1] != "--") {
            value = arguments[++i];
        } else {
            parsed.complaints.push_back(name + " needs a value");
            continue;
        }
        const std::string key(known->key);
        parsed.values[key] = value;
        parsed.keys.push_back(key);
    }
    return parsed;
}

std::string launchHelp() {
    std::string help = "Usage: velmo [OPTION...]\n\nOptions:\n  --help\n";
    for (const KnownKey& known : kKnownKeys) {
        help += "  " + optionName(known.key) + (known.isFlag ? "\n" : "=VALUE\n");
    }
    return help;
}

std::optional<std::string> launchRefusal(const LaunchArguments& arguments) {
    if (arguments.complaints.empty()) return std::nullopt;
    std::string refusal;
    for (const std::string& complaint : arguments.complaints) refusal += "velmo: " + complaint + "\n";
    refusal += "velmo: not started. \"velmo --help\" lists the options it takes.\n";
    return refusal;
}

OnboardingOptions OnboardingOptions::read(const LaunchArguments& arguments) {
    OnboardingOptions options;
    for (std::string_view key : kOnboardingKeys) {
        if (auto text = arguments.text(key)) options.values.emplace(std::string(key), std::move(*text));
    }
    options.hasDiagnosticArguments =
        std::ranges::any_of(kDiagnosticKeys, [&](std::string_view key) { return arguments.has(key); });
    return options;
}

std::optional<WindowSize> parseWindowSize(std::string_view text) {
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('x', start), text.size());
        if (end > start) {
            if (const auto value = number(text.substr(start, end - start))) numbers.push_back(*value);
        }
        start = end + 1;
    }
    if (numbers.size() != 2 || numbers[0] <= 0 || numbers[1] <= 0) return std::nullopt;
    return WindowSize{numbers[0], numbers[1]};
}

LaunchOptions LaunchOptions::read(const LaunchArguments& arguments, std::vector<std::string>* complaints) {
    LaunchOptions options;
    const auto refuse = [&](std::string_view key, std::string_view text) {
        if (complaints) complaints->push_back("Ignored " + optionName(key) + "=" + std::string(text) + ": not a value it takes.");
    };
    // A text option naming one case of E: the case, or none with a complaint.
    const auto raw = [&]<class E>(std::string_view key, E*) -> std::optional<E> {
        const auto text = arguments.text(key);
        if (!text) return std::nullopt;
        const auto value = fromRaw<E>(*text);
        if (!value) refuse(key, *text);
        return value;
    };
    const auto slowdown = [&](std::string_view key) -> std::optional<double> {
        const auto text = arguments.text(key);
        if (!text) return std::nullopt;
        const auto value = number(*text);
        if (value && *value > 0) return value;
        refuse(key, *text);
        return std::nullopt;
    };

    if (auto scenario = raw("VelmoScenario", static_cast<InboxScenario*>(nullptr))) options.scenario = *scenario;
    options.appearance = raw("VelmoAppearance", static_cast<Appearance*>(nullptr));
    if (const auto text = arguments.text("VelmoWindowSize")) {
        options.windowSize = parseWindowSize(*text);
        if (!options.windowSize) refuse("VelmoWindowSize", *text);
    }
    options.density = raw("VelmoRows", static_cast<Layout::RowDensity*>(nullptr));
    options.settingsSection = raw("VelmoSettings", static_cast<SettingsSection*>(nullptr));
    options.settingsFixture = raw("VelmoSettingsFixture", static_cast<SettingsFixture*>(nullptr));
    options.script = arguments.text("VelmoScript");
    if (const auto kind = raw("VelmoThread", static_cast<SyntheticThreadKind*>(nullptr))) {
        options.scenario = InboxScenario::threads;
        options.openThread = static_cast<long>(*kind);
    }
    if (const auto text = arguments.text("VelmoOpenThread")) options.openThread = integer(*text);
    options.isOffscreen = arguments.has("VelmoOffscreen");
    options.isFront = arguments.has("VelmoFront");
    options.runsScrollBenchmark = arguments.has("VelmoScrollBenchmark");
    options.reducesMotion = arguments.has("VelmoReduceMotion");
    options.morphSlowdown = slowdown("VelmoMorphSlowdown");
    options.momentSlowdown = slowdown("VelmoMomentSlowdown");
    options.arrivals = arguments.text("VelmoArrivals");
    options.recordsNotifications = arguments.text("VelmoNotifications") == "record";
    options.disablesOnDeviceHelp = arguments.text("VelmoOnDevice") == "off";
    options.onboarding = OnboardingOptions::read(arguments);
    options.storePath = arguments.text("VelmoStore");
    if (const auto text = arguments.text("VelmoStoreFixture")) {
        options.storeFixture = std::max(1L, integer(*text));
        if (!options.storePath) options.storePath = "fixture.sqlite";
    }
    options.fakeAccount = arguments.text("VelmoFakeAccount");
    if (const auto text = arguments.text("VelmoFakeThreads")) options.fakeThreads = std::max(1L, integer(*text));

    options.isScripted = std::ranges::any_of(arguments.keys, [](const std::string& key) { return key != "VelmoSound"; });
    if (const auto text = arguments.text("VelmoSound")) {
        const std::string sound = lowered(*text);
        if (sound == "log") options.sound = SoundMode::log;
        else if (sound == "yes" || sound == "on" || sound == "1" || sound == "true") options.sound = SoundMode::live;
        else options.sound = SoundMode::silent;
    } else {
        options.sound = options.isScripted ? SoundMode::silent : SoundMode::live;
    }
    options.keepsOffUserData =
        options.onboarding.hasDiagnosticArguments || options.settingsFixture.has_value() ||
        std::ranges::any_of(arguments.keys, [](const std::string& key) {
            return std::ranges::find(kUserDataKeys, key) == std::end(kUserDataKeys);
        });
    options.dictationAudio = arguments.text("VelmoDictationAudio");
    options.dictationState = arguments.text("VelmoDictationState");
    options.writingHelpStub = raw("VelmoWritingHelpStub", static_cast<WritingHelpStubMode*>(nullptr));
    if (!options.writingHelpStub && options.keepsOffUserData) options.writingHelpStub = WritingHelpStubMode::alternatives;
    const auto share = arguments.text("VelmoScreenShare");
    if (share == "hidden") options.hidesFromScreenSharing = true;
    else if (share == "shown") options.hidesFromScreenSharing = false;
    else if (options.keepsOffUserData) options.hidesFromScreenSharing = false;
    return options;
}

}  // namespace velmo
