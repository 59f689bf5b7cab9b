#pragma once
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/layout.hpp"
#include "ui/onboarding/onboarding_options.hpp"
#include "ui/practice/inbox_scenario.hpp"

namespace velmo {

// The command line as the launch options read it: GNU long options, each named after its key
// without "Velmo", its words lower-cased and hyphen-joined ("VelmoWindowSize" is --window-size).
// A value follows after "=" or as the next argument; a Boolean key is a flag; "--" ends the options.
struct LaunchArguments {
    // Given keys ("VelmoWindowSize") and their texts; a flag's text is "true". A key given twice
    // keeps its last text.
    std::map<std::string, std::string, std::less<>> values{};
    // The keys in the order they were given, each as often as it was given.
    std::vector<std::string> keys{};
    // One line per argument that was not taken (unknown, a flag given a value, a value missing, no
    // option at all), naming it. Any of them refuses the run (`launchRefusal`).
    std::vector<std::string> complaints{};
    bool asksHelp = false;

    [[nodiscard]] bool has(std::string_view key) const { return values.find(key) != values.end(); }
    [[nodiscard]] std::optional<std::string> text(std::string_view key) const;
};

// Reads the arguments after the program name. Never fails.
[[nodiscard]] LaunchArguments parseLaunchArguments(std::span<const std::string> arguments);
// The option's name on the command line: "--window-size" for "VelmoWindowSize".
[[nodiscard]] std::string optionName(std::string_view key);
// What --help prints: every option with what it does, the debug ones (those that keep a run off
// the user's data) under their own heading.
[[nodiscard]] std::string launchHelp();
// What the process prints to standard error instead of starting when some argument was not taken,
// each complaint on its line and a pointer to --help: a mistyped debug option (--store-fixtur=3)
// would otherwise start an ordinary run on the user's data, and a test option without
// --test-harness one that does not do what it was asked. None when every argument was taken.
[[nodiscard]] std::optional<std::string> launchRefusal(const LaunchArguments& arguments);

// Whether this build takes the launch options of test runs (CMake VELMO_TEST_HOOKS), and then only
// with --test-harness: the development tree's does, a release does not.
[[nodiscard]] bool buildTakesTestHooks() noexcept;

// The sections of the settings screen, as a launch option names them.
enum class SettingsSection {
    accounts, spaces, privacy, notifications, signature, writingHelp, shortcuts, appearance, view,
};
// Canned settings states to show.
enum class SettingsFixture { fresh, filled, failing, systemOff };
// The canned answers of the writing-help stub.
enum class WritingHelpStubMode { alternatives, declined, limit, unavailable, offline, overloaded, slow };

template <>
struct RawNames<SettingsSection> {
    static constexpr std::pair<SettingsSection, std::string_view> table[] = {
        {SettingsSection::accounts, "accounts"}, {SettingsSection::spaces, "spaces"},
        {SettingsSection::privacy, "privacy"}, {SettingsSection::notifications, "notifications"},
        {SettingsSection::signature, "signature"}, {SettingsSection::writingHelp, "writingHelp"},
        {SettingsSection::shortcuts, "shortcuts"}, {SettingsSection::appearance, "appearance"},
        {SettingsSection::view, "view"},
    };
};
template <>
struct RawNames<SettingsFixture> {
    static constexpr std::pair<SettingsFixture, std::string_view> table[] = {
        {SettingsFixture::fresh, "fresh"}, {SettingsFixture::filled, "filled"},
        {SettingsFixture::failing, "failing"}, {SettingsFixture::systemOff, "systemOff"},
    };
};
template <>
struct RawNames<WritingHelpStubMode> {
    static constexpr std::pair<WritingHelpStubMode, std::string_view> table[] = {
        {WritingHelpStubMode::alternatives, "alternatives"}, {WritingHelpStubMode::declined, "declined"},
        {WritingHelpStubMode::limit, "limit"}, {WritingHelpStubMode::unavailable, "unavailable"},
        {WritingHelpStubMode::offline, "offline"}, {WritingHelpStubMode::overloaded, "overloaded"},
        {WritingHelpStubMode::slow, "slow"},
    };
};

struct WindowSize {
    double width = 0;
    double height = 0;
    bool operator==(const WindowSize&) const = default;
};

// What shapes one run: the scenario or fixture shown, the window, slow-downs, fakes and stubs, and
// the sound mode. Read once at start from the command line only: a stored default would run again
// at every start.
struct LaunchOptions {
    enum class Appearance { light, dark };
    // Feedback sounds played, silenced, or written to standard error.
    enum class SoundMode { live, silent, log };

    InboxScenario scenario = InboxScenario::standard;
    std::optional<Appearance> appearance{};
    std::optional<WindowSize> windowSize{};
    std::optional<Layout::RowDensity> density{};
    std::optional<SettingsSection> settingsSection{};
    std::optional<SettingsFixture> settingsFixture{};
    std::optional<std::string> script{};
    bool isOffscreen = false;
    bool reducesMotion = false;
    std::optional<double> morphSlowdown{};
    std::optional<double> momentSlowdown{};
    bool isFront = false;
    bool runsScrollBenchmark = false;
    std::optional<long> openThread{};
    std::optional<std::string> arrivals{};
    bool recordsNotifications = false;
    bool disablesOnDeviceHelp = false;
    OnboardingOptions onboarding{};
    std::optional<std::string> storePath{};
    std::optional<long> storeFixture{};
    std::optional<std::string> fakeAccount{};
    long fakeThreads = 260;
    // Some option outside the user-data ones was given: the run's copies go to a private
    // in-process clipboard, among others. A test aid, read from the environment
    // at start and never a launch option or setting: with VELMO_DESKTOP_CLIPBOARD=1 it copies to
    // the desktop's clipboard instead, so that a window check can read a copy back.
    bool keepsOffUserData = false;
    std::optional<WritingHelpStubMode> writingHelpStub{};
    std::optional<std::string> dictationAudio{};
    std::optional<std::string> dictationState{};
    std::optional<bool> hidesFromScreenSharing{};
    SoundMode sound = SoundMode::live;
    // A test run: some debug option was given, so the settings and to-dos sync in memory, the
    // reminders are recorded and the updates are off. An option that shapes the window leaves
    // the run a user's.
    bool isScripted = false;
    // The update fake switch (--update), read by the updater, which takes only "ready" and "failed".
    std::optional<std::string> updateSwitch{};
    // --test-harness in a test build: the test options below act, and update feeds are checked
    // with the test key of testdata/update in place of the build's.
    bool isTestHarness = false;
    // Test harness only: the update feed to read and the certificates its server is trusted by.
    std::optional<std::string> updateFeed{};
    std::optional<std::string> updateFeedCertificates{};
    // Test harness only: the https endpoint the writing help posts to with the user's own key in
    // place of the provider's, and the certificates its server is trusted by.
    std::optional<std::string> writingHelpEndpoint{};
    std::optional<std::string> writingHelpEndpointCertificates{};
    // --whats-new: "line" offers the what's-new line even when nothing is new, "show" also opens
    // its tray in the first window; --whats-new-seen: the seen version read in place of the stored one.
    std::optional<std::string> whatsNew{};
    std::optional<std::string> whatsNewSeen{};
    // --search-provider: the practice mailbox's simulated Gmail search ("asks", "offer", "fails",
    // "slow"); any other word removes it.
    std::optional<std::string> searchProvider{};

    // Never fails: a value not taken leaves its field's default and adds a line to `complaints`.
    // The options of test runs (an input script, an update feed, a writing-help endpoint and their
    // certificates) are taken only with `takesTestHooks` and --test-harness; otherwise each given
    // one is ignored with a line.
    [[nodiscard]] static LaunchOptions read(const LaunchArguments& arguments,
                                            std::vector<std::string>* complaints = nullptr,
                                            bool takesTestHooks = buildTakesTestHooks());
};

template <>
struct RawNames<LaunchOptions::Appearance> {
    static constexpr std::pair<LaunchOptions::Appearance, std::string_view> table[] = {
        {LaunchOptions::Appearance::light, "light"}, {LaunchOptions::Appearance::dark, "dark"},
    };
};

// "1440x900" as a width and a height: split at lower-case "x", empty pieces dropped, pieces that
// are not numbers skipped; exactly two finite numbers above 0, or none.
[[nodiscard]] std::optional<WindowSize> parseWindowSize(std::string_view text);

}  // namespace velmo
