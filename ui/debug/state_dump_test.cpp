/*
 * Checks the text a session's state is dumped as, and how a dump argument is read into a kind and
 * a file name. Apart from the argument table, the tests build a session through the fixture, bring
 * a model to a known state, call one of the line functions and compare its result. Lines are
 * mostly picked by index, so their order and count are under test as well as their words. Where a
 * value depends on loaded data, the expected text is built from the same model the dump reads.
 */
#include "ui/debug/state_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/calendar/calendar.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/onboarding_options.hpp"
#include "ui/onboarding/tour_anchors.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/todos/todo_place.hpp"

namespace velmo {
namespace {

// The word before the first "=" has to match a kind exactly, case included; otherwise the request
// falls back to jumps, as "States" and "settingsprivacy" show. The piece after it becomes a suffix
// of the file name: "state=after-archive" gives velmo-state-after-archive.txt. Empty pieces are
// skipped, so "state=" equals plain "state" and "state==a" still finds "a", while in "state=a=b"
// the second value is ignored. A suffix with a slash or ".." keeps its kind but gets no file name.
TEST(StateDumpRequest, NamesOnePlainFileOrNothing) {
    const struct {
        const char* argument;
        DumpRequest::Kind kind;
        std::optional<std::string> file;
    } cases[] = {
        {"state", DumpRequest::Kind::state, "velmo-state.txt"},
        {"state=", DumpRequest::Kind::state, "velmo-state.txt"},
        {"state=after-archive", DumpRequest::Kind::state, "velmo-state-after-archive.txt"},
        {"state=a=b", DumpRequest::Kind::state, "velmo-state-a.txt"},
        {"state==a", DumpRequest::Kind::state, "velmo-state-a.txt"},
        {"state=../x", DumpRequest::Kind::state, std::nullopt},
        {"state=a/b", DumpRequest::Kind::state, std::nullopt},
        {"state=..", DumpRequest::Kind::state, std::nullopt},
        {"States", DumpRequest::Kind::jumps, std::nullopt},
        {"stateful", DumpRequest::Kind::jumps, std::nullopt},
        {"icon", DumpRequest::Kind::icon, std::nullopt},
        {"opens", DumpRequest::Kind::opens, std::nullopt},
        {"jumps", DumpRequest::Kind::jumps, std::nullopt},
        {"composer", DumpRequest::Kind::composer, "velmo-composer.txt"},
        {"todos=after-seed", DumpRequest::Kind::todos, "velmo-todos-after-seed.txt"},
        {"onboarding=", DumpRequest::Kind::onboarding, "velmo-onboarding.txt"},
        {"palette", DumpRequest::Kind::palette, "velmo-palette.txt"},
        {"settings=privacy", DumpRequest::Kind::settings, "velmo-settings-privacy.txt"},
        {"settings=../privacy", DumpRequest::Kind::settings, std::nullopt},
        {"settingsprivacy", DumpRequest::Kind::jumps, std::nullopt},
        {"Palette", DumpRequest::Kind::jumps, std::nullopt},
        {"labels", DumpRequest::Kind::labels, "velmo-labels.txt"},
        {"accounts=after", DumpRequest::Kind::accounts, "velmo-accounts-after.txt"},
    };
    // The argument is printed with a failure because the table shares these two checks; EXPECT
    // lets the remaining rows run after one fails.
    for (const auto& one : cases) {
        const DumpRequest request = dumpRequest(one.argument);
        EXPECT_EQ(request.kind, one.kind) << one.argument;
        EXPECT_EQ(request.fileName, one.file) << one.argument;
    }
}

// Adds a session builder on top of AppSessionTest. Tests that need a particular inbox or
// onboarding step pass it in through LaunchOptions and leave the rest at its defaults.
struct StateDumpTest : AppSessionTest {
    std::shared_ptr<AppSession> practice(LaunchOptions options = {}, bool showsOnboarding = false) {
        // Set here, after the caller's options arrive, so no test can turn it off. The options are
        // taken by value, which leaves the caller's copy unchanged.
        options.keepsOffUserData = true;
        AppSession::Environment given = environment(noStack());
        given.showsOnboarding = showsOnboarding;
        return make(std::move(options), std::move(given));
    }
    static std::optional<std::string> lineOf(const std::vector<std::string>& lines, std::string_view key) {
        const auto found = std::ranges::find_if(lines, [&](const std::string& line) { return line.starts_with(key); });
        if (found == lines.end()) return std::nullopt;
        return *found;
    }
};

// Nothing starts the inbox here, so the count is 0 even with the small scenario. The second half
// looks at the full dump, which opens with the same window lines and then adds the other groups.
TEST_F(StateDumpTest, BeforeAnyThreadLoadsTheListIsEmptyAndTheGroupsFollowInOrder) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    const auto session = practice(options);
    DumpWindowFacts facts;
    facts.windowCount = 2;
    const std::vector<std::string> lines = windowStateLines(*session, facts);
    // An assertion and not an expectation, since the checks below index up to 20 and would read
    // past a shorter vector.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "threads: 0");
    EXPECT_EQ(lines[2], "open: none");
    EXPECT_EQ(lines[3], "pane: none");
    EXPECT_EQ(lines[4], "undo: none");
    EXPECT_EQ(lines[5], "redo: none");
    EXPECT_EQ(lines[7], "screen share: shown, windows readable,readable");
    EXPECT_EQ(lines[10], "accounts: All accounts");
    EXPECT_EQ(lines[11], "quick switch: off");
    EXPECT_EQ(lines[16], "place: All, inbox");
    // No scroll was set in the facts, and the dump writes that as -1.
    EXPECT_EQ(lines[20], "list scroll: -1");

    // A fraction is used on purpose: 40.75 has to come out as 40, so the position is cut and not
    // rounded to 41.
    facts.list.scroll = 40.75;
    const std::vector<std::string> all = stateDumpLines(*session, facts);
    EXPECT_EQ(all[20], "list scroll: 40");
    // The session's lines, then the composer's, the search and the onboarding lines, in that order.
    const auto position = [&](std::string_view key) {
        // Gives the index of the first line that starts with the key, or the size of the dump when
        // there is none. Because only the first match counts, a key must be long enough to miss
        // earlier lines with the same start.
        return std::ranges::find_if(all, [&](const std::string& line) { return line.starts_with(key); }) - all.begin();
    };
    // Index 21 directly follows the 21 window lines, so this pins where the session's own lines
    // begin.
    EXPECT_EQ(all[21], "mailbox: synthetic");
    EXPECT_LT(position("stored spaces: "), position("composer: closed"));
    EXPECT_LT(position("composer: closed"), position("provider took: 0"));
    EXPECT_LT(position("provider took: 0"), position("place: All, inbox, scroll 40"));
    // Two further on means exactly one line stands between the place and the search line.
    EXPECT_EQ(all[static_cast<std::size_t>(position("place: All, inbox, scroll 40")) + 2], "search: off");
    EXPECT_LT(position("search: off"), position("onboarding: "));
    // The first 11 characters are the whole key "tour spot: "; its value is left open here.
    EXPECT_EQ(all.back().substr(0, 11), "tour spot: ");
}

TEST_F(StateDumpTest, TheGuardsRecordedAnswerAndAHeldQuickSwitchHaveTheirWords) {
    LaunchOptions options;
    options.hidesFromScreenSharing = true;
    const auto session = practice(options);
    DumpWindowFacts facts;
    facts.windowCount = 1;
    EXPECT_EQ(windowStateLines(*session, facts)[7], "screen share: hidden, windows readable");

    AccountQuickSwitch& quick = *session->quickSwitch.get();
    // Three entries make the separators and the brackets visible. The highlight is an index from
    // 0, so 1 marks "Work" and not "All accounts".
    quick.entries.set({AccountQuickSwitch::Entry{.id = "accounts.all", .place = Place::all(), .title = "All accounts"},
                       AccountQuickSwitch::Entry{.id = "a", .place = Place::account("a"), .title = "Work"},
                       AccountQuickSwitch::Entry{.id = "b", .place = Place::account("b"), .title = "Home"}});
    quick.highlight.set(1);
    // Active but not yet visible is written as "held"; once isVisible is set too, the same entries
    // are written as "showing".
    quick.isActive.set(true);
    EXPECT_EQ(windowStateLines(*session, facts)[11], "quick switch: held All accounts | [Work] | Home");
    quick.isVisible.set(true);
    EXPECT_EQ(windowStateLines(*session, facts)[11], "quick switch: showing All accounts | [Work] | Home");
}

// The expected values come from the layout and not from literals, so the test holds whatever
// threads and sections the small scenario has.
TEST_F(StateDumpTest, AStartedPracticeListCountsItsThreadsAndFollowsTheSelection) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    const auto session = practice(options);
    InboxModel& inbox = *session->model.get();
    inbox.start();
    // Threads arrive through the main executor, so it has to be run until the layout has some. The
    // assertion ends the test after ten seconds without any, before the layout is asked for a row.
    ASSERT_TRUE(main.runUntil([&] { return inbox.layout->threadCount() > 0; }, std::chrono::seconds(10)));
    const ThreadListLayout& layout = inbox.layout.get();
    // A row need not be a thread, so the first one that is has to be looked up; row 0 may be
    // something else.
    const auto row = layout.firstThreadRow();
    ASSERT_TRUE(row);
    inbox.selectRow(*row, false);
    const std::vector<std::string> lines = windowStateLines(*session, {});
    EXPECT_EQ(lines[0], "threads: " + std::to_string(layout.threadCount()));
    EXPECT_EQ(lines[1], "selected: 1");
    EXPECT_EQ(lines[17], "selected thread: " + layout.thread(*row)->id.threadID);
    EXPECT_EQ(lines[13], "first stack: " + layout.sections().front().title);
    EXPECT_TRUE(lines[14].starts_with("sidebar: inbox ")) << lines[14];
}

// Takes the dump three times: before a to-do place is open, while one is, and after it is closed.
// In the first and last the tour spot is the final line, which proves that the group disappears as
// a whole.
TEST_F(StateDumpTest, TheToDoLinesCloseTheDumpOnlyWhileAToDoPlaceIsOpen) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    const auto session = practice(options);
    InboxModel& inbox = *session->model.get();
    ASSERT_TRUE(inbox.todos.get());
    EXPECT_TRUE(stateDumpLines(*session, {}).back().starts_with("tour spot: "));
    inbox.showTodoPlace(TodoPlace::todos);
    const std::vector<std::string> open = stateDumpLines(*session, {});
    // Stepping back seven from the end is only valid with at least seven lines: the tour spot and
    // six to-do lines.
    ASSERT_GE(open.size(), 7U);
    const std::vector<std::string> last(open.end() - 7, open.end());
    EXPECT_TRUE(last[0].starts_with("tour spot: ")) << last[0];
    // The six lines are compared as one vector, so order and count are checked together. With no
    // to-dos, the joined lists leave just their keys, trailing space included, while the single
    // values say "none".
    EXPECT_EQ(std::vector<std::string>(last.begin() + 1, last.end()),
              (std::vector<std::string>{"todo pane: none", "todo keyboard: list, step none, editing none", "todo steps: ",
                                        "todo note: none", "todo undo: none", "todo rows: "}));
    ASSERT_TRUE(inbox.closeTodos());
    EXPECT_TRUE(stateDumpLines(*session, {}).back().starts_with("tour spot: "));
}

// A closed palette gives three lines and no sections. Open with a query, it adds the sections
// below those three.
TEST_F(StateDumpTest, ThePaletteLinesListTheMatchingSectionsWithTheirKeysAndHighlight) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    const auto session = practice(options);
    const std::shared_ptr<CommandPaletteModel> palette = session->palette.get();
    ASSERT_TRUE(palette);
    EXPECT_EQ(paletteDumpLines(*session),
              (std::vector<std::string>{"palette: closed", "palette query: ", "palette highlight: none"}));
    palette->open();
    palette->query.set("search");
    const std::vector<std::string> lines = paletteDumpLines(*session);
    // Five is the least a match can give: three head lines, one section title and one command.
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[0], "palette: open");
    EXPECT_EQ(lines[1], "palette query: search");
    // Read from the model, so the test does not fix which command ranks first for "search".
    const auto highlighted = palette->highlightedCommand();
    ASSERT_TRUE(highlighted);
    EXPECT_EQ(lines[2], "palette highlight: " + highlighted->title);
    // Each section's title, then its commands indented, with the shortcut after two spaces.
    EXPECT_EQ(lines[3], "[" + palette->sections->front().group.title + "]");
    // The search is for a whole line, so the indent, the two spaces and the bracketed shortcut
    // must all match; where the line stands among the sections is left open.
    EXPECT_NE(std::ranges::find(lines, "  Search  [/]"), lines.end());
}

// Uses a session without a scenario, so the label lines show their empty form: the fixed words and
// separators stay and the lists between them are blank.
TEST_F(StateDumpTest, TheLabelAndAccountGroupsAreTheSessionsLinesOfTheirKeysInOrder) {
    const auto session = practice();
    const std::vector<std::string> labels = labelDumpLines(*session);
    EXPECT_EQ(labels, (std::vector<std::string>{"label focus: none", "label stacks: ", "label sort: threads, order: ",
                                                "label tray: none, problem none", "label undo: none, failures ",
                                                "label check: "}));
    const std::vector<std::string> accounts = accountDumpLines(*session);
    ASSERT_EQ(accounts.size(), 6U);
    EXPECT_TRUE(accounts[0].starts_with("account rows: ")) << accounts[0];
    EXPECT_EQ(accounts[1], "can sign in: false");
    EXPECT_EQ(accounts[5], "settings: closed, tray none, failure none");
}

// Opens one section directly on the model. The section line carries two forms of its name, the
// identifier "privacy" and the title "Privacy".
TEST_F(StateDumpTest, TheSettingsLinesNameTheOpenSectionAndItsTray) {
    const auto session = practice();
    const std::shared_ptr<SettingsModel>& settings = session->settings();
    ASSERT_TRUE(settings);
    settings->open(SettingsModel::Section::privacy);
    const std::vector<std::string> lines = settingsDumpLines(*session);
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[0], "settings: open");
    EXPECT_EQ(lines[1], "settings section: privacy, Privacy");
    // The detail text is taken from SettingsModel itself, so rewording it there needs no change
    // here.
    EXPECT_EQ(lines[2], "settings detail: " + std::string(SettingsModel::detail(SettingsModel::Section::privacy)));
    EXPECT_EQ(lines[3], "settings tray: none");
    EXPECT_EQ(lines[4], "settings failure: none");
}

// Covers both ends: a session with no onboarding, whose dump still has all eight lines, and one
// forced onto the structure step with fixed answers.
TEST_F(StateDumpTest, OnboardingLinesOutsideTheFirstRunAndOnAForcedStructureStep) {
    const auto plain = practice();
    const std::vector<std::string> off = onboardingLines(*plain);
    ASSERT_EQ(off.size(), 8u);
    EXPECT_EQ(off[0], "onboarding: inactive");
    EXPECT_EQ(off[2], "onboarding choice: false");
    EXPECT_EQ(off[4], "tour veil: hidden");
    EXPECT_EQ(off[5], "tour first frame rows: none");

    LaunchOptions options;
    options.onboarding.mode = OnboardingOptions::Mode::always;
    options.onboarding.step = OnboardingStep::structure;
    // Fixed answers decide which spaces the plan suggests and ticks. The checks below read both
    // from that plan and do not spell them out.
    options.onboarding.answers = OnboardingOptions::readAnswers("purposes=1,3 habit=2");
    const auto forced = practice(options, true);
    ASSERT_TRUE(forced->onboarding());
    const std::vector<std::string> lines = onboardingLines(*forced);
    EXPECT_EQ(lines[0], "onboarding: structure");
    const OnboardingPlan plan = forced->onboarding()->plan();
    EXPECT_EQ(lines[1], "onboarding next: Use " + std::to_string(plan.tickedSpaces().size()) +
                            " spaces, enabled true, skip false");
    // Rebuilds the offered list the way the dump writes it: names joined by ", " with a "+" after
    // a ticked one. A ticked space A and an unticked space B would give "A+, B".
    std::string offered;
    for (const PlannedSpace& space : plan.suggestions()) {
        offered += (offered.empty() ? "" : ", ") + space.name + (plan.isTicked(space.id) ? "+" : "");
    }
    // Without this, an empty plan would make the next comparison hold between two empty lists.
    EXPECT_FALSE(plan.suggestions().empty());
    EXPECT_EQ(lines[6], "spaces offered: " + offered);
    EXPECT_EQ(lines[7], "tour spot: none");
}

// Needs a step that is on show and has at least one target, hence the assertions before the frame
// is set. The spot line then gives the target's name, its origin and its size.
TEST_F(StateDumpTest, TheTourSpotIsTheFocusedStepsFirstAnchorInWholePoints) {
    LaunchOptions options;
    options.onboarding.mode = OnboardingOptions::Mode::always;
    options.onboarding.step = OnboardingStep::tour;
    const auto session = practice(options, true);
    ASSERT_TRUE(session->onboarding());
    const auto step = session->onboarding()->shownTourStep();
    ASSERT_TRUE(step);
    const auto& among = targets(*step);
    ASSERT_FALSE(among.empty());
    // The anchors are shared by the whole process, so the frame set here is visible to other
    // tests. It is taken out again under the same owner as soon as the lines have been read.
    TourAnchors& anchors = TourAnchors::shared();
    const TourAnchorOwner owner = TourAnchors::newOwner();
    // Only the last target gets a frame here, so the dump has to pass over any targets without
    // one. The fractions show the cut: 312.5 becomes 312 and 700.9 becomes 700.
    anchors.setFrame(Rect{{312.5, 44}, {640, 700.9}}, among.back(), owner);
    const std::vector<std::string> lines = onboardingLines(*session);
    anchors.removeFrame(among.back(), owner);
    // Compares the 11 characters of "tour step: " plus the step's name, and leaves open what
    // follows on that line.
    EXPECT_EQ(lines[3].substr(0, 11 + rawValue(*step).size()), "tour step: " + std::string(rawValue(*step)));
    EXPECT_EQ(lines[7], "tour spot: " + std::string(rawValue(among.back())) + " 312,44 640x700");
}

// With the daily setting the two names differ, because the dump resolves it to the icon of the
// day; with a fixed setting they are the same. The image flag is passed in by the caller and
// written as given, once true and once false.
TEST_F(StateDumpTest, TheIconDumpNamesTheSettingAndTodaysFixedIcon) {
    const auto session = practice();
    ASSERT_TRUE(session->settings());
    session->settings()->setAppIcon(AppIconSetting::daily);
    // One moment serves both the dump and the expected icon. Reading the clock twice could fall on
    // two different days around midnight.
    const auto today = std::chrono::system_clock::now();
    const std::string text = iconDumpText(*session, true, today);
    const AppIconSetting shown = resolved(AppIconSetting::daily, today, Calendar::current());
    EXPECT_NE(shown, AppIconSetting::daily);
    EXPECT_EQ(text, "setting: daily\nshown: " + std::string(rawValue(shown)) + "\nimage: true");
    session->settings()->setAppIcon(AppIconSetting::stampBrown);
    EXPECT_EQ(iconDumpText(*session, false, today), "setting: stampBrown\nshown: stampBrown\nimage: false");
}

}  // namespace
}  // namespace velmo
