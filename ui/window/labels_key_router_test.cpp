/*
 * Sends built events through labelsKeyRouter and checks both the answer and what became of the
 * models. The label and settings models are real ones; Gmail is played by a scripted source that
 * hands out labels on demand and records saves, undos and label actions. The fixture's two helpers
 * bring about the starting states, an account under review and a focused row in the accounts page.
 * Changes to a model show at once, but what it sends to the source needs a run of the main loop
 * first, so the tests call run before they look for a recorded save, undo or action.
 */
#include "ui/window/labels_key_router.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"

namespace velmo {
namespace {

using RoutedKey = KeyEvent::Key;
using Routing = KeyRouting;

// Ends at once, so a model that waits through it goes on without real time passing.
asio::awaitable<void> noRouterWait(GmailLabelsModel::Date) { co_return; }

// The account is fixed to "A", the one the helpers deliver labels for. Without a stack the label
// has no place in the inbox yet.
LabelOverview routedLine(std::string labelID, std::string name, std::optional<Stack> inboxStack = std::nullopt) {
    return LabelOverview{.accountID = "A", .labelID = std::move(labelID), .name = std::move(name), .inboxStack = inboxStack};
}

// Named by the physical keys, so that the tests also check the router's mapping to the names of
// the shortcut tables.
struct Held {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
};

KeyEvent keyDown(RoutedKey key, std::string characters, Held held = {}, bool textFocus = false) {
    return KeyEvent{.type = KeyEvent::Type::keyDown,
                    .key = key,
                    .characters = std::move(characters),
                    .modifiers = {.control = held.ctrl, .alt = held.alt, .shift = held.shift, .super = held.super},
                    .hasTextFocus = textFocus};
}
// The key is other, so the router has nothing but the characters to go by.
KeyEvent routedTyping(std::string characters, Held held = {}, bool textFocus = false) {
    return keyDown(RoutedKey::other, std::move(characters), held, textFocus);
}
// No characters, so the event can be matched by its key alone.
KeyEvent routedPress(RoutedKey key, Held held = {}, bool textFocus = false) { return keyDown(key, "", held, textFocus); }

constexpr Held kRouterCtrl{.ctrl = true};
constexpr Held kRouterShift{.shift = true};

// Account A's labels Bills, Receipts and Work (Must see), with the session the router reads.
struct LabelsKeyRouterTest : OnboardingModelTest {
    std::shared_ptr<ScriptedGmailLabels> source = std::make_shared<ScriptedGmailLabels>();
    // The fixture keeps its own hold on the source, to script what arrives and to read what the
    // model asked for.
    std::shared_ptr<GmailLabelsModel> labels = GmailLabelsModel::make(source, nullptr, noRouterWait, main.executor());
    std::shared_ptr<SettingsModel> settings =
        SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    std::vector<LabelStackMenuRequest> menus;
    // Counts the runs through withoutAnimation; the router makes one for each event it is given.
    int quietRuns = 0;
    // Declared after the models and counters it uses, since members are set up in the order of
    // their declaration. Onboarding is left unset, which reads as an inactive first run.
    LabelsKeySession session{.labels = labels,
                             .settings = settings,
                             .popUpStackMenu = [this](LabelStackMenuRequest menu) { menus.push_back(std::move(menu)); },
                             .withoutAnimation = [this](const std::function<void()>& changes) {
                                 ++quietRuns;
                                 changes();
                             },
                             .showsReviewCard = true};

    // The models' cancelled tasks end only on a run of the loop after their last holder let go.
    ~LabelsKeyRouterTest() override {
        // The session holds the labels model too, so both holders must let go before the loop
        // runs.
        session = {};
        labels.reset();
        main.runUntilIdle();
    }

    void run() { main.runUntilIdle(); }
    // A test may replace the list before it calls reviewing, which delivers whatever is here at
    // that moment.
    std::vector<LabelOverview> list{routedLine("L1", "Bills"), routedLine("L2", "Receipts"),
                                    routedLine("L3", "Work", Stack::mustSee)};
    // A is under review with its labels listed, Bills highlighted.
    void reviewing() {
        labels->start();
        run();
        // The loop has to run before each delivery, so that the model is already waiting for it. A
        // failed assertion here leaves this helper but not the test that called it.
        ASSERT_TRUE(source->deliverAwaiting({"A"}));
        run();
        ASSERT_TRUE(source->deliver("A", list));
        run();
        ASSERT_TRUE(labels->hasReviewLabels());
    }
    // Settings ▸ Accounts with A's labels listed and the focus on the given row.
    void focusedInAccounts(const std::string& labelID) {
        labels->watch({"A"});
        run();
        ASSERT_TRUE(source->deliver("A", list));
        run();
        // The section is not set, so the helper counts on new settings starting at the accounts
        // section.
        settings->isOpen().set(true);
        labels->focus("A", labelID);
    }
    Routing route(const KeyEvent& event) { return labelsKeyRouter(event, session); }
    [[nodiscard]] std::vector<std::string> operations() const {
        std::vector<std::string> names;
        // Kept in the order of the saves, so a comparison checks the sequence as well as the
        // names.
        for (const ScriptedGmailLabels::Save& save : source->saves) names.push_back(save.operation);
        return names;
    }
};

// The cases are paired to show the borders: Ctrl+K is used up but Ctrl+Shift+K passes, and "j" is
// used up but passes once a field has the focus.
TEST_F(LabelsKeyRouterTest, TheCardTakesTheKeyboardButLetsMenuShortcutsClicksAndFieldsThrough) {
    reviewing();
    struct Case {
        const char* what;
        KeyEvent event;
        Routing expected;
    };
    KeyEvent click{.type = KeyEvent::Type::leftMouseDown};
    KeyEvent modifiers{.type = KeyEvent::Type::modifiersChanged};
    // The cases share one review. An event that wrongly chose a stack, moved the highlight or
    // closed the card would show in the checks after the loop.
    const Case cases[] = {
        {"a letter", routedTyping("j"), Routing::consume},
        {"Shift and a letter", routedTyping("J", kRouterShift), Routing::consume},
        {"Ctrl+,", routedTyping(",", kRouterCtrl), Routing::consume},
        {"Ctrl+K", routedTyping("k", kRouterCtrl), Routing::consume},
        {"Ctrl+Q", routedTyping("q", kRouterCtrl), Routing::pass},
        {"Ctrl+Shift+K", routedTyping("k", {.ctrl = true, .shift = true}), Routing::pass},
        {"Alt+2", routedTyping("2", {.alt = true}), Routing::consume},
        {"Super+2", routedTyping("2", {.super = true}), Routing::consume},
        {"Tab", routedPress(RoutedKey::tab), Routing::consume},
        {"a letter in a field", routedTyping("j", {}, true), Routing::pass},
        {"Escape in a field", routedPress(RoutedKey::escape, {}, true), Routing::pass},
        {"a click", click, Routing::pass},
        {"a modifier change", modifiers, Routing::notHandled},
    };
    for (const Case& c : cases) EXPECT_EQ(route(c.event), c.expected) << c.what;
    // None of them chose anything or left the card.
    EXPECT_TRUE(labels->edits->empty());
    EXPECT_EQ(labels->highlighted.get(), "L1");
    EXPECT_EQ(labels->reviewAccountID.get(), "A");
    // Shows that the events went through the session's animation wrapper.
    EXPECT_GT(quietRuns, 0);
}

TEST_F(LabelsKeyRouterTest, TheCardsKeysMoveChooseAndToggleWithCharactersLowerCased) {
    reviewing();
    // Without a highlighted row a stack key has nothing to act on: "2" is used up, yet no edit
    // appears.
    labels->highlighted.set(std::nullopt);
    EXPECT_EQ(route(routedTyping("2")), Routing::consume);
    EXPECT_TRUE(labels->edits->empty());
    // From no highlight, Down starts at the first label.
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::consume);
    EXPECT_EQ(labels->highlighted.get(), "L1");
    EXPECT_EQ(route(routedTyping("2")), Routing::consume);
    EXPECT_EQ(labels->edits->at("L1"), GmailLabelsModel::Choice{.stack = Stack::fyi});
    // A capital S from Shift is lower-cased before the model sees it, so it works as the plain
    // key.
    EXPECT_EQ(route(routedTyping("S", kRouterShift)), Routing::consume);
    EXPECT_TRUE(labels->edits->at("L1").makesSpace);
    // Alt keeps a card key from acting.
    EXPECT_EQ(route(routedTyping("3", {.alt = true})), Routing::consume);
    EXPECT_EQ(labels->edits->at("L1").stack, Stack::fyi);
    // Up on the first label stays there and is still used up.
    EXPECT_EQ(route(routedPress(RoutedKey::up)), Routing::consume);
    EXPECT_EQ(labels->highlighted.get(), "L1");
    // On the card Shift changes nothing about an arrow; in the settings' list the same keys would
    // reorder the row.
    EXPECT_EQ(route(routedPress(RoutedKey::down, kRouterShift)), Routing::consume);
    EXPECT_EQ(labels->highlighted.get(), "L2");
}

TEST_F(LabelsKeyRouterTest, ReturnUsesTheChoicesOrSkipsAndEscapePutsTheReviewOff) {
    struct Case {
        const char* what;
        KeyEvent event;
        bool chooses;
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"Return with a choice", routedPress(RoutedKey::return_), true, {"saveInboxStacks", "markReviewed"}},
        {"keypad Enter without one", routedPress(RoutedKey::keypadEnter), false, {"markReviewed"}},
        {"Escape", routedPress(RoutedKey::escape), true, {}},
    };
    // The models live through the three rounds, so the review, the put-off accounts and the
    // recorded saves are cleared at the start of each. Otherwise an earlier save would count
    // towards a later case.
    for (const Case& c : cases) {
        list = {routedLine("L1", "Bills"), routedLine("L3", "Work", Stack::mustSee)};
        labels->stop();
        labels->deferred.set({});
        labels->updateReview({});
        source->saves.clear();
        reviewing();
        labels->chooseStack(Stack::mustSee, "L3");  // out of the inbox: nothing counts any more
        // Bills in FYI is a choice that counts. In the keypad case it is left out, so Enter takes
        // the skipping path and no stacks are saved.
        if (c.chooses) labels->chooseStack(Stack::fyi, "L1");
        EXPECT_EQ(route(c.event), Routing::consume) << c.what;
        // The card closes with the key itself, before the loop has run; the saves are checked
        // after the loop.
        EXPECT_EQ(labels->reviewAccountID.get(), std::nullopt) << c.what;
        run();
        EXPECT_EQ(operations(), c.saved) << c.what;
    }
}

TEST_F(LabelsKeyRouterTest, TheCardShowsOutsideTheSettingsOrOnTheFirstRunsStructureCard) {
    reviewing();
    // Open settings hide the card while the review still waits. With no tray and no focused row,
    // the later stages leave both keys alone too.
    settings->isOpen().set(true);
    EXPECT_EQ(route(routedTyping("j")), Routing::notHandled);
    EXPECT_EQ(route(routedTyping("k", kRouterCtrl)), Routing::notHandled);

    // Another card of the first run is not the labels card's.
    session.onboarding = make(cardState(OnboardingStep::welcome), true);
    settings->isOpen().set(false);
    EXPECT_EQ(route(routedTyping("j")), Routing::notHandled);

    // On the structure card the labels card shows even over the settings, and Escape also steps
    // the first run back.
    session.onboarding = make(cardState(OnboardingStep::structure), true);
    settings->isOpen().set(true);
    EXPECT_EQ(route(routedTyping("j")), Routing::consume);
    // One Escape does two things here: it puts account A off and moves the first run away from the
    // structure card.
    EXPECT_EQ(route(routedPress(RoutedKey::escape)), Routing::consume);
    EXPECT_TRUE(labels->deferred->contains("A"));
    EXPECT_NE(session.onboarding->phase(), OnboardingModel::Phase::card(OnboardingStep::structure));
    EXPECT_TRUE(source->saves.empty());
}

TEST_F(LabelsKeyRouterTest, AWindowThatDrawsNoReviewCardKeepsItsKeysWhileLabelsAwaitTheirReview) {
    reviewing();
    // The labels still await their review; the flag alone takes the card out of the routing, so
    // Escape must not put the account off.
    session.showsReviewCard = false;
    EXPECT_EQ(route(routedTyping("j")), Routing::notHandled);
    EXPECT_EQ(route(routedTyping("k", kRouterCtrl)), Routing::notHandled);
    EXPECT_EQ(route(routedPress(RoutedKey::escape)), Routing::notHandled);
    EXPECT_FALSE(labels->deferred->contains("A"));
}

TEST_F(LabelsKeyRouterTest, CtrlZUndoesTheLabelActionInAccountsUnlessAFieldHasTheFocus) {
    // The notice is set by hand, so no label action has to be carried out first.
    labels->undoNotice.set(LabelUndoNotice{.receipt = LabelReceipt{.id = "r1", .accountID = "A", .labelID = "L1"}});
    EXPECT_EQ(route(routedTyping("z", kRouterCtrl)), Routing::notHandled);  // the settings are closed
    settings->isOpen().set(true);
    // Open settings are not enough: on another section the shortcut stays unhandled.
    settings->section().set(SettingsModel::Section::spaces);
    EXPECT_EQ(route(routedTyping("z", kRouterCtrl)), Routing::notHandled);
    settings->section().set(SettingsModel::Section::accounts);
    EXPECT_EQ(route(routedTyping("z", kRouterCtrl, true)), Routing::notHandled);
    EXPECT_EQ(route(routedTyping("z", {.ctrl = true, .shift = true})), Routing::notHandled);
    // None of the four refused presses may have used up the notice.
    EXPECT_TRUE(labels->undoNotice.get());

    EXPECT_EQ(route(routedTyping("z", kRouterCtrl)), Routing::consume);
    // The notice goes with the key press, while the source hears of the undo once the loop has
    // run.
    EXPECT_FALSE(labels->undoNotice.get());
    run();
    ASSERT_EQ(source->undone.size(), 1U);
    EXPECT_EQ(source->undone.front().id, "r1");
    // With the notice gone there is nothing left to undo, and the same shortcut is left to others.
    EXPECT_EQ(route(routedTyping("z", kRouterCtrl)), Routing::notHandled);
}

TEST_F(LabelsKeyRouterTest, TheTrayTakesItsArrowsDeleteKeyAndReturnOnlyInTheirSteps) {
    focusedInAccounts("L1");
    // Without a focused row the list stage cannot answer, so the results below come from the tray
    // stage.
    labels->clearFocus();
    labels->beginMerge("A", "L1");
    // Only while the settings show the label tray.
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::notHandled);
    settings->tray().set(SettingsModel::Tray::label(labelRowAnchor("A", "L1")));

    // The candidates in the list's order: Work, then Receipts.
    const auto highlight = [&] { return std::get<LabelTray::Merge>(labels->labelTray.get()->value).highlighted; };
    ASSERT_EQ(highlight(), "L3");
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::consume);
    EXPECT_EQ(highlight(), "L2");
    // Down on the last candidate is used up but does not wrap round to the first.
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::consume);
    EXPECT_EQ(highlight(), "L2");
    EXPECT_EQ(route(routedPress(RoutedKey::up)), Routing::consume);
    EXPECT_EQ(highlight(), "L3");
    // No target is picked yet, so D has no deletion to toggle, and Escape is not among the tray's
    // keys.
    EXPECT_EQ(route(routedTyping("d")), Routing::notHandled);
    EXPECT_EQ(route(routedPress(RoutedKey::escape)), Routing::notHandled);
    EXPECT_EQ(route(routedPress(RoutedKey::down, kRouterCtrl)), Routing::notHandled);

    // Return picks the highlighted target; then the arrows are not the tray's and D is.
    EXPECT_EQ(route(routedPress(RoutedKey::return_)), Routing::consume);
    const auto merge = [&] { return std::get<LabelTray::Merge>(labels->labelTray.get()->value); };
    EXPECT_EQ(merge().target, "L3");
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::notHandled);
    // The target is set now, but a "d" with a field focused is text and must not toggle the
    // deletion.
    EXPECT_EQ(route(routedTyping("d", {}, true)), Routing::notHandled);
    EXPECT_FALSE(merge().deleteAfter);
    EXPECT_EQ(route(routedTyping("D", kRouterShift)), Routing::consume);
    EXPECT_TRUE(merge().deleteAfter);

    // In the rename field Return renames and D is typed.
    labels->beginRename("A", "L1");
    // The rename has taken the merge's place in the labels model, while the settings still show a
    // tray of the label kind, so the tray stage goes on answering.
    labels->updateRenameDraft("Invoices");
    EXPECT_EQ(route(routedTyping("d", {}, true)), Routing::notHandled);
    // Enter confirms in spite of the text focus, which is what sets it apart from D.
    EXPECT_EQ(route(routedPress(RoutedKey::keypadEnter, {}, true)), Routing::consume);
    run();
    ASSERT_EQ(source->actions.size(), 1U);
    EXPECT_EQ(source->actions.front().operation, "renameLabel");
    EXPECT_EQ(source->actions.front().argument, "Invoices");
}

// Return on a button of the open label tray is the button's, so Return on Cancel renames nothing;
// in the field it still renames (above).
TEST_F(LabelsKeyRouterTest, ReturnOnAButtonOfTheTrayIsTheButtonsOwn) {
    focusedInAccounts("L1");
    // Clears the focused row, so that an unhandled Space cannot open the stack menu through the
    // list stage.
    labels->clearFocus();
    labels->beginRename("A", "L1");
    settings->tray().set(SettingsModel::Tray::label(labelRowAnchor("A", "L1")));
    labels->updateRenameDraft("Invoices");
    // Space is included because it presses a button as well; the tray has no use for it and must
    // leave it alone.
    for (const RoutedKey key : {RoutedKey::return_, RoutedKey::keypadEnter, RoutedKey::space}) {
        KeyEvent onButton = routedPress(key);
        onButton.focusOnButton = true;
        onButton.focusInTray = true;
        EXPECT_EQ(route(onButton), Routing::notHandled);
    }
    run();
    // The loop has run, so a rename started by mistake would be recorded by now. The tray stays
    // open because closing it is up to the button.
    EXPECT_TRUE(source->actions.empty());
    EXPECT_TRUE(labels->labelTray.get().has_value());
}

TEST_F(LabelsKeyRouterTest, TheFocusedRowsKeysMoveReorderChooseAndOpenTrays) {
    focusedInAccounts("L3");
    // Work (Must see) first, then Bills and Receipts.
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::consume);
    EXPECT_EQ(labels->listFocus.get()->labelID, "L1");
    // The order is Work, Bills, Receipts with Bills focused. Moving Bills down by one gives L3,
    // L2, L1, and the sorting turns manual to keep it.
    EXPECT_EQ(route(routedPress(RoutedKey::down, kRouterShift)), Routing::consume);
    EXPECT_EQ(labels->sort.get(), LabelSort::manual);
    run();
    ASSERT_FALSE(source->saves.empty());
    EXPECT_EQ(source->saves.back().labelIDs, (std::vector<std::string>{"L3", "L2", "L1"}));

    // The focus stayed with Bills through the move, so the stack goes to L1 and not to the label
    // now in its old place.
    EXPECT_EQ(route(routedTyping("1")), Routing::consume);
    run();
    EXPECT_EQ(source->saves.back().stacks, (std::map<std::string, std::optional<Stack>>{{"L1", Stack::mustSee}}));
    // Four keys the row leaves alone: a letter without a meaning, an arrow across the list, a
    // stack key with Ctrl, and one typed into a field.
    EXPECT_EQ(route(routedTyping("x")), Routing::notHandled);
    EXPECT_EQ(route(routedPress(RoutedKey::left)), Routing::notHandled);
    EXPECT_EQ(route(routedTyping("1", kRouterCtrl)), Routing::notHandled);
    EXPECT_EQ(route(routedTyping("1", {}, true)), Routing::notHandled);

    EXPECT_EQ(route(routedTyping("r")), Routing::consume);
    ASSERT_TRUE(labels->labelTray.get());
    EXPECT_EQ(labels->labelTray.get()->anchor(), labelRowAnchor("A", "L1"));
    // The rename is open in the labels model, but the settings' own tray is still unset here, so
    // the row goes on taking keys and the merge replaces the rename.
    EXPECT_EQ(route(routedTyping("M", kRouterShift)), Routing::consume);
    EXPECT_TRUE(std::holds_alternative<LabelTray::Merge>(labels->labelTray.get()->value));
    // With the settings' tray open the row's keys wait.
    settings->tray().set(SettingsModel::Tray::removeAccount("A"));
    EXPECT_EQ(route(routedTyping("2")), Routing::notHandled);
    settings->tray().set(std::nullopt);

    EXPECT_EQ(route(routedPress(RoutedKey::escape)), Routing::consume);
    EXPECT_FALSE(labels->listFocus.get());
    // With the focus cleared by Escape, the arrows are no longer the list's.
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::notHandled);
}

TEST_F(LabelsKeyRouterTest, SpaceBuildsTheStackMenuAtOnceForThePickerToOpen) {
    focusedInAccounts("L3");
    EXPECT_EQ(route(routedPress(RoutedKey::space)), Routing::consume);
    // The request is ready when the router returns, without a run of the loop; the fixture stores
    // it in place of showing a menu.
    ASSERT_EQ(menus.size(), 1U);
    const LabelStackMenuRequest& menu = menus.front();
    EXPECT_EQ(menu.popupID, stackPickerID("A", "L3"));
    // The menu is built around the row's present stack, Must see for Work.
    EXPECT_EQ(menu.items, labelStackMenu(LabelStackChoice::stack(Stack::mustSee)));

    const auto fyi = std::find_if(menu.items.begin(), menu.items.end(), [](const LabelMenuItem& item) {
        return item.choice == LabelStackChoice::stack(Stack::fyi);
    });
    ASSERT_NE(fyi, menu.items.end());
    // Called after the key press is over, as a real menu would do, so the callback must work from
    // what it stored.
    menu.choose(*fyi);
    run();
    ASSERT_FALSE(source->saves.empty());
    EXPECT_EQ(source->saves.back().stacks, (std::map<std::string, std::optional<Stack>>{{"L3", Stack::fyi}}));
}

TEST_F(LabelsKeyRouterTest, LeavingAccountsDropsTheListFocusAtTheNextEvent) {
    focusedInAccounts("L1");
    settings->section().set(SettingsModel::Section::privacy);
    // A modifier change is enough to drop the focus, although it is not a key the list would act
    // on.
    EXPECT_EQ(route(KeyEvent{.type = KeyEvent::Type::modifiersChanged}), Routing::notHandled);
    EXPECT_FALSE(labels->listFocus.get());

    // The same once more with the other condition broken: the section is right, but the settings
    // are closed.
    labels->focus("A", "L1");
    settings->section().set(SettingsModel::Section::accounts);
    settings->isOpen().set(false);
    EXPECT_EQ(route(routedPress(RoutedKey::down)), Routing::notHandled);
    EXPECT_FALSE(labels->listFocus.get());
}

TEST_F(LabelsKeyRouterTest, WithoutTheLabelsModelNothingIsTheRouters) {
    session.labels = nullptr;
    // Ctrl+K would be used up by a showing card; without the model even that is left to others.
    EXPECT_EQ(route(routedTyping("k", kRouterCtrl)), Routing::notHandled);
    // The three answers in the monitor's terms: false hands the event back, true uses it up, and
    // an empty value lets the monitor go on.
    EXPECT_EQ(interceptorAnswer(Routing::pass), false);
    EXPECT_EQ(interceptorAnswer(Routing::consume), true);
    EXPECT_EQ(interceptorAnswer(Routing::notHandled), std::nullopt);
}

}  // namespace
}  // namespace velmo
