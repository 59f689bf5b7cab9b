/*
 * Drives the account and label script verbs, and the palette's label commands, against a session
 * over in-memory fixture accounts, then reads the models, the stores or the fake sign-in to see
 * what came of them. Most tests begin with startFixtureSession, which leaves a session whose first
 * sidebar account holds known labels. Much of the work finishes later on the main loop, so a test
 * runs a step, pumps main until the awaited state shows, and only then checks it. Steps within a
 * test build on each other: a tray left open by one step is what the next one edits, confirms or
 * replaces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/keychain_token_store.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The labels the first fixture account gets besides its sample ones.
const std::vector<std::string> kScriptLabels = {"Tax returns", "A", "B", "Caf\u00e9", "Bills"};

// A practice session over two fixture accounts, once it shows their stored mailbox with the
// first account's labels held.
struct SessionScriptsTest : AppSessionTest {
    std::shared_ptr<AccountsController> accounts;
    std::shared_ptr<AppSession> session;
    // Id of the sidebar's front account, the one the script verbs act on. Empty until
    // startFixtureSession has run.
    std::string first;

    // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT here returns from this helper only,
    // and the test would go on with a session that is half set up.
    void startFixtureSession() {
        accounts = fakeStack("two");
        LaunchOptions options;
        options.fakeAccount = "two";
        options.keepsOffUserData = true;
        session = make(options, environment(accounts));
        // The model is dereferenced right after this, so the session must have got as far as its
        // first generation.
        ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
        session->model.get()->start();
        ASSERT_TRUE(main.runUntil([&] { return session->model.get()->sidebar.get().accounts.size() == 2; }, 20s));
        // Taken by value, because the sidebar's snapshot can be replaced while the waits below
        // pump the loop.
        const AccountSummary account = session->model.get()->sidebar.get().accounts.front();
        first = account.id;
        // The first account's Gmail gets the labels once the account has synced, and its store
        // gets them as the next label refresh would write them, so actions on them reach Gmail.
        InMemoryGmail mailbox = accounts->fake()->mailboxes().gmail(account.email);
        std::vector<MailLabel> added;
        for (const std::string& name : kScriptLabels) {
            // The id Gmail hands out is the one stored, so an action that starts from the stored
            // row finds the same label in the mailbox.
            added.push_back(MailLabel{.accountID = first, .id = mailbox.addUserLabel(name), .name = name});
        }
        Store store = accounts->mail()->store();
        // The closure borrows the list by reference, which holds because blockOn waits for the
        // write before this scope ends.
        blockOn(AsyncRuntime::shared().workers(), store.write([&added](Connection& db) {
            for (const MailLabel& label : added) MailRecords::insert(db, label);
        }));
        // The labels list watches the accounts, as the settings' labels screen has it do.
        session->refreshLabelAccounts();
        // "Bills" comes last in kScriptLabels and the labels go in with one write, so its arrival
        // stands for the whole set.
        ASSERT_TRUE(main.runUntil([&] { return labelNamed("Bills").has_value(); }, 20s));
    }
    GmailLabelsModel& labels() { return *session->gmailLabels(); }
    // Compares names byte for byte, unlike labelID, which composes both sides first. Returns a
    // copy, so the result outlives a refresh of the list; an account without held labels gives
    // none, just as an unknown name does.
    std::optional<LabelOverview> labelNamed(const std::string& name) {
        const auto& held = session->gmailLabels()->labels.get();
        const auto found = held.find(first);
        if (found == held.end()) return std::nullopt;
        for (const LabelOverview& label : found->second) {
            if (label.name == name) return label;
        }
        return std::nullopt;
    }
    // A missing name marks the test as failed but lets it run on with an empty id. ASSERT cannot
    // be used here, as it needs a function that returns void.
    std::string idOf(const std::string& name) {
        const auto label = labelNamed(name);
        EXPECT_TRUE(label) << name;
        return label ? label->labelID : std::string();
    }
    // Asks the account stack afresh on each call instead of reading the sidebar, so it can be
    // polled while a removal or a sign-in is under way.
    std::vector<std::string> signedInIDs() {
        std::vector<std::string> ids;
        for (const SignedInAccount& account : blockOn(AsyncRuntime::shared().workers(), accounts->mail()->accounts())) {
            ids.push_back(account.id);
        }
        return ids;
    }
};

TEST_F(SessionScriptsTest, LabelNamesMatchUpToCanonicalEquivalenceOnly) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    const std::string cafe = idOf("Caf\u00e9");
    EXPECT_EQ(session->labelID("Caf\u00e9"), cafe);
    // The plain e followed by U+0301 composes to U+00E9, so both spellings become the same text
    // before they are compared.
    EXPECT_EQ(session->labelID("Cafe\u0301"), cafe) << "a combining accent is the same name";
    // "Tax_returns" belongs among the misses because labelID takes names literally; the underscore
    // becomes a space only when runLabelScript splits its text.
    for (const char* other : {"caf\u00e9", " Caf\u00e9", "Cafe", "Tax_returns", ""}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(session->labelID(other), std::nullopt);
    }
}

TEST_F(SessionScriptsTest, RenameMergeDeleteAndFocusOpenTheirTraysOnTheNamedLabels) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    const std::string tax = idOf("Tax returns");
    const std::string a = idOf("A");
    const std::string b = idOf("B");

    // Nothing opens for a name written in another case, an unknown verb, or no verb at all.
    for (const char* nothing : {"rename=tax_returns", "Rename=Tax_returns", "rename", "=", "", "==", "open=A"}) {
        SCOPED_TRACE(nothing);
        // These stop at different points: "", "=" and "==" hold no verb, "rename" has no argument
        // to look up, "Rename" and "open" match no branch, and "tax returns" differs in case from
        // the stored name.
        session->runLabelScript(nothing);
        EXPECT_EQ(labels().labelTray.get(), std::nullopt);
    }

    // The text splits into the verb "merge" and the arguments "A" and "B": argument 0 is the label
    // merged, argument 1 its target.
    session->runLabelScript("merge=A>B");
    const auto* merging = std::get_if<LabelTray::Merge>(&labels().labelTray.get()->value);
    ASSERT_TRUE(merging);
    EXPECT_EQ(merging->labelID, a);
    EXPECT_EQ(merging->target, b);
    EXPECT_FALSE(merging->deleteAfter);
    session->runLabelScript("deleteafter");
    EXPECT_TRUE(std::get<LabelTray::Merge>(labels().labelTray.get()->value).deleteAfter);
    session->runLabelScript("merge=A>Nowhere");
    // Fetched again because the step put a new tray in place, and the earlier pointer referred to
    // the old one's value.
    merging = std::get_if<LabelTray::Merge>(&labels().labelTray.get()->value);
    ASSERT_TRUE(merging);
    EXPECT_EQ(merging->target, std::nullopt) << "an unknown target opens the merge without one";

    // No close is needed in between: opening a tray replaces the one that is open, here the merge.
    session->runLabelScript("delete=B");
    const auto* deleting = std::get_if<LabelTray::Delete>(&labels().labelTray.get()->value);
    ASSERT_TRUE(deleting);
    EXPECT_EQ(deleting->labelID, b);

    session->runLabelScript("rename=Tax_returns");
    const auto* renaming = std::get_if<LabelTray::Rename>(&labels().labelTray.get()->value);
    ASSERT_TRUE(renaming);
    EXPECT_EQ(renaming->accountID, first);
    EXPECT_EQ(renaming->labelID, tax);
    session->runLabelScript("draft=Tax_papers");
    EXPECT_EQ(std::get<LabelTray::Rename>(labels().labelTray.get()->value).draft, "Tax papers");
    // Without an argument the draft is set to empty text; the previous draft is not kept.
    session->runLabelScript("draft");
    EXPECT_EQ(std::get<LabelTray::Rename>(labels().labelTray.get()->value).draft, "");

    session->runLabelScript("focus=B");
    EXPECT_EQ(labels().listFocus.get(), (LabelListFocus{.accountID = first, .labelID = b}));
    // The lookup finds no label, so focus is not called and the earlier focus on B stays.
    session->runLabelScript("focus=Nowhere");
    EXPECT_EQ(labels().listFocus.get(), (LabelListFocus{.accountID = first, .labelID = b}));
}

TEST_F(SessionScriptsTest, AConfirmedRenameReachesTheLabelAndUndoPutsItBack) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    const std::string tax = idOf("Tax returns");
    // The order matters: "rename" opens the tray, "draft" edits the name in it, and "confirm"
    // applies whatever tray is open.
    for (const char* step : {"rename=Tax_returns", "draft=Taxes", "confirm"}) session->runLabelScript(step);
    // Waits for the undo notice as well as the new name, since the "undo" step below relies on
    // there being something to undo.
    ASSERT_TRUE(main.runUntil([&] { return labelNamed("Taxes").has_value() && labels().undoNotice.get(); }, 20s));
    EXPECT_EQ(labelNamed("Taxes")->labelID, tax);
    EXPECT_FALSE(labelNamed("Tax returns"));
    EXPECT_EQ(labels().labelTray.get(), std::nullopt);

    session->runLabelScript("undo");
    ASSERT_TRUE(main.runUntil([&] { return labelNamed("Tax returns").has_value(); }, 20s));
    EXPECT_EQ(labelNamed("Tax returns")->labelID, tax);
}

TEST_F(SessionScriptsTest, FixAppliesTheNumberedFindingAndMoveNeedsTwoKnownLabels) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    session->runLabelScript("check");
    // Hands out a copy, empty while the account has no entry, so it can be polled before the check
    // has reported anything.
    const auto findings = [&] {
        const auto& all = labels().findings.get();
        const auto found = all.find(first);
        return found == all.end() ? std::vector<LabelCheckFinding>{} : found->second;
    };
    // The added labels hold no mail, so the check finds something.
    ASSERT_TRUE(main.runUntil([&] { return !labels().checking.get().contains(first) && !findings().empty(); }, 20s));
    // One past the end: with three findings this is "fix=4", and 4 > 3 makes the step return.
    const std::string past = "fix=" + std::to_string(findings().size() + 1);
    // The lower bound matters for 0, which would pass the size comparison and then index position
    // -1.
    for (const std::string& nothing : {std::string("fix=0"), past, std::string("fix=-1")}) {
        SCOPED_TRACE(nothing);
        session->runLabelScript(nothing);
        EXPECT_EQ(labels().labelTray.get(), std::nullopt);
    }
    // A word that is no number counts as the first finding, as no number does.
    for (const char* fix : {"fix", "fix=x"}) {
        SCOPED_TRACE(fix);
        // Closing first proves that the tray seen below was opened by this round's step and not
        // left over from the previous one.
        labels().closeLabelTray();
        session->runLabelScript(fix);
        ASSERT_TRUE(labels().labelTray.get());
        EXPECT_EQ(labels().labelTray.get()->anchor(), checkFindingAnchor(findings().front()));
    }

    const LabelSort sortBefore = labels().sort.get();
    // Zero-based place in the order shown; an id that is not listed gives the list's length.
    const auto position = [&](const std::string& id) {
        const std::vector<LabelOverview> ordered = labels().orderedLabels(first);
        return std::ranges::find_if(ordered, [&](const LabelOverview& label) { return label.labelID == id; }) -
               ordered.begin();
    };
    const auto bBefore = position(idOf("B"));
    for (const char* nothing : {"move=A", "move=A>Nowhere", "move=A>B>Bills"}) {
        SCOPED_TRACE(nothing);
        // The first and third texts fail the check for exactly two arguments; the second has two,
        // but "Nowhere" yields no label id.
        session->runLabelScript(nothing);
        EXPECT_EQ(labels().sort.get(), sortBefore);
    }
    session->runLabelScript("move=A>B");
    // Moving a label by hand switches the list to manual order, whatever the sort was before.
    EXPECT_EQ(labels().sort.get(), LabelSort::manual);
    EXPECT_EQ(position(idOf("A")), bBefore) << "A took B's place";
}

TEST_F(SessionScriptsTest, AccountStepsRemoveTheFirstAccountAndSignInTheOneThatNeedsIt) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    SettingsModel& settings = *session->settings();
    const std::vector<std::string> before = signedInIDs();
    ASSERT_EQ(before.size(), 2u);

    // Verbs are matched exactly, so the capital letter makes this an unknown step that does
    // nothing.
    session->runAccountScript("Remove");
    EXPECT_EQ(settings.tray().get(), std::nullopt);
    session->runAccountScript("remove");
    EXPECT_EQ(settings.tray().get(), SettingsModel::Tray::removeAccount(first));
    session->runAccountScript("remove");
    EXPECT_EQ(settings.tray().get(), std::nullopt) << "the same tray closes again";

    // The window keeps the settings' accounts those of the sidebar.
    const SidebarSnapshot& sidebar = session->model.get()->sidebar.get();
    settings.update(sidebar.accounts, sidebar.spaces);
    // The second "remove" above closed the tray, so it is opened again for "confirm" to have
    // something to act on.
    session->runAccountScript("remove");
    session->runAccountScript("confirm");
    EXPECT_EQ(settings.tray().get(), SettingsModel::Tray::removeAccount(first)) << "the removal runs after the step";
    ASSERT_TRUE(main.runUntil([&] { return signedInIDs().size() == 1; }, 20s));
    EXPECT_NE(signedInIDs().front(), first) << "the first account went";
    // The settings sign nobody in while they still finish the removal.
    ASSERT_TRUE(main.runUntil([&] { return !settings.busyAccount().get(); }, 20s));

    // No account needs a new sign-in yet: "signin" asks nobody.
    const std::size_t hintsBefore = accounts->fake()->google().loginHints().size();
    session->runAccountScript("signin");
    // Gives any spawned sign-in the chance to run; without it the unchanged count would prove
    // nothing.
    main.runUntilIdle();
    EXPECT_EQ(accounts->fake()->google().loginHints().size(), hintsBefore);

    // The sidebar follows the account stack with a delay, so the stack's count of one does not
    // mean the sidebar has caught up.
    ASSERT_TRUE(main.runUntil([&] { return session->model.get()->sidebar.get().accounts.size() == 1; }, 20s));
    const AccountSummary second = session->model.get()->sidebar.get().accounts.back();
    Store store = accounts->mail()->store();
    blockOn(AsyncRuntime::shared().workers(), store.write([&](Connection& db) {
        db.execute("UPDATE account SET sync_state = 'needsReauth' WHERE id = :id", {{":id", second.id}});
    }));
    // The step reads the sidebar at the moment it runs and does nothing if no account there needs
    // a sign-in, so the state must have arrived first.
    ASSERT_TRUE(main.runUntil([&] { return session->model.get()->sidebar.get().accountNeedingReauth().has_value(); }, 20s));
    session->runAccountScript("signin");
    ASSERT_TRUE(main.runUntil(
        [&] {
            const auto hints = accounts->fake()->google().loginHints();
            return std::ranges::find(hints, std::optional<std::string>(second.email)) != hints.end();
        },
        20s));
}

TEST_F(SessionScriptsTest, AddSignsTheNextFixtureAccountIn) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    session->runAccountScript("add");
    // The fixture begins with two accounts signed in, so a third shows that the step's spawned
    // work completed.
    ASSERT_TRUE(main.runUntil([&] { return signedInIDs().size() == 3; }, 20s));
}

// Label lines set straight on the labels model of a run without accounts.
LabelOverview spaceLine(std::string account, std::string id, std::string name, bool hasSpace) {
    LabelOverview overview;
    overview.accountID = std::move(account);
    overview.labelID = std::move(id);
    overview.name = std::move(name);
    overview.hasSpace = hasSpace;
    return overview;
}

// Asks the registry for its commands anew, which runs the session's provider against the labels
// held now. The id prefix leaves out commands from elsewhere.
std::vector<PaletteCommand> labelSpaceCommandsOf(const CommandRegistry& registry) {
    std::vector<PaletteCommand> found;
    for (const PaletteCommand& command : registry.commands({})) {
        if (command.id.starts_with("label.space.")) found.push_back(command);
    }
    return found;
}

TEST_F(AppSessionTest, TheLabelSpaceCommandsListAccountsInOrderAndSkipLabelsWithASpace) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    auto session = make(options, environment(noStack()));
    // Held separately so that the registry is still there after the session is reset at the end.
    const std::shared_ptr<CommandRegistry> registry = session->commandRegistry();
    EXPECT_TRUE(labelSpaceCommandsOf(*registry).empty());
    // Account "b" is written first on purpose: the map sorts by account id, so "a" comes out
    // ahead. Within "b" the stored order stays, L9 before L2, and L1 drops out because it has a
    // space.
    session->gmailLabels()->labels.set(GmailLabelsModel::Labels{
        {"b", {spaceLine("b", "L9", "Zoo", false), spaceLine("b", "L1", "Home", true), spaceLine("b", "L2", "Bills", false)}},
        {"a", {spaceLine("a", "L7", "x.y", false)}},
    });
    const std::vector<PaletteCommand> commands = labelSpaceCommandsOf(*registry);
    std::vector<std::string> ids;
    for (const PaletteCommand& command : commands) ids.push_back(command.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"label.space.a.L7", "label.space.b.L9", "label.space.b.L2"}));
    ASSERT_EQ(commands.size(), 3u);
    const PaletteCommand& bills = commands[2];
    EXPECT_EQ(bills.title, "Make a space from Bills");
    EXPECT_EQ(bills.detail, std::nullopt);
    EXPECT_EQ(bills.keywords, (std::vector<std::string>{"Gmail label", "Space", "Bills"}));
    EXPECT_EQ(bills.key, std::nullopt);
    EXPECT_EQ(bills.group, PaletteGroup::editSpaces);
    EXPECT_EQ(bills.scope, PaletteCommand::Scope::general);
    EXPECT_EQ(bills.place, std::nullopt);
    EXPECT_FALSE(bills.isCurrent);

    session.reset();
    EXPECT_TRUE(labelSpaceCommandsOf(*registry).empty()) << "the session is gone";
}

TEST_F(SessionScriptsTest, ALabelSpaceCommandMakesTheSpaceAndThenIsGone) {
    ASSERT_NO_FATAL_FAILURE(startFixtureSession());
    const std::string id = "label.space." + first + "." + idOf("Bills");
    // Looks the command up afresh on each call, so the same closure can show it present before the
    // run and absent afterwards.
    const auto command = [&]() -> std::optional<PaletteCommand> {
        for (PaletteCommand& offered : labelSpaceCommandsOf(*session->commandRegistry())) {
            if (offered.id == id) return offered;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(command());
    command()->run();
    ASSERT_TRUE(main.runUntil([&] { return labelNamed("Bills") && labelNamed("Bills")->hasSpace; }, 20s));
    EXPECT_FALSE(command()) << "a label with a space offers none";
}

// A scripted run never has the user's account stack, so its account and label steps cannot reach
// the accounts stored in the user's profile.
TEST_F(AppSessionTest, AScriptedRunRemovesAndDeletesNothingOfTheStoredAccounts) {
    // The user's profile: one account in the data folder's database, with a label, and its tokens
    // in the keyring.
    const auto stored = realStack(1, kSessionClientID);
    Store store = stored->mail()->store();
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a0", .id = "L_Tax", .name = "Tax returns"});
    }));
    const auto keychain = std::make_shared<InMemoryKeychain>();
    KeychainTokenStore(*keychain).save(InMemoryGoogleSignIn::expiredTokens("ann0@example.com"), "a0");

    const std::vector<std::string> arguments = {"--script=account:remove labels:delete=Tax_returns", "--test-harness"};
    const LaunchOptions options = LaunchOptions::read(parseLaunchArguments(std::span(arguments)), nullptr, true);
    ASSERT_TRUE(options.script);
    ASSERT_TRUE(options.keepsOffUserData);
    AppSession::Environment given = environment(nullptr);
    // The launch is given the stored profile's client id and, below, its keychain, so the missing
    // stack is not down to missing credentials.
    given.accountsEnvironment = accountsEnvironment(kSessionClientID);
    given.accountsEnvironment.keychain = keychain;
    const auto session = main.run(AppSession::launch(options, std::move(given)));
    controllers.push_back(session->accounts());
    EXPECT_EQ(session->accounts()->mail(), nullptr) << "no account stack";
    session->model.get()->start();
    // Both kinds of step return early while the sidebar has no account, so without this wait the
    // test would pass without having tried anything.
    ASSERT_TRUE(main.runUntil([&] { return !session->model.get()->sidebar.get().accounts.empty(); }, 20s));

    // As the window and the settings' labels screen would: the settings list the sidebar's
    // accounts, the labels model watches every stored one. The practice mailbox's account is the
    // one the steps meet.
    const SidebarSnapshot& sidebar = session->model.get()->sidebar.get();
    session->settings()->update(sidebar.accounts, sidebar.spaces);
    session->refreshLabelAccounts();
    main.runUntilIdle();
    for (const char* step : {"remove", "confirm"}) session->runAccountScript(step);
    for (const char* step : {"delete=Tax_returns", "confirm"}) session->runLabelScript(step);
    // The first sidebar account holds no label of that name, so no delete tray opens and "confirm"
    // finds none to apply.
    EXPECT_EQ(session->gmailLabels()->labelTray.get(), std::nullopt);
    (void)main.runUntil([] { return false; }, 300ms);

    EXPECT_EQ(sessionCount(store, "SELECT COUNT(*) FROM account WHERE id = 'a0'"), 1);
    EXPECT_EQ(sessionCount(store, "SELECT COUNT(*) FROM label WHERE account_id = 'a0' AND name = 'Tax returns'"), 1);
    // Counted without an account filter, so a queued action for any account fails the test.
    EXPECT_EQ(sessionCount(store, "SELECT COUNT(*) FROM pending_action"), 0);
    // The tokens are checked apart from the database, since they live in the keychain and could be
    // lost while the account's row remains.
    EXPECT_TRUE(KeychainTokenStore(*keychain).tokens("a0").has_value());
}

}  // namespace
}  // namespace velmo
