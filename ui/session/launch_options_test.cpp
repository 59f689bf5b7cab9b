/*
 * Checks the command line on its way from raw arguments to the settings of a run.
 * parseLaunchArguments sorts the arguments into keys, texts and complaints, LaunchOptions::read
 * turns those into typed fields, and launchRefusal decides whether the run starts at all. A bad
 * value for a known option is settled in the second stage and does not stop the run, while an
 * argument the first stage cannot take does. The help text is also read back and held against the
 * parser, so an option's listing and its effect must change together. Tests of the harness options
 * pass the build's answer in themselves, so they give the same result in a test build and in a
 * release.
 */
#include "ui/session/launch_options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace velmo {
namespace {

// Runs both stages as a start does, with the build's own answer on test hooks. `complaints`, when
// given, loses what it held and ends up with the parser's lines followed by those of `read`.
LaunchOptions launch(std::vector<std::string> arguments, std::vector<std::string>* complaints = nullptr) {
    const LaunchArguments parsed = parseLaunchArguments(arguments);
    // Must come before `read`, which adds to the same vector: assigning afterwards would wipe the
    // lines about values not taken.
    if (complaints) *complaints = parsed.complaints;
    return LaunchOptions::read(parsed, complaints);
}

TEST(LaunchOptions, NoArgumentsGiveTheOrdinaryRun) {
    const LaunchOptions options = launch({});
    EXPECT_EQ(options.scenario, InboxScenario::standard);
    EXPECT_EQ(options.fakeThreads, 260);
    EXPECT_FALSE(options.keepsOffUserData);
    EXPECT_FALSE(options.writingHelpStub);
    // On an optional<bool> this asks whether a value is held, not whether it is false: without
    // arguments the choice is left open, which differs from the explicit false that a debug run
    // gets.
    EXPECT_FALSE(options.hidesFromScreenSharing);
    EXPECT_EQ(options.sound, LaunchOptions::SoundMode::live);
    EXPECT_FALSE(options.windowSize || options.openThread || options.storePath || options.morphSlowdown);
}

TEST(LaunchOptions, WindowSizeNeedsExactlyTwoFiniteNumbersAboveZero) {
    // "1440xx900" splits into "1440", "" and "900"; the empty piece is dropped and two numbers
    // remain. "1440X900" has no lower-case x, so it stays one piece that is no number. "0x0" is
    // two zeros here, not a hexadecimal number, and fails for not being above 0, as "-5x-5" does.
    // "1440x900x2" has one number too many.
    const std::pair<const char*, std::optional<WindowSize>> cases[] = {
        {"1440x900", WindowSize{1440, 900}}, {"1440xx900", WindowSize{1440, 900}}, {"900x600.5", WindowSize{900, 600.5}},
        {"1440X900", std::nullopt}, {"1440", std::nullopt}, {"1440x900x2", std::nullopt}, {"wide", std::nullopt},
        {"0x0", std::nullopt}, {"-5x-5", std::nullopt}, {"infx900", std::nullopt}, {"nanx900", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        // Two empty optionals compare equal, so the refused texts need no branch of their own. The
        // sizes compare exactly, which works because 600.5 has an exact binary form.
        EXPECT_EQ(launch({"--window-size", text}).windowSize, size) << text;
    }
}

TEST(LaunchOptions, ValuesComeAfterAnEqualsSignOrAsTheNextArgumentUntilTheEnd) {
    EXPECT_EQ(launch({"--scenario=small"}).scenario, InboxScenario::small);
    EXPECT_EQ(launch({"--scenario", "small"}).scenario, InboxScenario::small);
    EXPECT_EQ(launch({"--rows=twoLine"}).density, Layout::RowDensity::twoLine);
    // The same text that chose the small scenario above has no effect after "--", while the flag
    // before it still counts.
    const LaunchOptions ended = launch({"--offscreen", "--", "--scenario=small"});
    EXPECT_TRUE(ended.isOffscreen);
    EXPECT_EQ(ended.scenario, InboxScenario::standard);
}

TEST(LaunchOptions, UnknownOptionsAndBadValuesAreIgnoredWithOneLineEach) {
    std::vector<std::string> complaints;
    // Three of the five lines come from the parser (the unknown name, the flag with a value, the
    // missing value) and two from `read` (the scenario "huge" and the infinite slow-down). --rows
    // stands last so that no next argument can serve as its value.
    const LaunchOptions options =
        launch({"--scenery=small", "--scenario=huge", "--offscreen=yes", "--morph-slowdown=inf", "--rows"}, &complaints);
    EXPECT_EQ(options.scenario, InboxScenario::standard);
    EXPECT_FALSE(options.isOffscreen);
    EXPECT_FALSE(options.morphSlowdown);
    EXPECT_EQ(complaints.size(), 5U);
    // The vector is spelled out because a C++20 span cannot be made from a braced list. It lives
    // until the end of the statement, long enough for the parser to read it.
    EXPECT_TRUE(parseLaunchArguments(std::vector<std::string>{"--help"}).asksHelp);
    EXPECT_NE(launchHelp().find("--writing-help-own-key"), std::string::npos);
    EXPECT_NE(launchHelp().find("--update-feed"), std::string::npos);
}

TEST(LaunchOptions, AnArgumentNotTakenRefusesTheRunNamingIt) {
    // Only the parser's result reaches launchRefusal here; LaunchOptions::read is not called. That
    // is why "--scenario=huge" starts: its key is known and it has a text, and the text is judged
    // later.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* line;  // none: the run starts
    } cases[] = {
        {"a mistyped store fixture", {"--store-fixtur=3"}, "velmo: unknown option --store-fixtur\n"},
        {"a mistyped fake account", {"--window-size=900x600", "--fake-acount=two"}, "velmo: unknown option --fake-acount\n"},
        {"a flag given a value", {"--offscreen=yes"}, "velmo: --offscreen takes no value, as in --offscreen=yes\n"},
        {"a value missing", {"--rows"}, "velmo: --rows needs a value\n"},
        {"an option without its dashes", {"store-fixture=3"}, "velmo: \"store-fixture=3\" is not an option; velmo takes only options\n"},
        {"a short option", {"-h"}, "velmo: \"-h\" is not an option; velmo takes only options\n"},
        {"an argument after the end of options", {"--offscreen", "--", "--fake-account=two"},
         "velmo: \"--fake-account=two\" is not an option; velmo takes only options\n"},
        {"no arguments", {}, nullptr},
        {"options with their values", {"--scenario", "small", "--window-size=900x600", "--offscreen", "--"}, nullptr},
        // A value an option does not take is left at its default with a warning: the key alone
        // already keeps a debug run off the user's data.
        {"a value not taken", {"--scenario=huge"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> refusal = launchRefusal(parseLaunchArguments(c.arguments));
        if (!c.line) {
            EXPECT_EQ(refusal, std::nullopt);
            continue;
        }
        // An assertion, not an expectation, because the lines below look inside the optional. A
        // failure ends the whole test, so the later cases are then not run.
        ASSERT_TRUE(refusal);
        // Searched for rather than compared whole, since the refusal also carries the closing
        // pointer to --help, which the next line checks separately.
        EXPECT_NE(refusal->find(c.line), std::string::npos) << *refusal;
        EXPECT_TRUE(refusal->ends_with("velmo: not started. \"velmo --help\" lists the options it takes.\n")) << *refusal;
    }
}

// One option as --help lists it: "--scenario=NAME", its text joined from its lines, and whether
// it stands under the debug heading.
struct Listed {
    // As the help prints it, placeholder included but without the indentation.
    std::string option;
    // Each line is added with a space after it, so words on either side of a line break stay apart
    // and the text ends in a space.
    std::string text;
    bool isDebug = false;

    // The option as given on a command line: "--scenario=x" for "--scenario=NAME".
    [[nodiscard]] std::string given() const {
        // The text "x" is a value many options do not take. That is enough here, because the
        // parser accepts any text and the key alone marks a debug run.
        const std::size_t equals = option.find('=');
        return equals == std::string::npos ? option : option.substr(0, equals) + "=x";
    }
    // For a flag, find gives npos, and substr then returns the whole option, so no branch is
    // needed.
    [[nodiscard]] std::string name() const { return option.substr(0, option.find('=')); }
};

// The options of --help, and the debug heading's text (to its closing bracket) in `heading`.
std::vector<Listed> listedOptions(std::string* heading = nullptr) {
    std::vector<Listed> listed;
    // Set at the debug heading and not cleared again: what follows the heading counts as debug, so
    // the ordinary options have to be printed before it.
    bool inDebug = false;
    bool inHeading = false;
    std::istringstream help(launchHelp());
    for (std::string line; std::getline(help, line);) {
        // An expectation, since the assertion form returns without a value and would not compile
        // in a function that returns a vector.
        EXPECT_LE(line.size(), 79U) << line;
        if (line.starts_with("Debug options")) inDebug = inHeading = true;
        // The heading may run over several lines and ends with the one closing in "):". That line
        // is still added before the flag drops, and `continue` keeps heading lines from being read
        // as an option's description.
        if (inHeading) {
            if (heading) *heading += line + " ";
            inHeading = !line.ends_with("):");
            continue;
        }
        // For "  --abc  Does it" the search starts past the indentation and finds the space at 7;
        // substr(2, 5) gives "--abc" and the erase leaves "  Does it" for the step below. With no
        // description on the line, `end` is npos: the option runs to the line's end and the erase
        // empties the line.
        if (line.starts_with("  --")) {
            const std::size_t end = line.find(' ', 2);
            listed.push_back({line.substr(2, end - 2), "", inDebug});
            line.erase(0, end);
        }
        // Takes both the rest of an option's own line and the indented lines that continue it. Two
        // leading spaces are required, so the help must keep at least two between an option and
        // its description. Indented lines before the first option are passed over.
        if (!listed.empty() && line.starts_with("  ")) {
            const std::size_t text = line.find_first_not_of(' ');
            // The check on npos matters for a line of spaces only, where substr(npos) would throw.
            if (text != std::string::npos) listed.back().text += line.substr(text) + " ";
        }
    }
    return listed;
}

// Each option the help lists is one the command line takes, with a value where the help shows
// one, and it sits under the debug heading exactly when it keeps the run off the user's data and
// makes a test run of it.
TEST(LaunchOptions, HelpSaysWhatEachOptionDoesWithTheDebugOnesApart) {
    const std::vector<Listed> listed = listedOptions();
    // These two counts keep the loop from proving nothing: if the heading were reworded and no
    // longer recognised, every option would count as ordinary and the first count would be 0.
    EXPECT_GT(std::ranges::count_if(listed, [](const Listed& each) { return each.isDebug; }), 0);
    EXPECT_GT(std::ranges::count_if(listed, [](const Listed& each) { return !each.isDebug; }), 0);
    for (const Listed& each : listed) {
        SCOPED_TRACE(each.option);
        EXPECT_GE(each.text.size(), 10U) << "a line on what it does";
        if (each.option == "--help") continue;
        // The test options are given as the harness gives them, and the harness's own option
        // leaves the run as it is.
        const LaunchArguments parsed = parseLaunchArguments(std::vector<std::string>{each.given(), "--test-harness"});
        // Compared with an empty vector rather than tested with empty(), so that a failure prints
        // the lines. When the listed option is --test-harness itself it is given twice, which the
        // parser accepts.
        EXPECT_EQ(parsed.complaints, std::vector<std::string>{});
        const LaunchOptions options = LaunchOptions::read(parsed);
        // --test-harness is listed under the debug heading, yet it only unlocks other options and
        // by itself leaves the run a user's.
        const bool makesATestRun = each.isDebug && each.option != "--test-harness";
        EXPECT_EQ(options.keepsOffUserData, makesATestRun);
        EXPECT_EQ(options.isScripted, makesATestRun) << "only a debug option makes a test run";
    }
    ASSERT_NE(std::ranges::find_if(listed, [](const Listed& each) { return each.option == "--test-harness"; }), listed.end());
    EXPECT_TRUE(std::ranges::find_if(listed, [](const Listed& each) { return each.option == "--test-harness"; })->isDebug);
    // Callers end the name with "=", so that "--store-fixture=" cannot match a longer name and the
    // placeholder after it may change freely. The result is an iterator into `listed` and equals
    // its end when nothing matches.
    const auto named = [&](std::string_view option) {
        return std::ranges::find_if(listed, [&](const Listed& each) { return each.option.starts_with(option); });
    };
    ASSERT_NE(named("--store-fixture="), listed.end());
    EXPECT_TRUE(named("--store-fixture=")->isDebug);
    ASSERT_NE(named("--window-size="), listed.end());
    EXPECT_FALSE(named("--window-size=")->isDebug);
    EXPECT_NE(named("--scenario=")->text.find("small"), std::string::npos) << "the scenarios are named";
}

// The help's general rules name every option that breaks them: the debug heading each listed
// option under it that alone makes no test run, and --sound each other option that alone leaves
// the run's sound live.
TEST(LaunchOptions, HelpNamesEachOptionThatItsRulesLeaveOut) {
    std::string heading;
    // One call fills both the list and the heading, so the two come from the same help text.
    const std::vector<Listed> listed = listedOptions(&heading);
    const auto sound = std::ranges::find_if(listed, [](const Listed& each) { return each.name() == "--sound"; });
    ASSERT_NE(sound, listed.end());
    std::vector<std::string> noTestRun;
    std::vector<std::string> keepsSound;
    for (const Listed& each : listed) {
        if (each.option == "--help") continue;
        SCOPED_TRACE(each.option);
        // Given without --test-harness, unlike in the test above: the rules in the help describe
        // what an option does when it is the only one on the command line.
        const LaunchOptions alone = launch({each.given()});
        if (each.isDebug && !alone.isScripted) {
            noTestRun.push_back(each.name());
            EXPECT_NE(heading.find(each.name()), std::string::npos) << heading;
        }
        // Anything but silent counts as keeping the sound. --sound is left out because its own
        // description is the text that has to name the others.
        if (each.name() != "--sound" && alone.sound != LaunchOptions::SoundMode::silent) {
            keepsSound.push_back(each.name());
            EXPECT_NE(sound->text.find(each.name()), std::string::npos) << sound->text;
        }
    }
    // Each rule has its exception today, so the reading above found the help's options.
    EXPECT_FALSE(noTestRun.empty());
    EXPECT_FALSE(keepsSound.empty());
}

TEST(LaunchOptions, ThreadOpenThreadAndNumbers) {
    const LaunchOptions thread = launch({"--thread=longThread"});
    // One option fills two fields: it selects the threads scenario and opens thread 1, unless
    // --open-thread names another.
    EXPECT_EQ(thread.scenario, InboxScenario::threads);
    EXPECT_EQ(thread.openThread, 1);
    EXPECT_EQ(launch({"--thread=longThread", "--open-thread=5"}).openThread, 5);
    // A given --open-thread replaces the thread's 1 even when its text is no number; the result is
    // then 0, not the 1 and not an empty field.
    EXPECT_EQ(launch({"--thread=longThread", "--open-thread=five"}).openThread, 0);

    const LaunchOptions fixture = launch({"--store-fixture=0"});
    // Counts below 1 are raised to 1 rather than refused, for --fake-threads as well, where -3
    // gives 1 and not the default of 260. A fixture without --store also brings its own path,
    // while a given path is kept.
    EXPECT_EQ(fixture.storeFixture, 1);
    EXPECT_EQ(fixture.storePath, "fixture.sqlite");
    EXPECT_EQ(launch({"--store=/tmp/mine.sqlite", "--store-fixture=3"}).storePath, "/tmp/mine.sqlite");
    EXPECT_EQ(launch({"--fake-threads=-3"}).fakeThreads, 1);

    // Slow-downs are not raised like the counts: 0 and negative numbers leave the field empty.
    EXPECT_FALSE(launch({"--morph-slowdown=0"}).morphSlowdown);
    EXPECT_FALSE(launch({"--moment-slowdown=-2"}).momentSlowdown);
    EXPECT_EQ(launch({"--morph-slowdown=4"}).morphSlowdown, 4.0);
}

TEST(LaunchOptions, ScriptedAndUserDataRules) {
    const LaunchOptions appearance = launch({"--appearance=dark"});
    EXPECT_EQ(appearance.appearance, LaunchOptions::Appearance::dark);
    EXPECT_FALSE(appearance.keepsOffUserData);
    // Sound follows a rule of its own: an option that shapes the window silences the run although
    // it stays a user's run, so `sound` cannot be worked out from `isScripted`.
    EXPECT_EQ(appearance.sound, LaunchOptions::SoundMode::silent);

    // Options that shape the window leave the sync, the updates and the reminders alone; a debug
    // option beside them makes the test run.
    const struct {
        std::vector<std::string> arguments;
        bool isScripted;
    } runs[] = {
        {{"--window-size=900x600"}, false},
        {{"--appearance=light"}, false},
        {{"--reduce-motion"}, false},
        {{"--window-size=900x600", "--appearance=dark", "--reduce-motion", "--rows=compact", "--intro=skip"}, false},
        {{"--sound=on", "--onboarding=never"}, false},
        {{"--window-size=900x600", "--offscreen"}, true},
        {{"--fake-account=one"}, true},
        {{"--notifications=record"}, true},
    };
    for (const auto& run : runs) {
        const LaunchOptions options = launch(run.arguments);
        EXPECT_EQ(options.isScripted, run.isScripted) << run.arguments.front();
        // In these rows the two flags agree. One debug option is enough to turn both:
        // --window-size alone leaves them false, and adding --offscreen makes them true.
        EXPECT_EQ(options.isScripted, options.keepsOffUserData) << run.arguments.front();
    }

    const LaunchOptions sound = launch({"--sound=on"});
    EXPECT_EQ(sound.sound, LaunchOptions::SoundMode::live);
    EXPECT_FALSE(sound.isScripted);

    // Keeping the first run off leaves the run as a user starts it: live sound, not scripted.
    const LaunchOptions firstRunOff = launch({"--onboarding=never"});
    EXPECT_EQ(firstRunOff.onboarding.mode, OnboardingOptions::Mode::never);
    EXPECT_FALSE(firstRunOff.isScripted);
    EXPECT_EQ(firstRunOff.sound, LaunchOptions::SoundMode::live);
    EXPECT_FALSE(firstRunOff.keepsOffUserData);

    // A single debug option also settles fields nobody asked for: the writing-help stub, screen
    // sharing, the sound and the onboarding's diagnostic mark.
    const LaunchOptions small = launch({"--scenario=small"});
    EXPECT_TRUE(small.keepsOffUserData);
    EXPECT_EQ(small.writingHelpStub, WritingHelpStubMode::alternatives);
    // Compares with a held false; an empty optional would not equal it.
    EXPECT_EQ(small.hidesFromScreenSharing, false);
    EXPECT_EQ(small.sound, LaunchOptions::SoundMode::silent);
    EXPECT_TRUE(small.onboarding.hasDiagnosticArguments);

    EXPECT_TRUE(launch({"--settings-fixture=filled"}).keepsOffUserData);
    EXPECT_TRUE(launch({"--offscreen"}).keepsOffUserData);
    EXPECT_FALSE(launch({"--window-size=900x600", "--rows=compact", "--reduce-motion"}).keepsOffUserData);
    // The stub a debug run gets is only a fallback, so a mode that is given wins over
    // `alternatives`.
    EXPECT_EQ(launch({"--scenario=small", "--writing-help-stub=slow"}).writingHelpStub, WritingHelpStubMode::slow);
    EXPECT_EQ(launch({"--screen-share=hidden"}).hidesFromScreenSharing, true);
    EXPECT_EQ(launch({"--screen-share=shown"}).hidesFromScreenSharing, false);
}

TEST(LaunchOptions, TextsCompareExactlyExceptTheSoundMode) {
    // The sound word is matched whatever its case. For the options below, a capital letter makes
    // the word a different one and the field keeps its default of false.
    EXPECT_EQ(launch({"--sound=LOG"}).sound, LaunchOptions::SoundMode::log);
    EXPECT_EQ(launch({"--sound=off"}).sound, LaunchOptions::SoundMode::silent);
    EXPECT_FALSE(launch({"--notifications=Record"}).recordsNotifications);
    EXPECT_TRUE(launch({"--notifications=record"}).recordsNotifications);
    EXPECT_FALSE(launch({"--on-device=Off"}).disablesOnDeviceHelp);
    EXPECT_TRUE(launch({"--on-device=off"}).disablesOnDeviceHelp);
}

TEST(LaunchOptions, TheSearchProviderWordIsKeptAsGivenAndAnUnknownOneIsNamed) {
    EXPECT_EQ(launch({}).searchProvider, std::nullopt);
    EXPECT_EQ(launch({"--search-provider=slow"}).searchProvider, "slow");
    std::vector<std::string> complaints;
    // Calls `read` directly instead of `launch`, so the vector holds only the lines about values.
    const LaunchOptions capital =
        LaunchOptions::read(parseLaunchArguments(std::vector<std::string>{"--search-provider=Asks"}), &complaints);
    // Differs from the other options: the unknown word draws a complaint but is still stored,
    // because its presence is what removes the provider. A complaint therefore does not always
    // mean that the field kept its default.
    EXPECT_EQ(capital.searchProvider, "Asks") << "it takes the provider away";
    EXPECT_EQ(complaints, std::vector<std::string>{"Ignored --search-provider=Asks: not a value it takes."});
}

}  // namespace
}  // namespace velmo

namespace velmo {

TEST(LaunchOptions, TestRunOptionsActOnlyInATestHarnessRunOfATestBuild) {
    // Three of these are test hooks; --update is the exception and must work without the harness.
    const std::vector<std::string> hooks = {"--update-feed=https://127.0.0.1:8443/feed.json",
                                            "--update-feed-ca=/tmp/ca.pem", "--script=wait:1", "--update=ready"};
    std::vector<std::string> harnessed = hooks;
    // Put after the options it unlocks, which shows that its place on the command line does not
    // matter: hooks can be judged only once all arguments have been read.
    harnessed.push_back("--test-harness");
    const LaunchArguments parsed = parseLaunchArguments(harnessed);
    ASSERT_TRUE(parsed.complaints.empty());

    std::vector<std::string> complaints;
    // The last argument takes the place of the build's own answer, so both kinds of build can be
    // tried from one binary.
    const LaunchOptions test = LaunchOptions::read(parsed, &complaints, true);
    EXPECT_TRUE(complaints.empty());
    EXPECT_TRUE(test.isTestHarness);
    EXPECT_EQ(test.updateFeed, "https://127.0.0.1:8443/feed.json");
    EXPECT_EQ(test.updateFeedCertificates, "/tmp/ca.pem");
    EXPECT_EQ(test.script, "wait:1");
    EXPECT_EQ(test.updateSwitch, "ready");
    EXPECT_TRUE(test.isScripted);

    const LaunchOptions release = LaunchOptions::read(parsed, &complaints, false);
    EXPECT_FALSE(release.isTestHarness || release.updateFeed || release.updateFeedCertificates || release.script);
    // The fake switch is no test hook: a demonstration may fake an update in any build.
    EXPECT_EQ(release.updateSwitch, "ready");
    // The lines follow the order in which `read` looks at the options, not the order on the
    // command line, where the harness option came last. The vector was still empty after the first
    // read, so these are the second read's lines alone.
    EXPECT_EQ(complaints, (std::vector<std::string>{
                              "Ignored --test-harness: only test builds take it.",
                              "Ignored --script=wait:1: only test builds take it.",
                              "Ignored --update-feed=https://127.0.0.1:8443/feed.json: only test builds take it.",
                              "Ignored --update-feed-ca=/tmp/ca.pem: only test builds take it.",
                          }));

    // A test build run by a user: the command line alone steers it nowhere, and says why.
    const LaunchArguments unharnessed = parseLaunchArguments(hooks);
    // `read` adds to the vector, so the release's four lines have to go before the count below.
    complaints.clear();
    const LaunchOptions user = LaunchOptions::read(unharnessed, &complaints, true);
    EXPECT_FALSE(user.isTestHarness || user.updateFeed || user.updateFeedCertificates || user.script);
    // One line for each of the three hooks; --update draws none.
    EXPECT_EQ(complaints.size(), 3U);
    const std::optional<std::string> refusal = launchRefusal(unharnessed);
    ASSERT_TRUE(refusal);
    for (const char* option : {"--update-feed", "--update-feed-ca", "--script"}) {
        // The words right after the name matter: they keep the line about --update-feed-ca from
        // passing for the one about --update-feed.
        EXPECT_NE(refusal->find(std::string("velmo: ") + option + " acts only in a test harness's run, which also gives --test-harness\n"),
                  std::string::npos)
            << *refusal;
    }
}

TEST(LaunchOptions, TheWritingHelpEndpointIsATestHookOverHttpsThatKeepsTheUsersKeyring) {
    const std::vector<std::string> arguments = {"--writing-help-endpoint=https://127.0.0.1:8443/v1/messages",
                                                "--writing-help-endpoint-ca=/tmp/ca.pem"};
    // Without the harness's option the user's key would go wherever a command line points.
    const std::optional<std::string> refusal = launchRefusal(parseLaunchArguments(arguments));
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("velmo: --writing-help-endpoint acts only in a test harness's run, which also gives --test-harness\n"),
              std::string::npos)
        << *refusal;
    std::vector<std::string> complaints;
    // Even if a caller went on after the refusal, `read` by itself leaves the endpoint out.
    EXPECT_FALSE(LaunchOptions::read(parseLaunchArguments(arguments), &complaints, true).writingHelpEndpoint);
    EXPECT_EQ(complaints.front(), "Ignored --writing-help-endpoint=https://127.0.0.1:8443/v1/messages: only a test "
                                  "harness's run takes it, with --test-harness.");

    std::vector<std::string> harnessed = arguments;
    harnessed.push_back("--test-harness");
    const LaunchArguments parsed = parseLaunchArguments(harnessed);
    ASSERT_TRUE(parsed.complaints.empty());
    // Drops the lines of the read without the harness, so that the next check speaks for this read
    // only.
    complaints.clear();
    const LaunchOptions test = LaunchOptions::read(parsed, &complaints, true);
    EXPECT_TRUE(complaints.empty());
    EXPECT_EQ(test.writingHelpEndpoint, "https://127.0.0.1:8443/v1/messages");
    EXPECT_EQ(test.writingHelpEndpointCertificates, "/tmp/ca.pem");
    // The own key's path is what the endpoint is for: no stub, and the keyring, not memory.
    EXPECT_FALSE(test.keepsOffUserData);
    EXPECT_FALSE(test.writingHelpStub);

    complaints.clear();
    const LaunchOptions release = LaunchOptions::read(parsed, &complaints, false);
    EXPECT_FALSE(release.writingHelpEndpoint || release.writingHelpEndpointCertificates);
    EXPECT_EQ(complaints.size(), 3U) << "the harness's option and both endpoint options";

}

// Every option of a test harness that names where a run reaches follows one rule: https to this
// computer, named by its loopback address, or the option is not used and the run says so.
TEST(LaunchOptions, ATestHarnessReachesOnlyThisComputer) {
    // The host must be the loopback address written out plainly. Other spellings of it are turned
    // down too: the short "127.1", the single number 2130706433 (127 * 2^24 + 1), the hexadecimal,
    // percent-encoded and IPv4-mapped forms. "localhost" is refused because it is a name that has
    // to be looked up. In the case with "@", the part before it is a user name and example.com is
    // the host.
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        {"https://127.0.0.1:8443/v1/messages", true},
        {"HTTPS://127.0.0.1/feed.json", true},
        {"https://[::1]:8443/feed.json", true},
        {"https://[0:0:0:0:0:0:0:1]:8443/feed.json", true},
        {"https://example.com/v1/messages", false},
        {"https://localhost:8443/feed.json", false},
        {"https://127.0.0.1.example.com/feed.json", false},
        {"https://127.0.0.1@example.com/feed.json", false},
        {"https://127.0.0.2:8443/feed.json", false},
        {"https://127.1:8443/feed.json", false},
        {"https://2130706433/feed.json", false},
        {"https://0x7f.0.0.1/feed.json", false},
        {"https://127.0.0.%31/feed.json", false},
        {"https://[::ffff:127.0.0.1]/feed.json", false},
        {"https://[::1%25lo]/feed.json", false},
        {"https://[fe80::1]/feed.json", false},
        {"https://10.0.0.1/feed.json", false},
        {"http://127.0.0.1:8080/v1/messages", false},
        {"file:///tmp/feed.json", false},
        {"127.0.0.1:8443/v1/messages", false},
        {"https:///v1/messages", false},
    };
    // Declared as std::string because the loop body joins the option with "=" and the URL, which
    // plain string literals would not allow.
    for (const std::string option : {"--writing-help-endpoint", "--update-feed"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(option + "=" + c.url);
            std::vector<std::string> complaints;
            const std::vector<std::string> given = {option + "=" + c.url, "--test-harness"};
            const LaunchArguments parsed = parseLaunchArguments(given);
            // The parser takes any URL; where it leads is judged in `read`, so a refused address
            // is ignored with a line and does not make the parser complain.
            ASSERT_TRUE(parsed.complaints.empty());
            const LaunchOptions options = LaunchOptions::read(parsed, &complaints, true);
            // Both branches name members of the same type, so this binds to the field itself
            // without a copy; `options` lives as long as the reference.
            const std::optional<std::string>& taken =
                option == "--update-feed" ? options.updateFeed : options.writingHelpEndpoint;
            if (c.taken) {
                EXPECT_EQ(taken, c.url);
                EXPECT_TRUE(complaints.empty());
            } else {
                EXPECT_FALSE(taken);
                // Comparing the whole vector also proves that a refused address draws exactly one
                // line.
                EXPECT_EQ(complaints, (std::vector<std::string>{"Ignored " + option + "=" + c.url +
                                                                ": a test harness reaches only this computer, at "
                                                                "https://127.0.0.1 or https://[::1]."}));
            }
        }
    }
}

}  // namespace velmo
