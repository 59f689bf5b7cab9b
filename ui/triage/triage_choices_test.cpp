/*
 * Drives the triage model through its snooze and space trays and checks the rows offered, the
 * thread actions sent and what the space store was asked to save. Tests put threads and spaces
 * into the shared inbox model, open a tray, then choose a row or type a key. Work spawned by a
 * choice runs when the main executor is run until idle, so checks before that call see the
 * immediate state and checks after it see what the services received. The clock is the fixture's
 * now, which a test can move.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// ICU writes a narrow no-break space between the time and the day period in English.
std::string clockText(const char* time, const char* period) { return std::string(time) + "\u202f" + period; }

// A space store that answers saves as told and records what it was asked.
class AnsweringSpaceStore final : public SpaceEditing {
public:
    bool offersTemplates() const override { return false; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    // The edit is recorded before the answer is given, so a refused save can be checked as well.
    asio::awaitable<bool> saveSpace(SpaceEdit edit) override {
        saved.push_back(std::move(edit));
        co_return accepts;
    }
    // Pairs are kept in the order of the calls, each rule with the space it was meant for.
    asio::awaitable<void> addRule(SpaceRuleSummary rule, std::string spaceID) override {
        added.emplace_back(std::move(rule), std::move(spaceID));
        co_return;
    }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate) override {
        co_return std::nullopt;
    }

    // Read at each save: false refuses the edit but still records it.
    bool accepts = true;
    std::vector<SpaceEdit> saved;
    std::vector<std::pair<SpaceRuleSummary, std::string>> added;
};

// Threads with senders and spaces in one section, all of them selected, a thread-action service
// that answers when told, and a space store.
class TriageChoices : public ListRebuildFixture {
protected:
    // The base fixture is set up first, because the lines below already use its model.
    void SetUp() override {
        ListRebuildFixture::SetUp();
        model->triageModel.actions = service;
        model->triageModel.spaceEditing = store;
        // A fixed id lets a test compare the whole saved edit and the action that follows it.
        model->triageModel.makeSpaceID = [] { return std::string("made"); };
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        recordSounds();
    }
    // Many tests leave their actions unanswered. These are finished first, while the base fixture
    // is still in place.
    void TearDown() override {
        service->finishAll();
        ListRebuildFixture::TearDown();
    }

    // An empty from makes a thread without participants; spaces lists the ids of the spaces the
    // thread is already in.
    struct Mail {
        std::string from;
        std::vector<std::string> spaces{};
    };
    // Shows one thread per mail, "t0", "t1", ..., and selects them all.
    void selectMail(const std::vector<Mail>& mails) {
        std::vector<ThreadSummary> threads;
        for (std::size_t i = 0; i < mails.size(); ++i) {
            // Each thread is a minute older than the one before: t0 is an hour old, t1 61 minutes,
            // t2 62.
            auto made = thread("t" + std::to_string(i), now - 1h - std::chrono::minutes(i));
            if (!mails[i].from.empty()) made.participants = {{"", mails[i].from}};
            made.spaceIDs = mails[i].spaces;
            threads.push_back(std::move(made));
        }
        // The threads must be shown before rowOf can look up their rows.
        show({section(StackKind::mustSee, std::move(threads))});
        RowSet rows;
        for (std::size_t i = 0; i < mails.size(); ++i) rows.insert(rowOf("t" + std::to_string(i)));
        // A single thread is selected through selectedRow alone. The extended set is filled only
        // for two or more, and is emptied otherwise so that no earlier selection lingers. At least
        // one mail is needed, since the first row is dereferenced.
        model->selectedRow.set(*rows.begin());
        model->triageModel.extendedRows.set(rows.size() > 1 ? rows : RowSet{});
    }
    // Replaces the whole sidebar, so a later call with a smaller count takes spaces away. Space i
    // has the id "s0", "s1" and so on, and the name "Space 0", "Space 1".
    void showSpaces(int count) {
        SidebarSnapshot sidebar;
        for (int i = 0; i < count; ++i) {
            sidebar.spaces.push_back({"s" + std::to_string(i), "Space " + std::to_string(i), Icon::label});
        }
        model->applySidebarSnapshot(std::move(sidebar));
    }
    // Returns whether the tray used the key, which several tests check along with its effect.
    bool type(const std::string& character) { return model->triageModel.typeInSpaceTray(InboxKey::character(character)); }
    [[nodiscard]] std::vector<std::string> optionIDs() const {
        std::vector<std::string> ids;
        for (const auto& option : model->triageModel.triageTrayOptions()) ids.push_back(option.id);
        return ids;
    }
    [[nodiscard]] std::vector<std::string> sidebarNames() const {
        std::vector<std::string> names;
        for (const auto& space : model->sidebar->spaces) names.push_back(space.name);
        return names;
    }

    std::shared_ptr<ScriptedThreadActions> service = std::make_shared<ScriptedThreadActions>();
    std::shared_ptr<AnsweringSpaceStore> store = std::make_shared<AnsweringSpaceStore>();
    std::vector<std::string> spoken;
};

// --- Snooze ---

TEST_F(TriageChoices, BlankTextOffersTheReadyTimesAndATypedTimeReplacesThem) {
    // Monday 2 November 2026, noon.
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    // Spaces and a tab are trimmed away, so this counts as no text and the ready times stay.
    model->trays.snoozeText.set(" \t ");
    // From Monday noon, Saturday is five days ahead and gets its weekday, while the next Monday is
    // seven days ahead and needs its date. Three hours from noon gives 3:00 PM.
    EXPECT_EQ(model->triageModel.snoozeOptions(),
              (std::vector<TriageOption>{
                  {.id = "laterToday", .title = "Later today", .detail = "Today " + clockText("3:00", "PM")},
                  {.id = "tomorrow", .title = "Tomorrow", .detail = "Tue " + clockText("9:00", "AM")},
                  {.id = "weekend", .title = "This weekend", .detail = "Sat " + clockText("9:00", "AM")},
                  {.id = "nextWeek", .title = "Next week", .detail = "Nov 9, " + clockText("9:00", "AM")},
              }));
    EXPECT_FALSE(model->triageModel.snoozeError());

    // The blanks around the text are trimmed before it is parsed. Friday is four days ahead, so
    // the title uses the weekday; the typed row has no detail.
    model->trays.snoozeText.set(" fri 9am ");
    EXPECT_EQ(model->triageModel.snoozeOptions(),
              (std::vector<TriageOption>{{.id = "typed", .title = "Fri " + clockText("9:00", "AM")}}));
    EXPECT_FALSE(model->triageModel.snoozeError());

    model->trays.snoozeText.set("whenever");
    EXPECT_TRUE(model->triageModel.snoozeOptions().empty());
    EXPECT_EQ(model->triageModel.snoozeError(), "No time in that. Try “fri 9am” or “in 2 weeks”.");
    // The problem line belongs to the open snooze tray only.
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // The text is set after the space tray opens, so unreadable text is certainly present and only
    // the kind of tray can silence the message.
    model->trays.snoozeText.set("whenever");
    EXPECT_FALSE(model->triageModel.snoozeError());
}

TEST_F(TriageChoices, WordedTimesNameTheDayByHowFarAheadItIs) {
    // The cases sit on both sides of each limit, seen from Monday 2 November. Sunday the 8th is
    // the last day named by weekday, and Monday the 9th is the first shown as a date. A past day
    // in March must not be taken for a near one, and only another year adds the year.
    const struct {
        const char* name;
        Date date;
        std::string expected;
    } cases[] = {
        {"later today", day(11, 2, 18), "Today " + clockText("6:00", "PM")},
        {"earlier today", day(11, 2, 8), "Today " + clockText("8:00", "AM")},
        {"one day ahead", day(11, 3, 9), "Tue " + clockText("9:00", "AM")},
        {"six days ahead", day(11, 8, 9), "Sun " + clockText("9:00", "AM")},
        {"a week ahead", day(11, 9, 9), "Nov 9, " + clockText("9:00", "AM")},
        {"in the past, this year", day(3, 3, 9), "Mar 3, " + clockText("9:00", "AM")},
        {"another year", *calendar().dateFrom({2027, 3, 3, 9, 0, 0}), "Mar 3, 2027, " + clockText("9:00", "AM")},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(model->triageModel.snoozeDetail(test.date), test.expected) << test.name;
    }
}

TEST_F(TriageChoices, ChoosingASnoozeRowTakesItsDateAtThatMoment) {
    selectMail({{"ann@acme.io"}, {"bob@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    // The test chooses by index below, so it first makes sure that row 0 is the one it means.
    ASSERT_EQ(optionIDs().front(), "laterToday");
    // Shown as 3:00 PM at noon; chosen at 12:40 it means three hours from then, rounded up.
    now += 40min;
    model->triageModel.chooseTriageTrayOption(0);
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    ASSERT_EQ(service->calls.size(), 1u);
    // 12:40 plus three hours is 15:40, which rounds up to 16:00. Had the date been kept from when
    // the tray opened, it would be 15:00.
    EXPECT_EQ(service->calls[0].action, ThreadAction::snooze(day(11, 2, 16)));
    EXPECT_EQ(service->calls[0].threads.size(), 2u);

    // A typed row whose text no longer reads as a time does nothing and the tray stays.
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    model->trays.snoozeText.set("fri 9am");
    // The row is copied out, so it can still be chosen after the text has changed.
    const TriageOption typed = model->triageModel.snoozeOptions().at(0);
    EXPECT_EQ(model->triageModel.snoozeDate(typed), day(11, 6, 9));
    model->trays.snoozeText.set("whenever");
    // snoozeDate parses the current text, finds no time and returns nothing, so the method leaves
    // before it closes the tray.
    model->triageModel.chooseSnoozeOption(typed);
    EXPECT_TRUE(model->trays.tray.get());
    // An id that is neither the typed row's nor a ready time's has no date.
    EXPECT_FALSE(model->triageModel.snoozeDate(TriageOption{.id = "someday", .title = "Someday"}));
    main.runUntilIdle();
    // Still the one call from the first half: the stale row sent nothing.
    EXPECT_EQ(service->calls.size(), 1u);
}

// --- Spaces ---

TEST_F(TriageChoices, SpaceRowsCarryKeysForTheFirstNineAndEndWithNewSpace) {
    showSpaces(10);
    selectMail({{"ann@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    const auto rows = model->triageModel.spaceOptions();
    // Ten spaces and the row for a new one.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], (TriageOption{.id = "s0", .title = "Space 0", .icon = Icon::label, .key = "1"}));
    // Index 8 has the last digit key; the tenth space is listed without one and has to be chosen
    // another way.
    EXPECT_EQ(rows[8].key, "9");
    EXPECT_EQ(rows[9].id, "s9");
    EXPECT_FALSE(rows[9].key);
    EXPECT_EQ(rows[10], (TriageOption{.id = "space.new", .title = "New space…", .key = "N", .glyph = Glyph::plus}));

    // Without a way to write spaces there is no new-space row, and N does nothing.
    model->triageModel.spaceEditing = nullptr;
    EXPECT_EQ(model->triageModel.spaceOptions().size(), 10u);
    EXPECT_FALSE(type("n"));
    EXPECT_FALSE(model->triageModel.isNamingSpace.get());
}

TEST_F(TriageChoices, DigitsChooseTheSpaceOfTheirKey) {
    showSpaces(10);
    selectMail({{"ann@acme.io"}, {"bob@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // "0" is a digit but lies outside 1 to 9, and "x" has no numeric value. The down key below
    // holds no character at all.
    for (const char* unused : {"0", "x"}) {
        EXPECT_FALSE(model->triageModel.handleSpaceTrayDigit(InboxKey::character(unused))) << unused;
    }
    EXPECT_FALSE(model->triageModel.handleSpaceTrayDigit(InboxKey::special(InboxKey::Special::down)));
    EXPECT_TRUE(model->trays.tray.get());

    EXPECT_TRUE(model->triageModel.handleSpaceTrayDigit(InboxKey::character("1")));
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    ASSERT_EQ(service->calls.size(), 1u);
    // The selected threads are in no space, so the row is unmarked and choosing it adds them.
    EXPECT_EQ(service->calls[0].action, ThreadAction::addToSpace("s0"));

    // A digit beyond the spaces listed chooses nothing.
    showSpaces(2);
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // With two spaces the third row is "New space…", which must answer to N and not to 3.
    EXPECT_FALSE(model->triageModel.handleSpaceTrayDigit(InboxKey::character("3")));
    // While naming, a digit goes into the name.
    model->triageModel.beginNamingSpace();
    // The same method is called, but it offers the key to the name first and reports it as used.
    EXPECT_TRUE(model->triageModel.handleSpaceTrayDigit(InboxKey::character("2")));
    EXPECT_EQ(model->triageModel.newSpaceName.get(), "2");
    main.runUntilIdle();
    EXPECT_EQ(service->calls.size(), 1u);
}

TEST_F(TriageChoices, OnlyTheFirstTwoHundredTargetsDecideTheAddedMarkButAllAreTakenOut) {
    showSpaces(2);
    // Nothing is selected yet, and an empty set of targets must not count as all being in the
    // space.
    EXPECT_FALSE(model->triageModel.spaceOptions()[0].detail) << "no targets";
    // Threads 0 to 199 are in s0 and the last 50 are not. Only t0 is in s1, so s1 must stay
    // unmarked.
    std::vector<Mail> mails(250, Mail{"ann@acme.io", {"s0"}});
    for (std::size_t i = 200; i < mails.size(); ++i) mails[i].spaces.clear();
    mails[0].spaces.push_back("s1");
    selectMail(mails);
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    EXPECT_EQ(model->triageModel.spaceOptions()[0].detail, "Added");
    EXPECT_FALSE(model->triageModel.spaceOptions()[1].detail);

    model->triageModel.chooseTriageTrayOption(0);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    // The mark turns the choice into a removal. It covers all 250 threads, including the 50 that
    // were not inspected and are not in the space.
    EXPECT_EQ(service->calls[0].action, ThreadAction::removeFromSpace("s0"));
    EXPECT_EQ(service->calls[0].threads.size(), 250u);
    EXPECT_TRUE(store->added.empty());
}

TEST_F(TriageChoices, ASpaceChosenWithTheSenderToggleAlsoGetsTheSenderRule) {
    showSpaces(1);
    // The two addresses differ only in letter case and must count as one sender, whose rule is
    // written in lower case.
    selectMail({{"Ann@Acme.io"}, {"ann@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // The toggle has to be set before the row is chosen, because chooseSpaceOption reads the rules
    // at that moment.
    EXPECT_TRUE(type("f"));
    model->triageModel.chooseTriageTrayOption(0);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::addToSpace("s0"));
    ASSERT_EQ(store->added.size(), 1u);
    EXPECT_EQ(store->added[0].first, (SpaceRuleSummary{SpaceRuleSummary::Kind::sender, "ann@acme.io"}));
    EXPECT_EQ(store->added[0].second, "s0");
    // The tray's closing cleared the toggle.
    EXPECT_FALSE(model->triageModel.alwaysForSender.get());
}

TEST_F(TriageChoices, DroppedThreadsAreAddedWithoutDeparting) {
    // An empty list must not reach the service, not even as an action without threads.
    model->triageModel.addThreads({}, "s0");
    main.runUntilIdle();
    EXPECT_TRUE(service->calls.empty());
    model->triageModel.addThreads({thread("x", now), thread("y", now)}, "s0");
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::addToSpace("s0"));
    EXPECT_EQ(service->calls[0].threads.size(), 2u);
    EXPECT_FALSE(model->triageModel.pendingChange);
}

// --- A new space from the tray ---

TEST_F(TriageChoices, TheRuleTogglesNeedOneSenderOrOneCompanyDomain) {
    struct Case {
        const char* name;
        std::vector<Mail> mails;
        std::optional<std::string> sender;
        std::optional<std::string> domain;
    };
    // The other sender is at index 200, the first one past the limit, so it must not affect the
    // result.
    std::vector<Mail> pastTheFirst200(200, Mail{"ann@acme.io"});
    pastTheFirst200.push_back({"zed@other.org"});
    const Case cases[] = {
        {"one sender at a company", {{"Ann@Acme.io"}, {"ann@acme.io"}}, "ann@acme.io", "acme.io"},
        {"two people at one company", {{"ann@acme.io"}, {"bob@acme.io"}}, std::nullopt, "acme.io"},
        {"two people at a free-mail domain", {{"ann@gmail.com"}, {"bob@gmail.com"}}, std::nullopt, std::nullopt},
        {"two companies", {{"ann@acme.io"}, {"bob@other.org"}}, std::nullopt, std::nullopt},
        {"threads without participants are skipped", {{"ann@acme.io"}, {""}}, "ann@acme.io", "acme.io"},
        {"only the first 200 are looked at", pastTheFirst200, "ann@acme.io", "acme.io"},
    };
    // The cases share one model, and each counts on both toggles being off once its tray is open.
    // The first case ends with the sender toggle on, while the second expects it off.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        selectMail(test.mails);
        model->trays.openTray(InboxTray{InboxTray::Space{}});
        EXPECT_EQ(model->triageModel.soleTargetSender(), test.sender);
        EXPECT_EQ(model->triageModel.soleTargetDomain(), test.domain);
        // The keys toggle only a rule that can be made.
        EXPECT_EQ(type("F"), test.sender.has_value());
        EXPECT_EQ(model->triageModel.alwaysForSender.get(), test.sender.has_value());
        EXPECT_EQ(type("d"), test.domain.has_value());
        EXPECT_EQ(model->triageModel.alwaysForDomain.get(), test.domain.has_value());
        if (test.domain) {
            // The domain turned the sender off.
            EXPECT_FALSE(model->triageModel.alwaysForSender.get());
            // Only the domain rule comes back although F was pressed before d: the toggles exclude
            // each other and the last one pressed counts.
            EXPECT_EQ(model->triageModel.alwaysRules(),
                      (std::vector<SpaceRuleSummary>{{SpaceRuleSummary::Kind::domain, *test.domain}}));
        } else {
            EXPECT_TRUE(model->triageModel.alwaysRules().empty());
        }
        // Going back the other way, f must turn the domain off again.
        if (test.sender) {
            EXPECT_TRUE(type("f"));
            EXPECT_FALSE(model->triageModel.alwaysForDomain.get());
            EXPECT_EQ(model->triageModel.alwaysRules(),
                      (std::vector<SpaceRuleSummary>{{SpaceRuleSummary::Kind::sender, *test.sender}}));
        }
    }
}

TEST_F(TriageChoices, NamingTakesEveryTypedKeyAndEscapeGoesBackToTheList) {
    showSpaces(2);
    selectMail({{"ann@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    EXPECT_TRUE(type("f"));
    EXPECT_TRUE(type("n"));
    EXPECT_TRUE(model->triageModel.isNamingSpace.get());
    // Once naming has begun, N, f and d are plain letters and 1 chooses no space. The f here must
    // not flip the toggle set before, as the check below shows.
    for (const char* key : {"N", "f", "d", " ", "1", "!"}) EXPECT_TRUE(type(key)) << key;
    // Special keys are not text, so tab is reported as unused and adds nothing to the name.
    EXPECT_FALSE(model->triageModel.typeInSpaceTray(InboxKey::special(InboxKey::Special::tab)));
    EXPECT_EQ(model->triageModel.newSpaceName.get(), "Nfd 1!");
    EXPECT_TRUE(model->triageModel.alwaysForSender.get());

    // The first close leaves naming only: it drops the typed name but keeps the tray and the rule
    // toggle.
    EXPECT_TRUE(model->trays.performTrayCommand(InboxCommand::close));
    EXPECT_TRUE(model->trays.tray.get());
    EXPECT_FALSE(model->triageModel.isNamingSpace.get());
    EXPECT_EQ(model->triageModel.newSpaceName.get(), "");
    EXPECT_EQ(model->trays.trayHighlight.get(), 2);  // "New space…" after the two spaces
    EXPECT_TRUE(model->triageModel.alwaysForSender.get());
    // A second Escape closes the tray.
    model->trays.performTrayCommand(InboxCommand::close);
    EXPECT_FALSE(model->trays.tray.get());
}

TEST_F(TriageChoices, ANameMustBeGivenAndNewToTheSidebar) {
    showSpaces(1);  // "Space 0"
    selectMail({{"ann@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // With one space listed, index 1 is the row after it.
    model->triageModel.chooseTriageTrayOption(1);  // "New space…"
    ASSERT_TRUE(model->triageModel.isNamingSpace.get());
    // The first name is blank once trimmed. The second matches "Space 0" after trimming and
    // without regard to letter case.
    const struct {
        const char* typed;
        const char* hint;
    } cases[] = {{" \n ", "Give the space a name."}, {" space 0 ", "There is a space with that name."}};
    for (const auto& test : cases) {
        model->triageModel.newSpaceName.set(test.typed);
        // The open command confirms the name; a refused name leaves naming on, so it can be
        // corrected.
        model->trays.performTrayCommand(InboxCommand::open);
        EXPECT_EQ(model->triageModel.newSpaceHint.get(), test.hint) << test.typed;
        EXPECT_TRUE(model->triageModel.isNamingSpace.get());
    }
    // Typing another character takes the hint away.
    EXPECT_TRUE(type("x"));
    EXPECT_FALSE(model->triageModel.newSpaceHint.get());
    main.runUntilIdle();
    EXPECT_TRUE(store->saved.empty());
}

TEST_F(TriageChoices, AMadeSpaceTakesEveryTargetWithAnUndoNotice) {
    std::vector<SpaceEdit> hooked;
    std::size_t hookedThreads = 0;
    model->triageModel.onSaveSpace = [&](std::optional<SpaceEdit> before, std::optional<SpaceEdit> after,
                                         std::vector<ThreadID> threads) {
        // A new space has no earlier state to hand to the hook.
        EXPECT_FALSE(before);
        hooked.push_back(*after);
        hookedThreads = threads.size();
    };
    showSpaces(1);
    // 250 threads are more than the 200 inspected for the sender rule, which shows that the limit
    // does not shorten the list of threads moved.
    selectMail(std::vector<Mail>(250, Mail{"ann@acme.io"}));
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    type("f");
    type("n");
    model->triageModel.newSpaceName.set("  Trips ");
    model->trays.performTrayCommand(InboxCommand::open);
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_FALSE(model->triageModel.isNamingSpace.get());
    // Shown at once, before the store answers.
    EXPECT_EQ(sidebarNames(), (std::vector<std::string>{"Space 0", "Trips"}));

    main.runUntilIdle();
    // The id comes from the fixture, the name is trimmed, and the sender rule travels inside the
    // saved edit.
    const SpaceEdit made{"made", "Trips", Icon::label, SpaceTint::none,
                         {{SpaceRuleSummary::Kind::sender, "ann@acme.io"}}};
    EXPECT_EQ(store->saved, std::vector<SpaceEdit>{made});
    EXPECT_EQ(hooked, std::vector<SpaceEdit>{made});
    EXPECT_EQ(hookedThreads, 250u);
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::addToSpace("made"));
    EXPECT_EQ(service->calls[0].threads.size(), 250u);
    EXPECT_FALSE(model->triageModel.pendingChange);

    // A sidebar read before the save lands after it, without the new space, as on a loaded machine.
    showSpaces(1);
    // The service answers only now, after the sidebar has lost the space, so the notice cannot
    // depend on the sidebar still listing it.
    service->answer(0, ThreadActionOutcome::done({"r1", ThreadAction::addToSpace("made"), service->calls[0].threads,
                                                  now + 10s}));
    main.runUntilIdle();
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Added 250 to Trips");
}

TEST_F(TriageChoices, ARefusedSaveTakesTheSpaceAwayAndMovesNoThread) {
    store->accepts = false;
    showSpaces(1);
    selectMail({{"ann@acme.io"}});
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    // Calls the methods directly instead of going through keys and the open command.
    model->triageModel.beginNamingSpace();
    model->triageModel.newSpaceName.set("Trips");
    model->triageModel.makeNamedSpace();
    // The space is shown before the store has answered, so a refusal has something to take back.
    EXPECT_EQ(sidebarNames(), (std::vector<std::string>{"Space 0", "Trips"}));
    main.runUntilIdle();
    EXPECT_EQ(store->saved.size(), 1u);
    EXPECT_EQ(sidebarNames(), std::vector<std::string>{"Space 0"});
    EXPECT_EQ(model->triageModel.actionNotice.get(), "Couldn’t make Trips. Try again.");
    // The threads must wait for the store to accept the space; otherwise they would be added to
    // one that was never made.
    EXPECT_TRUE(service->calls.empty());
}

}  // namespace
}  // namespace velmo
