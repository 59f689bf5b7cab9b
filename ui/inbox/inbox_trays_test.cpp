/*
 * Drives a whole inbox model and checks how its trays open, close, filter, move their highlight
 * and act on a chosen row. The fixture runs the model on a manually stepped executor against a
 * source that holds sender lookups open, so a test decides when each answer arrives and in what
 * order. Synchronous effects can be checked straight after a call, while lookups and saves need
 * the executor run first. Opening a tray resets its state, so tests set highlights, typed texts
 * and editor states after the opening. Sounds and announcements land in plain lists that the tests
 * compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/fuzzy_score.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {
namespace {

// A source whose sender lookups wait until the test answers them, and that records saved icons
// and colours.
class IconSavingSource final : public HeldSendersSource {
public:
    // An awaitable's body runs when it is awaited or spawned, not when it is called, so a save
    // appears in the list after the main executor has run. The ID is taken by value and so lives
    // in the coroutine's own frame.
    asio::awaitable<void> setIcon(Icon icon, std::string spaceID) override {
        savedIcons.emplace_back(icon, std::move(spaceID));
        co_return;
    }
    asio::awaitable<void> setTint(SpaceTint tint, std::string spaceID) override {
        savedTints.emplace_back(tint, std::move(spaceID));
        co_return;
    }

    // In the order the saves ran, one entry per call, so a save that should have been skipped
    // shows up as an extra entry.
    std::vector<std::pair<Icon, std::string>> savedIcons;
    std::vector<std::pair<SpaceTint, std::string>> savedTints;
};

// Keeps each moment played, so a test can tell a highlight that moved from one that stayed where
// it was.
class StepSounds final : public FeedbackSoundPlaying {
public:
    void prepare() override {}
    void play(FeedbackMoment moment) override { played.push_back(moment); }
    std::vector<FeedbackMoment> played;
};

// The title and the trailing zero are fixed, so two summaries built from the same ID, icon and
// tint compare equal; tests rely on this to check a whole sidebar row at once.
SpaceSummary space(std::string id, Icon icon = Icon::label, SpaceTint tint = SpaceTint::none) {
    return {std::move(id), "Space", icon, tint, 0};
}

// Amy has a name and Rory has none, so the two differ in both fields and one cannot pass for the
// other in a comparison.
const Participant kAmy{"Amy Pond", "amy@example.com"};
const Participant kRory{"", "rory@example.com"};

class InboxTraysTest : public ::testing::Test {
protected:
    // The calendar and locale are fixed, so results do not depend on the machine's settings. Work
    // posted to the executor waits until a test runs it.
    void SetUp() override {
        model = InboxModel::make({
            .source = source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        // The fixture shares the sound recorder with the feedback object, so a test reads the very
        // list that the model's sounds are added to.
        model->feedback = std::make_shared<Feedback>(
            sounds, std::make_shared<NoHaptics>(), [] { return FeedbackInput::keyboard; }, [] { return true; },
            [] { return false; });
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
    }
    // The model goes first, and the executor then runs what its end left behind. This must happen
    // while the source and the executor are still alive, since unfinished coroutines may refer to
    // both.
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    // Replaces the accounts and the total in a copy and sets it once: spaces shown earlier stay,
    // and subscribers see one change instead of two.
    void showAccounts(std::vector<AccountSummary> accounts, std::int64_t allUnread = 0) {
        SidebarSnapshot snapshot = model->sidebar.get();
        snapshot.accounts = std::move(accounts);
        snapshot.allUnreadCount = allUnread;
        model->sidebar.set(std::move(snapshot));
    }
    // The counterpart for spaces; accounts already shown are kept, so the two helpers can be
    // combined in either order.
    void showSpaces(std::vector<SpaceSummary> spaces) {
        SidebarSnapshot snapshot = model->sidebar.get();
        snapshot.spaces = std::move(spaces);
        model->sidebar.set(std::move(snapshot));
    }
    // Opens the from tray with these suggestions shown.
    void suggest(std::vector<Participant> senders) {
        // Opening starts a lookup, but it reaches the source when the executor runs. Without the
        // first run, `lookups.back()` would be an older lookup, or would read an empty list in a
        // fresh test. The second run delivers the answer to the model.
        model->trays.openTray(InboxTray{InboxTray::From{}});
        main.runUntilIdle();
        source->lookups.back().answer.yield(std::move(senders));
        main.runUntilIdle();
    }
    std::vector<std::string> rowIDs() const {
        std::vector<std::string> ids;
        for (const auto& row : model->trays.trayOptions()) ids.push_back(row.id);
        return ids;
    }

    // Declared before the source and the model, so it is destroyed after them: members are
    // destroyed in reverse order, and the model holds this executor.
    ManualMainExecutor main;
    std::shared_ptr<IconSavingSource> source = std::make_shared<IconSavingSource>();
    std::shared_ptr<StepSounds> sounds = std::make_shared<StepSounds>();
    std::shared_ptr<InboxModel> model;
    std::vector<std::string> spoken;
};

// Eight trays go in and six remain: the two From trays merge and so do the two editors without a
// space. The editor, icon and removal trays for "s1" stay apart although they carry the same ID,
// so both hash and equality must take in the kind as well as the payload.
TEST(InboxTray, TraysAreTheSameByCaseAndPayload) {
    const std::unordered_set<InboxTray> trays{
        InboxTray{InboxTray::From{}},           InboxTray{InboxTray::From{}},
        InboxTray{InboxTray::SpaceEditor{}},    InboxTray{InboxTray::SpaceEditor{}},
        InboxTray{InboxTray::SpaceEditor{"s1"}}, InboxTray{InboxTray::SpaceIcon{"s1"}},
        InboxTray{InboxTray::RemoveSpace{"s1"}}, InboxTray{InboxTray::RemoveSpace{"s2"}},
    };
    EXPECT_EQ(trays.size(), 6u);
    // An editor with no space and one with an empty ID are different trays: an absent ID is not
    // the same as an empty one.
    EXPECT_NE(InboxTray{InboxTray::SpaceEditor{}}, InboxTray{InboxTray::SpaceEditor{""}});
}

TEST_F(InboxTraysTest, AccountChoicesStartWithAllAccountsAndTitleEachAccountByItsShortName) {
    EXPECT_EQ(model->accountChoices(),
              (std::vector<InboxModel::AccountChoice>{{"accounts.all", Place::all(), "All accounts", std::nullopt, 0}}));

    // "Work" becomes a title with the address as its detail. The second account has no short name,
    // so its address moves up to the title and the detail stays empty rather than repeating it.
    showAccounts({listedAccount("a", "ann@work.com", "Work", 3), listedAccount("b", "ann@home.org", std::nullopt, 5)}, 8);
    EXPECT_EQ(model->accountChoices(),
              (std::vector<InboxModel::AccountChoice>{
                  {"accounts.all", Place::all(), "All accounts", std::nullopt, 8},
                  {"a", Place::account("a"), "Work", "ann@work.com", 3},
                  {"b", Place::account("b"), "ann@home.org", std::nullopt, 5},
              }));
}

TEST_F(InboxTraysTest, OnlyTheAnswerForTheLatestTextOfAnOpenFromTrayIsStored) {
    model->trays.openTray(InboxTray{InboxTray::From{}});
    main.runUntilIdle();
    // Running the executor after each text lets its lookup reach the source before the next text
    // replaces it. The indexes below depend on that: 0 is the opening's, 1 is "a", 2 is "am" and 3
    // is "amy".
    for (const char* text : {"a", "am", "amy"}) {
        model->trays.senderSearch.set(text);
        main.runUntilIdle();
    }
    ASSERT_EQ(source->lookups.size(), 4u);  // the opening's, then one per text
    EXPECT_EQ(source->senderLookups.back(), (std::pair<std::string, int>{"amy", 6}));

    // The latest answer first, then the older ones: they change nothing.
    source->lookups[3].answer.yield({kAmy});
    // Both of these lookups were replaced by a later text, so their answers must be dropped even
    // though the from tray is still open.
    source->lookups[1].answer.yield({kRory});
    source->lookups[2].answer.yield({kRory});
    main.runUntilIdle();
    EXPECT_EQ(model->trays.senderSuggestions.get(), (std::vector<Participant>{kAmy}));
    EXPECT_EQ(model->trays.trayOptions(),
              (std::vector<InboxModel::TrayOption>{{"amy@example.com", "Amy Pond", "amy@example.com", 0, false}}));

    // An answer equal to what shows announces nothing but puts the highlight back on top.
    model->trays.trayHighlight.set(1);
    int told = 0;
    auto listening = model->trays.senderSuggestions.subscribe([&] { ++told; });
    // The added space makes this a new text, so a fifth lookup starts. Its answer equals the
    // stored one, hence no notification, yet the highlight still goes from 1 back to 0.
    model->trays.senderSearch.set("amy ");
    main.runUntilIdle();
    source->lookups.back().answer.yield({kAmy});
    main.runUntilIdle();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);
}

TEST_F(InboxTraysTest, AnAnswerAfterTheFromTrayClosedOrGaveWayLeavesTheSuggestions) {
    suggest({kAmy});
    // The empty entry stands for closing the tray, the other for opening the accounts tray over
    // it. Each round opens the from tray anew, and Amy still shows afterwards, so opening does not
    // clear the suggestions either.
    for (const auto& away : {std::optional<InboxTray>{}, std::optional<InboxTray>{InboxTray{InboxTray::Accounts{}}}}) {
        model->trays.openTray(InboxTray{InboxTray::From{}});
        model->trays.senderSearch.set("r");
        main.runUntilIdle();
        if (away) {
            model->trays.openTray(*away);
        } else {
            model->trays.closeTray();
        }
        main.runUntilIdle();
        // This answers the lookup for "r", which was still waiting when the tray went away.
        source->lookups.back().answer.yield({kRory});
        main.runUntilIdle();
        EXPECT_EQ(model->trays.senderSuggestions.get(), (std::vector<Participant>{kAmy}));
        // Closing keeps what was typed; the next opening clears it.
        EXPECT_EQ(model->trays.senderSearch.get(), away ? "" : "r");
    }
}

TEST_F(InboxTraysTest, OpeningTheOpenFromTrayAgainStartsAfreshWithoutAnnouncingTheTray) {
    suggest({kAmy, kRory});
    model->trays.senderSearch.set("ro");
    model->trays.trayHighlight.set(1);
    model->trays.trayOrigin.set(Rect{{1, 2}, {3, 4}});
    const auto lookups = source->lookups.size();
    int told = 0;
    // Subscribed after the first opening, so the counter sees just the second one. The tray's
    // value does not change then, and subscribers are told nothing although the state around it is
    // reset.
    auto listening = model->trays.tray.subscribe([&] { ++told; });

    model->trays.openTray(InboxTray{InboxTray::From{}});
    main.runUntilIdle();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(model->trays.senderSearch.get(), "");
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);
    EXPECT_EQ(model->trays.trayOrigin.get(), std::nullopt);
    // The count must grow and the newest lookup must carry the empty text: together they show that
    // reopening asked again instead of reusing the first opening's lookup.
    EXPECT_GT(source->lookups.size(), lookups);
    EXPECT_EQ(source->senderLookups.back().first, "");

    model->trays.toggleTray(InboxTray{InboxTray::From{}});
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    // The task stays readable after closing, so its cancelled state can be checked.
    EXPECT_TRUE(model->trays.suggestionTask.get()->isCancelled());
    model->trays.toggleTray(InboxTray{InboxTray::From{}});
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::From{}});
}

TEST_F(InboxTraysTest, TheAccountsTrayHighlightsWhatTheListShowsAndNarrowsByTypedText) {
    showAccounts({listedAccount("a", "ann@work.com", "Work"), listedAccount("b", "ann@home.org", "Home")});
    model->onAddAccount = [] {};
    // The rows are all accounts at 0, "a" at 1 and "b" at 2, so a list showing "b" opens the tray
    // with row 2 highlighted and marked as the current one.
    model->query.set(ThreadQuery{.accountID = "b"});
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    EXPECT_EQ(model->trays.trayHighlight.get(), 2);
    EXPECT_EQ(model->trays.trayOptions(), (std::vector<InboxModel::TrayOption>{
                                        {"accounts.all", "All accounts", std::nullopt, 0, false},
                                        {"a", "Work", "ann@work.com", 0, false},
                                        {"b", "Home", "ann@home.org", 0, true},
                                        {"accounts.add", "Add account…", std::nullopt, 0, false},
                                    }));

    // A space without an account matches no account row, so the highlight falls back to the first
    // row.
    model->query.set(ThreadQuery{.spaceID = "s1"});
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);

    // No account matches, and the add-account row goes too although its hook is set: that row
    // belongs to the unnarrowed list.
    model->trays.accountSearch.set("xyz");
    EXPECT_TRUE(model->trays.trayOptions().empty());
    model->trays.accountSearch.set("home");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"b"}));
    model->trays.trayHighlight.set(1);
    // Blank characters count as no text, so all four rows return. The highlight was moved to 1
    // beforehand to show that a new text sends it back to 0.
    model->trays.accountSearch.set(" \n");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"accounts.all", "a", "b", "accounts.add"}));
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);
}

TEST_F(InboxTraysTest, WeakAccountMatchesFallBehindTheBestAndEqualOnesKeepTheirOrder) {
    // "amy" scores 1.0 on Amy, 0.99 on both Amy Work and Amy Home, next to nothing inside Tammy.
    showAccounts({listedAccount("t", "t@x.org", "Tammy"), listedAccount("h", "h@x.org", "Amy Home"),
                  listedAccount("a", "a@x.org", "Amy"), listedAccount("w", "w@x.org", "Amy Work")});
    // Tammy does match "amy", if barely. Pinning its score above zero shows that it drops out
    // below because better matches exist, not because it fails to match.
    const double weak = FuzzyScore::score("amy", "Tammy", {"t@x.org", "Tammy"});
    ASSERT_GT(weak, 0.0);
    ASSERT_LT(weak, 0.1615);
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    model->trays.accountSearch.set("amy");
    std::vector<std::string> ids;
    for (const auto& choice : model->trays.accountTrayChoices()) ids.push_back(choice.id);
    // "Amy" leads with 1.0. The two at 0.99 keep the sidebar's order, where Amy Home comes before
    // Amy Work.
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "h", "w"}));

    // Alone, the weak match is the best and stays.
    model->trays.accountSearch.set("tmy");
    ASSERT_EQ(model->trays.accountTrayChoices().size(), 1u);
    EXPECT_EQ(model->trays.accountTrayChoices()[0].id, "t");
}

TEST_F(InboxTraysTest, ChoosingAnAccountRowShowsItsPlaceOrAddsAnAccount) {
    showAccounts({listedAccount("a", "ann@work.com"), listedAccount("b", "ann@home.org")});

    // All accounts while a space of all accounts shows: the list stays on the space.
    model->query.set(ThreadQuery{.spaceID = "s1"});
    // The query names no account here, so it already covers all of them, and row 0 closes the tray
    // without leaving the space.
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    model->trays.chooseTrayOption(0);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(model->query->spaceID, "s1");

    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    model->trays.chooseTrayOption(2);
    EXPECT_EQ(model->query->accountID, "b");
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    // With account "b" shown, the same row 0 does move the list and clears the account.
    model->trays.chooseTrayOption(0);
    EXPECT_EQ(model->query->accountID, std::nullopt);

    // Without the hook the row is not offered and its index does nothing.
    model->trays.openTray(InboxTray{InboxTray::Accounts{}});
    // Three rows make 2 the last index, so 3 is out of range and the tray stays open. Once the
    // hook is set, the same index works without reopening, because the rows are worked out at the
    // time of the choice.
    model->trays.chooseTrayOption(3);
    EXPECT_TRUE(model->trays.tray.get());
    int added = 0;
    model->onAddAccount = [&] { ++added; };
    model->trays.chooseTrayOption(3);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(added, 1);
}

TEST_F(InboxTraysTest, AChosenSenderBecomesTheSearchsOnlyFromTermOrTheQuerysFilter) {
    struct Case {
        std::string typed;
        Participant sender;
        std::string expected;
    };
    // The chosen address replaces every from term already typed, wherever it stands, and goes to
    // the end followed by a space, ready for more typing. In the second case both `from:x` and
    // `from:y` go and "invoices" stays. An address containing a space is quoted so that it remains
    // one term.
    const std::vector<Case> cases{
        {"invoices from:amy", kAmy, "invoices from:amy@example.com "},
        {"from:x invoices from:y ", kAmy, "invoices from:amy@example.com "},
        {"", kAmy, "from:amy@example.com "},
        {"invoices", {"Odd", "odd one@example.com"}, "invoices from:\"odd one@example.com\" "},
    };
    for (const auto& c : cases) {
        model->search.openSearch(c.typed);
        suggest({c.sender});
        const int focus = model->search.session.get()->focusRequests;
        // Takes the keyboard away from the field first, so the checks below prove that choosing a
        // sender gives it back and asks for focus exactly once more.
        model->search.session.edit([](std::optional<SearchSession>& session) { session->keyboardInField = false; });
        model->trays.chooseTrayOption(0);
        EXPECT_EQ(model->trays.tray.get(), std::nullopt);
        EXPECT_EQ(model->search.session.get()->text, c.expected) << c.typed;
        EXPECT_TRUE(model->search.session.get()->keyboardInField);
        EXPECT_EQ(model->search.session.get()->focusRequests, focus + 1);
        model->search.closeSearch();
    }

    // The search was closed at the end of the loop, so the choice goes into the query's filter
    // instead of a search text. Two rows make index 2 out of range, which leaves the tray open;
    // index 1 is Rory.
    suggest({kAmy, kRory});
    model->trays.chooseTrayOption(2);
    EXPECT_TRUE(model->trays.tray.get());
    model->trays.chooseTrayOption(1);
    EXPECT_EQ(model->query->filters.from, kRory);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

TEST_F(InboxTraysTest, TheIconGridFiltersByNameAndOpensOnTheSpacesIcon) {
    // The search ignores case and surrounding blanks and matches inside a name, which is why the
    // mailbox icon is found as well.
    model->trays.iconSearch.set("  MAIL ");
    EXPECT_EQ(model->trays.iconOptions(),
              (std::vector<Icon>{Icon::mailbox, Icon::mail, Icon::mailRead, Icon::mailNew, Icon::mailIncoming,
                                 Icon::mailRemove, Icon::mailBlock, Icon::mailNotification, Icon::mailAdd,
                                 Icon::mailSettings, Icon::mailAlt}));
    model->trays.iconSearch.set("mail read");
    EXPECT_EQ(model->trays.iconOptions(), (std::vector<Icon>{Icon::mailRead}));

    showSpaces({space("s1", Icon::mailRead), space("s2", Icon::todo)});
    // Opening clears "mail read", so the grid offers all 25 icons again, and the space's own icon,
    // found at index 4, takes the highlight.
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    EXPECT_EQ(model->trays.iconSearch.get(), "");
    EXPECT_EQ(model->trays.iconOptions().size(), 25u);
    EXPECT_EQ(model->trays.trayHighlight.get(), 4);
    for (const char* spaceID : {"s2", "gone"}) {  // an icon not offered, a space not listed
        model->trays.openTray(InboxTray{InboxTray::SpaceIcon{spaceID}});
        EXPECT_EQ(model->trays.trayHighlight.get(), 0) << spaceID;
    }
}

TEST_F(InboxTraysTest, KeysMoveOverTheIconGridSixToARowAndStopAtItsEdges) {
    showSpaces({space("s1")});
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    struct Move {
        int from;
        InboxCommand command;
        int to;
    };
    // With 25 icons, six to a row, four full rows cover 0 to 23 and icon 24 stands alone in the
    // fifth. Down from 18 lands on 24, but down from 19 would be 25, past the end, so it stays at
    // 19 rather than sliding to the last icon. Sideways steps move by one and cross row ends, as
    // from 23 to 24.
    const std::vector<Move> moves{
        {18, InboxCommand::selectNext, 24},     {19, InboxCommand::selectNext, 19},
        {24, InboxCommand::selectNext, 24},     {0, InboxCommand::selectPrevious, 0},
        {5, InboxCommand::selectPrevious, 5},   {6, InboxCommand::selectPrevious, 0},
        {24, InboxCommand::expand, 24},         {23, InboxCommand::expand, 24},
        {0, InboxCommand::collapse, 0},         {7, InboxCommand::collapse, 6},
    };
    for (const auto& move : moves) {
        model->trays.trayHighlight.set(move.from);
        sounds->played.clear();
        // The tray takes the command even when the highlight is at an edge and cannot move, so the
        // key does not fall through to the list behind it.
        EXPECT_TRUE(model->trays.performTrayCommand(move.command));
        EXPECT_EQ(model->trays.trayHighlight.get(), move.to) << move.from;
        EXPECT_EQ(sounds->played.size(), move.from == move.to ? 0u : 1u) << move.from;
    }
    // The list is cleared before each move, so this holds just the sound of the last one, from 7
    // to 6.
    EXPECT_EQ(sounds->played, (std::vector<FeedbackMoment>{FeedbackMoment::step}));

    // A step of 0 inside the rows plays without moving; any step outside is silent.
    model->trays.moveTrayHighlight(0, 25);
    EXPECT_EQ(sounds->played.size(), 2u);
    model->trays.moveTrayHighlight(1, 0);
    EXPECT_EQ(sounds->played.size(), 2u);
}

TEST_F(InboxTraysTest, ChoosingAnIconClosesTheTrayAndShowsItAtOnce) {
    showSpaces({space("s1", Icon::label, SpaceTint::rose)});
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    // Index 4 is the read-mail icon in the unfiltered grid, so Return takes that one.
    model->trays.trayHighlight.set(4);
    int told = 0;
    auto listening = model->sidebar.subscribe([&] { ++told; });
    EXPECT_TRUE(model->trays.performTrayCommand(InboxCommand::open));
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(model->sidebar->spaces[0].icon, Icon::mailRead);
    EXPECT_EQ(told, 1);
    // The sidebar has already changed by now; the save is still waiting on the executor and is
    // recorded in this run.
    main.runUntilIdle();
    EXPECT_EQ(source->savedIcons, (std::vector<std::pair<Icon, std::string>>{{Icon::mailRead, "s1"}}));

    // Each call returns the icon shown before it. Of these three, just the first saves: the second
    // changes nothing and the third names an unlisted space. With the tray's choice that makes the
    // two saves counted below.
    EXPECT_EQ(model->trays.setIcon(Icon::trash, "s1"), Icon::mailRead);
    EXPECT_EQ(model->trays.setIcon(Icon::trash, "s1"), Icon::trash);  // unchanged: nothing saved
    EXPECT_EQ(model->trays.setIcon(Icon::trash, "gone"), std::nullopt);
    EXPECT_EQ(model->trays.setTint(SpaceTint::sage, "s1"), SpaceTint::rose);
    main.runUntilIdle();
    EXPECT_EQ(source->savedIcons.size(), 2u);
    EXPECT_EQ(source->savedTints, (std::vector<std::pair<SpaceTint, std::string>>{{SpaceTint::sage, "s1"}}));
    EXPECT_EQ(model->sidebar->spaces[0], space("s1", Icon::trash, SpaceTint::sage));

    // The application's hook takes the choice instead.
    std::vector<std::pair<Icon, std::string>> chosen;
    model->onChooseIcon = [&](Icon icon, std::string spaceID) { chosen.emplace_back(icon, std::move(spaceID)); };
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    model->trays.iconSearch.set("send");
    // The index counts within the filtered grid, so 1 is the second icon matching "send". The
    // sidebar keeps its trash icon, since the hook replaces both the change and the save.
    model->trays.chooseIcon(1);
    EXPECT_EQ(chosen, (std::vector<std::pair<Icon, std::string>>{{Icon::sendAlt, "s1"}}));
    EXPECT_EQ(model->sidebar->spaces[0].icon, Icon::trash);
}

TEST_F(InboxTraysTest, AColourKeepsTheTrayOpenAndIsReadOutOnlyInTheIconTray) {
    showSpaces({space("s1", Icon::label, SpaceTint::plum)});
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    EXPECT_EQ(model->trays.currentTint(), SpaceTint::plum);
    model->trays.chooseTint(SpaceTint::none);
    model->trays.chooseTint(SpaceTint::mocha);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Icon without a colour", "Icon in Mocha"}));
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::SpaceIcon{"s1"}});
    EXPECT_EQ(model->trays.currentTint(), SpaceTint::mocha);

    spoken.clear();
    model->trays.openTray(InboxTray{InboxTray::SpaceEditor{}});
    // Set after opening, because opening a tray ends any space editor and would discard this
    // state.
    model->triageModel.spaceEditor.set(SpaceEditorState{});
    int told = 0;
    auto listening = model->triageModel.spaceEditor.subscribe([&] { ++told; });
    model->trays.chooseTint(SpaceTint::none);  // already none, still announced
    model->trays.chooseTint(SpaceTint::olive);
    // Two choices give two notifications, though the first one left the colour as it was.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(model->trays.currentTint(), SpaceTint::olive);
    EXPECT_TRUE(spoken.empty());
    // The editor's colour stays in the editor's own state: the listed space keeps the mocha it was
    // given in the icon tray.
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::mocha);

    model->trays.closeTray();
    EXPECT_EQ(model->trays.currentTint(), SpaceTint::none);
    EXPECT_EQ(model->triageModel.spaceEditor.get(), std::nullopt);
}

TEST_F(InboxTraysTest, KeysGoToTheOpenTrayByItsKind) {
    EXPECT_FALSE(model->trays.performTrayCommand(InboxCommand::selectNext));

    // The space editor at its icon step: the grid moves by six, Escape goes back to the form.
    model->trays.openTray(InboxTray{InboxTray::SpaceEditor{}});
    model->triageModel.spaceEditor.set(SpaceEditorState{.step = SpaceEditorState::IconStep{}});
    // Eleven icons match "mail", so one row down from 0 reaches 6, which is still within the
    // filtered grid.
    model->trays.iconSearch.set("mail");
    EXPECT_TRUE(model->trays.performTrayCommand(InboxCommand::selectNext));
    EXPECT_EQ(model->trays.trayHighlight.get(), 6);
    // The first Escape leaves the icon step for the form and clears the icon search; the tray
    // itself closes on the second.
    EXPECT_TRUE(model->trays.performTrayCommand(InboxCommand::close));
    EXPECT_EQ(model->triageModel.spaceEditor.get()->step, SpaceEditorState::Step{SpaceEditorState::FormStep{}});
    EXPECT_EQ(model->trays.iconSearch.get(), "");
    EXPECT_TRUE(model->trays.tray.get());
    model->trays.performTrayCommand(InboxCommand::close);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);

    // Return in the editor's grid takes the icon and goes back to the form.
    model->trays.openTray(InboxTray{InboxTray::SpaceEditor{}});
    model->triageModel.spaceEditor.set(SpaceEditorState{.step = SpaceEditorState::IconStep{}});
    model->trays.trayHighlight.set(2);
    model->trays.performTrayCommand(InboxCommand::open);
    EXPECT_EQ(model->triageModel.spaceEditor.get()->icon, Icon::mailbox);
    EXPECT_EQ(model->triageModel.spaceEditor.get()->step, SpaceEditorState::Step{SpaceEditorState::FormStep{}});

    // Removing a space: Return closes, then removes; a move does nothing.
    showSpaces({space("s1"), space("s2")});
    model->trays.openTray(InboxTray{InboxTray::RemoveSpace{"s1"}});
    model->trays.performTrayCommand(InboxCommand::selectNext);
    // The removal tray has no rows to step through, so the highlight stays at 0 and no space is
    // removed until Return.
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);
    EXPECT_EQ(model->sidebar->spaces.size(), 2u);
    model->trays.performTrayCommand(InboxCommand::open);
    EXPECT_EQ(model->sidebar->spaces, (std::vector<SpaceSummary>{space("s2")}));
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);

    // The failure tray has two rows; the snooze tray's rows and acts come from triage.
    std::vector<int> chosen;
    model->trays.trayParts.snoozeRowCount = [] { return 3; };
    model->trays.trayParts.chooseTriageOption = [&](int row) { chosen.push_back(row); };
    model->trays.openTray(InboxTray{InboxTray::Failure{}});
    // Three steps over two rows: the first reaches row 1, and the other two stop there.
    for (int i = 0; i < 3; ++i) model->trays.performTrayCommand(InboxCommand::selectNext);
    EXPECT_EQ(model->trays.trayHighlight.get(), 1);
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    model->trays.highlightTrayOption(2);
    // With three rows, 2 is the last index. Highlighting 3 is ignored, so Return passes on row 2.
    model->trays.highlightTrayOption(3);
    model->trays.performTrayCommand(InboxCommand::open);
    EXPECT_EQ(chosen, (std::vector<int>{2}));

    // Naming a new space holds the moves; Escape stops naming and returns to the new-space row.
    model->trays.trayParts.spaceRowCount = [] { return 4; };
    model->trays.trayParts.newSpaceRow = [] { return std::optional<int>(3); };
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // Naming starts after the opening, which would otherwise have ended it. While it is on, the
    // down key leaves the highlight at 0 although there are four rows.
    model->triageModel.isNamingSpace.set(true);
    model->triageModel.newSpaceName.set("Trips");
    model->trays.performTrayCommand(InboxCommand::selectNext);
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);
    model->trays.performTrayCommand(InboxCommand::close);
    EXPECT_FALSE(model->triageModel.isNamingSpace.get());
    EXPECT_EQ(model->triageModel.newSpaceName.get(), "");
    // The highlight comes from the `newSpaceRow` part, 3 here, the last of the four rows.
    EXPECT_EQ(model->trays.trayHighlight.get(), 3);
    EXPECT_TRUE(model->trays.tray.get());

    // What's new: Return closes; left and right do nothing outside the icon grid.
    model->trays.openTray(InboxTray{InboxTray::WhatsNew{}});
    // Left and right count as tray commands even where they do nothing, so the tray takes them.
    // Archive is not one, so it is refused and the tray stays open.
    EXPECT_TRUE(model->trays.performTrayCommand(InboxCommand::expand));
    EXPECT_FALSE(model->trays.performTrayCommand(InboxCommand::archive));
    EXPECT_TRUE(model->trays.tray.get());
    model->trays.performTrayCommand(InboxCommand::open);
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

TEST_F(InboxTraysTest, TheToDoTrayKeepsItsHighlightInTheToDoList) {
    std::vector<int> highlighted;
    model->trays.trayParts.todoRowCount = [] { return 2; };
    model->trays.trayParts.highlightTodoRow = [&](int row) { highlighted.push_back(row); };
    model->trays.openTray(InboxTray{InboxTray::Todo{}});
    model->trays.highlightTrayOption(1);
    model->trays.highlightTrayOption(2);
    // Row 1 is handed to the to-do part, while row 2 is outside the two rows and never reaches it.
    // The trays' own highlight stays at 0 because this tray does not use it.
    EXPECT_EQ(highlighted, (std::vector<int>{1}));
    EXPECT_EQ(model->trays.trayHighlight.get(), 0);
}

TEST_F(InboxTraysTest, TheWhatsNewTrayOpensOnlyWithSomethingToShowAndToggles) {
    model->openWhatsNew();
    EXPECT_FALSE(model->trays.tray->has_value());  // no model yet

    const auto version = AppVersion::parse("1.5").value();
    // A model without notes has nothing to show, so the toggle opens no tray and leaves the offer
    // line standing.
    auto empty = std::make_shared<WhatsNewModel>(version, std::vector<ReleaseNotes>{}, AppVersion::parse("1.3"), true,
                                                 [](const AppVersion&) {});
    empty->showsLine.set(true);
    model->whatsNew.set(empty);
    model->toggleWhatsNew();
    EXPECT_FALSE(model->trays.tray->has_value());
    EXPECT_TRUE(*empty->showsLine);  // nothing opened, so the offer stands

    // Seen already: no lines were picked, yet the running version's own notes open.
    auto news = std::make_shared<WhatsNewModel>(version, std::vector<ReleaseNotes>{ReleaseNotes::parse(version, "- five\n")},
                                                version, true, [](const AppVersion&) {});
    model->whatsNew.set(news);
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    // Another tray is open, so this toggle replaces the snooze tray instead of closing it. Opening
    // picks the single line of the 1.5 notes and takes the offer line down; the second toggle
    // finds its own tray open and closes it.
    model->toggleWhatsNew();
    EXPECT_EQ(*model->trays.tray, InboxTray{InboxTray::WhatsNew{}});
    EXPECT_EQ(news->lines->size(), 1U);
    EXPECT_FALSE(*news->showsLine);
    model->toggleWhatsNew();
    EXPECT_FALSE(model->trays.tray->has_value());
}

}  // namespace
}  // namespace velmo
