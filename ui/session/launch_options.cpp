#include "ui/session/launch_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/net/ip_address.hpp"
#include "platform/text/text_split.hpp"
#include "platform/url/url.hpp"
#include "ui/practice/synthetic_thread_kind.hpp"

namespace velmo {
namespace {

// The names of E's cases, comma-joined, for --help.
template <class E>
std::string caseNames() {
    std::string names;
    for (const auto& entry : RawNames<E>::table) {
        if (!names.empty()) names += ", ";
        names += entry.second;
    }
    return names;
}

struct KnownKey {
    std::string_view key;
    std::string_view value;  // what --help shows after "="; empty for a flag
    // The option shows the ordinary inbox in another way, so the run stays on the user's data;
    // any other keeps it off (`keepsOffUserData`).
    bool usesUserData;
    std::string_view help;
    std::string (*cases)() = nullptr;  // the values it takes, listed after `help`
};

// Every key a launch option may give, this run's and the other parts' (onboarding, updates,
// notifications...), so that --help lists them all and none is taken for a typo.
constexpr KnownKey kKnownKeys[] = {
    {"VelmoScenario", "NAME", false, "show the practice mailbox in the prepared state NAME: ", caseNames<InboxScenario>},
    {"VelmoAppearance", "light|dark", true, "show the windows light or dark, whatever the settings and the desktop say"},
    {"VelmoWindowSize", "WIDTHxHEIGHT", true, "open the window at this size (1280x800 without it, at least 488x480)"},
    {"VelmoRows", "twoLine|compact", true, "not read by this build: the rows follow the settings' density"},
    {"VelmoSettings", "SECTION", false, "open the settings at SECTION: ", caseNames<SettingsSection>},
    {"VelmoSettingsFixture", "NAME", false,
     "take the feedback switches from the default settings, not the saved ones, whichever NAME of ",
     caseNames<SettingsFixture>},
    {"VelmoScript", "STEPS", false,
     "with --test-harness only: play input steps on the window once it shows: VERB:ARGUMENT separated by spaces, "
     "wait:SECONDS between them"},
    {"VelmoThread", "KIND", false, "open the practice showcase thread KIND: ", caseNames<SyntheticThreadKind>},
    {"VelmoOpenThread", "N", false, "open the list's thread N at start, counting from 0"},
    {"VelmoOffscreen", "", false, "place the window off the screen"},
    {"VelmoFront", "", false, "not read by this build"},
    {"VelmoScrollBenchmark", "", false,
     "once the thread list shows its rows, scroll it by itself at three speeds for 12 s, then write velmo-scroll.txt "
     "into the private diagnostics folder"},
    {"VelmoReduceMotion", "", true, "reduce every motion that honours reduced motion"},
    {"VelmoMorphSlowdown", "FACTOR", false, "multiply the morphing icons' spring response by FACTOR, a number above 0"},
    {"VelmoMomentSlowdown", "FACTOR", false, "multiply the moment spring's response by FACTOR, a number above 0"},
    {"VelmoArrivals", "SCRIPT", false,
     "play invented mail into the practice mailbox a second after it shows: words separated by spaces (mail, fyi, "
     "code, burst, reply, own, read, archive, click, click:summary, do:archive, do:read, do:reply, do:copy, yes, no, "
     "show, hide, dump, wait:SECONDS)"},
    {"VelmoNotifications", "record", false, "record the notifications of the accounts' mail in place of showing them"},
    {"VelmoOnDevice", "off", false, "keep the on-device summaries off for this run, whatever the saved switch says"},
    {"VelmoStore", "PATH", false,
     "show the mail database at PATH (a relative one inside $XDG_DATA_HOME/velmo) in place of the practice "
     "mailbox; ignored with --fake-account"},
    {"VelmoStoreFixture", "N", false,
     "first fill the store (fixture.sqlite without --store) with N generated threads in two accounts, "
     "unless it holds accounts"},
    {"VelmoFakeAccount", "WORDS", false,
     "sign in invented accounts through the account runtime, as the words say: one or two, and hold, filed, "
     "filtered, slow, aliases, codes"},
    {"VelmoFakeThreads", "N", false, "sample threads in each fake account's mailbox (260 without it)"},
    {"VelmoSound", "on|off|log", true,
     "play feedback sounds (on, yes, 1, true), write a line per sound to standard error (log) or keep silent "
     "(any other word); without it, a run given any option other than --onboarding is silent"},
    {"VelmoDictationAudio", "PATH", false,
     "dictate from the audio file at PATH (a leading ~ is the home folder), read at recording speed, in place of "
     "the microphone"},
    {"VelmoDictationState", "STATE", false,
     "dictate through a script in place of the microphone and the speech model: denied, download, downloading, "
     "unavailable, quiet, failed, or any other word to hear a sample sentence"},
    {"VelmoWritingHelpStub", "MODE", false,
     "answer the writing help from a stand-in in place of the provider: alternatives, declined, limit, unavailable, "
     "offline, overloaded or slow (alternatives in any run that keeps off the user's data)"},
    {"VelmoScreenShare", "hidden|shown", false, "not read by this build"},
    {"VelmoWritingHelpOwnKey", "VALUE", true, "not read by this build"},
    // The run stays on the user's keyring: these exist to check the own key's real path.
    {"VelmoWritingHelpEndpoint", "URL", true,
     "with --test-harness only: send the writing help's requests with your own key to URL (https on this "
     "computer: 127.0.0.1 or [::1]) in place of the provider's Messages endpoint"},
    {"VelmoWritingHelpEndpointCa", "FILE", true,
     "with --test-harness only: trust only the PEM certificates in FILE for the writing help, as a loopback "
     "server needs"},
    // Alone it leaves the run as it is; it lets the test options above and below act. Listed with
    // the debug options (launchHelp).
    {"VelmoTestHarness", "", true,
     "test builds only, for the test harness: let --script, --update-feed, --update-feed-ca, "
     "--writing-help-endpoint and --writing-help-endpoint-ca act, and check update feeds with the test key of "
     "testdata/update in place of the build's; alone it leaves the run as it is"},
    // The onboarding's own.
    {"VelmoOnboarding", "auto|always|never", true, "show the first run always, never, or on a first launch (auto)"},
    {"VelmoOnboardingStep", "STEP", false, "start the first run afresh at STEP (welcome, account, structure, tour, done, question:NAME, choice:NAME)"},
    {"VelmoOnboardingAccount", "OUTCOME", false, "answer the first run's sign-in with OUTCOME: connected, cancelled, offline, failed or waiting"},
    {"VelmoOnboardingStore", "NAME", false, "keep the first run's state in defaults of its own named NAME"},
    {"VelmoOnboardingAnswers", "ANSWERS", false, "start a forced first run with these answers (\"purposes=1,3 habit=2\")"},
    {"VelmoOnboardingLongNames", "", false, "give a forced first run's first two planned spaces long names"},
    {"VelmoIntro", "skip", true, "begin a fresh first run at the welcome card, without the film"},
    {"VelmoIntroTime", "SECONDS", false, "hold the intro film at SECONDS, without its sound or its end"},
    {"VelmoIntroSound", "off|silent", true, "leave the intro film's sound out (off), or play it at volume 0 (silent)"},
    {"VelmoIntroSoundExport", "", false,
     "write the intro film's sound as velmo-intro.wav into the private diagnostics folder at start"},
    {"VelmoReduceTransparency", "", false, "draw the first run's cover without blur, on a solid backdrop"},
    {"VelmoIncreaseContrast", "", false, "draw the first run with more contrast"},
    // Updates and what's new.
    {"VelmoUpdate", "ready|failed", false, "fake an update that is ready as version 0.2, or one that failed"},
    {"VelmoUpdateFeed", "URL", false,
     "with --test-harness only: read the signed update feed at URL (https on this computer: 127.0.0.1 or "
     "[::1]) in place of the built-in one"},
    {"VelmoUpdateFeedCa", "FILE", false,
     "with --test-harness only: trust only the PEM certificates in FILE for the update feed, as a loopback "
     "server needs"},
    {"VelmoWhatsNew", "line|show", false,
     "offer the what's-new line even when nothing is new (line), and also open its tray in the first window (show)"},
    {"VelmoWhatsNewSeen", "VERSION", false, "read VERSION in place of the stored version whose news were seen last"},
    // Search and spaces.
    {"VelmoSearchProvider", "asks|offer|fails|slow", false,
     "answer the practice mailbox's searches from a simulated Gmail that asks on its own, offers to be asked, "
     "fails, or answers after an hour"},
    {"VelmoRecentSearches", "VALUE", false, "not read by this build"},
    {"VelmoSpaceIcons", "VALUE", false, "not read by this build"},
};

constexpr std::string_view kTestHarnessKey = "VelmoTestHarness";
// The options that steer a run where a command line points (an input script, an update feed, an
// endpoint that is sent the user's key, the certificates they are trusted by): they act only
// together with the test harness's own option.
constexpr std::string_view kTestHookKeys[] = {"VelmoScript", "VelmoUpdateFeed", "VelmoUpdateFeedCa",
                                              "VelmoWritingHelpEndpoint", "VelmoWritingHelpEndpointCa"};

// The simulated Gmail searches of the practice mailbox, exactly as written.
constexpr std::string_view kSearchProviderModes[] = {"asks", "offer", "fails", "slow"};

const KnownKey* knownByKey(std::string_view key) {
    for (const KnownKey& known : kKnownKeys) {
        if (known.key == key) return &known;
    }
    return nullptr;
}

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

// Whether a test harness may reach `text`: an https address whose host is written as this computer's
// loopback address, 127.0.0.1 or [::1]. A name, even "localhost", is refused: what it resolves to
// is not known here, and the writing help sends the user's key there.
bool isHarnessEndpoint(std::string_view text) {
    const std::optional<Url> url = Url::parse(text);
    if (!url || !url->scheme() || lowered(*url->scheme()) != "https") return false;
    // As written, percent escapes included: "127.0.0.%31" is no address the transport would read as one.
    const std::string written = url->percentEncodedHost().value_or("");
    std::string_view host = written;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        return host.find(':') != std::string_view::npos && isLoopbackAddress(host);
    }
    return host == "127.0.0.1";
}

// One option of --help: its name from the third column, its text from the thirty-third, wrapped
// within the terminal's customary 80 columns.
void helpLine(std::string& help, std::string_view option, std::string_view text) {
    constexpr std::size_t kTextColumn = 32;
    constexpr std::size_t kWidth = 79;
    std::string line = "  " + std::string(option);
    // An option too long for its column puts its text on the next line.
    if (line.size() + 2 > kTextColumn) {
        help += line + '\n';
        line.clear();
    }
    line.resize(kTextColumn, ' ');
    bool lineHasWords = false;
    for (const std::string_view word : splitText(text, ' ')) {
        if (word.empty()) continue;
        if (lineHasWords && line.size() + 1 + word.size() > kWidth) {
            help += line + '\n';
            line.assign(kTextColumn, ' ');
            lineHasWords = false;
        }
        if (lineHasWords) line += ' ';
        line += word;
        lineHasWords = true;
    }
    help += line + '\n';
}

void helpLine(std::string& help, const KnownKey& known) {
    std::string option = optionName(known.key);
    if (!known.value.empty()) option += "=" + std::string(known.value);
    std::string text(known.help);
    if (known.cases) text += known.cases();
    helpLine(help, option, text);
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
        if (known->value.empty()) {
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
    if (!parsed.has(kTestHarnessKey)) {
        for (const std::string_view key : kTestHookKeys) {
            if (parsed.has(key)) {
                parsed.complaints.push_back(optionName(key) + " acts only in a test harness's run, which also gives " +
                                            optionName(kTestHarnessKey));
            }
        }
    }
    return parsed;
}

std::string launchHelp() {
    std::string help =
        "Usage: velmo [OPTION...]\n\nOptions (they shape the window and leave your accounts, the sync folder,\n"
        "updates and reminders as they are):\n";
    helpLine(help, "--help", "print these options and exit");
    const auto isHarness = [](const KnownKey& known) { return known.key == kTestHarnessKey; };
    for (const KnownKey& known : kKnownKeys) {
        if (known.usesUserData && !isHarness(known)) helpLine(help, known);
    }
    help += "\nDebug options (any of them but --test-harness makes a test run: off your\n"
            "signed-in accounts, in a window of its own, its settings and to-dos synced in\n"
            "memory, no updates, its reminders recorded rather than shown; --test-harness\n"
            "alone leaves the run as it is):\n";
    for (const KnownKey& known : kKnownKeys) {
        if (!known.usesUserData || isHarness(known)) helpLine(help, known);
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

LaunchOptions LaunchOptions::read(const LaunchArguments& arguments, std::vector<std::string>* complaints,
                                  bool takesTestHooks) {
    LaunchOptions options;
    const auto refuse = [&](std::string_view key, std::string_view text) {
        if (complaints) complaints->push_back("Ignored " + optionName(key) + "=" + std::string(text) + ": not a value it takes.");
    };
    // An option of test runs: its text in a test harness's run of a test build; in any other, none,
    // with a line saying so, since a feed, a script or an endpoint from the command line would let
    // anyone steer a user's copy or be sent the user's key.
    options.isTestHarness = takesTestHooks && arguments.has(kTestHarnessKey);
    if (arguments.has(kTestHarnessKey) && !takesTestHooks && complaints) {
        complaints->push_back("Ignored " + optionName(kTestHarnessKey) + ": only test builds take it.");
    }
    const auto testHook = [&](std::string_view key) -> std::optional<std::string> {
        auto text = arguments.text(key);
        if (!text || options.isTestHarness) return text;
        if (complaints) {
            complaints->push_back("Ignored " + optionName(key) + "=" + *text + ": " +
                                  (takesTestHooks ? "only a test harness's run takes it, with " + optionName(kTestHarnessKey) + "."
                                                  : std::string("only test builds take it.")));
        }
        return std::nullopt;
    };
    // An endpoint or feed of a test run, the one rule for every such option: a harness's run is
    // checked against servers of its own, and the writing help sends the user's key with every
    // request, so only https to this computer is taken.
    const auto harnessEndpoint = [&](std::string_view key) -> std::optional<std::string> {
        auto text = testHook(key);
        if (!text || isHarnessEndpoint(*text)) return text;
        if (complaints) {
            complaints->push_back("Ignored " + optionName(key) + "=" + *text +
                                  ": a test harness reaches only this computer, at https://127.0.0.1 or https://[::1].");
        }
        return std::nullopt;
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
    options.script = testHook("VelmoScript");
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
    options.onboarding = OnboardingOptions::read(arguments.values);
    options.storePath = arguments.text("VelmoStore");
    if (const auto text = arguments.text("VelmoStoreFixture")) {
        options.storeFixture = std::max(1L, integer(*text));
        if (!options.storePath) options.storePath = "fixture.sqlite";
    }
    options.fakeAccount = arguments.text("VelmoFakeAccount");
    if (const auto text = arguments.text("VelmoFakeThreads")) options.fakeThreads = std::max(1L, integer(*text));

    options.updateSwitch = arguments.text("VelmoUpdate");
    options.updateFeed = harnessEndpoint("VelmoUpdateFeed");
    options.updateFeedCertificates = testHook("VelmoUpdateFeedCa");
    options.writingHelpEndpoint = harnessEndpoint("VelmoWritingHelpEndpoint");
    options.writingHelpEndpointCertificates = testHook("VelmoWritingHelpEndpointCa");
    options.whatsNew = arguments.text("VelmoWhatsNew");
    options.whatsNewSeen = arguments.text("VelmoWhatsNewSeen");
    // Kept as given: a word that names no simulated Gmail takes the practice search's away.
    options.searchProvider = arguments.text("VelmoSearchProvider");
    if (options.searchProvider &&
        std::ranges::find(kSearchProviderModes, *options.searchProvider) == std::end(kSearchProviderModes)) {
        refuse("VelmoSearchProvider", *options.searchProvider);
    }
    options.keepsOffUserData =
        options.onboarding.hasDiagnosticArguments || options.settingsFixture.has_value() ||
        std::ranges::any_of(arguments.keys, [](const std::string& key) {
            const KnownKey* known = knownByKey(key);
            return !known || !known->usesUserData;
        });
    // Only a debug option makes a test run of it: an option that shapes the window leaves the
    // settings and to-do sync, the updates and the reminders as a user's start has them.
    options.isScripted = options.keepsOffUserData;
    // The first run, like the sound itself, leaves the sound as a user's start has it: the window
    // checks keep the first run off and still hear what a user hears.
    const bool quietsSound = std::ranges::any_of(
        arguments.keys, [](const std::string& key) { return key != "VelmoSound" && key != "VelmoOnboarding"; });
    if (const auto text = arguments.text("VelmoSound")) {
        const std::string sound = lowered(*text);
        if (sound == "log") options.sound = SoundMode::log;
        else if (sound == "yes" || sound == "on" || sound == "1" || sound == "true") options.sound = SoundMode::live;
        else options.sound = SoundMode::silent;
    } else {
        options.sound = quietsSound ? SoundMode::silent : SoundMode::live;
    }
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
